#include "KIT/IModule/JackClients.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "KIT/lockrank.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Entry {
  jack_client_t* client;
  unsigned long long number;  // told apart from a later client at the same address
  std::string name;
  std::string serverName;  // as the server named it (another of the name had it)
  bool leftClosing;        // its close was not waited for to the end
};

struct Clients;

// One open, close or request on the JACK thread. The caller waits for it
// until the wait's end and is then told whether it came back; the thread
// finishes it either way and then does what is left to do, with the lock
// held (told whether it was waited for).
struct Call {
  std::function<void()> run;
  std::function<void(Clients&, bool waitedFor)> after;
  bool back = false;  // guarded by the mutex, as left
  bool left = false;
};

struct Clients {
  RankedMutex mutex{kLockRankLeaf};
  std::condition_variable_any changed;  // an entry went, a call came back, a deadline came or went
  std::condition_variable_any work;     // a call waits for the JACK thread
  std::vector<Entry> entries;           // guarded by mutex, as all below
  unsigned long long opened = 0;
  int callsLeft = 0;  // calls not waited for to the end, still running or waiting
  // libjack's next open would free the clients open now: none is made
  // before their owners closed them.
  bool stranded = false;
  std::deque<std::shared_ptr<Call>> queue;
  std::thread thread;  // the JACK thread, while threadMade
  bool threadMade = false;
  bool threadToEnd = false;  // it ends once its queue is empty
  bool threadEnded = false;  // it has left its loop and may be joined
  std::vector<Clock::time_point> deadlines;
  std::vector<std::shared_ptr<void>> kept;
  // Set on libjack's notification thread, which may be cancelled anywhere:
  // no lock is taken there.
  std::atomic<bool> serverEnded{false};
  std::atomic<uint64_t> takenForGone{0};
};

// Whether libjack's messages of the calling thread are left unwritten (an
// open tried again and again). Initial-exec, as the lock ranks' counters: a
// block of the plug-in module left to the heap trips the leak checker.
thread_local bool tQuiet __attribute__((tls_model("initial-exec"))) = false;
// The scope the calling thread's opens and requests heed (JackWaitScope).
thread_local const JackWaitScope* tScope __attribute__((tls_model("initial-exec"))) = nullptr;

// The calling thread's waits are to end now.
bool Abandoned() { return tScope && tScope->abandon.load(); }

// One line of libjack's to a file descriptor in one write(2): no lock is
// taken. Its notification thread prints and may be cancelled anywhere;
// cancelled inside stdio, it would leave stdio's lock held for every later
// print of the process.
template <int kFd>
void WriteLine(const char* text) {
  if (tQuiet) return;
  char line[1024];
  const size_t length = std::min(strlen(text), sizeof line - 1);
  memcpy(line, text, length);
  line[length] = '\n';
  for (size_t done = 0; done <= length;) {
    const ssize_t written = write(kFd, line + done, length + 1 - done);
    if (written <= 0) return;
    done += static_cast<size_t>(written);
  }
}

// Never destroyed: a client may still be closed while the process ends.
Clients& All() {
  static Clients* all = new Clients;
  return *all;
}

// Whether libjack's next open would free the clients open now; mutex held.
bool NextOpenFreesThem(Clients& all) {
  if (all.entries.empty()) return false;
  if (all.serverEnded.load()) all.stranded = true;
  return all.stranded;
}

// A wait's own end, or an earlier deadline; mutex held.
Clock::time_point EndOfWait(const Clients& all, Clock::time_point own) {
  for (const Clock::time_point& deadline : all.deadlines) own = std::min(own, deadline);
  return own;
}

// Waits on all.changed until ready() or the wait's end, which a deadline
// made while it waits (a quit's) brings forward; true when ready() holds.
template <typename Ready>
bool WaitUntilReadyOrEnd(std::unique_lock<RankedMutex>& lock, Clients& all, Clock::time_point own,
                         Ready ready) {
  while (!ready()) {
    const Clock::time_point end = EndOfWait(all, own);
    if (Clock::now() >= end) return false;
    all.changed.wait_until(lock, end);
  }
  return true;
}

