// A hardware job: its code and record, and the table that gives each code
// the thread it runs on, what is set as it starts, its words on the status
// display and its body. A new job is an enum value here and one row in
// SenderJob.cpp.
//
// Contents, in reading order:
//   JOB CODES AND RECORD
//   THE TABLE OF JOBS                    SenderJob.cpp
#pragma once

#include <memory>
#include <string>

#include "src/LibrarianPatch.h"
#include "src/LibraryPatchRequest.h"

class MIDIMessageSender;

// ==== JOB CODES AND RECORD ===================================================

// The job codes of the whole system. The thread of each is in its row.
enum SenderJobCode {
  kJobSendArrangement = 0,  // send the current sound (or store it into the librarian)
  kJobSendGlobal = 1,       // never posted; the global send is called directly
  kJobSendLibrarianPatch = 2,
  kJobStoreAllPatches = 3,
  kJobActiveArrangementRequest = 4,  // request the current sound
  kJobPartRequest = 5,               // request one program
  kJobSinglePatchRequest = 6,
  kJobAllPatchRequest = 7,
  kJobInitClassicPatch = 8,
  kJobDeviceIdEnquiry = 9,
  kJobNothing = 10,  // never posted: the record of no job
  kJobStartClock = 11,
  kJobContinuousClock = 12,
  kJobStopClock = 13,
  kJobGlobalSettingsRequest = 14,  // read the Varno's global settings
};

// The bank a bank store writes, as the user confirmed it: the name its
// question showed and a copy of its slots, taken under the plug-in's lock
// when the store was asked for. The library may change, or be read anew,
// while the store waits; the copy stays as it was confirmed.
struct StoredBank {
  std::string name;
  PatchList patches;
};

// The editor's sound as a click asked to store it into the librarian: the
// library record of the sound, its name and category as they were at the
// click, for that slot of the bank then edited. Taken under the plug-in's
// lock when the store was asked for; the store may wait while the sound,
// the edited bank and the selected slot change.
struct StoredSound {
  BankAddress bank;
  int slot = 0;
  PatchSysexMessage record;
};

// One job with its arguments. Only the fields of the job's code are read.
struct SenderJob {
  int jobCode = kJobNothing;
  const LibrarianPatch* librarianPatch = nullptr;  // job 2; not owned, must outlive the job
  int partProgram = 0;                             // job 5
  std::shared_ptr<const StoredBank> storeBank;     // job 3: the bank confirmed (null stores nothing)
  int storeColumn = 0;                             // job 3: the list whose rows follow the store
  // Jobs 6 and 7: the bank the answers go into, as the user confirmed it;
  // empty, the bank edited when the job starts.
  BankAddress requestBank;
  int requestCount = 0;  // job 7
  // Jobs 6 and 8: the edited bank's slot the patch goes into, as chosen at
  // the click; -1, the one chosen when the job runs.
  int slot = -1;
  bool requestEnabled = false;                    // jobs 4 and 5; every poster sets it
  int globalDeviceId = 0;                         // job 1 (not used by the job)
  bool editBufferRequest = false;                 // job 6: edit buffer (true) or selected program
  bool storeToLibrarian = false;                  // job 0: into the librarian (true) or to the synthesizer
  std::shared_ptr<const StoredSound> storeSound;  // job 0 into the librarian: the sound of the click
  bool initOnRequest = false;                     // job 8
  int clockArgument = 0;                          // job 12 (not used by the job)
};

// The same click: every field the same, a bank store's bank compared by
// the name and slots confirmed and a stored sound by its bank, slot and
// record, whichever copy holds them.
bool operator==(const SenderJob& a, const SenderJob& b);
bool operator!=(const SenderJob& a, const SenderJob& b);

// ==== THE TABLE OF JOBS ======================================================

enum class JobThread { kData, kTransport, kClock };
// What the manager sets as a job starts, under its post lock, before the
// body runs.
enum class JobStart {
  kNothing,
  kClearSlotStored,  // no dump or librarian record completed since
};
struct JobRow {
  SenderJobCode code;
  JobThread thread;
  JobStart onStart;
  std::string (*words)(const SenderJob& job);                    // null: the job says nothing
  void (*run)(MIDIMessageSender& sender, const SenderJob& job);  // the body
};

// The row of a code; null for the codes that are never posted (1, 10) and
// codes outside the table.
const JobRow* jobRowOf(int code);
// What a job does, in the words of the status display ("Sound send",
// "Request of program 5", ...); empty for jobs that say nothing.
std::string jobActionText(const SenderJob& job);
