// The job runner of the synthesizer link. A job is the whole of one hardware
// transaction (a request with its answer handshake, a dump, a bank store, the
// MIDI clock) and runs on one of the manager's three worker threads, so that
// the host's threads never wait on the synthesizer.
//
// Posters follow one rule: when the chosen thread is running, the job is
// dropped (no queue, no retry); otherwise the job's record is written and the
// thread started. Each thread has its own record (SenderThreadJob), so a post
// to one thread never changes a job another thread is about to run. A job
// the user clicked for may instead wait, one at a time, for the thread to
// end its job (MIDIMessageManager::postOrWait): the thread then runs it
// before it ends.
//
// Jobs never throw. They report only through the status displays, the
// progress overlay and the shared flags. Every pause goes through sleep(),
// which tests replace with a virtual clock and which shutdown() cuts short.
//
// The job codes, their record and the table of jobs are in SenderJob.h.
//
// Contents, in reading order:
//   SENDER: running, time, jobs          MIDIMessageSender.cpp
//   REQUESTS AND THE ANSWER HANDSHAKE    MIDIMessageSenderRequests.cpp
//   SENDING SOUNDS, BANKS, GLOBALS       MIDIMessageSenderSends.cpp
//   MIDI CLOCK                           MIDIMessageSenderClock.cpp
#pragma once

#include <Poco/Runnable.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "src/ExpectedAnswer.h"
#include "src/LibrarianPatch.h"
#include "src/LibraryPatchRequest.h"
#include "src/SenderJob.h"

class MIDIMessageManager;
class PatchManager;
class EditorCoreServices;
class IParamStore;
struct EditorFlags;

// ==== SENDER =================================================================

class MIDIMessageSender : public Poco::Runnable {
 public:
  // The pauses of the jobs. sleep(milliseconds) must return after that time,
  // or earlier once the sender shuts down.
  using SleepFunction = std::function<void(int milliseconds)>;

  // manager and plug must outlive the sender; the manager deletes it.
  MIDIMessageSender(MIDIMessageManager* manager, PatchManager* patchManager, EditorCoreServices* plug);
  ~MIDIMessageSender() override;

  // Runs the job of the sender's own record `job`, as it stands at the start.
  void run() override;
  // Runs the body of the job's row; codes without a row (1, 10 and codes
  // outside the table) return at once. Job 1 is only ever called directly.
  void runJob(const SenderJob& job);

  // Ends every running job at its next check: cancels requests, ends the
  // clock loop and the waits, and cuts every sleep short from now on. The
  // manager calls it before it joins the threads.
  void shutdown();
  bool isShuttingDown() const { return shuttingDown.load(); }

  // Replaces the pauses (tests: a virtual clock). Null restores the real one.
  // Set it only while no job runs.
  void setSleepFunction(SleepFunction function);
  void sleep(int milliseconds);

  // ---- Requests and the answer handshake ----------------------------------
  // Every request job first makes sure that the Varno can be asked (a MIDI
  // output is open) and heard (a MIDI input is open); when it cannot, the
  // lines say which port is needed and nothing is sent or expected.
  void sendActiveArrangementRequestSysex(bool requestEnabled);  // job 4
  void sendPartRequestSysex(bool requestEnabled, int program);  // job 5
  // Jobs 6 and 7: one sound into slot (-1: the slot chosen as the job
  // starts), or count programs from program 0, program p into slot p, of
  // bank. Each
  // answer goes into that bank only while it is the edited one; when it is
  // not (or no longer), the job stops and says so. An empty bank is the
  // bank edited as the job starts. A program that did not come is named on
  // the CC line at the end ("Not received: ..."), and then the request never
  // says it completed.
  void sendSinglePatchRequestSysex(bool editBuffer, const BankAddress& bank = BankAddress(),
                                   int slot = -1);                                    // job 6
  void sendAllPatchRequestSysex(int count, const BankAddress& bank = BankAddress());  // job 7
  void sendDeviceIdEnquiry();                                                         // job 9
  // Job 14: asks the Varno for its global settings (the enquiry, answered by
  // its global dump) and says in the header whether they were read.
  void sendGlobalSettingsRequest();
  // Sends the enquiry and waits up to kGlobalReadWaits waits for the Varno's
  // global dump; true once it was handled (the settings then hold the
  // Varno's values), false on no answer, a cancel or shutdown.
  bool readGlobalSettings();

