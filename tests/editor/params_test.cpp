// The user's change handler (OnParamChange) and the hardware change handler
// (OnParamChange2) of the real editor: bank and program stepping, the
// triggers, the MIDI filters and routes, the clock switches, the librarian's
// search, the randomiser and the settings file.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "KIT/IModule/ControlLayer.h"
#include "KIT/IModule/IControl.h"
#include "KIT/IModule/IGraphics.h"
#include "KIT/IModule/IParam.h"
#include "KIT/IModule/MidiBackEnds.h"
#include "KIT/mutex.h"
#include "src/ChangeOrigin.h"
#include "src/ControlAction.h"
#include "src/LibrarianPatch.h"
#include "src/MIDIMessageManager.h"
#include "src/MIDIMessageSysEx.h"
#include "src/PatchLibrarian.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/midi_test_env.h"
#include "tests/editor/params_description.h"
#include "tests/support/midi_peer.h"

namespace {

class ParamsTest : public EditorFixture {
 protected:
  // The editor on the description of this area; banks written before are
  // in its library.
  VivivI* OpenEditorObject() {
    UseDescriptions(kParamsUiDescription, kParamsSysexDescription);
    plug = Open();
    return plug;
  }
  // A parameter set without a handler, its controls following.
  void Set(int index, double value) { plug->setParameterNoHandler(index, value); }
  // A parameter set and handled, as when the user moves its control.
  void Change(int index, double value) {
    Set(index, value);
    plug->OnParamChange(index);
  }
  std::string Line(int displayParam) {
    Tick();
    return DisplayText(displayParam);
  }
  std::string Status() { return Line(kControlDisplayName); }
  // The layer of that name; a test that goes through it asserts it is there.
  ControlLayer* Layer(const char* name) {
    ControlLayer* layer = plug->layerNamed(name);
    EXPECT_NE(layer, nullptr) << name;
    return layer;
  }
  static bool Shown(const ControlLayer* layer) { return layer && layer->visible; }
  std::string SearchText() { return plug->GetParam(kPatchSearchString)->GetDisplayText(0); }
  void Search(const std::string& text) {
    plug->GetParam(kPatchSearchString)->SetDisplayText(0, text.c_str());
    plug->OnParamChange(kPatchSearchString);
  }
  // A layer of numbered zones (ids 0 to count - 1) that the parameter's
  // value switches; the GUI owns it.
  ControlLayer* GiveLayerGroup(int index, int count) {
    auto* group = new ControlLayer(99, "testGroup");
    for (int id = 0; id < count; ++id)
      group->subLayers.Add(new ControlLayer(id, "zone" + std::to_string(id)));
    plug->GetGUI()->AttachLayer(group);
    ControlAction* action = plug->GetParam(index)->GetControlAction();
    EXPECT_NE(action, nullptr) << "parameter " << index << " has no mapping in the description";
    if (action) action->layerGroup = group;
    return group;
  }
  // The id of the one shown zone of a group; -1 for none, -2 for several.
  static int ShownZone(const ControlLayer* group) {
    int shown = -1;
    for (int i = 0; i < group->subLayers.GetSize(); ++i)
      if (group->subLayers.Get(i)->visible) shown = shown == -1 ? group->subLayers.Get(i)->id : -2;
    return shown;
  }

