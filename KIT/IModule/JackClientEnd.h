// What a client of ours hears of its JACK server's end, so that it is closed
// only once that is safe.
//
// libjack ends a client's notification thread, when the client is closed,
// by cancelling it wherever it stands. While a server goes away that thread
// is still taking in the server's last notices (clients leaving), under one
// of libjack's own locks: cancelled there, it leaves the lock held for good
// and every later open or close of a client in the process waits forever;
// cancelled inside a destructor, it ends the process. The thread ends by
// itself once the server is gone. So a client whose server went away is
// closed after the thread that told it so has ended (the server's last
// notices come before its end of the connection), never while it may still
// be at work.
//
// The same cancellation can leave that lock held while the server runs on,
// when the thread is cancelled while taking in notices of other programs'
// clients coming and going. So clients are closed as seldom as can be (the
// port lists are read on the port watch's client, and a port's client let
// go is kept for the next port: IMidiSpareClients.h), and no close is
// waited for without end (JackClients.h).
//
// Threads: Heard (and Callback) on libjack's thread; the rest from any.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <chrono>

class JackClientEnd {
 public:
  // How long a close waits for the thread at most (or until the deadline of
  // a JackWaitDeadline that lives): a server that stops without closing its
  // connections leaves the thread running, and the close goes on after this.
  static constexpr std::chrono::milliseconds kLimit{5000};

  // Registers the info shutdown callback of client (before it is activated).
  void Watch(jack_client_t* client);
  // The server's end was told on the calling thread (for an owner that
  // registered a callback of its own); the process's clients are told
  // (JackServerEndHeard).
  void Heard();
  static void Callback(jack_status_t code, const char* reason, void* self);

  bool Seen() const { return mSeen.load(std::memory_order_acquire); }
  // A client of a server that went away: waits, up to kLimit, until the
  // client heard of the end and the thread that heard it has ended.
  void AwaitEnd() const;
  // Before a close: waits as AwaitEnd when the end was heard, else at once.
  void BeforeClose() const {
    if (Seen()) AwaitEnd();
  }
  // A new connection of the owner's: nothing heard.
  void Reset();

 private:
  std::atomic<bool> mSeen{false};
  std::atomic<long> mThread{0};  // the kernel's id of the thread that heard it
};