// mutex held.
void Back(Clients& all, Call& call) {
  call.back = true;
  if (call.left) --all.callsLeft;
  if (call.after) call.after(all, !call.left);
  all.changed.notify_all();
}

// The JACK thread: the calls in the order they came, each with the lock let
// go while it runs.
void RunCalls() {
  pthread_setname_np(pthread_self(), "JACK calls");
  Clients& all = All();
  std::unique_lock<RankedMutex> lock(all.mutex);
  for (;;) {
    all.work.wait(lock, [&all] { return !all.queue.empty() || all.threadToEnd; });
    if (all.queue.empty()) break;
    std::shared_ptr<Call> call = std::move(all.queue.front());
    all.queue.pop_front();
    lock.unlock();
    call->run();
    lock.lock();
    Back(all, *call);
  }
  all.threadEnded = true;
  all.changed.notify_all();
}

// Hands the call to the JACK thread, made with the first call (without a
// thread to be had, it runs on the caller's, the lock let go meanwhile).
// lock holds the mutex.
std::shared_ptr<Call> Start(std::function<void()> run, std::function<void(Clients&, bool)> after,
                            std::unique_lock<RankedMutex>& lock) {
  Clients& all = All();
  auto call = std::make_shared<Call>();
  call->run = std::move(run);
  call->after = std::move(after);
  if (!all.threadMade) {
    try {
      all.thread = std::thread(RunCalls);
      all.threadMade = true;
      all.threadToEnd = all.threadEnded = false;
    } catch (const std::system_error&) {
      lock.unlock();
      call->run();
      lock.lock();
      Back(all, *call);
      return call;
    }
  }
  all.queue.push_back(call);
  all.work.notify_one();
  return call;
}

// Waits until the call is back, for limit at most (the deadlines
// considered), or no longer once another call was left running (this one
// waits behind it); lock holds the mutex. A wait of a thread with a scope
// that lasts kJackNotAnsweringAfter tells the scope, and from then on ends
// as soon as the scope abandons its waits (a call that comes back in time
// is never left running for that). False when it was left running.
bool Wait(std::unique_lock<RankedMutex>& lock, Call& call, Clock::duration limit) {
  Clients& all = All();
  const Clock::time_point end = Clock::now() + limit;
  bool slow = false;
  const auto ready = [&call, &all, &slow] { return call.back || all.callsLeft > 0 || (slow && Abandoned()); };
  const JackWaitScope* scope = tScope;
  if (scope && limit > kJackNotAnsweringAfter &&
      !WaitUntilReadyOrEnd(lock, all, Clock::now() + kJackNotAnsweringAfter, ready) &&
      Clock::now() < EndOfWait(all, end)) {
    slow = true;
    if (scope->notAnswering) {
      lock.unlock();
      scope->notAnswering();
      lock.lock();
    }
  }
  WaitUntilReadyOrEnd(lock, all, end, ready);
  if (call.back) return true;
  call.left = true;
  ++all.callsLeft;
  return false;
}

// One open, waited for as every call; null when it was refused, found no
// server or was left running (a client it opens later is closed at once,
// on the JACK thread). lock holds the mutex.
jack_client_t* OpenOnce(const std::string& name, bool quiet, jack_status_t* status, bool* back,
                        std::unique_lock<RankedMutex>& lock) {
  struct Result {
    jack_client_t* client = nullptr;
    jack_status_t status{};
  };
  auto result = std::make_shared<Result>();
  auto call = Start(
      [name, quiet, result] {
        tQuiet = quiet;
        result->client = jack_client_open(name.c_str(), JackNoStartServer, &result->status);
        tQuiet = false;
      },
      [result](Clients& all, bool waitedFor) {
        if (waitedFor || !result->client) return;
        // Nobody takes a client opened too late: it goes as it came, closed
        // on the JACK thread behind whatever came meanwhile.
        jack_client_t* client = result->client;
        auto close = std::make_shared<Call>();
        close->run = [client] { jack_client_close(client); };
        all.queue.push_back(close);
        all.work.notify_one();
      },
      lock);
  *back = Wait(lock, *call, kJackOpenLimit);
  if (!*back) {
    *status = JackFailure;
    return nullptr;
  }
  *status = result->status;
  return result->client;
}

