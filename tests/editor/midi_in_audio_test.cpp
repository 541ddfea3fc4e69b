// Incoming MIDI and SysEx through the editor's gates (filters per source, the
// activity indicator, what reaches the protocol) and the render pass: tempo
// sync, the clock jobs on the transport's edges per route, one all notes off
// after a reset, the indicator's time-out, the read-back of a randomised
// sound and the MIDI out delay text.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "KIT/IModule/IGraphics.h"
#include "KIT/IModule/ITextControls.h"
#include "KIT/winl/winl-time.h"
#include "src/MIDIMessageManager.h"
#include "src/MIDIMessageSender.h"
#include "tests/editor/midi_test_env.h"

namespace {

using Bytes = MidiEditor::Bytes;

// A global dump of the synthesizer: the protocol takes it while the start-up
// enquiry is answered and reports an answer.
const Bytes kGlobalDump = {0xF0, 0x3E, 0x0B, 0x00, 0x08, 0x01, 0x00, 0x20, 0x02, 0x00, 0x00, 0xF7};

// Every test starts from one state: output counted open, the globals awaited, incoming MIDI
// tracked, no transfer hold, every host and device filter off, local control on, the indicator
// dark and the global channel at 1. Each test then changes only the flags it is about.
class MidiIn : public MidiEditorTest {
 protected:
  void SetUp() override {
    MidiEditorTest::SetUp();
    inside(editor).flags.midiOutputOpen.standIn(true);
    // With the globals awaited, a global dump from the device counts as an answer; without this,
    // responseReceived would stay false even for messages that pass every gate.
    expectGlobals();
    inside(editor).flags.trackIncomingMidi = true;
    inside(editor).flags.transferHold = false;
    // All filters are cleared so that, in the SysEx table, only the one filter a case sets can
    // drop a message.
    for (auto& flag : inside(editor).flags.hostFilter) flag = false;
    for (auto& flag : inside(editor).flags.deviceFilter) flag = false;
    inside(editor).flags.localControl = true;
    inside(editor).flags.indicatorLit = 0;
    setParam(kGlobalMidiChannel, 1);
  }
  // The Varno's global settings are awaited (the greeting's enquiry).
  void expectGlobals() { inside(editor).midiManager->expected.expect(ExpectedAnswer::Kind::kGlobals); }
  // fromDevice picks which gates apply: true for the device port (device filter, answers), false
  // for the host (host filter). The ISysEx only points into bytes for the length of the call.
  void sysex(const Bytes& bytes, bool fromDevice) {
    ISysEx message(0, bytes.data(), static_cast<int32_t>(bytes.size()));
    editor->ProcessSysEx(&message, fromDevice);
  }
};

// ==== SysEx ==================================================================

struct SysExCase {
  const char* name;
  bool fromDevice;
  // The four gate settings each case writes into the flags before sending: device filter, host
  // filter, tracking of incoming MIDI, and the transfer hold.
  bool deviceFilter, hostFilter, track, hold;
  Bytes bytes;
  bool lights;   // the activity indicator goes on
  bool answers;  // the protocol took it as an answer
};

// Same length and framing as kGlobalDump, differing only in its third byte. OtherModelStaysDark
// shows that such a message neither lights the indicator nor counts as an answer.
const Bytes kOtherModel = {0xF0, 0x3E, 0x16, 0x00, 0x08, 0x01, 0x00, 0x20, 0x02, 0x00, 0x00, 0xF7};

// The table shows the gates are independent. A host filter drops only host SysEx, so
// HostFilterLeavesDevice still lights and answers. Host SysEx lights the lamp but is never an
// answer. With tracking off the lamp stays dark, yet the protocol still answers. The transfer hold
// drops everything. Messages of one or two bytes do nothing.
TEST_F(MidiIn, SysExPassesTheGatesOfItsSource) {
  const SysExCase cases[] = {
      {"FromDevice", true, false, false, true, false, kGlobalDump, true, true},
      {"DeviceFilterDropsDevice", true, true, false, true, false, kGlobalDump, false, false},
      {"HostFilterLeavesDevice", true, false, true, true, false, kGlobalDump, true, true},
      {"HostFilterDropsHost", false, false, true, true, false, kGlobalDump, false, false},
      {"FromHostLightsButIsNoAnswer", false, false, false, true, false, kGlobalDump, true, false},
      {"NotTrackingStaysDark", true, false, false, false, false, kGlobalDump, false, true},
      {"OtherModelStaysDark", true, false, false, true, false, kOtherModel, false, false},
      {"TransferHoldDropsAll", true, false, false, true, true, kGlobalDump, false, false},
      {"HostTwoBytes", false, false, false, true, false, {0xF0, 0x3E}, false, false},
      {"DeviceOneByte", true, false, false, true, false, {0xF0}, false, false},
  };
  for (const SysExCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case re-arms the expectation and clears the lamp, the answer flag and slotStored, so no
    // case sees what the one before it left behind.
    expectGlobals();
    inside(editor).flags.indicatorLit = 0;
    inside(editor).flags.responseReceived = false;
    inside(editor).midiManager->slotStored = false;
    inside(editor).flags.deviceFilter[kFilterSysEx] = c.deviceFilter;
    inside(editor).flags.hostFilter[kFilterSysEx] = c.hostFilter;
    inside(editor).flags.trackIncomingMidi = c.track;
    inside(editor).flags.transferHold = c.hold;
    sysex(c.bytes, c.fromDevice);
    // Only the value 1 counts as lit.
    EXPECT_EQ(inside(editor).flags.indicatorLit == 1, c.lights);
    EXPECT_EQ(inside(editor).flags.responseReceived.load(), c.answers);
  }
  // A message the editor feeds itself came from no port and no host,
  // whatever it carries.
  inside(editor).flags.indicatorLit = 0;
  // The device filter, hold and tracking are set so feedOwnSysEx would pass every gate if it were
  // taken as coming from the device; the lamp must still stay dark.
  inside(editor).flags.deviceFilter[kFilterSysEx] = false;
  inside(editor).flags.transferHold = false;
  inside(editor).flags.trackIncomingMidi = true;
  Bytes own = kGlobalDump;
  ISysEx message(0, own.data(), static_cast<int32_t>(own.size()));
  editor->feedOwnSysEx(&message);
  EXPECT_EQ(inside(editor).flags.indicatorLit, 0) << "the editor's own message lit the lamp";
}

// A null message and a message with null data but a size of 12 are both dropped before any gate:
// no lamp and no answer.
TEST_F(MidiIn, EmptyAndNullSysExAreIgnored) {
  editor->ProcessSysEx(nullptr, true);
  ISysEx empty(0, nullptr, 12);
  editor->ProcessSysEx(&empty, false);
  EXPECT_EQ(inside(editor).flags.indicatorLit, 0);
  EXPECT_FALSE(inside(editor).flags.responseReceived);
}

// The planted tick count survives the second message. This shows the lighting time is stamped only
// when the lamp goes from dark to lit, not renewed by each message while it is lit.
TEST_F(MidiIn, TwoSysExInARowLightTheIndicatorOnce) {
  sysex(kGlobalDump, true);
  ASSERT_EQ(inside(editor).flags.indicatorLit, 1);
  inside(editor).flags.indicatorLitTicks = 12345;
  sysex(kGlobalDump, true);
  EXPECT_EQ(inside(editor).flags.indicatorLitTicks, 12345u);
}

// ==== Channel messages =======================================================

TEST_F(MidiIn, HostChannelMessagesReachTheProtocolSystemMessagesDoNot) {
  // A host control change on channel 1 leaves unchanged, as exactly three bytes.
  IMidiMsg cc(0, 0xB0, 74, 9);
  editor->ProcessMidiMsg(&cc, false);  // passed on to the synthesizer by the protocol
  EXPECT_EQ(editor->shortMessages(), std::vector<Bytes>({{0xB0, 74, 9}}));

  editor->clearSent();
  // Timing clock, start, stop and song position (F8, FA, FC, F2) and 0x7F, which has no status
  // bit, are each dropped from both sources.
  for (uint8_t status : {0xF8, 0xFA, 0xFC, 0xF2, 0x7F}) {
    IMidiMsg system(0, status, 0, 0);
    editor->ProcessMidiMsg(&system, false);
    editor->ProcessMidiMsg(&system, true);
  }
  EXPECT_TRUE(editor->shortMessages().empty());
}

TEST_F(MidiIn, ChannelMessagesWaitWhileASoundIsOnItsWay) {
  IMidiMsg note(0, 0x90, 60, 100);
  ExpectedAnswer& expected = inside(editor).midiManager->expected;
  // While a sound dump is awaited the note is withheld. After that the transfer hold alone
  // withholds it too, so nothing at all has gone out by the check below.
  expected.expect(ExpectedAnswer::Kind::kSound);
  editor->ProcessMidiMsg(&note, false);
  expected.clear();
  inside(editor).flags.transferHold = true;
  editor->ProcessMidiMsg(&note, false);
  EXPECT_TRUE(editor->shortMessages().empty());
  // SysEx still passes while the sound dump is awaited.
  inside(editor).flags.transferHold = false;
  expected.expect(ExpectedAnswer::Kind::kSound);
  // The expected sound does not stop SysEx: the global dump still lights the lamp.
  sysex(kGlobalDump, true);
  EXPECT_EQ(inside(editor).flags.indicatorLit, 1);
  // Once the wait is over, the messages pass again.
  expected.clear();
  inside(editor).flags.midiOutputOpen.standIn(true);
  editor->ProcessMidiMsg(&note, false);
  EXPECT_FALSE(editor->shortMessages().empty());
}

// With local control on, a device message is not echoed back out; once local control is off it is
// sent on unchanged.
TEST_F(MidiIn, DeviceMessagesGoBackOutOnlyWithoutLocalControl) {
  IMidiMsg cc(0, 0xB0, 74, 9);
  editor->ProcessMidiMsg(&cc, true);
  EXPECT_TRUE(editor->shortMessages().empty());
  inside(editor).flags.localControl = false;
  editor->ProcessMidiMsg(&cc, true);
  EXPECT_EQ(editor->shortMessages(), std::vector<Bytes>({{0xB0, 74, 9}}));
}

// ==== The render pass ========================================================

class Render : public MidiEditorTest {
 protected:
  void SetUp() override {
    MidiEditorTest::SetUp();
    inside(editor).flags.midiOutputOpen.standIn(true);
    // Each render test starts on the direct route, where the transport edges post clock jobs. The
    // audio-thread route is switched on per test.
    inside(editor).flags.routeMidiThroughAudioThread = false;
    inside(editor).flags.clockLoopStarted = true;  // the running clock's own test posts it
    inside(editor).flags.sendClockPointer = true;
    // The sender's sleeps are made empty so posted jobs finish at once and waitForJobs does not
    // stall.
    inside(editor).midiManager->sender->setSleepFunction([](int) {});
    setParam(kGlobalMidiChannel, 1);
    // Tempo sync is off unless a test turns it on, so the host tempo leaves the arp tempo alone.
    setParam(kOverrideTempo, 0);
  }
  // Waits for the manager's jobs to finish, then returns the code of the job recorded as posted on
  // that thread. kJobNothing means none was posted.
  int postedOn(Poco::Thread& thread) {
    inside(editor).midiManager->waitForJobs();
    return inside(editor).midiManager->postedJob(thread).jobCode;
  }
  int allNotesOffCount() {
    int count = 0;
    // A comparison that holds adds 1. Only CC 123 with value 0 on channel 1 counts as all notes
    // off.
    for (const Bytes& msg : editor->shortMessages()) count += msg == Bytes{0xB0, 123, 0};
    return count;
  }
};

// Both points fit "host tempo minus 65": 120 gives 55 and 130 gives 65. The tempo is truncated, so
// 120.9 counts as an unchanged 120.
TEST_F(Render, TempoSyncSetsTheArpTempoOncePerHostTempo) {
  IParam* arpTempo = editor->GetParam(kArpTempo);
  ASSERT_NE(arpTempo, nullptr);
  // The range is widened to 0 to 127 so that 55 and 65 are not clamped by a narrower range.
  if (arpTempo->GetMax() < 127) arpTempo->InitInt("Tempo", 0, 0, 127);
  setParam(kOverrideTempo, 1);
  editor->hostTempo = 120.0;
  editor->render();
  EXPECT_EQ(arpTempo->Value(), 55);

  // An unchanged tempo (120.9 truncates to 120) does nothing.
  arpTempo->Set(3);
  editor->hostTempo = 120.9;
  editor->render();
  EXPECT_EQ(arpTempo->Value(), 3);

  editor->hostTempo = 130.0;
  editor->render();
  EXPECT_EQ(arpTempo->Value(), 65);

  // Without the override the host tempo is not followed.
  setParam(kOverrideTempo, 0);
  editor->hostTempo = 100.0;
  editor->render();
  EXPECT_EQ(arpTempo->Value(), 65);
}

// Only edges post jobs: the rising edge starts the clock and the falling edge stops it. The raw
// output is then exactly one start byte (0xFA) and one stop byte (0xFC).
TEST_F(Render, DirectRouteStartsAndStopsTheClockOnTransportEdges) {
  editor->transportRunning = true;
  editor->render();
  EXPECT_EQ(postedOn(inside(editor).midiManager->transportThread), kJobStartClock);
  editor->render();  // still running: no second start
  editor->transportRunning = false;
  editor->render();
  EXPECT_EQ(postedOn(inside(editor).midiManager->transportThread), kJobStopClock);
  EXPECT_EQ(editor->rawMessages(), std::vector<Bytes>({{0xFA}, {0xFC}}));
  EXPECT_FALSE(inside(editor).flags.transportWasRunning);
}

// On the audio-thread route the transport state is still followed, but no clock job is posted and
// no raw bytes leave.
TEST_F(Render, AudioThreadRouteFollowsTheTransportWithoutClockJobs) {
  inside(editor).flags.routeMidiThroughAudioThread = true;
  editor->transportRunning = true;
  editor->render();
  EXPECT_TRUE(inside(editor).flags.transportWasRunning);
  editor->transportRunning = false;
  editor->render();
  EXPECT_FALSE(inside(editor).flags.transportWasRunning);
  EXPECT_EQ(postedOn(inside(editor).midiManager->transportThread), kJobNothing);
  EXPECT_TRUE(editor->rawMessages().empty());
}

// With the output closed even the transport edge is not recorded, so transportWasRunning stays
// false.
TEST_F(Render, NothingHappensWithoutAnOutput) {
  inside(editor).flags.midiOutputOpen.standIn(false);
  editor->transportRunning = true;
  editor->render();
  EXPECT_FALSE(inside(editor).flags.transportWasRunning);
  EXPECT_EQ(postedOn(inside(editor).midiManager->transportThread), kJobNothing);
}

// Reset owes exactly one all notes off, sent on the first pass while the transport is stopped and
// not repeated on later passes. While the transport runs, it is held back until the transport
// stops.
TEST_F(Render, ResetOwesOneAllNotesOffSentAtTheFirstStoppedPass) {
  editor->Reset();
  editor->clearSent();
  editor->render();
  editor->render();
  EXPECT_EQ(allNotesOffCount(), 1);

  // While the transport runs it waits for the stop.
  editor->clearSent();
  editor->transportRunning = true;
  editor->render();  // the start of the transport
  editor->Reset();
  editor->render();
  EXPECT_EQ(allNotesOffCount(), 0);
  editor->transportRunning = false;
  editor->render();
  editor->render();
  EXPECT_EQ(allNotesOffCount(), 1);
}

// On the audio-thread route the owed all notes off goes through midiQueue. It is sent once, and
// three passes leave the queue empty.
TEST_F(Render, RoutedAllNotesOffAfterResetLeavesThroughTheQueue) {
  inside(editor).flags.routeMidiThroughAudioThread = true;
  editor->Reset();
  editor->clearSent();
  for (int pass = 0; pass < 3; ++pass) editor->render();
  EXPECT_EQ(allNotesOffCount(), 1);
  EXPECT_TRUE(inside(editor).midiQueue.Empty());
}

// A message queued on the audio-thread route is discarded, not sent, once the route is switched to
// direct before the pass.
TEST_F(Render, DirectRouteDropsWhatIsLeftInTheQueue) {
  inside(editor).flags.routeMidiThroughAudioThread = true;
  IMidiMsg msg(0, 0xB0, 7, 100);
  editor->MIDIOutRoutingSwitch(&msg);
  inside(editor).flags.routeMidiThroughAudioThread = false;
  editor->render();
  EXPECT_TRUE(editor->shortMessages().empty());
  EXPECT_TRUE(inside(editor).midiQueue.Empty());
}

TEST_F(Render, QueuedMessagesWaitWhileNoOutputIsOpen) {
  inside(editor).flags.routeMidiThroughAudioThread = true;
  // With no delay, a single pass is enough to reach the queued message.
  inside(editor).flags.audioRouteDelay = 0;  // a pass still covers one frame
  IMidiMsg msg(0, 0xB0, 7, 100);
  editor->MIDIOutRoutingSwitch(&msg);
  inside(editor).flags.midiOutputOpen.standIn(false);
  editor->render();
  // The message stays queued while the output is closed, and leaves on the first pass after the
  // output is open again.
  EXPECT_EQ(inside(editor).midiQueue.ToDo(), 1);
  inside(editor).flags.midiOutputOpen.standIn(true);
  editor->render();
  EXPECT_EQ(editor->shortMessages(), std::vector<Bytes>({{0xB0, 7, 100}}));
}

// GetTickCount counts milliseconds. The lit check runs only if the pass came within 90 ms, short
// of the 100 ms time-out, so a slow machine does not fail it. Backdating the lighting by 101 ms
// puts it past the time-out.
TEST_F(Render, TheIndicatorStaysLitAHundredMillisecondsThenGoesOut) {
  if (!editor->GetGUI()) GTEST_SKIP() << "the editor has no GUI";
  inside(editor).flags.indicatorLit = 1;
  const uint32_t litAt = GetTickCount();
  inside(editor).flags.indicatorLitTicks = litAt;
  editor->render();
  // Seen only when the render call came soon enough after the lighting.
  if (GetTickCount() - litAt < 90) {
    EXPECT_EQ(inside(editor).flags.indicatorLit, 1);
  }

  inside(editor).flags.indicatorLitTicks = GetTickCount() - 101;
  editor->render();
  EXPECT_EQ(inside(editor).flags.indicatorLit, 0);
}

// With clockLoopStarted cleared, one pass posts the continuous clock and sets the flag.
// resetContinuousClock(true) ends the loop so that waitForJobs can return.
TEST_F(Render, TheRunningClockIsPostedOnceAndAgainWhenReArmed) {
  inside(editor).flags.clockLoopStarted = false;
  editor->render();
  EXPECT_TRUE(inside(editor).flags.clockLoopStarted);
  inside(editor).midiManager->sender->resetContinuousClock(true);  // ends the loop
  EXPECT_EQ(postedOn(inside(editor).midiManager->clockThread), kJobContinuousClock);
}

// Without a MIDI input the sound cannot be read back: nothing is asked.
TEST_F(Render, ARandomisedSoundIsReadBackWhenTheDataThreadIsFreeAndTheVarnoCanBeHeard) {
  // The pending read-back is cleared in both cases, but the arrangement request is posted on the
  // data thread only when MIDI IN is open.
  for (const bool input : {false, true}) {
    SCOPED_TRACE(input ? "MIDI IN open" : "MIDI IN closed");
    editor->inputOpen = input;
    inside(editor).flags.readBackPending = true;
    editor->render();
    inside(editor).midiManager->waitForJobs();
    EXPECT_FALSE(inside(editor).flags.readBackPending);
    EXPECT_EQ(postedOn(inside(editor).midiManager->dataThread),
              input ? kJobActiveArrangementRequest : kJobNothing);
  }
}

// ==== The MIDI out delay =====================================================

TEST(DelayText, ShowsTheMillisecondsOfAPassAndTheBlockSize) {
  // Milliseconds are truncated from frames over sample rate: 512/44100 is 11.6, giving 11;
  // 512/48000 is 10.67, giving 10; 1152/48000 is exactly 24; 1/44100 gives 0. The text shows the
  // block size, not the frames. A zero or negative rate gives an empty string.
  const struct {
    double sampleRate;
    int frames;
    int blockSize;
    const char* text;
  } cases[] = {{44100.0, 512, 512, "11ms|512bfr"},
               {48000.0, 512, 512, "10ms|512bfr"},
               {48000.0, 1024 + 128, 128, "24ms|128bfr"},
               {44100.0, 1, 64, "0ms|64bfr"},
               {0.0, 512, 512, ""},
               {-48000.0, 512, 512, ""}};
  for (const auto& c : cases)
    EXPECT_EQ(VivivI::midiOutDelayText(c.sampleRate, c.frames, c.blockSize), c.text)
        << c.sampleRate << " Hz, " << c.frames << " frames";
}

// The display lines the render pass and Reset write, on a window of the
// test's own that holds them.
class Displays : public Render {
 protected:
  // Each display is bound to one of the display parameters that the render pass and Reset write.
  const char* UiDescription() const override {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<uiconfig>
  <display name="Status" paramId="kControlDisplayName" bounds="10,10,200,12" displaySize="3,9"/>
  <display name="Value" paramId="kControlDisplayValue" bounds="10,30,200,12" displaySize="3,9"/>
  <display name="CC" paramId="kControlDisplayCC" bounds="10,50,200,12" displaySize="3,9"/>
  <display name="Category" paramId="kControlDisplayCategory" bounds="10,70,200,12" displaySize="3,9"/>
  <display name="Delay" paramId="kControlDisplayMIDIOutDelay" bounds="10,90,200,12" displaySize="3,9"/>
</uiconfig>)";
  }
  // Returns "" when the editor has no GUI, and "<no display>" when no text control is bound to the
  // index.
  std::string shown(int index) {
    if (!editor->GetGUI()) return "";
    IRECT area;
    editor->GetGUI()->IsDirty(&area);  // a GUI tick: waiting texts reach the controls
    ITextControl* display = dynamic_cast<ITextControl*>(editor->firstControlOf(index));
    if (!display) return "<no display>";
    KIT_String text;
    display->GetTextCopy(&text);
    return text.Get();
  }
};

