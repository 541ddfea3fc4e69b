// Requests and the answer handshake: a short request, then sleeps of the
// editor's wait time W with a look at the answer after each; after the 21st
// unanswered sleep, when no answer can still be due, every device ID is
// tried once, and the request has timed out when none answers. An answer or
// a cancel is seen at most one sleep late. What the request expects is said
// in one place (the manager's ExpectedAnswer) from its send to the end of
// its wait. A request that could not be sent or heard is not made.
#include <string>
#include <vector>

#include "KIT/IModule/IParam.h"
#include "KIT/IModule/IParamStore.h"
#include "KIT/mutex.h"
#include "src/EditorCoreServices.h"
#include "src/EditorFlags.h"
#include "src/MIDIMessageManager.h"
#include "src/MIDIMessageSender.h"
#include "src/MIDIMessageSysEx.h"
#include "src/PatchLibrarian.h"

namespace {

constexpr int kScanAfterSleeps = 15;  // the enquiry's scan follows its 15th unanswered sleep
constexpr int kLastWait = 20;         // the 21st unanswered sleep ends the wait
constexpr int kHighestDeviceId = 126;
// A read of the global settings gives the Varno this many waits to answer;
// the device ID is known by then, so no scan follows.
constexpr int kGlobalReadWaits = 10;
// The programs a CC line names one by one (or as runs) before it counts
// the rest.
constexpr size_t kMostMissedNamed = 6;

constexpr unsigned char kCurrentSoundRequest = VarnoSysEx::kCommandCurrentSoundRequest;
constexpr unsigned char kProgramRequest = VarnoSysEx::kCommandProgramRequest;

std::vector<unsigned char> soundRequest(int id, unsigned char command, int program) {
  return command == kCurrentSoundRequest ? VarnoSysEx::buildCurrentSoundRequest(id, program)
                                         : VarnoSysEx::buildProgramRequest(id, program);
}

// The value line of a librarian request's end: how many of the patches
// asked for arrived.
std::string receivedText(int received, int requested) {
  return requested == 1 ? std::string(received == 1 ? "Patch received" : "No patch received")
                        : std::to_string(received) + " of " + std::to_string(requested) + " patches received";
}

}  // namespace

std::string MIDIMessageSender::missedText(const std::vector<int>& programs) {
  if (programs.empty()) return "";
  std::string text = "Not received: ";
  size_t i = 0, runs = 0;
  while (i < programs.size() && runs < kMostMissedNamed) {
    size_t last = i;
    while (last + 1 < programs.size() && programs[last + 1] == programs[last] + 1) ++last;
    text += (runs ? ", " : "") + std::to_string(programs[i] + 1);
    if (last > i) text += "-" + std::to_string(programs[last] + 1);
    ++runs;
    i = last + 1;
  }
  if (i < programs.size()) text += " and " + std::to_string(programs.size() - i) + " more";
  return text;
}

bool MIDIMessageSender::canAskVarno() {
  const char* status = nullptr;
  const char* why = nullptr;
  {
    // As a recall left the ports: it holds the lock while it sets them.
    KIT_MutexLock lock(params.GetMutex());
    if (!flags.midiOutputOpen) {
      status = "Set MIDI I/O First!";
      why = "MIDI OUT is needed to ask the Varno";
    } else if (!plug->midiInputOpen()) {
      status = "Set MIDI In First!";
      why = "MIDI IN is needed to hear the Varno";
    }
  }
  if (!status) return true;
  plug->setStatusText(status);
  plug->setDisplayText(kControlDisplayValue, why);
  plug->setDisplayText(kControlDisplayCC, "");
  return false;
}

void MIDIMessageSender::sendRequest(std::vector<unsigned char> request) {
  plug->checksumCheckAndSend(request.data(), static_cast<int>(request.size()));
}

void MIDIMessageSender::adoptScannedDeviceId(int id) {
  scannedDeviceId = id;
  const IParam* param = params.GetParam(kGlobalDeviceID);
  if (param && id >= param->GetMin() && id <= param->GetMax()) setParameter(kGlobalDeviceID, id);
}

