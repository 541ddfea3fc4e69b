/*
 * Builds and runs the program selector's three popups: the bank chosen by name from the folder
 * tree, the program number, and the synthesizer's bank. Each Popup shows its menu and lets the
 * chosen item's action run. It then writes the result to the plug's bank or program parameter
 * through the GUI. In librarian mode a program choice moves the upper list's row and sends that
 * slot's patch. Otherwise it sends a bank change and queues a request for the program's sound
 * after a pause. The program menu makes its ten submenus again on each refresh, so mPrograms
 * points at live menus only after refreshPatchNames has run.
 */
#include "src/IPopupMenuProgSelector.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "KIT/IModule/IGraphics.h"
#include "KIT/IModule/IParam.h"
#include "KIT/IModule/Truncate.h"
#include "src/EditorFlags.h"
#include "src/EditorUIServices.h"
#include "src/LibrarianPatch.h"
#include "src/LibrarianScreen.h"
#include "src/MIDIMessageManager.h"
#include "src/PatchLibrarian.h"

namespace {

constexpr int kPrograms = 99;
constexpr int kPerSubmenu = 10;
// One text per submenu of kPerSubmenu programs; the last covers only nine because kPrograms is 99.
const char* const kRootTexts[ProgramNumberPopupMenu::kSubmenus] = {
    "01-10", "11-20", "21-30", "31-40", "41-50", "51-60", "61-70", "71-80", "81-90", "91-99"};

// A null plug or a missing parameter gives 0, so callers then act on bank or program 0.
int parameterInt(const IModuleBase* plug, int index) {
  const IParam* param = plug ? plug->GetParam(index) : nullptr;
  return param ? TruncateToInt(param->Value()) : 0;
}

// Does nothing when there is no plug or no GUI.
void setFromPlug(IModuleBase* plug, int index, double value) {
  if (IGraphics* gui = plug ? plug->GetGUI() : nullptr) gui->SetParameterFromPlug(index, value, false);
}

}  // namespace

// ==== ProgBankNamePopupMenu ==================================================

ProgBankNamePopupMenu::ProgBankNamePopupMenu(const LibrarianParts* parts, IRECT rect)
    : BankMenuControl(parts, rect, BankMenuKind::kProgramBankName) {}

bool ProgBankNamePopupMenu::refreshPatchNames(PatchLibrarian* lib, EditorUIServices* ed, int position,
                                              std::string bankName, std::string folderName) {
  return refreshFolderStructure(lib, ed, position, bankName, folderName);
}

// In library mode BANK chooses the edited bank: unsaved changes are asked
// about first, as EDITED BANK's field asks.
bool ProgBankNamePopupMenu::Popup(int, int) {
  if (!library || !editor) return false;
  // When the unsaved edits are not settled the menu stays closed, but the click still counts as
  // handled.
  if (!SettleUnsavedBankEdits(parts)) return true;
  // Starting from the current upper bank lets the menu mark it, and WriteSelection keeps it when
  // nothing is picked.
  selection = library->upperBankIndex;
  doPopupMenu(editor, selection);
  WriteSelection(selection);
  if (Picked()) {
    // Read from its file as it is now; a rescan may place it elsewhere.
    editor->followBankFile(true);
    // followBankFile may place the picked bank at another index, so selection is read again before
    // it goes to kCurrentBank.
    selection = library->upperBankIndex;
  }
  setFromPlug(editor ? mPlug : nullptr, kCurrentBank, selection);
  const IParam* showLibrarian = mPlug->GetParam(kShowLibrarian);
  // The librarian view is refreshed only while the show-librarian parameter is exactly 1.
  if (showLibrarian && showLibrarian->Value() == 1.0) editor->updatePatchLibrarianView(0);
  editor->updateBankAndProgramMenuNames(true);
  // The slot the list shows chosen is the one sent.
  editor->sendPatchToDeviceFromLibrarian(library->selectedUpperSlot, 0);
  if (Picked()) editor->showChosenBankLines(true);
  return true;
}

// ==== ProgramNumberPopupMenu =================================================

ProgramNumberPopupMenu::ProgramNumberPopupMenu(const LibrarianParts* parts, IRECT rect)
    : CommandMenuControl(parts, rect) {
  refreshPatchNames(library, editor, selection);
}