// What the render pass and Reset write into the log.
class RenderLog : public Displays {
 protected:
  // Turns on log capture so that LogLines holds what the editor writes.
  bool WithLog() const override { return true; }
  // The log's lines that begin with topic, in order.
  std::vector<std::string> linesOf(const std::string& topic) const {
    std::vector<std::string> found;
    for (const std::string& line : LogLines())
      if (line.rfind(topic, 0) == 0) found.push_back(line);
    return found;
  }
};

// Three passes at one steady tempo log exactly two lines: out of sync once, then synced at 120.
// The arp tempo is set to 55 as in the unlogged test.
TEST_F(RenderLog, TempoSyncLogsTheChangeOnceAndThenTheTempo) {
  IParam* arpTempo = editor->GetParam(kArpTempo);
  ASSERT_NE(arpTempo, nullptr);
  if (arpTempo->GetMax() < 127) arpTempo->InitInt("Tempo", 0, 0, 127);
  setParam(kOverrideTempo, 1);
  editor->hostTempo = 120.0;
  editor->render();
  editor->render();
  editor->render();
  EXPECT_EQ(linesOf("PROCESSOR: "), std::vector<std::string>({"PROCESSOR: Host tempo is out of sync!",
                                                              "PROCESSOR: Host tempo synced to 120BPM"}));
  EXPECT_EQ(arpTempo->Value(), 55);
}

