// The editor's small texts read at the smallest window size (scale 0.75),
// measured in the window's pixels: the program numbers and names of the
// librarian's slots, the global settings' values and the sound page's list
// values stand 8 pixels high or more; the longest list values keep clear of
// the edges of their fields at every size; a program number's zero does not
// pass for an eight.
#include <algorithm>
#include <string>
#include <vector>

#include "KIT/IModule/IControl.h"
#include "KIT/IModule/IParam.h"
#include "KIT/IModule/ITextControls.h"
#include "KIT/IModule/Truncate.h"
#include "src/LibrarianPatch.h"
#include "src/LibrarianViewControl.h"
#include "src/PatchLibrarian.h"
#include "src/ValueDisplays.h"
#include "tests/editor/editor_fixture.h"

namespace {

// Text is light on the dark of its field: a pixel belongs to a glyph when
// one of its channels is this bright (the fields' backgrounds stay below 70).
constexpr int kInk = 100;
constexpr int kLeastHeight = 8;

// A rectangle of window pixels (right and bottom exclusive); empty when
// right <= left.
struct Box {
  int l = 0, t = 0, r = 0, b = 0;
  bool Empty() const { return r <= l || b <= t; }
  int W() const { return r - l; }
  int H() const { return b - t; }
};

class ReadableTextTest : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    WriteBank("Factory/edited.syx", 99, 1);
    WriteBank("Factory/source.syx", 99, 2);
  }

  // Opens the editor at a window size ("small", "normal", "large") with its
  // window; false when either is missing.
  bool OpenAt(const std::string& size) {
    WriteSettings("normal\n" + size + "\nyes\n");
    VivivI* plug = Open();
    if (!plug || !plug->librarianView) return false;
    m_view = plug->librarianView;
    m_pane = OpenEditor();
    return m_pane != nullptr;
  }

  void ShowTab(int tab) {
    Plug()->GetParam(kMainTab)->Set(tab);
    Plug()->OnParamChange(kMainTab);
  }

  // Sets a parameter as the editor's own controls do and paints.
  void SetValue(int param, double value) {
    Plug()->GetParam(param)->Set(value);
    Plug()->OnParamChange(param);
    if (IControl* control = Plug()->firstControlOf(param)) control->SetDirty(false);
    Redraw();
  }

  IRECT FieldOf(int param) const {
    IControl* control = Plug()->firstControlOf(param);
    return control ? control->GetRECT() : IRECT();
  }

  // The box of the glyph pixels inside the area of the window now.
  Box InkIn(const Box& area) {
    const std::vector<uint32_t> pixels = WindowPixels();
    const int width = m_pane->Width();
    Box ink{area.r, area.b, area.l, area.t};
    for (int y = std::max(0, area.t); y < area.b; ++y)
      for (int x = std::max(0, area.l); x < std::min(area.r, width); ++x) {
        const uint32_t p = pixels.at(static_cast<size_t>(y) * static_cast<size_t>(width) + x);
        const int brightest = std::max({(p >> 8) & 0xFF, (p >> 16) & 0xFF, (p >> 24) & 0xFF});
        if (brightest < kInk) continue;
        ink.l = std::min(ink.l, x), ink.r = std::max(ink.r, x + 1);
        ink.t = std::min(ink.t, y), ink.b = std::max(ink.b, y + 1);
      }
    return ink;
  }

  // The row of a column (0 upper, 1 lower) and the edited bank's patches.
  IRECT Row(int column, int row) const {
    return (column == 0 ? m_view->upperRow(row) : m_view->lowerRow(row))->GetRECT();
  }
  // Leaves the slot's name empty, so that its row shows its number alone.
  void ClearName(int slot) {
    PatchLibrarian* library = Plug()->patchLibrarian.get();
    for (PatchFile* bank : library->fileBanks)
      if (bank->fileName == "edited.syx") bank->patches[static_cast<size_t>(slot)].name = "";
    Plug()->updatePatchLibrarianView(0);
  }

  LibrarianViewControl* m_view = nullptr;
  ViewPane* m_pane = nullptr;
};

Box FromRect(const IRECT& r, int grow = 0) { return {r.L - grow, r.T - grow, r.R + grow, r.B + grow}; }

