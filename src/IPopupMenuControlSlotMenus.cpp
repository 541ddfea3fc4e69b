#include "KIT/IModule/IGraphics.h"
#include "src/EditorUIServices.h"
#include "src/IPopupMenuControl.h"
#include "src/LibrarianPatch.h"
#include "src/LibrarianScreen.h"
#include "src/MIDIMessageManager.h"
#include "src/MIDIMessageSender.h"
#include "src/MIDIMessageSysEx.h"
#include "src/PatchLibrarian.h"

// The slot menu (a right click on the edited bank's column) and the copy
// menu (a right click anywhere else in the slot list).

// ==== SlotClickMenuControl ===================================================

bool SlotClickMenuControl::Popup(int x, int y) {
  doPopupMenu(editor, x, y);
  return true;
}

int SlotClickMenuControl::doPopupMenu(EditorUIServices*, int x, int y) {
  mClickX = x;
  mClickY = y;
  // The slot the menu is for: the selection may move while it is open (the
  // Varno turned to another program).
  mClickSlot = parts->library ? parts->library->selectedUpperSlot.load() : -1;
  const IPopupMenu* chosen = PopupAndRun();
  ClearMarks();
  return chosen ? 1 : 0;
}

// ==== FileEditPopupMenu ======================================================

FileEditPopupMenu::FileEditPopupMenu(const LibrarianParts* parts, IRECT rect)
    : SlotClickMenuControl(parts, rect) {
  AddMenuItemsIn();
}

// Each item with what choosing it does; the manager is read when it runs.
void FileEditPopupMenu::AddMenuItemsIn() {
  IPopupMenu& root = Root();
  root.AddItem("Paste", [this] { runListAction(parts->screen->librarianListActions.pasteSlot); });
  root.AddSeparator();
  root.AddItem("Rename", [this] { runListAction(parts->screen->librarianListActions.renameSlot); });
  IPopupMenu* category = NewSubmenu();
  for (int code = 0; code < kNumPatchCategories; ++code)
    category->AddItem(VarnoSysEx::categoryText(code),
                      [this, code] { editor->SetCategoryForLibrarianPatch(code); });
  root.AddItem("Set Category", category);
  root.AddSeparator();
  root.AddItem("Initialize Slot", [this] {
    // The initial sound into the slot clicked, of the bank edited now,
    // however long the job waits.
    if (MIDIMessageManager* manager = parts->manager) manager->postSlotInit(mClickSlot);
  });
  IPopupMenu* getData = NewSubmenu();
  getData->AddItem("Plug-in (active patch)", [this] {
    // The editor's sound as it is now into the slot clicked, of the bank
    // edited now, however long the store waits.
    if (MIDIMessageManager* manager = parts->manager) manager->postSoundStore(mClickSlot);
  });
  getData->AddSeparator();
  getData->AddItem("Hardware Edit Buffer", [this] { requestPatch(true); });
  getData->AddItem("Hardware by Prog No.", [this] { requestPatch(false); });
  root.AddItem("Get DATA from..", getData);
  root.AddSeparator();
  // A sound of a file into this slot: a Varno 1's as it is, a Varno 2's
  // converted; of several in the file the slot keeps the last.
  IPopupMenu* importFrom = NewSubmenu();
  importFrom->AddItem("Varno 1 Single Patch from File (.syx .mid)...",
                      [this] { editor->ImportSingleVarnoPatches(true); });
  importFrom->AddItem("Varno 2 Single Patch from File (.syx .mid)...",
                      [this] { editor->ImportSingleVarnoPatches(false); });
  root.AddItem("Import..", importFrom);
}

void FileEditPopupMenu::BeforeChosenItemRuns() {
  if (mClickSlot >= 0 && editor) editor->setLibrarianViewRow(0, mClickSlot);
}

void FileEditPopupMenu::runListAction(const std::function<void(int, int)>& action) const {
  if (action) action(mClickX, mClickY);
}

void FileEditPopupMenu::requestPatch(bool editBuffer) {
  if (MIDIMessageManager* manager = parts->manager)
    manager->sendSinglePatchRequestSysexFromLibrarian(editBuffer);
}

// ==== FileCopyPopupMenu ======================================================

FileCopyPopupMenu::FileCopyPopupMenu(const LibrarianParts* parts, IRECT rect)
    : SlotClickMenuControl(parts, rect) {
  Root().AddItem("Copy", [this] {
    const std::function<void(int, int)>& copy = this->parts->screen->librarianListActions.copySlot;
    if (copy) copy(mClickX, mClickY);
  });
}
