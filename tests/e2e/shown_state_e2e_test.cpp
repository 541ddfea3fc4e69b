// What the editor's X window shows is the state it is in, read from the X
// server's pixels and driven by real input through the server: LIBRARIAN is
// lit on a librarian page that a restored session brought back, and its
// first press leaves the page; PATCH names the program received from the
// Varno, whatever it named before; PROG names the program the Varno plays as
// it came through the filter; WINDOW SIZE says when the size applies; the
// slot menu's import entries say what they import.
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/x_librarian.h"

namespace e2e {
namespace {

// The header's LIBRARIAN key, PROG and PATCH at scale 1.0.
constexpr Box kLibrarianKeyBox{16, 56, 56, 76};
constexpr Box kProgBox{228, 12, 264, 34}, kPatchBox{1122, 12, 1310, 34};
constexpr Point kProgField{246, 23};
constexpr Point kVarnoProgramChangesSwitch{905, 226};  // the MIDI filters' program changes FROM VARNO
constexpr Box kLogoBox{16, 10, 164, 42};               // opens the about card
constexpr Point kWindowSizeMenu{934, 399};             // the about card's WINDOW SIZE

class ShownStateEndToEnd : public XLibrarianEndToEnd {
 protected:
  // The host keeping its session in the test's folder.
  std::unique_ptr<Host> SessionHost() {
    return std::make_unique<Host>(m_dir, EDITOR_BUNDLE, kWindowCommands, true, std::vector<std::string>{},
                                  true);
  }

  // Clicks the key by hand until the parameter shows text (the processing
  // overlay of a job running takes the clicks meanwhile).
  void ClickUntilText(Host& host, const Point& key, int param, const std::string& text) {
    for (const auto deadline = steady_clock::now() + kDeadline;
         host.ParamText(param) != text && steady_clock::now() < deadline;) {
      m_x.Click(m_window, key.x, key.y);
      ASSERT_EQ(host.Command("sync"), "synced");
      if (host.ParamText(param) != text) host.Command("wait 200");
    }
    EXPECT_EQ(host.ParamText(param), text);
  }

  // Clicks (x, y) by hand until a menu shows (the processing overlay of a
  // job running takes the clicks meanwhile) and walks path in it.
  bool ChooseByHandOnceFree(Host& host, const Point& at, const std::vector<std::string>& path) {
    const size_t before = m_x.ShownPopups().size();
    for (const auto deadline = steady_clock::now() + kDeadline; steady_clock::now() < deadline;) {
      m_x.Click(m_window, at.x, at.y);
      // The menu opens before the host takes the command, or while it runs it.
      EXPECT_EQ(host.Command("sync").rfind("synced", 0), 0u);
      if (m_x.ShownPopups().size() > before) return WalkMenuByHand(m_x, host, path, before);
      host.Command("wait 200");
    }
    ADD_FAILURE() << "no menu showed";
    return false;
  }

