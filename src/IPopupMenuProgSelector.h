// The program selector's popup menus: the bank played and edited chosen by
// its name, the program number 1 to 99 (ten submenus of ten) and the
// synthesizer's bank. Programs are 0 to 98 inside, shown as 1 to 99.
// GUI thread only, like every librarian menu (IPopupMenuControl.h).
#pragma once

#include <string>

#include "KIT/IModule/IControl.h"
#include "KIT/IModule/IPopupMenu.h"
#include "src/IPopupMenuControl.h"

class PatchLibrarian;
class EditorUIServices;
struct LibrarianParts;

// The file banks as a folder tree; a choice selects the upper list's bank,
// selects it on the synthesizer's bank parameter and sends the selected
// slot's patch, and the lines name the bank.
class ProgBankNamePopupMenu : public BankMenuControl {
 public:
  ProgBankNamePopupMenu(const LibrarianParts* parts, IRECT rect);
  // The folder-tree rebuild under the selector's name.
  bool refreshPatchNames(PatchLibrarian* library, EditorUIServices* editor, int position,
                         std::string bankName, std::string folderName);

 protected:
  bool Popup(int x, int y) override;
};

// Each program's item selects its program: the slot of the edited bank in
// librarian mode, else the synthesizer's program.
class ProgramNumberPopupMenu : public CommandMenuControl {
 public:
  static constexpr int kSubmenus = 10;

  ProgramNumberPopupMenu(const LibrarianParts* parts, IRECT rect);

  // Rebuilds the menus (the edited bank's patch names in librarian mode,
  // else "Program 01" .. "Program 99") and checks program (0..98; others
  // check nothing).
  void refreshPatchNames(PatchLibrarian* library, EditorUIServices* editor, int program);
  // The text of program p's item when the menu is built from bank (null:
  // no bank): the patch's name, "Program NN" where it has none.
  static std::string itemText(const PatchFile* bank, int program);

  // 0: the root; 1 + k: submenu k (programs 10k to 10k + 9).
  IPopupMenu& Menu(int index);
  // The chosen program's index within its submenu; 0 until one is chosen.
  int selection = 0;

 protected:
  // Shows the menu; a chosen program clears every mark, is selected and
  // marked alone.
  bool Popup(int x, int y) override;

 private:
  void selectProgram(int program);

  IPopupMenu* mPrograms[kSubmenus] = {};  // the submenus, in the root's order
};

// The synthesizer's banks; a choice selects the bank on the synthesizer,
// then requests the current program's sound.
class BankNumberPopupMenu : public CommandMenuControl {
 public:
  BankNumberPopupMenu(const LibrarianParts* parts, IRECT rect);

  // One item, "Bank P (RAM)", checked for bank 0.
  void refreshPatchNames(PatchLibrarian* library, EditorUIServices* editor, int bank);

  // The bank chosen last, else the bank parameter's when the menu opened.
  int selection = 0;

 protected:
  // Shows the menu; a choice clears the mark, selects its bank and marks it.
  bool Popup(int x, int y) override;

 private:
  void selectBank(int bank);
};