TEST_F(ReadableTextTest, NumbersNamesAndValuesStandEightPixelsHighAtTheSmallestSize) {
  ASSERT_TRUE(OpenAt("small"));
  ShowTab(1);
  // No row selected in the upper column: every row light text on the dark.
  Plug()->selectLibrarianViewRow(98);
  ClearName(0);
  ClearName(9);
  Redraw();
  const struct {
    const char* what;
    Box area;
  } kSlots[] = {
      {"program number 01 alone", FromRect(Row(0, 0))},
      {"program number 10 alone", FromRect(Row(0, 9))},
      {"program number and name of slot 5", FromRect(Row(0, 4))},
      {"program number and name of a source slot", FromRect(Row(1, 20))},
  };
  for (const auto& c : kSlots) {
    const Box ink = InkIn(c.area);
    ASSERT_FALSE(ink.Empty()) << c.what;
    EXPECT_GE(ink.H(), kLeastHeight) << c.what;
  }

  // A value of each kind of field, set and painted where it shows.
  const struct {
    const char* what;
    int tab, param;
    double value;
  } kValues[] = {
      {"start-up program 01", 2, kGlobalStartUpProgram, 0},
      {"master tune 440 Hz", 2, kGlobalMasterTune, 10},
      {"control X CC+SYSEX", 2, kGlobalControlX, 2},
      {"MIDI channel OMNI", 2, kGlobalMidiChannel, 0},
      {"device ID 0", 2, kGlobalDeviceID, 0},
      {"modulation source AFTERTOUCH", 2, kModUnit1Source, 8},
      {"modulation destination OSC1 LEVEL", 2, kModUnit2Destination, 6},
      {"filter modulation source LFO 1", 2, kFilterCutoffModSource, 0},
      {"bend range 2 ST", 2, kPitchBendScale, 2},
  };
  ShowTab(2);
  SetValue(kGlobalSettings, 1);
  for (const auto& c : kValues) {
    SCOPED_TRACE(c.what);
    SetValue(c.param, c.value);
    const Box ink = InkIn(FromRect(FieldOf(c.param), 4));
    ASSERT_FALSE(ink.Empty());
    EXPECT_GE(ink.H(), kLeastHeight);
  }
}

// The menu fields of the sound page are drawn 4 GUI units wider on each side
// than the caption the description places in them; the longest values keep
// at least 3 pixels (at 1.0) of that margin at each size.
TEST_F(ReadableTextTest, LongListValuesKeepClearOfTheirFieldsEdgesAtEachSize) {
  const struct {
    const char* text;
    int param;
    double value;
  } kLongValues[] = {
      {"AFTERTOUCH", kModUnit1Source, 8},       {"PITCH BEND", kModUnit4Source, 9},
      {"MOD WHEEL", kFilterCutoffModSource, 6}, {"NOISE LEVEL", kModUnit3Destination, 9},
      {"OSC1 LEVEL", kModUnit2Destination, 6},  {"LFO2 SPEED", kModUnit4Destination, 15},
      {"AFTERTOUCH", kPitchModSource, 8},       {"AFTERTOUCH", kCV2ModSource, 8},
  };
  for (const char* size : {"small", "normal", "large"}) {
    SCOPED_TRACE(size);
    ASSERT_TRUE(OpenAt(size));
    const double scale = m_view->scale;
    const int margin = TruncateToInt(3 * scale);
    ShowTab(2);
    for (const auto& c : kLongValues) {
      SCOPED_TRACE(c.text);
      SetValue(c.param, c.value);
      char shown[IParam::kDisplayBufferSize] = {};
      Plug()->GetParam(c.param)->GetDisplayForHost(shown, true);
      ASSERT_STREQ(shown, c.text);
      const IRECT caption = FieldOf(c.param);
      const int well = TruncateToInt(4 * scale);
      const Box field{caption.L - well, caption.T - TruncateToInt(5 * scale), caption.R + well,
                      caption.B + TruncateToInt(2 * scale)};
      const Box ink = InkIn(field);
      ASSERT_FALSE(ink.Empty());
      EXPECT_GE(ink.l - field.l, margin) << "left edge";
      EXPECT_GE(field.r - ink.r, margin) << "right edge";
    }
    CloseEditor();
    Close();
  }
}

// A zero with a slash or a dot through it reads as an eight at this size:
// the zero of "10" is open in its middle, where the eight of "18" crosses.
TEST_F(ReadableTextTest, AProgramNumbersZeroIsOpenWhereAnEightCrosses) {
  ASSERT_TRUE(OpenAt("small"));
  ShowTab(1);
  Plug()->selectLibrarianViewRow(98);
  ClearName(9);
  ClearName(17);
  Redraw();
  // The second digit: the glyph pixels right of the first empty column
  // after the first digit's, else the right half of the number.
  const auto secondDigit = [&](int slot) {
    const Box number = InkIn(FromRect(Row(0, slot)));
    const auto emptyColumn = [&](int x) { return InkIn({x, number.t, x + 1, number.b}).Empty(); };
    int x = number.l;
    while (x < number.r && !emptyColumn(x)) ++x;
    if (x == number.r) return InkIn({(number.l + number.r) / 2, number.t, number.r, number.b});
    while (x < number.r && emptyColumn(x)) ++x;
    return InkIn({x, number.t, number.r, number.b});
  };
  const Box zero = secondDigit(9), eight = secondDigit(17);
  ASSERT_FALSE(zero.Empty());
  ASSERT_FALSE(eight.Empty());
  // The centre column around the middle, where an eight's strokes cross.
  const auto markedInTheMiddle = [&](const Box& b) {
    const int cx = b.l + b.W() / 2, cy = b.t + b.H() / 2;
    return !InkIn({cx, cy - 2, cx + 1, cy + 2}).Empty();
  };
  EXPECT_TRUE(markedInTheMiddle(eight)) << "the eight crosses in its middle";
  EXPECT_FALSE(markedInTheMiddle(zero)) << "the zero has a mark in its middle";
}

}  // namespace
