// The sound-parameter change path of the real editor, observed at a
// loop-back port (no MIDI server needed) that the editor's MIDI output is
// connected to: the messages of each
// mapping kind with the CC line's text, the device channel and device ID,
// repeats, no output, start-up, the synthesizer's own values and the echo
// rule. Each observation ends with a marker message the test sends through
// the same output: what arrived before it is what the change sent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "KIT/IModule/IControl.h"
#include "KIT/IModule/IParam.h"
#include "KIT/IModule/MidiBackEnds.h"
#include "src/ChangeOrigin.h"
#include "src/ControlAction.h"
#include "src/MIDIMessageManager.h"
#include "tests/editor/actions_fixture.h"
#include "tests/support/midi_peer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The client the editor's output is connected to.
std::string PeerName() { return "h17c-" + std::to_string(getpid()); }

// ---- Mapping records ------------------------------------------------------------

struct Record {
  // Stays kActionNone unless a builder below sets a kind.
  int kind = kActionNone;
  // A builder leaves -1 in each controller field its kind does not set.
  int cc = -1, msb = -1, offset = -1, lsb = -1;
  int off = -1, on = -1;
  bool multi = false;
  // One SysEx template per value: value v selects messages[v], and a value past the end sends
  // nothing.
  std::vector<std::vector<int>> messages;
  // For multi records, one sequence per value, and every message of it is sent in order.
  std::vector<std::vector<std::vector<int>>> sequences;
};

Record CC(int cc) {
  Record r;
  r.kind = kActionCC;
  r.cc = cc;
  return r;
}
// From the cases, CCSwitch(80, 10, 90) with value 5 sends controller 80 with 90, because any value
// but 0 counts as on.
Record CCSwitch(int cc, int off, int on) {
  Record r = CC(cc);
  r.kind = kActionCCSwitch;
  r.off = off;
  r.on = on;
  return r;
}
// From the cases, MsbLsb(6, 3, 2, 4) with value 1 sends controller 99 with 3, then 98 with 4, then
// 6 with 1 + 2 = 3.
Record MsbLsb(int cc, int msb, int offset, int lsb) {
  Record r = CC(cc);
  r.kind = kActionMsbLsb;
  r.msb = msb;
  r.offset = offset;
  r.lsb = lsb;
  return r;
}
Record SysEx(int kind, std::vector<std::vector<int>> messages) {
  Record r;
  r.kind = kind;
  r.messages = std::move(messages);
  return r;
}
// A multi record keeps kActionSysEx as its kind; the multi flag makes the action take sequences
// instead of single templates.
Record Multi(std::vector<std::vector<std::vector<int>>> sequences) {
  Record r;
  r.kind = kActionSysEx;
  r.multi = true;
  r.sequences = std::move(sequences);
  return r;
}

// Each call makes a fresh action, so no case inherits a last value from another case that would
// make its own value count as a repeat.
std::unique_ptr<ControlAction> Make(const Record& r) {
  auto action = std::make_unique<ControlAction>(r.kind);
  action->ccNumber = r.cc;
  action->msbValue = r.msb;
  action->valueOffset = r.offset;
  action->lsbControl = r.lsb;
  action->offValue = r.off;
  action->onValue = r.on;
  action->sysex.multi = r.multi;
  for (const auto& m : r.messages) action->sysex.messages.emplace_back(m.begin(), m.end());
  for (const auto& sequence : r.sequences) {
    // An empty sequence is added first and then filled, so sequence indexes stay equal to values.
    action->sysex.multiMessages.emplace_back();
    for (const auto& m : sequence) action->sysex.multiMessages.back().emplace_back(m.begin(), m.end());
  }
  return action;
}

// A parameter message as the templates hold it: no frame, the device place
// 0x58.
std::vector<int> Param(int a, int b, int c, int d) { return {0x3E, 0x0B, 0x58, a, b, c, d, 0x00}; }
// Puts deviceByte in the device place and adds the F0/F7 frame: Framed(Param(0x20, 0x01, 0x01,
// 0x00), 3) gives F0 3E 0B 03 20 01 01 00 00 F7.
Bytes Framed(std::vector<int> body, int deviceByte) {
  body[2] = deviceByte;
  Bytes out{0xF0};
  out.insert(out.end(), body.begin(), body.end());
  out.push_back(0xF7);
  return out;
}

