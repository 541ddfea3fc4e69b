// The librarian display glue on the real editor: the texts it writes, the
// bank a librarian column shows, the category of a slot, the progress
// overlay with its cancel buttons, the arming of a librarian request and the
// unsaved mark. The librarian list itself is not part of the window yet.
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "KIT/IModule/ControlLayer.h"
#include "KIT/IModule/IControl.h"
#include "KIT/IModule/IGraphics.h"
#include "KIT/IModule/IModuleStructs.h"
#include "KIT/IModule/IParam.h"
#include "src/MIDIMessageManager.h"
#include "src/PatchLibrarian.h"
#include "src/ProgressIndicator.h"
#include "src/debugger.h"
#include "tests/editor/actions_fixture.h"
#include "tests/support/vivivi_test_access.h"

namespace {

class LibrarianGlueTest : public ActionsTest {
 protected:
  // Two banks; the categories of a bank's slots cycle through the table
  // from its seed on (slot 1 of seed 0 is "ARP ").
  void WriteBanks() override {
    // Both banks hold the 99 slots the category test checks for, and B's seed of 5 shifts its
    // categories away from A's, so the two banks do not show the same categories.
    WriteBank("A bank.syx", 99, 0);
    WriteBank("B bank.syx", 99, 5);
  }
  // Reaches the editor's librarian through the test access helper; every bank helper below reads
  // its fileBanks.
  PatchLibrarian& library() { return *inside(editor).patchLibrarian; }
  // Finds a bank by file name so the tests do not depend on the order the banks were loaded in. A
  // missing name records a failure that does not stop the test, and the first bank is returned so
  // the test can go on.
  PatchFile& fileBank(const std::string& name) {
    for (PatchFile* bank : library().fileBanks)
      if (bank->fileName == name) return *bank;
    ADD_FAILURE() << name << " not loaded";
    return *library().fileBanks.at(0);
  }
  // Gives -1 for a name that is not loaded, the same value the column test uses for a lower column
  // with no bank chosen.
  int fileBankIndex(const std::string& name) {
    for (size_t i = 0; i < library().fileBanks.size(); ++i)
      if (library().fileBanks[i]->fileName == name) return static_cast<int>(i);
    return -1;
  }
  // Only stores the value; the editor is not told of the change, which is what choose adds.
  void setParam(int index, double value) { editor->GetParam(index)->Set(value); }
};

TEST_F(LibrarianGlueTest, TextsGoToTheirDisplays) {
  editor->displayText("Cutoff", "100", "CC|74");
  EXPECT_EQ(Line(kControlDisplayName), "Cutoff");
  EXPECT_EQ(Line(kControlDisplayValue), "100");
  EXPECT_EQ(Line(kControlDisplayCC), "CC|74");

  // The status text and the clock status text both write the name display, so each one replaces
  // the text before it.
  editor->setStatusText("No response from Hardware");
  EXPECT_EQ(Line(kControlDisplayName), "No response from Hardware");
  editor->setClockStatusText("Unable to get DAW Tempo");
  EXPECT_EQ(Line(kControlDisplayName), "Unable to get DAW Tempo");
  editor->displayCategoryName("LEAD");
  EXPECT_EQ(Line(kControlDisplayCategory), "LEAD");
  editor->displayPatchName("BIG PAD");
  EXPECT_EQ(Line(kPatchName), "BIG PAD");
}

TEST_F(LibrarianGlueTest, ColumnsShowTheFileCategoryOrSearchBankOfTheirIndex) {
  ASSERT_EQ(library().fileBanks.size(), 2u);
  const int b = fileBankIndex("B bank.syx");
  // The upper column reads upperBankIndex as an index into the file banks.
  library().upperBankIndex = b;
  EXPECT_EQ(editor->librarianBankOfColumn(0), &fileBank("B bank.syx").patches);

  library().lowerBankIndex = -1;
  EXPECT_EQ(editor->librarianBankOfColumn(1), nullptr) << "no lower bank chosen yet";
  // With two banks, 1 - b picks the other one: b = 1 gives 0 and b = 0 gives 1, so this is always
  // A.
  library().lowerBankIndex = 1 - b;
  EXPECT_EQ(editor->librarianBankOfColumn(1), &fileBank("A bank.syx").patches);
  // 2 equals the number of file banks, one past the last index.
  library().lowerBankIndex = 2;
  EXPECT_EQ(editor->librarianBankOfColumn(1), nullptr) << "index past the file banks";

  ASSERT_FALSE(library().categoryBanks.empty());
  library().lowerBankIndex = 0;
  // Both modes are on at once to check which one takes precedence.
  inside(editor).flags.lowerShowsCategories = true;
  inside(editor).flags.lowerShowsSearch = true;  // category mode wins
  EXPECT_EQ(editor->librarianBankOfColumn(1), &library().categoryBanks[0]->patches);
  EXPECT_EQ(editor->librarianBankOfColumn(0), &fileBank("B bank.syx").patches)
      << "the upper column ignores modes";

  inside(editor).flags.lowerShowsCategories = false;
  // The search fills searchBanks. With categories off and search on, lowerBankIndex (still 0) now
  // indexes the search results.
  library().createNewSearchPatchFiles("P5");
  ASSERT_FALSE(library().searchBanks.empty());
  EXPECT_EQ(editor->librarianBankOfColumn(1), &library().searchBanks[0]->patches);
  library().lowerBankIndex = static_cast<int>(library().searchBanks.size());
  EXPECT_EQ(editor->librarianBankOfColumn(1), nullptr) << "index past the search results";

  // 7 lies past both file banks, so the upper column has nothing to show.
  library().upperBankIndex = 7;
  EXPECT_EQ(editor->librarianBankOfColumn(0), nullptr);
}

TEST_F(LibrarianGlueTest, CategoryOfASlotOrCategoryUnset) {
  library().upperBankIndex = fileBankIndex("A bank.syx");
  PatchFile& bank = fileBank("A bank.syx");
  ASSERT_EQ(bank.patches.size(), 99u);
  ASSERT_EQ(bank.patches[1].category, "ARP ");
  // Clearing the category gives the slot the same state as a category byte that is missing from
  // the table.
  bank.patches[2].category.clear();  // a category byte outside the table
  // Rows 40 to 98 now lie past the stored patches but inside a full bank's 99. Row 60 tests that
  // range, and row 500 tests the range past any bank.
  bank.patches.resize(40);           // a bank short of 99

  const struct {
    int row;
    const char* shown;
  } kCases[] = {
      {1, "ARP "},
      {0, "NONE"},
      {-1, "category unset!"},
      {2, "category unset!"},
      {60, "category unset!"},   // a padded empty slot
      {500, "category unset!"},  // past any bank
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.row);
    // Reset before each case, so a call that writes nothing shows up as a failure instead of
    // passing with the text left by the case before.
    SetLine(kControlDisplayLibCategory, "untouched");
    // The second argument is the column; 0 is the upper one, which shows A bank.
    editor->DisplayLibrarianPatchCategory(c.row, 0);
    EXPECT_EQ(Line(kControlDisplayLibCategory), c.shown);
  }
}

