// The header's lines say what each librarian action did, in the editor's X
// window from a freshly installed data folder, driven by real input through
// the X server: Copy, Paste, a drag, a double-click, Refresh Folders and
// "Push Current Multi to HW" each replace the words of the action before, a
// name without the blanks that pad it; a bank chosen takes the words of a
// discard away; after a search that found nothing SOURCE names no bank.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/x_librarian.h"

namespace e2e {
namespace {

// Our bank: its second slot's name is padded inside as the Varno pads some.
const char* const kBlanksBank = "Blanks.vrn";
const std::vector<std::string> kBlanksNames = {"FIRST", "SOUND       50"};

class LibrarianWordsEndToEnd : public XLibrarianEndToEnd {
 protected:
  void SetUp() override {
    XLibrarianEndToEnd::SetUp();
    if (IsSkipped()) return;
    WriteLibraryBank(DataFolder() + "/Patches/" + kBlanksBank, 8, kBlanksNames);
  }

  // The bank files of the library folder.
  int BanksInTheLibrary() {
    int banks = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(DataFolder() + "/Patches"))
      banks += entry.is_regular_file() ? 1 : 0;
    return banks;
  }
};

TEST_F(LibrarianWordsEndToEnd, EachActionSaysWhatItDidWithNamesWithoutTheirPadding) {
  Simulator sim(m_dir);
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenLibrarianOnPorts(host, sim));
  ASSERT_TRUE(ChooseByHand(host, kSourceBankMenu.x, kSourceBankMenu.y, {kBlanksBank}));
  const SlotRow padded = ListRow(1, 1);

  struct Action {
    const char* name;
    std::function<void()> run;
    std::string status, value;  // the lines once it is done
  };
  const std::vector<Action> actions = {
      {"copy", [&] { EXPECT_TRUE(ChooseByHand(host, padded.X(), padded.Y(), {"Copy"}, 3)); },
       "SOUND 50 copied", "Ready to paste into the edited bank"},
      {"paste", [&] { EXPECT_TRUE(ChooseByHand(host, ListRow(0, 7).X(), ListRow(0, 7).Y(), {"Paste"}, 3)); },
       "SOUND 50 pasted into slot 8", ""},
      {"drag", [&] { m_x.Drag(m_window, padded.X(), padded.Y(), ListRow(0, 9).X(), ListRow(0, 9).Y()); },
       "SOUND 50 copied to slot 10", ""},
      {"double-click",
       [&] {
         m_x.Click(m_window, padded.X(), padded.Y());
         m_x.Click(m_window, padded.X(), padded.Y());
       },
       "SOUND 50 sent to the edit buffer", "No program stored"},
      {"refresh folders",
       [&] {
         EXPECT_TRUE(ChooseByHand(host, kLibrarianMainMenu.x, kLibrarianMainMenu.y, {"Refresh Folders"}));
       },
       "Folders refreshed", std::to_string(BanksInTheLibrary()) + " banks in the library"},
      {"push current multi",
       [&] {
         EXPECT_TRUE(
             ChooseByHand(host, kLibrarianMainMenu.x, kLibrarianMainMenu.y, {"Push Current Multi to HW"}));
         host.WaitForText(kValueLine, {"Sound sent"});
       },
       "Send Sound", "Sound sent to the Varno"},
  };
  for (const Action& action : actions) {
    SCOPED_TRACE(action.name);
    const Picture before = Screen(host, std::string(action.name) + "-before");
    action.run();
    const Picture after = Screen(host, std::string(action.name) + "-after");
    const Lines lines = ReadLines(host);
    EXPECT_EQ(lines.status, action.status);
    EXPECT_EQ(lines.value, action.value);
    EXPECT_EQ(lines.cc, "");
    EXPECT_GT(Differences(after, before, kStatusBox), 0) << "the status line was not repainted";
  }
  EXPECT_EQ(QuitDiscardingBankEdits(host), 0);
}

// DISCARD EDIT's words name the bank as saved; a bank then chosen by hand in
// EDITED BANK or SOURCE takes them away, also from the sound page.
TEST_F(LibrarianWordsEndToEnd, ABankChosenTakesTheWordsOfADiscardAway) {
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host));
  ShowLibrarianByClick(host);
  m_x.Drag(m_window, ListRow(1, 2).X(), ListRow(1, 2).Y(), ListRow(0, 4).X(), ListRow(0, 4).Y());
  ASSERT_TRUE(host.WaitForParam(kBankEditUnsaved, 1)) << "the drag copied nothing";
  ASSERT_TRUE(ClickUntilParam(host, kDiscardEditKey.x, kDiscardEditKey.y, kBankEditUnsaved, 0));
  EXPECT_EQ(host.WaitForText(kValueLine, {"as saved"}), "Factory 1.vrn as saved");

  ASSERT_TRUE(ChooseByHand(host, kEditedBankMenu.x, kEditedBankMenu.y, {"Factory", "Factory 2.vrn"}));
  Lines lines = ReadLines(host);
  EXPECT_EQ(lines.status, "Edited bank chosen");
  EXPECT_EQ(lines.value, "Factory 2.vrn");
  ASSERT_TRUE(ChooseByHand(host, kSourceBankMenu.x, kSourceBankMenu.y, {kBlanksBank}));
  lines = ReadLines(host);
  EXPECT_EQ(lines.status, "Source bank chosen");
  EXPECT_EQ(lines.value, kBlanksBank);

  ASSERT_TRUE(ClickUntilParam(host, kLibrarianKeyByHand.x, kLibrarianKeyByHand.y, kMainTab, 2));
  const Picture soundPage = Screen(host, "sound-page");
  EXPECT_EQ(ReadLines(host).value, kBlanksBank);
  EXPECT_GT(InkIn(soundPage, kValueBox), 0);
  EXPECT_EQ(host.Quit(), 0);
}

// FIND > SEARCH by hand with a word nothing holds: the source list is empty
// and SOURCE names no bank of the library ("No results" instead of the
// bank it showed before).
TEST_F(LibrarianWordsEndToEnd, AfterASearchThatFoundNothingSourceNamesNoBank) {
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host));
  ShowLibrarianByClick(host);
  ASSERT_TRUE(ClickUntilParam(host, kSearchSwitch.x, kSearchSwitch.y, kPatchSearch, 1));
  const Picture before = Screen(host, "before");
  ASSERT_EQ(host.ParamText(kPatchSelectionListLower), "Factory 1.vrn");

  m_x.Click(m_window, kSearchField.x, kSearchField.y);
  ASSERT_EQ(host.Command("sync"), "synced");
  m_x.Type("QQZZ");
  m_x.Key(XK_Return);
  EXPECT_EQ(host.WaitForText(kStatusLine, {"No results"}), "No results - Try another keyword!");
  const Picture missed = Screen(host, "missed");
  EXPECT_EQ(host.ParamText(kPatchSelectionListLower), "No results");
  EXPECT_GT(Differences(missed, before, kSourceBankLabelArea), 0) << "SOURCE still names Factory 1.vrn";
  EXPECT_EQ(host.Quit(), 0);
}

}  // namespace
}  // namespace e2e
