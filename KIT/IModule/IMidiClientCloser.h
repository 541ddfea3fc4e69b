// Closes MIDI clients that are done with on a thread of its own. Closing a
// client asks its server and waits for the answer, which takes long when the
// server is busy (a partner that died mid-cycle): the thread that let the
// client go (the GUI's, or one holding the plug-in's lock) never waits for
// it. Finish waits until every client handed over is closed, so that none
// outlives what its callbacks reach.
//
// Threads: Close from any thread; Finish from the owner's.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class IMidiClientCloser {
 public:
  IMidiClientCloser() = default;
  IMidiClientCloser(const IMidiClientCloser&) = delete;
  IMidiClientCloser& operator=(const IMidiClientCloser&) = delete;
  ~IMidiClientCloser() { Finish(); }

  // Runs close (which closes and deletes one client) on the closer's
  // thread, after those handed over before; at once, on the caller's
  // thread, once Finish was called.
  void Close(std::function<void()> close);
  // Waits until everything handed over is closed and ends the thread.
  void Finish();

 private:
  void Run();

  std::mutex mMutex;
  std::condition_variable mWake;
  std::deque<std::function<void()>> mWaiting;  // guarded by mMutex
  bool mFinished = false;                      // guarded by mMutex
  std::thread mThread;                         // started with the first client
};
