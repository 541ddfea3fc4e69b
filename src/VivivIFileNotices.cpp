// Bad files said in the window as well as in the log, each once: a settings
// file the editor could not take its settings from, bank files the library
// left out; and a bank chosen while its file changed on disk, read again.
#include <memory>
#include <string>
#include <vector>

#include "src/BankFileState.h"
#include "src/PatchLibrarian.h"
#include "src/VivivI.h"
#include "src/VivivIChangeSteps.h"

namespace {

// The settings that take their defaults when their lines hold none, in
// the words of the value line.
std::string defaultsUsed(const std::array<std::string, 5>& lines) {
  const bool colour = lines[0].empty(), size = lines[1].empty();
  if (colour && size) return "Default settings used";
  if (size) return "Default window size used";
  if (colour) return "Default colour used";
  return "Its other settings used";
}

}  // namespace

void VivivI::noteSettingsFile(SettingsFileKind kind, bool readWhole, bool empty, bool dropped) {
  const std::string name = std::string(kVivivIEffectName) + " UI.txt";
  std::string status;
  switch (kind) {
    case SettingsFileKind::kMissing:
      return;  // no file, no fault: the defaults, as on a first start
    case SettingsFileKind::kLinkToNothing:
      status = name + " links to nothing";
      break;
    case SettingsFileKind::kFolder:
      status = name + " is a folder";
      break;
    case SettingsFileKind::kNotAFile:
      status = name + " is not a file";
      break;
    case SettingsFileKind::kUnreadable:
      status = name + " cannot be read";
      break;
    case SettingsFileKind::kFile:
      if (!readWhole)
        status = name + " cannot be read";
      else if (empty)
        status = name + " is empty";
      else if (dropped)
        status = name + " not understood";
      break;
  }
  if (status.empty()) return;
  pendingFileNotices.push_back({status, defaultsUsed(settingsLines), "The file is left as it is"});
}

void VivivI::sayStartNotice() {
  sayingStartNotice = true;
  showActionLines(shownStartNotice[0], shownStartNotice[1], shownStartNotice[2]);
  sayingStartNotice = false;
  startNoticeStands = true;
}

bool VivivI::sayFileNotice() {
  if (pendingFileNotices.empty()) return false;
  const FileNotice notice = pendingFileNotices.front();
  pendingFileNotices.erase(pendingFileNotices.begin());
  showActionLines(notice[0], notice[1], notice[2]);
  return true;
}

void VivivI::followBankFile(bool upper) {
  std::string& note = chosenBankNote[upper ? 0 : 1];
  note.clear();
  if (!patchLibrarian || (!upper && (flags.lowerShowsCategories || flags.lowerShowsSearch))) return;
  const PatchLibrarian& library = *patchLibrarian;
  const int index = upper ? library.upperBankIndex : library.lowerBankIndex;
  if (index < 0 || static_cast<size_t>(index) >= library.fileBanks.size()) return;
  const PatchFile* bank = library.fileBanks[static_cast<size_t>(index)];
  // Unsaved changes are the musician's: the bank stays as edited (Save asks
  // about the file then).
  if (!bank || (index == library.upperBankIndex && ParamChangeSteps::paramInt(*this, kBankEditUnsaved) == 1))
    return;
  const std::string path = bank->folderPath + "/" + bank->fileName;
  const BankFileChange change = CompareBankFile(bank->fileState, path);
  if (change != BankFileChange::kChanged && change != BankFileChange::kGone) return;
  log("PATCH LIBRARIAN: " + path + (change == BankFileChange::kGone ? " is gone" : " changed on disk") +
      " since it was read: the library is read again");
  // Both lists find their banks again by their names.
  for (const bool list : {true, false})
    if (const PatchFile* shown = ParamChangeSteps::shownBank(*this, list)) {
      (list ? upperFirstName : lowerFirstName) = shown->fileName;
      (list ? upperBankName : lowerBankName) = shown->folderName;
    }
  const std::string name = bank->fileName;
  OnParamChange(kRefreshFolders);
  note =
      change == BankFileChange::kGone ? name + " is gone from disk" : "Read again: its file changed on disk";
}
