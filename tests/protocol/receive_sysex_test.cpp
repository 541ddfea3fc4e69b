// The SysEx receive side: the dispatcher picks the parser by size, flags and
// header; the sound-dump parser honours the section locks; global dumps and
// parameter messages move their parameters; foreign and malformed messages
// change nothing.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "KIT/IModule/IControl.h"
#include "KIT/IModule/IParam.h"
#include "src/ChangeOrigin.h"
#include "src/ControlAction.h"
#include "src/MIDIMessageSysEx.h"
#include "tests/protocol/protocol_editor.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace VarnoSysEx;

// A 76-byte sound dump whose byte i (5..70) is base + i, limited to 7 bits.
Bytes soundDump(int device = 0, int base = 1) {
  // Byte 3 carries the device ID, and the loop fills every sound byte from the base. The mask
  // keeps each byte below 0x80, so none is read as a status byte. The checksum is written last
  // because it covers the bytes just filled; writing it first would make the parsers refuse the
  // dump. For example, base 1 puts 62 into byte 61, which is the value the dispatcher test expects
  // for the filter cutoff.
  Bytes bytes(kSoundDumpTemplate.begin(), kSoundDumpTemplate.end());
  bytes[3] = static_cast<uint8_t>(device);
  for (int i = kFirstTableByte; i <= kLastSoundByte; ++i) bytes[i] = static_cast<uint8_t>((base + i) & 0x7F);
  writeSoundDumpChecksum(bytes.data(), kSoundDumpSize);
  return bytes;
}

// Twelve bytes: header, device byte, command 0x08, then start-up program, master tune, control X,
// MIDI channel and ID, a zero byte and the end byte. The tests read master tune as the byte minus
// 54, limited to 0..20: 60 gives 6, 67 gives 13, and 10 and 127 give 0 and 20.
Bytes globalDump(int device, int program, int tune, int controlX, int channel, int id) {
  return {0xF0,
          0x3E,
          0x0B,
          static_cast<uint8_t>(device),
          0x08,
          static_cast<uint8_t>(program),
          static_cast<uint8_t>(tune),
          static_cast<uint8_t>(controlX),
          static_cast<uint8_t>(channel),
          static_cast<uint8_t>(id),
          0x00,
          0xF7};
}

// Ten bytes. Index 3 holds 0x58 where the dumps put their device byte, and index 4 holds 0x41.
// Then come the two address bytes c and d, the value v and the extra byte x. The same four bytes
// passed to addSysExControl make the message reach that control.
Bytes parameterMessage(uint8_t c, uint8_t d, uint8_t v, uint8_t x = 0, uint8_t model = 0x0B) {
  return {0xF0, 0x3E, model, 0x58, 0x41, c, d, v, x, 0xF7};
}

// Every parameter value, the device ID, the stored names and the library
// stores: what "changes nothing" compares.
struct EditorState {
  // Values are read through editor.value for each index below kNumParams, so a change to any
  // parameter shows up.
  std::vector<double> values;
  // Taken from the editor's flags, not from the kGlobalDeviceID parameter, so an ID adopted
  // without moving the parameter is still caught.
  int deviceId;
  std::vector<std::string> names;
  // Only the count of library stores is compared, not their contents.
  size_t stored;
  // A member-by-member comparison, so a single differing value or name makes two states unequal.
  bool operator==(const EditorState& o) const {
    return values == o.values && deviceId == o.deviceId && names == o.names && stored == o.stored;
  }
};

class ReceiveSysEx : public ::testing::Test {
 protected:
  // The parameter and the flag are both set to 2 so they agree before each test;
  // ParameterMessageDoesNotChangeTheDeviceId checks that both still read 2 afterwards.
  void SetUp() override {
    editor.set(kGlobalDeviceID, 2);
    inside(editor).flags.deviceId = 2;
  }
  // Wraps the bytes without copying them, so the vector must outlive the call. fromDevice false
  // marks a message from the host, which the foreign-message test expects to change nothing.
  void receive(const Bytes& bytes, bool fromDevice = true) {
    ISysEx sysex(0, bytes.data(), static_cast<int32_t>(bytes.size()));
    manager().ProcessSysEx(&sysex, fromDevice);
  }
  // Each call reaches the same manager the fixture's editor owns, so expectations armed through it
  // affect the next receive.
  MIDIMessageManager& manager() { return *inside(editor).midiManager; }
  // Snapshots what an ignored message must leave alone; the tests compare two snapshots with
  // operator==.
  EditorState state() {
    EditorState s;
    for (int i = 0; i < kNumParams; ++i) s.values.push_back(editor.value(i));
    s.deviceId = inside(editor).flags.deviceId;
    s.names = inside(editor).patchManager->names;
    s.stored = editor.storedPatches().size();
    return s;
  }
  ProtocolEditor editor;
};

// ---- Choosing the parser ----

