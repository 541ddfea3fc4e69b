// The attribute parsers, the parameter group label and the UI-only switch.
#include "KIT/IModule/ControlLayer.h"
#include "KIT/IModule/IBitmapControls.h"
#include "tests/uiconfig/uiconfig_fixture.h"

namespace {

// Fixture that reads the configuration tables once per test at scale 1.0, with no patch librarian
// and instance 0.
class Attributes : public UIConfigTest {
 protected:
  void SetUp() override {
    UIConfigTest::SetUp();
    manager->readUIConfig(gui.get(), &inside(editor).librarianParts, nullptr, 0,
                          1.0);  // tables filled, no descriptions
    // The read's own log lines are taken here, so each test's logged() checks only see what the
    // test body produced.
    takeLog();
  }
};

// Expected and actual buffers are compared as whole vectors, so one failure shows every slot at
// once.
typedef std::vector<int> Ints;

// Each buffer starts filled with 99, so any slot the parser did not write keeps 99. For example,
// "10, 20 ,30" with count 4 writes 10, 20 and 30, accepting spaces on either side, and leaves the
// fourth slot at 99.
TEST_F(Attributes, GetCSValuesReadsDecimalsAndLeavesTheRestAlone) {
  const struct {
    const char* why;
    const char* text;
    int count;
    Ints values;  // starting from 99 each
  } cases[] = {
      {"fewer numbers than asked for", "10, 20 ,30", 4, {10, 20, 30, 99}},
      {"empty pieces are skipped", ",,5,,7", 2, {5, 7}},
      {"trailing characters are ignored", "12abc", 1, {12}},
      {"a piece that is no number is left alone", "abc,4", 2, {99, 4}},
      {"more numbers than asked for", "1,2,3", 2, {1, 2}},
      {"signs", "-5,+6", 2, {-5, 6}},
      {"a number too large for an int is left alone", "99999999999,1", 2, {99, 1}},
      {"empty text", "", 2, {99, 99}},
  };
  for (const auto& c : cases) {
    // The buffer length equals count in every case; 99 marks the slots getCSValues left untouched.
    Ints values(c.values.size(), 99);
    manager->getCSValues(c.text, values.data(), c.count);
    EXPECT_EQ(c.values, values) << c.why;
  }
}

// getBiDirectLinkValues writes two parameter indices and a number, and uses -1 for anything
// absent. A non-negative instance is added to each found index: kFilterCutoff 39 and
// kFilterResonance 45 become 41 and 47 at instance 2, while instance -1 adds nothing.
TEST_F(Attributes, GetBiDirectLinkValuesResolvesTwoNamesAndAnOptionalNumber) {
  const struct {
    const char* why;
    const char* text;
    int instance;
    Ints link;
  } cases[] = {
      {"one name is no link", "kFilterCutoff", 0, {-1, -1, -1}},
      {"two names and a number", "kFilterCutoff,kFilterResonance,3", 0, {39, 45, 3}},
      {"a fourth piece drops the number", "kFilterCutoff,kFilterResonance,3,4", 0, {39, 45, -1}},
      {"outside a multilayer nothing is shifted", "kFilterCutoff,kFilterResonance,3", -1, {39, 45, 3}},
      {"instance 2 shifts both names", "kFilterCutoff,kFilterResonance,3", 2, {41, 47, 3}},
      {"a third piece that is no number", "kFilterCutoff,kFilterResonance,x", 0, {39, 45, -1}},
      {"an unknown name stays -1 whatever the shift", "kTypo,kFilterResonance", 3, {-1, 48, -1}},
      {"a shift past the last parameter gives -1", "kLibrarianArea,kFilterCutoff", 1, {-1, 40, -1}},
      {"kTimbreLED names no parameter", "kTimbreLED,kFilterCutoff", 0, {-1, 39, -1}},
      {"empty text", "", 0, {-1, -1, -1}},
  };
  for (const auto& c : cases) {
    // Every slot starts at 7 and every expected slot is 39-and-up or -1, so each case shows that
    // all three slots are written, even for empty text.
    Ints link(3, 7);
    manager->getBiDirectLinkValues(c.text, link.data(), c.instance);
    EXPECT_EQ(c.link, link) << c.why;
  }
  // Of all the cases, only the misspelt name leads to this log line.
  EXPECT_TRUE(logged("CONFIG READER: parameter kTypo NOT FOUND!"));
}

// Instance -1 returns the group unchanged, even when it is empty. Instance n gives "Timbre n+1",
// followed by ":" and the group when the group is not empty. For example, instance 2 with "Osc"
// gives "Timbre 3:Osc".
TEST_F(Attributes, GetParamGroupLabelsInstancesAsTimbres) {
  const struct {
    int instance;
    const char* group;
    const char* label;
  } cases[] = {
      {-1, "Filter", "Filter"},   {-1, "", ""}, {0, "", "Timbre 1"}, {0, "Filter", "Timbre 1:Filter"},
      {2, "Osc", "Timbre 3:Osc"},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.label, manager->getParamGroup(c.instance, c.group));
}

// ---- The UI-only switch --------------------------------------------------------

class UIOnlySwitch : public UIConfigTest {};

// The arguments are name, parameter, x, y, image, value, instance, layer and group. The instance
// of 1 shows up as "Timbre 2" in the host group, and the value of 1.0 becomes both the value and
// the default.
TEST_F(UIOnlySwitch, IsAScaledSwitchOfOneFrameBoundToItsParameter) {
  // BTN_CHECKBOX_ID is 30 x 40 in two frames; at scale 2 it is cached at
  // 60 x 80 and one frame is 60 x 40.
  read(2.0);
  ControlLayer layer(3, "page");
  manager->createNoValBoolControl("Clock", kSendMIDIClockInfo, 10, 20, "BTN_CHECKBOX_ID", 1.0, 1, &layer,
                                  "MIDI");
  ASSERT_EQ(1, layer.controls.GetSize());
  auto* control = dynamic_cast<ISwitchControl*>(layer.controls.Get(0));
  ASSERT_NE(nullptr, control);
  // Position (10, 20) scaled by 2 gives (20, 40); adding the 60 x 40 frame gives right 80 and
  // bottom 80.
  EXPECT_EQ(IRECT(20, 40, 80, 80), control->GetRECT());
  EXPECT_EQ(IRECT(20, 40, 80, 80), control->GetTargetRECT());
  EXPECT_EQ(kSendMIDIClockInfo, control->ParamIdx());
  // The bitmap keeps both frames (N is 2), while the rectangle covers only one.
  EXPECT_EQ(2, control->GetBitmap().N);

  const IParam* param = editor->GetParam(kSendMIDIClockInfo);
  EXPECT_STREQ("Clock", param->GetNameForHost());
  EXPECT_STREQ("Timbre 2:MIDI", param->GetParamGroupForHost());
  EXPECT_EQ(1.0, param->Value());
  EXPECT_EQ(1.0, param->GetDefault());
  EXPECT_STREQ("on", param->GetDisplayText(1));
  // Because a layer was passed, the GUI itself holds no control.
  EXPECT_EQ(0, gui->NControls());  // in the layer only
}

// With a null layer the switch is added to the GUI directly. A missing image gives a zero-size
// rectangle at the unscaled position and logs the missing name.
TEST_F(UIOnlySwitch, WithoutALayerGoesToTheGUIAndAnUnknownImageGivesAnEmptySwitch) {
  read();
  manager->createNoValBoolControl("Off", kMIDIFilterToDAWBuffer, 5, 6, "NO_IMAGE", 0.0, -1, nullptr, "");
  ASSERT_EQ(1, gui->NControls());
  EXPECT_EQ(IRECT(5, 6, 5, 6), gui->GetControl(0)->GetRECT());
  EXPECT_EQ(0.0, editor->GetParam(kMIDIFilterToDAWBuffer)->Value());
  EXPECT_TRUE(logged("CONFIG READER: Image NO_IMAGE MISSING!"));
}

// Each of the three indices names no parameter, so no control is built for any of them.
TEST_F(UIOnlySwitch, AnIndexThatNamesNoParameterBuildsNothing) {
  read();
  for (int index : {-1, static_cast<int>(kTimbreLED), 100000})
    manager->createNoValBoolControl("x", index, 0, 0, "", 1.0, -1, nullptr, "");
  EXPECT_EQ(0, gui->NControls());
  EXPECT_TRUE(logged("switch \"x\" names no parameter (198); not built"));
}

}  // namespace
