// The real editor as the sender's jobs run on it: its output open, the jobs
// on a virtual clock unless told otherwise (their pauses only count, and the
// window is watched at each), everything it sends recorded.
#pragma once

#include <Poco/Thread.h>

#include <memory>
#include <vector>

#include "tests/protocol/protocol_editor.h"

class JobEditor : public ProtocolEditor {
 public:
  explicit JobEditor(bool virtualClock = true) : ProtocolEditor(virtualClock) {
    inside(this).flags.midiOutputOpen.standIn(true);
  }
  ~JobEditor() override { endCallbacks(); }
};

// A bank store of the patches, as a confirmed store carries its bank.
inline SenderJob bankStoreOf(const std::vector<LibrarianPatch>& patches) {
  auto bank = std::make_shared<StoredBank>();
  bank->patches = patches;
  SenderJob job;
  job.jobCode = kJobStoreAllPatches;
  job.storeBank = std::move(bank);
  return job;
}
