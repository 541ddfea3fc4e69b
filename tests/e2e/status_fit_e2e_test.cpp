// The header's lines read whole in the editor's X window at the smallest
// and the largest size: a musician imports a file of three sounds as a bank
// (the lines say which of its slots came from the file) and then into a
// slot, with real input, and the lines as the X server show them carry each
// message whole - no "..." in place of words, its ink inside its line. Only a file name longer than its line
// is shortened.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/x_librarian.h"

namespace e2e {
namespace {

constexpr const char* kImportBank = "Import...>SysEx (*.syx / *.vrn)";
constexpr const char* kImportSlot = "Import..>Varno 1 Single Patch from File (.syx .mid)...";

// A pixel of written text: the lines are dark where nothing is written.
bool Ink(PIX_pixel p) { return std::max({PIX_Red(p), PIX_Green(p), PIX_Blue(p)}) >= 100; }

// What the X server shows of one line: the extent of its ink and whether it
// holds an ellipsis, three dots in a row (runs of inked columns whose ink
// keeps to the lowest quarter above the baseline, with no other run
// between).
struct LineInk {
  Box extent{0, 0, 0, 0};
  bool ellipsis = false;
  bool Empty() const { return extent.r <= extent.l; }
};
LineInk ReadLineInk(const Picture& shown, const Box& line) {
  struct Run {
    int l, r, t, b;
  };
  std::vector<Run> runs;
  LineInk ink{{line.r, line.b, line.l, line.t}, false};
  for (int x = line.l; x < line.r; ++x) {
    int t = line.b, b = line.t;
    for (int y = line.t; y < line.b; ++y)
      if (Ink(shown.At(x, y))) t = std::min(t, y), b = std::max(b, y + 1);
    if (t >= b) continue;
    if (!runs.empty() && runs.back().r == x)
      runs.back() = {runs.back().l, x + 1, std::min(runs.back().t, t), std::max(runs.back().b, b)};
    else
      runs.push_back({x, x + 1, t, b});
    ink.extent = {std::min(ink.extent.l, x), std::min(ink.extent.t, t), x + 1, std::max(ink.extent.b, b)};
  }
  // The baseline: where most runs end (descenders go below it).
  std::map<int, int> ends;
  for (const Run& run : runs) ++ends[run.b];
  int baseline = line.b;
  for (const auto& [end, count] : ends)
    if (count > ends[baseline]) baseline = end;
  const int height = baseline - ink.extent.t;
  int dots = 0;
  for (const Run& run : runs) {
    const bool dot =
        (baseline - run.t) * 4 <= height && run.b <= baseline + 1 && run.r - run.l <= height / 2 + 1;
    dots = dot ? dots + 1 : 0;
    if (dots == 3) ink.ellipsis = true;
  }
  return ink;
}

// A line of the header and what it should say.
struct ExpectedLine {
  int param;
  Box box;  // at scale 1.0
  std::string text;
  bool whole = true;  // false: a name longer than the line, shortened
};

class StatusFitEndToEnd : public XLibrarianEndToEnd {
 protected:
  void SetUp() override {
    XLibrarianEndToEnd::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    mkdir((m_dir + "/incoming").c_str(), 0755);
    for (const std::string& name : {std::string("three-sounds.syx"), kLongName + ".syx"})
      WriteDumps(m_dir + "/incoming/" + name, {SoundDump(3, 0), SoundDump(4, 1), SoundDump(5, 2)});
  }

  // The lines say their texts (as the host reads them), and the X server
  // shows each whole inside its line - or, a name longer than its line,
  // shortened around "...".
  void ExpectLines(Host& host, double scale, const std::string& name,
                   const std::vector<ExpectedLine>& lines) {
    const Picture shown = Screen(host, name);
    const auto at = [scale](int v) { return static_cast<int>(v * scale); };
    for (const ExpectedLine& line : lines) {
      SCOPED_TRACE(line.text);
      const std::string text = host.ParamText(line.param);
      EXPECT_EQ(text == " " ? std::string() : text, line.text);
      const Box box{at(line.box.l), at(line.box.t), at(line.box.l) + at(line.box.r - line.box.l),
                    at(line.box.b)};
      const LineInk ink = ReadLineInk(shown, box);
      ASSERT_FALSE(ink.Empty()) << "nothing written";
      EXPECT_EQ(ink.ellipsis, !line.whole) << (line.whole ? "the text is cut" : "a name too long is not cut");
      // Not cut off at the line's ends either.
      EXPECT_GT(ink.extent.l, box.l);
      EXPECT_LT(ink.extent.r, box.r);
    }
  }