  // The cutoff the Varno's panel turns to, sent after another message of
  // the Varno's: once the editor shows it, the message before was handled.
  void TurnCutoffAfter(Host& host, Simulator& sim, int value) {
    EXPECT_EQ(sim.Command("turn " + std::to_string(kFilterCutoff) + " " + std::to_string(value)).back(),
              "ok");
    EXPECT_TRUE(host.WaitForParam(kFilterCutoff, value)) << "the editor did not take the Varno's cutoff";
  }
};

// A session left on the librarian page comes back there with LIBRARIAN lit,
// as a click lights it; the first press of it shows the sound editor.
TEST_F(ShownStateEndToEnd, LibrarianIsLitOnARestoredLibrarianPageAndItsFirstPressLeavesIt) {
  Picture lit, unlit;
  {
    std::unique_ptr<Host> host = SessionHost();
    ASSERT_NO_FATAL_FAILURE(OpenWindow(*host));
    unlit = Screen(*host, "sound-page");
    ShowLibrarianByClick(*host);
    lit = Screen(*host, "librarian-by-click");
    ASSERT_GT(Differences(lit, unlit, kLibrarianKeyBox), 0) << "a click does not light LIBRARIAN";
    EXPECT_EQ(host->Quit(), 0);
  }
  std::unique_ptr<Host> host = SessionHost();
  ASSERT_TRUE(host->Open());
  m_window = host->EditorWindow();
  ASSERT_NE(m_window, 0u) << host->OpenLine();
  ASSERT_EQ(host->Param(kMainTab), 1) << "the session did not bring the librarian page back";
  const Picture restored = Screen(*host, "restored");
  EXPECT_EQ(Differences(restored, lit, kLibrarianKeyBox), 0) << "LIBRARIAN is not lit on the librarian page";
  m_x.Click(m_window, kLibrarianKeyByHand.x, kLibrarianKeyByHand.y);
  ASSERT_EQ(host->Command("sync"), "synced");
  EXPECT_EQ(host->Param(kMainTab), 2) << "the first press did not show the sound editor";
  EXPECT_EQ(Differences(Screen(*host, "left"), unlit, kLibrarianKeyBox), 0) << "LIBRARIAN stays lit";
  EXPECT_EQ(host->Quit(), 0);
}

// A program chosen in PROG's menu by hand and received from the Varno:
// PATCH names it, after a randomised sound and after a requested one alike,
// as the X server shows it.
TEST_F(ShownStateEndToEnd, PatchNamesTheProgramReceivedFromTheVarno) {
  Simulator sim(m_dir);
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host, &sim));
  struct Case {
    const char* before;  // what PATCH named before
    Point key;           // the key that made it so
    const char* program;
    std::vector<std::string> path;
  };
  for (const Case& c : {Case{"RANDOM PATCH", kRandomiseKey, "PROGRAM 14", {"11-20", "Program 14"}},
                        Case{"REQUESTED", kRequestKey, "PROGRAM 7", {"01-10", "Program 07"}}}) {
    SCOPED_TRACE(c.before);
    ClickUntilText(host, c.key, kPatchName, c.before);
    // The Varno's edit buffer is asked for (a randomised sound is read back:
    // its name stays) and the answer taken.
    EXPECT_EQ(host.WaitForText(kValueLine, {"Sound received from the Varno"}),
              "Sound received from the Varno");
    EXPECT_EQ(host.ParamText(kPatchName), c.before);
    const Picture before = Screen(host, std::string("before-") + c.program);
    ASSERT_TRUE(ChooseByHandOnceFree(host, kProgField, c.path));
    const std::string received = std::string("Program ") + (c.program + 8) + " received";
    EXPECT_EQ(host.WaitForText(kValueLine, {received}), received);
    EXPECT_EQ(host.WaitForText(kPatchName, {c.program}), c.program);
    EXPECT_GT(Differences(Screen(host, c.program), before, kPatchBox), 0) << "PATCH still shows " << c.before;
  }
  EXPECT_EQ(host.Quit(), 0);
}

// With the default filter the Varno's own program choice does not reach the
// editor: its panel stays on the sound it had, and PROG on the program with
// it. Once the filter lets program changes FROM VARNO in (by hand), the
// choice loads that program and PROG names it.
TEST_F(ShownStateEndToEnd, ProgNamesTheVarnosProgramOnlyAsItCameThroughTheFilter) {
  Simulator sim(m_dir);
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host, &sim));
  ASSERT_EQ(host.Param(kMIDIFilterHWPCPassThrough), 0) << "the default filter lets program changes in";
  // PROG as it stands once the start-up enquiry's overlay is gone.
  ASSERT_EQ(host.WaitForText(kStatusLine, {"Plug-in is ready to go!"}), "Plug-in is ready to go!");
  const Picture start = Screen(host, "start");
  ASSERT_EQ(host.Param(kCurrentPatch), 0);

  EXPECT_EQ(sim.Command("select 12").back(), "ok");
  TurnCutoffAfter(host, sim, 21);
  EXPECT_EQ(host.Param(kCurrentPatch), 0) << "PROG moved to a program the filter kept out";
  EXPECT_EQ(Differences(Screen(host, "filtered"), start, kProgBox), 0) << "PROG shows another program";

  ASSERT_TRUE(ClickUntilParam(host, kMidiFiltersKey.x, kMidiFiltersKey.y, kViewMIDIFilterSettings, 1));
  ASSERT_TRUE(ClickUntilParam(host, kVarnoProgramChangesSwitch.x, kVarnoProgramChangesSwitch.y,
                              kMIDIFilterHWPCPassThrough, 1));
  ASSERT_TRUE(ClickUntilParam(host, kMidiFiltersClose.x, kMidiFiltersClose.y, kViewMIDIFilterSettings, 0));
  const Picture open = Screen(host, "open");
  EXPECT_EQ(sim.Command("select 12").back(), "ok");
  EXPECT_TRUE(host.WaitForParam(kCurrentPatch, 12)) << "PROG does not follow a program let in";
  EXPECT_EQ(host.WaitForText(kValueLine, {"Program 13 received"}), "Program 13 received");
  EXPECT_GT(Differences(Screen(host, "let-in"), open, kProgBox), 0) << "PROG does not show program 13";
  EXPECT_EQ(host.Quit(), 0);
}

