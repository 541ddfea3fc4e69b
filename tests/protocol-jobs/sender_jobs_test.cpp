// The sender's jobs on a virtual clock: the posting rule and per-thread
// records, the answer handshake with its waits, scan, time-out and cancel,
// the bytes of every send, the clock's tempo rules, and teardown.
#include <Poco/Event.h>
#include <Poco/Runnable.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KIT/IModule/IModuleStructs.h"
#include "KIT/mutex.h"
#include "job_editor.h"
#include "src/InitSound.h"
#include "src/MIDIMessageManager.h"
#include "src/MIDIMessageSysEx.h"
#include "src/UIConfigManager.h"

namespace {

class Blocking : public Poco::Runnable {
 public:
  void run() override { release.wait(); }
  Poco::Event release;
};

SenderJob jobOf(int code) {
  SenderJob job;
  job.jobCode = code;
  return job;
}

// A synthesizer that answers every request addressed to its device ID at
// once (the answer is seen after the job's next sleep), except programs
// listed as silent.
void answerAt(JobEditor& editor, int deviceId, std::vector<int> silentPrograms = {}) {
  editor.onRequest = [&editor, deviceId, silentPrograms](const Bytes& request) {
    if (request.size() < 4 || request[2] != deviceId) return;
    if (request.size() == 5 &&
        std::find(silentPrograms.begin(), silentPrograms.end(), request[4]) != silentPrograms.end())
      return;
    // The answer expected now is in; the enquiry looks at the answer flag.
    ExpectedAnswer& expected = inside(editor).midiManager->expected;
    expected.markAnswered(expected.answers(expected.kind(), request.size() == 5 ? request[4] : -1));
    inside(editor).flags.responseReceived = true;
  };
}

// A synthesizer that answers the enquiry with its global dump: start-up
// program 42, master tune 13 (byte 67), Control X 1, channel 3, device ID 3.
const Bytes kUnitGlobalDump = {0xF0, 0x3E, 0x0B, 3, 0x08, 42, 13 + 54, 1, 3, 3, 0, 0xF7};
void answerEnquiryWithGlobals(JobEditor& editor) {
  editor.onRequest = [&editor](const Bytes& request) {
    if (request.size() < 4 || request[3] != VarnoSysEx::kCommandEnquiry) return;
    Bytes dump = kUnitGlobalDump;
    ISysEx sysex(0, dump.data(), static_cast<int32_t>(dump.size()));
    editor.ProcessSysEx(&sysex, true);
  };
}

// What the jobs sent and showed.
struct SenderCalls {
  std::vector<Bytes> sent;  // SysEx, framed
  std::vector<std::string> statusTexts;
};
SenderCalls callsOf(JobEditor& editor) { return {editor.sent(), editor.statusTexts()}; }

// The requests sent, unframed bytes 2 to 4 (device, command, program).
std::vector<std::vector<int>> requestsOf(const SenderCalls& calls) {
  std::vector<std::vector<int>> requests;
  for (const Bytes& sent : calls.sent)
    if (sent.size() <= 7) requests.push_back({sent[3], sent[4], sent.size() == 7 ? sent[5] : -1});
  return requests;
}

bool shown(const SenderCalls& calls, const std::string& text) {
  return std::find(calls.statusTexts.begin(), calls.statusTexts.end(), text) != calls.statusTexts.end();
}

class SenderJobs : public ::testing::Test {
 protected:
  MIDIMessageManager& manager() { return *inside(editor).midiManager; }
  void run(const SenderJob& job) { ASSERT_TRUE(editor.postAndJoin(job)); }
  JobEditor editor;
};

// ---- Posting ----

TEST_F(SenderJobs, PostToABusyThreadIsDroppedAndOtherThreadsKeepTheirRecords) {
  Blocking block;
  manager().dataThread.start(block);
  SenderJob request = jobOf(kJobPartRequest);
  request.partProgram = 7;
  EXPECT_FALSE(manager().postJob(request));
  EXPECT_EQ(manager().postedJob(manager().dataThread).jobCode, kJobNothing) << "a dropped job writes nothing";
  EXPECT_EQ(manager().expected.kind(), ExpectedAnswer::Kind::kNothing) << "nor expects anything";
  EXPECT_TRUE(manager().postJob(jobOf(kJobStartClock))) << "the transport thread is free";
  block.release.set();
  manager().dataThread.join();
  editor.joinAll();
  EXPECT_TRUE(manager().postJob(request));
  editor.joinAll();
  EXPECT_EQ(manager().postedJob(manager().transportThread).jobCode, kJobStartClock);
  EXPECT_EQ(manager().postedJob(manager().dataThread).partProgram, 7);
}

TEST_F(SenderJobs, CodesThatAreNeverPostedAreRefused) {
  for (int code : {static_cast<int>(kJobSendGlobal), static_cast<int>(kJobNothing), -1, 15})
    EXPECT_FALSE(manager().postJob(jobOf(code))) << code;
}

// Every job that is posted: the thread it goes to, the flags set as it
// starts and the words the status line gives it. The sender is shut down,
// so no body runs and only the start moves the flags.
TEST_F(SenderJobs, EveryJobGoesToItsThreadWithItsFlagsAndWords) {
  enum Thread { kData, kTransport, kClock };
  enum Start { kNothing, kClearsSlotStored };
  struct Case {
    SenderJob job;
    Thread thread;
    Start start;
    std::string words;  // empty: the job has none
  };
  auto with = [](int code, const std::function<void(SenderJob&)>& fill) {
    SenderJob job = jobOf(code);
    fill(job);
    return job;
  };
  const Case cases[] = {
      {jobOf(kJobSendArrangement), kData, kNothing, "Sound send"},
      {with(kJobSendArrangement, [](SenderJob& j) { j.storeToLibrarian = true; }), kData, kNothing,
       "Store to the librarian"},
      {jobOf(kJobSendLibrarianPatch), kData, kNothing, "Patch send"},
      {jobOf(kJobStoreAllPatches), kData, kNothing, "Bank store"},
      {jobOf(kJobActiveArrangementRequest), kData, kNothing, "Sound request"},
      {with(kJobPartRequest, [](SenderJob& j) { j.partProgram = 4; }), kData, kNothing,
       "Request of program 5"},
      {jobOf(kJobSinglePatchRequest), kData, kClearsSlotStored, "Patch request"},
      {with(kJobAllPatchRequest, [](SenderJob& j) { j.requestCount = 12; }), kData, kClearsSlotStored,
       "Request of 12 patches"},
      {jobOf(kJobInitClassicPatch), kData, kNothing, "Slot init"},
      {jobOf(kJobDeviceIdEnquiry), kData, kClearsSlotStored, "Connection check"},
      {jobOf(kJobStartClock), kTransport, kNothing, ""},
      {jobOf(kJobContinuousClock), kClock, kNothing, ""},
      {jobOf(kJobStopClock), kTransport, kNothing, ""},
      {jobOf(kJobGlobalSettingsRequest), kData, kNothing, "Global settings read"},
  };
  editor.sender().shutdown();
  const Poco::Thread* threads[] = {&manager().dataThread, &manager().transportThread, &manager().clockThread};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job.jobCode);
    SCOPED_TRACE(c.words);
    manager().slotStored = true;
    int before[3];
    for (int t = 0; t < 3; ++t) before[t] = manager().postedJob(*threads[t]).jobCode;
    ASSERT_TRUE(manager().postJob(c.job));
    manager().waitForJobs();
    for (int t = 0; t < 3; ++t) {
      const SenderJob posted = manager().postedJob(*threads[t]);
      if (t == c.thread) {
        EXPECT_EQ(posted.jobCode, c.job.jobCode) << "the thread's record is the job";
        EXPECT_EQ(jobActionText(posted), c.words) << "with its arguments";
      } else {
        EXPECT_EQ(posted.jobCode, before[t]) << "thread " << t << " keeps its record";
      }
    }
    // A post expects nothing of the Varno: a request job does once it asks.
    EXPECT_EQ(manager().expected.kind(), ExpectedAnswer::Kind::kNothing);
    EXPECT_EQ(manager().slotStored.load(), c.start != kClearsSlotStored);
    EXPECT_EQ(jobActionText(c.job), c.words);
    if (!c.words.empty()) {
      manager().reportBusy(c.job);
      EXPECT_EQ(editor.lineShownNow(kControlDisplayValue), c.words + " not started");
    }
  }
}

