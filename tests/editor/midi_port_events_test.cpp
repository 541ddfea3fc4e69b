// What the editor does when its MIDI ports tell where a chosen port stands
// (open, missing, lost, refused), of a server that went away, or of
// messages dropped; and its pauses, which never hold the plug's lock: a
// SysEx from the synthesizer is handled while a program step waits for its
// answer.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "KIT/IModule/IGraphics.h"
#include "KIT/IModule/ITextControls.h"
#include "KIT/IModule/LoopbackMidi.h"
#include "KIT/IModule/MidiBackEnds.h"
#include "src/MIDIMessageSysEx.h"
#include "tests/editor/midi_test_env.h"
#include "tests/support/midi_peer.h"

namespace {

using Bytes = MidiEditor::Bytes;

class PortEvents : public MidiEditorTest {
 protected:
  bool WithLog() const override { return true; }
  // The text a display line shows after a GUI tick.
  std::string shown(int index) {
    IRECT area;
    if (editor->GetGUI()) editor->GetGUI()->IsDirty(&area);
    ITextControl* display = dynamic_cast<ITextControl*>(editor->firstControlOf(index));
    if (!display) return "<no display>";
    KIT_String text;
    display->GetTextCopy(&text);
    return text.Get();
  }
  bool logged(const std::string& line) {
    for (const std::string& l : LogLines())
      if (l == line) return true;
    return false;
  }
};

// Where a chosen port comes to stand, brought about on loop-back ports of
// the test's own: the lines say so, the log tells it once, the selection
// keeps showing the name chosen, and only an open output lets sends go out.
struct PortStateCase {
  const char* name;
  bool input;
  enum How { kThere, kNotThere, kGoesAway, kRefused } how;
  EMidiPortState state;
  const char* status;   // the status line; the value line names the port
  const char* logLine;  // the log's line, the port's name after the words before "%"
  bool outputOpen;
};
void PrintTo(const PortStateCase& c, std::ostream* out) { *out << c.name; }

// The editor on loop-back ports of the test's own.
class LoopbackPortEvents : public PortEvents {
 protected:
  void SetUp() override {
    const char* api = getenv("VIVIVI_MIDI_API");
    m_api = api ? api : "";
    setenv("VIVIVI_MIDI_API", "loopback", 1);
    PortEvents::SetUp();
  }
  void TearDown() override {
    RefuseLoopbackMidiClients(false);
    PortEvents::TearDown();
    if (m_api.empty())
      unsetenv("VIVIVI_MIDI_API");
    else
      setenv("VIVIVI_MIDI_API", m_api.c_str(), 1);
  }
  // The ports alone: the output's next opening counts as seen, so that no
  // greeting of a Varno there writes the lines.
  void GreetNoVarno() {
    KIT_MutexLock lock(editor->GetMutex());
    inside(editor).outputOpeningsSeen = editor->ExternalMIDIOutStatus().openings + 1;
  }
  // The musician's choice, as the host makes it (under the plug's lock):
  // the entry of the port's name in the list.
  void Choose(bool input, const std::string& port) {
    const int selection = input ? kDeviceInSelection : kDeviceOutSelection;
    KIT_MutexLock lock(editor->GetMutex());
    editor->ShowExternalMIDIPorts(selection, input, true);
    int entry = 0;
    ASSERT_TRUE(editor->GetParam(selection)->MapDisplayText(port.c_str(), &entry)) << port << " not listed";
    setParam(selection, entry);
    editor->OnParamChange(selection);
  }
  // The name a port selection shows, read as the host reads it.
  std::string ChosenText(bool input) {
    KIT_MutexLock lock(editor->GetMutex());
    const IParam* chosen = editor->GetParam(input ? kDeviceInSelection : kDeviceOutSelection);
    return chosen->GetDisplayText(chosen->Int());
  }
  MidiPortStatus Status(bool input) {
    return input ? editor->ExternalMIDIInStatus() : editor->ExternalMIDIOutStatus();
  }
  // Polls until the port stands so and the status line says it (the port
  // thread tells the editor after the status changed); the bound only
  // tells a hang.
  bool Reaches(bool input, EMidiPortState state, const std::string& status) {
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(std::chrono::milliseconds(5)))
      if (Status(input).state == state && shown(kControlDisplayName) == status) return true;
    return false;
  }
  std::string m_api;
};

