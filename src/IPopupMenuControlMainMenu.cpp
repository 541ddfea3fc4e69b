#include <sys/stat.h>

#include <array>
#include <string>

#include "KIT/IModule/ControlLayer.h"
#include "KIT/IModule/IGraphics.h"
#include "KIT/winl/winl-miscdlg.h"
#include "KIT/winl/winl-wnd.h"
#include "src/EditorFlags.h"
#include "src/EditorUIServices.h"
#include "src/IPopupMenuControl.h"
#include "src/LibrarianPatch.h"
#include "src/LibrarianScreen.h"
#include "src/MIDIMessageManager.h"
#include "src/MIDIMessageSender.h"
#include "src/PatchLibrarian.h"

// The librarian's main menu.

namespace {

// The edited bank (the upper list's file bank), or null.
PatchFile* editedBank(PatchLibrarian* library) {
  if (!library || library->upperBankIndex < 0 ||
      static_cast<size_t>(library->upperBankIndex) >= library->fileBanks.size())
    return nullptr;
  return library->fileBanks[static_cast<size_t>(library->upperBankIndex)];
}

// Whether the two paths name one file that is there.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// The bank's file name with the extension of the format it is saved in.
std::string nameWithExtension(const std::string& fileName, bool smf) {
  const size_t dot = fileName.rfind('.');
  return (dot == std::string::npos ? fileName : fileName.substr(0, dot)) + (smf ? ".mid" : ".vrn");
}

}  // namespace

BankEditPopupMenu::BankEditPopupMenu(const LibrarianParts* parts, IRECT rect)
    : CommandMenuControl(parts, rect) {
  AddMenuItemsIn(editor);
}

// Each item with what choosing it does. The actions read the manager when
// they run: it is made after the menus.
void BankEditPopupMenu::AddMenuItemsIn(EditorUIServices*) {
  ClearMenus();
  IPopupMenu& root = Root();
  IPopupMenu* request = NewSubmenu();
  request->AddItem("from Active Slot to Plug-in GUI", [this] { requestCurrentSound(); });
  request->AddItem("from Active Slot to Librarian", [this] { requestSlot(true); });
  request->AddItem("from Selected Program Slot", [this] { requestSlot(false); });
  request->AddSeparator();
  request->AddItem("First 40 from Memory", [this] { requestFromMemory(40); });
  request->AddItem("All Patches from Memory", [this] { requestFromMemory(99); });
  root.AddItem("Request Patch Data", request);
  root.AddSeparator();
  IPopupMenu* store = NewSubmenu();
  store->AddItem("To Currently Selected Slot", [this] {
    if (editor->editedBankReady()) editor->SendSingleProgramFromLibrarian(false);
  });
  store->AddSeparator();
  store->AddItem("All Current Patches to Hardware", [this] {
    if (editor->editedBankReady()) editor->SendAllProgramsFromLibrarian();
  });
  root.AddItem("Store Patch Data", store);
  root.AddSeparator();
  root.AddItem("Sync Current Data from HW", [this] { requestCurrentSound(); });
  root.AddItem("Push Current Multi to HW", [this] { pushCurrentMulti(); });
  root.AddSeparator();
  root.AddItem("Save (Overwrite current bank)", [this] { SaveEditedBankOverItsFile(parts); });
  IPopupMenu* saveAs = NewSubmenu();
  saveAs->AddItem("Standard MIDI (*.mid)", [this] { saveEditedBankAs(true); });
  saveAs->AddItem("VivivI Format (*.vrn)", [this] { saveEditedBankAs(false); });
  root.AddItem("Save As...", saveAs);
  root.AddSeparator();
  IPopupMenu* importFrom = NewSubmenu();
  importFrom->AddItem("Standard MIDI (*.mid)", [this] { importBank(true); });
  importFrom->AddItem("SysEx (*.syx / *.vrn)", [this] { importBank(false); });
  root.AddItem("Import...", importFrom);
  root.AddItem("Refresh Folders", [this] {
    editor->OnParamChange(kRefreshFolders);
    const size_t banks = library ? library->fileBanks.size() : 0;
    // Files the folders hold but the library left out are named, the first
    // with why.
    const std::array<std::string, 3> leftOut =
        library ? library->leftOutLines() : std::array<std::string, 3>{};
    if (!leftOut[0].empty())
      editor->showActionLines(leftOut[0], leftOut[1], leftOut[2]);
    else
      editor->showActionLines("Folders refreshed",
                              std::to_string(banks) + (banks == 1 ? " bank" : " banks") + " in the library");
  });
  IPopupMenu* help = NewSubmenu();
  help->AddItem("Open Data Folder", [this] { editor->OpenDataDirectory(false); });
  // Shown, but it cannot be chosen.
  help->AddItem(
      "Open User Manual", [this] { editor->OpenDataDirectory(true); }, IPopupMenuItem::kDisabled);
  help->AddItem("Open Support Ticket", [this] { editor->OpenHelpTopics(0); });
  help->AddItem("Check for Updates", [this] { editor->OpenHelpTopics(1); });
  help->AddItem("DAW Setup Guides", [this] { editor->OpenHelpTopics(2); });
  root.AddItem("Other Helpful things...", help);
  root.AddSeparator();
  root.AddItem("About this Plug-in...",
               [this] { LibrarianScreen::hideLayer(parts->screen->aboutWindowLayer, false); });
}

