// Writing banks: raw bank images and Standard MIDI files of 99 slots, always
// through a temporary file in the target's folder renamed over the target,
// so that a failed or killed write never destroys the old file.
#include <sys/stat.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "KIT/IModule/IModuleStructs.h"
#include "KIT/kitstring.h"
#include "KIT/wholefile.h"
#include "src/EditorCoreServices.h"
#include "src/PatchLibrarian.h"

namespace {

constexpr size_t kMidiMessageSize = 139;  // every event carries bytes 1 to 138

// The first message of a slot as a Standard MIDI file event carries it: cut
// or padded with 0x00 to 139 bytes, command 0x01, the slot number, F7 last.
// A slot without a message carries the init sound, so that the file's track
// and event lengths stay true.
LibrarianPatch prepareMidiSlot(const LibrarianPatch& patch, int slot) {
  LibrarianPatch prepared = patch;
  if (prepared.messages.empty())
    prepared.messages.emplace_back(initSinglePatch, initSinglePatch + sizeof initSinglePatch);
  PatchSysexMessage& message = prepared.messages.front();
  message.resize(kMidiMessageSize, 0x00);
  message[4] = 0x01;
  message[5] = static_cast<unsigned char>(slot);
  message[kMidiMessageSize - 1] = 0xF7;
  // One event per slot: further messages would break the track length.
  prepared.messages.resize(1);
  return prepared;
}

// Bank files are written whole (KIT/wholefile.h); a link to a bank stays a
// link.
bool writeWhole(const std::string& path, const uint8_t* bytes, int size, bool replace, std::string* error) {
  KIT_WholeFileWrite how;
  how.replace = replace;
  how.followLinks = true;
  std::string reason;
  const bool ok = size >= 0 ? KIT_WriteFileWhole(path, bytes, static_cast<size_t>(size), how, &reason)
                            : (reason = "nothing to write", false);
  if (error) *error = reason;
  return ok;
}

}  // namespace

void PatchLibrarian::buildBankImage(const PatchFile& bank, bool smf, ByteChunk* image) {
  if (!image) return;
  static const LibrarianPatch kEmpty;
  if (smf) image->PutBytes(midiSingleStartHeader_NL99, sizeof midiSingleStartHeader_NL99);
  for (int slot = 0; slot < PatchFile::kSlots; ++slot) {
    const LibrarianPatch& patch =
        slot < static_cast<int>(bank.patches.size()) ? bank.patches[static_cast<size_t>(slot)] : kEmpty;
    if (smf)
      prepareMidiSlot(patch, slot).save(image, true, slot);
    else
      patch.save(image, false, slot);
  }
  if (smf) {
    static const unsigned char kEndOfTrack[] = {0x00, 0xFF, 0x2F, 0x00};
    image->PutBytes(kEndOfTrack, sizeof kEndOfTrack);
  }
}

bool PatchLibrarian::isTemporaryFileName(const std::string& fileName, const std::string& of) {
  // The temporary of a whole-file write of a bank file.
  std::string bankName;
  if (!KIT_IsWholeFileTemporary(fileName, &bankName) || bankName.empty()) return false;
  if (!of.empty()) return bankName == of;
  const size_t dot = bankName.rfind('.');
  if (dot == std::string::npos) return false;
  std::string extension = bankName.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == "vrn" || extension == "syx" || extension == "mid";
}

bool PatchLibrarian::writeFileSafely(const std::string& path, const uint8_t* bytes, int size,
                                     std::string* error) {
  return writeWhole(path, bytes, size, /*replace*/ true, error);
}

bool PatchLibrarian::writeNewFileSafely(const std::string& path, const uint8_t* bytes, int size,
                                        std::string* error) {
  return writeWhole(path, bytes, size, /*replace*/ false, error);
}

bool PatchLibrarian::writeEditedBank(const std::string& path, bool smf, BankFileState* written) {
  std::unique_ptr<PatchFile> copy(fileBanks[static_cast<size_t>(upperBankIndex)]->clone());
  ByteChunk image;
  buildBankImage(*copy, smf, &image);
  std::string error;
  if (writeFileSafely(path, image.GetData(), image.Size(), &error)) {
    if (written) {
      struct stat info {};
      const timespec modified = ::stat(path.c_str(), &info) == 0 ? info.st_mtim : timespec{};
      *written = BankFileState::Of(image.GetData(), static_cast<size_t>(image.Size()), modified);
    }
    return true;
  }
  log("PATCH LIBRARIAN: could not write file " + path + ": " + error);
  if (owner) owner->showActionLines("Save failed", error, path);
  return false;
}

bool PatchLibrarian::savePatchAs(const char* fileName, std::string folder, bool smf, std::string* savedPath,
                                 const std::function<bool(const std::string&)>& mayWrite) {
  if (!owner) return false;
  if (upperBankIndex < 0 || static_cast<size_t>(upperBankIndex) >= fileBanks.size()) return false;
  std::string path = fileName ? fileName : "";
  if (!owner->promptForSaveFile(path, folder, smf ? "mid" : "vrn") || path.empty()) return false;
  if (mayWrite && !mayWrite(path)) return false;

  const size_t separator = path.find_last_of("/\\");
  const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
  const std::string folderPath = separator == std::string::npos ? std::string() : path.substr(0, separator);
  std::string folderName = "Patches";
  if (!folderPath.empty()) {
    const size_t parent = folderPath.find_last_of("/\\");
    folderName = parent == std::string::npos ? folderPath : folderPath.substr(parent);
    removeCharsFromString(folderName, "/\\");
  }

  if (!writeEditedBank(path, smf)) return false;
  currentBankFolderName = folderName;
  currentBankFileName = name;
  if (savedPath) *savedPath = path;
  return true;
}

bool PatchLibrarian::saveEditedPatch(std::string path, std::string name) {
  if (upperBankIndex < 0 || static_cast<size_t>(upperBankIndex) >= fileBanks.size()) return false;
  // The bank goes back into the file it came from, in that file's format: a
  // Standard MIDI file for "mid", a raw image (the bank format, and a raw
  // SysEx file for "syx") for anything else. The name recorded is the name
  // of the file written.
  const size_t dot = name.rfind('.');
  std::string extension = dot == std::string::npos ? name : name.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  BankFileState written;
  if (!writeEditedBank(path, extension == "mid", &written)) return false;
  // The file holds the bank now, whole.
  PatchFile& bank = *fileBanks[static_cast<size_t>(upperBankIndex)];
  bank.fileState = written;
  bank.soundsBeforeCut = -1;
  currentBankFileName = name;
  return true;
}