// What the server did, by the status of an open that came back.
EMidiServer ServerOf(jack_status_t status, bool opened) {
  if (opened) return EMidiServer::kRunning;
  if (status & JackServerError) return EMidiServer::kFull;
  return EMidiServer::kNone;  // no server (JackServerFailed), or none libjack can use
}

// After an open the server refused: whether libjack still takes the server
// for running, asked with a request on a client open (true when none is
// open: nothing is lost then). lock holds the mutex.
bool LibraryStillTakesServerForRunning(std::unique_lock<RankedMutex>& lock) {
  Clients& all = All();
  jack_client_t* client = nullptr;
  for (const Entry& entry : all.entries)
    if (!entry.leftClosing) client = entry.client;
  if (!client || all.callsLeft > 0) return true;
  auto answered = std::make_shared<bool>(false);
  auto call = Start(
      [client, answered] {
        char* uuid = jack_get_uuid_for_client_name(client, jack_get_client_name(client));
        *answered = uuid != nullptr;
        if (uuid) jack_free(uuid);
      },
      nullptr, lock);
  // Not back: the server is slow, not taken for gone.
  return !Wait(lock, *call, kJackCallLimit) || *answered;
}

}  // namespace

jack_client_t* OpenJackClient(const std::string& name, jack_status_t* status, bool quiet,
                              EMidiServer* server) {
  // libjack's errors to the error stream and its notes to the output, as it
  // writes them itself, but without stdio.
  static std::once_flag messages;
  std::call_once(messages, [] {
    jack_set_error_function(&WriteLine<2>);
    jack_set_info_function(&WriteLine<1>);
  });
  Clients& all = All();
  std::unique_lock<RankedMutex> lock(all.mutex);
  // After the server was taken for gone, the clients' owners close them:
  // the open waits for that.
  WaitUntilReadyOrEnd(lock, all, Clock::now() + kJackCallLimit,
                      [&all] { return all.callsLeft > 0 || !NextOpenFreesThem(all) || Abandoned(); });
  jack_status_t said = JackFailure;
  jack_client_t* client = nullptr;
  // Refused at once: behind a call left running (the server did not
  // answer it), beside clients that libjack's next open would free (their
  // server went away), or once the thread's waits are over.
  EMidiServer answer = all.callsLeft > 0 || Abandoned() ? EMidiServer::kNotAnswering : EMidiServer::kNone;
  if (all.callsLeft == 0 && !NextOpenFreesThem(all) && !Abandoned()) {
    bool back = false;
    client = OpenOnce(name, quiet, &said, &back, lock);
    answer = back ? ServerOf(said, client != nullptr) : EMidiServer::kNotAnswering;
    // Refused by a server that runs: libjack may now take it for gone.
    if (!client && !(said & JackServerFailed) && all.callsLeft == 0 && !all.entries.empty() &&
        !LibraryStillTakesServerForRunning(lock)) {
      all.stranded = true;
      all.takenForGone.fetch_add(1);
    }
  }
  if (status) *status = said;
  if (server) *server = answer;
  if (!client) return nullptr;
  const char* given = jack_get_client_name(client);
  all.entries.push_back(Entry{client, ++all.opened, name, given ? given : name, false});
  return client;
}

bool CloseJackClient(jack_client_t* client) {
  if (!client) return true;
  Clients& all = All();
  std::unique_lock<RankedMutex> lock(all.mutex);
  unsigned long long number = 0;
  for (const Entry& entry : all.entries)
    if (entry.client == client) number = entry.number;
  // The client counts as open until its close came back: one being closed
  // while the process ends is open still. Behind a call left running it is
  // not waited for.
  const bool behind = all.callsLeft > 0;
  auto call =
      Start([client] { jack_client_close(client); },
            [number](Clients& all, bool) {
              auto& entries = all.entries;
              entries.erase(std::remove_if(entries.begin(), entries.end(),
                                           [number](const Entry& entry) { return entry.number == number; }),
                            entries.end());
              // With none open, libjack starts afresh at the next open.
              if (entries.empty()) {
                all.stranded = false;
                all.serverEnded = false;
              }
            },
            lock);
  if (!behind && Wait(lock, *call, kJackCallLimit)) return true;
  if (!call->back && !call->left) {
    call->left = true;
    ++all.callsLeft;
  }
  if (call->back) return true;
  for (Entry& entry : all.entries)
    if (entry.number == number) entry.leftClosing = true;
  return false;
}