  VivivI* plug = nullptr;
};

// ---- Bank stepping ----------------------------------------------------------------

class BankSteppingTest : public ParamsTest {
 protected:
  void SetUp() override {
    ParamsTest::SetUp();
    for (const char* name : {"Bank A.syx", "Bank B.syx", "Bank C.syx"}) WriteBank(name, 99);
    OpenEditorObject();
    ASSERT_EQ(inside(plug).patchLibrarian->fileBanks.size(), 3u);
  }
};

TEST_F(BankSteppingTest, EachButtonStepsItsListAndWrapsAtBothEnds) {
  struct Case {
    int button, list, openBank, from, to;
  };
  const Case cases[] = {
      {kLibUpperNextBank, kPatchSelectionListUpper, kCurrentOpenPatchBankL, 0, 1},
      {kLibUpperNextBank, kPatchSelectionListUpper, kCurrentOpenPatchBankL, 2, 0},
      {kLibUpperPreviousBank, kPatchSelectionListUpper, kCurrentOpenPatchBankL, 0, 2},
      {kLibUpperPreviousBank, kPatchSelectionListUpper, kCurrentOpenPatchBankL, 2, 1},
      {kLibLowerNextBank, kPatchSelectionListLower, kCurrentOpenPatchBankR, 2, 0},
      {kLibLowerPreviousBank, kPatchSelectionListLower, kCurrentOpenPatchBankR, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("button " + std::to_string(c.button) + " from " + std::to_string(c.from));
    Set(c.list, c.from);
    Change(c.button, 1);
    EXPECT_EQ(Value(c.list), c.to);
    const bool upper = c.list == kPatchSelectionListUpper;
    EXPECT_EQ(
        upper ? inside(plug).patchLibrarian->upperBankIndex : inside(plug).patchLibrarian->lowerBankIndex,
        c.to);
  }
}

TEST_F(BankSteppingTest, TheEditedBankStaysWhileItHasUnsavedChanges) {
  Set(kPatchSelectionListUpper, 1);
  inside(plug).patchLibrarian->upperBankIndex = 1;
  Set(kBankEditUnsaved, 1);
  for (int button : {kLibUpperNextBank, kLibUpperPreviousBank}) {
    Change(button, 1);
    EXPECT_EQ(Value(kPatchSelectionListUpper), 1);
    EXPECT_EQ(inside(plug).patchLibrarian->upperBankIndex, 1);
    // The lines say why, and the button's release leaves them so.
    Change(button, 0);
    EXPECT_EQ(Status(), "Save bank or Discard changes!");
    EXPECT_EQ(Line(kControlDisplayValue),
              inside(plug).patchLibrarian->fileBanks[1]->fileName + " has unsaved changes");
  }
  // The lower list is not being edited: it steps.
  Set(kPatchSelectionListLower, 0);
  Change(kLibLowerNextBank, 1);
  EXPECT_EQ(Value(kPatchSelectionListLower), 1);
}

// The lower list steps through the banks it shows: while it shows the
// category banks, all of them in turn (more than the three file banks).
TEST_F(BankSteppingTest, TheLowerListStepsThroughTheCategoryBanksItShows) {
  Change(kCategorySelection, 1);
  ASSERT_TRUE(inside(plug).flags.lowerShowsCategories);
  const int categories = static_cast<int>(inside(plug).patchLibrarian->categoryBanks.size());
  ASSERT_GT(categories, 3);
  for (int step = 1; step <= categories; ++step) {
    Change(kLibLowerNextBank, 1);
    const int expected = step % categories;
    EXPECT_EQ(Value(kPatchSelectionListLower), expected) << "step " << step;
    EXPECT_EQ(inside(plug).patchLibrarian->lowerBankIndex, expected) << "step " << step;
  }
  Change(kLibLowerPreviousBank, 1);
  EXPECT_EQ(inside(plug).patchLibrarian->lowerBankIndex, categories - 1);
}

TEST_F(BankSteppingTest, ReleasingAButtonStepsNothing) {
  Set(kPatchSelectionListLower, 1);
  Change(kLibLowerNextBank, 0);
  EXPECT_EQ(Value(kPatchSelectionListLower), 1);
}

TEST_F(ParamsTest, AnEmptyLibraryHasNoBankToStepTo) {
  OpenEditorObject();
  ASSERT_TRUE(inside(plug).patchLibrarian->fileBanks.empty());
  Change(kLibLowerNextBank, 1);
  Change(kLibUpperPreviousBank, 1);
  EXPECT_EQ(Value(kPatchSelectionListLower), 0);
  EXPECT_EQ(Value(kPatchSelectionListUpper), 0);
  EXPECT_EQ(inside(plug).patchLibrarian->upperBankIndex, 0);
}

// ---- Triggers -----------------------------------------------------------------------

TEST_F(ParamsTest, TriggersCycleTheirTargetsAndHandleEachValue) {
  OpenEditorObject();
  struct Case {
    int trigger, target;
    std::vector<int> values;  // the target after each press, from 0
  };
  const Case cases[] = {
      {kOscillator1WaveTrigger, kOscillator1Shape, {1, 2, 0, 1}},
      {kOscillator3WaveTrigger, kOscillator3Shape, {1, 2, 0}},
      {kOscillator2KeytrackTrigger, kOscillator2Keytrack, {1, 0, 1}},
      {kLFO1ShapeTrigger, kLFO1Shape, {1, 2, 3, 4, 5, 6, 7, 0}},
      {kEnvelope1TriggerTrigger, kEnvelope1Trigger, {1, 2, 3, 0}},
      {kEnvelope2TriggerTrigger, kEnvelope2Trigger, {1, 2, 3, 0}},
      {kArpModeTrigger, kArpMode, {1, 2, 3, 4, 5, 6, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("trigger " + std::to_string(c.trigger));
    Set(c.target, 0);
    // The target's own handling switches its layer group: the trigger
    // handled the target after setting it.
    ControlLayer* group = GiveLayerGroup(c.target, 8);
    for (int expected : c.values) {
      Change(c.trigger, 1);
      EXPECT_EQ(Value(c.target), expected);
      EXPECT_EQ(ShownZone(group), expected);
    }
  }
}

TEST_F(ParamsTest, ATriggerAtZeroDoesNothing) {
  OpenEditorObject();
  Set(kEnvelope1Trigger, 2);
  ControlLayer* group = GiveLayerGroup(kEnvelope1Trigger, 4);
  Change(kEnvelope1TriggerTrigger, 0);
  EXPECT_EQ(Value(kEnvelope1Trigger), 2);
  EXPECT_EQ(ShownZone(group), -1);
}

// The two triggers of the second oscillator with an indicator of their own:
// each press steps the target, and the indicator shows while the target
// stands at the value it stands for.
struct IndicatorTriggerCase {
  const char* name;
  int trigger, target;
  const char* indicator;
  int from;
  std::vector<std::pair<int, bool>> presses;  // the target and whether the indicator shows, after each press
};

void PrintTo(const IndicatorTriggerCase& c, std::ostream* out) { *out << c.name; }

const IndicatorTriggerCase kIndicatorTriggers[] = {
    {"WaveTriggerShowsCrossModulationOnTheFourthShape",
     kOscillator2WaveTrigger,
     kOscillator2Shape,
     "crossModIndicator",
     2,
     {{3, true}, {0, false}}},
    {"SyncTriggerTogglesSyncAndItsIndicator",
     kOscillator2SyncTrigger,
     kOscillator2Sync,
     "syncIndicator",
     0,
     {{1, true}, {0, false}}},
};

class IndicatorTriggerTest : public ParamsTest, public ::testing::WithParamInterface<IndicatorTriggerCase> {};

TEST_P(IndicatorTriggerTest, EachPressStepsTheTargetAndTheIndicatorFollows) {
  const IndicatorTriggerCase& c = GetParam();
  OpenEditorObject();
  ControlLayer* indicator = Layer(c.indicator);
  Set(c.target, c.from);
  for (size_t press = 0; press < c.presses.size(); ++press) {
    SCOPED_TRACE("press " + std::to_string(press + 1));
    Change(c.trigger, 1);
    EXPECT_EQ(Value(c.target), c.presses[press].first);
    EXPECT_EQ(Shown(indicator), c.presses[press].second);
  }
}

INSTANTIATE_TEST_SUITE_P(TheSecondOscillator, IndicatorTriggerTest, ::testing::ValuesIn(kIndicatorTriggers),
                         [](const ::testing::TestParamInfo<IndicatorTriggerCase>& info) {
                           return std::string(info.param.name);
                         });

// A shape or sync chosen straight (a click on a light or a key, not the
// cycling trigger) keeps its indicator in step, on the sound page only.
TEST_F(ParamsTest, TheCrossModulationAndSyncIndicatorsFollowTheirParameters) {
  OpenEditorObject();
  ControlLayer* crossMod = Layer("crossModIndicator");
  ControlLayer* sync = Layer("syncIndicator");
  Change(kMainTab, 2);
  const struct {
    int param, value;
    ControlLayer* indicator;
    bool shown;
  } kCases[] = {
      {kOscillator2Shape, 3, crossMod, true},
      {kOscillator2Shape, 1, crossMod, false},
      {kOscillator2Sync, 1, sync, true},
      {kOscillator2Sync, 0, sync, false},
  };
  for (const auto& c : kCases) {
    Change(c.param, c.value);
    Tick();
    EXPECT_EQ(Shown(c.indicator), c.shown) << "parameter " << c.param << " at " << c.value;
  }
  // On the librarian page the sound page's indicators stay hidden.
  Change(kMainTab, 1);
  Change(kOscillator2Shape, 3);
  Change(kOscillator2Sync, 1);
  Tick();
  EXPECT_FALSE(Shown(crossMod));
  EXPECT_FALSE(Shown(sync));
}

// While the host's tempo rules, turning the tempo knob would send nothing:
// the knob says so by being grayed (and then takes no gesture).
TEST_F(ParamsTest, TheArpTempoKnobIsGrayedWhileTheHostTempoRules) {
  OpenEditorObject();
  ControlAction* tempo = plug->GetParam(kArpTempo)->GetControlAction();
  ASSERT_NE(tempo, nullptr);
  ASSERT_FALSE(tempo->controls.empty());
  IControl* knob = tempo->controls[0];
  Change(kOverrideTempo, 0);
  Tick();
  EXPECT_FALSE(knob->IsGrayed());
  Change(kOverrideTempo, 1);
  Tick();
  EXPECT_TRUE(knob->IsGrayed());
  Change(kOverrideTempo, 0);
  Tick();
  EXPECT_FALSE(knob->IsGrayed());
  // Set by a recalled project (no handler): the sound page shows the rule.
  Set(kOverrideTempo, 1);
  Change(kMainTab, 2);
  Tick();
  EXPECT_TRUE(knob->IsGrayed());
}

TEST_F(ParamsTest, TheArpSyncTriggerSwitchesTheTempoSourceAndNamesItsController) {
  OpenEditorObject();
  // With an output (without one the status line asks for it, and nothing
  // else stands beside it).
  inside(plug).flags.midiOutputOpen.standIn(true);
  ControlLayer* knob = Layer("arpTempoKnob");
  ControlLayer* syncChoice = Layer("arpTempoSync");
  Set(kArpSyncIndicator, 0);
  Change(kArpSyncTrigger, 1);
  EXPECT_EQ(Value(kArpSyncIndicator), 1);
  EXPECT_FALSE(Shown(knob));
  EXPECT_TRUE(Shown(syncChoice));
  EXPECT_EQ(Line(kControlDisplayCC), "CC|104");
  EXPECT_EQ(Line(kControlDisplayValue), "ON");
  Change(kArpSyncTrigger, 1);
  EXPECT_EQ(Value(kArpSyncIndicator), 0);
  EXPECT_TRUE(Shown(knob));
  EXPECT_FALSE(Shown(syncChoice));
  EXPECT_EQ(Line(kControlDisplayCC), "CC|105");
  EXPECT_EQ(Line(kControlDisplayValue), "OFF") << "the lines say what the switch set";
}

// ---- Indicators ---------------------------------------------------------------------

TEST_F(ParamsTest, SemitonesOnAWholeOctaveLightTheirOscillatorsIndicator) {
  OpenEditorObject();
  struct Case {
    int semitone, value, indicatorValue;
  };
  const Case cases[] = {
      {kOscillator1Semitone, 0, 1},   {kOscillator1Semitone, 36, 1}, {kOscillator1Semitone, 37, 0},
      {kOscillator2Semitone, 24, 1},  {kOscillator2Semitone, 25, 0}, {kOscillator3Semitone, 96, 1},
      {kOscillator3Semitone, 108, 0}, {kOscillator3Semitone, 11, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.semitone) + " at " + std::to_string(c.value));
    Change(c.semitone, c.value);
    EXPECT_EQ(Value(kOscillator1OctaveIndicator + c.semitone), c.indicatorValue);
  }
}

TEST_F(ParamsTest, TheArpeggiatorSwitchLightsItsIndicator) {
  OpenEditorObject();
  Change(kArpOnOff, 127);
  EXPECT_EQ(Value(kArpOnOffIndicator), 1);
  Change(kArpOnOff, 0);
  EXPECT_EQ(Value(kArpOnOffIndicator), 0);
}

// ---- MIDI filters, routes and the clock -----------------------------------------------

// The MIDI switches as the synthesizer meets them: the editor's output
// opened onto a loop-back port of the test's own (no MIDI server needed), a
// host whose transport the test runs and render passes the test makes. Each
// look waits until the editor's jobs have ended, then sends a marker (a mod
// wheel change on channel 16, which the Varno leaves alone) through the same
// output: what arrived before it is all the editor sent.
class AtThePortTest : public MidiEditorTest {
 protected:
  using Bytes = MidiPeerIn::Bytes;

  void SetUp() override {
    if (const char* api = getenv("VIVIVI_MIDI_API")) savedApi = api;
    setenv("VIVIVI_MIDI_API", "loopback", 1);
    // The editor lists the ports once: the synthesizer's exists before.
    synthesizer = std::make_unique<MidiPeerIn>("params-clock-" + std::to_string(getpid()), "in", true,
                                               LoopbackMidiBackEnd());
    MidiEditorTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    editor->getExternalMIDIOutNames();
    ASSERT_GT(OpenOutputForTest(synthesizer->PortName()), 0);
    inside(editor).flags.midiOutputOpen.standIn(true);
    editor->sendToPort = true;
    // A new connection carries events once it is taken in: markers go out
    // until one arrives.
    bool connected = false;
    for (int attempt = 0; attempt < 200 && !connected; ++attempt) {
      const Bytes marker = SendMarker();
      connected = synthesizer->TakeUpTo(marker, nullptr, std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(connected) << "the editor's output never reached " << synthesizer->PortName();
    Arrived();  // markers of the attempts that came late
  }
  void TearDown() override {
    MidiEditorTest::TearDown();
    synthesizer.reset();
    if (savedApi.empty())
      unsetenv("VIVIVI_MIDI_API");
    else
      setenv("VIVIVI_MIDI_API", savedApi.c_str(), 1);
  }

  // A parameter set and handled, as when the user moves its control.
  void Change(int index, double value) {
    setParam(index, value);
    editor->OnParamChange(index);
  }
  // The host's transport starts for a render pass and stops for the next.
  void StartAndStopTheTransport() {
    for (const bool running : {true, false}) {
      editor->transportRunning = running;
      editor->render();
      ASSERT_TRUE(JobsEnded());
    }
  }
  // Waits until the editor's jobs have ended. A clock that never stops is a
  // broken run: it fails at a deadline and the clock is stopped so that the
  // test can end.
  bool JobsEnded() {
    std::promise<void> done;
    std::future<void> ended = done.get_future();
    std::thread waiter([&] {
      inside(editor).midiManager->waitForJobs();
      done.set_value();
    });
    const bool inTime = ended.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!inTime) inside(editor).midiManager->sender->resetContinuousClock(true);
    waiter.join();
    EXPECT_TRUE(inTime) << "a job of the editor still ran";
    return inTime;
  }
  // What reached the synthesizer since the last look, once the jobs ended.
  std::vector<Bytes> Arrived() {
    JobsEnded();
    const Bytes marker = SendMarker();
    std::vector<Bytes> before;
    EXPECT_TRUE(synthesizer->TakeUpTo(marker, &before)) << "the marker never arrived";
    // Markers of earlier attempts are no sends of the editor's.
    before.erase(std::remove_if(before.begin(), before.end(),
                                [](const Bytes& m) { return m.size() == 3 && m[0] == 0xBF && m[1] == 0x01; }),
                 before.end());
    return before;
  }
  static size_t TimingClocks(const std::vector<Bytes>& messages) {
    return static_cast<size_t>(std::count(messages.begin(), messages.end(), Bytes{0xF8}));
  }

  std::unique_ptr<MidiPeerIn> synthesizer;

 private:
  Bytes SendMarker() {
    const Bytes marker = {0xBF, 0x01, static_cast<unsigned char>(++markers & 0x7F)};
    IMidiMsg message(0, marker[0], marker[1], marker[2]);
    editor->SendMidiMsg(&message);
    return marker;
  }
  int markers = 0;
  std::string savedApi;
};

// The clock switches.
class ClockAtThePortTest : public AtThePortTest {};

// The pointer switch lets the host's start and stop reach the synthesizer
// as MIDI start (FA) and stop (FC); off, the transport sends it nothing.
TEST_F(ClockAtThePortTest, ThePointerSwitchLetsTheTransportsStartAndStopReachTheSynthesizer) {
  Change(kMIDIFilterDirectToHardware, 1);  // the clock follows the transport on the direct route
  const struct {
    int pointer;
    std::vector<Bytes> arrived;
  } kRows[] = {
      {1, {{0xFA}, {0xFC}}},
      {0, {}},
      {1, {{0xFA}, {0xFC}}},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE("pointer switch at " + std::to_string(row.pointer));
    Change(kSendMIDIClockPointer, row.pointer);
    StartAndStopTheTransport();
    EXPECT_EQ(Arrived(), row.arrived);
  }
}

// The clock switch starts the timing clocks (F8) at the next render pass and
// stops them for good: none arrives after it went off, however often the
// render pass comes; on again, they start again.
TEST_F(ClockAtThePortTest, TheClockSwitchStartsTheTimingClocksAndStopsThemForGood) {
  setParam(kOverrideTempo, 1);  // the clock at the host's tempo
  editor->render();             // the clock's job, posted before the switch: it sends nothing
  EXPECT_EQ(TimingClocks(Arrived()), 0u);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Change(kSendMIDIClockInfo, 1);
    editor->render();
    EXPECT_TRUE(synthesizer->WaitFor({0xF8})) << "no timing clock reached the synthesizer";
    Change(kSendMIDIClockInfo, 0);
    Arrived();  // the clocks before the stop
    editor->render();
    EXPECT_EQ(TimingClocks(Arrived()), 0u) << "a timing clock after the switch went off";
  }
}

// The MIDI filter switches, the two routes, tracking and local control, as
// the synthesizer and the host meet them: besides the output, the editor's
// input is opened onto the synthesizer's loop-back output port, every pass-
// through switch is on and local control off (so that what comes from the
// synthesizer goes back out). What the host hands in is handed in as the
// host program does, on the test's thread.
class MidiSwitchesAtThePortTest : public AtThePortTest {
 protected:
  void SetUp() override {
    // The editor lists the ports once: the synthesizer's output exists before.
    synthesizerOut = std::make_unique<MidiPeerOut>(
        "params-switches-" + std::to_string(getpid()) + "-" + std::to_string(++clients), "out",
        LoopbackMidiBackEnd());
    AtThePortTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    {
      // Not under the plug-in's lock: the port thread's news of the output
      // opened before takes it.
      const std::vector<std::string> names = editor->getExternalMIDIInNames();
      int index = 0;
      for (size_t i = 1; i < names.size() && index == 0; ++i)
        if (names[i] == synthesizerOut->PortName()) index = static_cast<int>(i);
      ASSERT_GT(index, 0) << "the synthesizer's output is not listed";
      ASSERT_EQ(editor->setExternalMIDIIn(index, names[static_cast<size_t>(index)]), index);
    }
    setParam(kGlobalMidiChannel, 1);
    for (int kind = 0; kind < kNumMidiFilterKinds; ++kind) {
      Change(kMIDIFilterDAWCCPassThrough + kind, 1);
      Change(kMIDIFilterHWCCPassThrough + kind, 1);
    }
    Change(kGlobalLocalControl, 0);
    // The input's connection carries events once it is taken in: markers go
    // in until one comes back out.
    bool connected = false;
    for (int attempt = 0; attempt < 200 && !connected; ++attempt)
      connected = SendInputMarker(kFilterControlChange, std::chrono::milliseconds(50), nullptr);
    ASSERT_TRUE(connected) << "nothing sent into " << synthesizerOut->PortName() << " came back";
    Arrived();  // what the set-up sent, and markers of the attempts that came late
  }
  void TearDown() override {
    AtThePortTest::TearDown();
    synthesizerOut.reset();
  }

  // The host hands a message to the editor.
  void FromHost(const Bytes& bytes) {
    if (bytes[0] == 0xF0) {
      ISysEx sysex(0, bytes.data(), static_cast<int32_t>(bytes.size()));
      editor->ProcessSysEx(&sysex, false);
      return;
    }
    IMidiMsg message(0, bytes[0], bytes.size() > 1 ? bytes[1] : 0, bytes.size() > 2 ? bytes[2] : 0);
    editor->ProcessMidiMsg(&message, false);
  }

  // The synthesizer sends bytes into the editor's input; what came back out
  // at its port once the editor took them. Local control off: a marker
  // after them (a message on channel 16 of a kind other than `avoid`, whose
  // pass-through is on) comes back out once the editor took them, and the
  // editor passes back what it takes in order.
  std::vector<Bytes> EchoedBack(const Bytes& bytes, int avoid) {
    synthesizerOut->Send(bytes);
    std::vector<Bytes> before;
    EXPECT_TRUE(SendInputMarker(avoid, MidiPeerIn::kWait, &before)) << "the marker never came back";
    return before;
  }

  // The synthesizer sends bytes into the editor's input; what the editor
  // sent once it took them, whatever local control says: a cutoff change on
  // channel 16 after them (the synthesizer's controls take any channel)
  // shows on the cutoff once the editor took it.
  std::vector<Bytes> SentAfterTaking(const Bytes& bytes) {
    synthesizerOut->Send(bytes);
    int value = 1 + (++inputMarkers % 120);
    if (value == static_cast<int>(Cutoff())) ++value;
    synthesizerOut->Send({0xBF, kCutoffController, static_cast<unsigned char>(value)});
    const auto deadline = std::chrono::steady_clock::now() + MidiPeerIn::kWait;
    while (Cutoff() != value && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(Cutoff(), value) << "the editor never took the cutoff change";
    std::vector<Bytes> sent = Arrived();
    // The cutoff marker passed back and its control's own send.
    sent.erase(std::remove_if(sent.begin(), sent.end(),
                              [](const Bytes& m) { return m.size() == 3 && m[1] == kCutoffController; }),
               sent.end());
    return sent;
  }

  // The MIDI activity lamp.
  bool LampLit() const { return editor->GetParam(kMIDILed)->Value() > 0.5; }

  static size_t Count(const std::vector<Bytes>& messages, const Bytes& bytes) {
    return static_cast<size_t>(std::count(messages.begin(), messages.end(), bytes));
  }

  static constexpr unsigned char kCutoffController = 74;
  // A SysEx with the Varno's header that the Varno's editor has no use for.
  const Bytes kVarnoSysEx = {0xF0, 0x3E, 0x0B, 0x00, 0x7F, 0xF7};
  std::unique_ptr<MidiPeerOut> synthesizerOut;

 private:
  double Cutoff() const {
    KIT_MutexLock lock(editor->GetMutex());
    return editor->GetParam(kFilterCutoff)->Value();
  }
  // A note off on channel 16 (a pitch bend when notes are what is looked
  // at) into the input; whether it came back out in time, with what came
  // before it in *before (earlier markers left out).
  bool SendInputMarker(int avoid, std::chrono::milliseconds timeout, std::vector<Bytes>* before) {
    const unsigned char value = static_cast<unsigned char>(++inputMarkers & 0x7F);
    const Bytes marker = avoid == kFilterNotes ? Bytes{0xEF, value, 0x00} : Bytes{0x8F, value, 0x00};
    synthesizerOut->Send(marker);
    std::vector<Bytes> got;
    if (!synthesizer->TakeUpTo(marker, &got, timeout)) return false;
    if (before) {
      got.erase(
          std::remove_if(got.begin(), got.end(),
                         [](const Bytes& m) { return m.size() == 3 && (m[0] == 0x8F || m[0] == 0xEF); }),
          got.end());
      *before = got;
    }
    return true;
  }
  int inputMarkers = 0;
  static inline int clients = 0;
};

// The six kinds of channel message alike: each pass-through switch lets its
// kind through and keeps it out once released.
struct ChannelKind {
  const char* name;
  int kind;
  MidiPeerIn::Bytes message;
};
const ChannelKind kChannelKinds[] = {
    {"control change", kFilterControlChange, {0xB0, 74, 9}},
    {"note", kFilterNotes, {0x90, 60, 100}},
    {"pitch bend", kFilterPitchBend, {0xE0, 0, 64}},
    {"poly pressure", kFilterPolyPressure, {0xA0, 60, 30}},
    {"channel pressure", kFilterChannelPressure, {0xD0, 40}},
};

TEST_F(MidiSwitchesAtThePortTest, EachHostPassThroughSwitchLetsItsKindOfTheHostsMidiOnToTheSynthesizer) {
  for (const ChannelKind& row : kChannelKinds) {
    SCOPED_TRACE(row.name);
    Change(kMIDIFilterDAWCCPassThrough + row.kind, 0);
    FromHost(row.message);
    EXPECT_EQ(Count(Arrived(), row.message), 0u) << "passed on with its switch off";
    Change(kMIDIFilterDAWCCPassThrough + row.kind, 1);
    FromHost(row.message);
    EXPECT_EQ(Count(Arrived(), row.message), 1u) << "not passed on once with its switch on";
  }
  // A program change of the host goes on to the synthesizer too; it also
  // asks for the program's sound, which the loop-back never sends (so it
  // comes last, and the request's job is not waited for).
  const Bytes program = {0xC0, 5};
  Change(kMIDIFilterDAWPCPassThrough, 0);
  FromHost(program);
  EXPECT_EQ(Count(Arrived(), program), 0u) << "passed on with its switch off";
  Change(kMIDIFilterDAWPCPassThrough, 1);
  FromHost(program);
  EXPECT_TRUE(synthesizer->WaitFor(program)) << "not passed on with its switch on";
}

TEST_F(MidiSwitchesAtThePortTest, EachDevicePassThroughSwitchLetsItsKindOfTheSynthesizersMidiIn) {
  for (const ChannelKind& row : kChannelKinds) {
    SCOPED_TRACE(row.name);
    Change(kMIDIFilterHWCCPassThrough + row.kind, 0);
    EXPECT_EQ(Count(EchoedBack(row.message, row.kind), row.message), 0u) << "taken in with its switch off";
    Change(kMIDIFilterHWCCPassThrough + row.kind, 1);
    EXPECT_GE(Count(EchoedBack(row.message, row.kind), row.message), 1u) << "not taken in with its switch on";
  }
  // A program change of the synthesizer is not passed back: taken in, it
  // asks the synthesizer for that program's sound (which the loop-back never
  // sends: last).
  const Bytes program = {0xC0, 5};
  Change(kMIDIFilterHWPCPassThrough, 0);
  std::vector<Bytes> sent = EchoedBack(program, kFilterProgramChange);
  for (const Bytes& m : Arrived()) sent.push_back(m);
  EXPECT_TRUE(sent.empty()) << "a program change taken in with its switch off";
  Change(kMIDIFilterHWPCPassThrough, 1);
  synthesizerOut->Send(program);
  const Bytes request = synthesizer->Next();
  ASSERT_GE(request.size(), 3u) << "no sound request after a program change taken in";
  EXPECT_EQ(Bytes(request.begin(), request.begin() + 3), (Bytes{0xF0, 0x3E, 0x0B}));
}

// The Varno's SysEx from either side lights the MIDI lamp only while its
// pass-through switch is on.
TEST_F(MidiSwitchesAtThePortTest, TheSysExPassThroughSwitchesLetTheVarnosSysExLightTheLamp) {
  const struct {
    const char* name;
    int passThrough;
    bool fromSynthesizer;
  } kSources[] = {
      {"host", kMIDIFilterDAWSEPassThrough, false},
      {"synthesizer", kMIDIFilterHWSEPassThrough, true},
  };
  for (const auto& source : kSources) {
    for (const int on : {0, 1, 0}) {
      SCOPED_TRACE(std::string(source.name) + " pass-through at " + std::to_string(on));
      Change(source.passThrough, on);
      inside(editor).putIndicatorOut();
      if (source.fromSynthesizer)
        EchoedBack(kVarnoSysEx, kFilterSysEx);
      else
        FromHost(kVarnoSysEx);
      EXPECT_EQ(LampLit(), on == 1);
    }
  }
}

// Either route sends a message once: the direct one at once, the one through
// the host's buffer at the next render pass. Choosing one releases the other.
TEST_F(MidiSwitchesAtThePortTest, AMessageGoesOutOnceByTheRouteChosen) {
  const Bytes change = {0xB0, 74, 9};
  const struct {
    int route, other;
    bool atTheRenderPass;
  } kRoutes[] = {
      {kMIDIFilterToDAWBuffer, kMIDIFilterDirectToHardware, true},
      {kMIDIFilterDirectToHardware, kMIDIFilterToDAWBuffer, false},
      {kMIDIFilterToDAWBuffer, kMIDIFilterDirectToHardware, true},
  };
  for (const auto& row : kRoutes) {
    SCOPED_TRACE(row.atTheRenderPass ? "through the host's buffer" : "direct");
    setParam(row.other, 1);
    Change(row.route, 1);
    EXPECT_EQ(editor->GetParam(row.other)->Value(), 0.0);
    FromHost(change);
    EXPECT_EQ(Count(Arrived(), change), row.atTheRenderPass ? 0u : 1u) << "before the render pass";
    editor->render();
    EXPECT_EQ(Count(Arrived(), change), row.atTheRenderPass ? 1u : 0u) << "at the render pass";
    editor->render();
    EXPECT_EQ(Count(Arrived(), change), 0u) << "at the render pass after";
  }
}

// Tracking on, the lamp lights for what comes in from the synthesizer;
// off, for what the editor sends on the synthesizer's channel.
TEST_F(MidiSwitchesAtThePortTest, TheLampFollowsTheInputWhileTrackingAndTheOutputOtherwise) {
  const struct {
    int tracking;
    bool litByInput, litByOutput;
  } kRows[] = {{1, true, false}, {0, false, true}, {1, true, false}};
  int cutoff = 40;
  for (const auto& row : kRows) {
    SCOPED_TRACE("tracking at " + std::to_string(row.tracking));
    Change(kMIDIFilterTrackIncomingMIDI, row.tracking);
    inside(editor).putIndicatorOut();
    EchoedBack(kVarnoSysEx, kFilterSysEx);
    EXPECT_EQ(LampLit(), row.litByInput) << "after the synthesizer's SysEx";
    inside(editor).putIndicatorOut();
    Change(kFilterCutoff, ++cutoff);  // the cutoff knob turned: its controller on channel 1
    EXPECT_EQ(Count(Arrived(), {0xB0, kCutoffController, static_cast<unsigned char>(cutoff)}), 1u);
    EXPECT_EQ(LampLit(), row.litByOutput) << "after the editor's send";
  }
}

// The local control switch tells the synthesizer (controller 122 on its
// channel) and, on, keeps what the synthesizer plays from going back to it.
TEST_F(MidiSwitchesAtThePortTest, LocalControlIsSentAndKeepsTheSynthesizersNotesFromComingBack) {
  const Bytes note = {0x90, 60, 100};
  const struct {
    int local;
    Bytes sent;
    bool noteComesBack;
  } kRows[] = {
      {1, {0xB0, 122, 127}, false},
      {0, {0xB0, 122, 0}, true},
      {1, {0xB0, 122, 127}, false},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE("local control at " + std::to_string(row.local));
    Change(kGlobalLocalControl, row.local);
    EXPECT_EQ(Arrived(), std::vector<Bytes>{row.sent});
    EXPECT_EQ(Count(SentAfterTaking(note), note), row.noteComesBack ? 1u : 0u);
  }
}

TEST_F(ParamsTest, TheHostOffsetAndTheArpTempoAreKept) {
  OpenEditorObject();
  Change(kAdjustDAWOffset, 10);
  EXPECT_EQ(inside(plug).flags.audioRouteDelay, 20 + plug->GetBlockSize());

  Set(kOverrideTempo, 0);
  Change(kArpTempo, 40);
  EXPECT_EQ(inside(plug).flags.lastArpTempoIndex, 40);
  Set(kOverrideTempo, 1);
  Change(kArpTempo, 50);
  EXPECT_EQ(inside(plug).flags.lastArpTempoIndex, 40) << "the host's tempo rules";
}

// ---- Program stepping -------------------------------------------------------------

TEST_F(ParamsTest, ProgramsStepAndWrapAtZeroAndNinetyEight) {
  OpenEditorObject();
  struct Case {
    int button, from, to;
  };
  const Case cases[] = {
      {kPatchDown, 0, 98},
      {kPatchUp, 98, 0},
      {kPatchUp, 10, 11},
      {kPatchDown, 10, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.button) + " from " + std::to_string(c.from));
    Set(kCurrentPatch, c.from);
    Change(c.button, 1);
    EXPECT_EQ(Value(kCurrentPatch), c.to);
    EXPECT_EQ(inside(plug).currentProgram, c.to);
  }
}

TEST_F(ParamsTest, ProgramStepsCountFromTheProgramShown) {
  OpenEditorObject();
  inside(plug).currentProgram = 3;
  Set(kCurrentPatch, 50);  // a program change from the synthesizer
  Change(kPatchUp, 1);
  EXPECT_EQ(Value(kCurrentPatch), 51);
}

TEST_F(ParamsTest, ThePartLockAndAReleasedButtonStepNothing) {
  OpenEditorObject();
  Set(kCurrentPatch, 10);
  Set(kPartLock, 1);
  Change(kPatchUp, 1);
  Change(kPatchDown, 1);
  EXPECT_EQ(Value(kCurrentPatch), 10);
  Set(kPartLock, 0);
  Change(kPatchUp, 0);
  Change(kPatchDown, 0);
  EXPECT_EQ(Value(kCurrentPatch), 10);
}

TEST_F(ParamsTest, InLibrarianModeTheSelectedSlotSteps) {
  OpenEditorObject();
  inside(plug).flags.librarianMode = true;
  inside(plug).patchLibrarian->selectedUpperSlot = 98;
  Change(kPatchUp, 1);
  EXPECT_EQ(inside(plug).patchLibrarian->selectedUpperSlot, 0);
  EXPECT_EQ(Value(kCurrentPatch), 0);
  Change(kPatchDown, 1);
  EXPECT_EQ(inside(plug).patchLibrarian->selectedUpperSlot, 98);
  EXPECT_EQ(Value(kCurrentPatch), 98);
}

// ---- The librarian's search --------------------------------------------------------

class SearchTest : public ParamsTest {
 protected:
  void SetUp() override {
    ParamsTest::SetUp();
    WriteBank("Search Bank.syx", 99, 7);
    OpenEditorObject();
    rightPatchMenu = inside(plug).librarianMenuLayers[kMenuRightPatch];
    rightSearchMenu = inside(plug).librarianMenuLayers[kMenuRightSearch];
    ASSERT_NE(rightPatchMenu, nullptr);
    ASSERT_NE(rightSearchMenu, nullptr);
  }
  const PatchFile* FirstResult() const {
    const auto& banks = inside(plug).patchLibrarian->searchBanks;
    return banks.empty() ? nullptr : banks.front();
  }
  ControlLayer* rightPatchMenu = nullptr;
  ControlLayer* rightSearchMenu = nullptr;
};

TEST_F(SearchTest, ASearchWithResultsShowsThemInTheLowerList) {
  Search("P7");
  EXPECT_TRUE(inside(plug).flags.lowerShowsSearch);
  ASSERT_NE(FirstResult(), nullptr);
  EXPECT_EQ(inside(plug).shownSearchText, "P7");
  EXPECT_EQ(SearchText(), "P7");
  EXPECT_TRUE(Shown(rightSearchMenu));
  EXPECT_FALSE(Shown(rightPatchMenu));
}

// The word stays in the field, to be corrected; searched again, it still
// finds nothing.
TEST_F(SearchTest, ASearchWithoutResultsSaysSoAndKeepsTheWord) {
  Search("P7");
  Search("NOTHING LIKE IT");
  EXPECT_EQ(FirstResult(), nullptr) << "the previous result is gone";
  EXPECT_EQ(Status(), "No results - Try another keyword!");
  EXPECT_EQ(Line(kControlDisplayValue), "Tip: Note that letter size matters..");
  EXPECT_EQ(SearchText(), "NOTHING LIKE IT");
  Search("NOTHING LIKE IT");
  EXPECT_EQ(FirstResult(), nullptr);
  EXPECT_EQ(Status(), "No results - Try another keyword!");
}

TEST_F(SearchTest, OneCharacterAsksForMore) {
  Search("P");
  EXPECT_EQ(Status(), "Enter 2 digits or more!");
  EXPECT_EQ(SearchText(), "search...");
  EXPECT_EQ(FirstResult(), nullptr);
}

TEST_F(SearchTest, AnEmptyTextClosesSearchModeQuietly) {
  Search("P7");
  const std::string before = Status();
  Search("");
  EXPECT_FALSE(inside(plug).flags.lowerShowsSearch);
  EXPECT_EQ(SearchText(), "search...");
  EXPECT_EQ(Status(), before);
  EXPECT_TRUE(Shown(rightPatchMenu));
}

// The search button opens the field, empty, and sets search mode; the text
// typed next must still be searched for.
TEST_F(SearchTest, TheTextTypedAfterTheSearchButtonIsSearchedFor) {
  Change(kPatchSearch, 1);
  EXPECT_TRUE(inside(plug).flags.lowerShowsSearch);
  EXPECT_TRUE(Shown(Layer("searchField")));
  EXPECT_FALSE(Shown(Layer("categoryLimit")));
  EXPECT_EQ(SearchText(), "") << "the field opens over its hint";
  ASSERT_EQ(FirstResult(), nullptr);

  Search("P7");
  const PatchFile* result = FirstResult();
  ASSERT_NE(result, nullptr);
  // The same text again keeps the result shown; another one searches anew.
  Search("P7");
  EXPECT_EQ(FirstResult(), result);
  Search("P7 1");
  ASSERT_NE(FirstResult(), nullptr);
  EXPECT_EQ(inside(plug).shownSearchText, "P7 1");
}

// Escape in the field opened empty gives the hint back; a word typed
// before stays.
TEST_F(SearchTest, AFieldLeftEmptyShowsItsHintAgain) {
  Change(kPatchSearch, 1);
  plug->OnTextEntryDropped(kPatchSearchString);
  EXPECT_EQ(SearchText(), "search...");
  Search("NOTHING LIKE IT");
  plug->OnTextEntryDropped(kPatchSearchString);
  EXPECT_EQ(SearchText(), "NOTHING LIKE IT");
}

TEST_F(SearchTest, ReleasingTheSearchButtonLeavesSearchMode) {
  Change(kPatchSearch, 1);
  Search("P7");
  Change(kPatchSearch, 0);
  EXPECT_FALSE(inside(plug).flags.lowerShowsSearch);
  EXPECT_FALSE(Shown(Layer("searchField")));
  EXPECT_TRUE(Shown(Layer("categoryLimit")));
  EXPECT_EQ(SearchText(), "search...");
  // Search mode opened again: the old text is searched for again.
  Change(kPatchSearch, 1);
  Search("P7");
  EXPECT_NE(FirstResult(), nullptr);
}

// ---- Randomiser ----------------------------------------------------------------------

TEST_F(ParamsTest, RandomisingOutsideTheMainTabsDoesNothing) {
  OpenEditorObject();
  Set(kMainTab, 0);
  Change(kRandomize, 1);
  EXPECT_FALSE(inside(plug).flags.readBackPending);
  EXPECT_NE(Status(), "Patch Randomized");
}

TEST_F(ParamsTest, RandomisingKeepsLockedSectionsAndReleasesTheButton) {
  OpenEditorObject();
  Set(kMainTab, 2);
  Set(kSectionLockOsc1, 1);
  Set(kOscillator1Shape, 1);
  Set(kOscillator1Semitone, 17);
  Change(kRandomize, 1);
  ASSERT_TRUE(inside(plug).timedSteps.Drain(20000)) << "the randomised sound's steps never ran";
  EXPECT_TRUE(inside(plug).flags.readBackPending);
  EXPECT_EQ(Status(), "Patch Randomized");
  EXPECT_EQ(Value(kRandomize), 0);
  EXPECT_EQ(Value(kOscillator1Shape), 1);
  EXPECT_EQ(Value(kOscillator1Semitone), 17);
}

// ---- The settings file ------------------------------------------------------------

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(ParamsTest, EachSizeIsWrittenIntoTheSettingsFile) {
  WriteSettings("black\nnormal\nno\nspare one\nspare two\n");
  OpenEditorObject();
  const struct {
    int value;
    const char *text, *shown;
  } sizes[] = {{2, "large", "LARGE"}, {0, "small", "SMALL"}, {1, "normal", "NORMAL"}};
  for (const auto& [value, text, shown] : sizes) {
    SCOPED_TRACE(text);
    Change(kUserInterfaceSize, value);
    const std::vector<std::string> lines = Lines(ReadFile(SettingsPath()));
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "black");
    EXPECT_EQ(lines[1], text);
    EXPECT_EQ(lines[2], "no");
    EXPECT_EQ(lines[3], "spare one");
    EXPECT_EQ(lines[4], "spare two");
    // The window stays as it is: the lines say when the size applies.
    EXPECT_EQ(Status(), std::string("Window size ") + shown);
    EXPECT_EQ(Line(kControlDisplayValue), "Applies when the editor opens again");
  }
  EXPECT_EQ(inside(plug).guiScale, 1.0);
}

// GOT IT names the ports still to be set (no MIDI input is open here; the
// journeys open one).
TEST_F(ParamsTest, LeavingTheFirstRunNoticeIsRememberedAndNamesOnlyThePortsToSet) {
  WriteSettings("normal\nnormal\nno\n\n\n");
  OpenEditorObject();
  const struct {
    bool output;
    const char* status;
  } kCases[] = {{false, "Set MIDI In and MIDI Out"}, {true, "Set MIDI In"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.status);
    inside(plug).flags.midiOutputOpen.standIn(c.output);
    plug->setDisplayText(kControlDisplayName, "");
    Change(kFirstRunExit, 1);
    const std::vector<std::string> lines = Lines(ReadFile(SettingsPath()));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], "yes");
    EXPECT_EQ(Status(), c.status);
  }
}

