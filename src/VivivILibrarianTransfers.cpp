#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "KIT/IModule/IGraphics.h"
#include "KIT/IModule/IParam.h"
#include "KIT/kitstring.h"
#include "KIT/mutex.h"
#include "KIT/regularfile.h"
#include "KIT/winl/winl-miscdlg.h"
#include "KIT/winl/winl-time.h"
#include "KIT/winl/winl-wnd.h"
#include "src/LibrarianPatch.h"
#include "src/MIDIMessageManager.h"
#include "src/MIDIMessageSender.h"
#include "src/MIDIMessageSysEx.h"
#include "src/PatchLibrarian.h"
#include "src/VivivI.h"

// Librarian transfers and file import: stores to the synthesizer through the
// sender's jobs, copies of patch files into the library, and single sounds
// imported into the selected slot of the edited bank by re-feeding them to
// the receive path as if the synthesizer had sent them.

namespace {

constexpr int kSlots = 99;
constexpr uint8_t kManufacturer = 0x3E;
constexpr uint8_t kModelFirst = 0x0B;
constexpr uint8_t kModelSecond = 0x16;
constexpr size_t kSoundLength = 76;  // header and sound bytes before the name
constexpr size_t kNameLength = 14;
constexpr size_t kNameEnd = kSoundLength + kNameLength;  // 90: the category byte's index
constexpr uint8_t kCategoryInit = 20;

// The file's name without its folder.
std::string fileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name an imported sound gets from its file: the base name without its
// extension, cut or filled with blanks to 14 characters.
std::string importedName(const std::string& fileName) {
  if (fileName.empty()) return "IMPORTEDSINGLE";
  std::string base = fileNameOf(fileName);
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.resize(dot);
  base.resize(kNameLength, ' ');
  return base;
}

// The file's bytes; false when it cannot be read whole, is not a regular
// file (a pipe is never waited on) or is larger than a patch file can be.
bool readFile(const std::string& path, std::vector<uint8_t>* bytes) {
  return KIT_ReadRegularFile(path.c_str(), bytes, static_cast<size_t>(kMaximumPatchFileSize));
}

// Whether anything stands at path (a link to nothing included).
bool fileExists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The path with " 2", " 3", ... put before its extension, the first not taken.
std::string freePathFor(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExtension ? path.substr(0, dot) : path;
  const std::string extension = hasExtension ? path.substr(dot) : "";
  for (int n = 2; n < 10000; ++n) {
    const std::string candidate = stem + " " + std::to_string(n) + extension;
    if (!fileExists(candidate)) return candidate;
  }
  return "";
}

// The sounds of a file as the library reads them, without the fillers a
// short bank gets: none when it holds no Varno sound. converted tells
// whether they were second-generation sounds, which the library rewrites.
PatchFile soundsOfFile(PatchLibrarian* library, const std::vector<uint8_t>& bytes, bool* converted) {
  PatchFile sounds;
  *converted = false;
  if (!library || bytes.empty()) return sounds;
  ByteChunk image;
  image.PutBytes(bytes.data(), static_cast<int>(bytes.size()));
  const bool wasConverted = library->soundConverted;
  library->soundConverted = false;
  library->readSoundsOf(&image, &sounds);
  *converted = library->soundConverted;
  library->soundConverted = wasConverted;
  return sounds;
}

// The bank a store of the column writes, copied with its name as they stand
// now, under the plug-in's lock: received sounds and a reload change the
// library on other threads. Null when the column shows no bank.
std::shared_ptr<const StoredBank> storedBankOf(VivivI& plug, int column, const std::string& name) {
  KIT_MutexLock lock(plug.GetMutex());
  const PatchList* shown = plug.librarianBankOfColumn(column);
  if (!shown) return nullptr;
  auto bank = std::make_shared<StoredBank>();
  bank->name = name;
  bank->patches = *shown;
  return bank;
}

// Posts the store of the bank confirmed, after a job the data thread runs.
void postBankStore(MIDIMessageManager& manager, int column, std::shared_ptr<const StoredBank> bank) {
  SenderJob job;
  job.jobCode = kJobStoreAllPatches;
  job.storeBank = std::move(bank);
  job.storeColumn = column;
  manager.postOrWait(job);
}

}  // namespace

// ==== Stores to the synthesizer ==============================================