MIDIMessageSender::WaitEnd MIDIMessageSender::waitForAnswer(int wait, int scanSleep,
                                                            const std::function<void(int)>& request) {
  const ExpectedAnswer& expected = manager->expected;
  for (int i = 0; i <= kLastWait; ++i) {
    sleep(wait);
    if (cancelRequested) return WaitEnd::Cancelled;
    if (expected.answered()) return WaitEnd::Answered;
    keepOverlayShown();
  }
  // No answer came in its time: the Varno may listen at another device ID.
  for (int id = 0; id <= kHighestDeviceId; ++id) {
    request(id);
    plug->setStatusText("Please wait, checking DeviceID " + std::to_string(id + 1));
    sleep(scanSleep);
    keepOverlayShown();
    if (expected.answered()) {
      // The rest of the job uses the ID the answer carries: a late answer
      // to an earlier ID arrives while a later one is being asked.
      const int answered = manager->answerDeviceId.load();
      adoptScannedDeviceId(answered >= 0 ? answered : id);
      return WaitEnd::Answered;
    }
    if (cancelRequested) return WaitEnd::Cancelled;
  }
  return WaitEnd::TimedOut;
}

// A page drawn anew while the request waits (a project restored, LIBRARIAN
// pressed) comes without the overlay: it is shown again, with the CANCEL of
// that page, so that the request can be cancelled to its end.
void MIDIMessageSender::keepOverlayShown() { plug->DisplayProcessingIndicator(true); }

MIDIMessageSender::WaitEnd MIDIMessageSender::ask(ExpectedAnswer::Kind kind, int program, int wait,
                                                  int scanSleep, const std::function<void(int)>& request) {
  manager->expected.expect(kind, program);
  request(deviceIdForRequest());
  WaitEnd end = waitForAnswer(wait, scanSleep, request);
  // Nothing is expected from here on; an answer handled just as the wait
  // timed out counts (a cancel stays a cancel).
  if (manager->expected.clear() && end == WaitEnd::TimedOut) end = WaitEnd::Answered;
  if (end == WaitEnd::TimedOut) {
    plug->setStatusText("CONNECTION TIMED OUT!");
    plug->setDisplayText(kControlDisplayValue, "No answer - check MIDI In/Out");
  }
  if (end != WaitEnd::Answered) timedOut = true;
  return end;
}

void MIDIMessageSender::sendActiveArrangementRequestSysex(bool requestEnabled) {
  const int wait = plug->getTimerValue();
  // The current sound: the scan and the closing pause take half a wait.
  requestForEditor(requestEnabled, kCurrentSoundRequest, static_cast<int>(parameter(kCurrentPatch)), wait,
                   wait / 2);
}

void MIDIMessageSender::sendPartRequestSysex(bool requestEnabled, int program) {
  const int wait = plug->getTimerValue();
  requestForEditor(requestEnabled, kProgramRequest, program, wait, wait);
}

