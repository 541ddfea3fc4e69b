// The one chosen slot of each librarian list on the real editor: the row the
// slot list shows chosen, whoever chose it (a click, an arrow key, the
// Varno's program change), is the slot every slot action takes; a job that
// waits takes the slot chosen at its click; the lines name the slot an
// action took. And what the editor says of a click refused while a job runs.
#include <functional>
#include <string>
#include <vector>

#include "KIT/IModule/IModuleStructs.h"
#include "KIT/IModule/IParam.h"
#include "KIT/IModule/ITextControls.h"
#include "src/LibrarianViewControl.h"
#include "src/MIDIMessageManager.h"
#include "src/MIDIMessageSender.h"
#include "src/MIDIMessageSysEx.h"
#include "src/ProgressIndicator.h"
#include "tests/editor/held_jobs.h"

namespace {

constexpr int kClicked = 11, kChosen = 12;  // a click on slot 12, then Down: slot 13
constexpr int kPad = 9;                     // the category code of PAD

class ChosenSlotTest : public HeldJobsTest {
 protected:
  void SetUp() override {
    HeldJobsTest::SetUp();
    WriteBank("Edited.vrn", 99, 1);
    WriteBank("Source.vrn", 99, 2);
    ASSERT_NO_FATAL_FAILURE(OpenHoldingPauses());
    m_list = m_plug->librarianView;
    ASSERT_NE(m_list, nullptr);
    Library().upperBankIndex = FileBankIndex("Edited.vrn");
    Library().lowerBankIndex = FileBankIndex("Source.vrn");
    m_plug->updatePatchLibrarianView(2);
  }
  PatchFile& Bank(const std::string& name) {
    return *Library().fileBanks.at(static_cast<size_t>(FileBankIndex(name)));
  }
  // A press of the button on a row of a column (0 upper, 1 lower).
  void Press(int column, int row, bool right = false) {
    const IRECT r = (column == 0 ? m_list->upperRow(row) : m_list->lowerRow(row))->GetRECT();
    IMouseMod mod;
    (right ? mod.R : mod.L) = true;
    m_list->OnMouseDown((r.L + r.R) / 2, (r.T + r.B) / 2, &mod);
  }
  // The sends asked for have run: their timed steps, then their jobs.
  void SendsDone() {
    ASSERT_TRUE(inside(m_plug).timedSteps.Drain(20000));
    Manager().waitForJobs();
  }
  void SetParam(int index, double value) {
    m_plug->GetParam(index)->Set(value);
    m_plug->OnParamChange(index);
  }

