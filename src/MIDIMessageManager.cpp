#include "src/MIDIMessageManager.h"

#include <algorithm>

#include "KIT/IModule/IParamStore.h"
#include "KIT/mutex.h"
#include "src/EditorCoreServices.h"
#include "src/EditorFlags.h"
#include "src/MIDIMessageSender.h"
#include "src/MIDIMessageSysEx.h"

// ==== CONSTRUCTION ===========================================================

MIDIMessageManager::MIDIMessageManager(EditorCoreServices* plug, EditorFlags& flags, IParamStore& params,
                                       PatchManager* patchManager, PatchLibrarian* patchLibrarian)
    : plug(plug), flags(flags), params(params), patchManager(patchManager), patchLibrarian(patchLibrarian) {
  sender = std::make_unique<MIDIMessageSender>(this, patchManager, plug);
}

MIDIMessageManager::~MIDIMessageManager() {
  // A job must not outlive the sender and the manager it runs on.
  stopWorkers();
  sender.reset();
}

// ==== Shared steps ===========================================================

void MIDIMessageManager::adoptDeviceId(int deviceByte) {
  if (deviceByte == flags.deviceId) return;
  // Through the GUI, so that the global settings panel shows the ID in use.
  setParameterFromPlug(kGlobalDeviceID, deviceByte);
  flags.deviceId = deviceByte;
}

void MIDIMessageManager::applyHardwareValue(IControl* control, double value) {
  const IParam* param = params.GetParam(plug->controlParamIdx(control));
  if (!param) return;
  const double range = param->GetMax() - param->GetMin();
  if (!(range > 0.0)) return;  // an empty range has no position
  plug->setControlFromHardware(control, (value - param->GetMin()) / range);
}

void MIDIMessageManager::setParameterFromPlug(int index, double value) {
  plug->setParameterNoHandler(index, value);
}

void MIDIMessageManager::writeParameterValue(int index, double value) {
  IParam* param = params.GetParam(index);
  if (!param) return;
  // The request jobs read parameters on their own threads.
  KIT_MutexLock lock(params.GetMutex());
  param->Set(std::min(std::max(value, param->GetMin()), param->GetMax()));
}

std::array<bool, VarnoSysEx::kNumSectionLocks> MIDIMessageManager::readSectionLocks() const {
  std::array<bool, VarnoSysEx::kNumSectionLocks> locks{};
  for (int i = 0; i < static_cast<int>(locks.size()); ++i) {
    const IParam* param = params.GetParam(kSectionLockOsc1 + i);
    locks[i] = param && VarnoSysEx::lockIsOn(param->Value());
  }
  return locks;
}
