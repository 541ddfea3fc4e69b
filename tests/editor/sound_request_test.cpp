// The current sound asked for by a click, from the header's REQUEST key and
// from the librarian menu's "Sync Current Data from HW" and "from Active
// Slot to Plug-in GUI": each road does what the others do, without an output
// and while the data thread runs another job. And the editor's sound stored
// into the librarian by a click that has to wait for such a job.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>

#include "KIT/IModule/IParam.h"
#include "src/MIDIMessageManager.h"
#include "src/MIDIMessageSender.h"
#include "src/MIDIMessageSysEx.h"
#include "src/VivivIChangeSteps.h"
#include "tests/editor/held_jobs.h"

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

class SoundRequestTest : public HeldJobsTest, public ::testing::WithParamInterface<Road> {
 protected:
  void SetUp() override {
    HeldJobsTest::SetUp();
    OpenHoldingPauses();
  }
  void Click() { GetParam().click(m_plug, Menu<BankEditPopupMenu>(kMenuBankEdit)); }
};

// Without an output nothing is asked of the Varno: no job runs to wait for
// an answer that cannot come, nothing is expected (the Varno's own messages
// go on moving the controls), and the lines say what is missing.
TEST_P(SoundRequestTest, WithoutAnOutputNothingIsPostedAndTheLinesSaySo) {
  inside(m_plug).flags.midiOutputOpen.standIn(false);
  Click();
  EXPECT_EQ(Manager().expected.kind(), ExpectedAnswer::Kind::kNothing);
  Manager().waitForJobs();
  EXPECT_EQ(Manager().postedJob(Manager().dataThread).jobCode, kJobNothing) << "no request was posted";
  EXPECT_EQ(Line(kControlDisplayName), "Request Sound");
  EXPECT_EQ(Line(kControlDisplayValue), "Set MIDI I/O First!");
}

// While the data thread runs another job the request waits for it and says
// so; the dump is expected once the request is sent, not while it waits.
TEST_P(SoundRequestTest, WhileAnotherJobRunsTheRequestFollowsItAndExpectsTheDumpOnceSent) {
  inside(m_plug).flags.midiOutputOpen.standIn(true);
  inside(m_plug).flags.sendGlobalsWithSound = true;  // the send reads the globals first: it pauses
  m_pauses.hold();
  SenderJob send;
  send.jobCode = kJobSendArrangement;
  ASSERT_TRUE(Manager().postJob(send));
  m_pauses.waitUntilEntered();
  Click();
  EXPECT_EQ(Manager().expected.kind(), ExpectedAnswer::Kind::kNothing) << "expected before it was asked";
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

// "Get DATA from.. > Plug-in (active patch)" chosen on slot 5 of Alpha, the
// cutoff at 17, while the data thread runs another job: the store waits.
// Meanwhile the cutoff, the selected slot and the edited bank change; once
// the job ends the sound of the click goes into slot 5 of Alpha, Alpha
// edited again when the bank edited by then holds nothing unsaved. Edits of
// that bank are never set aside: then nothing is stored, and the lines say
// why.
class StoreOfTheClickTest : public HeldJobsTest {
 protected:
  void SetUp() override {
    HeldJobsTest::SetUp();
    WriteBank("Alpha.syx", 99, 1);
    WriteBank("Beta.syx", 99, 2);
    ASSERT_NO_FATAL_FAILURE(OpenHoldingPauses());
    m_alpha = FileBankIndex("Alpha.syx");
    m_beta = FileBankIndex("Beta.syx");
    ASSERT_GE(m_alpha, 0);
    ASSERT_GE(m_beta, 0);
  }
  PatchFile& Bank(int index) { return *Library().fileBanks.at(static_cast<size_t>(index)); }
  // The cutoff a record of the library carries.
  static double CutoffOf(const LibrarianPatch& patch) {
    for (const VarnoSysEx::SoundDumpByte& row : VarnoSysEx::kSoundDumpTable)
      if (row.parameter == kFilterCutoff)
        return VarnoSysEx::decodeSoundByte(row, patch.messages.at(0).at(static_cast<size_t>(row.byteIndex)));
    return -1;
  }

  int m_alpha = -1, m_beta = -1;
};

TEST_F(StoreOfTheClickTest, TheSoundOfTheClickGoesIntoTheBankAndSlotOfTheClick) {
  constexpr int kSlot = 4, kSelectedLater = 9;
  const struct {
    const char* why;
    bool stepToBeta;
    bool betaUnsaved;
    bool stored;
    const char* status;
    const char* value;
  } kCases[] = {
      {"Alpha still edited", false, false, true, "Sound stored in the librarian", "Slot 5 of Alpha.syx"},
      {"Beta edited, nothing unsaved", true, false, true, "Sound stored in the librarian",
       "Slot 5 of Alpha.syx"},
      {"Beta edited with edits of its own", true, true, false, "Sound not stored",
       "Alpha.syx is no longer edited"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    m_plug->setParameterNoHandler(kBankEditUnsaved, 0);
    ParamChangeSteps::selectBank(*m_plug, true, m_alpha);
    const PatchList alphaBefore = Bank(m_alpha).patches, betaBefore = Bank(m_beta).patches;
    m_plug->GetParam(kFilterCutoff)->Set(17);
    Library().selectedUpperSlot = kSlot;
    m_plug->setLibrarianViewRow(0, kSlot);

    // The data thread runs a sound send, held in a pause; the store waits.
    inside(m_plug).flags.midiOutputOpen.standIn(true);
    m_pauses.hold();
    SenderJob send;
    send.jobCode = kJobSendArrangement;
    ASSERT_TRUE(Manager().postJob(send));
    m_pauses.waitUntilEntered();
    Choose({"Get DATA from..", "Plug-in (active patch)"});
    m_plug->showFileEditMenu(10, 10);
    Tick();
    EXPECT_EQ(DisplayText(kControlDisplayValue), "Store to the librarian follows");

    m_plug->GetParam(kFilterCutoff)->Set(99);
    Library().selectedUpperSlot = kSelectedLater;
    if (c.stepToBeta) ParamChangeSteps::selectBank(*m_plug, true, m_beta);
    if (c.betaUnsaved) m_plug->setParameterNoHandler(kBankEditUnsaved, 1);
    m_pauses.release();
    Manager().waitForJobs();
    Tick();

    EXPECT_EQ(DisplayText(kControlDisplayName), c.status);
    EXPECT_EQ(DisplayText(kControlDisplayValue), c.value);
    EXPECT_EQ(Library().upperBankIndex, c.stored ? m_alpha : m_beta) << "the bank edited afterwards";
    const PatchList& alpha = Bank(m_alpha).patches;
    for (int slot = 0; slot < PatchFile::kSlots; ++slot) {
      if (slot == kSlot && c.stored) {
        EXPECT_EQ(CutoffOf(alpha[kSlot]), 17) << "the sound of the click";
        continue;
      }
      EXPECT_EQ(alpha[static_cast<size_t>(slot)].messages, alphaBefore[static_cast<size_t>(slot)].messages)
          << "Alpha's slot " << slot + 1;
    }
    for (int slot = 0; slot < PatchFile::kSlots; ++slot)
      EXPECT_EQ(Bank(m_beta).patches[static_cast<size_t>(slot)].messages,
                betaBefore[static_cast<size_t>(slot)].messages)
          << "Beta's slot " << slot + 1;
    // Alpha back as it was for the next case.
    Bank(m_alpha).patches = alphaBefore;
  }
}

}  // namespace
