#include <string>
#include <vector>

#include "KIT/IModule/ControlLayer.h"
#include "KIT/IModule/IControl.h"
#include "KIT/IModule/IGraphics.h"
#include "KIT/IModule/IParam.h"
#include "KIT/mutex.h"
#include "src/LibrarianViewControl.h"
#include "src/MIDIMessageManager.h"
#include "src/PatchLibrarian.h"
#include "src/ProgressIndicator.h"
#include "src/SenderJob.h"
#include "src/UIConfigManager.h"
#include "src/VivivI.h"
#include "src/VivivIChangeSteps.h"

// ==== Display glue ===========================================================
// The texts, the progress overlay, the state of a librarian data request and
// the librarian's two-column list (null when the UI description has none:
// the steps on it are then left out).

namespace {

constexpr int kLibrarianTab = 1;  // kMainTab's value of the librarian page
constexpr const char* kCategoryUnset = "category unset!";

// Writes value, held within the parameter's range, straight into it: no
// control follows and no handler runs. The jobs call the glue on their own
// thread: the write takes the plug-in's lock, as every other thread's does.
void writeParameter(VivivI* plug, int index, double value) {
  IParam* param = plug->GetParam(index);
  if (!param) return;
  if (value < param->GetMin()) value = param->GetMin();
  if (value > param->GetMax()) value = param->GetMax();
  KIT_MutexLock lock(plug->GetMutex());
  param->Set(value);
}

void hideControl(IControl* control, bool hide) {
  if (control) control->Hide(hide);
}

// The bank at index of a bank list, or null for an index outside the list
// or an empty entry.
const PatchFile* bankAt(const std::vector<PatchFile*>& banks, int index) {
  if (index < 0 || static_cast<size_t>(index) >= banks.size()) return nullptr;
  return banks[static_cast<size_t>(index)];
}

}  // namespace

void VivivI::displayText(std::string name, std::string value, std::string cc) {
  setDisplayText(kControlDisplayName, name);
  setDisplayText(kControlDisplayValue, value);
  setDisplayText(kControlDisplayCC, cc);
}

void VivivI::displayPatchName(std::string name) { setDisplayText(kPatchName, name); }

void VivivI::displayCategoryName(std::string name) { setDisplayText(kControlDisplayCategory, name); }

void VivivI::setStatusText(const std::string& text) { setDisplayText(kControlDisplayName, text); }

void VivivI::setProgressText(const std::string& text) { writeDisplayText(kControlDisplayName, text); }

// The clock's messages share the status line with every other message.
void VivivI::setClockStatusText(const std::string& text) { setDisplayText(kControlDisplayName, text); }

bool VivivI::editedBankReady() {
  if (patchLibrarian && bankAt(patchLibrarian->fileBanks, patchLibrarian->upperBankIndex)) return true;
  // An emptied library gets a bank through Import, or from a bank file put
  // into the library folder and read with Refresh Folders.
  const bool empty = !patchLibrarian || patchLibrarian->fileBanks.empty();
  const std::string status = empty ? "The library holds no bank!" : "No bank chosen to edit!";
  const std::string advice = empty ? "Import a bank file first" : "Choose one in the bank menu";
  setStatusText(status);
  setDisplayText(kControlDisplayValue, advice);
  log("PATCH LIBRARIAN: " + status + " " + advice);
  return false;
}

const PatchList* VivivI::librarianBankOfColumn(int column) {
  if (!patchLibrarian) return nullptr;
  const PatchLibrarian& library = *patchLibrarian;
  const PatchFile* bank = nullptr;
  if (column == 0)
    bank = library.editBlocked != 0 ? nullptr : bankAt(library.fileBanks, library.upperBankIndex);
  else if (flags.lowerShowsCategories)
    bank = bankAt(library.categoryBanks, library.lowerBankIndex);
  else if (flags.lowerShowsSearch)
    bank = bankAt(library.searchBanks, library.lowerBankIndex);
  else
    bank = bankAt(library.fileBanks, library.lowerBankIndex);
  return bank ? &bank->patches : nullptr;
}

// A row past the end of a bank shorter than 99 is an empty slot, so it reads
// as one without growing the library's bank here.
void VivivI::DisplayLibrarianPatchCategory(int row, int column) {
  const PatchList* bank = librarianBankOfColumn(column);
  if (!bank) return;
  std::string category;
  if (row >= 0 && static_cast<size_t>(row) < bank->size())
    category = (*bank)[static_cast<size_t>(row)].category;
  if (category.size() < 4) category = kCategoryUnset;
  setDisplayText(kControlDisplayLibCategory, category);
}

