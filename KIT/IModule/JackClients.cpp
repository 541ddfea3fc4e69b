#include "KIT/IModule/JackClients.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include "KIT/lockrank.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Entry {
  jack_client_t* client;
  unsigned long long number;  // told apart from a later client at the same address
  std::string name;
  bool leftClosing;  // its close was not waited for to the end
};

// Why no client may be opened beside those open (libjack's next open would
// free them).
enum class Stranded { kNo, kServerEnded, kOpenRefused };

struct Clients {
  RankedMutex mutex{kLockRankLeaf};
  std::condition_variable_any changed;  // an entry went, a call came back, a deadline came or went
  std::vector<Entry> entries;           // guarded by mutex, as all below
  unsigned long long opened = 0;
  int callsLeft = 0;  // opens and closes not waited for to the end, still running
  bool opening = false;
  Stranded stranded = Stranded::kNo;
  std::vector<Clock::time_point> deadlines;
  std::vector<std::shared_ptr<void>> kept;
  // Set on libjack's notification thread, which may be cancelled anywhere:
  // no lock is taken there.
  std::atomic<bool> serverEnded{false};
};

// One line of libjack's to a file descriptor in one write(2): no lock is
// taken. Its notification thread prints and may be cancelled anywhere;
// cancelled inside stdio, it would leave stdio's lock held for every later
// print of the process.
template <int kFd>
void WriteLine(const char* text) {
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
  if (all.serverEnded.load()) all.stranded = Stranded::kServerEnded;
  return all.stranded != Stranded::kNo;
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

// One open or close on a thread of its own. The caller waits for it until
// the wait's end and is then told whether it came back; the thread finishes
// it either way and then does what is left to do, with the lock held (told
// whether it was waited for).
class Call {
 public:
  using After = std::function<void(Clients&, bool waitedFor)>;

  // Runs call, then after; lock holds the mutex. Without a thread to be
  // had, both run on the caller's (the lock let go for the call).
  static std::shared_ptr<Call> Start(const char* name, std::function<void()> call, After after,
                                     std::unique_lock<RankedMutex>& lock) {
    auto run = std::make_shared<Call>();
    run->mAfter = std::move(after);
    try {
      std::thread([run, name, call] {
        pthread_setname_np(pthread_self(), name);
        call();
        Clients& all = All();
        std::lock_guard<RankedMutex> held(all.mutex);
        run->Back(all);
      }).detach();
    } catch (const std::system_error&) {
      lock.unlock();
      call();
      lock.lock();
      run->Back(All());
    }
    return run;
  }

  // Waits until the call is back, for limit at most (the deadlines
  // considered), or not at all while another call was left running; lock
  // holds the mutex. False when it was left running.
  bool Wait(std::unique_lock<RankedMutex>& lock, Clock::duration limit) {
    Clients& all = All();
    WaitUntilReadyOrEnd(lock, all, Clock::now() + limit, [this, &all] { return mBack || all.callsLeft > 0; });
    if (mBack) return true;
    mLeft = true;
    ++all.callsLeft;
    return false;
  }

 private:
  // mutex held.
  void Back(Clients& all) {
    mBack = true;
    if (mLeft) --all.callsLeft;
    mAfter(all, !mLeft);
    all.changed.notify_all();
  }

  bool mBack = false;  // guarded by the mutex, as mLeft
  bool mLeft = false;
  After mAfter;
};

// One open, waited for as every call (only one is made at a time); null
// when it was refused, found no server or was left running (a client it
// opens later is closed at once). lock holds the mutex.
jack_client_t* OpenOnce(const std::string& name, jack_status_t* status, std::unique_lock<RankedMutex>& lock) {
  struct Result {
    jack_client_t* client = nullptr;
    jack_status_t status{};
  };
  auto result = std::make_shared<Result>();
  Clients& all = All();
  all.opening = true;
  auto call = Call::Start(
      "JACK open",
      [name, result] { result->client = jack_client_open(name.c_str(), JackNoStartServer, &result->status); },
      [result](Clients& all, bool waitedFor) {
        all.opening = false;
        // Nobody takes a client opened too late: it goes as it came.
        if (!waitedFor && result->client) {
          try {
            std::thread([client = result->client] { jack_client_close(client); }).detach();
          } catch (const std::system_error&) {
            // Left open: no thread to close it on, and the lock is held here.
          }
        }
      },
      lock);
  if (!call->Wait(lock, kJackOpenLimit)) {
    *status = JackFailure;
    return nullptr;
  }
  *status = result->status;
  return result->client;
}

}  // namespace

jack_client_t* OpenJackClient(const std::string& name, jack_status_t* status) {
  // libjack's errors to the error stream and its notes to the output, as it
  // writes them itself, but without stdio.
  static std::once_flag messages;
  std::call_once(messages, [] {
    jack_set_error_function(&WriteLine<2>);
    jack_set_info_function(&WriteLine<1>);
  });
  Clients& all = All();
  std::unique_lock<RankedMutex> lock(all.mutex);
  // One open at a time, so that each sees what the one before it did. After
  // a server's end its clients' owners close them: the open waits for that.
  WaitUntilReadyOrEnd(lock, all, Clock::now() + kJackOpenLimit, [&all] {
    return all.callsLeft > 0 ||
           (!all.opening && (!NextOpenFreesThem(all) || all.stranded != Stranded::kServerEnded));
  });
  jack_status_t said = JackFailure;
  jack_client_t* client = nullptr;
  for (int attempt = 0; attempt < kJackOpenAttempts; ++attempt) {
    if (attempt > 0) {
      lock.unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(50 * attempt));
      lock.lock();
    }
    // Refused at once: behind a call left running, or beside clients that
    // libjack's next open would free.
    if (all.callsLeft > 0 || all.opening || NextOpenFreesThem(all)) break;
    client = OpenOnce(name, &said, lock);
    if (client || (said & JackServerFailed) || all.callsLeft > 0) break;
    // Refused by the server: libjack may now take it for gone.
    if (!all.entries.empty()) {
      all.stranded = Stranded::kOpenRefused;
      break;
    }
  }
  if (status) *status = said;
  if (!client) return nullptr;
  all.entries.push_back(Entry{client, ++all.opened, name, false});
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
  // while the process ends is open still.
  auto call = Call::Start(
      "JACK close", [client] { jack_client_close(client); },
      [number](Clients& all, bool) {
        auto& entries = all.entries;
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [number](const Entry& entry) { return entry.number == number; }),
                      entries.end());
        // With none open, libjack starts afresh at the next open.
        if (entries.empty()) {
          all.stranded = Stranded::kNo;
          all.serverEnded = false;
        }
      },
      lock);
  if (call->Wait(lock, kJackCallLimit)) return true;
  for (Entry& entry : all.entries)
    if (entry.number == number) entry.leftClosing = true;
  return false;
}

void JackServerEndHeard() { All().serverEnded = true; }

void KeepForJackClientsLeftClosing(std::shared_ptr<void> kept) {
  Clients& all = All();
  std::lock_guard<RankedMutex> lock(all.mutex);
  all.kept.push_back(std::move(kept));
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

std::vector<std::string> OpenJackClientNames() {
  Clients& all = All();
  std::lock_guard<RankedMutex> lock(all.mutex);
  std::vector<std::string> names;
  if (all.callsLeft > 0) return names;  // each waits behind the call left running
  for (const Entry& entry : all.entries)
    if (!entry.leftClosing) names.push_back(entry.name);
  return names;
}

unsigned long long JackClientsOpened() {
  Clients& all = All();
  std::lock_guard<RankedMutex> lock(all.mutex);
  return all.opened;
}