// The slot goes to the Varno's edit buffer: no program of its memory changes.
// It is the edited bank's chosen slot, else the source list's.
void VivivI::SendSingleProgramFromLibrarian(bool) {
  if (!patchLibrarian) return;
  const int column = patchLibrarian->selectedUpperSlot < 0 ? 1 : 0;
  const int slot = column == 0 ? patchLibrarian->selectedUpperSlot : patchLibrarian->selectedLowerSlot;
  if (slot < 0) {
    showActionLines("Nothing sent", "Choose a slot first");
    return;
  }
  bool filled = false;
  {
    KIT_MutexLock lock(GetMutex());  // a received sound may be written into the bank
    const PatchList* bank = librarianBankOfColumn(column);
    filled = bank && slot >= 0 && static_cast<size_t>(slot) < bank->size() &&
             !(*bank)[static_cast<size_t>(slot)].messages.empty();
  }
  if (!filled) {
    showActionLines("Nothing sent: the slot is empty");
    return;
  }
  if (!flags.midiOutputOpen) {
    showActionLines("Set MIDI I/O First!", "Nothing sent to the Varno");
    return;
  }
  sendPatchToDeviceFromLibrarian(slot, column);
  showActionLines("Slot " + std::to_string(slot + 1) + " sent to the edit buffer", "No program stored");
}

// A bank store overwrites programs of the Varno's memory: it asks first,
// and stores the bank as the question showed it, whatever the library holds
// by the time the store runs.
void VivivI::SendAllProgramsFromLibrarian() {
  if (!patchLibrarian) return;
  const int column = patchLibrarian->selectedUpperSlot < 0 ? 1 : 0;
  if (!flags.midiOutputOpen) {
    showActionLines("Set MIDI I/O First!", "No program stored");
    return;
  }
  const std::shared_ptr<const StoredBank> bank =
      storedBankOf(*this, column, column == 0 ? upperFirstName : lowerFirstName);
  const int programs = MIDIMessageSender::programsStoredFrom(bank ? &bank->patches : nullptr);
  if (programs == 0) {
    showActionLines("Nothing to store", "No whole sound in slots 1 to 40");
    return;
  }
  const std::string range = programs == 1 ? "program 1" : "programs 1 to " + std::to_string(programs);
  const std::string question = "Store slots 1 to " + std::to_string(programs) + " of \"" + bank->name +
                               "\" into the Varno? This overwrites " + range + " in the Varno's memory.";
  if (!graphics || graphics->ShowMessageBox(question.c_str(), "Store Patch Data", MB_OKCANCEL) != IDOK) {
    showActionLines("Store cancelled", "No program of the Varno changed");
    return;
  }
  patchLibrarian->selectedUpperSlot = 0;
  if (midiManager) postBankStore(*midiManager, column, bank);
}

void VivivI::storeAllPatchesToDeviceFromLibrarian(int column, int) {
  if (!flags.midiOutputOpen || !midiManager) return;
  const std::shared_ptr<const StoredBank> bank =
      storedBankOf(*this, column, column == 0 ? upperFirstName : lowerFirstName);
  if (bank) postBankStore(*midiManager, column, bank);
}

// ==== Files into the library ==================================================