void VivivI::showChosenBankLines(bool upper) {
  const PatchFile* bank = ParamChangeSteps::shownBank(*this, upper);
  std::string note;
  note.swap(chosenBankNote[upper ? 0 : 1]);
  if (!bank) return;
  const bool files = upper || !(flags.lowerShowsCategories || flags.lowerShowsSearch);
  // A file that ended inside a sound: its whole sounds, then initial sounds.
  if (files && bank->soundsBeforeCut >= 0) {
    const int whole = bank->soundsBeforeCut;
    const std::string rest = whole >= PatchFile::kSlots ? "The cut-off sound is left out"
                             : whole == PatchFile::kSlots - 1
                                 ? "Slot 99 holds an initial sound"
                                 : "Slots " + std::to_string(whole + 1) + " to 99 hold initial sounds";
    showActionLines(
        "Bank cut short: " + std::to_string(whole) + (whole == 1 ? " whole sound" : " whole sounds"),
        bank->fileName, rest);
    return;
  }
  if (upper) {
    showActionLines("Edited bank chosen", bank->fileName, note);
    return;
  }
  if (!flags.lowerShowsCategories) {
    showActionLines("Source bank chosen", bank->fileName, note);
    return;
  }
  size_t listed = 0;
  for (const LibrarianPatch& patch : bank->patches) listed += patch.messages.empty() ? 0 : 1;
  std::string category = bank->folderName;
  while (!category.empty() && category.back() == ' ') category.pop_back();
  // Searching is a mode of the file banks: the search key stays greyed out
  // while the categories are listed.
  showActionLines("Category " + category,
                  bank->fileName + ": " + std::to_string(listed) + (listed == 1 ? " patch" : " patches"),
                  "Turn CATEGORIES off to search");
}

void VivivI::setLibrarianViewDirty() {
  if (uiConfig && uiConfig->librarianView) uiConfig->librarianView->SetDirty(false);
}

// The columns read the library's lists, which change on the GUI thread: a
// reload asked for on another thread (a patch stored by the MIDI input
// thread) runs there at the GUI's next tick.
void VivivI::updatePatchLibrarianView(int which) {
  if (which < 0 || which > 2) return;
  setLibrarianViewDirty();
  LibrarianViewControl* view = librarianView;
  if (!view) return;
  const auto reload = [view, which] {
    if (which != 1) view->patchSelectionUpperChanged();
    if (which != 0) view->patchSelectionLowerChanged();
  };
  IGraphics* gui = GetGUI();
  if (gui && !gui->IsGUIThread())
    gui->RunOnGUIThread(reload);
  else
    reload();
}

// The chosen slots are shared with the MIDI input thread and the data
// thread: each is written whole (atomics), and the list, which shows them
// chosen, redraws.
void VivivI::selectLibrarianViewRow(int row) {
  if (patchLibrarian) {
    patchLibrarian->selectedUpperSlot = row;
    patchLibrarian->selectedLowerSlot = row;
  }
  LibrarianViewControl* view = librarianView;
  if (!view) return;
  view->currentRow = row;
  view->SetDirty(false);
}

void VivivI::setLibrarianViewRow(int column, int row) {
  if (patchLibrarian)
    (column == 0 ? patchLibrarian->selectedUpperSlot : patchLibrarian->selectedLowerSlot) = row;
  if (LibrarianViewControl* view = librarianView) view->SetDirty(false);
}

void VivivI::setLibrarianViewCurrentRow(int row) {
  if (LibrarianViewControl* view = librarianView) view->currentRow = row;
}

int VivivI::getLibrarianViewColumn() {
  const LibrarianViewControl* view = librarianView;
  return view ? view->activeColumn.load() : 0;
}

void VivivI::DisplayProcessingIndicator(bool show) {
  flags.transferHold = false;
  // The jobs call it on their own thread, which never writes a control: it
  // hands the overlay to the window's thread.
  onGUIThread([this, show] { showProcessingOverlay(show); });
}

