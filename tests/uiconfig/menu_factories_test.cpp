// The menu field factories: the drop-down menus of the editor's own
// choices (texts, rectangle, colour, prompt, no MIDI) and the
// multi-selection menus of sound parameters (texts, 13-unit field, record
// and reverse lookup).
#include <algorithm>

#include "KIT/IModule/IGraphics.h"
#include "KIT/IModule/ITextControls.h"
#include "src/EditorParams.h"
#include "tests/uiconfig/factory_fixture.h"

namespace {

using MenuFactories = FactoryTest;

// The first of the consecutive parameter indices kParam to kParam + 4 that these tests configure.
constexpr int kParam = 60;

// Collects every display text in index order, so a whole list can be compared at once.
std::vector<std::string> displayTexts(IParam* p) {
  std::vector<std::string> texts;
  for (int k = 0; k < p->GetNDisplayTexts(); ++k) texts.push_back(p->GetDisplayTextAtIdx(k));
  return texts;
}

// Scales position and size separately and truncates each, which can differ from scaling the far
// edge. For example, y 29 and height 13 at scale 1.5 give top 43 and bottom 43 + 19 = 62, whereas
// scaling 42 directly would give 63.
IRECT scaled(int x, int y, int w, int h, double s) {
  const int l = static_cast<int>(x * s), t = static_cast<int>(y * s);
  return IRECT(l, t, l + static_cast<int>(w * s), t + static_cast<int>(h * s));
}

}  // namespace

// Every scale gets a fresh manager and layer. With three texts the parameter's maximum is 2, one
// less than the count; instance 1 adds "Timbre 2" to the group; and the menu's record has kind
// kActionNone.
TEST_F(MenuFactories, DropDownFieldsAtEveryScale) {
  const Values three = {"Low", "Mid", "High"};
  for (const double s : kFactoryScales) {
    SCOPED_TRACE("scale " + std::to_string(s));
    build(s);
    ControlLayer* settings = layer("settings");

    real->createDropDownMenu2("Range", kParam, 10, 20, 80, 15, 1, 0, 3, three, 1, settings, "Setup");
    auto* menu = dynamic_cast<ICaptionControl*>(lastControl(settings));
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(scaled(10, 20, 80, 15, s), menu->GetRECT());
    // The font size is 15 scaled, but never below 13, so small scales clamp to 13.
    EXPECT_EQ(std::max(13, static_cast<int>(15 * s)), menu->GetText()->mSize);
    EXPECT_EQ(IColor(254, 255, 173, 0), menu->GetText()->mColor);
    EXPECT_STREQ("DejaVu Sans Condensed", menu->GetText()->mFont);
    EXPECT_FALSE(menu->GetPromptDisabled());
    EXPECT_STREQ("Range", param(kParam)->GetNameForHost());
    EXPECT_STREQ("Timbre 2:Setup", param(kParam)->GetParamGroupForHost());
    EXPECT_EQ(2.0, param(kParam)->GetMax());
    EXPECT_EQ(1.0, param(kParam)->GetDefault());
    EXPECT_EQ(three, displayTexts(param(kParam)));
    EXPECT_EQ(kActionNone, action(kParam)->kind);

    // Given no list, the plain drop-down gets the single text "----" and a disabled prompt.
    real->createDropDownMenu("Text", kParam + 1, 10, 40, 80, 15, -1, settings, "");
    auto* text = dynamic_cast<ICaptionControl*>(lastControl(settings));
    ASSERT_NE(nullptr, text);
    EXPECT_TRUE(text->GetPromptDisabled());
    EXPECT_EQ(IColor(255, 255, 173, 0), text->GetText()->mColor);
    EXPECT_EQ(std::vector<std::string>{"----"}, displayTexts(param(kParam + 1)));
    // The next build makes a new manager over the same editor parameters, so this round's records
    // must go first.
    releaseControlActions(editor.get());
  }
}