class PortStateTable : public LoopbackPortEvents, public ::testing::WithParamInterface<PortStateCase> {};

TEST_P(PortStateTable, IsSaidInTheLinesAndTheLogAndTheNameStaysChosen) {
  const PortStateCase& c = GetParam();
  static int counter = 0;
  const std::string client = "states-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  std::unique_ptr<MidiPeerIn> listener;
  std::unique_ptr<MidiPeerOut> talker;
  if (c.how != PortStateCase::kNotThere) {
    if (c.input)
      talker = std::make_unique<MidiPeerOut>(client, "out", LoopbackMidiBackEnd());
    else
      listener = std::make_unique<MidiPeerIn>(client, "in", true, LoopbackMidiBackEnd());
  }
  const std::string port = client + (c.input ? ":out" : ":in");
  if (!c.input) GreetNoVarno();
  if (c.how == PortStateCase::kRefused) RefuseLoopbackMidiClients(true);
  if (c.how == PortStateCase::kNotThere) {
    // As a restore names it: not listed, so not to be chosen from a menu.
    KIT_MutexLock lock(editor->GetMutex());
    c.input ? editor->ChooseExternalMIDIIn(port) : editor->ChooseExternalMIDIOut(port);
  } else {
    Choose(c.input, port);
    if (HasFatalFailure()) return;
  }
  if (c.how == PortStateCase::kGoesAway) {
    ASSERT_TRUE(Reaches(c.input, EMidiPortState::kOpen, c.input ? "MIDI In" : "MIDI Out"));
    listener.reset();
    talker.reset();
  }
  ASSERT_TRUE(Reaches(c.input, c.state, c.status)) << shown(kControlDisplayName);
  // A refusal says why on the value line and names the port below it.
  if (c.how == PortStateCase::kRefused) {
    EXPECT_EQ(shown(kControlDisplayValue), "JACK server full");
    EXPECT_EQ(shown(kControlDisplayCC), port);
  } else {
    EXPECT_EQ(shown(kControlDisplayValue), port);
  }
  const std::string words = c.logLine;
  // The lines may show the state before the port thread's news of it wrote
  // the log (a choice shows where the port stands already): it is waited for.
  const std::string line = words.substr(0, words.find('%')) + port + words.substr(words.find('%') + 1);
  bool told = logged(line);
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       !told && std::chrono::steady_clock::now() < until; told = logged(line))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(told) << line;
  EXPECT_EQ(ChosenText(c.input), port) << "the choice does not show its name";
  EXPECT_EQ(static_cast<bool>(inside(editor).flags.midiOutputOpen), c.outputOpen);
  // A refusal is a moment: with room again, the port opens by itself.
  if (c.how == PortStateCase::kRefused) {
    RefuseLoopbackMidiClients(false);
    EXPECT_TRUE(Reaches(c.input, EMidiPortState::kOpen, c.input ? "MIDI In" : "MIDI Out"));
    EXPECT_EQ(static_cast<bool>(inside(editor).flags.midiOutputOpen), !c.input);
  }
}

