// The editor's external MIDI ports on loop-back ports of the test's own (no
// MIDI server needed), chosen as a musician chooses them (the entry of the
// port's name in the selection's list): an output that opens, shows its
// name, carries what the editor sends and is kept in the saved project; an
// input that opens, shows its name, moves the editor's controls and is kept
// in the saved project, and closing the editor while the synthesizer keeps
// sending stops the input before anything its thread reaches is deleted
// (ASan watches). The fixture's own opening of an output by name is checked
// on the way.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "KIT/IModule/IParam.h"
#include "KIT/IModule/MidiBackEnds.h"
#include "KIT/mutex.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/midi_peer.h"

namespace {

using Bytes = MidiPeerIn::Bytes;

class EditorPortTest : public EditorFixture {
 protected:
  void SetUp() override {
    setenv("VIVIVI_MIDI_API", "loopback", 1);
    EditorFixture::SetUp();
  }

  // The entry of the selection's list whose text names the port; 0 when none.
  // The selections are read under the plug-in's lock: the port thread
  // lists the ports in them anew when a port comes or goes.
  int EntryNaming(int selection, const std::string& port) const {
    KIT_MutexLock lock(Plug()->GetMutex());
    const IParam* param = Plug()->GetParam(selection);
    for (int i = 1; i < param->GetNDisplayTexts(); ++i)
      if (std::string(param->GetDisplayText(i)).find(port) != std::string::npos) return i;
    return 0;
  }
  // The musician chooses the entry naming the port; the entry it shows then.
  int Choose(int selection, const std::string& port) {
    const int entry = EntryNaming(selection, port);
    EXPECT_GT(entry, 0) << port << " is not listed";
    {
      KIT_MutexLock lock(Plug()->GetMutex());
      Plug()->GetParam(selection)->Set(entry);
    }
    Plug()->OnParamChange(selection);
    Tick();
    KIT_MutexLock lock(Plug()->GetMutex());
    return static_cast<int>(Value(selection));
  }
  // The text the selection shows for its value.
  std::string Shown(int selection) const {
    KIT_MutexLock lock(Plug()->GetMutex());
    const IParam* param = Plug()->GetParam(selection);
    const char* text = param->GetDisplayText(param->Int());
    return text ? text : "";
  }
  // The full project as the host saves it.
  ByteChunk Saved() {
    ByteChunk chunk;
    EXPECT_TRUE(Store(Plug(), &chunk));
    return chunk;
  }
  // A new editor in place of this one, recalling the project.
  void Reopen(ByteChunk& project) {
    Close();
    Open();
    EXPECT_EQ(Recall(Plug(), &project), project.Size());
    Tick();
  }
  // Repeats step (a new connection carries events once it is taken in)
  // until done holds; whether it came to.
  static bool Until(const std::function<void()>& step, const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 200; ++attempt) {
      step();
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
      while (std::chrono::steady_clock::now() < until)
        if (done())
          return true;
        else
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  double Cutoff() const {
    KIT_MutexLock lock(Plug()->GetMutex());
    return Value(kFilterCutoff);
  }
};

TEST_F(EditorPortTest, AnOutputChosenByNameOpensShowsItsNameCarriesTheEditorsSendsAndIsSaved) {
  const std::string client = "vivivi-synth-" + std::to_string(getpid());
  MidiPeerIn synthesizer(client, "in", true, LoopbackMidiBackEnd());
  VivivI* plug = Open();
  EXPECT_EQ(OpenMidiOutput("no such port anywhere"), 0);

  // Before: the cutoff knob turned sends nothing, and says why.
  plug->GetParam(kFilterCutoff)->Set(30);
  plug->OnParamChange(kFilterCutoff);
  Tick();
  EXPECT_EQ(DisplayText(kControlDisplayName), "Set MIDI I/O First!");

  const int entry = Choose(kDeviceOutSelection, synthesizer.PortName());
  EXPECT_EQ(entry, EntryNaming(kDeviceOutSelection, synthesizer.PortName())) << "the output did not open";
  EXPECT_NE(Shown(kDeviceOutSelection).find(synthesizer.PortName()), std::string::npos);
  // "MIDI Out: opening" at once; once it opened, the greeting of the Varno
  // there finds no input to hear it on, and the lines say so.
  EXPECT_TRUE(
      Until([&] { Tick(); }, [&] { return DisplayText(kControlDisplayName) == "Set MIDI In First!"; }))
      << DisplayText(kControlDisplayName);

  // The cutoff knob turned: its controller reaches the chosen port.
  int cutoff = 30;
  auto turn = [&] {
    cutoff = cutoff == 60 ? 31 : cutoff + 1;
    plug->GetParam(kFilterCutoff)->Set(cutoff);
    plug->OnParamChange(kFilterCutoff);
  };
  auto arrived = [&] {
    return synthesizer.WaitFor({0xB0, 74, static_cast<unsigned char>(cutoff)}, nullptr,
                               std::chrono::milliseconds(0));
  };
  EXPECT_TRUE(Until(turn, arrived)) << "the cutoff's controller never reached " << synthesizer.PortName();

  // The project keeps the output: an editor that recalls it opens it again.
  ByteChunk project = Saved();
  Reopen(project);
  EXPECT_NE(Shown(kDeviceOutSelection).find(synthesizer.PortName()), std::string::npos);
  plug = Plug();
  synthesizer.Clear();
  EXPECT_TRUE(Until(turn, arrived)) << "the recalled editor's sends never reached " << synthesizer.PortName();

  // The fixture's own road: the output by a part of its name.
  EXPECT_GT(OpenMidiOutput(client), 0);
  Close();
}

TEST_F(EditorPortTest, ClosingWhileTheSynthesizerSendsStopsTheInputFirst) {
  const std::string client = "vivivi-teardown-" + std::to_string(getpid());
  MidiPeerOut synthesizer(client, "out", LoopbackMidiBackEnd());

  Open();
  ASSERT_GT(Choose(kDeviceInSelection, synthesizer.PortName()), 0) << "the input did not open";
  EXPECT_NE(Shown(kDeviceInSelection).find(synthesizer.PortName()), std::string::npos);
  // "MIDI In: opening" at once; the port's own news once it opened.
  EXPECT_TRUE(Until([&] { Tick(); }, [&] { return DisplayText(kControlDisplayName) == "MIDI In"; }))
      << DisplayText(kControlDisplayName);
  EXPECT_NE(DisplayText(kControlDisplayValue).find(synthesizer.PortName()), std::string::npos);

  // The synthesizer's cutoff controller moves the editor's cutoff.
  std::vector<unsigned char> controlChange = {0xB0, 0x4A, 0x40};
  ASSERT_NE(Cutoff(), 0x40);
  EXPECT_TRUE(Until([&] { synthesizer.Send(controlChange); }, [&] { return Cutoff() == 0x40; }))
      << "the synthesizer's controller never reached the editor";

  // The project keeps the input: an editor that recalls it takes the
  // synthesizer's messages again.
  ByteChunk project = Saved();
  Reopen(project);
  EXPECT_NE(Shown(kDeviceInSelection).find(synthesizer.PortName()), std::string::npos);
  const std::vector<unsigned char> otherChange = {0xB0, 0x4A, 0x20};
  EXPECT_TRUE(Until([&] { synthesizer.Send(otherChange); }, [&] { return Cutoff() == 0x20; }))
      << "the recalled editor's input never took the synthesizer's controller";

  // A sound dump, a parameter message and a control change, over and over.
  std::vector<unsigned char> dump = {0xF0, 0x3E, 0x0B, 0x00, 0x00, 0x00};
  for (int i = 6; i < 75; ++i) dump.push_back(static_cast<unsigned char>(i & 0x7F));
  dump.push_back(0xF7);
  std::vector<unsigned char> parameter = {0xF0, 0x3E, 0x0B, 0x58, 0x41, 0x00, 0x27, 0x40, 0x00, 0xF7};
  std::atomic<bool> sending{true};
  std::thread sender([&] {
    while (sending) {
      for (const std::vector<unsigned char>* message : {&dump, &parameter, &controlChange})
        synthesizer.Send(*message);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Close();
  sending = false;
  sender.join();
  EXPECT_EQ(Plug(), nullptr);
}

}  // namespace