// Prints the messages as bracketed hex, such as [B0 4A 64], or as "nothing" when the list is
// empty, so a failed comparison shows the bytes.
std::string Hex(const std::vector<Bytes>& messages) {
  std::string text;
  char byte[4];
  for (const auto& m : messages) {
    text += "[";
    for (size_t i = 0; i < m.size(); ++i) {
      snprintf(byte, sizeof byte, i ? " %02X" : "%02X", m[i]);
      text += byte;
    }
    text += "]";
  }
  return text.empty() ? "nothing" : text;
}

// Written to a line before a change; a line that still reads it afterwards was not written by that
// change.
constexpr const char* kUntouched = "untouched";

class ChangePathTest : public ActionsTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp opens the editor, so the editor's MIDI uses the same loop-back
    // back end the peer is created on.
    setenv("VIVIVI_MIDI_API", "loopback", 1);
    peer = std::make_unique<MidiPeerIn>(PeerName(), "in", true,
                                        LoopbackMidiBackEnd());  // before the editor lists the ports
    ActionsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // An entry of 0 or less means the peer's port was not found.
    const int entry = OpenMidiOutput(peer->PortName());
    ASSERT_GT(entry, 0) << peer->PortName() << " not among the editor's outputs";
    // Selecting the entry opens the output. Both flags checked next must hold before a change can
    // send, as the no-output and start-up tests show.
    editor->GetParam(kDeviceOutSelection)->Set(entry);
    ASSERT_TRUE(inside(editor).flags.midiOutputOpen);
    ASSERT_TRUE(inside(editor).flags.pluginReady);
    ASSERT_TRUE(Handshake()) << "the editor's output never reached " << peer->PortName();
    // The port's own news comes from the ports' thread once the lock is
    // free and writes the lines: it is let in before the cases write and
    // read them. (A guard against a hang, not a timing goal.)
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls every 5 ms, and Line ticks the editor on each read.
    while (Line(kControlDisplayName) != "MIDI Out" && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(Line(kControlDisplayName), "MIDI Out") << "the output's opening was never shown";
    // The baseline the cases assume: channel setting 1 (status B0), device ID 0 and local control
    // off.
    setChannel(1);
    inside(editor).flags.deviceId = 0;
    inside(editor).flags.localControl = false;
  }
  void TearDown() override {
    ActionsTest::TearDown();
    // The peer is released only after the editor's teardown, so its port outlives the editor's
    // open output.
    peer.reset();
  }

  // A new connection may carry events only after a while (on a MIDI
  // server): markers go out until one arrives.
  bool Handshake() {
    // Up to 200 markers, each waited for 50 ms: about ten seconds in all.
    for (int attempt = 0; attempt < 200; ++attempt) {
      const Bytes probe = nextMarker();
      send(probe);
      // Everything before the marker that arrives is dropped, earlier markers included; the Sent
      // that follows must then come back empty, or stray output would spoil the first observation.
      if (peer->TakeUpTo(probe, nullptr, std::chrono::milliseconds(50))) return Sent().empty();
    }
    return false;
  }
  // 0x7D is the MIDI manufacturer ID for non-commercial use. The counter is cut to 7 bits so the
  // data byte stays below 0x80, and it wraps from 127 to 0.
  Bytes nextMarker() { return {0xF0, 0x7D, static_cast<uint8_t>(++markers & 0x7F), 0xF7}; }
  // Markers take the editor's own SysEx path, the output the change uses, so they arrive after
  // whatever the change sent.
  void send(Bytes bytes) { editor->SendMidiSysex(bytes.data(), static_cast<int>(bytes.size())); }
  // Everything the editor sent since the last call.
  std::vector<Bytes> Sent() {
    // A fresh marker each time, so this call waits for its own marker and not an earlier one.
    const Bytes marker = nextMarker();
    send(marker);
    std::vector<Bytes> before;
    // Waits up to 10 seconds; on a timeout the test fails and whatever was collected is returned.
    EXPECT_TRUE(peer->TakeUpTo(marker, &before, std::chrono::seconds(10))) << "the marker never arrived";
    return before;
  }
  // Channel messages reach the output through the editor's MIDI routing;
  // a tree without it cannot show what the change path sends on them.
  bool ChannelMessagesReachTheOutput() {
    // Controller 127 with value 1 on channel 1, sent through the editor's routing; only that exact
    // single message arriving counts.
    IMidiMsg probe(0, 0xB0, 0x7F, 0x01);
    editor->MIDIOutRoutingSwitch(&probe);
    return Sent() == std::vector<Bytes>{{0xB0, 0x7F, 0x01}};
  }
  // From the cases, settings 0 and 1 both give channel 1 (status B0), 3 gives B2 and 16 gives BF.
  void setChannel(int setting) { editor->GetParam(kGlobalMidiChannel)->Set(setting); }
  // The parameter takes the value before the action handles it, so the action sees the parameter
  // already holding that value.
  void change(ControlAction* action, int index, double value) {
    editor->GetParam(index)->Set(value);
    editor->processControlAction(action, index, value);
  }

  std::unique_ptr<MidiPeerIn> peer;
  int markers = 0;
};

