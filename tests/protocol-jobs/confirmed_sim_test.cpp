// What the musician confirmed is what the simulated Varno gets, over the
// loop-back ports: a bank store writes the bank its question named, and a
// run of requested programs fills the bank it was asked for or stops, saying
// so, whatever happens to the library while the job waits behind a running
// one. The running job holds the data thread at a pause until the test lets
// it go: the order of things comes from events, not from time.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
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

class Confirmed : public StrictJobsOverPorts {
 protected:
  void SetUp() override {
    StrictJobsOverPorts::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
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
    StrictJobsOverPorts::TearDown();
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

  // Runs until the editor's parameter holds value, from a message the
  // Varno sent (the deadline only ends a broken run).
  bool editorShows(int parameter, double value) {
    for (const auto deadline = std::chrono::steady_clock::now() + kDeadline;
         std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(1ms)) {
      KIT_MutexLock lock(editor->GetMutex());  // the MIDI input's thread sets it
      if (editor->value(parameter) == value) return true;
    }
    return false;
  }
  std::vector<LibrarianPatch> bankNow(int bank) {
    KIT_MutexLock lock(editor->GetMutex());
    return editor->bank(bank);
  }
  // The slots of a bank whose messages differ from before.
  std::vector<int> changedSlots(int bank, const std::vector<LibrarianPatch>& before) {
    KIT_MutexLock lock(editor->GetMutex());
    const std::vector<LibrarianPatch>& now = editor->bank(bank);
    std::vector<int> changed;
    for (size_t slot = 0; slot < std::max(now.size(), before.size()); ++slot)
      if (slot >= now.size() || slot >= before.size() || now[slot].messages != before[slot].messages)
        changed.push_back(static_cast<int>(slot));
    return changed;
  }
  static std::string hexOf(const Bytes& bytes) {
    std::string text;
    char byte[4];
    for (unsigned char b : bytes) {
      snprintf(byte, sizeof byte, "%02X ", b);
      text += byte;
    }
    return text;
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

// ---- A run of requested programs ------------------------------------------------

// A bank file of 99 of the Varno's programs in the library folder, read in by
// Refresh Folders; the folder is the process's and is emptied again after.
class LibraryFile {
 public:
  LibraryFile(const std::string& name, const Bytes& dump)
      : m_folder(editorDataFolder() + "Patches"), m_path(m_folder + "/" + name) {
    m_madeFolder = mkdir(m_folder.c_str(), 0755) == 0;
    std::string bytes;
    for (int slot = 0; slot < 99; ++slot)
      for (size_t i = 0; i < dump.size(); ++i) bytes.push_back(static_cast<char>(i == 5 ? slot : dump[i]));
    FILE* file = fopen(m_path.c_str(), "wb");
    if (file) {
      fwrite(bytes.data(), 1, bytes.size(), file);
      fclose(file);
    }
  }
  ~LibraryFile() {
    remove(m_path.c_str());
    if (m_madeFolder) rmdir(m_folder.c_str());
  }

 private:
  std::string m_folder, m_path;
  bool m_madeFolder = false;
};

class RequestWaits : public Confirmed, public ::testing::WithParamInterface<WhileItWaits> {
 public:
  using Confirmed::editBank;
  using Confirmed::editor;
  std::unique_ptr<LibraryFile> other;
};

// "First 40" asked for A, waiting behind a running job while the library
// changes: no answer goes into a bank the musician was not asked about. A
// is no longer the edited bank, so nothing is asked of the Varno and the
// lines say why.
TEST_P(RequestWaits, NoAnswerGoesIntoABankTheQuestionDidNotName) {
  other = std::make_unique<LibraryFile>("Other.syx", simDump("20"));
  ASSERT_NO_FATAL_FAILURE(holdTheDataThread());
  manager().sendAllPatchRequestSysexFromLibrarian(kFilled);
  EXPECT_TRUE(shown("Varno busy - please wait"));
  GetParam().change(*this);
  const std::vector<LibrarianPatch> edited = [&] {
    KIT_MutexLock lock(editor->GetMutex());
    const PatchFile* bank = manager().patchLibrarian->editedBank();
    return bank ? std::vector<LibrarianPatch>(bank->patches) : std::vector<LibrarianPatch>();
  }();
  letGo();

  EXPECT_TRUE(received("program-request").empty()) << "programs were asked for";
  KIT_MutexLock lock(editor->GetMutex());
  const PatchFile* bank = manager().patchLibrarian->editedBank();
  ASSERT_NE(bank, nullptr);
  const std::vector<LibrarianPatch>& now = bank->patches;
  ASSERT_EQ(now.size(), edited.size());
  for (size_t slot = 0; slot < now.size(); ++slot)
    EXPECT_EQ(now[slot].messages, edited[slot].messages) << "slot " << slot << " of " << bank->fileName;
  EXPECT_TRUE(shown("Data request STOPPED!"));
  EXPECT_EQ(editor->lineShownNow(kControlDisplayCC), "upper.syx is no longer edited");
}

INSTANTIATE_TEST_SUITE_P(
    Confirmed, RequestWaits,
    ::testing::Values(WhileItWaits{"BankStepped",
                                   [](Confirmed& t) { static_cast<RequestWaits&>(t).editBank(kBankB); }},
                      WhileItWaits{"FoldersRefreshed",
                                   [](Confirmed& t) {
                                     static_cast<RequestWaits&>(t).editor->OnParamChange(kRefreshFolders);
                                   }}),
    [](const ::testing::TestParamInfo<WhileItWaits>& info) { return std::string(info.param.name); });

// The edited bank taken from the run after its first answer (as a project
// recalled then would): the answers stop going anywhere, and the run stops.
TEST_F(Confirmed, ARunStopsWhenItsBankIsNoLongerEdited) {
  editor->withheldProgram = 1;  // its request never leaves: the run waits
  // The run holds at its first pause after asking for program 1.
  editor->onRequest = [this, asked = false](const Bytes& request) mutable {
    const size_t command = !request.empty() && request.front() == 0xF0 ? 4 : 3;
    if (!asked && request.size() > command + 1 && request[command] == 0x41 && request[command + 1] == 1) {
      asked = true;
      gate.close();
    }
  };
  const std::vector<LibrarianPatch> a = editor->bank(kBankA), b = editor->bank(kBankB);
  manager().sendAllPatchRequestSysexFromLibrarian(kFilled);
  ASSERT_TRUE(gate.jobHeld());
  editBank(kBankB);
  letGo();

  EXPECT_EQ(changedSlots(kBankB, b), std::vector<int>{}) << "answers went into B";
  EXPECT_EQ(changedSlots(kBankA, a), std::vector<int>{0});
  EXPECT_TRUE(shown("Data request STOPPED!"));
  EXPECT_EQ(editor->lineShownNow(kControlDisplayValue), "1 of 3 patches received");
  std::vector<int> asked;
  for (const SimRecord& request : received("program-request")) asked.push_back(request.bytes[5]);
  EXPECT_EQ(asked, std::vector<int>{0}) << "programs were asked for after the stop";
}

// ---- Requests that ended ------------------------------------------------------------

// A librarian request is over however it ended: timed out, cancelled while
// it waited, or answered. A sound the Varno sends afterwards lands in no
// slot.
TEST_F(Confirmed, ASoundSentAfterARequestEndedLandsNowhere) {
  enum End { kTimedOut, kCancelled, kAnswered };
  const struct {
    const char* what;
    End end;
    std::function<void(MIDIMessageManager&)> ask;
  } kCases[] = {
      {"a slot request timed out", kTimedOut,
       [](MIDIMessageManager& m) { m.sendSinglePatchRequestSysexFromLibrarian(false); }},
      {"a run of two timed out", kTimedOut,
       [](MIDIMessageManager& m) { m.sendAllPatchRequestSysexFromLibrarian(2); }},
      {"a slot request cancelled", kCancelled,
       [](MIDIMessageManager& m) { m.sendSinglePatchRequestSysexFromLibrarian(false); }},
      {"a run of two cancelled", kCancelled,
       [](MIDIMessageManager& m) { m.sendAllPatchRequestSysexFromLibrarian(2); }},
      {"a slot request answered", kAnswered,
       [](MIDIMessageManager& m) { m.sendSinglePatchRequestSysexFromLibrarian(false); }},
  };
  // A bank on disk: a cancel discards the edited bank's changes by reading
  // the library anew, and this bank is then still the edited one.
  const LibraryFile file("Forty.syx", simDump("20"));
  editor->OnParamChange(kRefreshFolders);
  const auto editedNow = [this] {
    KIT_MutexLock lock(editor->GetMutex());
    const PatchFile* bank = manager().patchLibrarian->editedBank();
    return bank ? bank->patches : PatchList();
  };
  const Bytes late = simDump("40");
  int marker = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    sim->command(c.end == kAnswered ? "answer now" : "answer never");
    // A cancel given as the request goes out: the job is waiting for its
    // answer when it sees it.
    editor->onRequest = [this, cancel = c.end == kCancelled](const Bytes&) {
      if (cancel) editor->sender().cancelRequested = true;
    };
    c.ask(manager());
    editor->joinAll();
    editor->onRequest = nullptr;
    EXPECT_EQ(editor->sender().timedOut, c.end != kAnswered);
    EXPECT_EQ(shown("Data request CANCELLED!"), c.end == kCancelled);
    const PatchList before = editedNow();
    ASSERT_EQ(before.size(), 99u);
    // The Varno sends a sound, then a controller the editor shows: the
    // sound was handled by the time the controller's value arrived.
    sim->command("send-raw " + hexOf(late));
    marker = marker == 33 ? 34 : 33;
    sim->command("send-cc 74 " + std::to_string(marker));
    ASSERT_TRUE(editorShows(kFilterCutoff, marker));
    const PatchList after = editedNow();
    ASSERT_EQ(after.size(), before.size());
    for (size_t slot = 0; slot < after.size(); ++slot)
      EXPECT_EQ(after[slot].messages, before[slot].messages) << "the sound landed in slot " << slot + 1;
    editor->clearStatus();
  }
}

// ---- No bank read on another thread ---------------------------------------------------

// Stores confirmed again and again while the library is read anew and a
// thread feeding received sounds into the edited bank (as the MIDI input
// does) writes into it: the data thread reads nothing of the library, so the
// sanitizers see no freed bank and no unguarded read, and every store
// arrives whole.
TEST_F(Confirmed, StoresRunWhileTheLibraryIsReadAnewAndReceivesSounds) {
  const LibraryFile file("Forty.syx", simDump("20"));
  editor->OnParamChange(kRefreshFolders);  // the file is now the edited bank
  std::atomic<bool> feeding{true};
  std::thread feeder([&] {
    Bytes record = simDump("21");
    record.resize(75);
    const std::string name = "FED           ";
    record.push_back(0);
    record.insert(record.end(), name.begin(), name.end());
    record.push_back(3);
    record.push_back(0xF7);
    while (feeding) {
      {
        KIT_MutexLock lock(editor->GetMutex());
        editor->SetLibrarianRequestActive(true);
        ISysEx sysex(0, record.data(), static_cast<int32_t>(record.size()));
        editor->ProcessSysEx(&sysex, true);
      }
      std::this_thread::sleep_for(200us);  // a sound at a time, as they arrive
    }
  });
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    sim->command("records clear");
    editor->SendAllProgramsFromLibrarian();
    while (manager().dataThread.isRunning()) editor->OnParamChange(kRefreshFolders);
    editor->joinAll();
    const std::vector<SimRecord> stored = received("sound-store", 40);
    EXPECT_EQ(stored.size(), 40u);
    for (const SimRecord& record : stored) EXPECT_EQ(record.outcome, "applied");
  }
  feeding = false;
  feeder.join();
}

}  // namespace
