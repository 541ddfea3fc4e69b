// Value and name displays: rectangles at each GUI scale, the display font
// and colours, their binding to the parameter's control action, the name
// fields' first texts and text entry, and the refusals.
#include <climits>
#include <string>
#include <vector>

#include "KIT/IModule/ControlLayer.h"
#include "KIT/IModule/IBitmapControls.h"
#include "KIT/IModule/ITextControls.h"
#include "platform/view/ViewTextEntry.h"
#include "src/ControlAction.h"
#include "src/EditorParams.h"
#include "src/ValueDisplays.h"
#include "tests/gui/gui_fixture.h"

namespace {

// Each test draws on a 320 x 200 black panel, so any coloured pixel inside a display's box can
// only come from that display's text.
class Displays : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    const IColor black = COLOR_BLACK;
    Attach(new IPanelControl(&plug, IRECT(0, 0, 320, 200), &black));
  }
  void TearDown() override { releaseControlActions(&plug); }

  // Returns a callback that appends each line the builders report to the log, which lets refusals
  // be counted and checked.
  UIConfigLog Log() {
    return [this](const std::string& line) { log.push_back(line); };
  }
  // Pixels of the rectangle whose colour is close to the given one.
  int PixelsNear(const IRECT& r, const IColor& colour) {
    // Scans the half-open box [L, R) x [T, B). A pixel counts when every channel is within 23 of
    // the target, so blended glyph edges close to the colour still count, while a far colour such
    // as the other display's adds nothing.
    int count = 0;
    for (int y = r.T; y < r.B; ++y)
      for (int x = r.L; x < r.R; ++x) {
        const IColor c = IColor::FromPixel(Pixel(x, y));
        if (std::abs(c.R - colour.R) < 24 && std::abs(c.G - colour.G) < 24 && std::abs(c.B - colour.B) < 24)
          ++count;
      }
    return count;
  }

  std::vector<std::string> log;
};

// Worked example at 1.25: x 100 becomes 125, y 20 becomes 25, width 80 becomes 100 so R is 225,
// height 16 becomes 20 so B is 45, and font 16 becomes 20. At 0.75 the font would be 12 but is
// raised to 13.
TEST_F(Displays, RectanglesAndFontSizeFollowTheGuiScale) {
  const struct {
    double scale;
    IRECT rect;
    int fontSize;
  } kCases[] = {
      {0.75, IRECT(75, 15, 135, 27), 13},  // 12, raised to the least readable size
      {1.0, IRECT(100, 20, 180, 36), 16},
      {1.25, IRECT(125, 25, 225, 45), 20},
      {1.5, IRECT(150, 30, 270, 54), 24},
  };
  // The later check scales and truncates x, y, width and height one at a time: at 0.75, 101, 21,
  // 81 and 17 give 75, 15, 60 and 12, so R = 75 + 60 = 135. A right edge of INT_MAX - 5 + 10 would
  // overflow and is held at INT_MAX.
  for (const auto& c : kCases) {
    // No layer is given and variant 0 is used; every build in the loop attaches a new display.
    ITextControl* display =
        buildControlDisplay(&plug, gui, c.scale, kControlDisplayName, 100, 20, 80, 16, nullptr, 0, Log());
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetRECT(), c.rect) << c.scale;
    EXPECT_EQ(display->GetText()->mSize, c.fontSize) << c.scale;
  }
  // Each value is scaled and truncated on its own.
  EXPECT_EQ(scaledDisplayRect(101, 21, 81, 17, 0.75), IRECT(75, 15, 135, 27));
  // Edges past the int range stop at its ends (a description may say any
  // coordinates).
  EXPECT_EQ(scaledDisplayRect(INT_MAX - 5, INT_MIN + 5, 10, -10, 1.0),
            IRECT(INT_MAX - 5, INT_MIN + 5, INT_MAX, INT_MIN));
}

