#include <string>
#include <vector>

#include "KIT/IModule/ControlLayer.h"
#include "KIT/IModule/IControl.h"
#include "KIT/IModule/IParam.h"
#include "src/IPopupMenuControl.h"
#include "src/IPopupMenuProgSelector.h"
#include "src/PatchLibrarian.h"
#include "src/VivivI.h"

// The bank lists: the display texts of the four bank-list parameters name
// the banks of the upper list (the file banks) and of the lower list's
// source (file, category or search-result banks), one entry per bank.

namespace {

// A bank's entry in a list: the bank's name after what the list puts before
// it, shortened to the entry's room (VivivI::shortBankName); *shortened
// tells whether it was.
std::string entryText(const std::string& prefix, const std::string& name, bool* shortened) {
  const std::string text = VivivI::shortBankName(prefix + name);
  *shortened = text != prefix + name;
  return text;
}

void clearList(IParam* param) {
  if (!param) return;
  param->ResetDisplayTexts();
  param->Set(0.0);
}

void setText(IParam* param, int i, const std::string& text) {
  if (param) param->SetDisplayText(i, text.c_str());
}

}  // namespace

void VivivI::patchTypeChanged(int, int type, bool reload) {
  if (!patchLibrarian) return;
  if (reload) patchLibrarian->initBankFilesOnDiscard(getPatchesFolderStr());
  patchLibrarian->upperBankIndex = 0;
  patchLibrarian->lowerBankIndex = 0;
  updatePatchLibrarianView(2);

  const BankList* banks = type == 0   ? &patchLibrarian->fileBanks
                          : type == 1 ? &patchLibrarian->categoryBanks
                          : type == 4 ? &patchLibrarian->searchBanks
                                      : nullptr;
  if (!banks) return;
  const bool files = type == 0;
  if (files) clearList(GetParam(kCurrentOpenPatchBankL));
  for (int index : {kCurrentOpenPatchBankR, kCurrentOpenPerfBankL, kCurrentOpenPerfBankR})
    clearList(GetParam(index));

  // Two banks of one name are told apart by their folders.
  const std::vector<std::string> prefixes = namesakePrefixes(*banks);
  for (size_t i = 0; i < banks->size(); ++i) {
    const std::string& name = (*banks)[i]->fileName;
    bool shortened = false;
    const std::string text = entryText(prefixes[i], name, &shortened);
    const int entry = static_cast<int>(i);
    if (files) setText(GetParam(kPatchSelectionListUpper), entry, text);
    setText(GetParam(kPatchSelectionListLower), entry, text);
    if (files) setText(GetParam(kCurrentOpenPatchBankL), entry, text);
    setText(GetParam(kCurrentOpenPatchBankR), entry, text);
    if (shortened)
      log("PATCH LIBRARIAN: Filename " + name + " RENAMED TO " + text +
          " Because the filename was too long to fit in plug-in display!");
  }
  // A list without banks (a search that found nothing, an emptied library)
  // names none: its field must not keep the name of a bank it no longer
  // shows.
  if (banks->empty()) {
    const char* none = type == 4 ? "No results" : "No bank";
    if (files) setText(GetParam(kPatchSelectionListUpper), 0, none);
    setText(GetParam(kPatchSelectionListLower), 0, none);
  }
  // Both lists start at their first bank again: their fields name it, also
  // when the number stays and only the names behind it changed. The menus'
  // rebuild below may select another bank by its names.
  for (int list : {kPatchSelectionListUpper, kPatchSelectionListLower}) {
    setParameterNoHandler(list, 0);
    if (IControl* field = firstControlOf(list)) field->SetDirty(false);
  }
  refreshPopUpMenus();
}