TEST_F(LibrarianGlueTest, CategoryOfAColumnWithoutABankChangesNothing) {
  inside(editor).flags.lowerShowsSearch = true;
  // Search mode is on and the index is three past the results, so the lower column has no bank to
  // read a category from.
  library().lowerBankIndex = static_cast<int>(library().searchBanks.size()) + 3;
  SetLine(kControlDisplayLibCategory, "untouched");
  editor->DisplayLibrarianPatchCategory(1, 1);
  EXPECT_EQ(Line(kControlDisplayLibCategory), "untouched");
}

class ProgressOverlayTest : public LibrarianGlueTest {
 protected:
  void SetUp() override {
    LibrarianGlueTest::SetUp();
    // Its own checks are skipped when the base SetUp was skipped or failed fatally, so they never
    // run against an editor that was not set up.
    if (IsSkipped() || HasFatalFailure()) return;
    // These checks cover every pointer the overlay tests dereference without a check of their own.
    ASSERT_NE(inside(editor).progressIndicator, nullptr);
    ASSERT_NE(inside(editor).cancelButtons[0], nullptr);
    ASSERT_NE(inside(editor).cancelButtons[1], nullptr);
    ASSERT_NE(inside(editor).patchSearchControl, nullptr);
    ASSERT_NE(inside(editor).searchFieldLayer, nullptr);
    ASSERT_NE(inside(editor).categoryLimitLayer, nullptr);
  }
  // The overlay counts as shown only when the control is not hidden and its layer is visible as
  // well.
  bool overlayShown() {
    return !inside(editor).progressIndicator->IsHidden() &&
           inside(editor).progressIndicator->GetLayer()->visible;
  }
  bool shown(IControl* control) { return !control->IsHidden(); }
  // The musician's choice of a page or of the search key: the overlay
  // follows what the window then shows.
  void choose(int index, double value) {
    setParam(index, value);
    // Telling the editor of the change lets it switch pages and layers as it would for a change
    // made in the window.
    editor->OnParamChange(index);
  }
};

