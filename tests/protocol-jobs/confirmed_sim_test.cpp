// What the musician confirmed is what the simulated Varno gets, over the
// loop-back ports: a bank store writes the bank its question named, and a
// run of requested programs fills the bank it was asked for or stops, saying
// so, whatever happens to the library while the job waits behind a running
// one. The running job holds the data thread at a pause until the test lets
// it go: the order of things comes from events, not from time.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "KIT/IModule/IModuleStructs.h"
#include "KIT/mutex.h"
#include "platform/window/WindowModel.h"
#include "platform/window/WindowPanels.h"
#include "sim_fixture.h"
#include "tests/support/test_editor.h"

namespace {

using namespace std::chrono_literals;

// The data thread's pauses: each waits while the gate is closed, then
// lasts a millisecond.
class PauseGate {
 public:
  void pause() {
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      ++m_held;
      m_changed.notify_all();
      m_changed.wait(lock, [this] { return m_open; });
      --m_held;
    }
    std::this_thread::sleep_for(1ms);
  }
  // Whether a job stands at a pause of the closed gate (the deadline only
  // ends a broken run).
  bool jobHeld() {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, 60s, [this] { return m_held > 0; });
  }
  void close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = false;
  }
  void open() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_open = true;
    }
    m_changed.notify_all();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_open = true;
  int m_held = 0;
};

// The banks of the fixture's library: the upper list edits A, the lower
// shows B; each holds three of the Varno's programs, A programs 50 to 52
// and B programs 60 to 62, in its first slots.
constexpr int kBankA = 0, kBankB = 1, kFilled = 3;

class Confirmed : public JobsOverPorts {
 protected:
  std::vector<std::string> simOptions() const override { return {"--strict-checksum"}; }
  void SetUp() override {
    JobsOverPorts::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    editor->set(kGlobalDeviceID, kSimDeviceId);
    editor->sender().setSleepFunction([this](int) { gate.pause(); });
    for (int bank : {kBankA, kBankB}) {
      for (int slot = 0; slot < kFilled; ++slot) {
        sounds[bank].push_back(simDump(std::to_string((bank == kBankA ? 50 : 60) + slot)));
        ASSERT_EQ(sounds[bank].back().size(), 76u);
        editor->bank(bank)[static_cast<size_t>(slot)] = patchOf(sounds[bank].back());
      }
    }
    // The store's question is answered OK, and noted.
    WmApplication::Shared().modalHook = [this](WmWindow* window) {
      if (auto* alert = dynamic_cast<WmAlert*>(window)) {
        questions.push_back(alert->message());
        alert->Press(0);
      }
    };
    sim->command("records clear");
  }
  void TearDown() override {
    gate.open();
    WmApplication::Shared().modalHook = nullptr;
    JobsOverPorts::TearDown();
  }

  // A job that holds the data thread: a patch sent to the edit buffer,
  // standing at its first pause until the gate opens.
  void holdTheDataThread() {
    gate.close();
    held = patchOf(simDump("30"));
    SenderJob job;
    job.jobCode = kJobSendLibrarianPatch;
    job.librarianPatch = &held;
    ASSERT_TRUE(manager().postJob(job));
    ASSERT_TRUE(gate.jobHeld());
  }
  void letGo() {
    gate.open();
    editor->joinAll();
  }
  // The musician makes bank the edited one (the upper list's).
  void editBank(int bank) {
    KIT_MutexLock lock(editor->GetMutex());
    manager().patchLibrarian->upperBankIndex = bank;
  }
  // "Store Patch Data > All Current Patches to Hardware", answered OK.
  void confirmStore() {
    editor->SendAllProgramsFromLibrarian();
    EXPECT_TRUE(shown("Varno busy - please wait"));
  }

  // The sound stores the Varno took, each as (program, sound bytes).
  std::vector<std::pair<int, Bytes>> stores(size_t expected) {
    std::vector<std::pair<int, Bytes>> taken;
    for (const SimRecord& record : received("sound-store", expected)) {
      EXPECT_EQ(record.outcome, "applied");
      taken.emplace_back(record.bytes[5], soundBytes(record.bytes));
    }
    return taken;
  }
  // The stores a bank's filled slots make, in order.
  std::vector<std::pair<int, Bytes>> storesOf(int bank) {
    std::vector<std::pair<int, Bytes>> expected;
    for (int slot = 0; slot < kFilled; ++slot)
      expected.emplace_back(slot, soundBytes(sounds[bank][static_cast<size_t>(slot)]));
    return expected;
  }
  // Whether the Varno's program holds a bank's sound of that slot.
  bool holds(int program, int bank) {
    return soundBytes(simDump(std::to_string(program))) ==
           soundBytes(sounds[bank][static_cast<size_t>(program)]);
  }