  // A bank file name of 48 characters with its extension: at the largest
  // size the value line holds it only drawn smaller; at the smallest not
  // at all.
  const std::string kLongName = "Strings and Pads for the Winter Tour of 2026";
};

TEST_F(StatusFitEndToEnd, ImportMessagesShowWholeAtTheSmallestAndLargestSize) {
  const struct {
    const char* size;
    double scale;
    bool longNameWhole;
  } kSizes[] = {{"small", 0.75, false}, {"large", 1.25, true}};
  for (const auto& s : kSizes) {
    SCOPED_TRACE(s.size);
    const auto clickAt = [&s](const char* click, int x, int y) {
      return std::string(click) + " " + std::to_string(static_cast<int>(x * s.scale)) + " " +
             std::to_string(static_cast<int>(y * s.scale));
    };
    const std::string size = s.size;
    // The window at that size, the welcome note already seen.
    std::ofstream(DataFolder() + "/VivivI Editor UI.txt") << "normal\n" << size << "\nyes\n\n";
    Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
    ASSERT_TRUE(host.Open());
    m_window = host.EditorWindow();
    ASSERT_NE(m_window, 0u) << host.OpenLine();
    ASSERT_TRUE(
        ClickUntilParam(host, static_cast<int>(36 * s.scale), static_cast<int>(66 * s.scale), kMainTab, 1))
        << "LIBRARIAN did not open the page";
    const std::string menu = clickAt("click", kLibrarianMainMenu.x, kLibrarianMainMenu.y);

    ASSERT_NO_FATAL_FAILURE(ChooseFile(host, menu, kImportBank, m_dir + "/incoming/three-sounds.syx"));
    // The bank's other slots are fillers: the CC line says which came from
    // the file.
    ExpectLines(host, s.scale, size + "-bank-import",
                {{kStatusLine, kStatusBox, "Imported 3 sounds as a bank"},
                 {kValueLine, kValueBox, "three-sounds.syx"},
                 {kCCLine, kCCBox, "Slots 1 to 3 from the file"}});

    const SlotRow slot = ListRow(0, 10);
    ASSERT_NO_FATAL_FAILURE(ChooseFile(host, clickAt("right-click", slot.X(), slot.Y()), kImportSlot,
                                       m_dir + "/incoming/three-sounds.syx"));
    ExpectLines(host, s.scale, size + "-slot-import",
                {{kStatusLine, kStatusBox, "Slot 11 holds THREE-SOUNDS"},
                 {kValueLine, kValueBox, "Last of 3 sounds in"},
                 {kCCLine, kCCBox, "three-sounds.syx"}});

    // A long file name: whole where the line holds it, else shortened
    // between its words; the editor's words whole either way.
    ASSERT_NO_FATAL_FAILURE(ChooseFile(host, menu, kImportBank, m_dir + "/incoming/" + kLongName + ".syx"));
    ExpectLines(host, s.scale, size + "-long-import",
                {{kStatusLine, kStatusBox, "Imported 3 sounds as a bank"},
                 {kValueLine, kValueBox, kLongName + ".syx", s.longNameWhole},
                 {kCCLine, kCCBox, "Slots 1 to 3 from the file"}});
    EXPECT_EQ(QuitDiscardingBankEdits(host), 0);
    // The next size imports into a library without this size's banks.
    for (const std::string& bank : {std::string("three-sounds.syx"), kLongName + ".syx"})
      std::remove((DataFolder() + "/Patches/" + bank).c_str());
  }
}

}  // namespace
}  // namespace e2e