void MIDIMessageSender::requestForEditor(bool requestEnabled, unsigned char command, int program, int wait,
                                         int shortWait) {
  if (requestEnabled && !canAskVarno()) return;
  plug->DisplayProcessingIndicator(true);
  bool answered = false;
  const std::string received = command == kCurrentSoundRequest
                                   ? std::string("Sound received from the Varno")
                                   : "Program " + std::to_string(program + 1) + " received";
  showRequestLines(command == kCurrentSoundRequest
                       ? "Asking the Varno for its sound..."
                       : "Asking for program " + std::to_string(program + 1) + "...");
  timedOut = false;
  cancelRequested = false;
  scannedDeviceId = -1;
  if (requestEnabled) {
    plug->SetLibrarianRequestActive(false);
    manager->refreshMainTab = true;
    manager->programAsked = command == kProgramRequest ? program : -1;
    auto request = [&](int id) { sendRequest(soundRequest(id, command, program)); };
    // The edit buffer's answer carries the Varno's current program.
    const int carried = command == kCurrentSoundRequest ? ExpectedAnswer::kAnyProgram : program;
    answered = ask(ExpectedAnswer::Kind::kSound, carried, wait, shortWait, request) == WaitEnd::Answered;
  }
  manager->programAsked = -1;
  // With the answer in, the window takes clicks again during the closing
  // pause: a click then waits for this job (postOrWait) instead of landing
  // on the overlay.
  plug->DisplayProcessingIndicator(!answered);
  sleep(shortWait);
  if (cancelRequested) {
    plug->setStatusText("Data request CANCELLED!");
    showRequestLines("");
  } else if (!timedOut) {
    plug->setStatusText("Data request completed!");
    showRequestLines(requestEnabled ? received : "");
    if (!requestEnabled) plug->SetLibrarianStatusUnsaved(true);
  }
  plug->DisplayProcessingIndicator(false);
}

void MIDIMessageSender::showRequestLines(const std::string& value) {
  plug->setDisplayText(kControlDisplayValue, value);
  plug->setDisplayText(kControlDisplayCC, "");
}

BankAddress MIDIMessageSender::bankToReceiveInto(const BankAddress& named) {
  if (!named.empty()) return named;
  KIT_MutexLock lock(params.GetMutex());
  const PatchFile* edited = manager->patchLibrarian ? manager->patchLibrarian->editedBank() : nullptr;
  return edited ? BankAddress::of(*edited) : BankAddress();
}

bool MIDIMessageSender::stillEdited(const BankAddress& bank) {
  KIT_MutexLock lock(params.GetMutex());
  const PatchFile* edited = manager->patchLibrarian ? manager->patchLibrarian->editedBank() : nullptr;
  return edited && !bank.empty() && BankAddress::of(*edited) == bank;
}

void MIDIMessageSender::armLibraryRequest(const BankAddress& bank, int slot) {
  KIT_MutexLock lock(params.GetMutex());
  plug->SetLibrarianRequestActive(true);
  manager->libraryPatchRequest.arm(bank, slot);
}

void MIDIMessageSender::disarmLibraryRequest() {
  KIT_MutexLock lock(params.GetMutex());
  manager->libraryPatchRequest.requestActive = false;
}

bool MIDIMessageSender::refuseWithoutEditedBank(const BankAddress& bank) {
  if (stillEdited(bank)) return false;
  plug->SetLibrarianRequestActive(false);
  if (bank.empty()) {
    plug->setStatusText("No bank to receive into!");
    plug->setDisplayText(kControlDisplayValue, "Choose an edited bank first");
    plug->setDisplayText(kControlDisplayCC, "");
    plug->DisplayProcessingIndicator(false);
  } else {
    stopLibrarianRequest(bank, 0, 0);
  }
  return true;
}

void MIDIMessageSender::stopLibrarianRequest(const BankAddress& bank, int received, int requested) {
  disarmLibraryRequest();
  plug->DisplayProcessingIndicator(false);
  plug->setStatusText("Data request STOPPED!");
  plug->setDisplayText(kControlDisplayValue,
                       requested > 0 ? receivedText(received, requested) : "Nothing asked of the Varno");
  plug->setDisplayText(kControlDisplayCC, bank.fileName + " is no longer edited");
}

void MIDIMessageSender::endLibrarianRequest(int received, int requested, const std::vector<int>& missed) {
  const std::string count = receivedText(received, requested);
  if (cancelRequested) {
    // The edited bank goes back to its file (the value line names it);
    // the status line says why.
    setParameter(kDiscardBankData, 1.0);
    plug->OnParamChange(kDiscardBankData);
    plug->setStatusText("Data request CANCELLED!");
  } else if (!timedOut) {
    plug->setStatusText("Data request completed!");
    showRequestLines(count);
    plug->SetLibrarianStatusUnsaved(true);
  } else {
    plug->setStatusText("CONNECTION TIMED OUT!");
    showRequestLines(count);
    // Which programs did not come: their slots hold what they held.
    if (requested > 1) plug->setDisplayText(kControlDisplayCC, missedText(missed));
    // What did arrive is in the edited bank: it is marked unsaved, so that
    // it is saved or discarded, never dropped without a word.
    if (received > 0) plug->SetLibrarianStatusUnsaved(true);
  }
  plug->DisplayProcessingIndicator(false);
}