  // ---- Sending sounds, banks and global settings --------------------------
  // Job 0 to the synthesizer: the sound as it is now follows the global
  // dump when the flags ask for it: the Varno's global settings are read
  // first, so that the dump carries the values it holds now. When they
  // cannot be read the sound goes alone and the header says that the
  // globals were left out.
  void sendArrangementToDevice();
  // Job 0 into the librarian: the sound of the click into the slot of the
  // bank of the click (EditorCoreServices::storeSoundInLibrarian); a null
  // sound stores nothing.
  void storeSoundInLibrarian(const StoredSound* sound);
  // The library record of the editor's sound as it is now: its dump, the
  // name shown (the rename field's while a slot is renamed) and its
  // category.
  PatchSysexMessage recordOfTheSound();
  // The patch name shown: the rename field's while a slot is renamed.
  std::string shownPatchName();
  // Job 1: the global dump of the editor's global settings. Sends nothing,
  // and changes no flag, while a setting is not known: the dump would write
  // a value the Varno did not have. The argument has no effect.
  void sendGlobalToDevice(int);
  // Every global setting holds the Varno's value or one the user gave it.
  bool globalSettingsKnown() const;
  // Job 2: the patch's first message to the edit buffer (a whole sound dump
  // with a fresh checksum; a shorter framed message with only its device,
  // command and program bytes written), then every message of the patch, as
  // stored, to the editor's receive side. Without a MIDI output nothing is
  // sent ("Set MIDI I/O First!") but the editor still takes the patch. A
  // null patch does nothing.
  void sendPatchToDeviceFromLibrarian(const LibrarianPatch* patch);
  // Job 3: the first 40 patches of the bank confirmed into programs 0 to
  // 39, the rows of the column's list following; ends at the first slot
  // without a patch or message; a patch without a whole first message is
  // skipped; no MIDI output, or no bank, sends nothing. The library itself
  // is not read.
  void storeAllPatchesToDeviceFromLibrarian(const StoredBank* bank, int column);
  static constexpr int kBankStoreSlots = 40;  // a bank store fills programs 0 to 39
  // The programs a bank store of the bank writes: 1 to the result (0: none).
  static int programsStoredFrom(const PatchList* bank);
  // Job 8: the initial sound into slot of bank, as they were chosen at the
  // click (an empty bank and slot -1: the edited bank and its chosen slot
  // as the job runs); a bank no longer edited takes nothing. The lines name
  // the slot.
  void initClassicPatch(bool initOnRequest, const BankAddress& bank = BankAddress(), int slot = -1);

  // The CC line of a bulk request that missed programs (counted from 0, in
  // order): "Not received: 3, 5-7", their numbers counted from 1, runs
  // joined; after six runs the rest are counted ("... and 4 more").
  static std::string missedText(const std::vector<int>& programs);

  // The 7-bit running sum of bytes 5 to size - 3; 0 for a message too short
  // to have that range.
  static unsigned calculateCheckSum(const std::vector<unsigned char>& message);

  // ---- MIDI clock ----------------------------------------------------------
  void startMIDIClockOutput();  // job 11
  void stopMIDIClockOutput();   // job 13
  // Job 12: F8 at 24 per quarter note on an absolute grid of due times, slept
  // to with the monotonic clock, until resetContinuousClock(true), shutdown
  // or a closed output. A tempo below 2 BPM counts as no tempo. The argument
  // has no effect.
  void sendContinuousMIDIClock(int);
  // stop false lets the clock loop run, true ends it.
  void resetContinuousClock(bool stop);
  // The tempo the clock would use now: the host's when kOverrideTempo is 1,
  // else the "tempoValues" entry at kArpTempo; 0 when none.
  int readClockTempo();
  // Nanoseconds between two timing clocks at tempo (2 or more) BPM.
  static int32_t clockIntervalFor(int tempo);

  // ---- Fields -------------------------------------------------------------
  SenderJob job;  // the record of run()

  std::atomic<bool> timedOut{false};         // the last request got no answer or was cancelled
  std::atomic<bool> cancelRequested{false};  // "Cancel Data Request"; cleared when a request starts
  std::atomic<bool> clockRunning{false};     // the clock loop runs while set
  std::atomic<int32_t> clockInterval{0};     // nanoseconds between two timing clocks

  MIDIMessageManager* manager;
  PatchManager* patchManager;
  EditorCoreServices* plug;
  EditorFlags& flags;   // the manager's: the editor's shared flags
  IParamStore& params;  // the manager's: the editor's parameters and their lock