TEST_F(ParamsTest, WithoutASettingsFileNothingIsWrittenAndTheUserIsTold) {
  OpenEditorObject();
  for (int index : {kUserInterfaceSize, kFirstRunExit}) {
    SCOPED_TRACE(index);
    Change(index, 1);
    EXPECT_EQ(Status(), "VivivI Editor UI.txt MISSING!");
    EXPECT_EQ(Line(kControlDisplayValue), "Contact support");
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
  }
}

// ---- Pages and overlays ------------------------------------------------------------

TEST_F(ParamsTest, OverlaySwitchesShowAndHideTheirLayers) {
  OpenEditorObject();
  struct Case {
    int param, value;
    const char* layer;
    bool shown;
  };
  const Case cases[] = {
      {kViewMIDIFilterSettings, 1, "midiFilterSettings", true},
      {kViewMIDIFilterSettings, 0, "midiFilterSettings", false},
      {kGlobalSettings, 1, "globalSettings", true},
      {kGlobalSettings, 0, "globalSettings", false},
      {kDisplayAboutWindow, 1, "aboutWindow", true},
      {kExitAboutWindow, 1, "aboutWindow", false},
      {kEditPage2Switch, 1, "arpeggiator", true},
      {kEditPage2Switch, 1, "envelopes", false},
      {kEditPage2Switch, 0, "envelopes", true},
      {kEditPage2Switch, 0, "arpeggiator", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.param) + " at " + std::to_string(c.value) + ": " + c.layer);
    Change(c.param, c.value);
    EXPECT_EQ(Shown(Layer(c.layer)), c.shown);
  }
}