  PauseGate gate;
  LibrarianPatch held;
  std::vector<Bytes> sounds[2];
  std::vector<std::string> questions;
};

// ---- A store waits while the library changes ---------------------------------

struct WhileItWaits {
  const char* name;
  std::function<void(Confirmed&)> change;
};
void PrintTo(const WhileItWaits& c, std::ostream* out) { *out << c.name; }

class StoreWaits : public Confirmed, public ::testing::WithParamInterface<WhileItWaits> {
 public:
  using Confirmed::editBank;
  using Confirmed::editor;
  // A project saved while B's sounds stood in A's slots as unsaved edits.
  ByteChunk projectWithBInA() {
    std::vector<LibrarianPatch>& a = editor->bank(kBankA);
    const std::vector<LibrarianPatch> own = a;
    a = editor->bank(kBankB);
    editor->set(kBankEditUnsaved, 1);
    // The project names the ports the editor uses, as the editor's own
    // choice of them would.
    editor->set(kDeviceInSelection, simtest::entryOf(editor->getExternalMIDIInNames(), client, "Varno Out"));
    editor->set(kDeviceOutSelection, simtest::entryOf(editor->getExternalMIDIOutNames(), client, "Varno In"));
    ByteChunk project;
    EXPECT_TRUE(editor->SerializeState(&project));
    a = own;
    editor->set(kBankEditUnsaved, 0);
    return project;
  }
  ByteChunk project;
};

TEST_P(StoreWaits, TheVarnoGetsTheBankItsQuestionNamed) {
  if (std::string(GetParam().name) == "ProjectRestored") project = projectWithBInA();
  ASSERT_NO_FATAL_FAILURE(holdTheDataThread());
  confirmStore();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions[0].find("Store slots 1 to 3 of"), std::string::npos) << questions[0];
  GetParam().change(*this);
  letGo();

  EXPECT_EQ(stores(kFilled), storesOf(kBankA));
  for (int program = 0; program < kFilled; ++program) {
    EXPECT_TRUE(holds(program, kBankA)) << "program " << program;
    EXPECT_FALSE(holds(program, kBankB)) << "program " << program;
  }
  EXPECT_TRUE(shown("3 programs stored"));
}

INSTANTIATE_TEST_SUITE_P(
    Confirmed, StoreWaits,
    ::testing::Values(WhileItWaits{"BankStepped",
                                   [](Confirmed& t) { static_cast<StoreWaits&>(t).editBank(kBankB); }},
                      WhileItWaits{"FoldersRefreshed",
                                   [](Confirmed& t) {
                                     static_cast<StoreWaits&>(t).editor->OnParamChange(kRefreshFolders);
                                   }},
                      WhileItWaits{"ProjectRestored",
                                   [](Confirmed& t) {
                                     auto& test = static_cast<StoreWaits&>(t);
                                     KIT_MutexLock lock(test.editor->GetMutex());  // as the host holds it
                                     EXPECT_GT(test.editor->UnserializeState(&test.project, 0), 0);
                                   }}),
    [](const ::testing::TestParamInfo<WhileItWaits>& info) { return std::string(info.param.name); });

// Stores confirmed one after another while they wait each write their own
// bank: A then B make six stores; the same bank confirmed twice is the one
// click and stores once.
TEST_F(Confirmed, StoresOfTwoBanksBothRunAndOneBankConfirmedTwiceRunsOnce) {
  const struct {
    const char* what;
    int second;  // the bank edited when the second store is confirmed
    std::vector<int> stored;
  } kCases[] = {{"A then B", kBankB, {kBankA, kBankB}}, {"A twice", kBankA, {kBankA}}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    editBank(kBankA);
    sim->command("records clear");
    ASSERT_NO_FATAL_FAILURE(holdTheDataThread());
    confirmStore();
    editBank(c.second);
    confirmStore();
    letGo();
    std::vector<std::pair<int, Bytes>> expected;
    for (int bank : c.stored)
      for (const auto& store : storesOf(bank)) expected.push_back(store);
    EXPECT_EQ(stores(expected.size()), expected);
  }
}

}  // namespace
