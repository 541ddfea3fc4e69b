// The editor's timed message sequences under the plug's lock: a caller that
// holds the lock keeps it over the whole call (no other thread gets in
// while its critical section is open), and the messages still reach the
// output in their order, with at least their pauses between them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "KIT/IModule/IParam.h"
#include "KIT/mutex.h"
#include "src/ControlAction.h"
#include "src/MIDIMessageManager.h"
#include "src/MIDIMessageSender.h"
#include "tests/editor/midi_test_env.h"

namespace {

using Bytes = MidiEditor::Bytes;
using std::chrono::milliseconds;

// A message the sequence must send: it starts with these bytes and leaves
// at least gapMs after the message before it.
struct Expected {
  Bytes start;
  int gapMs;
};

struct SequenceCase {
  const char* name;
  std::function<void(MidiEditor&)> run;  // called under the plug's lock
  std::vector<Expected> sent;            // in this order, nothing between
};
void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.name; }

// The request goes to the framework without its F0 (which adds it).
const Bytes kSysExRequest = {0x3E, 0x0B};

const SequenceCase kCases[] = {
    {"BankChange",
     [](MidiEditor& e) { e.BankChangeMessage(); },
     {{{0xB0, 123, 0}, 0}, {{0xB0, 0, 0}, 0}, {{0xB0, 32, 64}, 25}, {{0xC0, 7}, 25}}},
    {"ProgramChangeThenBankChange",
     [](MidiEditor& e) {
       e.SendProgramChangeCommand(9, 0);
       e.BankChangeMessage();
     },
     // The handshake wait (100 ms) before the next sequence goes on.
     {{{0xC0, 9}, 0}, {{0xB0, 123, 0}, 100}, {{0xB0, 0, 0}, 0}, {{0xB0, 32, 64}, 25}, {{0xC0, 7}, 25}}},
    {"MissingControllerValues",
     [](MidiEditor& e) { e.sendMissingCCValues(); },
     {{{0xB0, 20, 2}, 0}, {{0xB0, 21, 3}, 25}, {{0xB0, 22, 1}, 25}, {{0xB0, 25, 0}, 50}}},
    // A step that waited (as the one after a librarian send) sends them
    // from the steps' own thread: still one by one, with their pauses.
    {"MissingControllerValuesFromAWaitingStep",
     [](MidiEditor& e) { e.afterPause(10, [&e] { e.sendMissingCCValues(); }); },
     {{{0xB0, 20, 2}, 0}, {{0xB0, 21, 3}, 25}, {{0xB0, 22, 1}, 25}, {{0xB0, 25, 0}, 50}}},
    {"ProgramStepRequestsAfterTheBankChange",
     [](MidiEditor& e) { e.OnParamChange(kPatchDown); },
     {{{0xB0, 123, 0}, 0}, {{0xB0, 0, 0}, 0}, {{0xB0, 32, 64}, 25}, {{0xC0, 6}, 25}, {kSysExRequest, 50}}},
};

class TimedSequences : public MidiEditorTest, public ::testing::WithParamInterface<SequenceCase> {
 protected:
  void SetUp() override {
    MidiEditorTest::SetUp();
    editor->flags.midiOutputOpen = true;
    editor->flags.routeMidiThroughAudioThread = false;
    // The request job gives up at once: only its first message counts here.
    editor->midiManager->sender->setSleepFunction([](int) {});
    setParam(kGlobalMidiChannel, 1);
    setParam(kLibSyncTimer, 4);  // the handshake wait: 100 ms
    setParam(kCurrentPatch, 7);
    setParam(kPatchDown, 1);
    setParam(kOscillator1Shape, 2);
    setParam(kOscillator2Shape, 3);
    setParam(kOscillator3Shape, 1);
    setParam(kOscillator2Sync, 1);
    setParam(kOscillator2Keytrack, 0);
    // Four of the five carry a controller; the sync switch has none.
    mapController(kOscillator1Shape, 20);
    mapController(kOscillator2Shape, 21);
    mapController(kOscillator3Shape, 22);
    mapController(kOscillator2Sync, -1);
    mapController(kOscillator2Keytrack, 25);
  }
  void TearDown() override {
    editor->timedSteps.Stop();
    for (auto& [param, previous] : mapped) param->SetControlAction(previous);
    MidiEditorTest::TearDown();
  }
  void mapController(int index, int cc) {
    IParam* param = editor->GetParam(index);
    ASSERT_NE(param, nullptr);
    actions.emplace_back(new ControlAction(kActionCC));
    actions.back()->ccNumber = cc;
    mapped.emplace_back(param, param->GetControlAction());
    param->SetControlAction(actions.back().get());
  }
  std::vector<std::unique_ptr<ControlAction>> actions;
  std::vector<std::pair<IParam*, ControlAction*>> mapped;
};

TEST_P(TimedSequences, TheCallerKeepsThePlugsLockAndTheWireKeepsItsOrderAndPauses) {
  const SequenceCase& c = GetParam();
  KIT_Mutex* lock = editor->GetMutex();
  std::atomic<bool> inside{false};
  std::atomic<bool> done{false};
  std::atomic<int> intrusions{0};
  std::atomic<bool> watching{false};
  // Another thread takes the lock whenever it can: it must never find the
  // caller's critical section open.
  std::thread watcher([&] {
    while (!done) {
      KIT_MutexLock hold(lock);
      watching = true;
      if (inside) ++intrusions;
    }
  });
  while (!watching) std::this_thread::yield();
  {
    KIT_MutexLock hold(lock);
    inside = true;
    c.run(*editor);
    inside = false;
  }
  done = true;
  watcher.join();
  EXPECT_EQ(intrusions.load(), 0) << "another thread took the lock inside the caller's call";

  ASSERT_TRUE(editor->timedSteps.Drain(20000));
  editor->midiManager->waitForJobs();
  const std::vector<MidiEditor::Sent> sent = editor->sentInOrder();
  ASSERT_GE(sent.size(), c.sent.size());
  for (size_t i = 0; i < c.sent.size(); ++i) {
    const Bytes& bytes = sent[i].bytes;
    const Bytes& start = c.sent[i].start;
    ASSERT_GE(bytes.size(), start.size()) << "message " << i;
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(start.size())), start)
        << "message " << i;
    if (i == 0) continue;
    const auto gap = std::chrono::duration_cast<milliseconds>(sent[i].at - sent[i - 1].at);
    EXPECT_GE(gap.count(), c.sent[i].gapMs) << "pause before message " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(UnderTheLock, TimedSequences, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SequenceCase>& info) {
                           return std::string(info.param.name);
                         });

// Without the lock the caller pauses itself: everything has gone out when
// the call returns, as on a job's thread.
TEST_F(MidiEditorTest, WithoutTheLockTheCallerPausesItselfAndNothingIsLeftWaiting) {
  editor->flags.midiOutputOpen = true;
  editor->flags.routeMidiThroughAudioThread = false;
  setParam(kGlobalMidiChannel, 1);
  setParam(kCurrentPatch, 3);
  ASSERT_LT(editor->GetMutex()->GetDepth(), 0);
  const auto start = std::chrono::steady_clock::now();
  editor->BankChangeMessage();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(editor->timedSteps.Busy());
  EXPECT_GE(std::chrono::duration_cast<milliseconds>(took).count(), 100) << "25 + 25 + 50 ms";
  EXPECT_EQ(editor->shortMessages(),
            std::vector<Bytes>({{0xB0, 123, 0}, {0xB0, 0, 0}, {0xB0, 32, 64}, {0xC0, 3}}));
}

}  // namespace
