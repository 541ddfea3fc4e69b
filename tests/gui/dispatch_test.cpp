// Mouse and key dispatch: the capture from a press to its release, double
// clicks, the wheel, keys, hover, and the host's gesture notices.
#include <functional>
#include <thread>

#include "KIT/IModule/ControlLayer.h"
#include "KIT/IModule/ITextControls.h"
#include "tests/gui/gui_fixture.h"

namespace {

// A control that writes down every event it receives.
class RecordingControl : public IControl {
 public:
  // Several controls may share one log, so each entry is prefixed with the control's name and the
  // test can read the order across controls.
  RecordingControl(IModuleBase* plug, IRECT r, int paramIdx, std::vector<std::string>* log, const char* name)
      : IControl(plug, r, paramIdx), mLog(log), mName(name) {}
  void OnMouseDown(int x, int y, IMouseMod*) override { Note("down", x, y); }
  void OnMouseUp(int x, int y, IMouseMod*) override { Note("up", x, y); }
  // Drags are logged by their deltas, not positions. A move from 20,20 to 25,15 is logged as "drag
  // 5,-5".
  void OnMouseDrag(int, int, int dX, int dY, IMouseMod*) override { Note("drag", dX, dY); }
  void OnMouseDblClick(int x, int y, IMouseMod*) override { Note("dbl", x, y); }
  void OnMouseWheel(int, int, IMouseMod*, int d) override { Note("wheel", d, 0); }
  // Returning `takesKeys` lets a test make a control decline a key, so it can see where dispatch
  // goes next.
  bool OnKeyDown(int, int, int key) override {
    Note("key", key, 0);
    return takesKeys;
  }
  void OnMouseOver(int x, int y, IMouseMod*) override { Note("over", x, y); }
  void OnMouseOut() override { Note("out", 0, 0); }
  bool takesKeys = true;

 private:
  // Each entry reads "name event a,b", for example "knob down 20,20". Events with one value log 0
  // as the second.
  void Note(const char* what, int a, int b) {
    mLog->push_back(mName + " " + what + " " + std::to_string(a) + "," + std::to_string(b));
  }
  std::vector<std::string>* mLog;
  std::string mName;
};

}  // namespace

// Three controls lie in a 300x200 area: a background over all of it, a knob at 10..50 bound to
// parameter 7, and a button at 60..90 by 10..30 with no parameter. A press at 20,20 lands on the
// knob, not the background beneath it.
class DispatchTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    background = Attach(new RecordingControl(&plug, IRECT(0, 0, 300, 200), -1, &log, "background"));
    knob = Attach(new RecordingControl(&plug, IRECT(10, 10, 50, 50), 7, &log, "knob"));
    button = Attach(new RecordingControl(&plug, IRECT(60, 10, 90, 30), -1, &log, "button"));
  }
  // Swapping the log out empties it, so each check sees only the events since the previous `Take`.
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(log);
    return taken;
  }

  std::vector<std::string> log;
  RecordingControl* background = nullptr;
  RecordingControl* knob = nullptr;
  RecordingControl* button = nullptr;
  IMouseMod left{true};
};

TEST_F(DispatchTest, APressCapturesTheMouseUntilTheRelease) {
  // After the press, the knob holds the capture: every drag and the release go to it, wherever the
  // pointer is. The release ends the capture and resets the stored mouse position to -1.
  gui->OnMouseDown(20, 20, &left);
  gui->OnMouseDrag(25, 15, &left);
  gui->OnMouseDrag(25, 15, &left);    // no movement: nothing
  gui->OnMouseDrag(200, 150, &left);  // far outside the knob: still the knob
  gui->OnMouseUp(250, 180, &left);    // released over the background
  EXPECT_EQ(Take(), (std::vector<std::string>{"knob down 20,20", "knob drag 5,-5", "knob drag 175,135",
                                              "knob up 250,180"}));
  // Only the knob has a parameter (7), so the press and release become one begin/end gesture pair
  // for it.
  EXPECT_EQ(plug.Gestures(), (std::vector<std::string>{"begin 7", "end 7"}));
  EXPECT_EQ(gui->GetMouseCapture(), nullptr);
  EXPECT_EQ(gui->GetMouseX(), -1);
  // With no capture left, a drag reaches no control at all, not even the background under the
  // point.
  gui->OnMouseDrag(30, 30, &left);
  EXPECT_TRUE(Take().empty()) << "a drag without a capture goes nowhere";
}

