// The librarian's popup menus: invisible hot zones on the librarian page
// whose click opens a popup menu and carries the choice out. They write the
// librarian's parameters directly (no change handler, nothing to the host),
// call the editor and the library, and post jobs to the MIDI data thread
// (a job item does nothing while that thread is busy). A command menu's
// item carries its action, given where the item is added; a bank menu's
// item names its bank, found again when it is chosen.
//
// Contents, in reading order:
//   PopupMenuControl        what every librarian menu shares: its parts, the
//                           click, the popup and drawing nothing
//                           (IPopupMenuControl.cpp)
//   CommandMenuControl      a menu whose items carry their actions, its
//                           submenus and the lookup of an item by its texts
//                           (IPopupMenuControl.cpp)
//   BankMenuTree            the listed menus of a bank menu, the mark rule,
//                           the re-check and the pick step
//                           (IPopupMenuControlBankTree.cpp)
//   LeftPatchPopupMenu,
//   RightPatchPopupMenu     the folder-tree menus of the file banks
//                           (IPopupMenuControlFolders.cpp)
//   RightCategoryPopupMenu,
//   FindCategoryPopupMenu,
//   RightSearchPopupMenu    the category and search-result menus of the
//                           lower list (IPopupMenuControlCategories.cpp)
//   BankEditPopupMenu       the librarian's main menu
//                           (IPopupMenuControlMainMenu.cpp)
//   EditedBankLock          the edited bank's field while its changes are
//                           unsaved (IPopupMenuControlFolders.cpp)
//   SlotClickMenuControl,
//   FileEditPopupMenu,
//   FileCopyPopupMenu       the slot and copy menus of a right click in the
//                           slot list (IPopupMenuControlSlotMenus.cpp)
//   MakeLibrarianMenu       the eight permanent menus made at start-up
//                           (IPopupMenuControlFactory.cpp)
//   DrawNothing (IPopupMenuControl.cpp), AskInAlert,
//   SaveEditedBankOverItsFile, SettleUnsavedBankEdits
//                           (IPopupMenuControlFolders.cpp),
//   MayWriteOverBankFile    (IPopupMenuControlChangedFile.cpp)
//                           helpers of the menus
// The program selector's menus (bank name, program and bank number) are in
// IPopupMenuProgSelector.h.
//
// GUI thread only. Every menu is bound to no parameter, draws nothing and
// takes only the click; the popup blocks the thread until the user chooses.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "KIT/IModule/IControl.h"
#include "KIT/IModule/IPopupMenu.h"

class PatchFile;
class PatchLibrarian;
class EditorUIServices;
struct LibrarianParts;

// ==== PopupMenuControl ========================================================
// Bound to no parameter, drawing nothing; a click runs the menu's own step
// (Popup) and redraws the control when that step says so.
class PopupMenuControl : public IControl {
 public:
  void OnMouseDown(int x, int y, IMouseMod* mod) override;
  // Fills the rectangle with the transparent colour: nothing shows.
  bool Draw(IGraphics* graphics) override;

 protected:
  PopupMenuControl(const LibrarianParts* parts, IRECT rect);
  // The click's step at the click's point; true when the control is to be
  // redrawn.
  virtual bool Popup(int x, int y) = 0;
  // Shows root under the control's rectangle and blocks until the user
  // chooses: the menu (root or a submenu) whose item was chosen, with its
  // chosen index; null when dismissed, or without an editor or a window.
  IPopupMenu* ShowPopup(IPopupMenu* root);

  EditorUIServices* editor;
  PatchLibrarian* library;
  const LibrarianParts* parts;  // what the menu works with; the manager is read at each use
};

// ==== CommandMenuControl ======================================================
// A menu built by its owner whose items carry their actions: a new item is
// its text and its action, added in one place. Submenus are owned here;
// ClearMenus keeps them in place (empty), so a rebuild gives the same
// menus back in the order they are asked for.
class CommandMenuControl : public PopupMenuControl {
 public:
  IPopupMenu& Root() { return mRoot; }
  // The item reached from the root by texts: each text but the last names
  // the opener of a submenu; the first item of each text is taken. Null
  // when a text names no item.
  IPopupMenuItem* Item(std::initializer_list<const char*> texts);
  // Runs that item's action as a choice of it would; false when there is
  // no such item, it is disabled or has no action, or there is no editor.
  bool RunItem(std::initializer_list<const char*> texts);

