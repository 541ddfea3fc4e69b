// The sender's pauses for tests that hold a job in one: while held, a pause
// waits (telling that one began); otherwise it ends at once.
//
//   manager.sender->setSleepFunction([&pauses](int) { pauses.pause(); });
#pragma once

#include <condition_variable>
#include <mutex>

class HeldPauses {
 public:
  void pause() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_entered = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return !m_held; });
  }
  void hold() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_held = true;
  }
  void waitUntilEntered() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_entered; });
  }
  void release() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_held = false;
    m_changed.notify_all();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_held = false;
  bool m_entered = false;
};
