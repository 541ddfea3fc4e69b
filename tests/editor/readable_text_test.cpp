// The editor's small texts read at the smallest window size (scale 0.75),
// measured in the window's pixels: the program numbers and names of the
// librarian's slots, the global settings' values and the sound page's list
// values stand 8 pixels high or more; every value of every list field keeps
// clear of the edges of its field at every size; every light has its name
// beside it; a program number's zero does not pass for an eight.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "KIT/IModule/ControlLayer.h"
#include "KIT/IModule/IControl.h"
#include "KIT/IModule/IGraphics.h"
#include "KIT/IModule/IParam.h"
#include "KIT/IModule/ITextControls.h"
#include "KIT/pix/pix-bitmap.h"
#include "src/ICustomRadioButtonsControl.h"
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
// Clear pixels a value keeps to its box's edge on each side, at every size.
constexpr int kLeastClear = 3;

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

  // The box of the glyph pixels inside the area of the window now, or of
  // the window's pixels read before.
  Box InkIn(const Box& area) { return InkIn(WindowPixels(), area); }
  Box InkIn(const std::vector<uint32_t>& pixels, const Box& area) const {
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

  // The columns of clear field between the ink and the first thing beside
  // it, to the left (step -1) or right (step 1), over the ink's rows. A
  // mark in the field (a menu's arrow, other text) is bright; the field's
  // edge is a column lit grey on all those rows from which the grey goes on
  // outwards (the panel around the field), where a glyph's soft edge fades
  // into the field's dark within a pixel or two.
  int ClearBeside(const std::vector<uint32_t>& pixels, const Box& ink, int step) {
    const int width = m_pane->Width();
    const auto pixel = [&](int x, int y) {
      return pixels.at(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x));
    };
    const auto bright = [&](int x, int y) {
      const uint32_t p = pixel(x, y);
      return std::max({PIX_Red(p), PIX_Green(p), PIX_Blue(p)}) >= kInk;
    };
    const auto grey = [&](int x, int y) {
      if (x < 0 || x >= width) return true;
      const uint32_t p = pixel(x, y);
      const int lo = std::min({PIX_Red(p), PIX_Green(p), PIX_Blue(p)});
      return lo >= 35 && std::max({PIX_Red(p), PIX_Green(p), PIX_Blue(p)}) - lo <= 14;
    };
    int clear = 0;
    for (int x = step > 0 ? ink.r : ink.l - 1; x >= 0 && x < width; x += step, ++clear) {
      bool edge = true;
      for (int y = ink.t; y < ink.b; ++y) {
        if (bright(x, y)) return clear;
        edge = edge && grey(x, y) && grey(x + step, y) && grey(x + 2 * step, y);
      }
      if (edge) return clear;
    }
    return clear;
  }

  // The box of a text's glyph pixels in the area: the run of columns with
  // glyph pixels around column from (by default the area's middle), gaps no
  // wider than a blank (a mark beyond a wider gap, such as a menu's arrow,
  // is not the text's).
  Box TextIn(const std::vector<uint32_t>& pixels, const Box& area, int from = -1) const {
    const Box all = InkIn(pixels, area);
    if (all.Empty()) return all;
    const auto inkAt = [&](int x) { return !InkIn(pixels, {x, area.t, x + 1, area.b}).Empty(); };
    const int blank = all.H();
    int l = from >= 0 ? from : (area.l + area.r) / 2, r = l;
    for (int x = l, gap = 0; x >= all.l && gap <= blank; --x) gap = inkAt(x) ? (l = x, 0) : gap + 1;
    for (int x = r, gap = 0; x < all.r && gap <= blank; ++x) gap = inkAt(x) ? (r = x + 1, 0) : gap + 1;
    return r > l ? InkIn(pixels, {l, area.t, r, area.b}) : Box{};
  }

  // The controls the window shows now: bound to a parameter (pictures lie
  // under them), not hidden, in no hidden layer.
  std::vector<IControl*> ShownControls() const {
    std::vector<IControl*> shown;
    const auto take = [&](IControl* control) {
      if (control && control->ParamIdx() >= 0 && !control->IsHidden()) shown.push_back(control);
    };
    std::function<void(const ControlLayer*)> walk = [&](const ControlLayer* layer) {
      if (!layer->visible.Load()) return;
      for (int i = 0; i < layer->controls.GetSize(); ++i) take(layer->controls.Get(i));
      for (int i = 0; i < layer->subLayers.GetSize(); ++i) walk(layer->subLayers.Get(i));
    };
    IGraphics* gui = Plug()->GetGUI();
    for (int i = 0; i < gui->NControls(); ++i) take(gui->GetControl(i));
    for (int i = 0; i < gui->NLayers(); ++i) walk(gui->GetLayer(i));
    return shown;
  }

  // The row of a column (0 upper, 1 lower) and the edited bank's patches.
  IRECT Row(int column, int row) const {
    return (column == 0 ? m_view->upperRow(row) : m_view->lowerRow(row))->GetRECT();
  }
  // Leaves the slot's name empty, so that its row shows its number alone.
  void ClearName(int slot) {
    PatchLibrarian* library = inside(Plug()).patchLibrarian.get();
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

  // A value of each kind of field, set and painted where it shows: the
  // global settings on their card, the others on the sound page (which the
  // card covers in part).
  const struct {
    const char* what;
    bool onCard;
    int param;
    double value;
  } kValues[] = {
      {"start-up program 01", true, kGlobalStartUpProgram, 0},
      {"master tune 440 Hz", true, kGlobalMasterTune, 10},
      {"control X CC+SYSEX", true, kGlobalControlX, 2},
      {"MIDI channel OMNI", true, kGlobalMidiChannel, 0},
      {"device ID 0", true, kGlobalDeviceID, 0},
      {"modulation source AFTERTOUCH", false, kModUnit1Source, 8},
      {"modulation destination OSC1 LEVEL", false, kModUnit2Destination, 6},
      {"filter modulation source LFO 1", false, kFilterCutoffModSource, 0},
      {"bend range 2 ST", false, kPitchBendScale, 2},
  };
  ShowTab(2);
  for (const auto& c : kValues) {
    SCOPED_TRACE(c.what);
    SetValue(kGlobalSettings, c.onCard ? 1 : 0);
    SetValue(c.param, c.value);
    const Box ink = InkIn(FromRect(FieldOf(c.param), 4));
    ASSERT_FALSE(ink.Empty());
    EXPECT_GE(ink.H(), kLeastHeight);
  }
}