TEST_F(ReceiveSysEx, DispatcherChoosesTheParserBySizeFlagsAndHeader) {
  // Each outcome is recognised by its own trace: a sound dump leaves cutoff at 62, a global dump
  // leaves master tune at 6, a parameter message leaves cutoff at 99, and a librarian transfer
  // leaves one stored patch.
  enum Outcome { kNothing, kSound, kGlobal, kParameter, kLibrarian };
  using Kind = ExpectedAnswer::Kind;
  // Passed as the asked program, this accepts a dump of any program.
  constexpr int kAny = ExpectedAnswer::kAnyProgram;
  // The asked-program cases read the program from the dump itself, so they match whatever the
  // table fill puts into that byte.
  const int program = soundDump(2)[kProgramByte];
  // One row per message: its bytes, what the manager expects, the program asked for, whether a
  // library request is armed, and the single outcome that must follow.
  const struct {
    const char* why;
    Bytes bytes;
    Kind expected;
    int askedProgram;
    bool librarianActive;
    Outcome outcome;
  } kCases[] = {
      {"sound dump while one is expected", soundDump(2), Kind::kSound, kAny, false, kSound},
      {"sound dump of the program asked for", soundDump(2), Kind::kSound, program, false, kSound},
      {"sound dump of another program than asked for", soundDump(2), Kind::kSound, program + 1, false,
       kNothing},
      {"sound dump while none is expected", soundDump(2), Kind::kNothing, kAny, false, kNothing},
      {"sound dump while the global settings are expected goes to the global parser", soundDump(2),
       Kind::kGlobals, kAny, false, kNothing},
      {"global dump while the global settings are expected", globalDump(2, 5, 60, 1, 3, 2), Kind::kGlobals,
       kAny, false, kGlobal},
      {"global dump while nothing is expected", globalDump(2, 5, 60, 1, 3, 2), Kind::kNothing, kAny, false,
       kNothing},
      {"global dump while a sound dump is expected", globalDump(2, 5, 60, 1, 3, 2), Kind::kSound, kAny, false,
       kNothing},
      {"parameter message", parameterMessage(0x3D, 0x01, 99), Kind::kNothing, kAny, false, kParameter},
      {"parameter message while the global settings are expected", parameterMessage(0x3D, 0x01, 99),
       Kind::kGlobals, kAny, false, kParameter},
      {"parameter message while a sound dump is expected", parameterMessage(0x3D, 0x01, 99), Kind::kSound,
       kAny, false, kNothing},
      {"sound dump during a librarian transfer", soundDump(2), Kind::kLibraryPatch, kAny, true, kLibrarian},
      {"sound dump of the program a librarian transfer asked for", soundDump(2), Kind::kLibraryPatch, program,
       true, kLibrarian},
      {"sound dump of another program than a librarian transfer asked for", soundDump(2), Kind::kLibraryPatch,
       program - 1, true, kNothing},
      {"sound dump while the library request waits for the editor's own record", soundDump(2), Kind::kNothing,
       kAny, true, kNothing},
      {"parameter message during a librarian transfer", parameterMessage(0x3D, 0x01, 99), Kind::kLibraryPatch,
       kAny, true, kNothing},
  };
  // Each case gets a new editor, so no expectation, stored patch or busy flag carries over from
  // the case before.
  for (const auto& c : kCases) {
    ProtocolEditor fresh;
    // Maps the cutoff to the parameter message's address; without it the parameter cases would
    // find no control and change nothing.
    fresh.addSysExControl(kFilterCutoff, 0x58, 0x41, 0x3D, 0x01);
    MIDIMessageManager& m = *inside(fresh).midiManager;
    // kNothing stands for no expectation at all, so nothing is armed then.
    if (c.expected != Kind::kNothing) m.expected.expect(c.expected, c.askedProgram);
    if (c.librarianActive) m.libraryPatchRequest.arm();
    // Setting 10 first means only a taken global dump can make master tune read 6, since 60
    // decodes to 6.
    fresh.set(kGlobalMasterTune, 10);
    ISysEx sysex(0, c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    m.ProcessSysEx(&sysex, true);

    // Byte 61 of soundDump with base 1 is 62, so only a taken sound dump sets the cutoff to that
    // value; a parameter message sets 99 instead.
    const bool sound = fresh.value(kFilterCutoff) == ((1 + 61) & 0x7F);
    const bool global = fresh.value(kGlobalMasterTune) == 6;
    const bool parameter = fresh.value(kFilterCutoff) == 99;
    // A taken library patch is stored and leaves the sound alone, so this count is the only sign
    // of a librarian outcome.
    const bool librarian = fresh.storedPatches().size() == 1;
    EXPECT_EQ(sound, c.outcome == kSound) << c.why;
    EXPECT_EQ(global, c.outcome == kGlobal) << c.why;
    EXPECT_EQ(parameter, c.outcome == kParameter) << c.why;
    EXPECT_EQ(librarian, c.outcome == kLibrarian) << c.why;
    // What was expected and came is answered; nothing else is.
    EXPECT_EQ(m.expected.answered(), c.outcome == kSound || c.outcome == kGlobal || c.outcome == kLibrarian)
        << c.why;
    // A librarian transfer stays busy until a message of the Varno
    // completes its patch.
    const bool transferTakes = c.librarianActive && c.expected == Kind::kLibraryPatch;
    // The busy flag is expected only when an armed and expected transfer got a message shorter
    // than a sound dump. In this table that is only the parameter message; a refused 76-byte dump
    // of another program leaves the transfer idle.
    EXPECT_EQ(m.receiveBusy, transferTakes && c.outcome != kLibrarian && c.bytes.size() < 75) << c.why;
  }
}

// ---- Sound dumps ----

TEST_F(ReceiveSysEx, SoundDumpSetsEveryParameterOfTheTable) {
  // A sound dump is taken only while one is expected.
  manager().expected.expect(ExpectedAnswer::Kind::kSound);
  Bytes dump = soundDump(5);
  // Byte 5 carries the program; 17 lies inside the table's range.
  dump[5] = 17;
  // Semitones are stored 16 above their value, so byte 6 at 16 reads 0 and byte 10 at 64 reads 48.
  dump[6] = 16;   // semitone 0
  dump[10] = 64;  // semitone 48
  dump[59] = 0;   // own tempo: clock 0
  dump[56] = 1;
  receive(dump);

  EXPECT_EQ(editor.value(kCurrentPatch), 17);
  EXPECT_EQ(editor.value(kOscillator1Semitone), 0);
  EXPECT_EQ(editor.value(kOscillator2Semitone), 48);
  EXPECT_EQ(editor.value(kArpClock), 0);
  EXPECT_EQ(editor.value(kArpOnOffIndicator), 1);
  // Program, semitone and clock bytes were checked above through their own decoding. The other
  // plain value bytes must land unchanged, except where a byte exceeds its parameter's maximum;
  // there the parameter holds the maximum.
  for (const SoundDumpByte& row : kSoundDumpTable) {
    if (row.coding != ByteCoding::kValue || row.parameter == kCurrentPatch) continue;
    const IParam* param = editor.GetParam(row.parameter);
    const double expected = std::min<double>(dump[row.byteIndex], param->GetMax());
    EXPECT_EQ(editor.value(row.parameter), expected) << "byte " << row.byteIndex;
  }
  // A 76-byte dump carries no name, and the editor shows REQUESTED for it.
  EXPECT_EQ(editor.GetParam(kPatchName)->GetDisplayText(0), std::string("REQUESTED"));
  EXPECT_EQ(inside(editor).patchManager->names[0], "REQUESTED");
  const EditorCalls calls = editor.calls();
  // Without a category byte the sound counts as having none.
  EXPECT_EQ(editor.categoriesShown(), std::vector<std::string>{"NONE"});
  ASSERT_FALSE(calls.paramChanges.empty());
  EXPECT_EQ(calls.paramChanges.front(), kMainTab);
  EXPECT_TRUE(manager().slotStored);
  // The dump's device byte replaces the ID of 2 set in SetUp, both in the flags and in the
  // parameter.
  EXPECT_EQ(inside(editor).flags.deviceId, 5) << "the device ID is adopted from the dump";
  EXPECT_EQ(editor.value(kGlobalDeviceID), 5);
  // The global settings panel's field shows the ID in use.
  const IControl* field = editor.firstControlOf(kGlobalDeviceID);
  ASSERT_NE(field, nullptr);
  // Lets the watched controls take the parameter values, so the field's normalized value can be
  // compared with that of ID 5.
  editor.watch();
  EXPECT_DOUBLE_EQ(field->GetValue(), editor.GetParam(kGlobalDeviceID)->GetNormalized(5));
}

// The sections of the sound and their locks, as the panel groups them.
const std::map<int, std::set<int>> kSections = {
    {kSectionLockOsc1,
     {kCurrentPatch, kOscillator1Semitone, kOscillator1Tune, kOscillator1Shape, kOscillator1Pulsewidth}},
    {kSectionLockOsc2,
     {kOscillator2Semitone, kOscillator2Tune, kOscillator2Shape, kOscillator2Pulsewidth, kOscillator2Sync,
      kOscillator2Keytrack}},
    {kSectionLockOsc3, {kOscillator3Semitone, kOscillator3Tune, kOscillator3Shape}},
    {kSectionLockMixer, {kOscillator1Level, kOscillator2Level, kOscillator3Level, kNoiseLevel}},
    {kSectionLockPitchMod, {kPitchModAmount, kPitchModSource}},
    {kSectionLockPorta, {kPortamento, kPortamentoMode, kPitchBendScale}},
    {kSectionLockFilter,
     {kFilterCutoff, kFilterCutoffKeytrack, kFilterCutoffEnv1Sens, kFilterCutoffVeloSens,
      kFilterCutoffModAmount, kFilterCutoffModSource, kFilterResonance}},
    {kSectionLockEg1,
     {kEnvelope1Attack, kEnvelope1Decay, kEnvelope1Sustain, kEnvelope1Release, kEnvelope1Keytrack,
      kEnvelope1Trigger}},
    {kSectionLockEg2,
     {kEnvelope2Attack, kEnvelope2Decay, kEnvelope2Sustain, kEnvelope2Release, kEnvelope2Keytrack,
      kEnvelope2Trigger}},
    {kSectionLockAmp, {kVolume, kVolumeVeloSense, kPanning}},
    {kSectionLockLFO1, {kLFO1Speed, kLFO1Shape}},
    {kSectionLockLFO2, {kLFO2Speed, kLFO2Delay}},
    {kSectionLockVP,
     {kModUnit1Source, kModUnit1Amount, kModUnit1Destination, kModUnit2Source, kModUnit2Amount,
      kModUnit2Destination, kModUnit3Source, kModUnit3Amount, kModUnit3Destination, kModUnit4Source,
      kModUnit4Amount, kModUnit4Destination}},
    {kSectionLockArp, {kArpOnOff, kArpRange, kArpTempo, kArpClock, kArpMode}},
};

// A sound that reached the controls without their handlers is the Varno's
// now: a control turned to the value it last sent sends it again, locked
// sections included (the Varno took the dump's values there too).
TEST_F(ReceiveSysEx, SoundDumpLetsEverySoundControlSendItsNextValue) {
  // Setting every mapped control's last sent value to 3 makes any control the dump skipped stand
  // out, because a taken dump resets lastValue to -1.
  int mapped = 0;
  for (int index = 0; index < kNumAutomatedParams; ++index)
    if (ControlAction* action = editor.GetParam(index)->GetControlAction()) {
      action->lastValue = 3;
      ++mapped;
    }
  // Guards against a vacuous pass: with no controls mapped, the loop below would check nothing.
  ASSERT_GT(mapped, 60) << "the sound controls carry their mapping";
  // A locked section keeps its values, yet its controls must still be reset, because the device
  // took the dump's values there.
  editor.set(kSectionLockFilter, 1.0);
  manager().expected.expect(ExpectedAnswer::Kind::kSound);
  receive(soundDump(2));
  for (int index = 0; index < kNumAutomatedParams; ++index)
    if (const ControlAction* action = editor.GetParam(index)->GetControlAction()) {
      // -1 means nothing was sent yet, so the next turn sends its value even if it equals the last
      // one.
      EXPECT_EQ(action->lastValue, -1.0) << index;
    }
  // Master tune's field is mapped too. After a sound dump its marker must stay at 3, which shows a
  // sound leaves the global fields alone.
  ASSERT_NE(editor.GetParam(kGlobalMasterTune)->GetControlAction(), nullptr);
  editor.GetParam(kGlobalMasterTune)->GetControlAction()->lastValue = 3;
  manager().expected.expect(ExpectedAnswer::Kind::kSound);
  receive(soundDump(2));
  // Confirms the second dump was processed, so the unchanged marker below comes from the parser
  // and not from a dump that was refused.
  ASSERT_TRUE(manager().expected.answered()) << "the second sound was taken";
  EXPECT_EQ(editor.GetParam(kGlobalMasterTune)->GetControlAction()->lastValue, 3)
      << "a sound leaves the global settings' fields alone";
}

TEST_F(ReceiveSysEx, EachSectionLockKeepsItsBytes) {
  // The locks run from Osc1 to Arp as consecutive indices. kSections.at throws for a lock it does
  // not list, which fails the test.
  for (int lock = kSectionLockOsc1; lock <= kSectionLockArp; ++lock) {
    ProtocolEditor fresh;
    fresh.set(lock, 1.0);
    inside(fresh).midiManager->expected.expect(ExpectedAnswer::Kind::kSound);
    // From their lowest values every byte of the dump below is a change.
    for (const SoundDumpByte& row : kSoundDumpTable)
      fresh.set(row.parameter, fresh.GetParam(row.parameter)->GetMin());
    // These values are taken after the minimums are set, so any value the dump writes differs from
    // them.
    std::vector<double> before;
    for (int i = 0; i < kNumParams; ++i) before.push_back(fresh.value(i));
    // Base 11 puts 16 to 81 into the sound bytes, so every unlocked parameter moves away from its
    // minimum.
    const Bytes dump = soundDump(0, 11);  // every byte decodes above 0
    ISysEx sysex(0, dump.data(), static_cast<int32_t>(dump.size()));
    inside(fresh).midiManager->ProcessSysEx(&sysex, true);
    // The parameters kept are exactly this section's, no more and no fewer.
    const std::set<int>& section = kSections.at(lock);
    for (const SoundDumpByte& row : kSoundDumpTable) {
      // Some parameters may sit in several table rows; each row is checked on its own.
      const bool unchanged = fresh.value(row.parameter) == before[row.parameter];
      EXPECT_EQ(unchanged, section.count(row.parameter) == 1) << "lock " << lock << " byte " << row.byteIndex;
    }
  }
}

TEST_F(ReceiveSysEx, OscillatorOneLockKeepsTheProgramToo) {
  editor.set(kSectionLockOsc1, 1.0);
  // Program 40 differs from the dump's program byte, so keeping it can only come from the Osc1
  // lock.
  editor.set(kCurrentPatch, 40);
  manager().expected.expect(ExpectedAnswer::Kind::kSound);
  receive(soundDump(2));
  EXPECT_EQ(editor.value(kCurrentPatch), 40);
}

TEST_F(ReceiveSysEx, NamedDumpWithCategory) {
  manager().expected.expect(ExpectedAnswer::Kind::kSound);
  Bytes dump = soundDump(2);
  // A 92-byte dump adds a 14-byte name at 76..89 and a category code at 90, and still ends with
  // 0xF7 at 91.
  dump.resize(92);
  const char name[] = "Choir";
  // Names shorter than 14 bytes are padded with zero bytes here.
  for (int i = 0; i < 14; ++i) dump[76 + i] = i < 5 ? name[i] : 0;
  // Category code 3 is shown as BASS, and the category text is kept in names[1].
  dump[90] = 3;
  dump[91] = 0xF7;
  receive(dump);
  // In capitals, as the librarian lists names.
  EXPECT_EQ(editor.GetParam(kPatchName)->GetDisplayText(0), std::string("CHOIR"));
  EXPECT_EQ(inside(editor).patchManager->names[0], "CHOIR");
  EXPECT_EQ(inside(editor).patchManager->names[1], "BASS");
  EXPECT_EQ(editor.value(kCategoryName), 3);
  EXPECT_EQ(editor.categoriesShown(), std::vector<std::string>{"BASS"});
}

TEST_F(ReceiveSysEx, UnknownCategoryShowsNoneAndIsLimited) {
  manager().expected.expect(ExpectedAnswer::Kind::kSound);
  Bytes dump = soundDump(2);
  // Zero bytes fill the name field, so the name is empty.
  dump.resize(92, 0);
  // 25 lies beyond the highest code, 20. It is shown as NONE but held as 20.
  dump[90] = 25;
  dump[91] = 0xF7;
  receive(dump);
  EXPECT_EQ(editor.categoriesShown(), std::vector<std::string>{"NONE"});
  EXPECT_EQ(editor.value(kCategoryName), 20);
  // An empty name falls back to the text Set Name, not REQUESTED.
  EXPECT_EQ(inside(editor).patchManager->names[0], "Set Name") << "a name of zero bytes is empty";
}

// The category stays shown through the main-tab refresh that ends every
// dump, and the parameter holds every code: a dump without one is a sound
// without a category, whatever the sound before it had.
TEST_F(ReceiveSysEx, CategoryOfEveryDumpStaysShownAndIsHeldWhole) {
  auto withCategory = [](int code) {
    Bytes dump = soundDump(2);
    // Spaces fill the name field, so only the category differs between the dumps.
    dump.resize(92, 0x20);
    dump[90] = static_cast<uint8_t>(code);
    dump[91] = 0xF7;
    return dump;
  };
  // Each case checks the shown category, the held code, and the category text in the name list.
  const struct {
    const char* why;
    Bytes dump;
    const char* shown;
    int code;
  } kCases[] = {
      {"76 bytes", soundDump(2), "NONE", 0},
      {"92 bytes, LEAD", withCategory(7), "LEAD", 7},
      {"92 bytes, INIT", withCategory(20), "INIT", 20},
      {"92 bytes, NONE", withCategory(0), "NONE", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    ProtocolEditor fresh;
    // A sound of another category came first.
    inside(fresh).midiManager->expected.expect(ExpectedAnswer::Kind::kSound);
    // A PAD dump first, so a dump with no category or code 0 must actively clear it rather than
    // keep the previous one.
    Bytes pad = withCategory(9);
    ISysEx first(0, pad.data(), static_cast<int32_t>(pad.size()));
    inside(fresh).midiManager->ProcessSysEx(&first, true);
    ASSERT_EQ(fresh.categoryShownNow(), "PAD");

    inside(fresh).midiManager->expected.expect(ExpectedAnswer::Kind::kSound);
    ISysEx sysex(0, c.dump.data(), static_cast<int32_t>(c.dump.size()));
    inside(fresh).midiManager->ProcessSysEx(&sysex, true);
    // The main-tab refresh is the last parameter change, and the category must survive it.
    EXPECT_EQ(fresh.calls().paramChanges.back(), kMainTab) << "the dump ends with a main-tab refresh";
    EXPECT_EQ(fresh.categoryShownNow(), c.shown);
    EXPECT_EQ(fresh.value(kCategoryName), c.code);
    // names[1] holds the category text shown, and a 76-byte dump resets it to NONE.
    EXPECT_EQ(inside(fresh).patchManager->names[1], c.shown);
    // A later tab switch shows it again.
    fresh.OnParamChange(kMainTab);
    EXPECT_EQ(fresh.categoryShownNow(), c.shown);
  }
}

TEST_F(ReceiveSysEx, ClockCodeAndArpeggiatorIndicator) {
  manager().expected.expect(ExpectedAnswer::Kind::kSound);
  Bytes dump = soundDump(2);
  // Clock byte 5 decodes to clock 4, while byte 0 decodes to 0 in the table test.
  dump[59] = 5;
  dump[56] = 0;
  editor.set(kArpOnOffIndicator, 1);
  receive(dump);
  EXPECT_EQ(editor.value(kArpClock), 4);
  EXPECT_EQ(editor.value(kArpOnOffIndicator), 0);
}

// ---- Global dumps ----

TEST_F(ReceiveSysEx, GlobalDumpSetsTheGlobalSettings) {
  manager().expected.expect(ExpectedAnswer::Kind::kGlobals);
  // Device ID 7 also differs from the 2 set in SetUp, so adopting it is visible.
  receive(globalDump(7, 12, 54, 3, 16, 7));
  EXPECT_EQ(editor.value(kGlobalStartUpProgram), 12);
  // Master tune byte 54 decodes to 0.
  EXPECT_EQ(editor.value(kGlobalMasterTune), 0) << "byte 54 is master tune 0";
  EXPECT_EQ(editor.value(kGlobalControlX), 3);
  EXPECT_EQ(editor.value(kGlobalMidiChannel), 16);
  EXPECT_EQ(editor.value(kGlobalDeviceID), 7);
  EXPECT_EQ(inside(editor).flags.deviceId, 7);
  EXPECT_TRUE(manager().slotStored);
  // knownGlobalSettings is a set of bits, one per setting; a taken dump sets them all.
  EXPECT_EQ(inside(editor).flags.knownGlobalSettings, kAllGlobalSettings)
      << "every setting is now the Varno's";
}

// A field that sent a value before the Varno's dump arrived sends that value
// again when it is chosen next: the Varno may hold another one now.
TEST_F(ReceiveSysEx, GlobalDumpLetsEachGlobalFieldSendItsNextChoice) {
  const int settings[] = {kGlobalStartUpProgram, kGlobalMasterTune, kGlobalControlX, kGlobalMidiChannel,
                          kGlobalDeviceID};
  for (const int index : settings) {
    ControlAction* action = editor.GetParam(index)->GetControlAction();
    ASSERT_NE(action, nullptr) << index;
    // 2 stands for any value sent before; a taken dump resets each to -1, so the next choice is
    // sent even if it repeats.
    action->lastValue = 2;
  }
  manager().expected.expect(ExpectedAnswer::Kind::kGlobals);
  // Device byte and ID are both 5, so the dump is taken.
  receive(globalDump(5, 42, 67, 1, 3, 5));
  for (const int index : settings)
    EXPECT_EQ(editor.GetParam(index)->GetControlAction()->lastValue, -1.0) << index;
}

// The global settings hold what the Varno sends across their whole ranges;
// bytes beyond a range are limited to it; a dump the parser refuses leaves
// them, and what the editor knows of them, as they were.
TEST_F(ReceiveSysEx, GlobalDumpValuesAreHeldExactlyWithinTheVarnosRanges) {
  // Each row lists a dump and the five values it leaves, in the order of the settings array below.
  // taken tells whether the dump marks all settings known.
  const struct {
    const char* why;
    Bytes dump;
    std::vector<double> values;  // start-up program, master tune, control X, MIDI channel, device ID
    bool taken;
  } kCases[] = {
      {"lowest", globalDump(0, 0, 54, 0, 0, 0), {0, 0, 0, 0, 0}, true},
      {"a Varno at ID 5", globalDump(5, 42, 67, 1, 3, 5), {42, 13, 1, 3, 5}, true},
      {"highest", globalDump(15, 98, 74, 3, 16, 15), {98, 20, 3, 16, 15}, true},
      {"beyond the ranges", globalDump(15, 120, 127, 9, 40, 90), {98, 20, 3, 16, 15}, true},
      {"below master tune's range", globalDump(0, 0, 10, 0, 0, 0), {0, 0, 0, 0, 0}, true},
      {"not a global dump command",
       [] {
         // Command 0x09 instead of 0x08 makes the parser refuse the dump, so the start values
         // stay.
         Bytes b = globalDump(5, 42, 67, 1, 3, 5);
         b[4] = 0x09;
         return b;
       }(),
       {0, 10, 0, 1, 0},
       false},
  };
  const int settings[] = {kGlobalStartUpProgram, kGlobalMasterTune, kGlobalControlX, kGlobalMidiChannel,
                          kGlobalDeviceID};
  // Master tune starts at 10 and the MIDI channel at 1. These differ from most of the expected
  // results, so a refused dump shows as the start values.
  const double startValues[] = {0, 10, 0, 1, 0};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    manager().expected.expect(ExpectedAnswer::Kind::kGlobals);
    for (size_t i = 0; i < 5; ++i) editor.set(settings[i], startValues[i]);
    // Cleared before each case so the flag shows only what this dump did.
    inside(editor).flags.knownGlobalSettings = 0;
    receive(c.dump);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(editor.value(settings[i]), c.values[i]) << "setting " << i;
    // A refused dump sets no bit, and a taken dump sets every bit, even one that limited its
    // values.
    EXPECT_EQ(inside(editor).flags.knownGlobalSettings, c.taken ? kAllGlobalSettings : 0u);
  }
}

// ---- Parameter messages ----

TEST_F(ReceiveSysEx, ParameterMessageMovesItsControl) {
  editor.addSysExControl(kFilterCutoff, 0x58, 0x41, 0x3D, 0x01);
  // No expectation is needed for a parameter message.
  receive(parameterMessage(0x3D, 0x01, 100));
  EXPECT_EQ(editor.value(kFilterCutoff), 100);
  const EditorCalls calls = editor.calls();
  EXPECT_EQ(calls.paramChanges2, std::vector<int>{kFilterCutoff});
  // A plain address does not mark the change as coming from the hardware.
  EXPECT_EQ(calls.hardwareFlagAtChange2, std::vector<bool>{false});
  // paramChanges records refreshes; paramChanges2 records each changed parameter and the origin
  // flag at that change.
  EXPECT_TRUE(calls.paramChanges.empty()) << "no main-tab refresh for an ordinary address";
}

TEST_F(ReceiveSysEx, ParameterMessageTempoRule) {
  editor.addSysExControl(kArpTempo, 0x58, 0x41, 0x3A, 0x01);
  const struct {
    uint8_t v, x;
    double tempo;
  } kCases[] = {{5, 1, 113}, {75, 0, 55}, {0, 1, 108}, {10, 0, 0}};
  // The editor is not reset between cases, so each message must set the tempo outright. The four
  // cases fit x = 1 giving 108 + v, and x = 0 giving v - 20 limited at 0.
  for (const auto& c : kCases) {
    receive(parameterMessage(0x3A, 0x01, c.v, c.x));
    EXPECT_EQ(editor.value(kArpTempo), c.tempo) << int(c.v) << " " << int(c.x);
  }
}

TEST_F(ReceiveSysEx, MainTabAddressesRefreshAsHardwareValues) {
  editor.addSysExControl(kOscillator1Semitone, 0x58, 0x41, 0x29, 0x00);
  editor.addSysExControl(kPortamentoMode, 0x58, 0x41, 0x10, 0x00);
  // Both addresses count as main-tab addresses; each change is marked as coming from the hardware.
  receive(parameterMessage(0x29, 0x00, 60));
  receive(parameterMessage(0x10, 0x00, 2));
  EXPECT_EQ(editor.value(kOscillator1Semitone), 60);
  EXPECT_EQ(editor.value(kPortamentoMode), 2);
  const EditorCalls calls = editor.calls();
  // The recorded order is the semitone, one main-tab refresh, then the portamento mode.
  EXPECT_EQ(calls.paramChanges2, (std::vector<int>{kOscillator1Semitone, kMainTab, kPortamentoMode}));
  EXPECT_EQ(calls.hardwareFlagAtChange2, (std::vector<bool>{true, true, true}));
  // The origin flag is set only while a message is handled and is cleared when it ends.
  EXPECT_FALSE(ChangeOrigin::Current().valueFromHardware) << "the origin ends with the message";
}

TEST_F(ReceiveSysEx, ParameterMessageDoesNotChangeTheDeviceId) {
  editor.addSysExControl(kFilterCutoff, 0x58, 0x41, 0x3D, 0x01);
  receive(parameterMessage(0x3D, 0x01, 100));
  EXPECT_EQ(inside(editor).flags.deviceId, 2);
  EXPECT_EQ(editor.value(kGlobalDeviceID), 2);
}

TEST_F(ReceiveSysEx, SeparateParameterSteps) {
  IControl* control = editor.addSysExControl(kVolume, 0x58, 0x41, 0x44, 0x01);
  // getNormalControl is the step that finds a control by the four address bytes and gives it the
  // value; it returns that control.
  EXPECT_EQ(manager().getNormalControl(0x58, 0x41, 0x44, 0x01, 90, true), control);
  EXPECT_EQ(editor.value(kVolume), 90);
  EXPECT_EQ(editor.calls().hardwareFlagAtChange2, std::vector<bool>{true});

  // An address that names no parameter of the synthesizer.
  EXPECT_EQ(manager().getNormalControl(0x58, 0x41, 0x53, 0x01, 90, true), nullptr);
  // The flag marks an address with no control; getNormalControl returns null for it and moves
  // nothing.
  EXPECT_TRUE(manager().controlMissing);

  // With no control there is nothing to move, so null comes back.
  EXPECT_EQ(manager().processSysExToUI(nullptr, 5, true, false, true), nullptr);
  // The two calls differ only in their last argument, and both set the value. With the call above,
  // three changes are recorded: the volume twice, then the main tab.
  EXPECT_EQ(manager().processSysExToUI(control, 30, true, false, false), control);
  EXPECT_EQ(editor.value(kVolume), 30);
  // This list covers all three calls above.
  EXPECT_EQ(editor.calls().paramChanges2, (std::vector<int>{kVolume, kVolume, kMainTab}));
}

// ---- Librarian transfers ----

TEST_F(ReceiveSysEx, LibrarianTransferStoresThePatchInsteadOfTheSound) {
  // Taken before the transfer; only the stored-patch count may differ afterwards.
  const EditorState before = state();
  manager().libraryPatchRequest.arm();
  manager().expected.expect(ExpectedAnswer::Kind::kLibraryPatch);
  // Without a program to match, the patch goes into the selected upper slot.
  inside(editor).patchLibrarian->selectedUpperSlot = 12;
  receive(soundDump(2));
  const auto stored = editor.storedPatches();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].first, 12);
  // The patch name is REQUESTED padded with spaces to 14 characters, not the trimmed text shown
  // for a sound.
  EXPECT_EQ(stored[0].second.name, "REQUESTED     ");
  EXPECT_TRUE(manager().slotStored);
  EXPECT_FALSE(manager().receiveBusy);
  // Only values are compared, because the store count grows by one.
  EXPECT_EQ(state().values, before.values) << "the editor's sound is not touched";
}

