// Every JACK client of the process's MIDI code is opened and closed here, and
// every request of the server that may wait for it (activation, port
// registration, connections) is made here, so that those still open can be
// told and no caller waits on JACK without end. libjack runs threads for an
// open client (its notices, its cycles), and a process that ends with one
// open lets them run on into what the exit frees. A host checks, once it let
// every unit go, that none is open (KIT_OpenJackClients, the bundle's
// export).
//
// Each open, close and request runs on one thread of the process's, the JACK
// thread, in the order they came, and its caller waits for it kJackOpenLimit
// (an open) or kJackCallLimit (the rest) at most, or until the deadline of a
// JackWaitDeadline that lives. One not back by then is left to finish there;
// until it has, no open or request is made (it would wait behind it) and no
// further close is waited for. The thread is made with the first call and
// lives until the process's end asks it to end (EndJackCalls): an end (a
// quit) makes no thread, whose making may itself wait without end once
// libjack cancelled one of its own threads at the wrong moment.
//
// libjack keeps one state for all the clients of a process, and two of its
// ways with that state decide how opens and closes are made:
// - A close cancels the client's notification thread wherever it stands.
//   Cancelled while it takes in another program's client coming or going,
//   the thread leaves a lock of libjack's held for good, and every later
//   open or close in the process waits for ever (so can one on a server that
//   stopped answering): hence the bounded waits above.
// - After a client heard its server end (JackServerEndHeard), and after
//   some opens the server refused, libjack takes the server for gone
//   although it may run (the clients still open then hear "Server is not
//   running" on every request). Its next open then closes and frees every
//   client of the process under their owners. So an open the server
//   refused while clients are open is followed by a request on one of them:
//   when libjack answers it as if no server ran, the owners are told
//   (JackServerTakenForGone) and close their clients, as after a server's
//   end, and an open waits until they have (kJackCallLimit at most). An
//   open the server refused is no verdict: the next one may find room.
// libjack's own messages are written without stdio, whose lock a thread
// cancelled while printing would leave held for good.
//
// Threads: any.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KIT/IModule/MidiServer.h"

// How long one close or request is waited for at most.
constexpr std::chrono::seconds kJackCallLimit{10};
// How long one open is waited for at most. Longer: after another client of
// the server died without closing, the server answers an open only once it
// has given that client up, which takes it about 10 s.
constexpr std::chrono::seconds kJackOpenLimit{60};

// How long an open or a request waits before its thread is told that the
// server does not answer (JackWaitScope).
constexpr std::chrono::seconds kJackNotAnsweringAfter{2};

// jack_client_open with JackNoStartServer: a client is never started a
// server for. Null when none could be opened (status tells why; server, what
// the server did: kRunning when it opened, kFull when it refused the client
// (JackServerError), kNotAnswering when the open was not answered in time
// or not made behind one left so, kNone otherwise: no server runs, or
// libjack takes the one there for gone). quiet: an open tried again and
// again (a port waited for) does not write libjack's messages of its
// failure each time.
jack_client_t* OpenJackClient(const std::string& name, jack_status_t* status, bool quiet = false,
                              EMidiServer* server = nullptr);
// jack_client_close. True once the client is closed (a null client is no
// client); false when the close was left to finish on its own: the client's
// callbacks may then still run, so the caller keeps what they read for the
// rest of the process (KeepForJackClientsLeftClosing) instead of freeing it.
bool CloseJackClient(jack_client_t* client);
// Runs a request of the server on the JACK thread (activation, a port's
// registration, a connection); true once it came back. False when it was
// left running, or not run at all behind a call left running: call must
// own what it reads, and the client it asks on stays open until it ends.
bool CallJack(std::function<void()> call);
// A client heard its server end (from its shutdown callback).
void JackServerEndHeard();
// How often libjack took a running server for gone after an open it
// refused: a change tells the owners of the clients open to close them.
uint64_t JackServerTakenForGone();
// Keeps what is given until the process ends: what the callbacks of a
// client left closing read.
void KeepForJackClientsLeftClosing(std::shared_ptr<void> kept);

// While one lives, every wait for an open, a close or a request ends by its
// deadline at the latest (a unit's end: all its closes together).
class JackWaitDeadline {
 public:
  explicit JackWaitDeadline(std::chrono::steady_clock::time_point deadline);
  ~JackWaitDeadline();
  JackWaitDeadline(const JackWaitDeadline&) = delete;
  JackWaitDeadline& operator=(const JackWaitDeadline&) = delete;

 private:
  std::chrono::steady_clock::time_point mDeadline;
};
// When a wait of limit that begins now ends, the deadlines considered.
std::chrono::steady_clock::time_point JackWaitEnd(std::chrono::steady_clock::duration limit);

// While one lives, an open or a request of the thread that made it that
// has waited kJackNotAnsweringAfter calls notAnswering (no lock held), and
// from then on ends as soon as abandon is set (JackWakeWaits tells it to
// look): a server that stopped answering keeps no end waiting, and a call
// that answers in time is never left running for it. No open is begun
// once abandon is set. One at a time on a thread.
class JackWaitScope {
 public:
  JackWaitScope(const std::atomic<bool>& abandon, std::function<void()> notAnswering);
  ~JackWaitScope();
  JackWaitScope(const JackWaitScope&) = delete;
  JackWaitScope& operator=(const JackWaitScope&) = delete;

  const std::atomic<bool>& abandon;
  const std::function<void()> notAnswering;
};
// Every wait looks again at its scope's flag.
void JackWakeWaits();

// At the process's end, once every client was closed: ends the JACK thread
// and joins it, waiting until deadline at most. True when no JACK thread
// runs any more; false while a client is open or a call runs on inside
// libjack (the thread then stays, and the process must end without the
// exit's clean-up, which would free what it reads).
bool EndJackCalls(std::chrono::steady_clock::time_point deadline);

// The names of the clients open now, in the order they were opened; a
// client left closing (or open behind one) is not among them.
std::vector<std::string> OpenJackClientNames();
// The names the server gave the process's own clients that were opened
// under one of the names of openedAs (a client left closing among them).
std::vector<std::string> OwnJackClientNames(const std::vector<std::string>& openedAs);
// How many clients were opened in all since the process began.
unsigned long long JackClientsOpened();