// Two clicks are one only when every field of their jobs is the same; a
// bank store's bank counts by its name and slots, whichever copy holds them.
TEST_F(SenderJobs, JobsDifferingInOneFieldAreTwoClicks) {
  const LibrarianPatch patch;
  auto bankOf = [](std::vector<unsigned char> message) {
    auto bank = std::make_shared<StoredBank>();
    bank->name = "upper.syx";
    LibrarianPatch slot;
    slot.name = "Pad";
    slot.messages = {std::move(message)};
    bank->patches = std::vector<LibrarianPatch>{slot};
    return bank;
  };
  SenderJob base = jobOf(kJobStoreAllPatches);
  base.storeBank = bankOf({0xF0, 0x3E, 0xF7});
  const std::pair<const char*, std::function<void(SenderJob&)>> changes[] = {
      {"jobCode", [](SenderJob& j) { j.jobCode = kJobSendLibrarianPatch; }},
      {"librarianPatch", [&patch](SenderJob& j) { j.librarianPatch = &patch; }},
      {"partProgram", [](SenderJob& j) { j.partProgram = 3; }},
      {"storeBank other bytes",
       [&bankOf](SenderJob& j) {
         j.storeBank = bankOf({0xF0, 0x3F, 0xF7});
       }},
      {"storeBank none", [](SenderJob& j) { j.storeBank = nullptr; }},
      {"storeBank other name",
       [](SenderJob& j) {
         auto renamed = std::make_shared<StoredBank>(*j.storeBank);
         renamed->name = "lower.syx";
         j.storeBank = renamed;
       }},
      {"storeColumn", [](SenderJob& j) { j.storeColumn = 1; }},
      {"requestBank", [](SenderJob& j) { j.requestBank.fileName = "lower.syx"; }},
      {"requestCount", [](SenderJob& j) { j.requestCount = 40; }},
      {"requestEnabled", [](SenderJob& j) { j.requestEnabled = true; }},
      {"globalDeviceId", [](SenderJob& j) { j.globalDeviceId = 2; }},
      {"editBufferRequest", [](SenderJob& j) { j.editBufferRequest = true; }},
      {"storeToLibrarian", [](SenderJob& j) { j.storeToLibrarian = true; }},
      {"initOnRequest", [](SenderJob& j) { j.initOnRequest = true; }},
      {"clockArgument", [](SenderJob& j) { j.clockArgument = 120; }},
  };
  for (const auto& [field, change] : changes) {
    SenderJob other = base;
    change(other);
    EXPECT_TRUE(other != base) << field;
    EXPECT_FALSE(base == other) << field;
  }
  SenderJob copy = base;
  copy.storeBank = bankOf({0xF0, 0x3E, 0xF7});
  EXPECT_NE(copy.storeBank, base.storeBank) << "two copies of the bank";
  EXPECT_TRUE(copy == base) << "the same bank confirmed twice is the one store";
}