// A request waits for program 5 into slot 5: a late answer of program 4
// (asked for before) goes into no slot, and the request still takes program
// 5's, into slot 5 whichever slot is selected meanwhile.
TEST_F(ReceiveSysEx, ALibrarianAnswerGoesOnlyIntoTheSlotOfTheProgramItCarries) {
  constexpr int kAsked = 5;
  // The request waits for program 5, so answers are matched against that program.
  manager().libraryPatchRequest.arm(BankAddress(), kAsked);
  manager().expected.expect(ExpectedAnswer::Kind::kLibraryPatch, kAsked);
  // The selected slot is 6, so a store into 5 shows the slot comes from the program, not from the
  // selection.
  inside(editor).patchLibrarian->selectedUpperSlot = kAsked + 1;
  Bytes late = soundDump(2);
  // Program 4 plays an answer to an earlier request.
  late[kProgramByte] = kAsked - 1;
  receive(late);
  EXPECT_TRUE(editor.storedPatches().empty()) << "a late answer took a slot";
  EXPECT_FALSE(manager().expected.answered());
  // The request stays armed after the late answer, so the right answer can still complete it.
  EXPECT_TRUE(manager().libraryPatchRequest.requestActive) << "the request no longer waits";

  Bytes answer = soundDump(2);
  answer[kProgramByte] = kAsked;
  receive(answer);
  const auto stored = editor.storedPatches();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].first, kAsked);
  // The stored message keeps program byte 5, which is what chose slot 5.
  EXPECT_EQ(stored[0].second.messages.at(0).at(kProgramByte), kAsked);
  EXPECT_TRUE(manager().expected.answered());
  EXPECT_FALSE(manager().libraryPatchRequest.requestActive);
}