INSTANTIATE_TEST_SUITE_P(
    States, PortStateTable,
    ::testing::Values(
        PortStateCase{"OutputOpens", false, PortStateCase::kThere, EMidiPortState::kOpen, "MIDI Out",
                      "MIDI: MIDI Out port % is open", true},
        PortStateCase{"OutputMissing", false, PortStateCase::kNotThere, EMidiPortState::kMissing,
                      "MIDI Out port not found", "MIDI: no MIDI Out port %; it opens once it appears", false},
        PortStateCase{"OutputLost", false, PortStateCase::kGoesAway, EMidiPortState::kLost,
                      "MIDI Out port lost", "MIDI: MIDI Out port % went away; it opens again once it is back",
                      false},
        PortStateCase{"OutputRefused", false, PortStateCase::kRefused, EMidiPortState::kFailed,
                      "MIDI Out: cannot open",
                      "MIDI: MIDI Out port % could not be opened (the MIDI server is full); it "
                      "is tried again",
                      false},
        PortStateCase{"InputOpens", true, PortStateCase::kThere, EMidiPortState::kOpen, "MIDI In",
                      "MIDI: MIDI In port % is open", false},
        PortStateCase{"InputLost", true, PortStateCase::kGoesAway, EMidiPortState::kLost, "MIDI In port lost",
                      "MIDI: MIDI In port % went away; it opens again once it is back", false},
        PortStateCase{"InputRefused", true, PortStateCase::kRefused, EMidiPortState::kFailed,
                      "MIDI In: cannot open",
                      "MIDI: MIDI In port % could not be opened (the MIDI server is full); it is "
                      "tried again",
                      false}),
    [](const ::testing::TestParamInfo<PortStateCase>& info) { return std::string(info.param.name); });

// The output goes away after the Varno there was greeted, the cutoff is
// turned meanwhile (nothing can go out), and the output comes back: the
// sound as the editor shows it is sent there, so the Varno has the cutoff
// turned while it was away.
TEST_F(LoopbackPortEvents, AnOutputOpenAgainIsSentTheSoundAsItStands) {
  MIDIMessageManager& manager = *inside(editor).midiManager;
  manager.sender->setSleepFunction([](int) {});
  const std::string client = "away-" + std::to_string(getpid());
  const std::string port = client + ":in";
  auto listener = std::make_unique<MidiPeerIn>(client, "in", true, LoopbackMidiBackEnd());
  ASSERT_NO_FATAL_FAILURE(Choose(false, port));
  const auto sentSoFar = [&](const std::function<bool(const Bytes&)>& what) {
    for (const Bytes& sent : editor->sysexMessages())
      if (what(sent)) return true;
    return false;
  };
  // The command byte follows F0 3E 0B and the device ID (the requests are
  // handed over without their F0).
  const auto isEnquiry = [](const Bytes& b) {
    const size_t command = !b.empty() && b[0] == 0xF0 ? 4 : 3;
    return b.size() > command && b[command] == VarnoSysEx::kCommandEnquiry;
  };
  const auto until = [](const std::function<bool()>& done) {
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !done() && std::chrono::steady_clock::now() < end;)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
  };
  ASSERT_TRUE(until([&] { return sentSoFar(isEnquiry); })) << "the Varno chosen was not asked who it is";
  ASSERT_TRUE(inside(editor).timedSteps.Drain(20000));
  manager.waitForJobs();

  listener.reset();
  ASSERT_TRUE(until([&] { return Status(false).state == EMidiPortState::kLost; }));
  constexpr int kTurned = 44;
  {
    KIT_MutexLock lock(editor->GetMutex());
    setParam(kFilterCutoff, kTurned);
    editor->OnParamChange(kFilterCutoff);
  }
  editor->clearSent();
  listener = std::make_unique<MidiPeerIn>(client, "in", true, LoopbackMidiBackEnd());
  int cutoffByte = -1;
  for (const VarnoSysEx::SoundDumpByte& row : VarnoSysEx::kSoundDumpTable)
    if (row.parameter == kFilterCutoff) cutoffByte = row.byteIndex;
  ASSERT_GT(cutoffByte, 0);
  const auto soundWithTheCutoff = [&](const Bytes& b) {
    return b.size() == VarnoSysEx::kSoundDumpSize && b[static_cast<size_t>(cutoffByte)] == kTurned;
  };
  EXPECT_TRUE(until([&] { return sentSoFar(soundWithTheCutoff); }))
      << "the output open again was not sent the sound as it stands";
}

