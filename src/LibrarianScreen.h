// The librarian's side of the window and what its controls are given.
//
// Contents, in reading order:
//   LibrarianScreen   the layers, controls and names of the librarian's page,
//                     found or chosen by the editor that owns them
//   LibrarianParts    what the librarian's controls (its menus, the slot list
//                     and the UI build that makes them) work with, handed to
//                     them when they are made
#pragma once

#include <functional>
#include <string>

class ControlLayer;
class EditorUIServices;
class IControl;
class IModuleBase;
class LibrarianViewControl;
class MIDIMessageManager;
class PatchLibrarian;
struct EditorFlags;

// ==== LibrarianScreen =========================================================
struct LibrarianScreen {
  // Shows (false) or hides (true) a layer; null does nothing.
  static void hideLayer(ControlLayer* layer, bool hide);

  LibrarianViewControl* librarianView = nullptr;  // made by the UI build; null without one
  // Layers and controls found at start-up (owned by the GUI), null when the
  // UI description lacks them.
  ControlLayer* patchRenameLayer = nullptr;  // "patchRename"
  ControlLayer* saveChangesLayer = nullptr;  // "saveChangesLayer"
  ControlLayer* aboutWindowLayer = nullptr;  // "aboutWindow"
  IControl* patchRenameControl = nullptr;    // kPatchRename
  IControl* bankListUpperControl = nullptr;  // kPatchSelectionListUpper
  IControl* bankListLowerControl = nullptr;  // kPatchSelectionListLower
  // The slot list's own operations that the slot menus start at the right
  // click's point: paste, rename, copy. Set by whoever builds the list; an
  // unset one does nothing.
  struct LibrarianListActions {
    std::function<void(int x, int y)> pasteSlot, renameSlot, copySlot;
  };
  LibrarianListActions librarianListActions;
  // The bank last chosen for each list, by name: its bank name (the file
  // name, *FirstName) and its folder name (*BankName). The bank menus find
  // the bank again by this pair after a rescan.
  std::string upperFirstName, upperBankName, lowerFirstName, lowerBankName;
  // The source bank shown when the search opened, by the same pair: SOURCE
  // shows it again when the search closes. Empty when none was shown.
  std::string lowerFirstNameBeforeSearch, lowerBankNameBeforeSearch;
  bool renameClosed = true;  // a slot rename has ended (the view clears it when one opens)
};

// ==== LibrarianParts ==========================================================
// None is owned; the editor that owns them keeps this record up to date (the
// manager is made after the controls, and set here then).
struct LibrarianParts {
  IModuleBase* plug = nullptr;            // the plug-in whose parameters the controls show
  EditorUIServices* editor = nullptr;     // status lines, sends, the list's operations
  EditorFlags* flags = nullptr;           // the flags shared between threads
  LibrarianScreen* screen = nullptr;      // layers, controls and chosen banks
  PatchLibrarian* library = nullptr;      // the banks; null before the library is made
  MIDIMessageManager* manager = nullptr;  // the protocol; null before it is made
};