void MIDIMessageSender::sendSinglePatchRequestSysex(bool editBuffer, const BankAddress& named, int slot) {
  PatchLibrarian* librarian = manager->patchLibrarian;
  const BankAddress bank = bankToReceiveInto(named);
  if (refuseWithoutEditedBank(bank)) return;
  if (!canAskVarno()) return;
  plug->DisplayProcessingIndicator(true);
  cancelRequested = false;
  scannedDeviceId = -1;
  const int program = slot >= 0 ? slot : librarian ? librarian->selectedUpperSlot.load() : 0;
  timedOut = false;
  const int wait = plug->getTimerValue();
  manager->refreshMainTab = true;
  // The answer goes into the slot selected now, whatever is selected later.
  armLibraryRequest(bank, program);
  const unsigned char command = editBuffer ? kCurrentSoundRequest : kProgramRequest;
  showRequestLines("Asking for slot " + std::to_string(program + 1) + "'s patch...");
  auto request = [&](int id) { sendRequest(soundRequest(id, command, program)); };
  const int carried = editBuffer ? ExpectedAnswer::kAnyProgram : program;
  const bool answered =
      ask(ExpectedAnswer::Kind::kLibraryPatch, carried, wait, wait, request) == WaitEnd::Answered;
  disarmLibraryRequest();
  const bool lost = manager->libraryPatchRequest.bankLost;
  if (lost || !stillEdited(bank)) {
    stopLibrarianRequest(bank, answered && !lost ? 1 : 0, 1);
    return;
  }
  if (answered) plug->DisplayProcessingIndicator(false);  // the closing pause takes clicks
  sleep(wait);
  endLibrarianRequest(answered ? 1 : 0, 1, answered ? std::vector<int>() : std::vector<int>{program});
}

void MIDIMessageSender::sendAllPatchRequestSysex(int count, const BankAddress& named) {
  PatchLibrarian* librarian = manager->patchLibrarian;
  const BankAddress bank = bankToReceiveInto(named);
  if (refuseWithoutEditedBank(bank)) return;
  if (!canAskVarno()) return;
  plug->DisplayProcessingIndicator(true);
  cancelRequested = false;
  scannedDeviceId = -1;
  if (librarian) librarian->selectedUpperSlot = 0;
  timedOut = false;
  const int wait = plug->getTimerValue();
  manager->refreshMainTab = true;
  showRequestLines("");
  int received = 0;
  std::vector<int> missed;
  for (int program = 0; program < count && !cancelRequested; ++program) {
    // Program p goes into slot p and nowhere else.
    armLibraryRequest(bank, program);
    plug->setStatusText("Receiving patch " + std::to_string(program + 1) + " of " + std::to_string(count) +
                        "...");
    auto request = [&](int id) { sendRequest(soundRequest(id, kProgramRequest, program)); };
    // A time-out moves on to the next program; the selection follows.
    const bool answered =
        ask(ExpectedAnswer::Kind::kLibraryPatch, program, wait, wait, request) == WaitEnd::Answered;
    disarmLibraryRequest();
    const bool lost = manager->libraryPatchRequest.bankLost;
    if (lost || !stillEdited(bank)) {
      if (librarian) librarian->selectedUpperSlot = 0;
      stopLibrarianRequest(bank, received + (answered && !lost ? 1 : 0), count);
      return;
    }
    if (answered && ++received == 1) {
      // The bank holds what the musician has not saved from the first
      // answer on: it stays the edited bank until it is saved or discarded.
      plug->SetLibrarianStatusUnsaved(true);
    }
    if (!answered && !cancelRequested) missed.push_back(program);
    if (librarian) ++librarian->selectedUpperSlot;
  }
  plug->DisplayProcessingIndicator(false);  // the last answer is in: the closing pause takes clicks
  sleep(wait);
  if (librarian) librarian->selectedUpperSlot = 0;
  endLibrarianRequest(received, count, missed);
}

