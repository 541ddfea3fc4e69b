// The control action record: its starting values, and how controls bind to
// a parameter's record (first factory creates it, later ones share it and
// set its kind).
#include "KIT/IModule/IControl.h"
#include "KIT/IModule/IParam.h"
#include "src/ControlAction.h"
#include "tests/gui/gui_fixture.h"

namespace {

class ControlActionTest : public ::testing::Test {
 protected:
  // Runs after every test, so each test's records are freed before its plug goes; the release test
  // then calls it a second time, and that second call must do no harm.
  ~ControlActionTest() override { releaseControlActions(&plug); }
  GuiTestPlug plug;
  // Both controls name the same parameter, so the second binding has to find the record the first
  // one created.
  IControl first{&plug, IRECT(0, 0, 10, 10), GuiTestPlug::kFirstPlain};
  IControl second{&plug, IRECT(10, 0, 20, 10), GuiTestPlug::kFirstPlain};
};

// A new record marks every numeric field, and the last value, as unset with -1, and starts with no
// bound controls and empty SysEx lists.
TEST_F(ControlActionTest, NewRecordHoldsTheStartingValues) {
  const ControlAction action(kActionSysEx);
  EXPECT_EQ(action.lastValue.load(), -1.0);
  EXPECT_EQ(action.kind, kActionSysEx);
  // Copies of the nine int fields, so a single expectation covers each one.
  for (int32_t field :
       {action.timbreIndex, action.ccNumber, action.msbValue, action.valueOffset, action.lsbControl,
        action.channel, action.mixerLayer, action.offValue, action.onValue})
    EXPECT_EQ(field, -1);
  EXPECT_TRUE(action.controls.empty());
  EXPECT_EQ(action.link, LinkInfo(-1, -1, -1));
  EXPECT_FALSE(action.sysex.multi);
  EXPECT_TRUE(action.sysex.messages.empty());
  EXPECT_TRUE(action.sysex.multiMessages.empty());
}

TEST_F(ControlActionTest, AParameterHasNoRecordUntilAControlBinds) {
  IParam fresh;
  EXPECT_EQ(fresh.GetControlAction(), nullptr);
  EXPECT_EQ(plug.GetParam(GuiTestPlug::kFirstPlain)->GetControlAction(), nullptr);
}

TEST_F(ControlActionTest, FirstBindingCreatesTheRecordLaterOnesShareItAndSetTheKind) {
  IParam* param = plug.GetParam(GuiTestPlug::kFirstPlain);
  ControlAction* made = bindControlAction(param, &first, kActionCCSwitch);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(param->GetControlAction(), made);
  EXPECT_EQ(made->kind, kActionCCSwitch);
  // These MIDI fields are set by hand so the next binding can show that it keeps them.
  made->ccNumber = 74;
  made->offValue = 0;
  made->onValue = 127;

  // A radio made later for the same parameter: the MIDI fields stay, the kind
  // becomes the radio's, both controls are bound, the first stays first.
  ControlAction* shared = bindControlAction(param, &second, kActionNone);
  // Same pointer: a later binding reuses the record instead of making a second one, and appends
  // its control after the first.
  EXPECT_EQ(shared, made);
  EXPECT_EQ(shared->kind, kActionNone);
  EXPECT_EQ(shared->ccNumber, 74);
  EXPECT_EQ(shared->onValue, 127);
  ASSERT_EQ(shared->controls.size(), 2u);
  EXPECT_EQ(shared->controls[0], &first);
  EXPECT_EQ(shared->controls[1], &second);
}

TEST_F(ControlActionTest, BindingToNoParameterChangesNothing) {
  // With no parameter there is no record to create or return, so the result is null and the
  // fixture has nothing to release.
  EXPECT_EQ(bindControlAction(nullptr, &first, kActionCC), nullptr);
}

TEST_F(ControlActionTest, ReleaseFreesEveryRecordAndClearsTheParameters) {
  bindControlAction(plug.GetParam(0), &first, kActionCC);
  bindControlAction(plug.GetParam(5), &second, kActionSysEx);
  releaseControlActions(&plug);
  EXPECT_EQ(plug.GetParam(0)->GetControlAction(), nullptr);
  EXPECT_EQ(plug.GetParam(5)->GetControlAction(), nullptr);
}

// Changing the original after the copy must leave the copy's bytes alone at both nesting levels,
// so the copy cannot share storage with it.
TEST_F(ControlActionTest, SysexMessagesCopyDeeply) {
  ControlActionSysExMessage original;
  original.multi = true;
  original.messages = {{0x3E, 0x0B}};
  original.multiMessages = {{{1, 2}, {3}}};
  ControlActionSysExMessage copy = original;
  original.messages[0][0] = 0;
  original.multiMessages[0][1][0] = 9;
  EXPECT_TRUE(copy.multi);
  EXPECT_EQ(copy.messages[0][0], 0x3E);
  EXPECT_EQ(copy.multiMessages[0][1][0], 3);
}

}  // namespace
