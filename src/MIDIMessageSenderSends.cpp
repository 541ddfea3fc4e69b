// Sending sounds, banks and global settings: the current sound from the
// editor's parameters (job 0), the global settings (job 1, only once the
// editor knows every one of them), one librarian patch (job 2), the first 40
// patches of a librarian bank into the synthesizer's programs (job 3) and
// the init sound into the selected librarian slot (job 8).
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "KIT/IModule/IModuleStructs.h"
#include "KIT/IModule/IParam.h"
#include "KIT/IModule/IParamStore.h"
#include "KIT/mutex.h"
#include "src/EditorCoreServices.h"
#include "src/EditorFlags.h"
#include "src/InitSound.h"
#include "src/LibrarianPatch.h"
#include "src/MIDIMessageManager.h"
#include "src/MIDIMessageSender.h"
#include "src/MIDIMessageSysEx.h"
#include "src/PatchLibrarian.h"

namespace {

constexpr int kReceiveWaitStep = 25;
constexpr int kReceiveWaitSteps = 100;
// How long a sound send waits for the controller values it sends after the
// dump (a hundred milliseconds, behind whatever steps were queued before).
constexpr int kMissingValuesWaitMs = 5000;

// A librarian sound dump made ready to send: cut to 76 bytes, device byte,
// command and program written, checksum of bytes 5 to 73 in byte 74, F7 in
// byte 75. The caller made sure it has 76 bytes or more.
std::vector<unsigned char> preparedDump(const PatchSysexMessage& message, int deviceId, int command,
                                        int program) {
  std::vector<unsigned char> dump(message.begin(), message.begin() + VarnoSysEx::kSoundDumpSize);
  dump[VarnoSysEx::kDeviceByte] = static_cast<unsigned char>(deviceId & 0x7F);
  dump[VarnoSysEx::kCommandByte] = static_cast<unsigned char>(command);
  dump[VarnoSysEx::kProgramByte] = static_cast<unsigned char>(program & 0x7F);
  dump[VarnoSysEx::kChecksumByte] = 0;
  dump[VarnoSysEx::kChecksumByte] = VarnoSysEx::soundDumpChecksum(dump.data(), static_cast<int>(dump.size()));
  dump[VarnoSysEx::kSoundDumpSize - 1] = VarnoSysEx::kSysExEnd;
  return dump;
}

// A framed message shorter than a whole dump goes out unchanged apart from
// the device byte, command and program, as far as they lie before its F7.
std::vector<unsigned char> withHeaderBytes(const PatchSysexMessage& message, int deviceId, int command,
                                           int program) {
  std::vector<unsigned char> bytes(message.begin(), message.end());
  const auto put = [&bytes](int index, int value) {
    if (static_cast<size_t>(index) + 1 < bytes.size())
      bytes[static_cast<size_t>(index)] = static_cast<unsigned char>(value);
  };
  put(VarnoSysEx::kDeviceByte, deviceId & 0x7F);
  put(VarnoSysEx::kCommandByte, command);
  put(VarnoSysEx::kProgramByte, program & 0x7F);
  return bytes;
}

// Only a whole SysEx message may go out: a piece without its F7 would leave
// the synthesizer's receiver inside a message that never ends, and a status
// byte inside would cut it in two.
bool isFramedSysEx(const PatchSysexMessage& message) {
  if (message.size() < 2 || message.front() != VarnoSysEx::kSysExStart ||
      message.back() != VarnoSysEx::kSysExEnd)
    return false;
  return std::all_of(message.begin() + 1, message.end() - 1, [](unsigned char byte) { return byte < 0x80; });
}

bool hasWholeFirstMessage(const LibrarianPatch& patch) {
  return !patch.messages.empty() && patch.messages.front().size() >= VarnoSysEx::kSoundDumpSize &&
         patch.messages.front().front() == VarnoSysEx::kSysExStart;
}

}  // namespace

unsigned MIDIMessageSender::calculateCheckSum(const std::vector<unsigned char>& message) {
  unsigned sum = 0;
  for (size_t i = 5; i + 2 < message.size(); ++i) sum = (sum + message[i]) % 128;
  return sum;
}

std::string MIDIMessageSender::shownPatchName() {
  const IParam* nameParam = params.GetParam(flags.librarianRenaming ? kPatchRename : kPatchName);
  if (!nameParam) return "";
  // A recall writes the name on the host's thread.
  KIT_MutexLock lock(params.GetMutex());
  const char* shown = nameParam->GetDisplayText(0);
  return shown ? shown : "";
}

PatchSysexMessage MIDIMessageSender::recordOfTheSound() {
  const VarnoSysEx::SoundDump dump =
      VarnoSysEx::buildSoundDump([this](int index) { return parameter(index); });
  const VarnoSysEx::LibraryRecord record =
      VarnoSysEx::buildLibraryRecord(dump, shownPatchName(), static_cast<int>(parameter(kCategoryName)));
  return PatchSysexMessage(record.begin(), record.end());
}

