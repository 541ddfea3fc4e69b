// The send contract of a control action: the message table (which bytes a
// change becomes, by kind and parameter), then the rules around it:
// deduplication and its reset after a dump, no output, start-up, no echo
// from the hardware path, and the bound controls following the value.
#include <atomic>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "KIT/IModule/IControl.h"
#include "src/ControlActionSend.h"
#include "src/EditorParams.h"
#include "tests/gui/gui_fixture.h"

namespace {

using Bytes = std::vector<int>;

// Each message as its bytes: a control change as status, controller, data.
std::vector<Bytes> BytesOf(const std::vector<ControlActionMessage>& messages) {
  // Messages are flattened to ints so that SysEx and control change can sit in one vector and be
  // compared alike: a SysEx keeps all its bytes, and a control change becomes exactly three.
  std::vector<Bytes> out;
  for (const auto& m : messages) {
    // isSysEx decides which member is read; the other member of the message is ignored.
    if (m.isSysEx)
      out.emplace_back(m.sysex.begin(), m.sysex.end());
    else
      out.push_back({m.controlChange.mStatus, m.controlChange.mData1, m.controlChange.mData2});
  }
  return out;
}

// Both sides of every table comparison pass through this, so a failure shows readable bytes:
// {{0xB0, 74, 64}} becomes "[B0 4A 40]", and each message is wrapped in its own brackets.
std::string Hex(const std::vector<Bytes>& messages) {
  std::string text;
  char byte[4];
  for (const auto& m : messages) {
    text += "[";
    for (size_t i = 0; i < m.size(); ++i) {
      // The first byte has no leading space. Masking with 0xFF keeps any int to two hex digits, so
      // -1 prints as FF, and the four-byte buffer holds a space, two digits and the terminator.
      snprintf(byte, sizeof byte, i ? " %02X" : "%02X", m[i] & 0xFF);
      text += byte;
    }
    text += "]";
  }
  // An empty list prints as "nothing" rather than an empty string, so a row that expects no
  // message reads clearly in a failure.
  return text.empty() ? "nothing" : text;
}

// A record of each kind, as the factories fill it.
struct Record {
  // Fields a helper does not name stay -1: CC fills only the controller, and MsbLsb fills all four
  // numbers. The plain int kind lets rows like Record{4, 74} use a kind that has no named
  // constant.
  explicit Record(int kind, int cc = -1, int msb = -1, int offset = -1, int lsb = -1)
      : kind(kind), ccNumber(cc), msbValue(msb), valueOffset(offset), lsbControl(lsb) {}
  int kind;
  int ccNumber, msbValue, valueOffset, lsbControl;
  // Only Switch sets these. Every other record passes -1 on to the action.
  int offValue = -1, onValue = -1;
  // multi marks that multiMessages, one sequence per value, is the list in use. Fill copies both
  // lists whatever multi says.
  bool multi = false;
  std::vector<Bytes> messages;
  std::vector<std::vector<Bytes>> multiMessages;
};

// Brace initialisation calls the explicit constructor, and the remaining numbers keep their -1
// defaults.
Record CC(int cc) { return Record{kActionCC, cc}; }
Record Switch(int cc, int off, int on) {
  Record r{kActionCCSwitch, cc};
  r.offValue = off;
  r.onValue = on;
  return r;
}
Record MsbLsb(int cc, int msb, int offset, int lsb) {
  Record r{kActionMsbLsb, cc, msb, offset, lsb};
  return r;
}
// kind is a parameter so one helper serves both kActionSysEx and kActionSysExSwitch. The templates
// are picked by value, as the rows show: value 1 sends the second entry.
Record SysEx(int kind, std::vector<Bytes> messages) {
  Record r{kind};
  r.messages = std::move(messages);
  return r;
}
// The kind is always kActionSysEx with multi set. Entry v is a whole sequence, sent in order.
Record Multi(std::vector<std::vector<Bytes>> sequences) {
  Record r{kActionSysEx};
  r.multi = true;
  r.multiMessages = std::move(sequences);
  return r;
}

// Copies every field of the record into the action. Each Bytes is converted into the action's own
// message type through its iterator-range constructor, so no int vector is shared with the action.
void Fill(const Record& r, ControlAction* action) {
  action->kind = r.kind;
  action->ccNumber = r.ccNumber;
  action->msbValue = r.msbValue;
  action->valueOffset = r.valueOffset;
  action->lsbControl = r.lsbControl;
  action->offValue = r.offValue;
  action->onValue = r.onValue;
  action->sysex.multi = r.multi;
  for (const auto& m : r.messages) action->sysex.messages.emplace_back(m.begin(), m.end());
  for (const auto& sequence : r.multiMessages) {
    // An empty sequence is appended first and filled through back(), so each sequence keeps both
    // its index and the order of its messages.
    action->sysex.multiMessages.emplace_back();
    for (const auto& m : sequence) action->sysex.multiMessages.back().emplace_back(m.begin(), m.end());
  }
}

// A Varno parameter message as the templates hold it: no frame, the device
// place holding 58, changing byte 7 (counted from 1).
Bytes Param(int c, int d, int v) { return {0x3E, 0x0B, 0x58, 0x41, c, d, v, 0x00}; }

// One row of the table holds the record and the inputs handed to buildControlActionMessages, then
// the bytes, the CC line text and the fault the call must return.
struct SendCase {
  const char* why;
  Record record;
  int paramIndex;
  double value;
  int globalChannel;
  int deviceId;
  std::vector<Bytes> expected;
  // Every row that builds nothing expects an empty ccLine: the odd tune, the kind 0 and kind 4
  // rows, and all the fault rows.
  const char* ccLine;
  ControlActionFault fault;
};

// gtest calls this to print a failing parameter, so the row shows as its why text instead of as
// raw struct bytes.
void PrintTo(const SendCase& c, std::ostream* out) { *out << c.why; }

// The rows pin the value rules, for example semitone 0 giving 16 and arpeggiator clock 3 giving 4.
// MSB/LSB adds the offset, so 3 + 64 gives 67. The status is 0xB0 plus a zero-based channel, so
// setting 2 gives 0xB1, and 16 or more gives 0xBF.
const SendCase kSendCases[] = {
    {"CC knob sends its value",
     CC(74),
     kFilterCutoff,
     64.0,
     1,
     -1,
     {{0xB0, 74, 64}},
     "CC|74",
     ControlActionFault::kNone},
    {"CC knob sends the truncated value",
     CC(74),
     kFilterCutoff,
     10.7,
     1,
     -1,
     {{0xB0, 74, 10}},
     "CC|74",
     ControlActionFault::kNone},
    {"semitone sends value + 16",
     CC(36),
     kOscillator2Semitone,
     0.0,
     1,
     -1,
     {{0xB0, 36, 16}},
     "CC|36",
     ControlActionFault::kNone},
    {"semitone 12 sends 28",
     CC(36),
     kOscillator2Semitone,
     12.0,
     1,
     -1,
     {{0xB0, 36, 28}},
     "CC|36",
     ControlActionFault::kNone},
    {"semitone data above 127 is clamped",
     CC(32),
     kOscillator1Semitone,
     120.0,
     1,
     -1,
     {{0xB0, 32, 127}},
     "CC|32",
     ControlActionFault::kNone},
    {"arpeggiator clock 0 sends 1",
     CC(105),
     kArpClock,
     0.0,
     1,
     -1,
     {{0xB0, 105, 1}},
     "CC|105",
     ControlActionFault::kNone},
    {"arpeggiator clock 3 sends 4",
     CC(105),
     kArpClock,
     3.0,
     1,
     -1,
     {{0xB0, 105, 4}},
     "CC|105",
     ControlActionFault::kNone},
    {"odd tune sends nothing and shows nothing",
     CC(33),
     kOscillator1Tune,
     3.0,
     1,
     -1,
     {},
     "",
     ControlActionFault::kNone},
    {"even tune is sent unchanged",
     CC(33),
     kOscillator1Tune,
     4.0,
     1,
     -1,
     {{0xB0, 33, 4}},
     "CC|33",
     ControlActionFault::kNone},
    {"negative CC data is clamped to 0",
     CC(74),
     kFilterCutoff,
     -5.0,
     1,
     -1,
     {{0xB0, 74, 0}},
     "CC|74",
     ControlActionFault::kNone},
    {"CC data above 127 is clamped",
     CC(74),
     kFilterCutoff,
     300.0,
     1,
     -1,
     {{0xB0, 74, 127}},
     "CC|74",
     ControlActionFault::kNone},
    {"global channel 0 sends on the first channel",
     CC(74),
     kFilterCutoff,
     1.0,
     0,
     -1,
     {{0xB0, 74, 1}},
     "CC|74",
     ControlActionFault::kNone},
    {"global channel 16 sends on the last channel",
     CC(74),
     kFilterCutoff,
     1.0,
     16,
     -1,
     {{0xBF, 74, 1}},
     "CC|74",
     ControlActionFault::kNone},
    {"a global channel above 16 stays on the last channel",
     CC(74),
     kFilterCutoff,
     1.0,
     17,
     -1,
     {{0xBF, 74, 1}},
     "CC|74",
     ControlActionFault::kNone},
    {"a controller outside 0..127 sends nothing",
     CC(-1),
     kFilterCutoff,
     1.0,
     1,
     -1,
     {},
     "",
     ControlActionFault::kBadController},
    {"CC switch sends its off value for 0",
     Switch(41, 0, 127),
     kOscillator2Sync,
     0.0,
     1,
     -1,
     {{0xB0, 41, 0}},
     "CC|41",
     ControlActionFault::kNone},
    {"CC switch sends its on value for any other value",
     Switch(41, 0, 127),
     kOscillator2Sync,
     0.5,
     1,
     -1,
     {{0xB0, 41, 127}},
     "CC|41",
     ControlActionFault::kNone},
    {"CC switch on value above 127 is clamped",
     Switch(41, 0, 200),
     kOscillator2Sync,
     1.0,
     2,
     -1,
     {{0xB1, 41, 127}},
     "CC|41",
     ControlActionFault::kNone},
    {"MSB/LSB sends 99, 98, then the controller",
     MsbLsb(6, 1, 64, 20),
     kGlobalLocalControl,
     3.0,
     1,
     -1,
     {{0xB0, 99, 1}, {0xB0, 98, 20}, {0xB0, 6, 67}},
     "MSB/LSB",
     ControlActionFault::kNone},
    {"MSB/LSB with offset 0 on channel 16",
     MsbLsb(6, 1, 0, 5),
     kGlobalLocalControl,
     40.0,
     16,
     -1,
     {{0xBF, 99, 1}, {0xBF, 98, 5}, {0xBF, 6, 40}},
     "MSB/LSB",
     ControlActionFault::kNone},
    {"MSB/LSB data after the offset is clamped",
     MsbLsb(6, 1, 100, 5),
     kGlobalLocalControl,
     50.0,
     1,
     -1,
     {{0xB0, 99, 1}, {0xB0, 98, 5}, {0xB0, 6, 127}},
     "MSB/LSB",
     ControlActionFault::kNone},
    {"MSB/LSB with an MSB outside 0..127 sends nothing",
     MsbLsb(6, 200, 0, 5),
     kGlobalLocalControl,
     1.0,
     1,
     -1,
     {},
     "",
     ControlActionFault::kBadController},
    {"SysEx switch sends entry v with the device ID",
     SysEx(kActionSysExSwitch, {Param(0x20, 1, 0), Param(0x20, 1, 1)}),
     kOscillator2Keytrack,
     1.0,
     1,
     5,
     {{0x3E, 0x0B, 0x05, 0x41, 0x20, 0x01, 0x01, 0x00}},
     "SysEx",
     ControlActionFault::kNone},
    {"an unknown device ID leaves the device place",
     SysEx(kActionSysEx, {Param(0x20, 1, 0), Param(0x20, 1, 1)}),
     kFilterCutoff,
     0.0,
     1,
     -1,
     {{0x3E, 0x0B, 0x58, 0x41, 0x20, 0x01, 0x00, 0x00}},
     "SysEx",
     ControlActionFault::kNone},
    {"SysEx value beyond the list sends nothing",
     SysEx(kActionSysEx, {Param(0x20, 1, 0)}),
     kFilterCutoff,
     1.0,
     1,
     0,
     {},
     "",
     ControlActionFault::kNoMessageForValue},
    {"negative SysEx value sends nothing",
     SysEx(kActionSysEx, {Param(0x20, 1, 0)}),
     kFilterCutoff,
     -1.0,
     1,
     0,
     {},
     "",
     ControlActionFault::kNoMessageForValue},
    {"link partner without templates sends nothing",
     SysEx(kActionSysEx, {}),
     kFilterCutoff,
     0.0,
     1,
     0,
     {},
     "",
     ControlActionFault::kNoMessageForValue},
    {"a SysEx data byte of 0x80 or more sends nothing",
     SysEx(kActionSysEx, {Param(0x20, 1, 0x80)}),
     kFilterCutoff,
     0.0,
     1,
     0,
     {},
     "",
     ControlActionFault::kBadSysExByte},
    {"address 43 00 with value 10 goes out as 7F 7F",
     SysEx(kActionSysEx, {Bytes{}, Param(0x43, 0, 0x10)}),
     kFilterCutoff,
     1.0,
     1,
     3,
     {{0x3E, 0x0B, 0x03, 0x41, 0x43, 0x00, 0x7F, 0x7F}},
     "SysEx",
     ControlActionFault::kNone},
    {"address 53 01 with value 10 goes out as 7F 7F",
     SysEx(kActionSysEx, {Param(0x53, 1, 0x10)}),
     kFilterCutoff,
     0.0,
     1,
     3,
     {{0x3E, 0x0B, 0x03, 0x41, 0x53, 0x01, 0x7F, 0x7F}},
     "SysEx",
     ControlActionFault::kNone},
    {"the 7F rule needs value 10",
     SysEx(kActionSysEx, {Param(0x43, 0, 0x11)}),
     kFilterCutoff,
     0.0,
     1,
     3,
     {{0x3E, 0x0B, 0x03, 0x41, 0x43, 0x00, 0x11, 0x00}},
     "SysEx",
     ControlActionFault::kNone},
    {"the 7F rule is not the SysEx switch's",
     SysEx(kActionSysExSwitch, {Param(0x43, 0, 0x10)}),
     kFilterCutoff,
     0.0,
     1,
     3,
     {{0x3E, 0x0B, 0x03, 0x41, 0x43, 0x00, 0x10, 0x00}},
     "SysEx",
     ControlActionFault::kNone},
    {"multi SysEx sends every message of entry v in order",
     Multi({{Param(1, 0, 0)}, {Param(2, 0, 5), Param(3, 0, 6)}}),
     kFilterCutoff,
     1.0,
     1,
     7,
     {{0x3E, 0x0B, 0x07, 0x41, 0x02, 0x00, 0x05, 0x00}, {0x3E, 0x0B, 0x07, 0x41, 0x03, 0x00, 0x06, 0x00}},
     "SysEx",
     ControlActionFault::kNone},
    {"multi SysEx with a bad byte sends none of the sequence",
     Multi({{Param(1, 0, 0), Param(2, 0, 0xF0)}}),
     kFilterCutoff,
     0.0,
     1,
     7,
     {},
     "",
     ControlActionFault::kBadSysExByte},
    {"kind 0 builds nothing",
     Record{kActionNone, 74},
     kFilterCutoff,
     1.0,
     1,
     0,
     {},
     "",
     ControlActionFault::kNone},
    {"kind 4 builds nothing", Record{4, 74}, kFilterCutoff, 1.0, 1, 0, {}, "", ControlActionFault::kNone},
};

// Each row of kSendCases becomes one instance of the test below.
class MessageTable : public ::testing::TestWithParam<SendCase> {};

// A fresh default action per row keeps one row's templates or last value from leaking into the
// next.
TEST_P(MessageTable, BuildsTheExpectedBytes) {
  const SendCase& c = GetParam();
  ControlAction action;
  Fill(c.record, &action);
  std::vector<ControlActionMessage> messages;
  std::string ccLine;
  // deviceId -1 leaves the template's device byte (58) in place. Any other ID overwrites the third
  // byte, so 5 turns 3E 0B 58 into 3E 0B 05.
  const ControlActionFault fault = buildControlActionMessages(action, c.paramIndex, c.value, c.globalChannel,
                                                              c.deviceId, &messages, &ccLine);
  // The comparison is on hex text rather than on vectors, so a failure prints both byte lists side
  // by side.
  EXPECT_EQ(Hex(BytesOf(messages)), Hex(c.expected));
  EXPECT_EQ(ccLine, c.ccLine);
  // On a mismatch, the text of the fault actually returned is printed next to it.
  EXPECT_EQ(fault, c.fault) << controlActionFaultText(fault);
  // Every data byte that leaves is 7-bit, whatever the record holds.
  for (const auto& m : BytesOf(messages))
    for (size_t i = 1; i < m.size(); ++i) EXPECT_LT(m[i], 0x80) << Hex({m});
}

// The test name is the why text with every character other than a letter or digit turned into '_'.
// The why texts must therefore stay unique after this mapping.
INSTANTIATE_TEST_SUITE_P(ControlActionSend, MessageTable, ::testing::ValuesIn(kSendCases),
                         [](const ::testing::TestParamInfo<SendCase>& info) {
                           std::string name;
                           for (const char* p = info.param.why; *p; ++p)
                             name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// ---- The rules around the builder ---------------------------------------------

class ChangeRules : public ::testing::Test {
 protected:
  // Every ChangeRules test starts from a CC 74 action bound to two controls of kFilterCutoff.
  // These two controls are the ones checked for following the value.
  ChangeRules() {
    action.kind = kActionCC;
    action.ccNumber = 74;
    action.controls = {&knob, &caption};
  }
  // The change passes every gate: the output is open, the plugin is ready and the channel is 1.
  // normalizedValue is value / 127, so 127 puts 1.0 on the bound controls.
  ControlChange Change(double value) {
    ControlChange c;
    c.paramIndex = kFilterCutoff;
    c.value = value;
    c.normalizedValue = value / 127.0;
    c.midiOutputOpen = true;
    c.pluginReady = true;
    c.globalMidiChannel = 1;
    return c;
  }
  // plug is declared before the controls because members are built in declaration order, and each
  // control is given its address.
  GuiTestPlug plug;
  IControl knob{&plug, IRECT(0, 0, 10, 10), kFilterCutoff};
  IControl caption{&plug, IRECT(10, 0, 20, 10), kFilterCutoff};
  ControlAction action;
};

// Both 10.2 and 10.7 truncate to 10, so the second counts as the same value and builds nothing.
// 11.0 is a new integer and is processed.
TEST_F(ChangeRules, AChangeWithinTheSameIntegerSendsOnce) {
  const ControlActionOutcome first = processControlActionChange(&action, Change(10.2));
  EXPECT_EQ(first.result, ControlActionResult::kProcessed);
  EXPECT_TRUE(first.send);
  EXPECT_EQ(Hex(BytesOf(first.messages)), Hex({{0xB0, 74, 10}}));
  const ControlActionOutcome second = processControlActionChange(&action, Change(10.7));
  EXPECT_EQ(second.result, ControlActionResult::kSameValue);
  EXPECT_TRUE(second.messages.empty());
  EXPECT_FALSE(second.send);
  EXPECT_EQ(processControlActionChange(&action, Change(11.0)).result, ControlActionResult::kProcessed);
}

// resetLastValue forgets the remembered value, as after an incoming dump. The identical 40 is then
// built and sent again.
TEST_F(ChangeRules, AfterAnIncomingDumpTheSameValueIsSentAgain) {
  EXPECT_TRUE(processControlActionChange(&action, Change(40.0)).send);
  EXPECT_EQ(processControlActionChange(&action, Change(40.0)).result, ControlActionResult::kSameValue);
  action.resetLastValue();
  const ControlActionOutcome again = processControlActionChange(&action, Change(40.0));
  EXPECT_EQ(again.result, ControlActionResult::kProcessed);
  EXPECT_TRUE(again.send);
  EXPECT_EQ(Hex(BytesOf(again.messages)), Hex({{0xB0, 74, 40}}));
}

// A refused change leaves lastValue at -1. The later identical 20 is therefore not taken as a
// repeat.
TEST_F(ChangeRules, WithoutAnOutputTheUserIsToldAndNothingIsRemembered) {
  ControlChange change = Change(20.0);
  change.midiOutputOpen = false;
  const ControlActionOutcome outcome = processControlActionChange(&action, change);
  EXPECT_EQ(outcome.result, ControlActionResult::kNoOutput);
  ASSERT_NE(outcome.statusText, nullptr);
  EXPECT_STREQ(outcome.statusText, "Set MIDI I/O First!");
  EXPECT_TRUE(outcome.messages.empty());
  EXPECT_EQ(action.lastValue.load(), -1.0);
  // Once the output is open the same value goes out.
  EXPECT_TRUE(processControlActionChange(&action, Change(20.0)).send);
}

// The two port selections and the global channel give kPortChoice with a null statusText while the
// output is closed, unlike kFilterCutoff above, which gets the warning text.
TEST_F(ChangeRules, WithoutAnOutputThePortChoicesAndChannelStaySilent) {
  for (int index : {kDeviceOutSelection, kDeviceInSelection, kGlobalMidiChannel}) {
    ControlChange change = Change(1.0);
    change.paramIndex = index;
    change.midiOutputOpen = false;
    const ControlActionOutcome outcome = processControlActionChange(&action, change);
    EXPECT_EQ(outcome.result, ControlActionResult::kPortChoice) << index;
    EXPECT_EQ(outcome.statusText, nullptr) << index;
  }
}

// The editor's own switches map to no message: without an output nothing
// was to be sent, and the words they wrote stay.
TEST_F(ChangeRules, WithoutAnOutputASwitchThatSendsNothingStaysSilent) {
  // This action is built from a kind alone. kActionNone maps to no message, so the result is still
  // kNoOutput, but no status text replaces what the switch shows.
  ControlAction own(kActionNone);
  ControlChange change = Change(1.0);
  change.paramIndex = kCategorySelection;
  change.midiOutputOpen = false;
  const ControlActionOutcome outcome = processControlActionChange(&own, change);
  EXPECT_EQ(outcome.result, ControlActionResult::kNoOutput);
  EXPECT_EQ(outcome.statusText, nullptr);
  EXPECT_TRUE(outcome.messages.empty());
}

// With pluginReady false the change stops before anything is remembered, just as when the output
// is closed.
TEST_F(ChangeRules, BeforeStartUpEndsNothingHappens) {
  ControlChange change = Change(20.0);
  change.pluginReady = false;
  EXPECT_EQ(processControlActionChange(&action, change).result, ControlActionResult::kNotReady);
  EXPECT_EQ(action.lastValue.load(), -1.0);
}

// With changeFromHardware set, the messages and the CC line are still built, but send is false.
// lastValue becomes 30, so the user's own 30 right after is a repeat.
TEST_F(ChangeRules, AValueFromTheSynthesizerIsShownButNotEchoed) {
  ControlChange change = Change(30.0);
  change.origin.changeFromHardware = true;
  const ControlActionOutcome outcome = processControlActionChange(&action, change);
  EXPECT_EQ(outcome.result, ControlActionResult::kProcessed);
  EXPECT_EQ(outcome.ccLineText, "CC|74");
  EXPECT_EQ(Hex(BytesOf(outcome.messages)), Hex({{0xB0, 74, 30}}));
  EXPECT_FALSE(outcome.send);
  // The synthesizer holds the value: the user moving to it sends nothing.
  EXPECT_EQ(processControlActionChange(&action, Change(30.0)).result, ControlActionResult::kSameValue);
}

// Each row holds applying (valueFromHardware), local control, from host, and the send expected.
// Only applying with local control on and not from the host holds the message back.
TEST_F(ChangeRules, TheEchoRuleHoldsBackAReceivedValueUnlessItCameFromTheHost) {
  const struct {
    bool applying, local, fromHost, sent;
  } kCases[] = {
      {true, true, false, false}, {true, true, true, true},    {true, false, false, true},
      {false, true, false, true}, {false, false, false, true},
  };
  double value = 1.0;
  for (const auto& c : kCases) {
    ControlChange change = Change(value);
    // The value rises by one per row, so deduplication never turns a row into kSameValue. Every
    // row builds its one message whatever send says.
    value += 1.0;
    change.origin.valueFromHardware = c.applying;
    change.localControl = c.local;
    change.origin.messageFromHost = c.fromHost;
    const ControlActionOutcome outcome = processControlActionChange(&action, change);
    EXPECT_EQ(outcome.send, c.sent) << c.applying << c.local << c.fromHost;
    EXPECT_EQ(outcome.messages.size(), 1u);
  }
}

// The first change sets 0 and the second sets 127. Both bound controls then read 1.0, the
// normalised value of 127.
TEST_F(ChangeRules, EveryBoundControlFollowsTheValue) {
  processControlActionChange(&action, Change(0.0));  // first values become the defaults
  processControlActionChange(&action, Change(127.0));
  EXPECT_DOUBLE_EQ(knob.GetValue(), 1.0);
  EXPECT_DOUBLE_EQ(caption.GetValue(), 1.0);
}

// Two switches of one parameter (a panel's key and its close button) must
// agree also before a port is chosen: the next click on either would
// otherwise change nothing.
TEST_F(ChangeRules, WithoutAnOutputTheBoundControlsStillFollow) {
  // Setting both controls to 0 before each change lets the check see that change move them to 1.0,
  // for a plain parameter and for a port choice alike.
  processControlActionChange(&action, Change(0.0));  // first values become the defaults
  for (const int index : {kFilterCutoff, kDeviceOutSelection}) {
    ControlChange change = Change(127.0);
    change.paramIndex = index;
    change.midiOutputOpen = false;
    knob.SetValueFromPlug(0.0);
    caption.SetValueFromPlug(0.0);
    processControlActionChange(&action, change);
    EXPECT_DOUBLE_EQ(knob.GetValue(), 1.0) << index;
    EXPECT_DOUBLE_EQ(caption.GetValue(), 1.0) << index;
  }
}

// An odd tune on kOscillator1Tune builds no message and no CC line. The result is still
// kProcessed, and lastValue records 3.
TEST_F(ChangeRules, AnOddTuneIsRememberedButSendsNothing) {
  ControlChange change = Change(3.0);
  change.paramIndex = kOscillator1Tune;
  const ControlActionOutcome outcome = processControlActionChange(&action, change);
  EXPECT_EQ(outcome.result, ControlActionResult::kProcessed);
  EXPECT_TRUE(outcome.messages.empty());
  EXPECT_FALSE(outcome.send);
  EXPECT_TRUE(outcome.ccLineText.empty());
  EXPECT_EQ(action.lastValue.load(), 3.0);
}

// The SysEx receiver resets lastValue on the MIDI input thread while the
// user's changes run on the GUI thread: every outcome stays whole.
TEST(ControlActionThreads, AResetOnAnotherThreadLeavesEveryChangeWhole) {
  // The loop feeds 0, 0, 1, 1, 2, 2, 0, 0 and so on. A reset from the other thread can turn the
  // second of a pair into a processed change, so either result is allowed, but a processed one
  // must carry exactly one message with that value.
  ControlAction action(kActionCC);
  action.ccNumber = 74;
  // The flag is atomic because it is written on this thread and read in the reset loop.
  std::atomic<bool> stop{false};
  std::thread midiInput([&] {
    while (!stop.load()) action.resetLastValue();
  });
  for (int i = 0; i < 2000; ++i) {
    ControlChange change;
    change.paramIndex = kFilterCutoff;
    change.value = (i / 2) % 3;  // each value twice: the second is a repeat unless reset
    change.midiOutputOpen = change.pluginReady = true;
    const ControlActionOutcome outcome = processControlActionChange(&action, change);
    if (outcome.result == ControlActionResult::kProcessed) {
      ASSERT_EQ(outcome.messages.size(), 1u);
      EXPECT_EQ(outcome.messages[0].controlChange.mData2, (i / 2) % 3);
    } else {
      EXPECT_EQ(outcome.result, ControlActionResult::kSameValue);
    }
  }
  // stop is set before join; otherwise the reset thread would loop forever and join would never
  // return.
  stop = true;
  midiInput.join();
}

// Settings of 1 or below give channel 0, each setting up to 16 gives one less than itself (2 gives
// 1), and anything above 16 gives 15.
TEST(ControlChangeChannel, SettingsMapToZeroBasedChannels) {
  const int kCases[][2] = {{-3, 0}, {0, 0}, {1, 0}, {2, 1}, {16, 15}, {17, 15}, {1000, 15}};
  for (const auto& c : kCases) EXPECT_EQ(controlChangeChannel(c[0]), c[1]) << c[0];
}

}  // namespace