void VivivI::showSlotOrigin(int slot, int column) {
  if (!patchLibrarian || column != 1 || !(flags.lowerShowsCategories || flags.lowerShowsSearch)) return;
  const BankList& banks =
      flags.lowerShowsCategories ? patchLibrarian->categoryBanks : patchLibrarian->searchBanks;
  const int index = patchLibrarian->lowerBankIndex;
  if (index < 0 || static_cast<size_t>(index) >= banks.size() || !banks[static_cast<size_t>(index)]) return;
  const PatchFile& bank = *banks[static_cast<size_t>(index)];
  if (slot < 0 || static_cast<size_t>(slot) >= bank.origins.size() ||
      static_cast<size_t>(slot) >= bank.patches.size())
    return;
  const PatchOrigin& origin = bank.origins[static_cast<size_t>(slot)];
  if (!origin.bank) return;
  std::string name = bank.patches[static_cast<size_t>(slot)].name;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // The bank's name on a line of its own: a long one is shortened there.
  showActionLines(name.empty() ? "Patch" : name,
                  "Slot " + std::to_string(origin.slot + 1) + " of " + origin.bank->fileName,
                  libraryPlace(origin.bank->folderPath));
}

void VivivI::ResetPatchSelectionMenus() {
  if (!patchLibrarian) return;
  const std::vector<std::string> prefixes = namesakePrefixes(patchLibrarian->fileBanks);
  for (size_t i = 0; i < patchLibrarian->fileBanks.size(); ++i) {
    const std::string& name = patchLibrarian->fileBanks[i]->fileName;
    bool shortened = false;
    const std::string text = entryText(prefixes[i], name, &shortened);
    const int entry = static_cast<int>(i);
    for (int index :
         {kPatchSelectionListUpper, kPatchSelectionListLower, kCurrentOpenPatchBankL, kCurrentOpenPatchBankR})
      setText(GetParam(index), entry, text);
    if (shortened)
      log("PATCH LIBRARIAN: Filename " + name + " RENAMED TO " + text +
          " Because the filename was too long to fit in plug-in display!");
  }
  setLibrarianViewDirty();
  updatePatchLibrarianView(2);
}

void VivivI::refreshPopUpMenus() {
  // The bank menus of both lists, each selecting its bank by the list's
  // pair, and the bank-name menu with no pair (it marks its first bank).
  if (auto* upper = static_cast<LeftPatchPopupMenu*>(librarianMenus[kMenuLeftPatch]))
    upper->refreshFolderStructure(patchLibrarian.get(), this, 0, upperFirstName, upperBankName);
  const ELibrarianMenu lower = flags.lowerShowsCategories ? kMenuRightCategory
                               : flags.lowerShowsSearch   ? kMenuRightSearch
                                                          : kMenuRightPatch;
  if (auto* menu = static_cast<BankMenuControl*>(librarianMenus[lower]))
    menu->refreshFolderStructure(patchLibrarian.get(), this, 0, lowerFirstName, lowerBankName);
  if (auto* names = static_cast<ProgBankNamePopupMenu*>(librarianMenus[kMenuProgBankName]))
    names->refreshPatchNames(patchLibrarian.get(), this, 0, "", "");
  setLibrarianViewDirty();
  updatePatchLibrarianView(2);
}

void VivivI::updateBankAndProgramMenuNames(bool keepBankMenu) {
  hideLayer(librarianMenuLayers[kMenuBankNumber], true);
  hideLayer(librarianMenuLayers[kMenuProgBankName], true);
  // The program menu serves both modes (program numbers or the edited
  // bank's names), over the header's program field on every page.
  hideLayer(librarianMenuLayers[kMenuProgramNumber], false);
  const IParam* current = GetParam(kCurrentPatch);
  const int program = current ? current->Int() : 0;
  const IParam* bankParam = GetParam(kCurrentBank);
  const int bank = bankParam ? bankParam->Int() : 0;
  auto* programs = static_cast<ProgramNumberPopupMenu*>(librarianMenus[kMenuProgramNumber]);
  auto* banks = static_cast<BankNumberPopupMenu*>(librarianMenus[kMenuBankNumber]);
  if (flags.librarianMode) {
    hideLayer(librarianMenuLayers[kMenuProgBankName], false);
    selectLibrarianViewRow(program);
    if (programs) programs->refreshPatchNames(patchLibrarian.get(), this, program);
    if (banks && !keepBankMenu) banks->refreshPatchNames(patchLibrarian.get(), this, bank);
  } else {
    if (programs) programs->refreshPatchNames(patchLibrarian.get(), this, program);
    if (banks) banks->refreshPatchNames(patchLibrarian.get(), this, bank);
    hideLayer(librarianMenuLayers[kMenuBankNumber], false);
  }
}
