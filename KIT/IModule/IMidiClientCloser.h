// Closes MIDI clients that are done with on a thread of its own. Closing a
// client asks its server and waits for the answer, which takes long when the
// server is busy (a partner that died mid-cycle): the thread that let the
// client go (the GUI's, or one holding the plug-in's lock) never waits for
// it. Finish waits until every client handed over is closed, so that none
// outlives what its callbacks reach.
//
// Its thread is made by Start, or else by the first Close: an owner that
// may end at any moment starts it early, so that its end (Finish) makes
// no thread, whose making may wait without end in a process whose JACK
// library cancelled one of its threads at the wrong moment.
//
// Threads: Close from any thread; Start and Finish from the owner's.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "KIT/lockrank.h"

class IMidiClientCloser {
 public:
  IMidiClientCloser() = default;
  IMidiClientCloser(const IMidiClientCloser&) = delete;
  IMidiClientCloser& operator=(const IMidiClientCloser&) = delete;
  ~IMidiClientCloser() { Finish(); }

  // Runs close (a callable that owns the client it closes and deletes) on
  // the closer's thread, after those handed over before; at once, on the
  // caller's thread, once Finish was called. close may be move-only; it is
  // destroyed once it ran, never under the closer's lock.
  template <class F>
  void Close(F close) {
    Hand(std::make_unique<Task<F>>(std::move(close)));
  }
  // Makes the thread unless it runs (or Finish was called).
  void Start();
  // Waits until everything handed over is closed and ends the thread.
  void Finish();

 private:
  struct Closing {
    virtual ~Closing() = default;
    virtual void Run() = 0;
  };
  template <class F>
  struct Task final : Closing {
    F f;
    explicit Task(F g) : f(std::move(g)) {}
    void Run() override { f(); }
  };

  void Hand(std::unique_ptr<Closing> closing);
  void Run();
  // True when the thread runs; mMutex held.
  bool Running();

  RankedMutex mMutex{kLockRankLeaf};  // let go before a task runs
  std::condition_variable_any mWake;
  std::deque<std::unique_ptr<Closing>> mWaiting;  // guarded by mMutex
  bool mFinished = false;                         // guarded by mMutex
  std::thread mThread;                            // started with the first client
};