// A press that opens a menu: the menu takes the mouse and its release, so
// the gesture ends once the menu closes, with a choice or without one.
TEST_F(DispatchTest, APressThatOpensAMenuEndsItsGestureWhenTheMenuCloses) {
  IText style;
  auto* caption = Attach(new ICaptionControl(&plug, IRECT(100, 100, 200, 120), GuiTestPlug::kWave, &style));
  caption->SetPromptDisabled(false);
  const struct {
    const char* what;
    int choice;
    double value;
  } kCases[] = {{"an entry chosen", 2, 2.0}, {"the menu dismissed", -1, 2.0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    plug.ClearRecords();
    // `choice` is the headless menu's answer, with -1 standing for a dismissed menu.
    gui->choice = c.choice;
    // The whole menu runs inside the press, so the gesture both begins and ends there, and no
    // release is sent afterwards.
    gui->OnMouseDown(150, 110, &left);
    EXPECT_EQ(plug.GetParam(GuiTestPlug::kWave)->Value(), c.value);
    EXPECT_EQ(plug.Gestures(), (std::vector<std::string>{"begin " + std::to_string(GuiTestPlug::kWave),
                                                         "end " + std::to_string(GuiTestPlug::kWave)}));
    EXPECT_EQ(gui->GetMouseCapture(), nullptr);
  }
}

TEST_F(DispatchTest, APressOutsideEveryControlHitsTheBackground) {
  gui->OnMouseDown(200, 100, &left);
  gui->OnMouseDrag(201, 100, &left);
  gui->OnMouseUp(201, 100, &left);
  EXPECT_EQ(Take(), (std::vector<std::string>{"background down 200,100", "background drag 1,0",
                                              "background up 201,100"}));
  EXPECT_TRUE(plug.Gestures().empty()) << "no parameter, no gesture";
  // x=310 lies past the background's right edge at 300, so neither the press nor the release
  // reaches any control.
  gui->OnMouseDown(310, 100, &left);  // beyond the background
  gui->OnMouseUp(310, 100, &left);
  EXPECT_TRUE(Take().empty());
}

// A grayed or hidden control in the GUI's own list is passed over, so both presses fall through to
// the background.
TEST_F(DispatchTest, HiddenAndGrayedListedControlsAreSkipped) {
  button->GrayOut(true);
  gui->OnMouseDown(70, 20, &left);
  knob->Hide(true);
  gui->OnMouseDown(20, 20, &left);
  EXPECT_EQ(Take(), (std::vector<std::string>{"background down 70,20", "background down 20,20"}));
}

TEST_F(DispatchTest, DoubleClicks) {
  // Without the double-as-single flag, the knob still logs "dbl", but the call returns false and
  // takes no capture.
  EXPECT_FALSE(gui->OnMouseDblClick(20, 20, &left));
  EXPECT_EQ(gui->GetMouseCapture(), nullptr);
  // A control that treats a double click as a press takes the capture.
  knob->SetDblAsSingleClick(true);
  // With the flag set, the double click is delivered as a press, returns true and captures. The
  // next drag goes to the knob with a delta of 1,2, and no gesture is reported to the host.
  EXPECT_TRUE(gui->OnMouseDblClick(21, 21, &left));
  gui->OnMouseDrag(22, 23, &left);
  EXPECT_EQ(Take(), (std::vector<std::string>{"knob dbl 20,20", "knob down 21,21", "knob drag 1,2"}));
  EXPECT_TRUE(plug.Gestures().empty()) << "no host notice on the double-click path";
  EXPECT_FALSE(gui->OnMouseDblClick(310, 10, &left));
}

TEST_F(DispatchTest, TheWheelGoesToTheCaptureElseToTheControlUnderThePointer) {
  // With no capture, the wheel goes to the control under the pointer, here the button at 70,20.
  // Once the knob has captured the mouse, the same point sends the wheel to the knob.
  gui->OnMouseWheel(70, 20, &left, 2);
  gui->OnMouseDown(20, 20, &left);
  gui->OnMouseWheel(70, 20, &left, -1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"button wheel 2,0", "knob down 20,20", "knob wheel -1,0"}));
}

TEST_F(DispatchTest, KeysGoToTheCaptureThenTheHitThenTheKeyCatcher) {
  std::vector<std::string> catcherLog;
  // An empty rectangle keeps the catcher out of hit tests, so it can only get keys as the last
  // taker.
  auto* catcher = new RecordingControl(&plug, IRECT(), -1, &catcherLog, "catcher");
  gui->AttachKeyCatcher(catcher);

  EXPECT_TRUE(gui->OnKeyDown(70, 20, KEY_UPARROW));
  button->takesKeys = false;
  // A hit control that declines a key makes the call return false. The key is not passed on to the
  // catcher, whose log gets only the later key.
  EXPECT_FALSE(gui->OnKeyDown(70, 20, KEY_DOWNARROW));
  gui->OnMouseDown(20, 20, &left);
  EXPECT_TRUE(gui->OnKeyDown(70, 20, KEY_SPACE)) << "the capture takes keys wherever the pointer is";
  gui->OnMouseUp(20, 20, &left);
  // The numbers after "key" are the key codes exactly as passed to `OnKeyDown`.
  EXPECT_EQ(Take(), (std::vector<std::string>{"button key 1,0", "button key 2,0", "knob down 20,20",
                                              "knob key 0,0", "knob up 20,20"}));
  // Outside the background only the key catcher is left.
  EXPECT_TRUE(gui->OnKeyDown(310, 20, KEY_ALPHA_A));
  EXPECT_EQ(catcherLog, (std::vector<std::string>{"catcher key 15,0"}));
}