// A list whose size does not match the entry count builds neither a field nor a record, though the
// parameter is still set up.
TEST_F(MenuFactories, DropDownTextsOrNoField) {
  build();
  ControlLayer* settings = layer("settings");
  // A list of the wrong size gives no field (logged); the parameter is set up.
  real->createDropDownMenu2("Range", kParam, 0, 0, 80, 15, 0, 0, 3, {"a", "b"}, -1, settings, "");
  EXPECT_EQ(0, settings->controls.GetSize());
  EXPECT_EQ(nullptr, action(kParam));
  EXPECT_TRUE(logged("has 2 texts for 3 entries"));

  // b2, b3, d1 and d2 are passed to the factory unchanged. In the "numbers" case, b3 of 12 yields
  // twelve texts starting at d1, each two characters wide, even though d2 reaches 16.
  struct Case {
    const char* what;
    int paramIdx, b2, b3, d1, d2, visible;
    Values texts;
    bool white;
    std::vector<std::string> expected;  // empty: no field
    IColor colour;
    bool prompt;
  };
  const IColor orange(255, 255, 173, 0), grey(255, 225, 225, 225), green(255, 66, 240, 100),
      hidden(0, 255, 173, 0);
  const Case cases[] = {
      {"list", kParam + 1, 0, 2, -1, -1, 1, {"x", "y"}, false, {"x", "y"}, orange, true},
      {"numbers",
       kParam + 2,
       0,
       12,
       1,
       16,
       1,
       {},
       true,
       {" 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8", " 9", "10", "11", "12"},
       grey,
       true},
      {"no list and no range", kParam + 3, 0, 3, -1, -1, 1, {}, false, {}, orange, true},
      {"hidden", kParam + 4, 0, 2, 5, 6, 0, {}, false, {" 5", " 6"}, hidden, true},
      {"current bank", kCurrentBank, 0, 3, 1, 3, 1, {}, false, {"P.", "P.", "P."}, green, false},
      {"current patch", kCurrentPatch, 0, 2, 0, 1, 1, {}, true, {" 0", " 1"}, green, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = settings->controls.GetSize();
    // Every case uses the same name, position, size and null group; only the entry and range
    // arguments, visibility, list and white flag vary.
    real->createNoValDropDown("M", c.paramIdx, 0, 0, 40, 12, 0, c.b2, c.b3, c.d1, c.d2, c.visible, c.texts,
                              -1, settings, "", c.white);
    EXPECT_EQ(nullptr, action(c.paramIdx)) << "these menus have no record";
    // An empty expectation means the factory returned without adding any control.
    if (c.expected.empty()) {
      EXPECT_EQ(before, settings->controls.GetSize());
      continue;
    }
    auto* field = dynamic_cast<ICaptionControl*>(lastControl(settings));
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(c.expected, displayTexts(param(c.paramIdx)));
    EXPECT_EQ(c.colour, field->GetText()->mColor);
    EXPECT_EQ(c.prompt, !field->GetPromptDisabled());
  }
}

// The MIDI device selection ignores the layer and is placed on the GUI. Its host name becomes
// "Device Selection" and its group is empty, despite "Setup" and instance 1. The first text is
// "OFF".
TEST_F(MenuFactories, MidiPortChoiceStartsWithOffAndLiesOnTheGui) {
  build();
  ControlLayer* settings = layer("settings");
  real->createMIDIDeviceSelectionControl("MIDI Setup", kParam, 5, 5, 100, 15, 1, -1, settings, "Setup");
  EXPECT_EQ(0, settings->controls.GetSize());
  auto* field = dynamic_cast<ICaptionControl*>(lastControl(nullptr));
  ASSERT_NE(nullptr, field);
  EXPECT_STREQ("Device Selection", param(kParam)->GetNameForHost());
  EXPECT_STREQ("", param(kParam)->GetParamGroupForHost());
  ASSERT_GE(param(kParam)->GetNDisplayTexts(), 1);
  EXPECT_STREQ("OFF", param(kParam)->GetDisplayTextAtIdx(0));
  EXPECT_EQ(IColor(255, 0, 174, 255), field->GetText()->mColor);
}

namespace {

// Chooses which of the three selection factories a case calls, and which lookup table it checks.
enum Kind { kCCMenu, kMsbLsbMenu, kSysExMenu };

struct SelectionCase {
  const char* what;
  Kind kind;
  int instance;
  const char* layer;
  const char* name;
  int channel;
  // Expected in the record; the SysEx row expects -1 for both this and channel.
  int mixerLayer;
};

// In these rows, a non-negative instance adds "[instance + 1] " to the name and sets the channel
// to instance + 1. With instance -1, the mixer layers give channel 1 and mixer layer 1, while a
// missing layer gives channel 0.
const SelectionCase kSelectionCases[] = {
    {"CC menu in a mixer", kCCMenu, -1, "miniMixer", "Shape", 1, 1},
    {"CC menu in instance 1", kCCMenu, 1, "part", "[2] Shape", 2, 0},
    {"CC menu without a layer", kCCMenu, -1, nullptr, "Shape", 0, 0},
    {"MSB/LSB menu", kMsbLsbMenu, 0, "part", "[1] Shape", 1, 0},
    {"MSB/LSB menu in a mixer", kMsbLsbMenu, 0, "multiModeSettingsPage1", "[1] Shape", 1, 1},
    {"SysEx menu", kSysExMenu, 1, "part", "[2] Shape", -1, -1},
};

}  // namespace

// Each case is built fresh at each scale. Four texts with the entry count 4 give a 0 to 3
// parameter in steps of 1. The record's channel and mixer layer are then used as keys to find the
// same field again.
TEST_F(MenuFactories, SelectionFieldsRecordsAndLookupsAtEveryScale) {
  const Values four = {"Saw", "Square", "Triangle", "Sine"};
  for (const double s : kFactoryScales) {
    for (const SelectionCase& c : kSelectionCases) {
      SCOPED_TRACE(std::string(c.what) + " at scale " + std::to_string(s));
      build(s);
      ControlLayer* in = c.layer ? layer(c.layer) : nullptr;
      switch (c.kind) {
        case kCCMenu:
          real->createMultiSelectionCCControl(20, 1, "Shape", kParam, 17, 29, 60, 13, 0, 0, 4, -1, -1, four,
                                              c.instance, in, "Osc");
          break;
        case kMsbLsbMenu:
          // The numbers 1, 40 and 2 among these arguments reappear below as the keys of the
          // MSB/LSB reverse lookup.
          real->createMsbLsbSelectionCCControl(6, 1, 40, 2, 1, "Shape", kParam, 17, 29, 60, 13, 0, 0, 4, -1,
                                               -1, four, c.instance, in, "Osc");
          break;
        case kSysExMenu:
          real->createMultiSelectionSysExControl("Shape", kParam, 17, 29, 60, 13, 0, 0, 4, -1, -1, four, 0, 0,
                                                 0, 8, c.instance, in, "Osc");
          break;
      }
      auto* field = dynamic_cast<ICaptionControl*>(lastControl(in));
      ASSERT_NE(nullptr, field);
      EXPECT_EQ(scaled(17, 29, 60, 13, s), field->GetRECT());
      // As with the drop-down, the text size is the scaled height but at least 13.
      EXPECT_EQ(std::max(13, static_cast<int>(13 * s)), field->GetText()->mSize);
      EXPECT_EQ(IColor(254, 255, 173, 0), field->GetText()->mColor);
      EXPECT_FALSE(field->GetPromptDisabled());
      IParam* p = param(kParam);
      EXPECT_STREQ(c.name, p->GetNameForHost());
      EXPECT_EQ(0.0, p->GetMin());
      EXPECT_EQ(3.0, p->GetMax());
      EXPECT_EQ(1.0, p->GetStep());
      EXPECT_EQ(four, displayTexts(p));

      ControlAction* record = action(kParam);
      ASSERT_NE(nullptr, record);
      EXPECT_EQ(c.channel, record->channel);
      EXPECT_EQ(c.mixerLayer, record->mixerLayer);
      ASSERT_EQ(1u, record->controls.size());
      EXPECT_EQ(field, record->controls[0]);
      switch (c.kind) {
        case kCCMenu:
          EXPECT_EQ(kActionCC, record->kind);
          EXPECT_EQ(field, findCCControl(real->ccControls, c.channel, 20, c.mixerLayer));
          break;
        case kMsbLsbMenu:
          EXPECT_EQ(kActionMsbLsb, record->kind);
          EXPECT_EQ(field, real->nrpnControls.findControl(c.channel, 1, 40, 2, c.mixerLayer));
          break;
        case kSysExMenu:
          EXPECT_EQ(kActionSysEx, record->kind);
          // One message more than the menu has values.
          ASSERT_EQ(5u, record->sysex.messages.size());
          // The fifth message carries 4 at byte 7, the changing byte passed to the factory.
          EXPECT_EQ(4, record->sysex.messages[4][7]);
          EXPECT_EQ(field, real->sysexControls.findControl(0x00, 0x30, 0x02, 0x05, 0));
          break;
      }
      // Released before the next build replaces the manager.
      releaseControlActions(editor.get());
    }
  }
}

// Without a list, the range 1 to 3 gives plain unpadded numbers, unlike the drop-down's
// two-character ones. There are again one more SysEx messages than values: four for three.
TEST_F(MenuFactories, SelectionNumbersOrNothing) {
  build();
  ControlLayer* part = layer("part");
  real->createMultiSelectionSysExControl("S", kParam, 0, 0, 60, 13, 0, 0, 3, 1, 3, {}, 0, 0, 0, 8, -1, part,
                                         "");
  EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), displayTexts(param(kParam)));
  ASSERT_EQ(4u, action(kParam)->sysex.messages.size());
  // Neither a matching list nor a range: no field, no record, no lookup.
  real->createMultiSelectionCCControl(21, 1, "C", kParam + 1, 0, 0, 60, 13, 0, 0, 4, -1, -1, {"a"}, -1, part,
                                      "");
  // The only control in the layer is the SysEx field from the first call.
  EXPECT_EQ(1, part->controls.GetSize());
  EXPECT_EQ(nullptr, action(kParam + 1));
  EXPECT_EQ(nullptr, findCCControl(real->ccControls, 0, 21, 0));
  EXPECT_TRUE(logged("has neither 4 texts nor a number range"));
}