bool BankEditPopupMenu::Popup(int, int) {
  PopupAndRun();
  ClearMarks();
  return true;
}

// The programs of a bulk request land in the edited bank's slots: the
// musician agrees first, told which bank they replace. Where no alert can
// be shown (a window-less host) the request goes on; the bank's file
// changes only with Save, and DISCARD EDIT gives the bank back.
bool BankEditPopupMenu::receiveIntoEditedBank(int count) {
  const PatchFile* bank = editedBank(library);
  if (!bank) return false;
  const std::string programs = "Programs 1 to " + std::to_string(count);
  const int answer = AskInAlert(mPlug,
                                programs + " of the Varno will replace slots 1 to " + std::to_string(count) +
                                    " of \"" + bank->fileName +
                                    "\" in the librarian. Its file changes only when you save the bank; "
                                    "DISCARD EDIT gives the bank back as saved.",
                                "Request Patch Data", MB_OKCANCEL);
  if (answer == IDCANCEL) {
    editor->showActionLines("Data request cancelled", bank->fileName + " unchanged");
    return false;
  }
  return true;
}

// Asked as REQUEST asks: a request chosen while the data thread runs an
// earlier job follows it; without an output nothing is asked, and the
// lines say why.
void BankEditPopupMenu::requestCurrentSound() {
  MIDIMessageManager* manager = parts->manager;
  if (manager && !manager->postCurrentSoundRequest())
    editor->showActionLines("Request Sound", "Set MIDI I/O First!");
}

// Said as SEND says it: the send's own words follow these.
void BankEditPopupMenu::pushCurrentMulti() {
  MIDIMessageManager* manager = parts->manager;
  if (!parts->flags->midiOutputOpen || !manager) {
    editor->showActionLines("Send Sound", "Set MIDI I/O First!");
    return;
  }
  editor->showActionLines("Send Sound", "Sending the sound to the Varno...");
  // Incoming MIDI is held off and the globals go with the sound; a job that
  // was not posted must leave neither behind.
  const bool hold = parts->flags->transferHold, globals = parts->flags->sendGlobalsWithSound,
             sent = parts->flags->suppressGlobalsDump;
  parts->flags->transferHold = true;
  parts->flags->sendGlobalsWithSound = true;
  parts->flags->suppressGlobalsDump = true;
  SenderJob job;
  job.jobCode = kJobSendArrangement;
  job.storeToLibrarian = false;
  // Held incoming MIDI would starve a running job of its answer: the push
  // never waits, and the user is told.
  if (!manager->postJob(job)) {
    parts->flags->transferHold = hold;
    parts->flags->sendGlobalsWithSound = globals;
    parts->flags->suppressGlobalsDump = sent;
    manager->reportBusy(job);
  }
}

// Received patches land in the edited bank: without one they would be lost.
void BankEditPopupMenu::requestSlot(bool editBuffer) {
  MIDIMessageManager* manager = parts->manager;
  if (manager && editor->editedBankReady()) manager->sendSinglePatchRequestSysexFromLibrarian(editBuffer);
}

void BankEditPopupMenu::requestFromMemory(int count) {
  MIDIMessageManager* manager = parts->manager;
  if (manager && editor->editedBankReady() && receiveIntoEditedBank(count))
    manager->sendAllPatchRequestSysexFromLibrarian(count);
}

// The saved file joins the menus and is the bank edited from then on.
void BankEditPopupMenu::saveEditedBankAs(bool smf) {
  const PatchFile* bank = editor->editedBankReady() ? editedBank(library) : nullptr;
  if (!bank) return;
  std::string saved;
  // Over the bank's own file, a change another program made to it is asked about first.
  const std::string own = bank->folderPath + "/" + bank->fileName;
  const auto mayWrite = [this, own](const std::string& path) {
    return !SameFile(path, own) || MayWriteOverBankFile(parts, own);
  };
  if (library->savePatchAs(nameWithExtension(bank->fileName, smf).c_str(), bank->folderPath, smf, &saved,
                           mayWrite))
    editor->librarianBankSaved(saved, true);
}

void BankEditPopupMenu::importBank(bool smf) {
  editor->saveImportedFile(smf);
  editor->OnParamChange(kRefreshFolders);  // also after a cancelled dialog
}
