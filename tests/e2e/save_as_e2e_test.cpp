// Save As of an edited bank in the editor's X window, from a freshly
// installed data folder: the saved file is the bank edited from then on,
// unmodified. The list shows the saved names, the edited bank's field names
// the new file, DISCARD EDIT goes away, the status line says where the bank
// went, and the edited bank's menu opens and lists both files; the bank it
// was saved from reads again as its own file holds it.
#include <string>
#include <vector>

#include "tests/e2e/x_file_dialog.h"
#include "tests/e2e/x_librarian.h"

namespace e2e {
namespace {

constexpr int kSourceRow = 3, kTargetRow = 0;

using SaveAsEndToEnd = XLibrarianEndToEnd;

TEST_F(SaveAsEndToEnd, TheSavedFileIsTheEditedBankAndEveryMenuOpens) {
  const std::string factory = DataFolder() + "/Patches/Factory";
  const std::vector<std::vector<int>> original = RawBankMessages(factory + "/Factory 1.vrn");
  ASSERT_EQ(original.size(), static_cast<size_t>(kSlots));
  const std::string copied = NameOf(original[kSourceRow]);
  ASSERT_NE(copied, NameOf(original[kTargetRow]));

  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host));
  ShowLibrarianByClick(host);
  ASSERT_EQ(host.ParamText(kPatchSelectionListUpper), "Factory 1.vrn");
  const Picture fresh = Screen(host, "fresh");

  // An edit: the source list's fourth patch dragged onto the first slot.
  m_x.Drag(m_window, ListRow(1, kSourceRow).X(), ListRow(1, kSourceRow).Y(), ListRow(0, kTargetRow).X(),
           ListRow(0, kTargetRow).Y());
  const Picture edited = Screen(host, "edited");
  ASSERT_GT(Differences(edited, fresh, kDiscardKeyArea), 0) << "DISCARD EDIT did not light up after the edit";
  ASSERT_GT(Differences(edited, fresh,
                        Box{ListRow(0, kTargetRow).L + kNameIndent, ListRow(0, kTargetRow).T,
                            ListRow(0, kTargetRow).R, ListRow(0, kTargetRow).B}),
            0)
      << "the first slot does not show the dragged patch";

  // Save As into the library's Factory folder under a new name.
  ASSERT_TRUE(OpenMenuWith(host, "click " + kLibrarianMainMenu.Text())) << "the main menu did not open";
  XFileDialog dialog(m_x.display());
  const std::string item = "Save As...>VivivI Format (*.vrn)";
  ASSERT_NE(dialog.Open(host, "menu " + item), 0u) << "no dialog window showed";
  const std::string target = factory + "/Kept.vrn";
  ASSERT_TRUE(dialog.Answer(target, 40)) << "the dialog stayed open";
  ASSERT_EQ(host.Answer(), "chose " + item);

  // The host answers once the item is chosen; the save follows.
  std::vector<std::vector<int>> saved = RawBankMessages(target);
  for (const auto deadline = steady_clock::now() + kDeadline;
       saved.size() < static_cast<size_t>(kSlots) && steady_clock::now() < deadline;) {
    host.Command("wait 100");
    saved = RawBankMessages(target);
  }
  ASSERT_EQ(saved.size(), static_cast<size_t>(kSlots)) << "no bank at " << target;
  EXPECT_EQ(NameOf(saved[kTargetRow]), copied);
  EXPECT_EQ(RawBankMessages(factory + "/Factory 1.vrn"), original) << "the bank saved from was changed";

  // The window: the saved names in the list, the new file's name in the
  // field, DISCARD EDIT gone; the lines say where the bank went.
  const Picture after = Screen(host, "after");
  EXPECT_EQ(host.ParamText(kPatchSelectionListUpper), "Kept.vrn");
  EXPECT_GT(Differences(after, fresh, kEditedBankLabelArea), 0) << "the field still names the old file";
  EXPECT_EQ(Differences(after, fresh, kDiscardKeyArea), 0) << "DISCARD EDIT is still lit";
  const SlotRow first = ListRow(0, kTargetRow);
  EXPECT_EQ(NameArea(after, first), NameArea(edited, first)) << "the list went back to the old names";
  const Lines lines = ReadLines(host);
  EXPECT_EQ(lines.status, "Bank saved");
  EXPECT_EQ(lines.value, "Factory/Kept.vrn");
  EXPECT_EQ(lines.cc, "Patches/Factory");
  EXPECT_GT(Differences(after, edited, kStatusBox), 0) << "the status line was not repainted";

  // The edited bank's menu opens and lists both files. The bank saved from
  // is as its file holds it: saved over its file, it leaves the file as it
  // was.
  ASSERT_TRUE(
      host.ChooseFromMenuAt(librarian::kUpperBankMenuX, librarian::kUpperBankMenuY, "Factory>Factory 1.vrn"))
      << "the edited bank's menu did not open";
  EXPECT_EQ(host.ParamText(kPatchSelectionListUpper), "Factory 1.vrn");
  ASSERT_TRUE(MainMenu(host, "Save (Overwrite current bank)"));
  EXPECT_EQ(WaitForText(host, kValueLine, "Factory/Factory 1.vrn"),
            "parameter " + std::to_string(kValueLine) + " shows: Factory/Factory 1.vrn");
  EXPECT_EQ(ReadLines(host).status, "Bank saved");
  EXPECT_EQ(RawBankMessages(factory + "/Factory 1.vrn"), original) << "the bank saved from kept the edit";
  ASSERT_TRUE(
      host.ChooseFromMenuAt(librarian::kUpperBankMenuX, librarian::kUpperBankMenuY, "Factory>Kept.vrn"))
      << "the edited bank's menu has no Kept.vrn";
  EXPECT_EQ(host.ParamText(kPatchSelectionListUpper), "Kept.vrn");
  EXPECT_EQ(Differences(Screen(host, "kept-bank"), fresh, kDiscardKeyArea), 0) << "DISCARD EDIT is lit";
  EXPECT_EQ(host.Quit(), 0);
}

}  // namespace
}  // namespace e2e