  LibrarianViewControl* m_list = nullptr;
};

// Slot 12 clicked, Down: slot 13 is shown chosen, and it is the slot each
// action takes, in the edited bank or (the sends) the source bank; slot 12
// and every other slot stay as they were. The lines name slot 13.
TEST_F(ChosenSlotTest, TheSlotAnArrowKeyChoseIsTheSlotEachActionTakes) {
  const struct {
    const char* action;
    int column;
    std::function<void()> run;
    bool changesTheSlot;  // of the edited bank; else the slot's patch is sent
    const char* status;
    const char* value;
  } kCases[] = {
      {"OVERWRITE SLOT", 0,
       [&] {
         m_plug->GetParam(kFilterCutoff)->Set(17);
         SetParam(kOverwriteBank, 1);
         Manager().waitForJobs();
       },
       true, "Sound stored in the librarian", "Slot 13 of Edited.vrn"},
      {"Set Category", 0, [&] { m_plug->SetCategoryForLibrarianPatch(kPad); }, true, "Category set to PAD",
       "Slot 13 of Edited.vrn"},
      {"Rename", 0,
       [&] {
         const IRECT r = m_list->upperRow(kChosen)->GetRECT();
         m_list->renameSlot(r.L, r.T);
         m_plug->GetParam(kPatchRename)->SetDisplayText(0, "NEW NAME");
         m_plug->OnParamChange(kPatchRename);
       },
       true, "Slot 13 renamed to NEW NAME", ""},
      {"To Currently Selected Slot, edited bank", 0,
       [&] {
         Menu<BankEditPopupMenu>(kMenuBankEdit)->RunItem({"Store Patch Data", "To Currently Selected Slot"});
         SendsDone();
       },
       false, "Slot 13 sent to the edit buffer", "No program stored"},
      {"To Currently Selected Slot, source bank", 1,
       [&] {
         Menu<BankEditPopupMenu>(kMenuBankEdit)->RunItem({"Store Patch Data", "To Currently Selected Slot"});
         SendsDone();
       },
       false, "Slot 13 sent to the edit buffer", "No program stored"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.action);
    inside(m_plug).flags.midiOutputOpen.standIn(true);
    inside(m_plug).librarianSendPatch = nullptr;
    const PatchList edited = Bank("Edited.vrn").patches;
    const PatchFile& shown = Bank(c.column == 0 ? "Edited.vrn" : "Source.vrn");
    Press(c.column, kClicked);
    ASSERT_TRUE(m_list->OnKeyDown(0, 0, KEY_DOWNARROW));
    SendsDone();  // the key's send of slot 13
    inside(m_plug).librarianSendPatch = nullptr;
    // Shown chosen, and chosen.
    EXPECT_EQ((c.column == 0 ? m_list->selectedUpperRow : m_list->selectedLowerRow).load(), kChosen);
    EXPECT_EQ((c.column == 0 ? Library().selectedUpperSlot : Library().selectedLowerSlot).load(), kChosen);

    c.run();
    const PatchList& after = Bank("Edited.vrn").patches;
    ASSERT_EQ(after.size(), edited.size());
    for (size_t slot = 0; slot < after.size(); ++slot) {
      const bool acted = c.changesTheSlot && slot == static_cast<size_t>(kChosen);
      EXPECT_EQ(after[slot].messages != edited[slot].messages || after[slot].name != edited[slot].name, acted)
          << "slot " << slot + 1;
    }
    if (!c.changesTheSlot) {
      ASSERT_NE(inside(m_plug).librarianSendPatch, nullptr) << "nothing was sent";
      std::vector<PatchSysexMessage> sent = inside(m_plug).librarianSendPatch->messages;
      std::vector<PatchSysexMessage> expected = shown.patches[kChosen].messages;
      ASSERT_FALSE(sent.empty());
      ASSERT_FALSE(expected.empty());
      expected.front()[VarnoSysEx::kProgramByte] = sent.front()[VarnoSysEx::kProgramByte];  // sent as PROG
      EXPECT_EQ(sent, expected) << "not slot 13's sound";
    }
    EXPECT_EQ(Line(kControlDisplayName), c.status);
    EXPECT_EQ(Line(kControlDisplayValue), c.value);
    // The next case starts from the bank as it was.
    Bank("Edited.vrn").patches = edited;
    m_plug->setParameterNoHandler(kBankEditUnsaved, 0);
  }
}

// The slot menu opened on slot 6 after slot 4 was clicked: SLOT CATEGORY
// names slot 6's category while the menu is open. The Varno turning to
// program 41 meanwhile moves the chosen slot; "Set Category > PAD" chosen
// in the menu then chooses slot 6 again and gives it the category, and the
// lines confirm it.
TEST_F(ChosenSlotTest, TheSlotMenuActsOnItsSlotShownChosenAndSlotCategoryFollowsIt) {
  constexpr int kLeftClicked = 3, kMenuSlot = 5, kProgramChanged = 40;
  const PatchList edited = Bank("Edited.vrn").patches;
  ASSERT_NE(edited[kLeftClicked].category, edited[kMenuSlot].category);
  ASSERT_NE(edited[kMenuSlot].category, "PAD ");
  Press(0, kLeftClicked);
  ASSERT_EQ(Line(kControlDisplayLibCategory), edited[kLeftClicked].category);

  std::string categoryWhileOpen;
  Choose({"Set Category", "PAD"});
  auto script = m_backend->onMenu;
  m_backend->onMenu = [&](HeadlessBackend& b) {
    if (categoryWhileOpen.empty()) {
      categoryWhileOpen = DisplayText(kControlDisplayLibCategory);
      m_plug->selectLibrarianViewRow(kProgramChanged);
    }
    script(b);
  };
  Press(0, kMenuSlot, true);
  EXPECT_EQ(categoryWhileOpen, edited[kMenuSlot].category);
  EXPECT_EQ(Bank("Edited.vrn").patches[kMenuSlot].category, "PAD ");
  EXPECT_EQ(Bank("Edited.vrn").patches[kProgramChanged].messages, edited[kProgramChanged].messages);
  EXPECT_EQ(m_list->selectedUpperRow.load(), kMenuSlot);
  EXPECT_EQ(Line(kControlDisplayName), "Category set to PAD");
  EXPECT_EQ(Line(kControlDisplayValue), "Slot 6 of Edited.vrn");
}

// Items that wait for a running job take the slot chosen at their click,
// whatever slot is chosen by the time they run.
TEST_F(ChosenSlotTest, AJobThatWaitsTakesTheSlotChosenAtItsClick) {
  constexpr int kChosenLater = 30;
  const struct {
    const char* item;
    std::vector<std::string> path;
    int jobCode;
  } kCases[] = {
      {"Initialize Slot", {"Initialize Slot"}, kJobInitClassicPatch},
      {"Hardware by Prog No.", {"Get DATA from..", "Hardware by Prog No."}, kJobSinglePatchRequest},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.item);
    const PatchList edited = Bank("Edited.vrn").patches;
    inside(m_plug).flags.midiOutputOpen.standIn(true);
    inside(m_plug).flags.sendGlobalsWithSound = true;  // the send reads the globals first: it pauses
    m_pauses.hold();
    SenderJob send;
    send.jobCode = kJobSendArrangement;
    ASSERT_TRUE(Manager().postJob(send));
    m_pauses.waitUntilEntered();
    Press(0, kClicked);
    ASSERT_TRUE(m_list->OnKeyDown(0, 0, KEY_DOWNARROW));
    Choose(c.path);
    EXPECT_EQ(m_plug->showFileEditMenu(10, 10), 1);
    EXPECT_EQ(Line(kControlDisplayName), "Varno busy - please wait");
    Press(0, kChosenLater);
    inside(m_plug).flags.midiOutputOpen.standIn(false);  // the request then asks nothing of the Varno
    m_pauses.release();
    Manager().waitForJobs();
    const SenderJob ran = Manager().postedJob(Manager().dataThread);
    EXPECT_EQ(ran.jobCode, c.jobCode);
    EXPECT_EQ(ran.slot, kChosen);
    if (c.jobCode == kJobInitClassicPatch) {
      const PatchList& after = Bank("Edited.vrn").patches;
      EXPECT_NE(after[kChosen].messages, edited[kChosen].messages) << "slot 13 was not initialized";
      EXPECT_EQ(after[kChosenLater].messages, edited[kChosenLater].messages);
      EXPECT_EQ(after[kClicked].messages, edited[kClicked].messages);
      EXPECT_EQ(Line(kControlDisplayName), "Slot initialized");
      EXPECT_EQ(Line(kControlDisplayValue), "Slot 13 of Edited.vrn");
    }
    Bank("Edited.vrn").patches = edited;
    m_plug->setParameterNoHandler(kBankEditUnsaved, 0);
  }
}

// A click the processing overlay takes while a job runs says what the Varno
// is busy with.
TEST_F(ChosenSlotTest, AClickTakenWhileAJobRunsSaysWhatTheVarnoIsBusyWith) {
  inside(m_plug).flags.midiOutputOpen.standIn(true);
  inside(m_plug).flags.sendGlobalsWithSound = true;
  m_pauses.hold();
  SenderJob send;
  send.jobCode = kJobSendArrangement;
  ASSERT_TRUE(Manager().postJob(send));
  m_pauses.waitUntilEntered();
  IMouseMod left;
  left.L = true;
  inside(m_plug).progressIndicator->OnMouseDown(5, 5, &left);
  EXPECT_EQ(Line(kControlDisplayName), "Varno busy: Sound send");
  EXPECT_EQ(Line(kControlDisplayValue), "Click not taken during the transfer");
  EXPECT_EQ(Line(kControlDisplayCC), "Try again once it ends");
}

}  // namespace