// Only variant 2 is blue; variants 0, 1 and 3 share the green. The face, centring, quality and
// entry colours are the same for every variant.
TEST_F(Displays, DisplayStyleIsTheMonospaceFaceCentredWithTheVariantColour) {
  const struct {
    int variant;
    IColor colour;
  } kCases[] = {
      {0, IColor(255, 66, 240, 100)},
      {1, IColor(255, 66, 240, 100)},
      {2, IColor(255, 0, 174, 255)},
      {3, IColor(255, 66, 240, 100)},
  };
  for (const auto& c : kCases) {
    ITextControl* display =
        buildControlDisplay(&plug, gui, 1.0, kControlDisplayValue, 10, 10, 80, 16, nullptr, c.variant, Log());
    ASSERT_NE(display, nullptr);
    const IText* style = display->GetText();
    EXPECT_STREQ(style->mFont, "NK57 Monospace");
    EXPECT_EQ(style->mColor, c.colour) << c.variant;
    EXPECT_EQ(style->mStyle, IText::kStyleNormal);
    EXPECT_EQ(style->mAlign, IText::kAlignCenter);
    EXPECT_EQ(style->mVAlign, IText::kVAlignMiddle);
    EXPECT_EQ(style->mOrientation, 0);
    EXPECT_EQ(style->mQuality, IText::kQualityClearType);
    EXPECT_EQ(style->mTextEntryBGColor, DEFAULT_TEXT_ENTRY_BGCOLOR);
    EXPECT_EQ(style->mTextEntryFGColor, DEFAULT_TEXT_ENTRY_FGCOLOR);
    // Prompting is off, which matches the later test in which no click opens anything on a value
    // display.
    EXPECT_TRUE(display->GetPromptDisabled());
  }
}

// Each face name must give a non-null font from the GUI's font cache, or drawing the displays
// would have nothing to render with.
TEST_F(Displays, BothFacesResolveToAnInstalledFont) {
  for (const char* face : {"NK57 Monospace", "Consolas"}) {
    const IColor white = COLOR_WHITE;
    IText style(16, &white, face);
    EXPECT_NE(gui->CacheFont(&style), nullptr) << face;
  }
}

// Variant 0 gives the green display and variant 2 the blue one. The two boxes do not overlap, so
// each colour count can only come from its own text.
TEST_F(Displays, ADisplayDrawsItsTextLegiblyInItsColour) {
  ITextControl* green =
      buildControlDisplay(&plug, gui, 1.0, kControlDisplayName, 10, 10, 160, 20, nullptr, 0, Log());
  ITextControl* blue =
      buildControlDisplay(&plug, gui, 1.0, kControlDisplayCC, 10, 50, 160, 20, nullptr, 2, Log());
  ASSERT_NE(green, nullptr);
  ASSERT_NE(blue, nullptr);
  green->SetTextFromPlug("Filter Cutoff");
  blue->SetTextFromPlug("CC|74");
  DrawAll();
  // Glyphs cover a fair share of the box in the display's colour, and the
  // other display's colour is nowhere in it.
  EXPECT_GT(PixelsNear(green->GetRECT(), kDisplayGreen), 40);
  // Lower bounds of 40 and 20 pixels are enough to show glyphs were drawn; zero of the other
  // colour shows the variants kept their own colours.
  EXPECT_EQ(PixelsNear(green->GetRECT(), kDisplayBlue), 0);
  EXPECT_GT(PixelsNear(blue->GetRECT(), kDisplayBlue), 20);
  EXPECT_EQ(PixelsNear(blue->GetRECT(), kDisplayGreen), 0);
}

// The record is made with no control, and the later size of 2 shows that a null control is not
// added to the list. Each display then changes the kind to none but keeps the MIDI fields.
TEST_F(Displays, DisplaysBindToTheParametersRecordFirstOneFirst) {
  IParam* param = plug.GetParam(kControlDisplayName);
  ControlAction* earlier = bindControlAction(param, nullptr, kActionCC);
  earlier->ccNumber = 12;
  ITextControl* first =
      buildControlDisplay(&plug, gui, 1.0, kControlDisplayName, 0, 0, 50, 10, nullptr, 0, Log());
  ITextControl* second =
      buildControlDisplay(&plug, gui, 1.0, kControlDisplayName, 0, 20, 50, 10, nullptr, 0, Log());
  ControlAction* action = param->GetControlAction();
  ASSERT_EQ(action, earlier);
  EXPECT_EQ(action->kind, kActionNone);
  EXPECT_EQ(action->ccNumber, 12);  // kept
  ASSERT_EQ(action->controls.size(), 2u);
  EXPECT_EQ(action->controls[0], first);
  EXPECT_EQ(action->controls[1], second);
}

// With a layer, the display goes into the layer's list and the GUI's count stays the same. Without
// one, it is appended as the GUI's last control.
TEST_F(Displays, ADisplayGoesIntoItsLayerOrElseOntoTheGui) {
  auto* layer = new ControlLayer(3, "envelopes");
  gui->AttachLayer(layer);
  const int attached = gui->NControls();
  ITextControl* inLayer =
      buildControlDisplay(&plug, gui, 1.0, kControlDisplayName, 0, 0, 50, 10, layer, 0, Log());
  EXPECT_EQ(layer->controls.Get(0), inLayer);
  EXPECT_EQ(gui->NControls(), attached);
  ICaptionControl* onGui =
      buildNameDisplay(&plug, gui, 1.0, "Patch Name", kPatchName, 0, 20, 80, 12, 14, nullptr, "", Log());
  EXPECT_EQ(gui->GetControl(gui->NControls() - 1), onGui);
  EXPECT_EQ(layer->controls.GetSize(), 1);
}

