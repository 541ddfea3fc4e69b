// The line of a restored session ("Session of 22:11 restored") stays until
// the musician's first action: the status line shows it until another text
// takes that line (a port's line, a job's progress), and the CC line then
// holds it, whoever writes there meanwhile. The first press, wheel notch or
// key of the musician's ends it: the CC line shows what was last written
// there, and from then on the lines are the writers'.
#include <string>

#include "KIT/IModule/IGraphics.h"
#include "src/EditorParams.h"
#include "src/VivivI.h"
#include "tests/editor/editor_fixture.h"

namespace {

const std::string kRestored = "Session of 22:11 restored";
// A point of the header where nothing stands.
constexpr int kGapX = 250, kGapY = 84;

class KeptLineTest : public EditorFixture {
 protected:
  VivivI* OpenRestored() {
    WriteSettings("normal\nnormal\nyes\n");
    VivivI* plug = Open();
    if (!plug) return nullptr;
    KIT_MutexLock lock(plug->GetMutex());
    plug->OnHostRestored(kRestored);
    return plug;
  }
  struct Lines {
    std::string status, value, cc;
  };
  Lines Shown() {
    Tick();
    return {DisplayText(kControlDisplayName), DisplayText(kControlDisplayValue),
            DisplayText(kControlDisplayCC)};
  }
};

TEST_F(KeptLineTest, TheRestoredLineStaysBesideWhatIsWrittenUntilTheMusicianActs) {
  VivivI* plug = OpenRestored();
  ASSERT_NE(plug, nullptr);
  const Lines restored = Shown();
  EXPECT_EQ(restored.status, kRestored);
  EXPECT_EQ(restored.cc, "");

  const struct {
    const char* what;
    void (*write)(VivivI*);
    Lines shown;
  } kCases[] = {
      {"a port's lines",
       [](VivivI* p) { p->showActionLines("MIDI ports not found", "In: varno:out | Out: varno:in"); },
       {"MIDI ports not found", "In: varno:out | Out: varno:in", kRestored}},
      {"a job's progress",
       [](VivivI* p) { p->setProgressText("Processing, please wait..."); },
       {"Processing, please wait...", "In: varno:out | Out: varno:in", kRestored}},
      {"a line of its own on the CC line",
       [](VivivI* p) { p->setDisplayText(kControlDisplayCC, "CC|74"); },
       {"Processing, please wait...", "In: varno:out | Out: varno:in", kRestored}},
      {"three lines",
       [](VivivI* p) { p->showActionLines("MIDI Out", "Sound sent to the Varno", "---"); },
       {"MIDI Out", "Sound sent to the Varno", kRestored}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    c.write(plug);
    const Lines shown = Shown();
    EXPECT_EQ(shown.status, c.shown.status);
    EXPECT_EQ(shown.value, c.shown.value);
    EXPECT_EQ(shown.cc, c.shown.cc);
  }

  // The musician's press, on nothing: the line goes, the others stay, and
  // the CC line says what was written under it; then it is the writers'.
  IMouseMod left;
  left.L = true;
  plug->GetGUI()->OnMouseDown(kGapX, kGapY, &left);
  plug->GetGUI()->OnMouseUp(kGapX, kGapY, &left);
  const Lines acted = Shown();
  EXPECT_EQ(acted.status, "MIDI Out");
  EXPECT_EQ(acted.value, "Sound sent to the Varno");
  EXPECT_EQ(acted.cc, "---");
  plug->showActionLines("Cutoff", "64", "CC|74");
  EXPECT_EQ(Shown().cc, "CC|74");
  plug->showActionLines("MIDI In", "varno:out");
  EXPECT_EQ(Shown().cc, "");
}

// Until another text takes the status line, the restored line stays there
// and the CC line is free; a key of the musician's ends it as a press does.
TEST_F(KeptLineTest, AKeyOfTheMusiciansEndsTheLineAsAPressDoes) {
  VivivI* plug = OpenRestored();
  ASSERT_NE(plug, nullptr);
  plug->setDisplayText(kControlDisplayCC, "CC|74");
  EXPECT_EQ(Shown().cc, "CC|74");
  plug->GetGUI()->OnKeyDown(kGapX, kGapY, KEY_SPACE);
  plug->showActionLines("MIDI ports not found", "In: varno:out | Out: varno:in");
  const Lines shown = Shown();
  EXPECT_EQ(shown.status, "MIDI ports not found");
  EXPECT_EQ(shown.cc, "");
}

}  // namespace
