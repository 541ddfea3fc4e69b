#include <memory>
#include <string>
#include <vector>

#include "KIT/IModule/IModuleStructs.h"
#include "KIT/IModule/IParam.h"
#include "KIT/kitstring.h"
#include "src/ChunkText.h"
#include "src/LibrarianPatch.h"
#include "src/PatchLibrarian.h"
#include "src/VivivI.h"
#include "src/VivivIChangeSteps.h"

// ==== Unsaved edits of the edited bank ==========================================
// The edits of the edited bank live in memory until the musician saves or
// discards them. Whatever reads the library from disk again (Refresh
// Folders, an import) or ends the editor (a project closed and reopened)
// carries them over, still unsaved.

namespace {

// The block behind the parameters of a state chunk: this tag, the bank's
// file name, folder name, folder path and folder levels, then the bank as
// its file would hold it (the raw image Save writes). Texts as the chunk's
// strings (a length, then the characters).
constexpr const char* kUnsavedBankTag = "VivivI unsaved bank 1";
// The block behind the view: this tag, then what the unsaved bank's file held
// when it was read (BankFileState: its size, the seconds and nanoseconds of
// its last change, its digest), so that Save after a reopened project still
// sees a change another program made to the file meanwhile. Readers that do
// not know it stop before it.
constexpr const char* kUnsavedBankFileTag = "VivivI unsaved bank file 1";
// A bank image is far below this (99 records of 92 bytes); a longer length
// is a damaged block.
constexpr int32_t kLargestImage = 1 << 20;
constexpr int32_t kMostLevels = 64;

bool unsavedMark(VivivI& plug) {
  const IParam* param = plug.GetParam(kBankEditUnsaved);
  return param && param->Int() == 1;
}

}  // namespace

std::unique_ptr<PatchFile> VivivI::unsavedEditedBank() {
  if (!patchLibrarian || !unsavedMark(*this)) return nullptr;
  const PatchLibrarian& library = *patchLibrarian;
  const int index = library.upperBankIndex;
  if (library.editBlocked != 0 || index < 0 || static_cast<size_t>(index) >= library.fileBanks.size() ||
      !library.fileBanks[static_cast<size_t>(index)])
    return nullptr;
  return std::make_unique<PatchFile>(*library.fileBanks[static_cast<size_t>(index)]);
}

void VivivI::restoreUnsavedBank(std::unique_ptr<PatchFile> bank) {
  if (!bank || !patchLibrarian) return;
  PatchLibrarian& library = *patchLibrarian;
  int index = ParamChangeSteps::fileBankNamed(library, bank->folderName, bank->fileName);
  if (index >= 0) {
    PatchFile& read = *library.fileBanks[static_cast<size_t>(index)];
    read.patches = std::move(bank->patches);
    // The edits were made on the file as it was read then: a save still
    // sees a change another program made to it since.
    if (bank->fileState.known) {
      read.fileState = bank->fileState;
      read.soundsBeforeCut = bank->soundsBeforeCut;
    }
  } else {
    // Its file went away: the edits stay a bank of their own, listed where
    // the file was; Save writes the file again.
    log("PATCH LIBRARIAN: " + bank->fileName + " is gone from its folder; its unsaved edits are kept");
    PatchFile* own = library.fileBanks.push_back(std::move(bank));
    library.createFolderFilesStructure(own, own->folderPath);
    index = static_cast<int>(library.fileBanks.size()) - 1;
    ResetPatchSelectionMenus();
  }
  ParamChangeSteps::selectBank(*this, true, index);
  SetLibrarianStatusUnsaved(true);
}

void VivivI::putUnsavedBank(ByteChunk* chunk) {
  const std::unique_ptr<PatchFile> bank = chunk ? unsavedEditedBank() : nullptr;
  if (!bank) return;
  ByteChunk image;
  PatchLibrarian::buildBankImage(*bank, false, &image);
  // A bank without a sound holds no edit to keep: its block would not read.
  if (image.Size() == 0) return;
  chunk->PutStr(kUnsavedBankTag);
  for (const std::string* text : {&bank->fileName, &bank->folderName, &bank->folderPath})
    chunk->PutStr(text->c_str());
  chunk->PutInt32(static_cast<int32_t>(bank->folderLevels.size()));
  for (const std::string& level : bank->folderLevels) chunk->PutStr(level.c_str());
  chunk->PutInt32(image.Size());
  chunk->PutBytes(image.GetData(), image.Size());
}

