// What the editor says and asks for the host's session: the lines of a
// restored session, and the question before a host that keeps no session
// closes the editor with unsaved bank edits.
#include <string>

#include "src/IPopupMenuControl.h"
#include "src/PatchLibrarian.h"
#include "src/VivivI.h"
#include "src/VivivIChangeSteps.h"

void VivivI::OnHostRestored(const std::string& status) {
  std::string unsaved;
  const PatchLibrarian* library = patchLibrarian.get();
  const int edited = library ? library->upperBankIndex : -1;
  if (ParamChangeSteps::paramInt(*this, kBankEditUnsaved) == 1 && edited >= 0 &&
      static_cast<size_t>(edited) < library->fileBanks.size() &&
      library->fileBanks[static_cast<size_t>(edited)])
    unsaved = library->fileBanks[static_cast<size_t>(edited)]->fileName + " has unsaved changes";
  log("HOST: " + status + (unsaved.empty() ? "" : " " + unsaved));
  // A bad file said as start-up ended stays: it is what the musician must
  // see to (the restore stays in the log, DISCARD EDIT shows unsaved edits).
  // Otherwise the line stays until the musician acts: beside whatever the
  // editor says meanwhile (a port, the Varno's greeting), on the CC line.
  if (!startNoticeStands) {
    {
      std::lock_guard<RankedMutex> lock(keptLineMutex);
      keptLine = status;
    }
    showActionLines(status, unsaved);
  }
  // A chosen port that is not there, would not open or waits for a server
  // that does not answer is said above the notice, whichever of the two came
  // first: it is what the musician must see to.
  const bool serverSilent = MidiServerState() == EMidiServer::kNotAnswering;
  for (const bool input : {false, true}) {
    const EMidiPortState state = (input ? ExternalMIDIInStatus() : ExternalMIDIOutStatus()).state;
    if (state == EMidiPortState::kMissing || state == EMidiPortState::kLost ||
        state == EMidiPortState::kFailed || (state == EMidiPortState::kOpening && serverSilent)) {
      ParamChangeSteps::showPortState(*this, input);
      break;
    }
  }
}

bool VivivI::OnHostClosing() {
  int answer = 0;
  if (SettleUnsavedBankEdits(&librarianParts, "the editor closes", &answer)) return true;
  // With no window to ask in (a headless editor) the host closes as before;
  // Cancel, or a save that failed, keeps it running with the edits.
  return answer == 0;
}