// Example: program 4 with no bank gives "Program 05"; in a bank of 40 patches, program 40 gives
// "Program 41".
std::string ProgramNumberPopupMenu::itemText(const PatchFile* bank, int program) {
  if (bank && program >= 0 && static_cast<size_t>(program) < bank->patches.size() &&
      !bank->patches[static_cast<size_t>(program)].name.empty())
    return bank->patches[static_cast<size_t>(program)].name;
  char text[24];
  std::snprintf(text, sizeof text, "Program %02d", program + 1);
  return text;
}

IPopupMenu& ProgramNumberPopupMenu::Menu(int index) { return index == 0 ? Root() : *mPrograms[index - 1]; }

// A missing bank, or a slot past the end of a short one, is shown by its
// program number.
void ProgramNumberPopupMenu::refreshPatchNames(PatchLibrarian*, EditorUIServices*, int program) {
  ClearMenus();
  // New submenus replace the ones ClearMenus dropped, so no pointer from the last build is used
  // again.
  for (IPopupMenu*& submenu : mPrograms) submenu = NewSubmenu();
  const PatchFile* bank = nullptr;
  if (editor && library && parts->flags->librarianMode) {
    // The bank is taken from the upper list's parameter, not from library->upperBankIndex.
    const int index = parameterInt(editor ? mPlug : nullptr, kPatchSelectionListUpper);
    if (index >= 0 && static_cast<size_t>(index) < library->fileBanks.size())
      bank = library->fileBanks[static_cast<size_t>(index)];
  }
  // Program p goes into submenu p / 10; for example p 57 becomes item 7 of submenu 5, "51-60".
  for (int p = 0; p < kPrograms; ++p)
    mPrograms[p / kPerSubmenu]->AddItem(itemText(bank, p).c_str(), [this, p] { selectProgram(p); });
  for (int k = 0; k < kSubmenus; ++k) Root().AddItem(kRootTexts[k], mPrograms[k]);
  if (program >= 0 && program < kPrograms)
    mPrograms[program / kPerSubmenu]->CheckItemAlone(program % kPerSubmenu);
}

bool ProgramNumberPopupMenu::Popup(int, int) {
  PopupAndRun();
  return true;
}

void ProgramNumberPopupMenu::selectProgram(int program) {
  // PROG names the program chosen before its sound goes out as that program.
  editor->setParameterNoHandler(kCurrentPatch, program);
  if (parts->flags->librarianMode) {
    editor->setLibrarianViewRow(0, program);
    editor->sendPatchToDeviceFromLibrarian(program, 0);
  } else {
    editor->BankChangeMessage();
    // Its sound is requested into the editor, after a job that runs; the
    // request follows the bank change on the wire.
    if (MIDIMessageManager* manager = parts->manager)
      editor->afterPause(0, [manager, program] { manager->postPartRequest(program, true); });
  }
  // selection holds the index within the submenu, not the program: program 57 gives 7.
  selection = program % kPerSubmenu;
  mPrograms[program / kPerSubmenu]->CheckItemAlone(selection);
}

// ==== BankNumberPopupMenu ====================================================

BankNumberPopupMenu::BankNumberPopupMenu(const LibrarianParts* parts, IRECT rect)
    : CommandMenuControl(parts, rect) {
  refreshPatchNames(library, editor, selection);
}

void BankNumberPopupMenu::refreshPatchNames(PatchLibrarian*, EditorUIServices*, int bank) {
  ClearMenus();
  Root().AddItem("Bank P (RAM)", [this] { selectBank(0); });
  Root().CheckItemAlone(std::min(bank, Root().GetNItems()));
}

bool BankNumberPopupMenu::Popup(int, int) {
  if (!editor) return false;
  // Starting from the bank parameter means that closing the menu without a choice writes back the
  // same bank at the next step.
  selection = parameterInt(mPlug, kCurrentBank);
  PopupAndRun();
  setFromPlug(mPlug, kCurrentBank, selection);
  return true;
}

void BankNumberPopupMenu::selectBank(int bank) {
  selection = bank;
  setFromPlug(mPlug, kCurrentBank, bank);
  editor->BankChangeMessage();
  if (MIDIMessageManager* manager = parts->manager) {
    // The current program parameter is read now, so the request after the pause asks for that
    // program in the newly chosen bank.
    const int program = parameterInt(mPlug, kCurrentPatch);
    editor->afterPause(0, [manager, program] { manager->postPartRequest(program, true); });
  }
  editor->setParameterNoHandler(kCurrentBank, bank);
  Root().CheckItemAlone(bank);
}
