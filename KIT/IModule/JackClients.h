// Every JACK client of the process's MIDI code is opened and closed here, so
// that those still open can be told: libjack runs threads for an open client
// (its notices, its cycles), and a process that ends with one open lets them
// run on into what the exit frees. A host checks, once it let every unit go,
// that none is open (KIT_OpenJackClients, the bundle's export).
//
// libjack keeps one state for all the clients of a process, and two of its
// ways with that state decide how opens and closes are made:
// - A close cancels the client's notification thread wherever it stands.
//   Cancelled while it takes in another program's client coming or going,
//   the thread leaves a lock of libjack's held for good, and every later
//   open or close in the process waits for ever (so can one on a server that
//   stopped answering). So each open and close runs on a thread of its own
//   and is waited for kJackOpenLimit (an open) or kJackCallLimit (a close)
//   at most, or until the deadline of a JackWaitDeadline that lives; one not
//   back by then is left to finish on its thread. Until it has, no open is made (it would wait behind it) and
//   no further close is waited for.
// - After an open the server refused, libjack may take the server for gone
//   although it runs (the clients still open then hear "Server is not
//   running" on every request), as it does for a client that heard its
//   server end (JackServerEndHeard). Its next open then closes and frees
//   every client of the process under their owners. So then no open is made
//   while a client of the process is open: after a server's end it waits
//   until their owners have closed them (kJackCallLimit at most), after a
//   refused open it is refused at once, as nobody closes them.
// libjack's own messages are written without stdio, whose lock a thread
// cancelled while printing would leave held for good.
//
// Threads: any.
#pragma once

#include <jack/jack.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

// How often an open the server refused is tried while no other client of
// the process is open, with a pause growing by 50 ms before each further
// try (0.75 s in all at most).
constexpr int kJackOpenAttempts = 6;
// How long one close is waited for at most.
constexpr std::chrono::seconds kJackCallLimit{10};
// How long one open is waited for at most. Longer: after another client of
// the server died without closing, the server answers an open only once it
// has given that client up, which takes it about 10 s.
constexpr std::chrono::seconds kJackOpenLimit{60};

// jack_client_open with JackNoStartServer: a client is never started a
// server for. An open the server refused is tried again when no other
// client is open; one that found no server is not. Null when none could be
// opened (status tells why, of the last try).
jack_client_t* OpenJackClient(const std::string& name, jack_status_t* status);
// jack_client_close. True once the client is closed (a null client is no
// client); false when the close was left to finish on its own: the client's
// callbacks may then still run, so the caller keeps what they read for the
// rest of the process (KeepForJackClientsLeftClosing) instead of freeing it.
bool CloseJackClient(jack_client_t* client);
// A client heard its server end (from its shutdown callback).
void JackServerEndHeard();
// Keeps what is given until the process ends: what the callbacks of a
// client left closing read.
void KeepForJackClientsLeftClosing(std::shared_ptr<void> kept);

// While one lives, every wait for an open or a close ends by its deadline
// at the latest (a unit's end: all its closes together).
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

// The names of the clients open now, in the order they were opened; a
// client left closing (or open behind one) is not among them.
std::vector<std::string> OpenJackClientNames();
// How many clients were opened in all since the process began.
unsigned long long JackClientsOpened();