TEST_F(ProgressOverlayTest, OnTheLibrarianPageTheFirstCancelButtonAndTheSearchComeBack) {
  choose(kMainTab, 1);
  choose(kPatchSearch, 1);
  // Set before showing the overlay, to check that showing it clears the hold.
  inside(editor).flags.transferHold = true;
  editor->DisplayProcessingIndicator(true);
  EXPECT_FALSE(inside(editor).flags.transferHold);
  EXPECT_TRUE(overlayShown());
  EXPECT_TRUE(shown(inside(editor).cancelButtons[0]));
  EXPECT_FALSE(shown(inside(editor).cancelButtons[1]));
  EXPECT_FALSE(inside(editor).searchFieldLayer->visible);
  EXPECT_FALSE(inside(editor).categoryLimitLayer->visible);
  EXPECT_TRUE(inside(editor).patchSearchControl->IsGrayed());

  // The overlay says nothing of what is expected of the Varno: the job that
  // expects an answer ends its wait itself.
  inside(editor).midiManager->expected.expect(ExpectedAnswer::Kind::kSound);
  // Hiding the overlay restores the search field or the category limit, depending on whether
  // search is on.
  editor->DisplayProcessingIndicator(false);
  EXPECT_FALSE(overlayShown());
  EXPECT_FALSE(shown(inside(editor).cancelButtons[0]));
  EXPECT_FALSE(shown(inside(editor).cancelButtons[1]));
  EXPECT_TRUE(inside(editor).midiManager->expected.soundAwaited());
  // Cleared so the awaited sound does not carry into the rest of the test.
  inside(editor).midiManager->expected.clear();
  EXPECT_TRUE(inside(editor).searchFieldLayer->visible) << "search on: the search field";
  EXPECT_FALSE(inside(editor).categoryLimitLayer->visible);
  EXPECT_FALSE(inside(editor).patchSearchControl->IsGrayed());

  // With search switched off, the same show-and-hide cycle restores the category limit in place of
  // the search field.
  choose(kPatchSearch, 0);
  editor->DisplayProcessingIndicator(true);
  editor->DisplayProcessingIndicator(false);
  EXPECT_TRUE(inside(editor).categoryLimitLayer->visible) << "search off: the category limit";
}

TEST_F(ProgressOverlayTest, OnAnyOtherPageTheSecondCancelButtonAndTheLibrarianLayersStay) {
  choose(kMainTab, 2);
  // The layers are put in opposite states so the test can tell that showing and hiding the overlay
  // off the librarian page leaves both as they were.
  VivivI::hideLayer(inside(editor).searchFieldLayer, false);
  VivivI::hideLayer(inside(editor).categoryLimitLayer, true);
  editor->DisplayProcessingIndicator(true);
  EXPECT_TRUE(overlayShown());
  EXPECT_FALSE(shown(inside(editor).cancelButtons[0]));
  EXPECT_TRUE(shown(inside(editor).cancelButtons[1]));
  EXPECT_FALSE(inside(editor).patchSearchControl->IsGrayed());

  editor->DisplayProcessingIndicator(false);
  EXPECT_FALSE(overlayShown());
  EXPECT_FALSE(shown(inside(editor).cancelButtons[1]));
  EXPECT_TRUE(inside(editor).searchFieldLayer->visible);
  EXPECT_FALSE(inside(editor).categoryLimitLayer->visible);
}