bool CallJack(std::function<void()> call) {
  Clients& all = All();
  std::unique_lock<RankedMutex> lock(all.mutex);
  if (all.callsLeft > 0) return false;
  auto started = Start(std::move(call), nullptr, lock);
  return Wait(lock, *started, kJackCallLimit);
}

void JackServerEndHeard() { All().serverEnded = true; }

uint64_t JackServerTakenForGone() { return All().takenForGone.load(); }

void KeepForJackClientsLeftClosing(std::shared_ptr<void> kept) {
  Clients& all = All();
  std::lock_guard<RankedMutex> lock(all.mutex);
  all.kept.push_back(std::move(kept));
}

JackWaitScope::JackWaitScope(const std::atomic<bool>& abandon, std::function<void()> notAnswering)
    : abandon(abandon), notAnswering(std::move(notAnswering)) {
  tScope = this;
}

JackWaitScope::~JackWaitScope() { tScope = nullptr; }

void JackWakeWaits() {
  Clients& all = All();
  std::lock_guard<RankedMutex> lock(all.mutex);
  all.changed.notify_all();
}

JackWaitDeadline::JackWaitDeadline(std::chrono::steady_clock::time_point deadline) : mDeadline(deadline) {
  Clients& all = All();
  std::lock_guard<RankedMutex> lock(all.mutex);
  all.deadlines.push_back(deadline);
  all.changed.notify_all();
}

JackWaitDeadline::~JackWaitDeadline() {
  Clients& all = All();
  std::lock_guard<RankedMutex> lock(all.mutex);
  auto& deadlines = all.deadlines;
  deadlines.erase(std::find(deadlines.begin(), deadlines.end(), mDeadline));
}

std::chrono::steady_clock::time_point JackWaitEnd(std::chrono::steady_clock::duration limit) {
  Clients& all = All();
  std::lock_guard<RankedMutex> lock(all.mutex);
  return EndOfWait(all, Clock::now() + limit);
}

bool EndJackCalls(std::chrono::steady_clock::time_point deadline) {
  Clients& all = All();
  std::unique_lock<RankedMutex> lock(all.mutex);
  if (!all.threadMade) return true;
  // A client still open, or a call still running inside libjack: the
  // thread stays.
  if (!all.entries.empty() || all.callsLeft > 0) return false;
  all.threadToEnd = true;
  all.work.notify_all();
  if (!all.changed.wait_until(lock, deadline, [&all] { return all.threadEnded; })) {
    all.threadToEnd = false;  // it goes on serving calls
    return false;
  }
  std::thread ended = std::move(all.thread);
  all.threadMade = false;
  lock.unlock();
  ended.join();
  return true;
}

std::vector<std::string> OpenJackClientNames() {
  Clients& all = All();
  std::lock_guard<RankedMutex> lock(all.mutex);
  std::vector<std::string> names;
  if (all.callsLeft > 0) return names;  // each waits behind the call left running
  for (const Entry& entry : all.entries)
    if (!entry.leftClosing) names.push_back(entry.name);
  return names;
}

std::vector<std::string> OwnJackClientNames(const std::vector<std::string>& openedAs) {
  Clients& all = All();
  std::lock_guard<RankedMutex> lock(all.mutex);
  std::vector<std::string> names;
  for (const Entry& entry : all.entries)
    if (std::find(openedAs.begin(), openedAs.end(), entry.name) != openedAs.end())
      names.push_back(entry.serverName);
  return names;
}

unsigned long long JackClientsOpened() {
  Clients& all = All();
  std::lock_guard<RankedMutex> lock(all.mutex);
  return all.opened;
}