// The editor's own record goes into the request it armed, and the Varno's
// messages do not while nothing is expected of it.
TEST_F(ReceiveSysEx, TheEditorsOwnRecordIsTakenAndTheVarnosIsNotWhileNothingIsExpected) {
  manager().libraryPatchRequest.arm();
  inside(editor).patchLibrarian->selectedUpperSlot = 3;
  // With nothing expected, a device message is not taken by the armed request.
  receive(soundDump(2));
  EXPECT_TRUE(editor.storedPatches().empty()) << "the Varno's message went into the editor's request";
  // ownMessage marks the next message as the editor's own record, which the armed request takes
  // without any expectation. It is cleared right after so later messages count as the device's
  // again.
  manager().ownMessage = true;
  receive(soundDump(2));
  manager().ownMessage = false;
  const auto stored = editor.storedPatches();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].first, 3);
  // -1 means no device answered; an own record sets no answering ID.
  EXPECT_EQ(manager().answerDeviceId, -1) << "the editor's own record is no answer";
}

TEST_F(ReceiveSysEx, IncompleteLibrarianRecordKeepsTheTransferBusy) {
  manager().libraryPatchRequest.arm();
  manager().expected.expect(ExpectedAnswer::Kind::kLibraryPatch);
  Bytes longMessage = soundDump(2);
  // 100 bytes is longer than any dump here, so the record stays incomplete and is not stored.
  longMessage.resize(100, 0x01);
  longMessage.back() = 0xF7;
  receive(longMessage);
  // The transfer waits for more, so it stays busy with the request active and no slot stored.
  EXPECT_TRUE(manager().receiveBusy);
  EXPECT_TRUE(manager().libraryPatchRequest.requestActive);
  EXPECT_FALSE(manager().slotStored);
}