TEST_F(SenderJobs, StopPostedWhileTheTransportThreadRunsIsDropped) {
  Blocking block;
  manager().transportThread.start(block);
  EXPECT_FALSE(manager().postJob(jobOf(kJobStopClock)));
  block.release.set();
  manager().transportThread.join();
}

// A librarian request the user chose while the data thread runs something
// else is not armed (it would take that job's answer) and says why.
TEST_F(SenderJobs, LibrarianRequestToABusyThreadIsNotArmedAndSaysSo) {
  Blocking block;
  manager().dataThread.start(block);
  manager().slotStored = true;
  manager().sendAllPatchRequestSysexFromLibrarian(40);
  EXPECT_FALSE(manager().libraryPatchRequest.requestActive);
  EXPECT_TRUE(manager().slotStored);
  EXPECT_EQ(manager().postedJob(manager().dataThread).jobCode, kJobNothing);
  editor.watch();
  EXPECT_TRUE(shown(callsOf(editor), "Varno busy - try again"));
  block.release.set();
  manager().dataThread.join();
}

// Clicks' jobs for a busy data thread wait and run in click order when the
// running job ends, each with its own flags; the same job clicked twice
// while it waits runs once, and a click past the few that may wait is
// refused.
TEST_F(SenderJobs, ClickedJobsWaitInClickOrderAndTooManyAreRefused) {
  Poco::Event gate(false);  // stays open once set
  editor.sender().setSleepFunction([&gate](int) { gate.wait(); });
  answerAt(editor, 0);
  SenderJob sound = jobOf(kJobActiveArrangementRequest);
  sound.requestEnabled = true;
  auto programRequest = [](int program) {
    SenderJob job = jobOf(kJobPartRequest);
    job.requestEnabled = true;
    job.partProgram = program;
    return job;
  };
  using Post = MIDIMessageManager::JobPost;
  EXPECT_EQ(manager().postOrWait(sound), Post::kStarted);
  EXPECT_EQ(manager().postOrWait(programRequest(7)), Post::kWaiting);
  EXPECT_EQ(manager().postOrWait(jobOf(kJobSendArrangement)), Post::kWaiting);
  EXPECT_EQ(manager().postOrWait(programRequest(7)), Post::kWaiting) << "the same click again";
  EXPECT_EQ(manager().postOrWait(programRequest(8)), Post::kWaiting);
  EXPECT_EQ(manager().postOrWait(programRequest(9)), Post::kWaiting);
  EXPECT_EQ(manager().postOrWait(programRequest(10)), Post::kRefused) << "a fifth waiting click";
  EXPECT_FALSE(manager().postJob(jobOf(kJobSendArrangement))) << "other posts are still dropped";
  editor.watch();
  // What the Varno is busy with.
  EXPECT_TRUE(shown(callsOf(editor), "Varno busy: Sound request"));
  gate.set();
  manager().waitForJobs();
  // Requests by command and program, the sound dump as "sound".
  std::vector<std::string> order;
  for (const Bytes& sent : callsOf(editor).sent)
    order.push_back(sent.size() == 76 ? "sound" : std::to_string(sent[4]) + "/" + std::to_string(sent[5]));
  EXPECT_EQ(order, (std::vector<std::string>{"64/0", "65/7", "sound", "65/8", "65/9"}));
  EXPECT_EQ(manager().postedJob(manager().dataThread).partProgram, 9);
  EXPECT_EQ(manager().postOrWait(programRequest(7)), Post::kStarted) << "the thread is free again";
  manager().waitForJobs();
}

// ---- The answer handshake ----

TEST_F(SenderJobs, SilentSynthesizerTimesOutAfterTheWaitsAndOneScan) {
  editor.set(kLibSyncTimer, 4);  // W = 100 ms
  SenderJob job = jobOf(kJobSinglePatchRequest);
  run(job);
  const SenderCalls calls = callsOf(editor);
  // The request, then 127 scan sends with IDs 0 to 126.
  ASSERT_EQ(requestsOf(calls).size(), 128u);
  EXPECT_EQ(requestsOf(calls)[1][0], 0);
  EXPECT_EQ(requestsOf(calls)[127][0], 126);
  EXPECT_TRUE(shown(calls, "Please wait, checking DeviceID 127"));
  EXPECT_TRUE(shown(calls, "CONNECTION TIMED OUT!"));
  EXPECT_FALSE(shown(calls, "Data request completed!"));
  EXPECT_TRUE(editor.sender().timedOut);
  // 21 waits, 127 scan sleeps and the closing wait.
  EXPECT_EQ(editor.virtualTime, (21 + 127 + 1) * 100);
}