 protected:
  CommandMenuControl(const LibrarianParts* parts, IRECT rect);
  // Empties the root and every submenu.
  void ClearMenus();
  // The next submenu since ClearMenus: an emptied one, or a new one.
  IPopupMenu* NewSubmenu();
  // Clears the check marks of the root and of every submenu.
  void ClearMarks();
  // Shows the root; when an item is chosen, clears every check mark and
  // runs its action (an item without one does nothing; an action marks its
  // item itself where the menu shows the choice). The chosen menu, null
  // when dismissed.
  IPopupMenu* PopupAndRun();
  // Runs once an item was chosen, before its action (here: nothing).
  virtual void BeforeChosenItemRuns() {}

 private:
  IPopupMenu mRoot;
  std::vector<std::unique_ptr<IPopupMenu>> mSubmenus;
  size_t mSubmenusUsed = 0;
};

// ==== BankMenuTree ===========================================================
// The menus of one bank menu: the root and every submenu, each listed with
// the folder name of the banks it shows as items (the category menu's root
// is listed without one). Rebuilt whole; owned here.
class BankMenuTree {
 public:
  // Deletes every listed menu and starts a new empty root; the position
  // fallback counts from 0 again. position is the fallback's target, and
  // bankName / folderName the pair whose bank gets the check mark.
  void Restart(int position, const std::string& bankName, const std::string& folderName);
  IPopupMenu* Root() const { return mRoot; }
  // A new empty menu, owned by the tree, not listed yet.
  IPopupMenu* NewMenu();
  // Lists menu (made by NewMenu or the root) after the menus listed so far.
  void List(IPopupMenu* menu, const std::string& folderName);
  void ListWithoutFolder(IPopupMenu* menu);
  // Adds bank as an item of menu under the mark rule: the first bank whose
  // name and compared folder name equal the pair, or else the bank at the
  // target position in fill order, gets the check mark alone in its menu.
  void AddBank(IPopupMenu* menu, const PatchFile* bank, const std::string& comparedFolder);

  // The re-check: only the item of bank (by its folder name and name)
  // carries the check mark over all listed menus; the others are cleared.
  void CheckBank(const PatchFile* bank);
  // The pick step over banks after a popup answered chosen (null: dismissed,
  // -1 returned). The chosen item alone gets the check mark; the index in
  // banks of the first bank with the item's folder name and text is
  // returned and the pair written, or -1 (pair untouched) when none has.
  int Pick(IPopupMenu* chosen, const std::vector<PatchFile*>& banks, std::string* bankName,
           std::string* folderName);

  // ---- For tests and the tree's users ---------------------------------------
  int ListedCount() const { return static_cast<int>(mListed.size()); }
  IPopupMenu* ListedMenu(int k) const { return mListed[static_cast<size_t>(k)].menu; }
  // The listed menu's folder name; "" for one listed without.
  const std::string& ListedFolder(int k) const { return mListed[static_cast<size_t>(k)].folder; }
  bool ListedHasFolder(int k) const { return mListed[static_cast<size_t>(k)].hasFolder; }

 private:
  struct Listed {
    IPopupMenu* menu;
    std::string folder;
    bool hasFolder;
  };
  std::vector<std::unique_ptr<IPopupMenu>> mOwned;  // every menu of the tree
  std::vector<Listed> mListed;
  IPopupMenu* mRoot = nullptr;
  // The rebuild's mark rule.
  bool mFound = false;
  int mTarget = 0;
  int mBankItems = 0;  // bank items added so far, over all menus
  std::string mBankName, mFolderName;
};

// ==== The five bank menus ====================================================
// Which bank list a bank menu picks from, the name pair it writes, the
// selection parameter, library index and column it drives.
enum class BankMenuKind { kUpperFiles, kLowerFiles, kCategories, kSearch, kProgramBankName };

class BankMenuControl : public PopupMenuControl {
 public:
  BankMenuControl(const LibrarianParts* parts, IRECT rect, BankMenuKind kind);