// One observation: a record applied to a parameter at a value, under a channel setting and a
// device ID, with the messages and CC-line text expected.
struct SendCase {
  const char* why;
  Record record;
  int index;
  double value;
  int channelSetting;
  // Read by the SysEx cases only; -1 is an unknown ID, which leaves the template's 0x58 in place.
  int deviceId;
  std::vector<Bytes> expected;
  const char* ccLine;  // kUntouched: the CC line keeps its text
};

// Worked values: semitone 12 sends 12 + 16 = 28, arpeggiator clock 3 sends 4, an odd tune sends
// nothing and leaves the CC line, and channel setting 16 puts the messages on status BF.
const SendCase kChannelCases[] = {
    {"control change", CC(74), kFilterCutoff, 100, 1, 0, {{0xB0, 74, 100}}, "CC|74"},
    {"semitone sends value + 16", CC(36), kOscillator2Semitone, 12, 1, 0, {{0xB0, 36, 28}}, "CC|36"},
    {"arpeggiator clock sends value + 1", CC(105), kArpClock, 3, 1, 0, {{0xB0, 105, 4}}, "CC|105"},
    {"even tune", CC(33), kOscillator1Tune, 8, 1, 0, {{0xB0, 33, 8}}, "CC|33"},
    {"odd tune sends and shows nothing", CC(33), kOscillator1Tune, 7, 1, 0, {}, kUntouched},
    {"switch off", CCSwitch(80, 0, 127), kSustainSwitch, 0, 1, 0, {{0xB0, 80, 0}}, "CC|80"},
    {"switch on", CCSwitch(80, 0, 127), kSustainSwitch, 1, 1, 0, {{0xB0, 80, 127}}, "CC|80"},
    {"switch on for any value but 0",
     CCSwitch(80, 10, 90),
     kSustainSwitch,
     5,
     1,
     0,
     {{0xB0, 80, 90}},
     "CC|80"},
    {"MSB/LSB: 99, 98, then the data controller",
     MsbLsb(6, 1, 0, 5),
     kOscillator2Keytrack,
     40,
     1,
     0,
     {{0xB0, 99, 1}, {0xB0, 98, 5}, {0xB0, 6, 40}},
     "MSB/LSB"},
    {"MSB/LSB adds the offset",
     MsbLsb(6, 3, 2, 4),
     kOscillator2Keytrack,
     1,
     1,
     0,
     {{0xB0, 99, 3}, {0xB0, 98, 4}, {0xB0, 6, 3}},
     "MSB/LSB"},
    {"channel setting 0 is channel 1", CC(74), kFilterCutoff, 1, 0, 0, {{0xB0, 74, 1}}, "CC|74"},
    {"channel setting 16", CC(74), kFilterCutoff, 1, 16, 0, {{0xBF, 74, 1}}, "CC|74"},
    {"channel setting 3",
     MsbLsb(6, 1, 0, 5),
     kOscillator2Keytrack,
     2,
     3,
     0,
     {{0xB2, 99, 1}, {0xB2, 98, 5}, {0xB2, 6, 2}},
     "MSB/LSB"},
};

