#include <string>
#include <vector>

#include "KIT/IModule/IGraphics.h"
#include "KIT/IModule/IModuleBase.h"
#include "KIT/IModule/IParam.h"
#include "src/BankFileState.h"
#include "src/EditorUIServices.h"
#include "src/IPopupMenuControl.h"
#include "src/LibrarianPatch.h"
#include "src/LibrarianScreen.h"
#include "src/PatchLibrarian.h"
#include "src/debugger.h"

// The question before the edited bank is written over its file when another
// program changed that file since the library read it.

namespace {

// The answers in the order the question lists them: the first is the
// default (rightmost), so that Return never writes over anything.
enum Answer { kCancel = 0, kTakeTheFiles = 1, kWriteMine = 2 };

void logLine(EditorUIServices* editor, const std::string& text) {
  if (editor->logIsOn()) DebuggerOutput::printDebugInfo(editor->logPath(), text);
}

}  // namespace

bool MayWriteOverBankFile(const LibrarianParts* parts, const std::string& path) {
  PatchLibrarian* library = parts ? parts->library : nullptr;
  EditorUIServices* editor = parts ? parts->editor : nullptr;
  IModuleBase* plug = parts ? parts->plug : nullptr;
  const PatchFile* bank = library ? library->editedBank() : nullptr;
  if (!bank || !editor || !plug) return true;
  // A file gone is written again; one that cannot be read tells nothing
  // (the write says why it fails).
  if (CompareBankFile(bank->fileState, path) != BankFileChange::kChanged) return true;
  const std::string name = bank->fileName;
  const IParam* unsavedParam = plug->GetParam(kBankEditUnsaved);
  const bool unsaved = unsavedParam && unsavedParam->Int() == 1;
  logLine(editor,
          "PATCH LIBRARIAN: " + path + " changed on disk since it was read; asking before writing over it");
  const std::string text =
      "\"" + name + "\" was changed on disk by another program since the editor read it.\n\n" +
      "Write Mine Over It saves the editor's bank over the file. Take the File's reads the file again" +
      (unsaved ? ": your unsaved changes are discarded." : ".") + " Cancel writes nothing.";
  IGraphics* gui = plug->GetGUI();
  const int answer = gui ? gui->AskQuestion(text.c_str(), "Bank File Changed",
                                            {"Cancel", "Take the File's", "Write Mine Over It"})
                         : -1;
  if (answer == kWriteMine) {
    logLine(editor, "PATCH LIBRARIAN: the edited bank is written over the changed file " + path);
    return true;
  }
  if (answer == kTakeTheFiles) {
    // DISCARD EDIT's road: the library read again, both columns on their banks.
    editor->setParameterNoHandler(kDiscardBankData, 1.0);
    editor->OnParamChange(kDiscardBankData);
    logLine(editor, "PATCH LIBRARIAN: " + path + " read again as another program saved it" +
                        (unsaved ? "; the unsaved changes were discarded" : ""));
    editor->showActionLines("Bank read again from its file", name,
                            unsaved ? "Your unsaved changes were discarded" : "");
    return false;
  }
  // Cancel, or no window to ask in: nothing is written and nothing is lost.
  editor->showActionLines("Bank not saved: its file changed", name,
                          unsaved ? "Your changes are still unsaved" : "");
  return false;
}
