// The steps of the parameter changes (VivivIParamChanges.cpp) that the
// handler table of VivivI::OnParamChange (VivivIParamHandlers.cpp) calls.
// Each runs under the plug's lock, on the thread of the change; v is the
// parameter's value truncated.
#pragma once

#include <string>

class PatchLibrarian;
class VivivI;

namespace paramchange {

// The parameter's value truncated; 0 for a parameter that does not exist.
int paramInt(const VivivI& plug, int index);
// The next value of a trigger's target: 0 after last (or anything past it),
// else one more.
int nextInCycle(int current, int last);
// A click's sound send (to the librarian's edited bank when toLibrarian):
// false when there is no manager or it refused the job.
bool postSoundSend(VivivI& plug, bool toLibrarian);

// ---- Stepping ---------------------------------------------------------------
// The four bank buttons of the librarian's two lists, pressed.
void stepBank(VivivI& plug, int index);
// kPatchUp and kPatchDown: one program further, 98 and 0 wrapping.
void stepProgram(VivivI& plug, int index, int v);
// Makes bank the column's bank: its list, the library's index and names,
// its menu and the column's rows.
void selectBank(VivivI& plug, bool upper, int bank);

// ---- Triggers ---------------------------------------------------------------
// Sets the target to its next value without a handler, then handles it.
void cycleTarget(VivivI& plug, int target, int last);
// The arpeggiator's tempo source: the tempo knob or the sync choice.
void toggleArpSync(VivivI& plug);
// The arpeggiator's key, lit while the arpeggiator runs.
void pressArpKey(VivivI& plug, int v);

// ---- Settings file ----------------------------------------------------------
void changeInterfaceSize(VivivI& plug, int v);
void leaveFirstRun(VivivI& plug, int v);

// ---- Librarian: search, categories, rename ----------------------------------
void searchFor(VivivI& plug);
void searchButton(VivivI& plug, int v);
void selectCategories(VivivI& plug, int v);
void refreshFolders(VivivI& plug);
void discardBankData(VivivI& plug);
void renameSlot(VivivI& plug);
// The file bank of these folder and file names; -1 when none.
int fileBankNamed(const PatchLibrarian& library, const std::string& folderName, const std::string& fileName);

// ---- Randomiser, pages, global settings -------------------------------------
void randomize(VivivI& plug);
void editPage2(VivivI& plug, int v);
// Shows and hides the progress overlay at once.
void flashProcessingIndicator(VivivI& plug);
void userSetGlobal(VivivI& plug, int index, int v);
void showGlobalSettings(VivivI& plug, int v);

// ---- MIDI ports and clock ---------------------------------------------------
void selectOutput(VivivI& plug, int v);
void selectInput(VivivI& plug, int v);
void sendClockInfoSwitch(VivivI& plug, int v);

}  // namespace paramchange