// At scale 1.25 the box 40, 40, 100, 16 becomes 50, 50, 175, 70 and the font 16 becomes 20. Each
// field turns its parameter into a text parameter with the given host name and group, and binds
// itself first in the record with kind none.
TEST_F(Displays, NameFieldsShowTheirFirstTextInTheirColour) {
  const struct {
    int param;
    const char* text;
    IColor colour;
  } kCases[] = {
      {kPatchName, "-- INIT --", kDisplayGreen},
      {kPatchSearchString, "search...", kDisplayLightGrey},
      {kPatchRename, "New Name", kDisplayLightGrey},
      {kControlDisplayPatch, "", kDisplayGreen},
  };
  for (const auto& c : kCases) {
    ICaptionControl* field =
        buildNameDisplay(&plug, gui, 1.25, "Field", c.param, 40, 40, 100, 16, 16, nullptr, "Timbre 1", Log());
    ASSERT_NE(field, nullptr) << c.param;
    IParam* param = plug.GetParam(c.param);
    EXPECT_EQ(param->Type(), IParam::kTypeText) << c.param;
    EXPECT_STREQ(param->GetNameForHost(), "Field");
    EXPECT_STREQ(param->GetParamGroupForHost(), "Timbre 1");
    // The first text depends on the parameter; the patch display's text starts empty.
    EXPECT_STREQ(param->GetDisplayText(0), c.text) << c.param;
    EXPECT_EQ(field->GetText()->mColor, c.colour) << c.param;
    EXPECT_STREQ(field->GetText()->mFont, "NK57 Monospace");
    EXPECT_EQ(field->GetText()->mSize, 20);
    EXPECT_EQ(field->GetRECT(), IRECT(50, 50, 175, 70));
    EXPECT_EQ(field->ParamIdx(), c.param);
    EXPECT_EQ(param->GetControlAction()->controls.front(), field);
    EXPECT_EQ(param->GetControlAction()->kind, kActionNone);
  }
}

// The click at (50, 15) lands only inside the limited field (10..110, 10..26). Its entry opens on
// the parameter's current text, while the field 30 pixels lower stays closed.
TEST_F(Displays, AClickOnANameFieldOpensATextEntryOfItsLength) {
  ICaptionControl* limited =
      buildNameDisplay(&plug, gui, 1.0, "Patch Name", kPatchName, 10, 10, 100, 16, 16, nullptr, "", Log());
  ICaptionControl* unlimited =
      buildNameDisplay(&plug, gui, 1.0, "Search", kPatchSearchString, 10, 40, 100, 16, 0, nullptr, "", Log());
  EXPECT_EQ(limited->GetTextEntryLength(), 16);
  EXPECT_EQ(unlimited->GetTextEntryLength(), 0);
  IMouseMod left(true);
  gui->OnMouseDown(50, 15, &left);
  gui->OnMouseUp(50, 15, &left);
  ASSERT_EQ(gui->entries.size(), 1u);
  EXPECT_EQ(gui->entries[0].control, limited);
  EXPECT_EQ(gui->entries[0].text, "-- INIT --");
}

// The window's text field takes the control's length as its limit.
TEST_F(Displays, ANameFieldOfLength16RefusesA17thCharacter) {
  ICaptionControl* limited =
      buildNameDisplay(&plug, gui, 1.0, "Patch Name", kPatchName, 10, 10, 100, 16, 16, nullptr, "", Log());
  ICaptionControl* unlimited =
      buildNameDisplay(&plug, gui, 1.0, "Search", kPatchSearchString, 10, 40, 100, 16, 0, nullptr, "", Log());
  // Forty keys are typed into each entry. A limit of 16 keeps 16 characters and answers "full" for
  // the rest; a length of 0 means no limit, so all 40 are kept and the last key still edits.
  const struct {
    ICaptionControl* field;
    size_t kept;
  } kCases[] = {{limited, 16}, {unlimited, 40}};
  for (const auto& c : kCases) {
    ViewTextEntryRequest request;
    request.maxLength = c.field->GetTextEntryLength();
    ViewTextEntry entry(request);
    ViewTextEntry::KeyResult last = ViewTextEntry::kEdited;
    for (int i = 0; i < 40; ++i) last = entry.Key(kViewSpecialNone, "A");
    EXPECT_EQ(entry.Text().size(), c.kept);
    EXPECT_EQ(last, c.kept < 40 ? ViewTextEntry::kFull : ViewTextEntry::kEdited);
  }
}

