// The editor in its X window as the server shows it: the welcome note of a
// fresh install is on the screen, a real click on GOT IT through the server
// takes it away, and the screen then shows the sound page beneath it.
#include "tests/e2e/x_server.h"

namespace e2e {
namespace {

// The welcome note over the middle of the window, and its GOT IT key.
constexpr int kNoteL = 470, kNoteT = 203, kNoteR = 1030, kNoteB = 463;
// The header's display of the status and value lines.
constexpr int kDisplayL = 640, kDisplayT = 8, kDisplayR = 1040, kDisplayB = 82;

class XWindowEndToEnd : public EditorEndToEnd {
 protected:
  void SetUp() override {
    if (!m_x.Open()) GTEST_SKIP() << "no X display with input through the server";
    EditorEndToEnd::SetUp();
  }
  XServer m_x;
};

TEST_F(XWindowEndToEnd, ARealClickOnGotItTakesTheWelcomeNoteOffTheScreen) {
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_TRUE(host.Open());
  const unsigned long window = host.EditorWindow();
  ASSERT_NE(window, 0u) << host.OpenLine();
  ASSERT_EQ(host.Command("sync"), "synced");
  const Picture note = m_x.Capture(window, m_dir + "/note.png");
  ASSERT_EQ(note.Width(), 1500);
  ASSERT_EQ(note.Height(), 667);

  m_x.Click(window, kWelcomeGotIt.x, kWelcomeGotIt.y);
  ASSERT_EQ(host.Command("sync"), "synced");
  const Picture page = m_x.Capture(window, m_dir + "/page.png");
  // The note's area changed on the screen, and so did the status line,
  // which now asks for the ports; the page above the note did not change:
  // it was there all along.
  EXPECT_GT(page.Differences(note, kNoteL, kNoteT, kNoteR, kNoteB),
            (kNoteR - kNoteL) * (kNoteB - kNoteT) / 4);
  EXPECT_EQ(host.ParamText(kStatusLine), "Set MIDI In and MIDI Out");
  EXPECT_GT(page.Differences(note, kDisplayL, kDisplayT, kDisplayR, kDisplayB), 0);
  EXPECT_EQ(page.Differences(note, 0, 0, kDisplayL, kNoteT - 2), 0);
  EXPECT_EQ(page.Differences(note, kDisplayR, 0, 1500, kNoteT - 2), 0);
  EXPECT_EQ(page.Differences(note, kDisplayL, kDisplayB, kDisplayR, kNoteT - 2), 0);

  // What the server shows is what the editor says it shows.
  const std::string path = m_dir + "/host.png";
  ASSERT_EQ(host.Command("png " + path), "wrote " + path);
  EXPECT_EQ(Picture(path).Differences(page, 0, 0, 1500, 667), 0);
  EXPECT_EQ(host.Quit(), 0);
}

}  // namespace
}  // namespace e2e