 private:
  // The device byte of requests: kGlobalDeviceID truncated, 0 when not above 0.
  int deviceIdForRequest() const;
  // Whether the Varno can be asked and heard: a MIDI output and a MIDI
  // input are open. When not, the lines say which is needed.
  bool canAskVarno();
  // The answer wait of jobs 4 to 7: 21 sleeps of wait, each followed by a
  // look for the answer or a cancel; then, unanswered, request(id) for each
  // device ID with scanSleep after each.
  enum class WaitEnd { Answered, TimedOut, Cancelled };
  // Shows the overlay again after a pause of a wait (a page switch may have
  // taken it away).
  void keepOverlayShown();
  WaitEnd waitForAnswer(int wait, int scanSleep, const std::function<void(int)>& request);
  // One request of jobs 4 to 7: expects an answer of kind carrying program
  // (ExpectedAnswer), sends request(D), waits, and expects nothing once the
  // wait ends. A time-out says so on the status and value lines; a time-out
  // or a cancel sets timedOut.
  WaitEnd ask(ExpectedAnswer::Kind kind, int program, int wait, int scanSleep,
              const std::function<void(int)>& request);
  // Sends a request through the plug-in's checksumCheckAndSend.
  void sendRequest(std::vector<unsigned char> request);
  // Jobs 4 and 5: a request whose answer goes to the editor. shortWait is the
  // pause after each scan send and before the end texts.
  void requestForEditor(bool requestEnabled, unsigned char command, int program, int wait, int shortWait);
  // The ending of jobs 6 and 7 after the last wait, received of requested
  // patches having arrived and the programs missed not. A time-out that let
  // some arrive marks the bank unsaved, as a whole answer does.
  void endLibrarianRequest(int received, int requested, const std::vector<int>& missed);
  // The bank jobs 6 and 7 receive into: the one named, or the edited one
  // when none is; empty without an edited bank.
  BankAddress bankToReceiveInto(const BankAddress& named);
  // Whether bank is the edited bank now. The library changes on the host's
  // threads: it is read under the plug-in's lock.
  bool stillEdited(const BankAddress& bank);
  // Jobs 6 and 7 without a bank to receive into (the library is empty, or
  // the bank confirmed is no longer the edited one) would request patches
  // that have nowhere to go: they say so, disarm the library request and
  // end (true).
  bool refuseWithoutEditedBank(const BankAddress& bank);
  // The ending of jobs 6 and 7 when their bank stopped being the edited one:
  // what arrived stays there; nothing more is asked for.
  void stopLibrarianRequest(const BankAddress& bank, int received, int requested);
  // Arms the library request for the bank's answer into slot; ends it,
  // whatever became of it, so that a patch that comes later lands nowhere.
  // Both under the plug-in's lock, which the receive side holds.
  void armLibraryRequest(const BankAddress& bank, int slot);
  void disarmLibraryRequest();
  // The value line of a request that starts; the CC line cleared.
  void showRequestLines(const std::string& value);
  // Adopts an ID found by a scan for the rest of a run and, when it fits the
  // parameter, into kGlobalDeviceID.
  void adoptScannedDeviceId(int id);
  // Writes a value, limited to the parameter's range, into it.
  void setParameter(int index, double value);
  double parameter(int index) const;
  // Sends through SendMidiSysex2 when an output is open; otherwise shows
  // "Set MIDI I/O First!" and returns false.
  bool sendRaw(const std::vector<unsigned char>& bytes);
  // Sends control change 123 (all notes off) on MIDI channel 1.
  void sendAllNotesOff();
  // Starts a librarian send: with no output port chosen shows "Set MIDI I/O
  // First!" and returns false; otherwise shows the processing indicator,
  // silences the synthesizer and gives it 50 ms.
  bool beginLibrarianSend();

  int scannedDeviceId = -1;  // the ID a scan found for the current job; -1 none

  std::atomic<bool> shuttingDown{false};
  // Unranked (KIT/lockrank.h): held only around the sleep's wait and its
  // wake-up, never with another lock.
  std::mutex sleepMutex;
  std::condition_variable sleepWake;
  SleepFunction sleepFunction;
};

// The runnable of one worker thread: its own job record, run on the sender.
// After each job it asks next for a job that waited for the thread and runs
// that too; it ends when next has none (or is not set).
class SenderThreadJob : public Poco::Runnable {
 public:
  // Fills the record with the job that waited and returns true, or returns
  // false: the thread then counts as idle and ends.
  using NextJob = std::function<bool(SenderJob* job)>;

  explicit SenderThreadJob(const std::unique_ptr<MIDIMessageSender>& sender, NextJob next = nullptr)
      : sender(sender), next(std::move(next)) {}
  void run() override;

  SenderJob job;  // written by a poster only while the thread is idle

 private:
  const std::unique_ptr<MIDIMessageSender>& sender;  // the manager's, read at each run
  NextJob next;
};