int VivivI::takeUnsavedBank(ByteChunk* chunk, int pos) {
  auto none = [this] {
    // The mark was kept with the parameters: without the edits it would
    // light DISCARD EDIT over a bank that is as its file holds it.
    if (IParam* param = GetParam(kBankEditUnsaved)) param->Set(0.0);
  };
  std::string tag;
  int at = pos;
  if (!chunk || pos < 0 || !ReadChunkText(*chunk, at, &tag) || tag != kUnsavedBankTag) {
    none();
    return pos;
  }
  auto bank = std::make_unique<PatchFile>();
  int32_t levels = 0, size = 0;
  bool whole = ReadChunkText(*chunk, at, &bank->fileName) && ReadChunkText(*chunk, at, &bank->folderName) &&
               ReadChunkText(*chunk, at, &bank->folderPath);
  whole = whole && (at = chunk->GetInt32(&levels, at)) >= 0 && levels >= 0 && levels <= kMostLevels;
  for (int32_t i = 0; whole && i < levels; ++i) {
    std::string level;
    whole = ReadChunkText(*chunk, at, &level);
    bank->folderLevels.push_back(level);
  }
  whole = whole && (at = chunk->GetInt32(&size, at)) >= 0 && size > 0 && size <= kLargestImage &&
          static_cast<int64_t>(at) + size <= chunk->Size() && !bank->fileName.empty() && patchLibrarian;
  if (whole) {
    ByteChunk image;
    image.PutBytes(chunk->GetData() + at, size);
    patchLibrarian->loadFromChunk(&image, size, bank.get(), 0);
    // An image of no sound is no bank's.
    whole = !bank->patches.empty();
  }
  if (!whole) {
    // The read stops short of the state: it fails.
    log("PROJECT RECALL: the unsaved edits of the edited bank are damaged and not restored");
    none();
    return -1;
  }
  log("PROJECT RECALL: unsaved edits of " + bank->fileName + " restored");
  restoreUnsavedBank(std::move(bank));
  return at + size;
}

void VivivI::putUnsavedBankFile(ByteChunk* chunk) {
  const std::unique_ptr<PatchFile> bank = chunk ? unsavedEditedBank() : nullptr;
  if (!bank || !bank->fileState.known) return;
  const BankFileState& state = bank->fileState;
  chunk->PutStr(kUnsavedBankFileTag);
  chunk->PutInt32(static_cast<int32_t>(state.size));
  chunk->PutDouble(static_cast<double>(state.modified.tv_sec));
  chunk->PutInt32(static_cast<int32_t>(state.modified.tv_nsec));
  chunk->PutBytes(state.digest.data(), static_cast<int>(state.digest.size()));
}

int VivivI::takeUnsavedBankFile(ByteChunk* chunk, int pos) {
  std::string tag;
  int at = pos;
  if (!chunk || pos < 0 || !ReadChunkText(*chunk, at, &tag) || tag != kUnsavedBankFileTag) return pos;
  BankFileState state;
  int32_t size = 0, nanoseconds = 0;
  double seconds = 0;
  const bool whole =
      (at = chunk->GetInt32(&size, at)) >= 0 && (at = chunk->GetDouble(&seconds, at)) >= 0 &&
      (at = chunk->GetInt32(&nanoseconds, at)) >= 0 &&
      (at = chunk->GetBytes(state.digest.data(), static_cast<int>(state.digest.size()), at)) >= 0 &&
      size >= 0 && nanoseconds >= 0 && nanoseconds < 1000000000;
  if (!whole) {
    log("PROJECT RECALL: what the unsaved bank's file held is damaged; Save takes the file as it is now");
    return -1;
  }
  state.known = true;
  state.size = size;
  state.modified.tv_sec = static_cast<time_t>(seconds);
  state.modified.tv_nsec = nanoseconds;
  // The edits restored are of the file as it was read then.
  PatchLibrarian* library = patchLibrarian.get();
  if (library && unsavedMark(*this)) {
    const int index = library->upperBankIndex;
    if (index >= 0 && static_cast<size_t>(index) < library->fileBanks.size() &&
        library->fileBanks[static_cast<size_t>(index)])
      library->fileBanks[static_cast<size_t>(index)]->fileState = state;
  }
  return at;
}