void MIDIMessageSender::storeSoundInLibrarian(const StoredSound* sound) {
  if (!sound) return;
  plug->DisplayProcessingIndicator(true);
  plug->storeSoundInLibrarian(*sound);
  plug->DisplayProcessingIndicator(false);
}

void MIDIMessageSender::sendArrangementToDevice() {
  plug->DisplayProcessingIndicator(true);
  // The global dump goes first when asked for, with the values the Varno
  // holds now: they may have changed on its own panel since they were last
  // read. Unread, they are left out rather than written back stale.
  bool globalsLeftOut = false;
  if (flags.sendGlobalsWithSound || !flags.suppressGlobalsDump) {
    cancelRequested = false;
    if (readGlobalSettings() && globalSettingsKnown()) {
      sendGlobalToDevice(0);
      sleep(400);
    } else {
      globalsLeftOut = flags.midiOutputOpen;
    }
  }
  VarnoSysEx::SoundDump dump = VarnoSysEx::buildSoundDump([this](int index) { return parameter(index); });

  const std::string name = shownPatchName();
  const int category = static_cast<int>(parameter(kCategoryName));
  const char* categoryName = VarnoSysEx::categoryText(category);
  // The names kept with the project: the patch name in its own slot, the
  // category text in the category's, as the receive side keeps them.
  if (patchManager) {
    patchManager->names[0] = name.empty() ? "Set Name" : name;
    if (categoryName) patchManager->names[1] = categoryName;
  }
  plug->setLibrarianViewDirty();
  plug->displayCategoryName(categoryName ? categoryName : "");

  dump[VarnoSysEx::kSoundDumpSize - 1] = VarnoSysEx::kSysExEnd;
  plug->checksumCheckAndSend(dump.data(), static_cast<int>(dump.size()));
  sleep(200);
  plug->sendMissingCCValues();
  // They go out one by one with their pauses, before the send is over.
  plug->awaitPausedSteps(kMissingValuesWaitMs);
  // The overlay goes before the words that the send is over: whoever reads
  // them finds the window taking input again.
  plug->DisplayProcessingIndicator(false);
  // Without an output the send's own text ("Set MIDI I/O First!") stays.
  if (globalsLeftOut) {
    plug->setStatusText("Global settings not read");
    plug->setDisplayText(kControlDisplayValue, "Sound sent without them");
  } else if (flags.midiOutputOpen) {
    plug->setDisplayText(kControlDisplayValue, "Sound sent to the Varno");
  }
}

bool MIDIMessageSender::globalSettingsKnown() const {
  return flags.knownGlobalSettings == VarnoSysEx::kAllGlobalSettings;
}

void MIDIMessageSender::sendGlobalToDevice(int) {
  if (!globalSettingsKnown()) return;
  plug->DisplayProcessingIndicator(true);
  VarnoSysEx::GlobalDump dump = VarnoSysEx::buildGlobalDump([this](int index) { return parameter(index); });
  flags.suppressGlobalsDump = true;
  plug->checksumCheckAndSend(dump.data(), static_cast<int>(dump.size()));
  sleep(1000);
  plug->DisplayProcessingIndicator(false);
}

void MIDIMessageSender::sendPatchToDeviceFromLibrarian(const LibrarianPatch* patch) {
  if (!patch) return;
  // Without an output the synthesizer gets nothing, but the editor still
  // takes the patch: choosing a patch in the librarian moves the controls.
  const bool output = flags.midiOutputOpen;
  plug->DisplayProcessingIndicator(true);
  if (output)
    sendAllNotesOff();
  else
    plug->setStatusText("Set MIDI I/O First!");
  sleep(50);
  if (output && !patch->messages.empty()) {
    const int deviceId = VarnoSysEx::deviceIdByte(parameter(kGlobalDeviceID));
    const int program = VarnoSysEx::dataByte(parameter(kCurrentPatch));
    const PatchSysexMessage& first = patch->messages.front();
    if (hasWholeFirstMessage(*patch)) {
      sendRaw(preparedDump(first, deviceId, VarnoSysEx::kCommandSoundDump, program));
    } else if (isFramedSysEx(first)) {
      sendRaw(withHeaderBytes(first, deviceId, VarnoSysEx::kCommandSoundDump, program));
    }
  }

  // The editor takes the sound's values through its own receive side, from
  // the messages as the patch holds them: its own, not the Varno's.
  manager->receiveBusy = true;
  for (const PatchSysexMessage& message : patch->messages) {
    ISysEx sysex(0, message.data(), static_cast<int32_t>(message.size()));
    plug->feedOwnSysEx(&sysex);
  }
  for (int step = 1; !isShuttingDown(); ++step) {
    sleep(kReceiveWaitStep);
    if (step == kReceiveWaitSteps) {
      plug->setStatusText("CONNECTION TIMED OUT!");
      break;
    }
    if (!manager->receiveBusy) break;
  }
  plug->DisplayProcessingIndicator(false);
}

