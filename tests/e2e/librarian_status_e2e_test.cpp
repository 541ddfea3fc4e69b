// The header's lines after a musician's librarian actions, in the editor's X
// window from a freshly installed data folder: each action, taken after a
// sound control was moved, says in the status line what it did, and the
// value and CC lines of that control are gone from the window (the value
// line says the action's own words, where it has any). GLOBALS
// opened after a control was moved shows none of that control's texts.
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/x_file_dialog.h"
#include "tests/e2e/x_librarian.h"

namespace e2e {
namespace {

std::string Trimmed(std::string name) {
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

class LibrarianStatusEndToEnd : public XLibrarianEndToEnd {
 protected:
  // The trimmed name of a slot of a bank file in the factory folder.
  std::string FactoryName(const std::string& file, int slot) {
    const std::vector<std::vector<int>> bank = RawBankMessages(DataFolder() + "/Patches/Factory/" + file);
    return static_cast<size_t>(slot) < bank.size() ? Trimmed(NameOf(bank[static_cast<size_t>(slot)])) : "";
  }
};

TEST_F(LibrarianStatusEndToEnd, EachActionSaysWhatItDidAndClearsTheLinesOfAMovedControl) {
  mkdir((m_dir + "/incoming").c_str(), 0755);
  const std::string bankFile = m_dir + "/incoming/Found-Sounds.vrn";
  WriteLibraryBank(bankFile, 4);
  const std::string single = m_dir + "/incoming/Deep.syx";
  const std::vector<int> record = LibraryRecord(9, 0, "Deep Bass", 3);
  std::ofstream(single, std::ios::binary) << std::string(record.begin(), record.end());

  Simulator sim(m_dir);
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host, &sim));
  ShowLibrarianByClick(host);
  const std::string source = host.ParamText(kPatchSelectionListLower);
  ASSERT_EQ(source, "Factory 1.vrn");

  struct Action {
    const char* name;
    std::function<void()> run;
    std::string status, value;  // what the status and value lines then say
    std::string cc = "";        // and the CC line
  };
  const std::vector<Action> actions = {
      {"drag copy",
       [&] {
         m_x.Drag(m_window, ListRow(1, 2).X(), ListRow(1, 2).Y(), ListRow(0, 5).X(), ListRow(0, 5).Y());
       },
       FactoryName(source, 2) + " copied to slot 6", ""},
      {"paste",
       [&] {
         EXPECT_TRUE(SlotMenu(host, 1, 7, "Copy"));
         EXPECT_TRUE(SlotMenu(host, 0, 8, "Paste"));
       },
       FactoryName(source, 7) + " pasted into slot 9", ""},
      {"rename",
       [&] {
         EXPECT_TRUE(SlotMenu(host, 0, 4, "Rename"));
         ASSERT_EQ(host.Command("sync"), "synced");
         m_x.Type("Dusk");  // into the field, which holds the keyboard focus
         m_x.Key(XK_Return);
       },
       "Slot 5 renamed to DUSK", ""},
      {"single patch import",
       [&] {
         ChooseFile(host, "right-click " + ListRow(0, 10).Centre(),
                    "Import..>Varno 1 Single Patch from File (.syx .mid)...", single);
       },
       "Slot 11 holds DEEP BASS", "Imported from", "Deep.syx"},
      {"bank import",
       [&] {
         ChooseFile(host, "click " + kLibrarianMainMenu.Text(), "Import...>SysEx (*.syx / *.vrn)", bankFile);
       },
       "Imported 99 sounds as a bank", "Found-Sounds.vrn"},
  };
  for (const Action& action : actions) {
    SCOPED_TRACE(action.name);
    ASSERT_NO_FATAL_FAILURE(MoveAControl(host));
    ShowLibrarianByClick(host);
    const Picture before = Screen(host, std::string(action.name) + "-before");
    ASSERT_GT(InkIn(before, kCCBox), 0) << "the moved control's CC line is not on the screen";

    action.run();
    const Picture after = Screen(host, std::string(action.name) + "-after");
    const Lines lines = ReadLines(host);
    EXPECT_EQ(lines.status, action.status);
    EXPECT_EQ(lines.value, action.value);
    EXPECT_EQ(lines.cc, action.cc);
    EXPECT_GT(Differences(after, before, kStatusBox), 0) << "the status line was not repainted";
    if (action.value.empty())
      EXPECT_EQ(InkIn(after, kValueBox), 0) << "the value line still shows text";
    else
      EXPECT_GT(Differences(after, before, kValueBox), 0) << "the value line was not repainted";
    if (action.cc.empty())
      EXPECT_EQ(InkIn(after, kCCBox), 0) << "the CC line still shows text";
    else
      EXPECT_GT(Differences(after, before, kCCBox), 0) << "the CC line was not repainted";
  }
  EXPECT_EQ(QuitDiscardingBankEdits(host), 0);
}

TEST_F(LibrarianStatusEndToEnd, GlobalsOpenedAfterAControlMovedShowsNoneOfItsTexts) {
  Simulator sim(m_dir);
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host, &sim));
  ShowLibrarianByClick(host);  // a look at the library first
  ASSERT_NO_FATAL_FAILURE(MoveAControl(host));
  const Lines moved = ReadLines(host);
  const Picture before = Screen(host, "moved");
  ASSERT_GT(InkIn(before, kCCBox), 0) << "the moved control's CC line is not on the screen";

  ASSERT_TRUE(ClickUntilParam(host, kGlobalsKeyByHand.x, kGlobalsKeyByHand.y, kGlobalSettings, 1))
      << "GLOBALS did not open";
  const Picture open = Screen(host, "globals");
  const Lines lines = ReadLines(host);
  EXPECT_NE(lines.status, moved.status);
  EXPECT_NE(lines.status, "");
  EXPECT_NE(lines.value, moved.value);
  EXPECT_EQ(lines.cc, "");
  EXPECT_GT(Differences(open, before, kStatusBox), 0) << "the status line was not repainted";
  EXPECT_EQ(InkIn(open, kCCBox), 0) << "the CC line still shows the control's";
  EXPECT_EQ(host.Quit(), 0);
}

}  // namespace
}  // namespace e2e
