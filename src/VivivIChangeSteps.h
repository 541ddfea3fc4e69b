// The steps of the parameter changes (VivivIParamChanges.cpp) that the
// handler table of VivivI::OnParamChange (VivivIParamHandlers.cpp) calls:
// static members of ParamChangeSteps, the one friend through which the
// steps and the handlers (ParamChangeSteps::Handlers) reach the plug-in's
// fields. Each runs under the plug's lock, on the thread of the change; v is
// the parameter's value truncated.
#pragma once

#include <string>
#include <vector>

#include "src/EditorParams.h"

class ControlLayer;
class PatchFile;
class PatchLibrarian;
class VivivI;

struct ParamChangeSteps {
  // The parameter's value truncated; 0 for a parameter that does not exist.
  static int paramInt(const VivivI& plug, int index);
  // The next value of a trigger's target: 0 after last (or anything past it),
  // else one more.
  static int nextInCycle(int current, int last);
  // A click's sound send (to the librarian's edited bank when toLibrarian):
  // false when there is no manager or it refused the job.
  static bool postSoundSend(VivivI& plug, bool toLibrarian);

  // ---- Stepping ---------------------------------------------------------------
  // The four bank buttons of the librarian's two lists, pressed.
  static void stepBank(VivivI& plug, int index);
  // kPatchUp and kPatchDown: one program further, 98 and 0 wrapping.
  static void stepProgram(VivivI& plug, int index, int v);
  // Makes bank the column's bank: its list, the library's index and names,
  // its menu and the column's rows.
  static void selectBank(VivivI& plug, bool upper, int bank);

  // ---- Triggers ---------------------------------------------------------------
  // Sets the target to its next value without a handler, then handles it.
  static void cycleTarget(VivivI& plug, int target, int last);
  // The arpeggiator's tempo source: the tempo knob or the sync choice.
  static void toggleArpSync(VivivI& plug);
  // The arpeggiator's key, lit while the arpeggiator runs.
  static void pressArpKey(VivivI& plug, int v);

  // ---- Settings file ----------------------------------------------------------
  static void changeInterfaceSize(VivivI& plug, int v);
  static void leaveFirstRun(VivivI& plug, int v);

  // ---- Librarian: search, categories, rename ----------------------------------
  static void searchFor(VivivI& plug);
  static void searchButton(VivivI& plug, int v);
  static void selectCategories(VivivI& plug, int v);
  static void refreshFolders(VivivI& plug);
  // As the search begins: the bank SOURCE shows now, by its names. As it
  // ends: SOURCE lists the library again, on that bank.
  static void rememberSourceBank(VivivI& plug);
  static void showLibraryInSource(VivivI& plug);
  static void discardBankData(VivivI& plug);
  static void renameSlot(VivivI& plug);
  // The file bank of these folder and file names; -1 when none.
  static int fileBankNamed(const PatchLibrarian& library, const std::string& folderName,
                           const std::string& fileName);

  // LIBRARY MODE's lines: what BANK and PROG stand for now.
  static void showLibraryModeLines(VivivI& plug);

  // ---- Randomiser, pages, global settings -------------------------------------
  static void randomize(VivivI& plug);
  static void editPage2(VivivI& plug, int v);
  // Shows and hides the progress overlay at once.
  static void flashProcessingIndicator(VivivI& plug);
  static void userSetGlobal(VivivI& plug, int index, int v);
  static void showGlobalSettings(VivivI& plug, int v);

  // ---- MIDI ports and clock ---------------------------------------------------
  static void selectOutput(VivivI& plug, int v);
  static void selectInput(VivivI& plug, int v);
  static void sendClockInfoSwitch(VivivI& plug, int v);

  // ---- The steps' own helpers (VivivIParamChanges.cpp) ------------------------
  static double paramValue(const VivivI& plug, int index);
  static std::string displayTextOf(const VivivI& plug, int index, int value);
  static int deviceChannel(const VivivI& plug);
  static const std::vector<PatchFile*>& columnBanks(const VivivI& plug, bool upper);
  static void refreshBankMenu(VivivI& plug, bool upper, int bank);
  static void resetSearchText(VivivI& plug);
  static ControlLayer* menuLayer(const VivivI& plug, ELibrarianMenu menu);
  static bool statusShowsSearchWords(const VivivI& plug);
  // Drops the edited bank's unsaved mark.
  static void clearUnsavedMark(VivivI& plug);
  static const PatchFile* shownBank(const VivivI& plug, bool upper);
  // The file bank read from path; -1 when none.
  static int fileBankAt(const PatchLibrarian& library, const std::string& path);
  // Ends the slot rename.
  static void closeRename(VivivI& plug);
  // The status lines of a port: where its choice stands now.
  static void showPortState(VivivI& plug, bool input);

  // The handlers of VivivI::OnParamChange and their table
  // (VivivIParamHandlers.cpp).
  struct Handlers;
};
