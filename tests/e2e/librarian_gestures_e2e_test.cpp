// A musician's gestures in the librarian do what they were made for, in the
// editor's X window from a freshly installed data folder, driven by real
// input through the X server and read from the server's pixels: a click on
// EDITED BANK while its bank has unsaved changes asks what to do with them,
// and once they are saved or discarded the bank menu the click was for opens
// at once (in library mode the header's BANK asks too); a drag shows, inside the outline of the slot it would
// fill, the sound it is about to replace.
#include <string>
#include <vector>

#include "tests/e2e/x_alert.h"
#include "tests/e2e/x_librarian.h"

namespace e2e {
namespace {

constexpr uint32_t kAmber = 0xFFAD00;  // the outline of the slot a drag would fill

class LibrarianGesturesEndToEnd : public XLibrarianEndToEnd {};

// Yes (save: Return) and No (discard: Tab past Cancel to No, Return) to
// EDITED BANK's question, each after a drag copy by hand: the bank menu opens without a second click, and a
// bank chosen in it by hand becomes the edited bank, the lines saying so.
TEST_F(LibrarianGesturesEndToEnd, TheEditedBanksQuestionAnsweredOpensItsMenuAtOnce) {
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host));
  ShowLibrarianByClick(host);
  struct Case {
    const char* name;
    std::vector<KeySym> keys;
    const char* chosen;
  };
  for (const Case& c : {Case{"yes", {XK_Return}, "Factory 2.vrn"},
                        Case{"no", {XK_Tab, XK_Tab, XK_Return}, "Factory 1.vrn"}}) {
    SCOPED_TRACE(c.name);
    m_x.Drag(m_window, ListRow(1, 2).X(), ListRow(1, 2).Y(), ListRow(0, 4).X(), ListRow(0, 4).Y());
    ASSERT_TRUE(host.WaitForParam(kBankEditUnsaved, 1)) << "the drag copied nothing";
    const size_t popups = m_x.ShownPopups().size();
    const auto click = [&] {
      m_x.Click(m_window, kEditedBankMenu.x, kEditedBankMenu.y);
      host.Send("sync");
    };
    // The host answers once the click is handled, or as the menu it opened
    // opens.
    EXPECT_EQ(AnswerAlert(host, m_x, click, c.keys, m_dir + "/alert-" + c.name + ".png").rfind("synced", 0),
              0u);
    ASSERT_TRUE(XServer::WaitFor([&] { return m_x.ShownPopups().size() > popups; })) << "no menu showed";
    ASSERT_TRUE(WalkMenuByHand(m_x, host, {"Factory", c.chosen}, popups));
    EXPECT_EQ(host.ParamText(kPatchSelectionListUpper), c.chosen);
    EXPECT_EQ(host.Param(kBankEditUnsaved), 0);
    const Lines lines = ReadLines(host);
    EXPECT_EQ(lines.status, "Edited bank chosen");
    EXPECT_EQ(lines.value, c.chosen);
  }
  EXPECT_EQ(host.Quit(), 0);
}

// In library mode the header's BANK chooses the edited bank: clicked by hand
// while the bank has unsaved changes, it asks first, as EDITED BANK's field
// does. Cancel (Escape) keeps the changes and opens no menu; No (discard)
// opens the menu, and the bank chosen in it becomes the edited bank.
TEST_F(LibrarianGesturesEndToEnd, LibraryModesBankAsksAboutUnsavedChangesFirst) {
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host));
  ShowLibrarianByClick(host);
  ASSERT_TRUE(ClickUntilParam(host, kLibraryModeSwitch.x, kLibraryModeSwitch.y, kControlLibrary, 1));
  const std::string edited = host.ParamText(kPatchSelectionListUpper);
  m_x.Drag(m_window, ListRow(1, 2).X(), ListRow(1, 2).Y(), ListRow(0, 4).X(), ListRow(0, 4).Y());
  ASSERT_TRUE(host.WaitForParam(kBankEditUnsaved, 1)) << "the drag copied nothing";
  const Picture copied = Screen(host, "copied");
  const auto click = [&] {
    m_x.Click(m_window, kProgramBankField.x, kProgramBankField.y);
    host.Send("sync");
  };

  EXPECT_EQ(AnswerAlert(host, m_x, click, {XK_Escape}, m_dir + "/alert-kept.png").rfind("synced", 0), 0u);
  EXPECT_TRUE(m_x.ShownPopups().empty()) << "a bank menu opened";
  EXPECT_EQ(host.ParamText(kPatchSelectionListUpper), edited);
  EXPECT_EQ(host.Param(kBankEditUnsaved), 1) << "the changes were not kept";
  EXPECT_EQ(NameArea(Screen(host, "kept"), ListRow(0, 4)), NameArea(copied, ListRow(0, 4)))
      << "the copied sound is gone from the list";
  EXPECT_EQ(ReadLines(host).status, "Save bank or Discard changes!");

  const size_t popups = m_x.ShownPopups().size();
  EXPECT_EQ(AnswerAlert(host, m_x, click, {XK_Tab, XK_Tab, XK_Return}, m_dir + "/alert-discarded.png")
                .rfind("synced", 0),
            0u);
  ASSERT_TRUE(XServer::WaitFor([&] { return m_x.ShownPopups().size() > popups; })) << "no menu showed";
  ASSERT_TRUE(WalkMenuByHand(m_x, host, {"Factory", "Factory 2.vrn"}, popups));
  EXPECT_EQ(host.ParamText(kPatchSelectionListUpper), "Factory 2.vrn");
  EXPECT_EQ(host.Param(kBankEditUnsaved), 0);
  EXPECT_EQ(host.Quit(), 0);
}

// A source slot dragged by hand and held over slot 5 of the edited bank:
// slot 5 is outlined, and inside the outline it shows its sound as a
// selected slot shows it. Released, the drag copies.
TEST_F(LibrarianGesturesEndToEnd, ADragShowsTheSoundItWouldReplaceInsideTheOutline) {
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host));
  ShowLibrarianByClick(host);
  const SlotRow from = ListRow(1, 2), target = ListRow(0, 4);
  m_x.Click(m_window, target.X(), target.Y());
  const Picture selected = Screen(host, "selected");

  m_x.MoveTo(m_window, from.X(), from.Y());
  m_x.Button(1, true);
  for (int step = 1; step <= 10; ++step)
    m_x.MoveTo(m_window, from.X() + (target.X() - from.X()) * step / 10,
               from.Y() + (target.Y() - from.Y()) * step / 10);
  const Picture dragging = Screen(host, "dragging");
  m_x.Button(1, false);
  EXPECT_EQ(Colour(dragging, target.L, target.T), kAmber) << "the target is not outlined";
  const Box inside{target.L + 2, target.T + 2, target.R - 2, target.B - 2};
  EXPECT_EQ(Differences(dragging, selected, inside), 0)
      << "the target's sound is not shown inside its outline";
  EXPECT_TRUE(host.WaitForParam(kBankEditUnsaved, 1)) << "the drag copied nothing";
  EXPECT_EQ(QuitDiscardingBankEdits(host), 0);
}

}  // namespace
}  // namespace e2e