bool MIDIMessageSender::beginLibrarianSend() {
  if (!flags.midiOutputOpen) {
    plug->setStatusText("Set MIDI I/O First!");
    return false;
  }
  plug->DisplayProcessingIndicator(true);
  sendAllNotesOff();
  sleep(50);
  return true;
}

int MIDIMessageSender::programsStoredFrom(const PatchList* bank) {
  int last = 0;
  for (int slot = 0; bank && slot < kBankStoreSlots && slot < static_cast<int>(bank->size()); ++slot) {
    const LibrarianPatch& patch = (*bank)[static_cast<size_t>(slot)];
    if (patch.messages.empty()) break;
    if (hasWholeFirstMessage(patch)) last = slot + 1;
  }
  return last;
}

void MIDIMessageSender::storeAllPatchesToDeviceFromLibrarian(const StoredBank* confirmed, int column) {
  if (!confirmed || !beginLibrarianSend()) return;
  const PatchList& bank = confirmed->patches;
  PatchLibrarian* librarian = manager->patchLibrarian;
  const int viewColumn = column == 0 ? 0 : 1;
  const int deviceId = VarnoSysEx::deviceIdByte(parameter(kGlobalDeviceID));
  int stored = 0, lastStored = 0;
  plug->setDisplayText(kControlDisplayValue, "");
  plug->setDisplayText(kControlDisplayCC, "");
  for (int slot = 0; slot < kBankStoreSlots && !isShuttingDown(); ++slot) {
    plug->DisplayProcessingIndicator(true);
    if (librarian) (viewColumn == 0 ? librarian->selectedUpperSlot : librarian->selectedLowerSlot) = slot;
    plug->setLibrarianViewRow(viewColumn, slot);
    if (slot >= static_cast<int>(bank.size()) || bank[slot].messages.empty()) break;
    if (!hasWholeFirstMessage(bank[slot])) continue;  // skipped: not a whole sound dump
    plug->setStatusText("Storing program " + std::to_string(slot + 1) + " to the Varno...");
    if (sendRaw(preparedDump(bank[slot].messages.front(), deviceId, VarnoSysEx::kCommandStoreSound, slot))) {
      ++stored;
      lastStored = slot + 1;
    }
    sleep(500);
    plug->DisplayProcessingIndicator(false);
  }
  plug->DisplayProcessingIndicator(false);
  if (librarian) librarian->selectedUpperSlot = 0;
  if (stored > 0)
    plug->showActionLines(std::to_string(stored) + (stored == 1 ? " program" : " programs") + " stored",
                          "Programs 1 to " + std::to_string(lastStored) + " of the Varno");
}

void MIDIMessageSender::initClassicPatch(bool initOnRequest, const BankAddress& bank, int slot) {
  plug->DisplayProcessingIndicator(true);
  if (initOnRequest) {
    plug->DisplayProcessingIndicator(false);
    return;
  }
  // Stored into the librarian as if the synthesizer had sent it.
  std::array<unsigned char, 77> sound = initSoundStoreTemplate();
  PatchLibrarian* librarian = manager->patchLibrarian;
  const int into = slot >= 0 ? slot : librarian ? librarian->selectedUpperSlot.load() : 0;
  sound[3] = VarnoSysEx::deviceIdByte(parameter(kGlobalDeviceID));
  sound[4] = VarnoSysEx::kCommandStoreSound;
  sound[5] = VarnoSysEx::dataByte(into);
  unsigned sum = 0;
  for (int i = 4; i <= 73; ++i) sum += sound[i];
  sound[75] = static_cast<unsigned char>(sum % 128);
  bool stored = false, lost = false;
  {
    // Armed, fed and ended as one step, so that no message of the Varno is
    // taken into the slot in between.
    KIT_MutexLock lock(params.GetMutex());
    armLibraryRequest(bank, slot);
    ISysEx sysex(0, sound.data(), static_cast<int32_t>(sound.size()));
    plug->feedOwnSysEx(&sysex);
    lost = manager->libraryPatchRequest.bankLost;
    stored = manager->slotStored && !lost;
    disarmLibraryRequest();
  }
  sleep(100);
  const std::string named = "Slot " + std::to_string(into + 1) + (bank.empty() ? "" : " of " + bank.fileName);
  if (stored) {
    plug->SetLibrarianStatusUnsaved(true);
    plug->showActionLines("Slot initialized", named);
  } else {
    plug->showActionLines("Slot not initialized", named,
                          lost ? bank.fileName + " is no longer edited" : "Incoming SysEx is held");
  }
  plug->DisplayProcessingIndicator(false);
}
