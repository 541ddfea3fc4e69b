// What the librarian's controls (the menus and the slot list) and the UI
// configuration ask of the editor: methods only, beside what the core asks
// as well (src/EditorServices.h). The plug-in object implements it; the UI
// holds an EditorUIServices* (LibrarianParts::editor).
//
// Contents, in reading order:
//   EditorUIServices   what only the UI calls:
//     the librarian's category display and program send
//     the librarian's banks, menus and files
//     the data folder and help
#pragma once

#include <string>

#include "src/EditorServices.h"

// ==== EditorUIServices ========================================================
class EditorUIServices : public virtual EditorServices {
 public:
  ~EditorUIServices() override = default;

  // ---- The librarian's category display and program send ---------------------
  // Shows the category of that slot of the column's bank in the librarian's
  // category display.
  virtual void DisplayLibrarianPatchCategory(int slot, int column) = 0;
  // A slot chosen in the lower list while it shows category or search
  // banks: the status lines name the sound, the bank it comes from, its
  // slot there and the bank's folder in the library.
  virtual void showSlotOrigin(int slot, int column) = 0;
  // Bank select and program change for kCurrentPatch; false when no output
  // is open.
  virtual bool BankChangeMessage() = 0;
  // The librarian's sends of the selected program and of the whole bank.
  // The argument has no effect.
  virtual void SendSingleProgramFromLibrarian(bool) = 0;
  virtual void SendAllProgramsFromLibrarian() = 0;

  // ---- The librarian's banks, menus and files ---------------------------------
  // The edited bank went into the file at path: it is no longer marked
  // unsaved and the status lines say where it went. After a rescan (Save
  // As) the file's bank is the one edited.
  virtual void librarianBankSaved(const std::string& path, bool rescan) = 0;
  // Whether the library has a bank being edited for received patches and
  // saves to land in; when not, the status lines say what to do.
  virtual bool editedBankReady() = 0;
  // Brings the program and bank menus in line with the current bank.
  virtual void updateBankAndProgramMenuNames(bool keepBankMenu) = 0;
  // A file bank just chosen for the upper (edited) or lower (source) list
  // is read from its file as it is now: when the file changed on disk since
  // the library read it (and the bank holds no unsaved changes), the
  // library is read again, its menus following, and both lists keep their
  // banks where they are still there.
  virtual void followBankFile(bool upper) = 0;
  // The lines say which bank the upper (edited) or lower (source) list
  // shows now that the musician chose it; a category's bank is named with
  // its category and the patches it lists, a bank read from a file cut
  // inside a sound with its whole sounds.
  virtual void showChosenBankLines(bool upper) = 0;
  // The slot list's right click: the slot menu or the copy menu at the
  // point. 1 when an item was chosen, else 0.
  virtual int showFileEditMenu(int x, int y) = 0;
  virtual int showFileCopyMenu(int x, int y) = 0;
  // Saves the imported bank as a standard MIDI file (smf) or a bank file.
  virtual void saveImportedFile(bool smf) = 0;
  // Imports single sounds from files (older: of the second generation).
  virtual void ImportSingleVarnoPatches(bool older) = 0;
  // Sets the category of the selected librarian patch.
  virtual void SetCategoryForLibrarianPatch(int category) = 0;

  // ---- The data folder and help -------------------------------------------------
  // Opens the data folder (false) or the user manual in it (true), and the
  // help pages by topic.
  virtual void OpenDataDirectory(bool manual) = 0;
  virtual void OpenHelpTopics(int topic) = 0;
};
