// Save As of an edited bank in the editor's X window, from a freshly
// installed data folder: the saved file is the bank edited from then on,
// unmodified. The list shows the saved names, the edited bank's field names
// the new file, DISCARD EDIT goes away, the status line says where the bank
// went, and the edited bank's menu opens and lists both files; the bank it
// was saved from reads again as its own file holds it. The dialog keeps the
// bank inside the library: it names folders from the library on and
// refuses one outside it, saying so.
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/x_file_dialog.h"
#include "tests/e2e/x_librarian.h"

namespace e2e {
namespace {

constexpr int kSourceRow = 3, kTargetRow = 0;

// The dialog's content: its header line at the top, its status line over
// the buttons, inside the dialog's 600 pixels of width (text is clipped 10
// pixels from its edges).
constexpr Box kDialogHeader{0, 4, 590, 28}, kDialogStatus{60, 350, 590, 374};

// The rightmost column of dark ink in the box (the header's black text on
// the panel's light grey); -1 when there is none.
int RightmostDark(const Picture& picture, const Box& box) {
  int right = -1;
  for (int y = box.t; y < box.b; ++y)
    for (int x = box.l; x < box.r; ++x) {
      const PIX_pixel p = picture.At(x, y);
      if (std::max({PIX_Red(p), PIX_Green(p), PIX_Blue(p)}) < 90) right = std::max(right, x);
    }
  return right;
}

// The pixels of one strong colour in the box: the status line's red words
// (the dialog's other words are black, its ground light grey).
int ColouredIn(const Picture& picture, const Box& box) {
  int coloured = 0;
  for (int y = box.t; y < box.b; ++y)
    for (int x = box.l; x < box.r; ++x) {
      const PIX_pixel p = picture.At(x, y);
      const int hi = std::max({PIX_Red(p), PIX_Green(p), PIX_Blue(p)});
      const int lo = std::min({PIX_Red(p), PIX_Green(p), PIX_Blue(p)});
      coloured += hi > 150 && lo < 90 && PIX_Red(p) + PIX_Green(p) + PIX_Blue(p) - hi - lo < 90;
    }
  return coloured;
}

// Whether the dialog has painted itself: its light grey ground between its
// header and its lists.
bool Painted(const Picture& picture) {
  const PIX_pixel p = picture.At(300, 30);
  return std::min({PIX_Red(p), PIX_Green(p), PIX_Blue(p)}) > 200;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

class SaveAsEndToEnd : public XLibrarianEndToEnd {
 protected:
  // The editor in its window on the librarian page with Factory 1.vrn as
  // the edited bank (fresh), then an edit: the source list's fourth patch
  // dragged onto the first slot (edited). Use it inside
  // ASSERT_NO_FATAL_FAILURE.
  void OpenAndEdit(Host& host, Picture* fresh, Picture* edited) {
    ASSERT_NO_FATAL_FAILURE(OpenWindow(host));
    ShowLibrarianByClick(host);
    ASSERT_EQ(host.ParamText(kPatchSelectionListUpper), "Factory 1.vrn");
    *fresh = Screen(host, "fresh");
    m_x.Drag(m_window, ListRow(1, kSourceRow).X(), ListRow(1, kSourceRow).Y(), ListRow(0, kTargetRow).X(),
             ListRow(0, kTargetRow).Y());
    *edited = Screen(host, "edited");
    ASSERT_GT(Differences(*edited, *fresh, kDiscardKeyArea), 0)
        << "DISCARD EDIT did not light up after the edit";
  }
};

TEST_F(SaveAsEndToEnd, TheSavedFileIsTheEditedBankAndEveryMenuOpens) {
  const std::string factory = DataFolder() + "/Patches/Factory";
  const std::vector<std::vector<int>> original = RawBankMessages(factory + "/Factory 1.vrn");
  ASSERT_EQ(original.size(), static_cast<size_t>(kSlots));
  const std::string copied = NameOf(original[kSourceRow]);
  ASSERT_NE(copied, NameOf(original[kTargetRow]));

  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  Picture fresh, edited;
  ASSERT_NO_FATAL_FAILURE(OpenAndEdit(host, &fresh, &edited));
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

// Save As answered as a musician answers its dialog: its header names the
// folder from the library on ("Patches/Factory"), whole; a folder outside
// the library is refused in the dialog, which stays open and says why, and
// nothing is written there; saved inside, the new file is the bank edited
// from then on, with the edit kept, listed in the bank menu, and the status
// lines name its place in the library.
TEST_F(SaveAsEndToEnd, TheDialogKeepsTheBankInTheLibraryWhereItStaysTheEditedBank) {
  const std::string factory = DataFolder() + "/Patches/Factory";
  const std::vector<std::vector<int>> original = RawBankMessages(factory + "/Factory 1.vrn");
  ASSERT_EQ(original.size(), static_cast<size_t>(kSlots));
  const std::string outside = m_dir + "/outside";
  ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);

  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  Picture fresh, edited;
  ASSERT_NO_FATAL_FAILURE(OpenAndEdit(host, &fresh, &edited));
  const SlotRow first = ListRow(0, kTargetRow);

  ASSERT_TRUE(OpenMenuWith(host, "click " + kLibrarianMainMenu.Text())) << "the main menu did not open";
  XFileDialog dialog(m_x.display());
  const std::string item = "Save As...>VivivI Format (*.vrn)";
  const Window window = dialog.Open(host, "menu " + item);
  ASSERT_NE(window, 0u) << "no dialog window showed";

  // The header names the bank's folder from the library on: it ends well
  // before the dialog's edge, where a full path of the machine was cut.
  Picture shown = m_x.Capture(window, m_dir + "/dialog.png");
  for (const auto deadline = steady_clock::now() + kDeadline;
       !(Painted(shown) && RightmostDark(shown, kDialogHeader) > 0) && steady_clock::now() < deadline;)
    shown = m_x.Capture(window, m_dir + "/dialog.png");
  const int headerEnd = RightmostDark(shown, kDialogHeader);
  ASSERT_GT(headerEnd, 0) << "the dialog shows no header";
  EXPECT_LT(headerEnd, kDialogHeader.r - 60) << "the header runs to the dialog's edge: a full path, cut";

  // A folder outside the library: the dialog stays and says why.
  dialog.Enter(outside + "/Kept.vrn", 40);
  for (const auto deadline = steady_clock::now() + kDeadline;
       ColouredIn(shown, kDialogStatus) == 0 && steady_clock::now() < deadline;)
    shown = m_x.Capture(window, m_dir + "/refused.png");
  EXPECT_GT(ColouredIn(shown, kDialogStatus), 0)
      << "the dialog said nothing of the folder outside the library";
  ASSERT_TRUE(ShownWindows(m_x.display()).count(window))
      << "the dialog went with a folder outside the library";

  // Inside the library, in the bank's own folder.
  ASSERT_TRUE(dialog.Answer(factory + "/Kept.vrn", static_cast<int>(outside.size()) + 20))
      << "the dialog stayed open";
  ASSERT_EQ(host.Answer(), "chose " + item);
  EXPECT_FALSE(Exists(outside + "/Kept.vrn")) << "a bank was written outside the library";

  std::vector<std::vector<int>> saved = RawBankMessages(factory + "/Kept.vrn");
  for (const auto deadline = steady_clock::now() + kDeadline;
       saved.size() < static_cast<size_t>(kSlots) && steady_clock::now() < deadline;) {
    host.Command("wait 100");
    saved = RawBankMessages(factory + "/Kept.vrn");
  }
  ASSERT_EQ(saved.size(), static_cast<size_t>(kSlots));
  EXPECT_EQ(NameOf(saved[kTargetRow]), NameOf(original[kSourceRow]));
  EXPECT_EQ(RawBankMessages(factory + "/Factory 1.vrn"), original) << "the bank saved from was changed";

  // The saved bank is the edited one: named in its field, the edit in its
  // list, DISCARD EDIT gone; the lines name its place in the library.
  const Picture after = Screen(host, "after");
  EXPECT_EQ(host.ParamText(kPatchSelectionListUpper), "Kept.vrn");
  EXPECT_GT(Differences(after, fresh, kEditedBankLabelArea), 0) << "the field still names the old file";
  EXPECT_EQ(Differences(after, fresh, kDiscardKeyArea), 0) << "DISCARD EDIT is still lit";
  EXPECT_EQ(NameArea(after, first), NameArea(edited, first)) << "the list went back to the old names";
  const Lines lines = ReadLines(host);
  EXPECT_EQ(lines.status, "Bank saved");
  EXPECT_EQ(lines.value, "Factory/Kept.vrn");
  EXPECT_EQ(lines.cc, "Patches/Factory");

  // The bank menu lists it: chosen there after another bank, it comes back
  // with the edit.
  ASSERT_TRUE(
      host.ChooseFromMenuAt(librarian::kUpperBankMenuX, librarian::kUpperBankMenuY, "Factory>Factory 2.vrn"));
  ASSERT_TRUE(
      host.ChooseFromMenuAt(librarian::kUpperBankMenuX, librarian::kUpperBankMenuY, "Factory>Kept.vrn"))
      << "the bank menu has no Kept.vrn";
  EXPECT_EQ(host.ParamText(kPatchSelectionListUpper), "Kept.vrn");
  EXPECT_EQ(NameArea(Screen(host, "chosen-again"), first), NameArea(edited, first));
  EXPECT_EQ(host.Quit(), 0);
}

}  // namespace
}  // namespace e2e