void VivivI::saveImportedFile(bool smf) {
  if (!graphics) return;
  KIT_String chosen;
  graphics->PromptForFile(&chosen, IGraphics::kFileOpen, &mPreviousPath, smf ? "mid" : "syx vrn");
  const std::string path = chosen.Get() ? chosen.Get() : "";
  if (path.empty()) return;
  std::vector<uint8_t> bytes;
  if (!readFile(path, &bytes)) {
    showActionLines("Import failed: file not readable", path);
    log("FILE IMPORTER: cannot read " + path);
    return;
  }
  // Only what the library will list is copied into it.
  bool converted = false;
  PatchFile sounds = soundsOfFile(patchLibrarian.get(), bytes, &converted);
  const int count = static_cast<int>(sounds.patches.size());
  if (count == 0) {
    showActionLines("Nothing imported: no Varno sound", fileNameOf(path));
    log("FILE IMPORTER: no Varno sound in " + path + " - nothing copied");
    return;
  }
  const std::string folder = getPatchesFolderStr();
  // The file keeps its own name, whatever its length, as the musician knows
  // it.
  std::string target = folder + "/" + fileNameOf(path);
  const bool rebuilt = static_cast<int64_t>(bytes.size()) < kMinimumBankFileSize;
  if (rebuilt) {
    // A file this short is never read as a bank: its sounds go in as a bank
    // of 99 slots in the file's own format (a Standard MIDI file for "mid",
    // else the raw image, which is raw SysEx too), the rest filled as a
    // short bank is.
    patchLibrarian->fillUncompletedBankFiles(&sounds);
    std::string extension = fileNameOf(path);
    const size_t dot = extension.rfind('.');
    extension = dot == std::string::npos ? std::string() : extension.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ByteChunk image;
    PatchLibrarian::buildBankImage(sounds, extension == "mid", &image);
    bytes.assign(image.GetData(), image.GetData() + image.Size());
  }
  log("FILE IMPORTER: patch file copied to " + folder);
  if (fileExists(target)) {
    std::vector<uint8_t> existing;
    if (readFile(target, &existing) && existing == bytes) {
      showActionLines("Already in the library", fileNameOf(target));
      showImportedBank(target);
      return;
    }
    // Another file of that name stays; the copy takes a free name beside it.
    target = freePathFor(target);
    if (target.empty()) {
      showActionLines("Import failed: no free file name", fileNameOf(path));
      return;
    }
  }
  std::string error;
  if (!PatchLibrarian::writeNewFileSafely(target, bytes.data(), static_cast<int>(bytes.size()), &error)) {
    showActionLines("Import failed: file not written", target);
    log("FILE IMPORTER: cannot write " + target + ": " + error);
    return;
  }
  // The library lists the file under its own name, the pieces of 99 of a
  // larger one, or the rewritten bank of converted sounds (a rebuilt file
  // holds them converted already).
  const size_t dot = target.rfind('.');
  const std::string stem = dot == std::string::npos ? target : target.substr(0, dot);
  const int banks = count / kSlots + (count % kSlots != 0 ? 1 : 0);
  const std::string listed = count > kSlots          ? stem + " Singles 1.vrn"
                             : converted && !rebuilt ? stem + ".vrn"
                                                     : target;
  showImportedBank(listed);
  const std::string counted = std::to_string(count) + (count == 1 ? " sound" : " sounds");
  // A bank the file does not fill is filled up with numbered INIT sounds:
  // the CC line says which of its slots hold the file's.
  const int last = count % kSlots;
  std::string fromFile;
  if (last > 0) {
    const std::string range = last == 1 ? " 1" : "s 1 to " + std::to_string(last);
    fromFile = std::string(banks > 1 ? "Last bank: slot" : "Slot") + range + " from the file";
  }
  if (banks > 1)
    showActionLines("Imported " + counted + " as " + std::to_string(banks) + " banks", fileNameOf(listed),
                    fromFile);
  else
    showActionLines("Imported " + counted + " as a bank", fileNameOf(listed), fromFile);
}

// ==== Single sounds into the selected slot =====================================

void VivivI::ImportSingleVarnoPatches(bool older) {
  if (!graphics) return;
  // The slot chosen as the import began, whatever is chosen while the file
  // dialog is open; it is shown chosen again once a file was read.
  const int slot = patchLibrarian ? patchLibrarian->selectedUpperSlot.load() : -1;
  KIT_String chosen;
  graphics->PromptForFile(&chosen, IGraphics::kFileOpen, &mPreviousPath, "mid syx");
  const std::string path = chosen.Get() ? chosen.Get() : "";
  if (path.empty()) return;
  std::vector<uint8_t> bytes;
  if (!readFile(path, &bytes)) {
    showActionLines("Import failed: file not readable", path);
    return;
  }
  ByteChunk image;
  image.PutBytes(bytes.data(), static_cast<int>(bytes.size()));
  int pos = 0;
  importedSounds = 0;
  refusedSounds = 0;
  importSlot = slot;
  if (slot >= 0) setLibrarianViewRow(0, slot);
  while (ReadSysExDataFromPackage(&image, pos, path, older) > 0) {
  }
  importSlot = -1;
  const std::string file = fileNameOf(path);
  if (importedSounds == 0) {
    if (refusedSounds > 0)
      showActionLines("Import failed: incoming SysEx is held", file);
    else
      showActionLines("Nothing imported: no Varno " + std::string(older ? "1" : "2") + " sound", file);
    return;
  }
  // Every sound goes into the same slot: the last one stays there.
  std::string name;
  const PatchList* bank = librarianBankOfColumn(0);
  if (bank && slot >= 0 && static_cast<size_t>(slot) < bank->size())
    name = nameInWords((*bank)[static_cast<size_t>(slot)].name);
  const std::string into =
      "Slot " + std::to_string(slot + 1) + " holds " + (name.empty() ? "the sound" : name);
  // The file's name on a line of its own: a long name is shortened there,
  // never the words before it.
  if (importedSounds == 1)
    showActionLines(into, "Imported from", file);
  else
    showActionLines(into, "Last of " + std::to_string(importedSounds) + " sounds in", file);
}

