#include <string>
#include <vector>

#include "KIT/IModule/IGraphics.h"
#include "KIT/IModule/IParam.h"
#include "KIT/winl/winl-miscdlg.h"
#include "src/EditorUIServices.h"
#include "src/FolderFiles.h"
#include "src/IPopupMenuControl.h"
#include "src/LibrarianPatch.h"
#include "src/LibrarianScreen.h"
#include "src/PatchLibrarian.h"

// The frame the five bank menus share (click path, pick step, rebuild and
// re-check), the folder tree of the file banks, and the edited bank's field
// while its changes are unsaved.

namespace {

// Banks lying directly in the library folder carry this folder name, and the
// menus that list them are listed under it.
const char* const kLibraryFolderName = "Patches";

const std::vector<PatchFile*> kNoBanks;

}  // namespace

BankMenuControl::BankMenuControl(const LibrarianParts* parts, IRECT rect, BankMenuKind kind)
    : PopupMenuControl(parts, rect), mKind(kind) {
  // The upper bank menu starts from the upper pair, the others from the lower.
  const bool upperPair = kind == BankMenuKind::kUpperFiles;
  const std::string bankName = !editor     ? ""
                               : upperPair ? parts->screen->upperFirstName
                                           : parts->screen->lowerFirstName;
  const std::string folderName = !editor     ? ""
                                 : upperPair ? parts->screen->upperBankName
                                             : parts->screen->lowerBankName;
  refreshFolderStructure(library, editor, 0, bankName, folderName);
}

LeftPatchPopupMenu::LeftPatchPopupMenu(const LibrarianParts* parts, IRECT rect)
    : BankMenuControl(parts, rect, BankMenuKind::kUpperFiles) {}

RightPatchPopupMenu::RightPatchPopupMenu(const LibrarianParts* parts, IRECT rect)
    : BankMenuControl(parts, rect, BankMenuKind::kLowerFiles) {}

const std::vector<PatchFile*>& BankMenuControl::Banks() const {
  if (!library) return kNoBanks;
  switch (mKind) {
    case BankMenuKind::kCategories:
      return library->categoryBanks;
    case BankMenuKind::kSearch:
      return library->searchBanks;
    default:
      return library->fileBanks;
  }
}

void BankMenuControl::WriteSelection(int index) {
  if (!editor) return;
  const int list = Upper() ? kPatchSelectionListUpper : kPatchSelectionListLower;
  if (IParam* param = mPlug->GetParam(list)) {
    double value = index;
    if (value < param->GetMin()) value = param->GetMin();
    if (value > param->GetMax()) value = param->GetMax();
    param->Set(value);
    // The bank name display shows the list's entry: it takes the value as
    // its controls hold it, normalised to the list's range.
    if (IGraphics* gui = mPlug->GetGUI())
      gui->SetParameterFromPlug(list, value, false);
    else if (IControl* display =
                 Upper() ? parts->screen->bankListUpperControl : parts->screen->bankListLowerControl)
      display->SetValueFromPlug(param->GetNormalized(value));
  }
  if (library) (Upper() ? library->upperBankIndex : library->lowerBankIndex) = index;
}

bool BankMenuControl::refreshFolderStructure(PatchLibrarian*, EditorUIServices*, int position,
                                             std::string bankName, std::string folderName) {
  mTree.Restart(position, bankName, folderName);
  switch (mKind) {
    case BankMenuKind::kCategories:
      BuildCategoryTree();
      break;
    case BankMenuKind::kSearch:
      BuildSearchTree();
      break;
    default:
      BuildFolderTree();
      break;
  }
  // Every bank named by the pair is selected in turn: the last one stays.
  const std::vector<PatchFile*>& banks = Banks();
  for (size_t j = 0; j < banks.size(); ++j) {
    const PatchFile* bank = banks[j];
    if (!bank || bank->folderName != folderName || bank->fileName != bankName) continue;
    WriteSelection(static_cast<int>(j));
    checkMenuItemAlone(library, editor, static_cast<int>(j));
  }
  return true;
}

void BankMenuControl::checkMenuItemAlone(PatchLibrarian*, EditorUIServices*, int bankIndex) {
  const std::vector<PatchFile*>& banks = Banks();
  if (bankIndex < 0 || static_cast<size_t>(bankIndex) >= banks.size()) return;
  mTree.CheckBank(banks[static_cast<size_t>(bankIndex)]);
}

int BankMenuControl::doPopupMenu(EditorUIServices*, int& chosenSelection) {
  LibrarianScreen* screen = parts ? parts->screen : nullptr;
  mPicked = false;
  IPopupMenu* chosen = ShowPopup(mTree.Root());
  if (!chosen || !screen) return 0;
  std::string* bankName = Upper() ? &screen->upperFirstName : &screen->lowerFirstName;
  std::string* folderName = Upper() ? &screen->upperBankName : &screen->lowerBankName;
  const int found = mTree.Pick(chosen, Banks(), bankName, folderName);
  mPicked = found >= 0;
  if (mPicked) chosenSelection = found;
  return chosenSelection;
}