TEST_F(ParamsTest, TheLibrarianButtonOpensTheLibrarianAndItsReleaseTheSoundEditor) {
  OpenEditorObject();
  ControlLayer* root = Layer("root");
  ASSERT_NE(root, nullptr);
  Change(kShowLibrarian, 1);
  EXPECT_EQ(Value(kMainTab), 1);
  EXPECT_EQ(root->zoneId.Load(), 1);
  Change(kShowLibrarian, 0);
  EXPECT_EQ(Value(kMainTab), 2);
  EXPECT_EQ(root->zoneId.Load(), 2);
}

TEST_F(ParamsTest, CategoriesReplaceTheFileBanksAndGreyOutTheSearch) {
  OpenEditorObject();
  ControlLayer* categoryMenu = inside(plug).librarianMenuLayers[kMenuRightCategory];
  ControlLayer* patchMenu = inside(plug).librarianMenuLayers[kMenuRightPatch];
  ASSERT_NE(inside(plug).patchSearchControl, nullptr);
  Change(kCategorySelection, 1);
  EXPECT_TRUE(inside(plug).flags.lowerShowsCategories);
  EXPECT_TRUE(Shown(categoryMenu));
  EXPECT_FALSE(Shown(patchMenu));
  EXPECT_TRUE(inside(plug).patchSearchControl->IsGrayed());
  Change(kCategorySelection, 0);
  EXPECT_FALSE(inside(plug).flags.lowerShowsCategories);
  EXPECT_FALSE(Shown(categoryMenu));
  EXPECT_TRUE(Shown(patchMenu));
  EXPECT_FALSE(inside(plug).patchSearchControl->IsGrayed());
}