// No device ID is tried while the answer may still come: an answer seen at
// any of the 21 waits ends the request without a scan, and the scan starts
// only once all of them passed unanswered.
TEST_F(SenderJobs, NoDeviceIdIsTriedBeforeEveryWaitPassedUnanswered) {
  constexpr int kProgram = 5;
  const struct {
    const char* why;
    int answeredInSleep;  // the answer comes during this sleep (1: the first); 0: never
    size_t requests;
    const char* status;
  } kCases[] = {
      {"answered in the first wait", 1, 1, "Data request completed!"},
      {"answered in the 15th wait", 15, 1, "Data request completed!"},
      {"answered in the 21st wait", 21, 1, "Data request completed!"},
      {"answered during the scan, after the send to ID 3", 21 + 4, 1 + 4, "Data request completed!"},
      {"never answered", 0, 1 + 127, "CONNECTION TIMED OUT!"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    JobEditor fresh;
    std::atomic<int> sleeps{0};
    fresh.sender().setSleepFunction([&](int) {
      if (++sleeps != c.answeredInSleep) return;
      ExpectedAnswer& expected = inside(fresh).midiManager->expected;
      expected.markAnswered(expected.answers(ExpectedAnswer::Kind::kSound, kProgram));
    });
    SenderJob job = jobOf(kJobPartRequest);
    job.requestEnabled = true;
    job.partProgram = kProgram;
    ASSERT_TRUE(inside(fresh).midiManager->postJob(job));
    fresh.joinAll();
    fresh.watch();
    EXPECT_EQ(requestsOf(callsOf(fresh)).size(), c.requests);
    EXPECT_EQ(fresh.lineShownNow(kControlDisplayName), c.status);
    EXPECT_EQ(inside(fresh).midiManager->expected.kind(), ExpectedAnswer::Kind::kNothing) << "still expected";
  }
}

// A request the Varno could not get or answer is not made: nothing is sent
// or expected, no overlay takes the window, and the lines name the port
// that is needed.
TEST_F(SenderJobs, ARequestThatCannotBeSentOrHeardAsksNothingAndNamesThePortNeeded) {
  const struct {
    const char* why;
    bool output, input;
    const char* status;
    const char* value;
  } kPorts[] = {
      {"no MIDI OUT", false, true, "Set MIDI I/O First!", "MIDI OUT is needed to ask the Varno"},
      {"neither port", false, false, "Set MIDI I/O First!", "MIDI OUT is needed to ask the Varno"},
      {"no MIDI IN", true, false, "Set MIDI In First!", "MIDI IN is needed to hear the Varno"},
  };
  const int kRequests[] = {kJobActiveArrangementRequest, kJobPartRequest,     kJobSinglePatchRequest,
                           kJobAllPatchRequest,          kJobDeviceIdEnquiry, kJobGlobalSettingsRequest};
  for (const auto& ports : kPorts) {
    for (int code : kRequests) {
      SCOPED_TRACE(ports.why);
      SCOPED_TRACE(code);
      inside(editor).flags.midiOutputOpen.standIn(ports.output);
      editor.inputOpen = ports.input;
      editor.clearStatus();
      const size_t sentBefore = callsOf(editor).sent.size();
      SenderJob job = jobOf(code);
      job.requestEnabled = true;
      job.requestCount = 3;
      run(job);
      EXPECT_EQ(callsOf(editor).sent.size(), sentBefore) << "something was sent";
      EXPECT_EQ(manager().expected.kind(), ExpectedAnswer::Kind::kNothing);
      const std::vector<bool> overlay = editor.indicatorStates();
      EXPECT_EQ(std::count(overlay.begin(), overlay.end(), true), 0) << "the overlay took the window";
      EXPECT_EQ(editor.lineShownNow(kControlDisplayName), ports.status);
      EXPECT_EQ(editor.lineShownNow(kControlDisplayValue), ports.value);
    }
  }
}

TEST_F(SenderJobs, TheProgramsARunMissedAreNamedByTheirNumbers) {
  const struct {
    std::vector<int> programs;  // counted from 0
    const char* text;
  } kCases[] = {
      {{}, ""},
      {{3}, "Not received: 4"},
      {{0, 1, 2, 5}, "Not received: 1-3, 6"},
      {{97, 98}, "Not received: 98-99"},
      {{0, 2, 4, 6, 8, 10}, "Not received: 1, 3, 5, 7, 9, 11"},
      {{0, 2, 4, 6, 8, 10, 12, 13, 14}, "Not received: 1, 3, 5, 7, 9, 11 and 3 more"},
  };
  for (const auto& c : kCases) EXPECT_EQ(MIDIMessageSender::missedText(c.programs), c.text);
}

TEST_F(SenderJobs, ScanFindsTheSynthesizerAndTheRunKeepsItsDeviceId) {
  answerAt(editor, 5);
  run([] {
    SenderJob job = jobOf(kJobAllPatchRequest);
    job.requestCount = 3;
    return job;
  }());
  const SenderCalls calls = callsOf(editor);
  const std::vector<std::vector<int>> requests = requestsOf(calls);
  EXPECT_EQ(calls.statusTexts.front(), "Receiving patch 1 of 3...");
  EXPECT_TRUE(shown(calls, "Please wait, checking DeviceID 1"));
  EXPECT_TRUE(shown(calls, "Please wait, checking DeviceID 6"));
  EXPECT_FALSE(shown(calls, "Please wait, checking DeviceID 7")) << "the scan stops at the answer";
  // Program 0: the request at ID 0 and the scan 0..5; programs 1 and 2 go to
  // ID 5 at once, without another scan.
  ASSERT_EQ(requests.size(), 1u + 6u + 2u);
  EXPECT_EQ(requests[7], (std::vector<int>{5, 0x41, 1}));
  EXPECT_EQ(requests[8], (std::vector<int>{5, 0x41, 2}));
  EXPECT_EQ(editor.value(kGlobalDeviceID), 5);
  EXPECT_TRUE(shown(calls, "Data request completed!"));
}

TEST_F(SenderJobs, RunOfProgramsSkipsASilentProgramAndAdvancesTheSlots) {
  answerAt(editor, 0, {3});
  std::vector<int> slotsAtRequest;
  auto answer = editor.onRequest;
  editor.onRequest = [&](const Bytes& request) {
    if (request.size() == 5 && request[2] == 0)
      slotsAtRequest.push_back(inside(editor).patchLibrarian->selectedUpperSlot);
    answer(request);
  };
  run([] {
    SenderJob job = jobOf(kJobAllPatchRequest);
    job.requestCount = 40;
    return job;
  }());
  const SenderCalls calls = callsOf(editor);
  std::vector<int> programs;
  for (const std::vector<int>& request : requestsOf(calls))
    if (request[0] == 0 && (programs.empty() || programs.back() != request[2]))
      programs.push_back(request[2]);
  ASSERT_EQ(programs.size(), 40u);
  for (int program = 0; program < 40; ++program) EXPECT_EQ(programs[program], program);
  EXPECT_EQ(slotsAtRequest.front(), 0);
  EXPECT_EQ(slotsAtRequest.back(), 39);
  EXPECT_TRUE(shown(calls, "CONNECTION TIMED OUT!"));
  EXPECT_FALSE(shown(calls, "Data request completed!")) << "one program timed out";
  EXPECT_EQ(inside(editor).patchLibrarian->selectedUpperSlot, 0);
  // The lines say which program did not come.
  editor.watch();
  EXPECT_EQ(editor.lineShownNow(kControlDisplayValue), "39 of 40 patches received");
  EXPECT_EQ(editor.lineShownNow(kControlDisplayCC), "Not received: 4");
}

TEST_F(SenderJobs, CancelInTheMiddleOfARunStopsIt) {
  answerAt(editor, 0);
  auto answer = editor.onRequest;
  editor.onRequest = [&](const Bytes& request) {
    if (request[4] == 10) editor.sender().cancelRequested = true;
    answer(request);
  };
  run([] {
    SenderJob job = jobOf(kJobAllPatchRequest);
    job.requestCount = 99;
    return job;
  }());
  const SenderCalls calls = callsOf(editor);
  EXPECT_EQ(requestsOf(calls).size(), 11u) << "no program after the cancel";
  EXPECT_TRUE(shown(calls, "Data request CANCELLED!"));
  EXPECT_EQ(editor.value(kDiscardBankData), 1);
  const std::vector<int> changes = editor.calls().paramChanges;
  EXPECT_NE(std::find(changes.begin(), changes.end(), kDiscardBankData), changes.end());
  EXPECT_EQ(inside(editor).patchLibrarian->selectedUpperSlot, 0);
}

TEST_F(SenderJobs, CancelGivenBeforeTheJobHasNoEffect) {
  answerAt(editor, 0);
  editor.sender().cancelRequested = true;
  run(jobOf(kJobActiveArrangementRequest));
  EXPECT_TRUE(shown(callsOf(editor), "Data request completed!"));
}

// A job started while the host recalls a project waits for the recall (the
// plug-in's lock guards the parameters it reads): its answer waits take the
// wait time the project holds, 500 ms, not the 100 ms set before.
TEST_F(SenderJobs, AJobStartedDuringARecallTakesTheRecalledWaitTime) {
  const struct {
    const char* what;
    int jobCode;
    int firstPause;  // in waits
  } kJobs[] = {
      {"sound request", kJobActiveArrangementRequest, 1}, {"program request", kJobPartRequest, 1},
      {"slot request", kJobSinglePatchRequest, 1},        {"run of programs", kJobAllPatchRequest, 1},
      {"device ID enquiry", kJobDeviceIdEnquiry, 2},
  };
  editor.set(kLibSyncTimer, 3);  // W = 500 ms
  ByteChunk project;
  ASSERT_TRUE(editor.SerializeState(&project));
  std::atomic<int> firstPause{-1};
  editor.sender().setSleepFunction([&firstPause](int ms) {
    int none = -1;
    firstPause.compare_exchange_strong(none, ms);
  });
  for (const auto& c : kJobs) {
    SCOPED_TRACE(c.what);
    editor.set(kLibSyncTimer, 4);  // W = 100 ms
    firstPause = -1;
    SenderJob job = jobOf(c.jobCode);
    job.requestEnabled = true;
    job.requestCount = 1;
    {
      KIT_MutexLock lock(editor.GetMutex());  // as the host holds it over a recall
      ASSERT_TRUE(manager().postJob(job));
      ASSERT_GT(editor.UnserializeState(&project, 0), 0);
      // The project names no port; the Varno the test plays stays there.
      inside(editor).flags.midiOutputOpen.standIn(true);
    }
    editor.joinAll();
    EXPECT_EQ(firstPause, c.firstPause * 500);
  }
}

// The device ID enquiry goes to ID 0 first; a silent synthesizer is
// looked for at every other ID and the lines say that none answered, an
// answering one leaves the editor ready.
struct EnquiryCase {
  const char* name;
  bool answers;
  size_t sent;  // enquiries sent
  const char* lastStatus;
};

void PrintTo(const EnquiryCase& c, std::ostream* out) { *out << c.name; }

const EnquiryCase kEnquiries[] = {
    {"WithoutAnswerReportsNoResponse", false, 128, "No response from Hardware"},
    {"AnsweredIsReady", true, 1, "Plug-in is ready to go!"},
};

class EnquiryJob : public SenderJobs, public ::testing::WithParamInterface<EnquiryCase> {};

TEST_P(EnquiryJob, SaysWhatCameOfTheEnquiry) {
  const EnquiryCase& c = GetParam();
  if (c.answers) answerAt(editor, 0);
  run(jobOf(kJobDeviceIdEnquiry));
  const SenderCalls calls = callsOf(editor);
  ASSERT_FALSE(calls.statusTexts.empty());
  ASSERT_FALSE(calls.sent.empty());
  EXPECT_EQ(calls.statusTexts.front(), "Connecting to Hardware");
  EXPECT_EQ(calls.statusTexts.back(), c.lastStatus);
  EXPECT_EQ(calls.sent.size(), c.sent);
  EXPECT_EQ(calls.sent.front(), (Bytes{0xF0, 0x3E, 0x0B, 0x00, 0x48, 0xF7}));
}

INSTANTIATE_TEST_SUITE_P(SenderJobs, EnquiryJob, ::testing::ValuesIn(kEnquiries),
                         [](const ::testing::TestParamInfo<EnquiryCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- Sends ----

TEST_F(SenderJobs, CurrentSoundGoesOutWithItsChecksumAfterTheGlobalsReadAfresh) {
  answerEnquiryWithGlobals(editor);
  inside(editor).flags.suppressGlobalsDump = false;
  inside(editor).flags.knownGlobalSettings = VarnoSysEx::kAllGlobalSettings;
  editor.set(kOscillator1Semitone, 0);
  editor.set(kGlobalMasterTune, 10);  // stale: the Varno holds 13 by now
  editor.set(kGlobalDeviceID, 3);
  editor.set(kCategoryName, 3);
  editor.GetParam(kPatchName)->SetDisplayText(0, "");  // a sound without a name
  run(jobOf(kJobSendArrangement));
  const SenderCalls calls = callsOf(editor);
  ASSERT_EQ(calls.sent.size(), 3u);
  EXPECT_EQ(calls.sent[0], (Bytes{0xF0, 0x3E, 0x0B, 3, 0x48, 0xF7})) << "the globals are read first";
  EXPECT_EQ(calls.sent[1], kUnitGlobalDump) << "the global dump carries the values the Varno holds";
  const Bytes& dump = calls.sent[2];
  ASSERT_EQ(dump.size(), 76u);
  EXPECT_EQ(dump[3], 3);
  EXPECT_EQ(dump[6], 16) << "a semitone of 0 travels as 16";
  EXPECT_EQ(dump[74], VarnoSysEx::soundDumpChecksum(dump.data(), 76));
  // The controller values the dump leaves out follow it: the three shapes,
  // sync and keytrack of the description, on the Varno's channel 3 just read.
  std::vector<int> controllers;
  for (const Bytes& raw : editor.rawSends())
    if (raw.size() == 3 && raw[0] == 0xB2) controllers.push_back(raw[1]);
  EXPECT_EQ(controllers, (std::vector<int>{34, 38, 44, 41, 40}));
  EXPECT_TRUE(inside(editor).flags.suppressGlobalsDump);
  // The names the project keeps: the patch name in its slot, the category
  // text in the category's.
  EXPECT_EQ(inside(editor).patchManager->names[0], "Set Name");
  EXPECT_EQ(inside(editor).patchManager->names[1], "BASS");
  EXPECT_EQ(editor.virtualTime, editor.getTimerValue() + 1000 + 400 + 200);
}

// The global dump goes out only once the Varno's global settings were read
// for it, whatever the editor knew before (a recall, a new port, the panel):
// a silent Varno gets the sound alone, the lines say that the globals were
// left out, and the flags wait for a later send.
TEST_F(SenderJobs, TheGlobalDumpGoesWithTheSoundOnlyOnceTheVarnoAnsweredItsRead) {
  const struct {
    const char* why;
    unsigned known;
    bool answers;
  } kCases[] = {
      {"none known (after a recall or a new port), silent", 0, false},
      {"every one known before, silent", VarnoSysEx::kAllGlobalSettings, false},
      {"none known before, answered", 0, true},
      {"every one known before, answered", VarnoSysEx::kAllGlobalSettings, true},
  };
  const int wait = editor.getTimerValue();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    if (c.answers)
      answerEnquiryWithGlobals(editor);
    else
      editor.onRequest = nullptr;
    const size_t sentBefore = editor.sent().size();
    const long long timeBefore = editor.virtualTime;
    inside(editor).flags.knownGlobalSettings = c.known;
    inside(editor).flags.sendGlobalsWithSound = true;
    inside(editor).flags.suppressGlobalsDump = false;
    run(jobOf(kJobSendArrangement));
    const std::vector<Bytes> all = editor.sent();
    const std::vector<Bytes> sent(all.begin() + static_cast<long>(sentBefore), all.end());
    ASSERT_EQ(sent.size(), c.answers ? 3u : 2u);
    EXPECT_EQ(sent.front().size(), 6u) << "the enquiry";
    EXPECT_EQ(sent.back().size(), 76u);
    if (c.answers) {
      EXPECT_EQ(sent[1], kUnitGlobalDump);
    }
    EXPECT_EQ(editor.virtualTime - timeBefore, c.answers ? wait + 1000 + 400 + 200 : 10 * wait + 200);
    EXPECT_EQ(inside(editor).flags.suppressGlobalsDump, c.answers);
    if (!c.answers) {
      EXPECT_EQ(editor.statusTexts().back(), "Global settings not read");
    }
  }
}

// Job 14, posted as the panel opens: the enquiry, then the lines say
// whether the Varno's values arrived.
TEST_F(SenderJobs, TheGlobalSettingsReadSaysWhetherTheVarnoAnswered) {
  for (const bool answers : {true, false}) {
    SCOPED_TRACE(answers);
    if (answers)
      answerEnquiryWithGlobals(editor);
    else
      editor.onRequest = nullptr;
    editor.set(kGlobalMasterTune, 10);
    run(jobOf(kJobGlobalSettingsRequest));
    EXPECT_EQ(editor.sent().back().size(), 6u);
    EXPECT_EQ(editor.statusTexts().back(), answers ? "Global settings read" : "Global settings not read");
    EXPECT_EQ(editor.value(kGlobalMasterTune), answers ? 13 : 10);
  }
}

TEST_F(SenderJobs, TheGlobalDumpOnItsOwnFollowsTheSameRule) {
  editor.sender().setSleepFunction([](int) {});
  for (const unsigned known : {0u, VarnoSysEx::kAllGlobalSettings}) {
    SCOPED_TRACE(known);
    const size_t sentBefore = editor.sent().size();
    inside(editor).flags.knownGlobalSettings = known;
    inside(editor).flags.suppressGlobalsDump = false;
    editor.sender().sendGlobalToDevice(0);
    const bool sent = known == VarnoSysEx::kAllGlobalSettings;
    EXPECT_EQ(editor.sent().size() - sentBefore, sent ? 1u : 0u);
    EXPECT_EQ(inside(editor).flags.suppressGlobalsDump, sent);
  }
}

LibrarianPatch patchWithDump(unsigned char fill) {
  LibrarianPatch patch;
  PatchSysexMessage message(VarnoSysEx::kSoundDumpTemplate.begin(), VarnoSysEx::kSoundDumpTemplate.end());
  message[20] = fill;
  message.resize(92, 0x20);
  message[91] = 0xF7;
  patch.messages.push_back(message);
  return patch;
}

TEST_F(SenderJobs, LibrarianPatchCarriesItsChecksumAndDeviceId) {
  editor.set(kGlobalDeviceID, 2);
  editor.set(kCurrentPatch, 9);
  const LibrarianPatch patch = patchWithDump(0x11);
  SenderJob job = jobOf(kJobSendLibrarianPatch);
  job.librarianPatch = &patch;
  run(job);
  const std::vector<Bytes> raw = editor.rawSends();
  ASSERT_EQ(raw.size(), 2u);
  EXPECT_EQ(raw[0], (Bytes{0xB0, 123, 0})) << "all notes off first";
  ASSERT_EQ(raw[1].size(), 76u);
  EXPECT_EQ(raw[1][3], 2);
  EXPECT_EQ(raw[1][4], 0);
  EXPECT_EQ(raw[1][5], 9);
  EXPECT_EQ(raw[1][74], VarnoSysEx::soundDumpChecksum(raw[1].data(), 76));
  EXPECT_EQ(raw[1][75], 0xF7);
}

// A first message shorter than a whole dump goes out as stored apart from
// the device byte, command and program (those it has before its F7); one
// that is no whole SysEx message does not go out at all.
TEST_F(SenderJobs, ShortFirstMessagesGoOutWithTheirHeaderBytesWhenFramed) {
  Bytes shortDump(VarnoSysEx::kSoundDumpTemplate.begin(), VarnoSysEx::kSoundDumpTemplate.begin() + 40);
  shortDump.back() = 0xF7;
  Bytes shortSent = shortDump;
  shortSent[3] = 2, shortSent[4] = 0, shortSent[5] = 9;
  Bytes unended = shortDump;
  unended.back() = 0x10;
  Bytes statusInside = shortDump;
  statusInside[20] = 0x90;
  const struct {
    const char* why;
    Bytes stored;
    std::vector<Bytes> sent;  // after all notes off
  } kCases[] = {
      {"40 bytes", shortDump, {shortSent}},
      {"five bytes: only the device byte lies before the F7",
       {0xF0, 0x3E, 0x0B, 0x00, 0xF7},
       {{0xF0, 0x3E, 0x0B, 2, 0xF7}}},
      {"no F7", unended, {}},
      {"a status byte inside", statusInside, {}},
  };
  editor.set(kGlobalDeviceID, 2);
  editor.set(kCurrentPatch, 9);
  for (const auto& c : kCases) {
    LibrarianPatch patch;
    patch.messages.push_back(c.stored);
    const size_t before = editor.rawSends().size();
    SenderJob job = jobOf(kJobSendLibrarianPatch);
    job.librarianPatch = &patch;
    run(job);
    const std::vector<Bytes> raw = editor.rawSends();
    ASSERT_GE(raw.size(), before + 1) << c.why;
    EXPECT_EQ(raw[before], (Bytes{0xB0, 123, 0})) << c.why;
    EXPECT_EQ(std::vector<Bytes>(raw.begin() + static_cast<long>(before) + 1, raw.end()), c.sent) << c.why;
  }
}

// The init job stores the library's own init sound into the selected slot
// through the receive path, under the editor's device ID, as a store into
// that program; nothing goes out to the synthesizer.
TEST_F(SenderJobs, InitSoundIsStoredIntoTheSelectedSlot) {
  editor.set(kGlobalDeviceID, 2);
  manager().patchLibrarian->selectedUpperSlot = 7;
  run(jobOf(kJobInitClassicPatch));
  EXPECT_TRUE(editor.rawSends().empty());
  EXPECT_EQ(editor.value(kBankEditUnsaved), 1) << "the edited bank is marked unsaved";
  const auto stored = editor.storedPatches();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].first, 7);
  ASSERT_EQ(stored[0].second.messages.size(), 1u);
  const Bytes& record = stored[0].second.messages[0];
  ASSERT_GE(record.size(), 75u);
  Bytes expected(initSinglePatch, initSinglePatch + 75);
  expected[3] = 2;  // device ID
  expected[4] = 1;  // store into program
  expected[5] = 7;  // the slot
  EXPECT_EQ(Bytes(record.begin(), record.begin() + 75), expected);
}