void MIDIMessageSender::sendDeviceIdEnquiry() {
  if (!canAskVarno()) return;
  plug->DisplayProcessingIndicator(true);
  cancelRequested = false;
  scannedDeviceId = -1;
  plug->SetLibrarianRequestActive(false);
  plug->setProgressText("Connecting to Hardware");
  timedOut = false;
  const int wait = plug->getTimerValue();
  auto enquiry = [&](int id) { sendRequest(VarnoSysEx::buildEnquiry(id)); };
  // The Varno answers with its global settings: expected from the enquiry
  // to the end of its wait.
  ExpectedAnswer& expected = manager->expected;
  expected.expect(ExpectedAnswer::Kind::kGlobals);
  enquiry(deviceIdForRequest());
  sleep(2 * wait);
  for (int i = 0;; ++i) {
    sleep(wait);
    plug->setProgressText("Processing, please wait...");
    if (i + 1 == kScanAfterSleeps && !expected.answered() && !cancelRequested) {
      for (int id = 0; id <= kHighestDeviceId; ++id) {
        enquiry(id);
        sleep(wait);
        if (expected.answered() || cancelRequested) break;
      }
    }
    if (cancelRequested) break;
    if (i >= kLastWait) {
      timedOut = true;
      break;
    }
    if (expected.answered()) break;
  }
  // An answer handled just as the wait timed out counts.
  if (expected.clear()) timedOut = false;
  if (timedOut) plug->setStatusText("No response from Hardware");
  sleep(wait);
  plug->DisplayProcessingIndicator(false);
  if (timedOut) return;
  // Said only of ports still open: a port lost meanwhile keeps its own lines
  // (its news takes the lock to say so, after this or instead of it).
  KIT_MutexLock lock(params.GetMutex());
  if (flags.midiOutputOpen && plug->midiInputOpen()) plug->setProgressText("Plug-in is ready to go!");
}

bool MIDIMessageSender::readGlobalSettings() {
  if (!flags.midiOutputOpen || !plug->midiInputOpen()) return false;
  const unsigned before = flags.globalDumpsRead.load();
  // The answer is a message of global-dump size: the receive side takes it
  // as one only while it is expected, until the wait ends.
  manager->expected.expect(ExpectedAnswer::Kind::kGlobals);
  const int wait = plug->getTimerValue();
  sendRequest(VarnoSysEx::buildEnquiry(deviceIdForRequest()));
  for (int i = 0; i < kGlobalReadWaits && !isShuttingDown(); ++i) {
    sleep(wait);
    if (flags.globalDumpsRead.load() != before || cancelRequested) break;
  }
  manager->expected.clear();
  return flags.globalDumpsRead.load() != before;
}

void MIDIMessageSender::sendGlobalSettingsRequest() {
  if (!canAskVarno()) return;
  plug->DisplayProcessingIndicator(true);
  cancelRequested = false;
  plug->setStatusText("Reading global settings...");
  showRequestLines("");
  const bool read = readGlobalSettings();
  // The overlay goes before the words that the read is over.
  plug->DisplayProcessingIndicator(false);
  if (read) {
    plug->setStatusText("Global settings read");
    plug->setDisplayText(kControlDisplayValue, "From the Varno");
  } else if (cancelRequested) {
    plug->setStatusText("Data request CANCELLED!");
    plug->setDisplayText(kControlDisplayValue, "Global settings not read");
  } else {
    plug->setStatusText("Global settings not read");
    plug->setDisplayText(kControlDisplayValue, "No answer - check MIDI In/Out");
  }
}
