// The librarian's menus on the real editor with its jobs' pauses in the
// test's hand: a job held in a pause keeps the data thread busy, so that a
// click's job waits behind it.
//
// Contents: HeldPauses (the pauses), HeldJobsTest (the fixture).
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

#include "src/MIDIMessageManager.h"
#include "src/MIDIMessageSender.h"
#include "tests/editor/librarian_menus_fixture.h"

// While held, a pause waits (telling that one began); otherwise it ends at
// once.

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

// OpenHoldingPauses builds the editor (after the test wrote its banks) with
// its window and gives its jobs' pauses to m_pauses; at the end they are
// let go and the jobs ended.
class HeldJobsTest : public LibrarianMenusTest {
 protected:
  void OpenHoldingPauses() {
    OpenWithWindow();
    ASSERT_NE(m_plug, nullptr);
    Manager().sender->setSleepFunction([this](int) { m_pauses.pause(); });
  }
  void TearDown() override {
    m_pauses.release();
    if (m_plug && inside(m_plug).midiManager) Manager().waitForJobs();
    LibrarianMenusTest::TearDown();
  }
  MIDIMessageManager& Manager() { return *inside(m_plug).midiManager; }
  // A display line as the window shows it after a tick.
  std::string Line(int displayParam) {
    Tick();
    return DisplayText(displayParam);
  }

  HeldPauses m_pauses;
};