// ---- Foreign and malformed messages ----

TEST_F(ReceiveSysEx, ForeignAndMalformedMessagesChangeNothing) {
  editor.addSysExControl(kFilterCutoff, 0x58, 0x41, 0x3D, 0x01);
  // The lambda takes its bytes by value, so each case changes its own copy.
  auto with = [](Bytes bytes, int index, uint8_t value) {
    bytes[index] = value;
    return bytes;
  };
  // One byte short of a full sound dump.
  Bytes shortDump = soundDump(2);
  shortDump.resize(75);
  Bytes longGlobal = globalDump(2, 5, 60, 1, 3, 2);
  // The extra zero goes before the end byte, so the message still ends with 0xF7 but is one byte
  // too long.
  longGlobal.insert(longGlobal.end() - 1, 0x00);
  const struct {
    const char* why;
    Bytes bytes;
    bool fromDevice;
  } kCases[] = {
      {"sound dump from the host", soundDump(3), false},
      {"global dump from the host", globalDump(3, 5, 60, 1, 3, 3), false},
      {"parameter message from the host", parameterMessage(0x3D, 0x01, 99), false},
      {"six bytes", {0xF0, 0x3E, 0x0B, 0x03, 0x48, 0xF7}, true},
      {"three bytes", {0xF0, 0x3E, 0xF7}, true},
      {"one byte", {0xF0}, true},
      {"empty", {}, true},
      {"other manufacturer", with(soundDump(3), 1, 0x41), true},
      {"other model", with(soundDump(3), 2, 0x0C), true},
      {"device byte 0x80", with(soundDump(3), 3, 0x80), true},
      {"second-generation dump", with(soundDump(3), 2, 0x16), true},
      {"device byte above 15", soundDump(16), true},
      {"status byte among the sound bytes", with(soundDump(3), 40, 0xF7), true},
      {"dump cut to 75 bytes", shortDump, true},
      {"global dump of 13 bytes", longGlobal, true},
      {"global dump with command 0x09", with(globalDump(3, 5, 60, 1, 3, 3), 4, 0x09), true},
      {"global dump of another model", with(globalDump(3, 5, 60, 1, 3, 3), 2, 0x16), true},
      {"global dump with a status byte", with(globalDump(3, 5, 60, 1, 3, 3), 7, 0x90), true},
      {"parameter message with a device byte", with(parameterMessage(0x3D, 0x01, 99), 3, 0x02), true},
      {"parameter message of another command", with(parameterMessage(0x3D, 0x01, 99), 4, 0x42), true},
      {"parameter message at an address that names no parameter", parameterMessage(0x43, 0x00, 99), true},
      {"parameter message of 11 bytes", {0xF0, 0x3E, 0x0B, 0x58, 0x41, 0x3D, 0x01, 99, 0, 0, 0xF7}, true},
  };
  for (const auto& c : kCases) {
    // The expectation is chosen by size so each message would fit what is expected: 71 bytes or
    // more a sound, 11 or more the globals, otherwise none. A change therefore fails only through
    // the fault the case names. Parameter messages are taken while globals are expected, so the
    // 11-byte one is refused for its length alone.
    if (c.bytes.size() >= 71)
      manager().expected.expect(ExpectedAnswer::Kind::kSound);
    else if (c.bytes.size() >= 11)
      manager().expected.expect(ExpectedAnswer::Kind::kGlobals);
    else
      manager().expected.clear();
    const EditorState before = state();
    // An empty vector passes null data with length 0.
    ISysEx sysex(0, c.bytes.empty() ? nullptr : c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    manager().ProcessSysEx(&sysex, c.fromDevice);
    EXPECT_TRUE(state() == before) << c.why;
    EXPECT_FALSE(manager().receiveBusy) << c.why;
  }
  // Null data with a full dump length, and then a null message; these checks pass only if
  // processing neither reads nor crashes.
  ISysEx nullSysEx(0, nullptr, 76);
  manager().ProcessSysEx(&nullSysEx, true);
  manager().ProcessSysEx(nullptr, true);
}

TEST_F(ReceiveSysEx, ParsersRefuseWhatTheyCannotRead) {
  const EditorState before = state();
  // 40 bytes is shorter than either dump. Calling the parsers directly skips the dispatcher's size
  // checks.
  const Bytes shortDump(40, 0x01);
  ISysEx sysex(0, shortDump.data(), static_cast<int32_t>(shortDump.size()));
  // Each parser on its own must refuse the short buffer and a null message, leaving the state as
  // before.
  manager().sysexPartPatchParse(&sysex);
  manager().sysexSettingsParse(&sysex);
  manager().sysexPartPatchParse(nullptr);
  manager().sysexSettingsParse(nullptr);
  EXPECT_TRUE(state() == before);
}

}  // namespace
