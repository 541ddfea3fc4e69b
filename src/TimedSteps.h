// The waiting parts of the editor's timed message sequences. A sequence that
// runs under the plug's lock must neither sleep under it (the MIDI input,
// the jobs and the GUI would stand still) nor let go of it (its caller's
// critical section would open behind the caller's back). Such a caller
// queues the rest of its sequence here: each step waits its pause on the
// steps' own thread, holding no lock, then runs under the lock it was given,
// in the order the steps were queued.
//
// Threads: any number of queuing threads and the steps' own thread. Never
// wait for the steps (Drain, Stop) while holding the lock they run under.
//
// Contents:
//   TimedSteps   the queue and its thread
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>

#include "KIT/lockrank.h"

class KIT_Mutex;

class TimedSteps {
 public:
  using Step = std::function<void()>;
  // How the steps' thread pauses; the plain one waits the milliseconds
  // (cut short by Stop).
  using PauseFunction = std::function<void(int milliseconds)>;

  explicit TimedSteps(KIT_Mutex* lock);
  TimedSteps(const TimedSteps&) = delete;
  TimedSteps& operator=(const TimedSteps&) = delete;
  ~TimedSteps();  // Stop

  // Queues step to run pauseMs after the step before it ended (a null step
  // only pauses). Dropped once stopped.
  void Queue(int pauseMs, Step step);
  // A step waits or runs.
  bool Busy() const;
  // A step waits (the one under way not counted).
  bool Waiting() const;
  // The calling thread is the steps' own.
  bool OnStepThread() const;
  // Waits until every step queued before the call has run, or timeoutMs
  // passed; true when none is left.
  bool Drain(int timeoutMs);
  // Drops the steps that wait, cuts a pause short and ends the thread; a
  // step under way runs to its end first.
  void Stop();
  // Set while nothing is queued.
  void SetPauseFunction(PauseFunction pause);

 private:
  struct Entry {
    int pauseMs;
    Step step;
  };
  void Run();
  void Pause(int milliseconds);

  KIT_Mutex* mLock;
  PauseFunction mPause;
  // Guards everything below; a leaf (KIT/lockrank.h): queued under the
  // plug-in's lock, let go before a step takes it.
  mutable RankedMutex mMutex{kLockRankLeaf};
  std::condition_variable_any mWake;
  std::condition_variable_any mIdle;
  std::deque<Entry> mSteps;
  bool mRunning = false;  // a step is under way
  bool mStopped = false;
  std::thread::id mThreadId;
  std::thread mThread;  // started by the first Queue
};
