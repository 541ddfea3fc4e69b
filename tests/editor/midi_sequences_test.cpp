// The editor's timed message sequences under the plug's lock: a caller that
// holds the lock keeps it over the whole call (no other thread gets in
// while its critical section is open), and the messages still reach the
// output in their order, with at least their pauses between them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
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
    inside(editor).flags.midiOutputOpen.standIn(true);
    inside(editor).flags.routeMidiThroughAudioThread = false;
    // The request job gives up at once: only its first message counts here.
    inside(editor).midiManager->sender->setSleepFunction([](int) {});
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
    inside(editor).timedSteps.Stop();
    for (auto& [param, previous] : mapped) param->SetControlAction(std::move(previous));
    MidiEditorTest::TearDown();
  }
  void mapController(int index, int cc) {
    IParam* param = editor->GetParam(index);
    ASSERT_NE(param, nullptr);
    actions.emplace_back(new ControlAction(kActionCC));
    actions.back()->ccNumber = cc;
    mapped.emplace_back(param, param->TakeControlAction());
    // Borrowed (no free): actions owns the record.
    param->SetControlAction(ControlActionOwner(actions.back().get(), ControlActionFree{}));
  }
  std::vector<std::unique_ptr<ControlAction>> actions;
  std::vector<std::pair<IParam*, ControlActionOwner>> mapped;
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

  ASSERT_TRUE(::inside(editor).timedSteps.Drain(20000));
  ::inside(editor).midiManager->waitForJobs();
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

INSTANTIATE_TEST_SUITE_P(Timed, TimedSequences, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SequenceCase>& info) {
                           return std::string(info.param.name);
                         });

// The pauses of the steps' thread last until the test opens the gate.
class PauseGate {
 public:
  explicit PauseGate(TimedSteps& steps) {
    steps.SetPauseFunction([this](int) {
      std::unique_lock<std::mutex> lock(mMutex);
      ++mPausing;
      mChanged.notify_all();
      mChanged.wait_for(lock, std::chrono::seconds(30), [this] { return mOpen; });
    });
  }
  // A failed assertion must not leave the steps' thread in its pause.
  ~PauseGate() { Open(); }
  void Open() {
    std::lock_guard<std::mutex> lock(mMutex);
    mOpen = true;
    mChanged.notify_all();
  }
  bool WaitForAPause() {
    std::unique_lock<std::mutex> lock(mMutex);
    return mChanged.wait_for(lock, std::chrono::seconds(20), [this] { return mPausing > 0; });
  }

 private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  int mPausing = 0;
  bool mOpen = false;
};

// Without the lock (the MIDI input's thread, the GUI's) the caller never
// waits the pauses itself: the call returns while the first pause is still
// held, and the rest follows on the steps' thread, in order.
TEST_P(TimedSequences, WithoutTheLockTheCallerReturnsBeforeThePausesAndTheWireKeepsItsOrder) {
  const SequenceCase& c = GetParam();
  PauseGate gate(inside(editor).timedSteps);
  ASSERT_LT(editor->GetMutex()->GetDepth(), 0);
  c.run(*editor);
  ASSERT_TRUE(gate.WaitForAPause());
  EXPECT_LT(editor->sentInOrder().size(), c.sent.size()) << "the call waited for the pauses";
  gate.Open();
  ASSERT_TRUE(inside(editor).timedSteps.Drain(20000));
  inside(editor).midiManager->waitForJobs();
  const std::vector<MidiEditor::Sent> sent = editor->sentInOrder();
  ASSERT_GE(sent.size(), c.sent.size());
  for (size_t i = 0; i < c.sent.size(); ++i) {
    const Bytes& start = c.sent[i].start;
    ASSERT_GE(sent[i].bytes.size(), start.size()) << "message " << i;
    EXPECT_EQ(Bytes(sent[i].bytes.begin(), sent[i].bytes.begin() + static_cast<long>(start.size())), start)
        << "message " << i;
  }
}

// A program change from the unit in librarian mode sends the library's
// patch after a pause: the input's thread is back before the pause ends,
// and the step runs once it has.
TEST_F(MidiEditorTest, AProgramChangeFromTheUnitInLibrarianModeReturnsBeforeItsPause) {
  inside(editor).flags.midiOutputOpen.standIn(true);
  inside(editor).flags.librarianMode = true;
  for (auto& filtered : inside(editor).flags.deviceFilter) filtered = false;
  PauseGate gate(inside(editor).timedSteps);
  // The step ends a library request as it sends the patch.
  std::atomic<bool>& requestActive = inside(editor).midiManager->libraryPatchRequest.requestActive;
  requestActive = true;
  IMidiMsg program(0, 0xC0, 5, 0);
  editor->ProcessMidiMsg(&program, true);  // as the input's thread calls it, without the lock
  EXPECT_TRUE(requestActive) << "the step ran before the call returned";
  EXPECT_TRUE(inside(editor).timedSteps.Busy());
  ASSERT_TRUE(gate.WaitForAPause());
  gate.Open();
  ASSERT_TRUE(inside(editor).timedSteps.Drain(20000));
  EXPECT_FALSE(requestActive) << "the step did not run after its pause";
  EXPECT_EQ(editor->GetParam(kCurrentPatch)->Value(), 5);
}

}  // namespace