// ---- Global settings ----------------------------------------------------------------

// Each global setting the user sets joins the values the global dump may
// carry; a device ID the user gives addresses the Varno's SysEx at once.
TEST_F(ParamsTest, AGlobalSettingTheUserSetsIsKnownAndANewDeviceIdIsUsedAtOnce) {
  OpenEditorObject();
  inside(plug).flags.knownGlobalSettings = 0;
  const int settings[] = {kGlobalStartUpProgram, kGlobalMasterTune, kGlobalControlX, kGlobalMidiChannel,
                          kGlobalDeviceID};
  unsigned known = 0;
  for (const int index : settings) {
    SCOPED_TRACE(index);
    EXPECT_NE(inside(plug).flags.knownGlobalSettings, VarnoSysEx::kAllGlobalSettings);
    Change(index, 7);
    known |= VarnoSysEx::globalSettingBit(index);
    EXPECT_EQ(inside(plug).flags.knownGlobalSettings, known);
  }
  EXPECT_EQ(inside(plug).flags.knownGlobalSettings, VarnoSysEx::kAllGlobalSettings);
  EXPECT_EQ(inside(plug).flags.deviceId, 7);
  EXPECT_EQ(Value(kGlobalDeviceID), 7);
  // Another parameter is no global setting.
  inside(plug).flags.knownGlobalSettings = 0;
  Change(kGlobalLocalControl, 0);
  EXPECT_EQ(inside(plug).flags.knownGlobalSettings, 0u);
}