// Left, right and double clicks on a value display open neither a text entry nor a menu.
TEST_F(Displays, AReadOnlyDisplayOpensNothing) {
  buildControlDisplay(&plug, gui, 1.0, kControlDisplayName, 10, 10, 100, 16, nullptr, 0, Log());
  IMouseMod left(true), right(false, true);
  gui->OnMouseDown(50, 15, &left);
  gui->OnMouseUp(50, 15, &left);
  gui->OnMouseDown(50, 15, &right);
  gui->OnMouseDblClick(50, 15, &left);
  EXPECT_TRUE(gui->entries.empty());
  EXPECT_TRUE(gui->menus.empty());
}

// Parameters 400, -1 and 1000 are out of range, and the fourth build has no GUI. Each of these is
// refused with one prefixed log line, attaches nothing and leaves no record on the parameter.
TEST_F(Displays, DisplaysWithoutAParameterOrAPlaceAreRefusedAndLogged) {
  const int attached = gui->NControls();
  EXPECT_EQ(buildControlDisplay(&plug, gui, 1.0, 400, 0, 0, 10, 10, nullptr, 0, Log()), nullptr);
  EXPECT_EQ(buildControlDisplay(&plug, gui, 1.0, -1, 0, 0, 10, 10, nullptr, 0, Log()), nullptr);
  EXPECT_EQ(buildNameDisplay(&plug, gui, 1.0, "x", 1000, 0, 0, 10, 10, 0, nullptr, "", Log()), nullptr);
  EXPECT_EQ(buildControlDisplay(&plug, nullptr, 1.0, kControlDisplayName, 0, 0, 10, 10, nullptr, 0, Log()),
            nullptr);
  EXPECT_EQ(gui->NControls(), attached);
  ASSERT_EQ(log.size(), 4u);
  for (const auto& line : log) EXPECT_EQ(line.rfind("CONFIG READER: ", 0), 0u) << line;
  EXPECT_EQ(plug.GetParam(kControlDisplayName)->GetControlAction(), nullptr);
}

}  // namespace

namespace {

// Long texts are cut to their field around "...": a port name anywhere,
// keeping more of the end; a line's text only between whole words. One
// pixel a character.
TEST(FitToWidth, KeepsWhatFitsAndCutsTheMiddleOfTheRest) {
  // One pixel per character, so every width in the table is also a character count.
  const auto measure = [](const std::string& text) { return static_cast<int>(text.size()); };
  // Both fitters share one signature, so a single table can test both of them.
  const auto anywhere = fitTextToWidth, words = fitWordsToWidth;
  const struct {
    decltype(&fitTextToWidth) fit;
    const char *text, *fitted;
    int width;
  } kCases[] = {
      {anywhere, "", "", 0},
      {anywhere, "OFF", "OFF", 3},
      {anywhere, "varno-sim-01:Varno Out", "varno-sim-01:Varno Out", 22},
      {anywhere, "varno-sim-01:Varno Out", "varno-...Varno Out", 18},
      {anywhere, "varno-sim-01:Varno Out", "...ut", 5},
      {anywhere, "varno-sim-01:Varno Out", "...", 2},
      {words, "", "", 0},
      {words, "Imported 3 sounds as a bank", "Imported 3 sounds as a bank", 27},
      // The end of a file name tells it from its neighbours.
      {words, "Strings and Pads for the Winter Tour.vrn", "Strings ...for the Winter Tour.vrn", 34},
      {words, "Strings and Pads for the Winter Tour.vrn", "Strings ...Tour.vrn", 20},
      // A dot that follows a separator begins a word.
      {words, "/home/musician/.local/share/Factory", "/home/...share/Factory", 22},
      // A first and last word too long together: cut as a port name is.
      {words, "varno-sim-01:Varno", "va...Varno", 10},
  };
  // Worked example: the 22-character port name at width 18 keeps 6 leading characters, "...", and
  // 9 trailing characters. At width 2 the result is "..." alone, even though that is wider than 2.
  for (const auto& c : kCases) EXPECT_EQ(c.fit(c.text, c.width, measure), c.fitted) << c.text;
}

}  // namespace