void VivivI::showProcessingOverlay(bool show) {
  ControlLayer* overlay = progressIndicator ? progressIndicator->GetLayer() : progressLayer;
  // What the window shows, as the page switch and the search key left it:
  // a recall may be writing the page's parameters meanwhile.
  const bool onLibrarianPage = flags.shownPage == kLibrarianTab;
  if (show) {
    hideControl(progressIndicator, false);
    hideLayer(overlay, false);
    for (IControl* button : cancelButtons) hideControl(button, true);
    if (onLibrarianPage) {
      hideControl(cancelButtons[0], false);
      hideLayer(searchFieldLayer, true);
      hideLayer(categoryLimitLayer, true);
      if (patchSearchControl) patchSearchControl->GrayOut(true);
    } else {
      hideControl(cancelButtons[1], false);
    }
    return;
  }

  hideControl(progressIndicator, true);
  hideLayer(overlay, true);
  for (IControl* button : cancelButtons) hideControl(button, true);
  if (onLibrarianPage) {
    if (flags.searchFieldOpen)
      hideLayer(searchFieldLayer, false);
    else
      hideLayer(categoryLimitLayer, false);
    if (patchSearchControl) patchSearchControl->GrayOut(false);
  }
}

void VivivI::SetLibrarianRequestActive(bool active) {
  // The receive side reads the request under the lock (the MIDI input's
  // thread): it is armed and ended under it.
  KIT_MutexLock lock(GetMutex());
  if (midiManager) {
    if (active)
      midiManager->libraryPatchRequest.arm();
    else
      midiManager->libraryPatchRequest.requestActive = false;
    midiManager->slotStored = false;
  }
  flags.responseReceived = false;
}

void VivivI::SetLibrarianStatusUnsaved(bool unsaved) {
  if (!unsaved) return;
  {
    // A request a job armed for the Varno's patch stays armed: the job ends
    // it when its wait is over (a Refresh Folders meanwhile must not lose
    // the answer).
    KIT_MutexLock lock(GetMutex());
    if (midiManager && midiManager->expected.kind() != ExpectedAnswer::Kind::kLibraryPatch)
      midiManager->libraryPatchRequest.requestActive = false;
  }
  writeParameter(this, kBankEditUnsaved, 1.0);
  writeParameter(this, kDiscardBankData, 0.0);
  // The user saves or discards before another upper bank can be chosen.
  switchLayer(discardChangesLayer, false);
  switchLayer(librarianMenuLayers[kMenuLeftPatch], true);
}

// ==== The store of a click =====================================================

void VivivI::storeSoundInLibrarian(const StoredSound& sound) {
  KIT_MutexLock lock(GetMutex());
  PatchLibrarian* library = patchLibrarian.get();
  if (!library) return;
  int index = -1;
  for (size_t i = 0; i < library->fileBanks.size(); ++i)
    if (library->fileBanks[i] && BankAddress::of(*library->fileBanks[i]) == sound.bank)
      index = static_cast<int>(i);
  if (index < 0) {
    showActionLines("Sound not stored", sound.bank.fileName, "No longer in the library");
    return;
  }
  const PatchFile* edited = library->editedBank();
  if (edited != library->fileBanks[static_cast<size_t>(index)]) {
    // Another bank is edited now. It becomes the one clicked again only when
    // it holds nothing unsaved: its edits are never set aside unasked.
    const IParam* unsaved = GetParam(kBankEditUnsaved);
    if (unsaved && unsaved->Int() == 1) {
      showActionLines(
          "Sound not stored", sound.bank.fileName + " is no longer edited",
          "Save or discard " + (edited ? edited->fileName : std::string("the edited bank")) + " first");
      return;
    }
    ParamChangeSteps::selectBank(*this, true, index);
    if (library->editedBank() != library->fileBanks[static_cast<size_t>(index)]) {
      showActionLines("Sound not stored", sound.bank.fileName + " cannot be edited");
      return;
    }
  }
  // The record as the receive side takes one: its name and category read
  // from it.
  LibraryPatchRequest taken;
  taken.arm();
  if (!taken.addMessageData(sound.record.data(), static_cast<int>(sound.record.size()))) return;
  library->setSysexDataToSlot(&taken.patch, sound.slot);
  updatePatchLibrarianView(0);
  setLibrarianViewDirty();
  SetLibrarianStatusUnsaved(true);
  showActionLines("Sound stored in the librarian",
                  "Slot " + std::to_string(sound.slot + 1) + " of " + sound.bank.fileName);
}
