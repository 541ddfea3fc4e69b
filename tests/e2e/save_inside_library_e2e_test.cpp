// Save As of an edited bank in the editor's X window, the dialog answered
// as a musician answers it: its header names the folder from the library
// on ("Patches/Factory"), whole; a folder outside the library is refused in
// the dialog, which stays open and says why, and nothing is written there;
// saved inside, the new file is the bank edited from then on, unmodified,
// with the edit kept, listed in the bank menu, and the status lines name
// its place in the library.
#include <sys/stat.h>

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

using SaveInsideLibraryEndToEnd = XLibrarianEndToEnd;

TEST_F(SaveInsideLibraryEndToEnd, TheDialogKeepsTheBankInTheLibraryWhereItStaysTheEditedBank) {
  const std::string factory = DataFolder() + "/Patches/Factory";
  const std::vector<std::vector<int>> original = RawBankMessages(factory + "/Factory 1.vrn");
  ASSERT_EQ(original.size(), static_cast<size_t>(kSlots));
  const std::string outside = m_dir + "/outside";
  ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);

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
  EXPECT_GT(ColouredIn(shown, kDialogStatus), 0) << "the dialog said nothing of the folder outside the library";
  ASSERT_TRUE(ShownWindows(m_x.display()).count(window)) << "the dialog went with a folder outside the library";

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
  ASSERT_TRUE(host.ChooseFromMenuAt(librarian::kUpperBankMenuX, librarian::kUpperBankMenuY, "Factory>Kept.vrn"))
      << "the bank menu has no Kept.vrn";
  EXPECT_EQ(host.ParamText(kPatchSelectionListUpper), "Kept.vrn");
  EXPECT_EQ(NameArea(Screen(host, "chosen-again"), first), NameArea(edited, first));
  EXPECT_EQ(host.Quit(), 0);
}

}  // namespace
}  // namespace e2e
