#include "KIT/IModule/IMidiClientCloser.h"

#include <system_error>

void IMidiClientCloser::Close(std::function<void()> close) {
  if (!close) return;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    bool running = mThread.joinable();
    if (!mFinished && !running) {
      try {
        mThread = std::thread([this] { Run(); });
        running = true;
      } catch (const std::system_error&) {
        // No thread to be had: closed here.
      }
    }
    if (!mFinished && running) {
      mWaiting.push_back(std::move(close));
      mWake.notify_one();
      return;
    }
  }
  close();
}

void IMidiClientCloser::Finish() {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mFinished = true;
  }
  mWake.notify_one();
  if (mThread.joinable()) mThread.join();
}

void IMidiClientCloser::Run() {
  std::unique_lock<std::mutex> lock(mMutex);
  for (;;) {
    mWake.wait(lock, [this] { return mFinished || !mWaiting.empty(); });
    if (mWaiting.empty()) return;  // finished, and all closed
    std::function<void()> close = std::move(mWaiting.front());
    mWaiting.pop_front();
    lock.unlock();
    close();
    lock.lock();
  }
}
