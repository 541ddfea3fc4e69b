// Posting of the sender's jobs and the teardown of the worker threads. A job
// goes to its thread only while that thread is idle; a post to a busy thread
// is dropped, except the jobs the user clicked for, which wait in turn for
// the data thread to end its job.
#include <algorithm>
#include <mutex>

#include "KIT/IModule/IParam.h"
#include "KIT/IModule/IParamStore.h"
#include "KIT/mutex.h"
#include "src/EditorCoreServices.h"
#include "src/EditorFlags.h"
#include "src/MIDIMessageManager.h"
#include "src/MIDIMessageSender.h"
#include "src/PatchLibrarian.h"
#include "src/debugger.h"

namespace {

// Clicks that wait at most: a user clicks a few keys ahead, not dozens.
constexpr size_t kMostWaitingJobs = 4;

}  // namespace

MIDIMessageManager::Worker* MIDIMessageManager::workerFor(const SenderJob& job) {
  const JobRow* row = jobRowOf(job.jobCode);
  if (!row) return nullptr;
  switch (row->thread) {
    case JobThread::kData:
      return &dataWorker;
    case JobThread::kTransport:
      return &transportWorker;
    case JobThread::kClock:
      return &clockWorker;
  }
  return nullptr;
}

bool MIDIMessageManager::startJob(Worker& worker, const SenderJob& job) {
  // A finished run keeps its thread's resources until it is joined; a run
  // that found no waiting job is about to end.
  if (worker.joinable) worker.thread.join();
  worker.joinable = false;
  worker.runnable.job = job;
  setFlagsOfJob(job);
  try {
    worker.thread.start(worker.runnable);
  } catch (...) {
    return false;  // the thread could not be started: the job is dropped
  }
  worker.joinable = true;
  worker.busy = true;
  return true;
}

bool MIDIMessageManager::postJob(const SenderJob& job) {
  std::lock_guard<RankedMutex> lock(postMutex);
  Worker* worker = workerFor(job);
  if (!worker || stopping || worker->busy || worker->thread.isRunning()) return false;
  return startJob(*worker, job);
}

MIDIMessageManager::JobPost MIDIMessageManager::postOrWait(const SenderJob& job) {
  std::string refused;
  {
    std::lock_guard<RankedMutex> lock(postMutex);
    Worker* worker = workerFor(job);
    if (!worker || stopping) return JobPost::kRefused;
    // A run that found nothing waiting has ended its work, even while its
    // thread is still on its way out; a thread running what no post of ours
    // started cannot be waited for.
    const bool foreign = !worker->busy && !worker->joinable && worker->thread.isRunning();
    if (!worker->busy && !foreign) return startJob(*worker, job) ? JobPost::kStarted : JobPost::kRefused;
    // The same job clicked again while it waits is the one click: it runs
    // once.
    const bool waitsAlready = std::any_of(worker->waiting.begin(), worker->waiting.end(),
                                          [&job](const SenderJob& w) { return w == job; });
    if (foreign || worker != &dataWorker || (!waitsAlready && worker->waiting.size() >= kMostWaitingJobs))
      refused = jobActionText(job);
    else if (!waitsAlready)
      worker->waiting.push_back(job);
  }
  // The texts go out without the lock: they may wait for the GUI.
  if (!refused.empty()) {
    reportBusy(job);
    return JobPost::kRefused;
  }
  plug->setDisplayText(kControlDisplayName, "Varno busy - please wait");
  plug->setDisplayText(kControlDisplayValue, jobActionText(job) + " follows");
  plug->setDisplayText(kControlDisplayCC, "");
  return JobPost::kWaiting;
}

void MIDIMessageManager::reportBusy(const SenderJob& job) {
  reportRefused(jobActionText(job) + " not started");
}

void MIDIMessageManager::reportRefused(const std::string& refused) {
  const std::string running = busyWith();
  plug->setDisplayText(kControlDisplayName,
                       running.empty() ? "Varno busy - try again" : "Varno busy: " + running);
  plug->setDisplayText(kControlDisplayValue, refused);
  plug->setDisplayText(kControlDisplayCC, running.empty() ? "" : "Try again once it ends");
}

std::string MIDIMessageManager::busyWith() {
  std::lock_guard<RankedMutex> lock(postMutex);
  return dataWorker.busy ? jobActionText(dataWorker.runnable.job) : std::string();
}

bool MIDIMessageManager::takeWaitingJob(Worker& worker, SenderJob* job) {
  std::lock_guard<RankedMutex> lock(postMutex);
  if (stopping || worker.waiting.empty()) {
    worker.waiting.clear();
    worker.busy = false;
    workerIdle.notify_all();
    return false;
  }
  *job = worker.waiting.front();
  worker.waiting.pop_front();
  worker.runnable.job = *job;
  setFlagsOfJob(*job);
  return true;
}

void MIDIMessageManager::setFlagsOfJob(const SenderJob& job) {
  const JobRow* row = jobRowOf(job.jobCode);
  if (!row) return;
  switch (row->onStart) {
    case JobStart::kClearSlotStored:
      slotStored = false;
      break;
    case JobStart::kNothing:
      break;
  }
}

SenderJob MIDIMessageManager::postedJob(const Poco::Thread& thread) const {
  for (const Worker* worker : {&dataWorker, &transportWorker, &clockWorker})
    if (&worker->thread == &thread) return worker->runnable.job;
  return SenderJob();
}