// Without an output nothing goes out and each job says so; the librarian
// patch still reaches the editor's controls, the bank store ends at once.
TEST_F(SenderJobs, SendsWithoutAnOutputOnlySaySo) {
  inside(editor).flags.midiOutputOpen.standIn(false);
  const LibrarianPatch patch = patchWithDump(0x11);
  SenderJob job = jobOf(kJobSendLibrarianPatch);
  job.librarianPatch = &patch;
  run(job);
  EXPECT_EQ(editor.value(kOscillator2Level), patch.messages[0][20]) << "the editor took the patch";
  EXPECT_EQ(editor.statusTexts(), std::vector<std::string>{"Set MIDI I/O First!"});
  editor.clearStatus();
  const long long afterPatch = editor.virtualTime;
  run(bankStoreOf({patch}));
  EXPECT_TRUE(editor.rawSends().empty());
  EXPECT_EQ(editor.statusTexts(), std::vector<std::string>{"Set MIDI I/O First!"});
  EXPECT_EQ(editor.virtualTime, afterPatch) << "the store does not wait";
}

TEST_F(SenderJobs, BankStoreCarriesDeviceIdSkipsBrokenPatchesAndStopsAtAnEmptySlot) {
  editor.set(kGlobalDeviceID, 4);
  std::vector<LibrarianPatch> bank;
  for (int i = 0; i < 14; ++i) bank.push_back(patchWithDump(static_cast<unsigned char>(i)));
  bank[5].messages.front().resize(40);  // not a whole sound dump: skipped
  bank[12].messages.clear();            // the store ends here
  run(bankStoreOf(bank));
  std::vector<Bytes> stores = editor.rawSends();
  stores.erase(stores.begin());  // all notes off
  ASSERT_EQ(stores.size(), 11u);
  std::vector<int> programs;
  for (const Bytes& store : stores) {
    EXPECT_EQ(store[3], 4);
    EXPECT_EQ(store[4], 1);
    EXPECT_EQ(store[74], VarnoSysEx::soundDumpChecksum(store.data(), 76));
    programs.push_back(store[5]);
  }
  EXPECT_EQ(programs, (std::vector<int>{0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11}));
}