  // Rebuilds the tree from the library and selects the bank named by the
  // pair (or checks the fallback position); true.
  bool refreshFolderStructure(PatchLibrarian* library, EditorUIServices* editor, int position,
                              std::string bankName, std::string folderName);
  // Checks the item of bank bankIndex of the menu's bank list alone.
  void checkMenuItemAlone(PatchLibrarian* library, EditorUIServices* editor, int bankIndex);
  // The pick step: shows the menu; returns the selection (also written
  // through the reference), 0 when nothing was chosen. Picked() then tells
  // whether a bank was chosen.
  int doPopupMenu(EditorUIServices* editor, int& selection);
  bool Picked() const { return mPicked; }

  BankMenuKind Kind() const { return mKind; }
  const BankMenuTree& Tree() const { return mTree; }
  int selection = 0;

 protected:
  // The click path: pick, write the selection parameter, its display, the
  // library's index, reload the column, redraw (also after a dismissal);
  // a bank chosen, the lines say which. Without the library or the editor
  // nothing.
  bool Popup(int x, int y) override;
  // The bank list that the menu's indices point into.
  const std::vector<PatchFile*>& Banks() const;
  bool Upper() const { return mKind == BankMenuKind::kUpperFiles || mKind == BankMenuKind::kProgramBankName; }
  void BuildFolderTree();
  void BuildCategoryTree();
  void BuildSearchTree();
  // Writes index into the selection parameter (directly, clamped), its
  // display control and the library's index.
  void WriteSelection(int index);

  BankMenuKind mKind;
  BankMenuTree mTree;
  bool mPicked = false;  // the last pick step chose a bank
};

// The upper list's bank among the file banks.
class LeftPatchPopupMenu : public BankMenuControl {
 public:
  LeftPatchPopupMenu(const LibrarianParts* parts, IRECT rect);
};

// The lower list's bank among the file banks.
class RightPatchPopupMenu : public BankMenuControl {
 public:
  RightPatchPopupMenu(const LibrarianParts* parts, IRECT rect);
};

// The lower list's bank among the category banks: one submenu per category
// that holds banks.
class RightCategoryPopupMenu : public BankMenuControl {
 public:
  RightCategoryPopupMenu(const LibrarianParts* parts, IRECT rect);
};

// FIND > CATEGORY: the same menu of the categories, over the category
// field of the FIND panel. Choosing a category's bank shows it in the lower
// list, turning the categories on as their switch does (the switch shows
// it); a dismissed menu, or an entry whose bank is gone, changes nothing.
// While the lower list shows a category's bank, the field names that
// category in style; otherwise it is empty.
class FindCategoryPopupMenu : public BankMenuControl {
 public:
  FindCategoryPopupMenu(const LibrarianParts* parts, IRECT rect, const IText& style);
  bool Draw(IGraphics* graphics) override;
  // Also dirty when the category to name is not the one drawn last.
  bool IsDirty() override;

 protected:
  // Marks the control dirty after a choice; never asks for a redraw.
  bool Popup(int x, int y) override;

 private:
  // The category of the lower list's bank; empty unless it shows one.
  std::string ShownCategory() const;
  IText mStyle;
  std::string mDrawn;  // GUI thread only
};

// The lower list's bank among the search-result banks: one flat menu.
class RightSearchPopupMenu : public BankMenuControl {
 public:
  RightSearchPopupMenu(const LibrarianParts* parts, IRECT rect);
};

// ==== BankEditPopupMenu ======================================================
// The librarian's main menu: requests, stores, sync and push, save, import,
// refresh, help links and the about card.
class BankEditPopupMenu : public CommandMenuControl {
 public:
  BankEditPopupMenu(const LibrarianParts* parts, IRECT rect);

  // Empties the menus and adds every item again; the argument is not used.
  void AddMenuItemsIn(EditorUIServices* editor);

 protected:
  // Shows the menu and runs the chosen item; no check mark survives.
  bool Popup(int x, int y) override;

 private:
  // The actions that take more than a line.
  void requestCurrentSound();
  void pushCurrentMulti();
  void requestSlot(bool editBuffer);
  void requestFromMemory(int count);
  void saveEditedBankAs(bool smf);
  void importBank(bool smf);
  // Asks whether count programs of the Varno may replace the edited bank's
  // first slots; false when the musician declines (the lines say so).
  bool receiveIntoEditedBank(int count);
};