bool MIDIMessageManager::postPartRequest(int program, bool clicked) {
  SenderJob job;
  job.jobCode = kJobPartRequest;
  job.requestEnabled = true;
  job.partProgram = program;
  return clicked ? postOrWait(job) != JobPost::kRefused : postJob(job);
}

bool MIDIMessageManager::postCurrentSoundRequest() {
  if (!flags.midiOutputOpen) return false;
  SenderJob job;
  job.jobCode = kJobActiveArrangementRequest;
  job.requestEnabled = true;
  postOrWait(job);
  return true;
}

// The job carries the bank edited now, the one the musician was asked
// about; it arms the library request itself as it sends each request, so
// that a job running meanwhile never has its answer taken into the
// librarian.
void MIDIMessageManager::postLibrarianRequest(SenderJob job) {
  {
    KIT_MutexLock lock(params.GetMutex());
    const PatchFile* edited = patchLibrarian ? patchLibrarian->editedBank() : nullptr;
    if (edited) job.requestBank = BankAddress::of(*edited);
  }
  postOrWait(job);
}

// The slot chosen at the click, which the job carries however long it
// waits.
void MIDIMessageManager::sendSinglePatchRequestSysexFromLibrarian(bool editBuffer) {
  SenderJob job;
  job.jobCode = kJobSinglePatchRequest;
  job.editBufferRequest = editBuffer;
  job.slot = patchLibrarian ? patchLibrarian->selectedUpperSlot.load() : -1;
  if (patchLibrarian && (job.slot < 0 || job.slot >= PatchFile::kSlots)) {
    plug->showActionLines("Nothing asked of the Varno", "Choose a slot of the edited bank first");
    return;
  }
  postLibrarianRequest(std::move(job));
}

void MIDIMessageManager::sendAllPatchRequestSysexFromLibrarian(int count) {
  SenderJob job;
  job.jobCode = kJobAllPatchRequest;
  job.requestCount = count;
  postLibrarianRequest(std::move(job));
}

bool MIDIMessageManager::postSoundStore(int chosenSlot) {
  auto sound = std::make_shared<StoredSound>();
  bool slotChosen = false;
  {
    KIT_MutexLock lock(params.GetMutex());
    const PatchFile* edited = patchLibrarian ? patchLibrarian->editedBank() : nullptr;
    const int slot = chosenSlot >= 0  ? chosenSlot
                     : patchLibrarian ? patchLibrarian->selectedUpperSlot.load()
                                      : -1;
    slotChosen = edited && slot >= 0 && slot < PatchFile::kSlots;
    if (slotChosen) {
      sound->bank = BankAddress::of(*edited);
      sound->slot = slot;
      sound->record = sender->recordOfTheSound();
    }
  }
  if (!slotChosen) {
    plug->showActionLines("Sound not stored", "Choose a slot of the edited bank first");
    return false;
  }
  SenderJob job;
  job.jobCode = kJobSendArrangement;
  job.storeToLibrarian = true;
  job.storeSound = std::move(sound);
  postOrWait(job);
  return true;
}

bool MIDIMessageManager::postSlotInit(int chosenSlot) {
  SenderJob job;
  job.jobCode = kJobInitClassicPatch;
  job.initOnRequest = false;
  {
    KIT_MutexLock lock(params.GetMutex());
    const PatchFile* edited = patchLibrarian ? patchLibrarian->editedBank() : nullptr;
    job.slot = chosenSlot >= 0 ? chosenSlot : patchLibrarian ? patchLibrarian->selectedUpperSlot.load() : -1;
    if (!edited || job.slot < 0 || job.slot >= PatchFile::kSlots) job.slot = -1;
    if (edited) job.requestBank = BankAddress::of(*edited);
  }
  if (job.slot < 0) {
    plug->showActionLines("Slot not initialized", "Choose a slot of the edited bank first");
    return false;
  }
  postOrWait(job);
  return true;
}

void MIDIMessageManager::sendSysexMessage(std::vector<int> message) {
  if (!flags.midiOutputOpen) {
    plug->setStatusText("Set MIDI I/O First!");
    return;
  }
  if (message.empty()) return;
  std::vector<unsigned char> bytes;
  bytes.reserve(message.size());
  for (int value : message) bytes.push_back(static_cast<unsigned char>(value & 0xFF));
  plug->SendMidiSysex(bytes.data(), static_cast<int>(bytes.size()));
  DebuggerOutput::logSysExOutMessageByteInt(message, static_cast<int>(message.size()));
}

void MIDIMessageManager::waitForJobs() {
  std::unique_lock<RankedMutex> lock(postMutex);
  for (Worker* worker : {&dataWorker, &transportWorker, &clockWorker}) {
    // A thread takes the lock to look for a waiting job before it ends: the
    // join follows once it found none.
    workerIdle.wait(lock, [worker] { return !worker->busy; });
    if (worker->joinable) worker->thread.join();
    worker->joinable = false;
  }
}

void MIDIMessageManager::stopWorkers() {
  {
    std::lock_guard<RankedMutex> lock(postMutex);
    stopping = true;  // no post starts a thread from here on
  }
  sender->shutdown();
  for (Worker* worker : {&dataWorker, &transportWorker, &clockWorker}) {
    if (worker->joinable) worker->thread.join();  // no post starts a thread meanwhile
    worker->joinable = false;
  }
}