TEST_F(SenderJobs, SysexMessageOfAControlIsFramedAndNeedsAnOutput) {
  inside(editor).flags.midiOutputOpen.standIn(false);  // no output open
  manager().sendSysexMessage({62, 11, 0});
  EXPECT_EQ(editor.statusTexts(), std::vector<std::string>{"Set MIDI I/O First!"});
}

// ---- MIDI clock ----

TEST(ClockInterval, TempoToInterval) {
  const struct {
    int tempo;
    int32_t interval;
  } kCases[] = {{120, 20833333}, {90, 27777777}, {300, 8333333}, {2, 1250000000}, {1, 0}, {0, 0}, {-5, 0}};
  for (const auto& c : kCases) EXPECT_EQ(MIDIMessageSender::clockIntervalFor(c.tempo), c.interval) << c.tempo;
}

TEST_F(SenderJobs, ClockWithoutTempoGivesUpAfterElevenSleeps) {
  for (const char* text : {"0", "1", "fast"}) {
    inside(editor).uiConfig->valueLists["tempoValues"] = Values(128, text);
    inside(editor).flags.continuousClock = true;
    editor.virtualTime = 0;
    run(jobOf(kJobContinuousClock));
    EXPECT_EQ(editor.virtualTime, 11000) << text;
    EXPECT_FALSE(inside(editor).flags.continuousClock);
    EXPECT_EQ(editor.statusTexts().back(), "Unable to get DAW Tempo");
  }
  EXPECT_TRUE(editor.rawSends().empty());
}