// WINDOW SIZE chosen by hand in the about card: the window stays as it is,
// and the lines say the size chosen and when it applies.
TEST_F(ShownStateEndToEnd, WindowSizeSaysWhenTheSizeApplies) {
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host));
  const Picture before = Screen(host, "before");
  m_x.Click(m_window, (kLogoBox.l + kLogoBox.r) / 2, (kLogoBox.t + kLogoBox.b) / 2);
  ASSERT_EQ(host.Command("sync"), "synced");
  ASSERT_TRUE(ChooseByHand(host, kWindowSizeMenu.x, kWindowSizeMenu.y, {"LARGE"}));
  EXPECT_TRUE(host.WaitForParam(kUserInterfaceSize, 2));
  const Lines lines = ReadLines(host);
  EXPECT_EQ(lines.status, "Window size LARGE");
  EXPECT_EQ(lines.value, "Applies when the editor opens again");
  const Picture after = Screen(host, "after");
  EXPECT_EQ(after.Width(), before.Width()) << "the window changed its size";
  EXPECT_GT(Differences(after, before, kValueBox), 0) << "the value line says nothing new";
  EXPECT_EQ(host.Quit(), 0);
}

// The slot menu's Import.. entries name what they take (a single patch of
// a Varno 1 or a Varno 2 from a file) and, chosen by hand, take it: a Varno
// 2's sound from a file into the slot.
TEST_F(ShownStateEndToEnd, TheSlotMenusImportEntriesSayWhatTheyImport) {
  // A Varno 2's sound of 139 bytes, its name in bytes 120 to 133.
  std::vector<int> sound = {0xF0, 0x3E, 0x16, 0x00, 0x01, 0x00};
  while (sound.size() < 120) sound.push_back(static_cast<int>(sound.size()) & 0x3F);
  for (char c : std::string("DUSK TRAIN    ")) sound.push_back(c);
  while (sound.size() < 138) sound.push_back(0x00);
  sound.push_back(0xF7);
  const std::string file = m_dir + "/second.syx";
  WriteDumps(file, {sound});
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host));
  ShowLibrarianByClick(host);
  const SlotRow slot = ListRow(0, 4);
  const size_t before = m_x.ShownPopups().size();
  m_x.Click(m_window, slot.X(), slot.Y(), 3);
  ASSERT_TRUE(XServer::WaitFor([&] { return m_x.ShownPopups().size() > before; })) << "no slot menu showed";
  ShownEntry entry;
  ASSERT_TRUE(XServer::WaitFor([&] { return FindEntry(host, 0, "Import..", &entry); }));
  m_x.MoveToScreen(entry.X(), entry.Y());
  for (const char* title :
       {"Varno 1 Single Patch from File (.syx .mid)...", "Varno 2 Single Patch from File (.syx .mid)..."}) {
    ShownEntry shown;
    EXPECT_TRUE(XServer::WaitFor([&] { return FindEntry(host, 1, title, &shown); }))
        << "no entry \"" << title << "\": " << host.Command("menu-entries");
  }
  m_x.Key(XK_Escape);
  m_x.Key(XK_Escape);
  ASSERT_TRUE(XServer::WaitFor([&] { return m_x.ShownPopups().size() == before; }));
  ASSERT_NO_FATAL_FAILURE(ChooseFile(host, "right-click " + slot.Centre(),
                                     "Import..>Varno 2 Single Patch from File (.syx .mid)...", file));
  EXPECT_EQ(host.WaitForText(kStatusLine, {"holds"}), "Slot 5 holds DUSK TRAIN");
  EXPECT_EQ(QuitDiscardingBankEdits(host), 0);
}

}  // namespace
}  // namespace e2e