// A dismissed menu still writes the unchanged bank back and reloads its column.
bool BankMenuControl::Popup(int, int) {
  if (!library || !editor) return false;
  const bool upper = Upper();
  selection = upper ? library->upperBankIndex : library->lowerBankIndex;
  doPopupMenu(editor, selection);
  WriteSelection(selection);
  if (mPicked) editor->followBankFile(upper);
  editor->updatePatchLibrarianView(upper ? 0 : 1);
  if (mPicked) editor->showChosenBankLines(upper);
  return true;
}

// The root holds a submenu per subfolder of every folder that has
// subfolders, and the banks of every folder that has none; a subfolder's
// menu holds its sub-subfolders' menus first, then its own banks.
void BankMenuControl::BuildFolderTree() {
  if (!library) {
    mTree.List(mTree.Root(), kLibraryFolderName);
    return;
  }
  IPopupMenu* root = mTree.Root();
  for (const std::unique_ptr<FolderFiles>& record : library->fileTree) {
    if (!record) continue;
    if (record->subfolders.empty()) {
      for (const PatchFile* bank : record->banks)
        if (bank) mTree.AddBank(root, bank, kLibraryFolderName);
      continue;
    }
    for (const SubFolderFiles& sub : record->subfolders) {
      IPopupMenu* second = mTree.NewMenu();
      for (const SubFolderFiles2& subsub : sub.subfolders) {
        IPopupMenu* third = mTree.NewMenu();
        for (const PatchFile* bank : subsub.banks)
          if (bank) mTree.AddBank(third, bank, bank->folderName);
        second->AddItem(subsub.name.c_str(), third);
        mTree.List(third, subsub.name);
      }
      for (const PatchFile* bank : sub.banks)
        if (bank) mTree.AddBank(second, bank, bank->folderName);
      root->AddItem(sub.name.c_str(), second);
      mTree.List(second, sub.name);
    }
  }
  mTree.List(root, kLibraryFolderName);
}

// ---- The edited bank's field while its changes are unsaved ------------------------

int AskInAlert(IModuleBase* plug, const std::string& text, const std::string& caption, int type) {
  IGraphics* gui = plug ? plug->GetGUI() : nullptr;
  return gui ? gui->ShowMessageBox(text.c_str(), caption.c_str(), type) : 0;
}

bool SaveEditedBankOverItsFile(const LibrarianParts* parts) {
  PatchLibrarian* library = parts ? parts->library : nullptr;
  EditorUIServices* editor = parts ? parts->editor : nullptr;
  if (!library || !editor || !editor->editedBankReady()) return false;
  const PatchFile* bank = library->fileBanks[static_cast<size_t>(library->upperBankIndex)];
  const std::string path = bank->folderPath + "/" + bank->fileName;
  if (!MayWriteOverBankFile(parts, path)) return false;
  if (!library->saveEditedPatch(path, bank->fileName)) return false;
  editor->librarianBankSaved(path, false);
  return true;
}

EditedBankLock::EditedBankLock(const LibrarianParts* parts, IRECT rect, IControl* bankMenu)
    : IControl(parts ? parts->plug : nullptr, rect, -1), parts(parts), mBankMenu(bankMenu) {}

bool EditedBankLock::Draw(IGraphics* graphics) { return DrawNothing(graphics, mRECT); }

bool SettleUnsavedBankEdits(const LibrarianParts* parts, const std::string& before, int* answered) {
  if (answered) *answered = 0;
  EditorUIServices* editor = parts ? parts->editor : nullptr;
  PatchLibrarian* library = parts ? parts->library : nullptr;
  IModuleBase* plug = parts ? parts->plug : nullptr;
  const IParam* unsaved = plug ? plug->GetParam(kBankEditUnsaved) : nullptr;
  if (!editor || !library || !unsaved) return false;
  if (unsaved->Int() != 1) return true;
  const int index = library->upperBankIndex;
  const std::string name = index >= 0 && static_cast<size_t>(index) < library->fileBanks.size()
                               ? library->fileBanks[static_cast<size_t>(index)]->fileName
                               : std::string("The edited bank");
  const int answer = AskInAlert(plug,
                                "\"" + name + "\" has unsaved changes. Save them over its file before " +
                                    before + "? Yes saves them, No discards them, Cancel keeps editing.",
                                "Edited Bank", MB_YESNOCANCEL);
  if (answered) *answered = answer;
  if (answer == IDYES) {
    SaveEditedBankOverItsFile(parts);
  } else if (answer == IDNO) {
    editor->setParameterNoHandler(kDiscardBankData, 1.0);
    editor->OnParamChange(kDiscardBankData);
  } else {
    editor->showActionLines("Save bank or Discard changes!", name + " has unsaved changes");
  }
  // A save that failed keeps the changes: no other bank is chosen then.
  return answer != IDCANCEL && unsaved->Int() == 0;
}

void EditedBankLock::OnMouseDown(int x, int y, IMouseMod* mod) {
  const IParam* unsaved = mPlug ? mPlug->GetParam(kBankEditUnsaved) : nullptr;
  if (!unsaved || unsaved->Int() != 1) return;
  const bool settled = SettleUnsavedBankEdits(parts);
  SetDirty(false);
  // Saved or discarded: the click opens the menu it was made for.
  if (settled && mBankMenu) mBankMenu->OnMouseDown(x, y, mod);
}
