/*
 * Runs the sender's jobs and gives them their shared steps. A worker thread's runnable runs its
 * own record, then keeps asking for a job that waited, and each job goes through its row of the
 * job table unless shutdown has begun. Pauses go through sleep, which shutdown wakes early.
 * Parameter reads and writes take the plug-in's lock, and raw sends stop when no MIDI output is
 * open.
 */
#include "src/MIDIMessageSender.h"

#include <algorithm>
#include <chrono>

#include "KIT/IModule/IModuleStructs.h"
#include "KIT/IModule/IParam.h"
#include "KIT/IModule/IParamStore.h"
#include "KIT/mutex.h"
#include "src/EditorCoreServices.h"
#include "src/EditorFlags.h"
#include "src/MIDIMessageManager.h"

MIDIMessageSender::MIDIMessageSender(MIDIMessageManager* manager, PatchManager* patchManager,
                                     EditorCoreServices* plug)
    : manager(manager),
      patchManager(patchManager),
      plug(plug),
      flags(manager->flags),
      params(manager->params) {}

MIDIMessageSender::~MIDIMessageSender() = default;

void MIDIMessageSender::run() { runJob(job); }

void SenderThreadJob::run() {
  // The record is copied once at the start, so each job that next supplies overwrites only this
  // copy.
  SenderJob current = job;
  for (;;) {
    if (sender) sender->runJob(current);
    if (!next || !next(&current)) return;
  }
}

void MIDIMessageSender::runJob(const SenderJob& record) {
  if (shuttingDown) return;
  if (const JobRow* row = jobRowOf(record.jobCode)) row->run(*this, record);
}

// ==== Time ===================================================================

void MIDIMessageSender::shutdown() {
  {
    // The flag is set under the sleep mutex so that a sleeper between its predicate check and its
    // wait cannot miss the notify below.
    std::lock_guard<std::mutex> lock(sleepMutex);
    shuttingDown = true;
  }
  cancelRequested = true;
  clockRunning = false;
  sleepWake.notify_all();
}

void MIDIMessageSender::setSleepFunction(SleepFunction function) { sleepFunction = std::move(function); }

void MIDIMessageSender::sleep(int milliseconds) {
  if (shuttingDown) return;
  // A replaced sleep is not woken by shutdown; only the check above keeps new pauses from
  // starting.
  if (sleepFunction) {
    sleepFunction(milliseconds);
    return;
  }
  std::unique_lock<std::mutex> lock(sleepMutex);
  // The predicate guards against spurious wake-ups; a negative time waits 0 ms.
  sleepWake.wait_for(lock, std::chrono::milliseconds(std::max(milliseconds, 0)),
                     [this] { return shuttingDown.load(); });
}

// ==== Shared steps ===========================================================

// Parameters are shared with the host's threads and the MIDI input: the
// plug-in's lock guards each read and write, as for every change from a
// thread other than the GUI's. The lock is never held across a wait.
double MIDIMessageSender::parameter(int index) const {
  const IParam* param = params.GetParam(index);
  if (!param) return 0.0;
  KIT_MutexLock lock(params.GetMutex());
  return param->Value();
}

void MIDIMessageSender::setParameter(int index, double value) {
  IParam* param = params.GetParam(index);
  if (!param) return;
  KIT_MutexLock lock(params.GetMutex());
  // The value is clamped to the parameter's range first, for example 200 on a range of 0 to 127 is
  // stored as 127.
  param->Set(std::min(std::max(value, param->GetMin()), param->GetMax()));
}

int MIDIMessageSender::deviceIdForRequest() const {
  if (scannedDeviceId >= 0) return scannedDeviceId;
  const double value = parameter(kGlobalDeviceID);
  // A value of 0 or below gives 0; 130.0 gives 130 & 0x7F = 2.
  return value > 0.0 ? static_cast<int>(value) & 0x7F : 0;
}

bool MIDIMessageSender::sendRaw(const std::vector<unsigned char>& bytes) {
  if (!flags.midiOutputOpen) {
    plug->setStatusText("Set MIDI I/O First!");
    return false;
  }
  if (bytes.empty()) return false;
  plug->SendMidiSysex2(bytes);
  return true;
}

void MIDIMessageSender::sendAllNotesOff() {
  IMidiMsg message;
  message.MakeControlChangeMsg(123, 0.0, 0);
  plug->SendMidiMsg(&message);
}