// The Varno switched off and on again under the same names, and its port
// chosen again by hand before the editor looked: the loss the editor then
// finds is of the port it had, never of the one chosen since, which opens
// and stays chosen (it never goes to "OFF").
TEST_F(LoopbackPortEvents, ALateLossNeverTurnsAPortChosenAgainOff) {
  const std::string client = "again-" + std::to_string(getpid());
  auto listener = std::make_unique<MidiPeerIn>(client, "in", true, LoopbackMidiBackEnd());
  const std::string port = client + ":in";
  GreetNoVarno();
  ASSERT_NO_FATAL_FAILURE(Choose(false, port));
  ASSERT_TRUE(Reaches(false, EMidiPortState::kOpen, "MIDI Out"));
  const uint64_t openings = Status(false).openings;
  listener.reset();
  listener = std::make_unique<MidiPeerIn>(client, "in", true, LoopbackMidiBackEnd());
  // Chosen again while the editor still takes it as open (before it looked,
  // or after it opened the new one), the port greets the Varno there again,
  // as the menu does: the lines may say so; the port's state is what counts.
  ASSERT_NO_FATAL_FAILURE(Choose(false, port));
  const auto reopened = [&] {
    const MidiPortStatus now = Status(false);
    return now.openings != openings && now.state == EMidiPortState::kOpen &&
           inside(editor).flags.midiOutputOpen;
  };
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       !reopened() && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(reopened()) << "state " << static_cast<int>(Status(false).state) << ", openings "
                          << Status(false).openings << " (were " << openings << "), output open "
                          << static_cast<bool>(inside(editor).flags.midiOutputOpen);
  EXPECT_EQ(ChosenText(false), port);
  // It carries: the editor's all-notes-off reaches the new port.
  editor->sendToPort = true;
  IMidiMsg off(0, 0xB0, 123, 0);
  bool arrived = false;
  for (int attempt = 0; attempt < 200 && !arrived; ++attempt) {
    editor->SendMidiMsg(&off);
    arrived = listener->WaitFor({0xB0, 123, 0}, nullptr, std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(arrived) << "the port chosen again carries nothing";
}

// What the ports tell of the server and of messages dropped.
struct PortEventCase {
  const char* name;
  EMidiPortEvent event;
  const char* detail;
  const char* status;   // the status line after it
  const char* logLine;  // a line of the log
};
void PrintTo(const PortEventCase& c, std::ostream* out) { *out << c.name; }

class PortEventTable : public PortEvents, public ::testing::WithParamInterface<PortEventCase> {};

TEST_P(PortEventTable, IsSaidInTheStatusLineAndTheLog) {
  const PortEventCase& c = GetParam();
  editor->OnExternalMIDIPortEvent(c.event, c.detail);
  EXPECT_EQ(shown(kControlDisplayName), c.status);
  EXPECT_TRUE(logged(c.logLine)) << c.logLine;
}

INSTANTIATE_TEST_SUITE_P(
    Events, PortEventTable,
    ::testing::Values(
        PortEventCase{"ServerGone", kMidiServerGone, "", "MIDI server stopped",
                      "MIDI: the MIDI server went away; the ports open again once it runs"},
        PortEventCase{"InputDropped", kMidiInDropped, "12", "MIDI In: 12 messages dropped!",
                      "MIDI: 12 incoming messages dropped: they came faster than the editor could take them"},
        PortEventCase{"OutputDropped", kMidiOutDropped, "3", "MIDI Out: 3 messages lost!",
                      "MIDI: 3 outgoing messages could not be sent"},
        PortEventCase{"InputTooBig", kMidiInTooBig, "2097152", "MIDI In: SysEx too big!",
                      "MIDI: an incoming SysEx of 2097152 bytes was dropped: it is too big for the editor"}),
    [](const ::testing::TestParamInfo<PortEventCase>& info) { return std::string(info.param.name); });

// The Varno answers the greeting at once; its ports stay, or go during the
// greeting's closing pause: "ready to go" is said only of ports still open.
TEST_F(PortEvents, AGreetingSaysReadyOnlyWhileItsPortsAreOpen) {
  for (const bool portsGo : {false, true}) {
    SCOPED_TRACE(portsGo ? "the ports go" : "the ports stay");
    MIDIMessageManager& manager = *inside(editor).midiManager;
    inside(editor).flags.midiOutputOpen.standIn(true);
    editor->inputOpen = true;
    editor->setStatusText("MIDI Out");
    int sleeps = 0;
    manager.sender->setSleepFunction([&](int) {
      manager.expected.markAnswered(
          manager.expected.answers(ExpectedAnswer::Kind::kGlobals, ExpectedAnswer::kAnyProgram));
      if (++sleeps > 1 && portsGo) {
        inside(editor).flags.midiOutputOpen.standIn(false);
        editor->inputOpen = false;
      }
    });
    editor->sendSysExInitialization();
    ASSERT_TRUE(inside(editor).timedSteps.Drain(20000));
    manager.waitForJobs();
    manager.sender->setSleepFunction([](int) {});  // the one above reads this loop's locals
    EXPECT_EQ(shown(kControlDisplayName) == "Plug-in is ready to go!", !portsGo)
        << shown(kControlDisplayName);
  }
}

// A program step sends the bank change, requests the program and waits for
// the answer: the incoming SysEx path takes the plug's lock while the step's
// pauses run.
TEST_F(PortEvents, AProgramStepLetsTheIncomingSysExInWhileItWaits) {
  setParam(kLibSyncTimer, 3);  // the handshake wait: 500 ms
  setParam(kPatchDown, 1);
  inside(editor).flags.midiOutputOpen.standIn(true);
  // The step's pauses last until the test lets them end.
  std::mutex gateMutex;
  std::condition_variable gateChanged;
  bool open = false;
  int pausing = 0;
  inside(editor).timedSteps.SetPauseFunction([&](int) {
    std::unique_lock<std::mutex> lock(gateMutex);
    ++pausing;
    gateChanged.notify_all();
    gateChanged.wait(lock, [&] { return open; });
  });
  auto openGate = [&] {
    std::lock_guard<std::mutex> lock(gateMutex);
    open = true;
    gateChanged.notify_all();
  };
  // A failed assertion must not leave the steps' thread in its pause.
  struct OpenAtEnd {
    std::function<void()> open;
    ~OpenAtEnd() { open(); }
  } openAtEnd{openGate};
  editor->OnParamChange(kPatchDown);
  {
    std::unique_lock<std::mutex> lock(gateMutex);
    ASSERT_TRUE(gateChanged.wait_for(lock, std::chrono::seconds(20), [&] { return pausing > 0; }));
  }
  // A single-parameter message of the synthesizer: handled while the step
  // is held in its pause.
  const Bytes parameter = {0xF0, 0x3E, 0x0B, 0x00, 0x58, 0x41, 0x43, 0x01, 0x20, 0xF7};
  ISysEx sysex(0, parameter.data(), static_cast<int32_t>(parameter.size()));
  editor->ProcessSysEx(&sysex, true);
  EXPECT_TRUE(inside(editor).timedSteps.Busy()) << "the SysEx waited until the step's pauses were over";
  openGate();
  EXPECT_TRUE(inside(editor).timedSteps.Drain(20000));
  // The step went on after its pauses: the program change followed.
  const Bytes program = {0xC0, 98};
  bool sent = false;
  for (const Bytes& m : editor->shortMessages()) sent = sent || m == program;
  EXPECT_TRUE(sent);
}

}  // namespace