// A job's thread asks for the overlay and the window's thread shows it: no
// control changes on the job's thread, and the window's next tick shows
// what was asked last.
TEST_F(ProgressOverlayTest, AJobsThreadLeavesTheOverlayToTheWindowsThread) {
  choose(kMainTab, 1);
  // Only the last request in each sequence should matter once the window thread runs.
  const struct {
    const char* what;
    std::vector<bool> asked;
  } kCases[] = {
      {"shown", {true}},
      {"shown and hidden", {true, false}},
      {"hidden, shown, hidden and shown", {false, true, false, true}},
  };
  IControl* search = inside(editor).patchSearchControl;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // Each case starts hidden on the window thread, so the case before it leaves nothing behind.
    editor->DisplayProcessingIndicator(false);
    // The lambda captures c by reference; join finishes the job before anything is checked.
    std::thread job([&] {
      for (bool show : c.asked) editor->DisplayProcessingIndicator(show);
    });
    job.join();
    EXPECT_FALSE(overlayShown()) << "shown on the job's thread";
    EXPECT_FALSE(search->IsGrayed()) << "grayed on the job's thread";

    IRECT area;
    // The graphics' IsDirty call is the window's tick here. After it, the overlay, the grayed
    // search and the first cancel button match the last value the job asked for.
    editor->GetGUI()->IsDirty(&area);
    EXPECT_EQ(overlayShown(), c.asked.back());
    EXPECT_EQ(search->IsGrayed(), c.asked.back());
    EXPECT_EQ(shown(inside(editor).cancelButtons[0]), c.asked.back());
  }
}

TEST_F(LibrarianGlueTest, ArmingARequestEmptiesItAndEndingItExpectsNothing) {
  MIDIMessageManager& manager = *inside(editor).midiManager;
  manager.libraryPatchRequest.patch.name = "OLD";
  manager.libraryPatchRequest.patch.category = "LEAD";
  // The request and both flags are filled with old data so the test can see that arming clears
  // them.
  manager.libraryPatchRequest.patch.messages.push_back({0xF0, 0xF7});
  manager.slotStored = true;
  inside(editor).flags.responseReceived = true;

  editor->SetLibrarianRequestActive(true);
  EXPECT_TRUE(manager.libraryPatchRequest.requestActive);
  EXPECT_TRUE(manager.libraryPatchRequest.patch.name.empty());
  EXPECT_TRUE(manager.libraryPatchRequest.patch.category.empty());
  EXPECT_TRUE(manager.libraryPatchRequest.patch.messages.empty());
  EXPECT_FALSE(manager.slotStored);
  EXPECT_FALSE(inside(editor).flags.responseReceived);

  // The flags are set again to check that ending the request clears them as well.
  manager.slotStored = true;
  inside(editor).flags.responseReceived = true;
  editor->SetLibrarianRequestActive(false);
  EXPECT_FALSE(manager.libraryPatchRequest.requestActive);
  EXPECT_EQ(manager.expected.kind(), ExpectedAnswer::Kind::kNothing) << "only a request job expects a sound";
  EXPECT_FALSE(manager.slotStored);
  EXPECT_FALSE(inside(editor).flags.responseReceived);
}

TEST_F(LibrarianGlueTest, UnsavedMarkAsksForSaveOrDiscardBeforeAnotherUpperBank) {
  ControlLayer* leftMenu = inside(editor).librarianMenuLayers[kMenuLeftPatch];
  MIDIMessageManager& manager = *inside(editor).midiManager;
  // The bank starts marked saved and the discard value is 1, so both changes made by the mark can
  // be seen.
  setParam(kBankEditUnsaved, 0);
  setParam(kDiscardBankData, 1);
  VivivI::hideLayer(inside(editor).discardChangesLayer, true);
  VivivI::hideLayer(leftMenu, false);
  // The request is active, so the test can see whether marking ends it.
  manager.libraryPatchRequest.requestActive = true;

  editor->SetLibrarianStatusUnsaved(false);
  EXPECT_EQ(Value(kBankEditUnsaved), 0.0) << "false changes nothing";
  EXPECT_TRUE(manager.libraryPatchRequest.requestActive);

  // A request a job armed for the Varno's patch is the job's to end.
  manager.expected.expect(ExpectedAnswer::Kind::kLibraryPatch, 4);
  // While a library patch is expected, marking the bank unsaved keeps the request. Ending it here
  // would drop the patch the job is waiting for.
  editor->SetLibrarianStatusUnsaved(true);
  EXPECT_TRUE(manager.libraryPatchRequest.requestActive) << "the awaited patch would be lost";
  manager.expected.clear();

  // With nothing expected, the mark sets unsaved, clears the discard value, ends the request,
  // shows the discard layer and hides the left patch menu.
  editor->SetLibrarianStatusUnsaved(true);
  EXPECT_EQ(Value(kBankEditUnsaved), 1.0);
  EXPECT_EQ(Value(kDiscardBankData), 0.0);
  EXPECT_FALSE(manager.libraryPatchRequest.requestActive);
  ASSERT_NE(inside(editor).discardChangesLayer, nullptr);
  EXPECT_TRUE(inside(editor).discardChangesLayer->visible);
  // This test does not assert that the left menu exists; the thread test below it does.
  if (leftMenu) {
    EXPECT_FALSE(leftMenu->visible);
  }
}

