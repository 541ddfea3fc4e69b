/*
 * Builds the editor's parameters and the protocol objects, answers each editor service by
 * appending a record to mCalls under mMutex, and files fake controls that the core's lookups hand
 * back as opaque handles. The patch manager and the librarian are made before the MIDI manager,
 * which is given pointers to both. Tests read the records through calls(), which returns a copy.
 */
#include "tests/support/fake_editor.h"

#include "KIT/IModule/IParam.h"
#include "src/LibrarianPatch.h"
#include "src/MIDIMessageManager.h"
#include "src/MIDIMessageSender.h"
#include "src/PatchLibrarian.h"
#include "src/PatchManager.h"

// Every parameter starts as an integer from 0 to 127 before any manager can read it.
FakeEditor::FakeEditor() {
  params.AddParams(kNumParams);
  for (int i = 0; i < kNumParams; ++i) GetParam(i)->InitInt("", 0, 0, 127);
  mPatchManager = std::make_unique<PatchManager>(this);
  patchLibrarian = std::make_unique<PatchLibrarian>(this);
  midiManager =
      std::make_unique<MIDIMessageManager>(this, flags, params, mPatchManager.get(), patchLibrarian.get());
}

FakeEditor::~FakeEditor() {
  // The jobs call back into the recorders: they end first.
  midiManager->sender->shutdown();
  midiManager->waitForJobs();
  // Resetting here ends the manager while mPatchManager, which it points to and which is declared
  // after it, still lives.
  midiManager.reset();
  patchLibrarian.reset();
}

// Filing again under the same key points the map at the new control; the old one stays owned in
// mControls.
FakeControl* FakeEditor::fileCCControl(int parameter, int channelKey, int controller, int table) {
  mControls.push_back(std::make_unique<FakeControl>(FakeControl{parameter}));
  mCCControls[{channelKey, controller, table}] = mControls.back().get();
  return mControls.back().get();
}

FakeControl* FakeEditor::fileSysexControl(int parameter, int byte1, int byte2, int byte3, int byte4) {
  mControls.push_back(std::make_unique<FakeControl>(FakeControl{parameter}));
  mSysexControls[{byte1, byte2, byte3, byte4}] = mControls.back().get();
  return mControls.back().get();
}

// A null handle gives -1, no parameter.
int FakeEditor::controlParamIdx(IControl* control) { return control ? Control(control)->param : -1; }

void FakeEditor::setControlFromHardware(IControl* control, double normalized) {
  if (control) Control(control)->value = normalized;
}

// The copy is taken under the lock, so a test reads a steady snapshot while core threads keep
// recording.
ServiceCalls FakeEditor::calls() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mCalls;
}

void FakeEditor::setStatusText(const std::string& text) { Record(mCalls.statusTexts, text); }

void FakeEditor::setClockStatusText(const std::string& text) { setStatusText(text); }

void FakeEditor::setDisplayText(int paramIndex, const std::string& text) {
  Record(mCalls.lineTexts, paramIndex, text);
}

void FakeEditor::DisplayProcessingIndicator(bool show) { Record(mCalls.indicatorStates, show); }

void FakeEditor::displayCategoryName(std::string name) { Record(mCalls.categoryNames, std::move(name)); }

void FakeEditor::setParameterNoHandler(int index, double value) {
  if (IParam* param = GetParam(index)) param->Set(value);
}

// The step runs at once on the calling thread, after its pause is recorded.
void FakeEditor::afterPause(int milliseconds, std::function<void()> step) {
  Record(mCalls.pauses, milliseconds);
  if (step) step();
}

// Null bytes or a count below 1 leave no record.
void FakeEditor::checksumCheckAndSend(unsigned char* bytes, int count) {
  if (!bytes || count < 1) return;
  Record(mCalls.checkedSends, bytes, bytes + count);
}

void FakeEditor::SendProgramChangeCommand(int program, int argument) {
  Record(mCalls.programChanges, program, argument);
}

void FakeEditor::MIDIOutRoutingSwitch(IMidiMsg* msg) { Record(mCalls.routed, *msg); }

void FakeEditor::sendPatchToDeviceFromLibrarian(int slot, int column) {
  Record(mCalls.librarianSends, slot, column);
}

void FakeEditor::SetLibrarianStatusUnsaved(bool unsaved) { Record(mCalls.unsavedMarks, unsaved); }

void FakeEditor::updatePatchLibrarianView(int which) { Record(mCalls.viewUpdates, which); }

void FakeEditor::selectLibrarianViewRow(int row) { Record(mCalls.selectedRows, row); }

// Column 0 reads the upper bank, any other the lower; for example, column 1 with lowerBankIndex 2
// and two banks gives nullptr.
const PatchList* FakeEditor::librarianBankOfColumn(int column) {
  const size_t bank =
      static_cast<size_t>(column ? patchLibrarian->lowerBankIndex : patchLibrarian->upperBankIndex);
  return bank < patchLibrarian->fileBanks.size() ? &patchLibrarian->fileBanks[bank]->patches : nullptr;
}

// Only value index 0 can find a control.
IControl* FakeEditor::getSysexControl(int byte1, int byte2, int byte3, int byte4, int valueIndex) {
  if (valueIndex != 0) return nullptr;
  const auto found = mSysexControls.find({byte1, byte2, byte3, byte4});
  return found == mSysexControls.end() ? nullptr : Handle(found->second);
}

IControl* FakeEditor::getCCControls(int channelKey, int controller, int table) {
  const auto found = mCCControls.find({channelKey, controller, table});
  return found == mCCControls.end() ? nullptr : Handle(found->second);
}

void FakeEditor::OnParamChange(int index) { Record(mCalls.paramChanges, index); }

void FakeEditor::OnParamChange2(int index) { Record(mCalls.paramChanges2, index); }