int VivivI::ReadSysExDataFromPackage(ByteChunk* image, int& pos, std::string fileName, bool older) {
  const int size = image ? image->Size() : 0;
  const uint8_t* data = image ? image->GetData() : nullptr;
  if (pos < 0 || pos >= size) {
    pos = -1;
    return -1;
  }
  const uint8_t* found = std::find(data + pos, data + size, kManufacturer);
  if (found == data + size) {
    pos = -1;
    return -1;
  }
  pos = static_cast<int>(found - data) + 1;
  if (pos >= size) return pos;  // no model byte: the next call ends the scan
  const uint8_t model = data[pos++];
  if (model != (older ? kModelFirst : kModelSecond)) return pos;
  if (pos >= size) return pos;
  const uint8_t device = data[pos++];

  PatchSysexMessage message = {0xF0, kManufacturer, kModelFirst, device};
  bool closed = false;
  while (pos < size) {
    const uint8_t byte = data[pos++];
    if (byte == 0xF7) {
      closed = true;
      break;
    }
    message.push_back(byte);
  }
  // After an F7 the byte behind it (the next message's F0) is skipped too; a
  // sound cut off by the end of the file ends the scan.
  pos = closed ? pos + 1 : 0;
  if (message.size() < kSoundLength - 1) return pos;

  if (older) {
    // Every record is exactly 92 bytes: the sound brought to 76 bytes, a name
    // (its own, or one made from the file name), a category and F7. A whole
    // library record keeps its own category; any other sound gets INIT.
    uint8_t category = kCategoryInit;
    if (message.size() == kNameEnd + 1 && message[kNameEnd] <= kCategoryInit) category = message[kNameEnd];
    if (message.size() < kNameEnd) {
      message.resize(kSoundLength, 0);
      const std::string name = importedName(fileName);
      message.insert(message.end(), name.begin(), name.end());
    } else {
      message.resize(kNameEnd);
    }
    message.push_back(category);
    message.push_back(0xF7);
  } else {
    // A second-generation sound carries its own name; the conversion makes
    // the 92-byte record of it. One too short to convert is skipped.
    message.push_back(kCategoryInit);
    message.push_back(0xF7);
    message = patchLibrarian ? patchLibrarian->convertPatchToVarno1Format(&message, 0) : PatchSysexMessage();
    if (message.size() != kNameEnd + 2) {
      log("FILE IMPORTER: a second-generation sound too short to convert was skipped");
      return pos;
    }
  }

  {
    // Armed for the import's slot, fed and ended as one step: no message of
    // the Varno is taken into the slot in between.
    KIT_MutexLock lock(GetMutex());
    SetLibrarianRequestActive(true);
    if (midiManager) midiManager->libraryPatchRequest.slot = importSlot;
    ISysEx sysex(0, message.data(), static_cast<int32_t>(message.size()));
    feedOwnSysEx(&sysex);
    if (midiManager) midiManager->libraryPatchRequest.requestActive = false;
  }
  SetLibrarianStatusUnsaved(true);
  // A sound the receive path did not take (incoming SysEx held or
  // filtered) left the slot as it was.
  if (flags.responseReceived)
    ++importedSounds;
  else
    ++refusedSounds;
  return pos;
}

// ==== Category of a slot ========================================================

void VivivI::SetCategoryForLibrarianPatch(int category) {
  if (!patchLibrarian || patchLibrarian->editBlocked != 0 || category < 0 || category > kCategoryInit) return;
  const int bankIndex = patchLibrarian->upperBankIndex;
  if (bankIndex < 0 || bankIndex >= static_cast<int>(patchLibrarian->fileBanks.size())) return;
  std::vector<LibrarianPatch>& patches = patchLibrarian->fileBanks[static_cast<size_t>(bankIndex)]->patches;
  if (patches.size() != kSlots) patches.resize(kSlots);
  const int row = patchLibrarian->selectedUpperSlot;
  if (row < 0 || row >= kSlots) return;
  const LibrarianPatch& patch = patches[static_cast<size_t>(row)];
  // A message too short to hold a name leaves the slot alone.
  if (patch.messages.empty() || patch.messages.front().size() < kNameEnd) return;

  PatchSysexMessage record(patch.messages.front().begin(), patch.messages.front().begin() + kNameEnd);
  record.push_back(static_cast<unsigned char>(category));
  record.push_back(0xF7);
  const std::string bankName = patchLibrarian->fileBanks[static_cast<size_t>(bankIndex)]->fileName;
  SetLibrarianRequestActive(true);
  DisplayProcessingIndicator(true);
  ISysEx sysex(0, record.data(), static_cast<int32_t>(record.size()));
  feedOwnSysEx(&sysex);
  Sleep(50);
  if (midiManager) midiManager->libraryPatchRequest.requestActive = false;
  SetLibrarianStatusUnsaved(true);
  DisplayProcessingIndicator(false);
  showActionLines(std::string("Category set to ") + VarnoSysEx::categoryText(category),
                  "Slot " + std::to_string(row + 1) + " of " + bankName);
}