TEST_F(DispatchTest, KeysWithoutAnyTakerAreNotHandled) {
  // No catcher is attached in this fixture and nothing lies at x=310, so the key is reported as
  // unhandled.
  EXPECT_FALSE(gui->OnKeyDown(310, 20, KEY_LEFTARROW));
}

TEST_F(DispatchTest, AVisibleLayerTakesEventsBeforeTheControlBelow) {
  auto* layer = new ControlLayer(1, "pop-over");
  std::vector<std::string> layerLog;
  // The layer's control covers the knob and carries parameter 9, so the gesture pair reports 9,
  // not the knob's 7.
  layer->controls.Add(new RecordingControl(&plug, IRECT(0, 0, 40, 40), 9, &layerLog, "over"));
  gui->AttachLayer(layer);
  layer->Hide(false);
  gui->OnMouseDown(20, 20, &left);
  gui->OnMouseWheel(20, 20, &left, 1);
  gui->OnMouseUp(20, 20, &left);
  gui->OnKeyDown(20, 20, KEY_RIGHTARROW);
  // Press, wheel, release and key all reach the layer's control, and the knob and background log
  // nothing.
  EXPECT_EQ(layerLog,
            (std::vector<std::string>{"over down 20,20", "over wheel 1,0", "over up 20,20", "over key 4,0"}));
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(plug.Gestures(), (std::vector<std::string>{"begin 9", "end 9"}));
}

// A layer another thread showed or hid (as a job's overlay) through work
// handed over: a press, a double click, a wheel notch or a key before the
// next tick meets the layer as it was last asked to be.
TEST_F(DispatchTest, AnEventMeetsALayerAsAnotherThreadLastLeftIt) {
  auto* layer = new ControlLayer(1, "overlay");
  std::vector<std::string> layerLog;
  layer->controls.Add(new RecordingControl(&plug, IRECT(0, 0, 40, 40), -1, &layerLog, "overlay"));
  gui->AttachLayer(layer);
  const struct {
    const char* what;
    std::function<void()> send;
  } kEvents[] = {
      {"press", [&] { gui->OnMouseDown(20, 20, &left), gui->OnMouseUp(20, 20, &left); }},
      {"double click", [&] { gui->OnMouseDblClick(20, 20, &left); }},
      {"wheel", [&] { gui->OnMouseWheel(20, 20, &left, 1); }},
      {"key", [&] { gui->OnKeyDown(20, 20, KEY_RIGHTARROW); }},
  };
  // For each event, the layer is first set on the GUI thread to the opposite of what the other
  // thread then asks for. The test passes only if the handed-over change is already in effect when
  // the event arrives, even though no tick ran after it.
  for (const auto& event : kEvents)
    for (const bool shown : {true, false}) {
      SCOPED_TRACE(std::string(event.what) + (shown ? " after the layer was shown" : " after it was hidden"));
      // `Hide(shown)` hides the layer in the "shown" run, so the other thread's `Hide(!shown)` is
      // what makes it visible.
      layer->Hide(shown);
      Tick();
      // Joining the thread guarantees the work has been handed over before the event is sent.
      std::thread([&] { gui->RunOnGUIThread([&] { layer->Hide(!shown); }); }).join();
      // Both logs are emptied here, so only entries made by this one event are counted.
      layerLog.clear();
      Take();
      event.send();
      EXPECT_EQ(layerLog.empty(), !shown) << "the overlay";
      EXPECT_EQ(Take().empty(), shown) << "the knob below";
    }
}

TEST_F(DispatchTest, HoverIsOffUntilSwitchedOn) {
  // Hover reporting is off at first: the call returns false and no control is told anything.
  EXPECT_FALSE(gui->OnMouseOver(20, 20, &left));
  EXPECT_TRUE(Take().empty());
  gui->SetHandleMouseOver(true);
  EXPECT_TRUE(gui->OnMouseOver(20, 20, &left));
  EXPECT_TRUE(gui->OnMouseOver(70, 20, &left));
  // At x=310 no control is hit.
  EXPECT_TRUE(gui->OnMouseOver(310, 20, &left));  // nothing there: no "out"
  EXPECT_EQ(Take(), (std::vector<std::string>{"knob over 20,20", "button over 70,20", "knob out 0,0"}));
}

TEST_F(DispatchTest, TheLastClickedParameterIsReadOnce) {
  // Looking up the parameter at a point also records it as the last clicked one. The button has no
  // parameter, so its point gives -1.
  EXPECT_EQ(gui->GetParamIdxForPTAutomation(20, 20), 7);
  EXPECT_EQ(gui->GetLastClickedParamForPTAutomation(), 7);
  // The last-clicked parameter is returned once and then cleared to -1.
  EXPECT_EQ(gui->GetLastClickedParamForPTAutomation(), -1);
  EXPECT_EQ(gui->GetParamIdxForPTAutomation(70, 20), -1);
}
