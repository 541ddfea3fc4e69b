// The current sound asked for by a click, from the header's REQUEST key and
// from the librarian menu's "Sync Current Data from HW" and "from Active
// Slot to Plug-in GUI": each road does what the others do, without an output
// and while the data thread runs another job.
#include <gtest/gtest.h>

#include <cctype>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>

#include "KIT/IModule/IParam.h"
#include "src/MIDIMessageManager.h"
#include "src/MIDIMessageSender.h"
#include "tests/editor/librarian_menus_fixture.h"

namespace {

struct Road {
  const char* name;
  std::function<void(VivivI* plug, BankEditPopupMenu* menu)> click;
};
void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }

const Road kRoads[] = {
    {"REQUEST",
     [](VivivI* plug, BankEditPopupMenu*) {
       plug->GetParam(kRequestTempData)->Set(1);
       plug->OnParamChange(kRequestTempData);
     }},
    {"Sync Current Data from HW",
     [](VivivI*, BankEditPopupMenu* menu) { ASSERT_TRUE(menu->RunItem({"Sync Current Data from HW"})); }},
    {"from Active Slot to Plug-in GUI",
     [](VivivI*, BankEditPopupMenu* menu) {
       ASSERT_TRUE(menu->RunItem({"Request Patch Data", "from Active Slot to Plug-in GUI"}));
     }},
};

// The jobs' pauses: they wait while held (telling that one began) and end
// at once otherwise.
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

class SoundRequestTest : public LibrarianMenusTest, public ::testing::WithParamInterface<Road> {
 protected:
  void SetUp() override {
    LibrarianMenusTest::SetUp();
    OpenWithWindow();
    ASSERT_NE(m_plug, nullptr);
    Manager().sender->setSleepFunction([this](int) { m_pauses.pause(); });
    Manager().soundDumpExpected = false;
  }
  void TearDown() override {
    m_pauses.release();
    if (m_plug && inside(m_plug).midiManager) Manager().waitForJobs();
    LibrarianMenusTest::TearDown();
  }
  MIDIMessageManager& Manager() { return *inside(m_plug).midiManager; }
  void Click() { GetParam().click(m_plug, Menu<BankEditPopupMenu>(kMenuBankEdit)); }
  std::string Line(int displayParam) {
    Tick();
    return DisplayText(displayParam);
  }
  HeldPauses m_pauses;
};

// Without an output nothing is asked of the Varno: no job runs to wait for
// an answer that cannot come. The dump is expected all the same, and the
// lines say what is missing.
TEST_P(SoundRequestTest, WithoutAnOutputNothingIsPostedAndTheLinesSaySo) {
  inside(m_plug).flags.midiOutputOpen = false;
  Click();
  EXPECT_TRUE(Manager().soundDumpExpected);
  Manager().waitForJobs();
  EXPECT_EQ(Manager().postedJob(Manager().dataThread).jobCode, kJobNothing) << "no request was posted";
  EXPECT_EQ(Line(kControlDisplayName), "Request Sound");
  EXPECT_EQ(Line(kControlDisplayValue), "Set MIDI I/O First!");
}

// While the data thread runs another job the request waits for it, says
// so, and expects the dump from the click on; it runs once that job ends.
TEST_P(SoundRequestTest, WhileAnotherJobRunsTheRequestFollowsItAndTheDumpIsExpectedAtOnce) {
  inside(m_plug).flags.midiOutputOpen = true;
  inside(m_plug).flags.sendGlobalsWithSound = true;  // the send reads the globals first: it pauses
  m_pauses.hold();
  SenderJob send;
  send.jobCode = kJobSendArrangement;
  ASSERT_TRUE(Manager().postJob(send));
  m_pauses.waitUntilEntered();
  Click();
  EXPECT_TRUE(Manager().soundDumpExpected) << "expected from the click, not from the job's start";
  EXPECT_EQ(Line(kControlDisplayName), "Varno busy - please wait");
  EXPECT_EQ(Line(kControlDisplayValue), "Sound request follows");
  EXPECT_EQ(Manager().postedJob(Manager().dataThread).jobCode, kJobSendArrangement);
  m_pauses.release();
  Manager().waitForJobs();
  EXPECT_EQ(Manager().postedJob(Manager().dataThread).jobCode, kJobActiveArrangementRequest);
}

INSTANTIATE_TEST_SUITE_P(Roads, SoundRequestTest, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

}  // namespace