// Value v selects template v and the device ID goes into byte 2, so a switch at 1 with device 3
// sends the second template with 03 there. Under the value kind, the templates 41 43 00 10 and 41
// 53 01 10 go out with their last two bytes as 7F 7F. The same bytes under the switch kind, or
// with another third byte, go out unchanged.
const SendCase kSysExCases[] = {
    {"switch: the value's template, the device ID in byte 2",
     SysEx(kActionSysExSwitch, {Param(0x20, 0x01, 0x00, 0x00), Param(0x20, 0x01, 0x01, 0x00)}),
     kSustainSwitch,
     1,
     1,
     3,
     {Framed(Param(0x20, 0x01, 0x01, 0x00), 3)},
     "SysEx"},
    {"value: 41 43 0 10 sends 7F 7F",
     SysEx(kActionSysEx, {Param(0x41, 0x43, 0x00, 0x10)}),
     kFilterCutoff,
     0,
     1,
     0,
     {{0xF0, 0x3E, 0x0B, 0x00, 0x41, 0x43, 0x00, 0x7F, 0x7F, 0xF7}},
     "SysEx"},
    {"value: 41 53 1 10 sends 7F 7F",
     SysEx(kActionSysEx, {Param(0x41, 0x53, 0x01, 0x10)}),
     kFilterCutoff,
     0,
     1,
     5,
     {{0xF0, 0x3E, 0x0B, 0x05, 0x41, 0x53, 0x01, 0x7F, 0x7F, 0xF7}},
     "SysEx"},
    {"value: 41 43 2 10 is sent as it stands",
     SysEx(kActionSysEx, {Param(0x41, 0x43, 0x02, 0x10)}),
     kFilterCutoff,
     0,
     1,
     0,
     {Framed(Param(0x41, 0x43, 0x02, 0x10), 0)},
     "SysEx"},
    {"switch: 41 43 0 10 is sent as it stands",
     SysEx(kActionSysExSwitch, {Param(0x41, 0x43, 0x00, 0x10)}),
     kSustainSwitch,
     0,
     1,
     0,
     {Framed(Param(0x41, 0x43, 0x00, 0x10), 0)},
     "SysEx"},
    {"unknown device ID keeps the template's byte",
     SysEx(kActionSysEx, {Param(0x20, 0x01, 0x00, 0x00)}),
     kFilterCutoff,
     0,
     1,
     -1,
     {Framed(Param(0x20, 0x01, 0x00, 0x00), 0x58)},
     "SysEx"},
    {"multi: every message of the value, in order",
     Multi({{Param(0x20, 0x01, 0x00, 0x00)}, {Param(0x20, 0x02, 0x00, 0x01), Param(0x20, 0x03, 0x00, 0x02)}}),
     kFilterCutoff,
     1,
     1,
     7,
     {Framed(Param(0x20, 0x02, 0x00, 0x01), 7), Framed(Param(0x20, 0x03, 0x00, 0x02), 7)},
     "SysEx"},
    {"value past the templates sends nothing",
     SysEx(kActionSysEx, {Param(0x20, 0x01, 0x00, 0x00), Param(0x20, 0x01, 0x01, 0x00)}),
     kFilterCutoff,
     2,
     1,
     0,
     {},
     kUntouched},
    {"value past the sequences sends nothing",
     Multi({{Param(0x20, 0x01, 0x00, 0x00)}}),
     kFilterCutoff,
     1,
     1,
     0,
     {},
     kUntouched},
    {"record made for a link partner, without templates",
     SysEx(kActionSysEx, {}),
     kFilterCutoff,
     0,
     1,
     0,
     {},
     kUntouched},
};

TEST_F(ChangePathTest, SysExKindsSendTheValuesTemplate) {
  for (const SendCase& c : kSysExCases) {
    SCOPED_TRACE(c.why);
    // Each case starts from kUntouched, so a change that writes no line leaves that text to be
    // found.
    SetLine(kControlDisplayCC, kUntouched);
    setChannel(c.channelSetting);
    // Set per case, because the expected messages carry the device ID in byte 2.
    inside(editor).flags.deviceId = c.deviceId;
    auto action = Make(c.record);
    change(action.get(), c.index, c.value);
    const std::vector<Bytes> sent = Sent();
    EXPECT_EQ(sent, c.expected) << Hex(sent);
    EXPECT_EQ(Line(kControlDisplayCC), c.ccLine);
  }
}

TEST_F(ChangePathTest, ControlChangeKindsSendOnTheDeviceChannel) {
  // Without the routing, the channel cases would fail for a reason outside the change path.
  if (!ChannelMessagesReachTheOutput())
    GTEST_SKIP() << "channel messages do not reach the MIDI output in this build";
  for (const SendCase& c : kChannelCases) {
    SCOPED_TRACE(c.why);
    SetLine(kControlDisplayCC, kUntouched);
    setChannel(c.channelSetting);
    auto action = Make(c.record);
    change(action.get(), c.index, c.value);
    const std::vector<Bytes> sent = Sent();
    EXPECT_EQ(sent, c.expected) << Hex(sent);
    EXPECT_EQ(Line(kControlDisplayCC), c.ccLine);
  }
}

