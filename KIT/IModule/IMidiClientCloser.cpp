#include "KIT/IModule/IMidiClientCloser.h"

#include <system_error>

bool IMidiClientCloser::Running() {
  if (!mFinished && !mThread.joinable()) {
    try {
      mThread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      // No thread to be had: closed on the caller's.
    }
  }
  return mThread.joinable();
}

void IMidiClientCloser::Start() {
  std::lock_guard<RankedMutex> lock(mMutex);
  Running();
}

void IMidiClientCloser::Hand(std::unique_ptr<Closing> closing) {
  {
    std::lock_guard<RankedMutex> lock(mMutex);
    if (!mFinished && Running()) {
      mWaiting.push_back(std::move(closing));
      mWake.notify_one();
      return;
    }
  }
  closing->Run();
}

void IMidiClientCloser::Finish() {
  {
    std::lock_guard<RankedMutex> lock(mMutex);
    mFinished = true;
  }
  mWake.notify_one();
  if (mThread.joinable()) mThread.join();
}

void IMidiClientCloser::Run() {
  std::unique_lock<RankedMutex> lock(mMutex);
  for (;;) {
    mWake.wait(lock, [this] { return mFinished || !mWaiting.empty(); });
    if (mWaiting.empty()) return;  // finished, and all closed
    std::unique_ptr<Closing> closing = std::move(mWaiting.front());
    mWaiting.pop_front();
    lock.unlock();
    closing->Run();
    // What the task still holds goes before the lock is taken again: a client
    // closed under it would keep every Close waiting.
    closing.reset();
    lock.lock();
  }
}
