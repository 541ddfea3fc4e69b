#include "host/end_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

// What the handler touches: a lock-free number and a pipe (a handler may do
// little more than write).
std::atomic<int> g_heard{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler writes it");
int g_pipe[2] = {-1, -1};  // readable once a signal asked the run to end
int g_stop[2] = {-1, -1};  // readable once the watching is to stop
bool g_taken[3] = {};      // which of kEndSignals the handler took

void HearEndSignal(int signal) {
  const int saved = errno;
  int none = 0;
  if (!g_heard.compare_exchange_strong(none, signal)) {
    // A second signal: the host ends at once, as the signal would have
    // ended it. Blocked while its handler runs, it comes once this returns.
    ::signal(signal, SIG_DFL);
    raise(signal);
  } else if (write(g_pipe[1], "", 1) < 0) {
    // Cannot fail on an empty pipe; the number is set all the same.
  }
  errno = saved;
}

// The default handling of the signals taken, back.
void GiveBackSignals() {
  for (size_t i = 0; i < sizeof kEndSignals / sizeof kEndSignals[0]; ++i)
    if (g_taken[i]) {
      ::signal(kEndSignals[i], SIG_DFL);
      g_taken[i] = false;
    }
}

// Ends the process by signal, as its default handling does.
[[noreturn]] void EndBy(int signal) {
  ::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  _exit(128 + signal);  // not reached: the signal's default handling ends the process
}

void ClosePipe(int (&fds)[2]) {
  for (int& fd : fds) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

}  // namespace

int EndSignalHeard() { return g_heard.load(); }

int EndSignalDescriptor() { return g_pipe[0]; }

EndSignals::EndSignals(FILE* out, FILE* err) : m_out(out), m_err(err) {
  if (pipe2(g_pipe, O_CLOEXEC) != 0 || pipe2(g_stop, O_CLOEXEC) != 0) {
    fprintf(m_err, "vivivi-host: a signal ends the host at once, with nothing closed: %s\n", strerror(errno));
    ClosePipe(g_pipe);
    ClosePipe(g_stop);
    return;
  }
  struct sigaction action {};
  action.sa_handler = HearEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < sizeof kEndSignals / sizeof kEndSignals[0]; ++i) {
    struct sigaction before {};
    sigaction(kEndSignals[i], &action, &before);
    // A signal the host was started to ignore stays ignored.
    if (before.sa_handler == SIG_IGN)
      sigaction(kEndSignals[i], &before, nullptr);
    else
      g_taken[i] = true;
  }
  m_watcher = std::thread([this] { Watch(); });
}

EndSignals::~EndSignals() {
  Stop();
  GiveBackSignals();
  ClosePipe(g_pipe);
  ClosePipe(g_stop);
}

void EndSignals::OnSignal(Work work) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_work = std::move(work);
}

void EndSignals::Stop() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopped = true;
    m_changed.notify_all();
  }
  if (g_stop[1] >= 0 && write(g_stop[1], "", 1) < 0) {
    // Cannot fail on an empty pipe.
  }
  if (m_watcher.joinable()) m_watcher.join();
  if (!EndSignalHeard()) GiveBackSignals();
}

void EndSignals::EndByTheSignal() {
  const int signal = EndSignalHeard();
  if (!signal) return;
  fflush(stdout);
  fflush(stderr);
  EndBy(signal);
}

void EndSignals::Watch() {
  pollfd fds[2] = {{g_pipe[0], POLLIN, 0}, {g_stop[0], POLLIN, 0}};
  while (poll(fds, 2, -1) < 0 && errno == EINTR) {
  }
  const int signal = EndSignalHeard();
  if (fds[1].revents || !signal) return;
  const auto deadline = std::chrono::steady_clock::now() + kEndLimit;
  fprintf(m_out, "%s: the run ends as quit ends it\n", strsignal(signal));
  fflush(m_out);
  // The work runs under the lock: replacing it waits until it is done.
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_work && !m_stopped) m_work(signal, deadline);
  if (m_changed.wait_until(lock, deadline, [this] { return m_stopped; })) return;
  fprintf(m_err, "vivivi-host: the run did not come to its end within %lld s of %s: the host ends now\n",
          static_cast<long long>(kEndLimit.count()), strsignal(signal));
  EndBy(signal);
}