// The panel opened before the Varno's own values arrived says so.
TEST_F(ParamsTest, ThePanelOpenedBeforeTheVarnosValuesArrivedSaysSo) {
  OpenEditorObject();
  const struct {
    unsigned known;
    const char* status;
  } kCases[] = {
      {0, "Not yet read from the Varno"},
      {VarnoSysEx::kAllGlobalSettings & ~1u, "Not yet read from the Varno"},
      {VarnoSysEx::kAllGlobalSettings, "Global Settings"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.known);
    Change(kGlobalSettings, 0);
    // The lines of a control moved before.
    plug->setDisplayText(kControlDisplayName, "Env 1 Trigger");
    plug->setDisplayText(kControlDisplayCC, "CC|59");
    inside(plug).flags.knownGlobalSettings = c.known;
    Change(kGlobalSettings, 1);
    EXPECT_EQ(Status(), c.status);
    EXPECT_EQ(Line(kControlDisplayCC), "");
  }
}

// ---- Requests and sends --------------------------------------------------------------

TEST_F(ParamsTest, NameChangesAndTheSendButtonEndALibrarianRequestAndChooseTheGlobals) {
  OpenEditorObject();
  MIDIMessageManager* manager = inside(plug).midiManager.get();
  for (int index : {kPatchName, kCategoryName}) {
    manager->libraryPatchRequest.requestActive = true;
    inside(plug).flags.suppressGlobalsDump = false;
    plug->OnParamChange(index);
    EXPECT_FALSE(manager->libraryPatchRequest.requestActive);
    EXPECT_TRUE(inside(plug).flags.suppressGlobalsDump);
  }
  manager->libraryPatchRequest.requestActive = true;
  Change(kPushArrangement, 1);
  EXPECT_FALSE(manager->libraryPatchRequest.requestActive);
  EXPECT_FALSE(inside(plug).flags.suppressGlobalsDump);
  EXPECT_TRUE(inside(plug).flags.sendGlobalsWithSound);
}

