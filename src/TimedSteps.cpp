/*
 * Runs queued steps one at a time on a worker thread that the first Queue starts. Each entry's
 * pause is waited with no lock held: the plain pause waits on mWake, and a set pause function is
 * called with mMutex released. Then the step runs under the KIT_Mutex given at construction.
 * mMutex guards the queue, mRunning and mStopped. mWake wakes the worker and cuts plain pauses
 * short, and mIdle wakes Drain once the queue empties. Stop sets mStopped, clears the queue and
 * joins the thread outside mMutex.
 */
#include "src/TimedSteps.h"

#include <chrono>

#include "KIT/mutex.h"

TimedSteps::TimedSteps(KIT_Mutex* lock) : mLock(lock) {}

TimedSteps::~TimedSteps() { Stop(); }

void TimedSteps::SetPauseFunction(PauseFunction pause) {
  std::lock_guard<RankedMutex> hold(mMutex);
  mPause = std::move(pause);
}

void TimedSteps::Queue(int pauseMs, Step step) {
  std::lock_guard<RankedMutex> hold(mMutex);
  if (mStopped) return;
  mSteps.push_back({pauseMs, std::move(step)});
  if (!mThread.joinable()) {
    // The thread captures this; the destructor's Stop joins it, so the worker ends before the
    // object does.
    mThread = std::thread([this] { Run(); });
    mThreadId = mThread.get_id();
  }
  mWake.notify_all();
}

bool TimedSteps::Busy() const {
  std::lock_guard<RankedMutex> hold(mMutex);
  return mRunning || !mSteps.empty();
}

bool TimedSteps::Waiting() const {
  std::lock_guard<RankedMutex> hold(mMutex);
  return !mSteps.empty();
}

bool TimedSteps::OnStepThread() const {
  std::lock_guard<RankedMutex> hold(mMutex);
  return mThread.joinable() && mThreadId == std::this_thread::get_id();
}

bool TimedSteps::Drain(int timeoutMs) {
  std::unique_lock<RankedMutex> hold(mMutex);
  return mIdle.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                        [this] { return mStopped || (!mRunning && mSteps.empty()); });
}

void TimedSteps::Stop() {
  std::thread thread;
  {
    std::lock_guard<RankedMutex> hold(mMutex);
    mStopped = true;
    mSteps.clear();
    // The thread is moved out and joined after mMutex is let go, because the worker needs mMutex
    // to see mStopped and to clear mRunning.
    thread = std::move(mThread);
    mWake.notify_all();
    mIdle.notify_all();
  }
  if (thread.joinable()) thread.join();
}

void TimedSteps::Pause(int milliseconds) {
  if (milliseconds <= 0) return;
  std::unique_lock<RankedMutex> hold(mMutex);
  if (mPause) {
    // The function is copied and mMutex released, so a custom pause runs holding no lock.
    PauseFunction pause = mPause;
    hold.unlock();
    pause(milliseconds);
    return;
  }
  // The predicate is only mStopped, so a notify from Queue does not end the pause early; only Stop
  // or the timeout does.
  mWake.wait_for(hold, std::chrono::milliseconds(milliseconds), [this] { return mStopped; });
}

void TimedSteps::Run() {
  for (;;) {
    Entry entry;
    {
      std::unique_lock<RankedMutex> hold(mMutex);
      mWake.wait(hold, [this] { return mStopped || !mSteps.empty(); });
      if (mStopped) return;
      entry = std::move(mSteps.front());
      mSteps.pop_front();
      mRunning = true;
    }
    Pause(entry.pauseMs);
    bool stopped = false;
    {
      std::lock_guard<RankedMutex> hold(mMutex);
      stopped = mStopped;
    }
    if (entry.step && !stopped) {
      KIT_MutexLock lock(mLock);
      entry.step();
    }
    std::lock_guard<RankedMutex> hold(mMutex);
    mRunning = false;
    if (mSteps.empty()) mIdle.notify_all();
  }
}