TEST_F(SenderJobs, StartAndStopFollowTheClockOutputFlag) {
  inside(editor).flags.sendClockPointer = false;
  run(jobOf(kJobStartClock));
  run(jobOf(kJobStopClock));
  EXPECT_TRUE(editor.rawSends().empty());
  inside(editor).flags.sendClockPointer = true;
  run(jobOf(kJobStartClock));
  run(jobOf(kJobStopClock));
  EXPECT_EQ(editor.rawSends(), (std::vector<Bytes>{{0xFA}, {0xFC}}));
}

TEST_F(SenderJobs, RunningClockTicksUntilStoppedAndNeverAfter) {
  inside(editor).flags.continuousClock = true;
  editor.set(kOverrideTempo, 1);
  inside(editor).flags.hostTempo = 300;
  editor.sender().resetContinuousClock(false);
  ASSERT_TRUE(manager().postJob(jobOf(kJobContinuousClock)));
  while (editor.rawSends().size() < 5) Poco::Thread::yield();
  editor.sender().resetContinuousClock(true);
  editor.joinAll();
  const size_t ticks = editor.rawSends().size();
  for (const Bytes& tick : editor.rawSends()) EXPECT_EQ(tick, Bytes{0xF8});
  EXPECT_EQ(editor.sender().clockInterval, 8333333);
  Poco::Thread::sleep(30);
  EXPECT_EQ(editor.rawSends().size(), ticks) << "no tick after the stop";
}

// ---- Teardown ----

TEST(SenderTeardown, RunningJobsEndWhenTheEditorGoes) {
  auto editor = std::make_unique<JobEditor>(false);  // real, long sleeps
  editor->set(kLibSyncTimer, 3);
  SenderJob run = jobOf(kJobAllPatchRequest);
  run.requestCount = 99;
  ASSERT_TRUE(inside(editor).midiManager->postJob(run));
  inside(editor).flags.continuousClock = true;
  editor->set(kOverrideTempo, 1);
  inside(editor).flags.hostTempo = 120;
  inside(editor).midiManager->sender->resetContinuousClock(false);
  ASSERT_TRUE(inside(editor).midiManager->postJob(jobOf(kJobContinuousClock)));
  editor.reset();  // would take minutes if the jobs ran on
}

}  // namespace