// A SysEx value record: its sends need nothing but the output itself.
std::unique_ptr<ControlAction> ThreeValues() {
  // Value 0, 1 or 2 sends the template whose third data byte equals that value.
  return Make(SysEx(kActionSysEx, {Param(0x20, 0x01, 0x00, 0x00), Param(0x20, 0x01, 0x01, 0x00),
                                   Param(0x20, 0x01, 0x02, 0x00)}));
}

TEST_F(ChangePathTest, RepeatedValueSendsNothing) {
  auto action = ThreeValues();
  change(action.get(), kFilterCutoff, 1);
  // Value 1 goes out once, as the second template.
  EXPECT_EQ(Sent().size(), 1u);
  change(action.get(), kFilterCutoff, 1.9);  // the same whole value
  EXPECT_EQ(Sent(), std::vector<Bytes>{});
  // A different whole value is sent again.
  change(action.get(), kFilterCutoff, 2);
  EXPECT_EQ(Sent(), std::vector<Bytes>{Framed(Param(0x20, 0x01, 0x02, 0x00), 0)});
}

TEST_F(ChangePathTest, WithoutAnOutputOnlyTheStatusLineSpeaks) {
  auto action = ThreeValues();
  // With the output flagged closed, the change reaches only the status line.
  inside(editor).flags.midiOutputOpen.standIn(false);
  SetLine(kControlDisplayName, kUntouched);
  SetLine(kControlDisplayCC, kUntouched);
  change(action.get(), kFilterCutoff, 1);
  EXPECT_EQ(Line(kControlDisplayName), "Set MIDI I/O First!");
  // The lines of whatever spoke before go with them.
  EXPECT_EQ(Line(kControlDisplayCC), "");
  EXPECT_EQ(action->lastValue.load(), -1.0) << "the value is handled again once the output is open";

  // Changes to the output, input and channel parameters leave the status line alone even while the
  // output is closed.
  for (int silent : {kDeviceOutSelection, kDeviceInSelection, kGlobalMidiChannel}) {
    SCOPED_TRACE(silent);
    SetLine(kControlDisplayName, kUntouched);
    auto port = ThreeValues();
    editor->processControlAction(port.get(), silent, 1);
    EXPECT_EQ(Line(kControlDisplayName), kUntouched);
  }
  // Nothing reached the peer while the output was flagged closed.
  EXPECT_EQ(Sent(), std::vector<Bytes>{});

  inside(editor).flags.midiOutputOpen.standIn(true);
  // The same value 1 now goes out, because no last value was kept for it.
  change(action.get(), kFilterCutoff, 1);
  EXPECT_EQ(Sent(), std::vector<Bytes>{Framed(Param(0x20, 0x01, 0x01, 0x00), 0)});
}

TEST_F(ChangePathTest, NothingHappensBeforeStartUpHasFinished) {
  auto action = ThreeValues();
  SetLine(kControlDisplayCC, kUntouched);
  // With start-up unfinished, the change sends nothing, writes no line and keeps no last value.
  inside(editor).flags.pluginReady = false;
  change(action.get(), kFilterCutoff, 1);
  inside(editor).flags.pluginReady = true;
  EXPECT_EQ(Sent(), std::vector<Bytes>{});
  EXPECT_EQ(Line(kControlDisplayCC), kUntouched);
  EXPECT_EQ(action->lastValue.load(), -1.0);
}