// Marked unsaved by a job's thread: the parameters at once, the layers by
// the window's thread at its next tick.
TEST_F(LibrarianGlueTest, UnsavedMarkFromAJobsThreadSwitchesTheLayersOnTheWindowsThread) {
  ControlLayer* discard = inside(editor).discardChangesLayer;
  ControlLayer* leftMenu = inside(editor).librarianMenuLayers[kMenuLeftPatch];
  ASSERT_NE(discard, nullptr);
  ASSERT_NE(leftMenu, nullptr);
  setParam(kBankEditUnsaved, 0);
  VivivI::hideLayer(discard, true);
  VivivI::hideLayer(leftMenu, false);

  // Only the mark runs on the job's thread. Join returns before the window's tick.
  std::thread job([this] { editor->SetLibrarianStatusUnsaved(true); });
  job.join();
  // The parameter changes at once, even from the job's thread.
  EXPECT_EQ(Value(kBankEditUnsaved), 1.0);
  EXPECT_FALSE(discard->visible) << "shown on the job's thread";
  EXPECT_TRUE(leftMenu->visible) << "hidden on the job's thread";

  IRECT area;
  // The window's tick applies the layer changes the job asked for.
  editor->GetGUI()->IsDirty(&area);
  EXPECT_TRUE(discard->visible);
  EXPECT_FALSE(leftMenu->visible);
}

TEST_F(LibrarianGlueTest, ListStepsDoNothingWithoutTheList) {
  // Without a librarian view, each list step below must return without doing anything.
  ASSERT_EQ(editor->librarianView, nullptr);
  for (int which : {-1, 0, 1, 2, 3}) editor->updatePatchLibrarianView(which);
  editor->setLibrarianViewDirty();
  editor->selectLibrarianViewRow(5);
  editor->setLibrarianViewRow(1, 5);
  // With no list, the column reads as 0.
  EXPECT_EQ(editor->getLibrarianViewColumn(), 0);
}

TEST_F(LibrarianGlueTest, CompareMidiDataReportsOnlyAChangedMessage) {
  const struct {
    IMidiMsg msg;
    bool changed;
  } kSequence[] = {
      {IMidiMsg(0, 0xB0, 74, 10), true},   {IMidiMsg(0, 0xB0, 74, 10), false},
      {IMidiMsg(64, 0xB0, 74, 10), false},  // the offset is not compared
      {IMidiMsg(0, 0xB1, 74, 10), true},   {IMidiMsg(0, 0xB1, 75, 10), true},
      {IMidiMsg(0, 0xB1, 75, 11), true},   {IMidiMsg(0, 0xB1, 75, 11), false},
  };
  // lastComparedMidiMsg keeps the last message between steps, so each result depends on the step
  // before. Step 3 changes only the offset and reports no change. Step 4 changes the status byte
  // and reports a change.
  for (const auto& step : kSequence)
    EXPECT_EQ(DebuggerOutput::compareMIDIdata(&inside(editor).lastComparedMidiMsg, step.msg), step.changed);
  // With no stored message to compare against, no change is reported.
  EXPECT_FALSE(DebuggerOutput::compareMIDIdata(nullptr, IMidiMsg(0, 0x90, 60, 1)));
}

}  // namespace