// Each Reset logs two lines: the sample rate, then the plug-in line. A whole rate prints without
// decimals, while 44100.5 keeps its fraction.
TEST_F(RenderLog, ResetLogsTheSampleRateAndTheVersionAndShowsTheBuildDate) {
  const size_t before = linesOf("RESET: ").size();
  editor->SetSampleRate(48000.0);
  editor->Reset();
  editor->SetSampleRate(44100.5);
  editor->Reset();
  const std::vector<std::string> lines = linesOf("RESET: ");
  ASSERT_EQ(lines.size(), before + 4);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
            std::vector<std::string>({"RESET: Host sample rate 48000Hz", "RESET: plug-in v1.1.5",
                                      "RESET: Host sample rate 44100.5Hz", "RESET: plug-in v1.1.5"}));
  EXPECT_EQ(shown(kControlDisplayValue), "v1.1.5 10-Oct-2020");
}

// A pass of 512 frames shows 11 ms at 44.1 kHz and 10 ms at 48 kHz, each with the 512-frame block
// size.
TEST_F(Displays, MidiOutDelayAt44And48Kilohertz) {
  inside(editor).flags.routeMidiThroughAudioThread = true;
  editor->SetBlockSize(512);
  inside(editor).flags.audioRouteDelay = 512;
  for (const auto& [rate, text] :
       {std::pair<double, const char*>{44100.0, "11ms|512bfr"}, {48000.0, "10ms|512bfr"}}) {
    editor->SetSampleRate(rate);
    editor->Reset();
    editor->render(512);
    EXPECT_EQ(shown(kControlDisplayMIDIOutDelay), text) << rate;
  }
}

// During a transfer hold, Reset leaves the displays as they were, so the planted "CC 74" remains.
// Otherwise it writes the editor's name, its version line, category "NONE" and "---" for the CC.
TEST_F(Displays, ResetShowsTheEditorAndItsVersionUnlessASoundIsOnItsWay) {
  editor->setDisplayText(kControlDisplayCC, "CC 74");
  inside(editor).flags.transferHold = true;
  editor->Reset();
  EXPECT_EQ(shown(kControlDisplayCC), "CC 74");

  inside(editor).flags.transferHold = false;
  editor->Reset();
  EXPECT_EQ(shown(kControlDisplayName), "Tarnwel VivivI Plug-in");
  EXPECT_EQ(shown(kControlDisplayValue), "v1.1.5");
  EXPECT_EQ(shown(kControlDisplayCategory), "NONE");
  EXPECT_EQ(shown(kControlDisplayCC), "---");
}

}  // namespace