// Every field that shows a value of a list, on every page and overlay, and
// what shows it: each value of its list keeps clear of its box (the well's
// edge, or the menu arrow drawn in it) by at least kLeastClear pixels on
// either side at each size, and shows whole. One case for each size.
class ListValuesAtEachSize : public ReadableTextTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ListValuesAtEachSize, KeepClearOfTheirBoxesEdges) {
  const struct {
    const char* what;
    std::vector<std::pair<int, double>> show;  // parameters set first
    std::vector<int> fields;
  } kPages[] = {
      // In this order: an overlay stays over what comes before it.
      {"librarian page", {{kMainTab, 1}}, {kControlDisplayPatch}},
      {"sound page",
       {{kMainTab, 2}},
       {kFilterCutoffModSource, kPitchModSource, kPortamentoMode, kPitchBendScale, kModUnit1Source,
        kModUnit2Source, kModUnit3Source, kModUnit4Source, kModUnit1Destination, kModUnit2Destination,
        kModUnit3Destination, kModUnit4Destination, kCV2ModSource}},
      {"arpeggiator's clock", {{kEditPage2Switch, 1}, {kArpSyncTrigger, 1}}, {kArpClock}},
      {"global settings",
       {{kGlobalSettings, 1}},
       {kGlobalStartUpProgram, kGlobalMasterTune, kGlobalControlX, kGlobalMidiChannel, kGlobalDeviceID}},
      {"about card", {{kDisplayAboutWindow, 1}}, {kUserInterfaceSize}},
  };
  ASSERT_TRUE(OpenAt(GetParam()));
  std::vector<uint32_t> pixels;  // read again for each value, into the same memory
  for (const auto& page : kPages) {
    SCOPED_TRACE(page.what);
    for (const auto& [param, value] : page.show) SetValue(param, value);
    for (const int param : page.fields) {
      IParam* shown = Plug()->GetParam(param);
      ASSERT_NE(shown, nullptr);
      const IRECT caption = FieldOf(param);
      for (int value = 0; value < shown->GetNDisplayTexts(); ++value) {
        const std::string text = shown->GetDisplayText(value);
        SCOPED_TRACE(std::string(shown->GetNameForHost()) + " " + text);
        SetValue(param, value);
        WindowPixels(&pixels);
        const Box ink = TextIn(pixels, FromRect(caption));
        ASSERT_FALSE(ink.Empty());
        // Cut by its own field: the text reaches the field's edge.
        EXPECT_GT(ink.l, caption.L) << "cut at the left";
        EXPECT_LT(ink.r, caption.R) << "cut at the right";
        const int left = ClearBeside(pixels, ink, -1), right = ClearBeside(pixels, ink, 1);
        EXPECT_GE(left, kLeastClear) << "left edge";
        EXPECT_GE(right, kLeastClear) << "right edge";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ListValuesAtEachSize, ::testing::Values("small", "normal", "large"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

// Every light of every page has its name beside it: at its right (the
// octave lights, the MIDI activity lights, each light of a column of
// choices), or under it, across the key it sits on (the arpeggiator's lit
// keys and its clock sync light). The name's glyphs begin within a few
// pixels of the light, lie in its rows (at its right) and touch no other
// control, at each size.
TEST_F(ReadableTextTest, EveryLightHasItsNameBesideItAtEachSize) {
  enum class Side { Right, Below };
  const struct {
    const char* what;
    bool arpeggiator;  // shown with the arpeggiator's half of the page
    int param, nth;    // the nth control bound to param
    Side side;
    int key;  // the key under the light (its name under that), or -1
  } kLights[] = {
      {"oscillator 1 octave", false, kOscillator1OctaveIndicator, 0, Side::Right, -1},
      {"oscillator 2 octave", false, kOscillator2OctaveIndicator, 0, Side::Right, -1},
      {"oscillator 3 octave", false, kOscillator3OctaveIndicator, 0, Side::Right, -1},
      {"MIDI in activity", false, kMIDILed, 0, Side::Right, -1},
      {"MIDI out activity", false, kMIDILed, 1, Side::Right, -1},
      {"arpeggiator on", true, kArpOnOffIndicator, 0, Side::Below, -1},
      {"arpeggiator clock sync", true, kArpSyncIndicator, 0, Side::Below, kArpSyncTrigger},
  };
  // The columns of choices: each light has its value's name at its right.
  const struct {
    bool arpeggiator;
    int param;
  } kColumns[] = {
      {false, kOscillator1Shape}, {false, kOscillator2Shape}, {false, kOscillator3Shape},
      {false, kLFO1Shape},        {false, kEnvelope1Trigger}, {false, kEnvelope2Trigger},
      {true, kArpOnOff},          {true, kArpRange},          {true, kArpMode},
  };
  for (const char* size : {"small", "normal", "large"}) {
    SCOPED_TRACE(size);
    ASSERT_TRUE(OpenAt(size));
    const double scale = m_view->scale;
    const auto at = [scale](int v) { return static_cast<int>(v * scale); };
    ShowTab(2);
    for (const bool arpeggiator : {false, true}) {
      SetValue(kEditPage2Switch, arpeggiator ? 1 : 0);
      const std::vector<uint32_t> pixels = WindowPixels();
      const std::vector<IControl*> shown = ShownControls();
      const auto boundTo = [&](int param, int nth) -> IControl* {
        for (IControl* control : shown)
          if (control->ParamIdx() == param && nth-- == 0) return control;
        return nullptr;
      };
      // The name's glyphs beside the light: they begin within a few pixels
      // of it; a gap wider than a blank ends them.
      const auto nameBeside = [&](const Box& light, Side side) {
        if (side == Side::Right) {
          const Box start = InkIn(pixels, {light.r, light.t, light.r + at(12), light.b});
          if (start.Empty()) return Box{};
          return TextIn(pixels, {start.l, light.t, start.l + at(120), light.b}, start.l);
        }
        const Box start = InkIn(pixels, {light.l - at(8), light.b, light.r + at(8), light.b + at(32)});
        if (start.Empty()) return Box{};
        const int middle = (light.l + light.r) / 2;
        return TextIn(pixels, {middle - at(60), start.t, middle + at(60), start.t + at(12)}, middle);
      };
      const auto expectAlone = [&](const Box& name, const std::vector<const IControl*>& own) {
        for (IControl* control : shown) {
          if (std::find(own.begin(), own.end(), control) != own.end()) continue;
          const IRECT& r = control->GetRECT();
          EXPECT_FALSE(name.l < r.R && r.L < name.r && name.t < r.B && r.T < name.b)
              << "the name touches the control of parameter " << control->ParamIdx();
        }
      };
      for (const auto& light : kLights) {
        if (light.arpeggiator != arpeggiator) continue;
        SCOPED_TRACE(light.what);
        const IControl* lamp = boundTo(light.param, light.nth);
        ASSERT_NE(lamp, nullptr);
        Box box = FromRect(lamp->GetRECT());
        const IControl* key = light.key >= 0 ? boundTo(light.key, 0) : nullptr;
        if (light.key >= 0) {
          ASSERT_NE(key, nullptr);
          // The key lies right under the light.
          EXPECT_LE(key->GetRECT().T - box.b, at(8));
          box.b = key->GetRECT().B;
        }
        const Box name = nameBeside(box, light.side);
        ASSERT_FALSE(name.Empty()) << "no name beside the light";
        if (light.side == Side::Right) {
          EXPECT_TRUE(name.t < box.b && box.t < name.b) << "not in its rows";
        }
        expectAlone(name, {lamp, key});
      }
      for (const auto& column : kColumns) {
        if (column.arpeggiator != arpeggiator) continue;
        SCOPED_TRACE("the column of parameter " + std::to_string(column.param));
        const auto* lights = dynamic_cast<const ICustomRadioButtonsControl*>(boundTo(column.param, 0));
        ASSERT_NE(lights, nullptr);
        ASSERT_TRUE(lights->IsLightColumn());
        for (int i = 0; i < lights->NButtons(); ++i) {
          SCOPED_TRACE("light " + std::to_string(i));
          const IRECT& row = *lights->GetButtonRECT(i);
          const Box name = nameBeside({row.L, row.T, row.L + at(16), row.B}, Side::Right);
          ASSERT_FALSE(name.Empty()) << "no name beside the light";
          expectAlone(name, {lights});
        }
      }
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