// ==== EditedBankLock ==========================================================
// Lies over the edited bank's field on DISCARD EDIT's layer, so it takes
// the click while the bank has unsaved changes (the bank menu is hidden
// then): it asks whether to save them over the bank's file or discard them.
// Once they are saved or discarded the bank menu opens at once, as the
// click asked; when the musician keeps them the status line says why no
// menu opens.
class EditedBankLock : public IControl {
 public:
  // bankMenu is the edited bank's menu under the field (not owned).
  EditedBankLock(const LibrarianParts* parts, IRECT rect, IControl* bankMenu);
  void OnMouseDown(int x, int y, IMouseMod* mod) override;
  bool Draw(IGraphics* graphics) override;

 private:
  const LibrarianParts* parts;
  IControl* mBankMenu;
};

// ==== FileEditPopupMenu, FileCopyPopupMenu ===================================
// Made for one right click in the slot list, at the pointer, and freed after
// its popup. The slot they act on is the library's selectedUpperSlot, which
// the list set from the click; the list's own operations get the click's
// point. Should the chosen slot move while the slot menu is open (the Varno
// turned to another program), an item chosen chooses the clicked slot
// again before it runs: the slot acted on is the one shown chosen.
// What the two share: the right click's point, kept for the actions, and
// the popup at it.
class SlotClickMenuControl : public CommandMenuControl {
 public:
  // Shows the menu and runs the choice; x, y are the right click's point,
  // handed on to the list. Returns 1 when an item was chosen, else 0.
  int doPopupMenu(EditorUIServices* editor, int x, int y);

 protected:
  using CommandMenuControl::CommandMenuControl;
  bool Popup(int x, int y) override;

  int mClickX = 0, mClickY = 0;
  int mClickSlot = -1;  // the edited bank's slot selected by the right click
};

class FileEditPopupMenu : public SlotClickMenuControl {
 public:
  FileEditPopupMenu(const LibrarianParts* parts, IRECT rect);

 protected:
  void BeforeChosenItemRuns() override;

 private:
  void AddMenuItemsIn();
  // Runs one of the list's operations at the click's point; unset, nothing.
  void runListAction(const std::function<void(int, int)>& action) const;
  // Asks the Varno for a patch (its edit buffer, or the program) for the
  // selected slot.
  void requestPatch(bool editBuffer);
};

// Shows "Copy"; chosen, the list remembers the slot at the click's point as
// the paste source.
class FileCopyPopupMenu : public SlotClickMenuControl {
 public:
  FileCopyPopupMenu(const LibrarianParts* parts, IRECT rect);
};

// ==== MakeLibrarianMenu ======================================================
// The permanent menu of that ELibrarianMenu (EditorParams.h) on rect, built for
// the editor (its bank menus take the editor's current name pairs).
IControl* MakeLibrarianMenu(const LibrarianParts* parts, int menu, IRECT rect);

// Fills a popup menu's rectangle with the transparent colour (what every
// librarian menu draws).
bool DrawNothing(IGraphics* graphics, IRECT rect);

// Asks the musician in an alert of the window (MessageBox's kinds and
// answers); 0 when there is no window to ask in.
int AskInAlert(IModuleBase* plug, const std::string& text, const std::string& caption, int type);

// Writes the edited bank over its own file; whether it did (the status
// lines say where it went, or why not). A file another program changed
// since the library read it is asked about first (MayWriteOverBankFile).
bool SaveEditedBankOverItsFile(const LibrarianParts* parts);

// Before the edited bank is written over the file at path (its own): when
// that file changed on disk since the library read it, asks whether to write
// the editor's bank over it, take the file's (the library reads it again
// and the bank's unsaved changes are discarded, DISCARD EDIT's road) or
// cancel. True when the write may go on: the file is as it was read (or
// gone, or unreadable, which the write reports), or the musician keeps the
// editor's bank. Otherwise the lines say what became of the bank; without a
// window to ask in nothing is written (IPopupMenuControlChangedFile.cpp).
bool MayWriteOverBankFile(const LibrarianParts* parts, const std::string& path);

// Before another bank becomes the edited one (or before what before names):
// while the edited bank has unsaved changes, asks whether to save them over
// its file or discard them (Cancel keeps them and the status line says
// why). Whether another bank may be chosen now; *answered (when given) is
// the alert's answer, 0 when nothing was asked or no window could ask.
bool SettleUnsavedBankEdits(const LibrarianParts* parts, const std::string& before = "choosing another bank",
                            int* answered = nullptr);