// Without an output nothing can answer: the switch posts nothing and
// expects nothing, so the Varno's own messages go on moving the controls.
TEST_F(ParamsTest, TheSoundRequestSwitchWithoutAnOutputExpectsNothing) {
  OpenEditorObject();
  MIDIMessageManager* manager = inside(plug).midiManager.get();
  for (int v : {1, 0}) {
    Change(kRequestTempData, v);
    EXPECT_EQ(manager->expected.kind(), ExpectedAnswer::Kind::kNothing) << v;
    EXPECT_EQ(manager->postedJob(manager->dataThread).jobCode, kJobNothing) << v;
  }
}

TEST_F(ParamsTest, TheCancelButtonEndsARunningRequest) {
  OpenEditorObject();
  inside(plug).midiManager->sender->cancelRequested = false;
  Change(kCancelDataRequest, 1);
  EXPECT_TRUE(inside(plug).midiManager->sender->cancelRequested);
}

TEST_F(ParamsTest, TheOutputSetToOffClosesTheOutputAndStopsTheClock) {
  OpenEditorObject();
  inside(plug).midiManager->sender->clockRunning = true;
  Change(kDeviceOutSelection, 0);
  EXPECT_FALSE(inside(plug).flags.midiOutputOpen);
  EXPECT_FALSE(inside(plug).midiManager->sender->clockRunning);
}