TEST_F(ChangePathTest, SynthesizersOwnValueMovesAndShowsButIsNotSentBack) {
  // The knob's own action from the description, with its control on the screen.
  ControlAction* knob = editor->GetParam(kFilterCutoff)->GetControlAction();
  ASSERT_NE(knob, nullptr);
  ASSERT_FALSE(knob->controls.empty());
  IControl* control = knob->controls.front();
  const double before = control->GetValue();
  SetLine(kControlDisplayCC, kUntouched);

  {
    // The hardware origin holds only inside the braces; the observation runs outside them.
    const ChangeOriginScope origin(ChangeOriginScope::HardwareChange());
    change(knob, kFilterCutoff, 27);
  }
  EXPECT_EQ(Sent(), std::vector<Bytes>{});
  EXPECT_EQ(Line(kControlDisplayCC), "CC|74");
  // The control follows the parameter's normalized value even though nothing was sent.
  EXPECT_DOUBLE_EQ(control->GetValue(), editor->GetParam(kFilterCutoff)->GetNormalized());
  EXPECT_NE(control->GetValue(), before);

  // The user's change to the same 27 counts as a repeat, because the hardware change already
  // recorded it as the last value.
  change(knob, kFilterCutoff, 27);
  EXPECT_EQ(Sent(), std::vector<Bytes>{}) << "the synthesizer already holds the value";

  auto sysex = ThreeValues();
  {
    const ChangeOriginScope origin(ChangeOriginScope::HardwareChange());
    change(sysex.get(), kFilterCutoff, 2);
  }
  EXPECT_EQ(Sent(), std::vector<Bytes>{});
  EXPECT_EQ(Line(kControlDisplayCC), "SysEx");
  // The action records 2 as its last value although nothing was sent.
  EXPECT_EQ(sysex->lastValue.load(), 2.0);
}

TEST_F(ChangePathTest, ValueBeingAppliedFromTheSynthesizerIsNotEchoedUnderLocalControl) {
  // Fields are applying, local control, sent by the host, and send expected. Only applying under
  // local control without the host's message holds the send back.
  const struct {
    bool applying, local, fromHost, sent;
  } kCases[] = {
      {true, true, false, false},  // the echo rule
      {true, true, true, true},    // the host's message goes on
      {true, false, false, true},  // without local control
      {false, true, false, true},  // not applying a received value
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.applying) + std::to_string(c.local) + std::to_string(c.fromHost));
    auto action = ThreeValues();
    SetLine(kControlDisplayCC, kUntouched);
    inside(editor).flags.localControl = c.local;
    {
      // Built from the applying and host flags, in that order.
      const ChangeOriginScope origin(ChangeOrigin{c.applying, c.fromHost});
      change(action.get(), kFilterCutoff, 1);
    }
    EXPECT_EQ(Sent().size(), c.sent ? 1u : 0u);
    // The CC line reads SysEx whether or not the message was held back.
    EXPECT_EQ(Line(kControlDisplayCC), "SysEx");
  }
}

// The arpeggiator's sync switch has no mapping record of its own, yet what
// it sends follows the rule of every mapped control: it always switches, and
// its controller goes out unless the change's origin holds it back.
TEST_F(ChangePathTest, TheArpSyncSwitchSendsItsControllerUnlessItsOriginHoldsItBack) {
  if (!ChannelMessagesReachTheOutput())
    GTEST_SKIP() << "channel messages do not reach the MIDI output in this build";
  // Tempo 40 and clock 3 fix the expected bytes: switching on sends controller 104 with 40, and
  // switching off sends controller 105 with 3 + 1 = 4.
  editor->GetParam(kArpTempo)->Set(40);
  editor->GetParam(kArpClock)->Set(3);
  // An origin with only the hardware flag set.
  ChangeOrigin hardwarePath;
  hardwarePath.changeFromHardware = true;
  const struct {
    const char* why;
    ChangeOrigin origin;
    bool local, sent;
  } kCases[] = {
      {"the user's own change", ChangeOrigin{}, true, true},
      {"the hardware change path", hardwarePath, false, false},
      {"a received value under local control", ChangeOrigin{true, false}, true, false},
      {"a received value whose message the host sent", ChangeOrigin{true, true}, true, true},
      {"a received value without local control", ChangeOrigin{true, false}, false, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    inside(editor).flags.localControl = c.local;
    // The switch toggles on every trigger, so the expected message depends on its state before
    // this one.
    const bool wasOn = editor->GetParam(kArpSyncIndicator)->Value() == 1;
    {
      const ChangeOriginScope origin(c.origin);
      editor->GetParam(kArpSyncTrigger)->Set(1);
      editor->OnParamChange(kArpSyncTrigger);
    }
    const bool on = editor->GetParam(kArpSyncIndicator)->Value() == 1;
    EXPECT_NE(on, wasOn) << "the switch turns whatever its origin";
    const std::vector<Bytes> expected =
        c.sent ? std::vector<Bytes>{on ? Bytes{0xB0, 104, 40} : Bytes{0xB0, 105, 4}} : std::vector<Bytes>{};
    // Compared as hex text so that a failure prints both lists readably.
    EXPECT_EQ(Hex(Sent()), Hex(expected));
  }
}

}  // namespace