// ---- Slot rename ----------------------------------------------------------------------

class RenameTest : public ParamsTest {
 protected:
  void SetUp() override {
    ParamsTest::SetUp();
    WriteBank("Rename Bank.syx", 99, 3);
    OpenEditorObject();
    ASSERT_EQ(inside(plug).patchLibrarian->fileBanks.size(), 1u);
    inside(plug).patchLibrarian->upperBankIndex = 0;
    inside(plug).patchLibrarian->selectedUpperSlot = 5;
    plug->renameClosed = false;
    VivivI::hideLayer(Layer("patchRename"), false);
  }
  void Rename(const char* text) {
    plug->GetParam(kPatchRename)->SetDisplayText(0, text);
    plug->OnParamChange(kPatchRename);
  }
  const LibrarianPatch& Slot(int slot) { return inside(plug).patchLibrarian->fileBanks[0]->patches[slot]; }
};

TEST_F(RenameTest, TheNewNameGoesIntoTheSelectedSlotUpperCasedAndCutToFourteen) {
  Rename("a much longer name than fits");
  EXPECT_EQ(Slot(5).name, "A MUCH LONGER ");
  EXPECT_TRUE(plug->renameClosed);
  EXPECT_FALSE(Shown(Layer("patchRename")));
  EXPECT_NE(Slot(4).name, Slot(5).name);
}

TEST_F(RenameTest, AClosedRenameChangesNoName) {
  const std::string before = Slot(5).name;
  plug->renameClosed = true;
  Rename("other");
  EXPECT_EQ(Slot(5).name, before);
}

TEST_F(RenameTest, WithoutASelectedSlotTheRenameEnds) {
  inside(plug).patchLibrarian->selectedUpperSlot = -1;
  Rename("other");
  EXPECT_TRUE(plug->renameClosed);
  EXPECT_FALSE(Shown(Layer("patchRename")));
  for (int slot = 0; slot < 99; ++slot) EXPECT_NE(Slot(slot).name, "OTHER");
}

// ---- The hardware change path -------------------------------------------------------

TEST_F(ParamsTest, AValueFromTheSynthesizerSwitchesTheLayerGroupOnTheGUIThread) {
  OpenEditorObject();
  ControlLayer* group = GiveLayerGroup(kOscillator1Shape, 3);
  Set(kOscillator1Shape, 2);
  inside(plug).midiManager->expected.expect(ExpectedAnswer::Kind::kSound);
  bool hardwareChangeAfter = true;
  std::thread midiInput([&] {
    plug->OnParamChange2(kOscillator1Shape);
    hardwareChangeAfter = ChangeOrigin::Current().changeFromHardware;
  });
  midiInput.join();
  EXPECT_EQ(ShownZone(group), -1) << "layers change only on the GUI thread";
  EXPECT_TRUE(inside(plug).midiManager->expected.soundAwaited()) << "what is awaited is the request's to end";
  inside(plug).midiManager->expected.clear();
  EXPECT_FALSE(hardwareChangeAfter);
  Tick();
  EXPECT_EQ(ShownZone(group), 2);
  EXPECT_EQ(group->zoneId.Load(), 2);
}

TEST_F(ParamsTest, TheMainTabFromTheSynthesizerSwitchesPagesOnTheGUIThread) {
  OpenEditorObject();
  ControlLayer* root = Layer("root");
  ASSERT_NE(root, nullptr);
  Set(kMainTab, 0);
  std::thread midiInput([&] { plug->OnParamChange2(kMainTab); });
  midiInput.join();
  EXPECT_EQ(root->zoneId.Load(), 2) << "still the page of start-up";
  Tick();
  EXPECT_EQ(root->zoneId.Load(), 0);
  EXPECT_EQ(ShownZone(root), 0);
}

TEST_F(ParamsTest, AValueFromTheSynthesizerOnTheGUIThreadSwitchesAtOnce) {
  OpenEditorObject();
  ControlLayer* group = GiveLayerGroup(kEnvelope2Trigger, 4);
  Set(kEnvelope2Trigger, 3);
  plug->OnParamChange2(kEnvelope2Trigger);
  EXPECT_EQ(ShownZone(group), 3);
}

}  // namespace
