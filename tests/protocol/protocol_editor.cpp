/*
 * Builds the real editor for the protocol tests and records what passes through it: the MIDI it
 * hands to the framework, the calls of its change hooks, and what the status line, progress
 * overlay and category display show. Settings with no control get the chart's ranges, and two
 * empty banks are added to the library, with a snapshot of the first kept to spot stored slots.
 * Jobs run on worker threads, and each of their pauses calls pauseForWatcher. joinAll, on the test
 * thread, answers those pauses one watch() at a time through the mAsked/mAnswered tickets under
 * mWatchMutex, so a job goes on only after the window has been read. mMutex guards the lists that
 * sending threads and hooks write.
 */
#include "tests/protocol/protocol_editor.h"

#include <algorithm>
#include <thread>

#include "KIT/IModule/ControlLayer.h"
#include "KIT/IModule/IGraphics.h"
#include "KIT/IModule/IParam.h"
#include "KIT/IModule/ITextControls.h"
#include "src/ChangeOrigin.h"
#include "src/ControlMaps.h"
#include "src/ProgressIndicator.h"
#include "src/UIConfigManager.h"

namespace {

// Editor settings that the protocol reads and writes, with the ranges of the
// implementation chart, where the built description gives them no control of
// their own; a parameter the description does set up keeps its own range.
// (The global settings have theirs from the editor itself.)
struct SettingRange {
  int index;
  int minimum;
  int maximum;
};
constexpr SettingRange kSettingRanges[] = {
    {kGlobalLocalControl, 0, 1}, {kPartLock, 0, 1},      {kCurrentPatch, 0, 98},
    {kLibSyncTimer, 0, 4},       {kOverrideTempo, 0, 1},
};

}  // namespace

ProtocolEditor::ProtocolEditor(bool virtualClock) {
  // Only a parameter with no control of its own is given the chart range; one the description sets
  // up keeps its range.
  for (const SettingRange& range : kSettingRanges)
    if (!firstControlOf(range.index)) {
      IParam* param = GetParam(range.index);
      // The value is read first because InitInt puts the parameter at its minimum. Set then clamps
      // the old value into the new range, so a current patch of 120 becomes 98.
      const double value = param->Value();
      param->InitInt("", range.minimum, range.minimum, range.maximum);
      param->Set(value < range.minimum ? range.minimum : value > range.maximum ? range.maximum : value);
    }
  // The banks the tests fill; the library read none from the empty data folder.
  PatchLibrarian* library = inside(this).patchLibrarian.get();
  // Column 0 adds "upper.syx" and column 1 adds "lower.syx", each with kSlots default patches.
  for (int column = 0; column < 2; ++column) {
    auto bank = std::make_unique<PatchFile>();
    bank->fileName = column ? "lower.syx" : "upper.syx";
    bank->patches.resize(PatchFile::kSlots);
    library->fileBanks.push_back(std::move(bank));
  }
  // The new banks sit at the end of fileBanks, so size - 2 is the first new bank (upper) and the
  // one after it is the lower.
  library->upperBankIndex = static_cast<int>(library->fileBanks.size()) - 2;
  library->lowerBankIndex = library->upperBankIndex + 1;
  // storedPatches compares the upper bank against this copy.
  mBankAtStart = library->fileBanks[static_cast<size_t>(library->upperBankIndex)]->patches;
  // On the virtual clock a pause only adds its milliseconds to virtualTime and waits for the
  // watcher; no real time passes.
  if (virtualClock)
    sender().setSleepFunction([this](int ms) {
      virtualTime += ms;
      pauseForWatcher();
    });
  // The status lists are cleared and the category blanked. The watch() after that records the
  // overlay's state at construction as the first indicator entry.
  clearStatus();
  setDisplayText(kControlDisplayCategory, "");
  watch();
}

ProtocolEditor::~ProtocolEditor() { endCallbacks(); }

void ProtocolEditor::endCallbacks() {
  {
    std::lock_guard<std::mutex> lock(mWatchMutex);
    // Clearing mServing under the lock and notifying releases any job blocked in pauseForWatcher,
    // so the threads stopped below can end.
    mServing = false;
  }
  mWatchChanged.notify_all();
  inside(this).timedSteps.Stop();
  CloseExternalMIDIPorts();
  sender().shutdown();
  inside(this).midiManager->waitForJobs();
}

// ---- Controls ----------------------------------------------------------------

IControl* ProtocolEditor::controlFor(int parameter) {
  if (IControl* own = firstControlOf(parameter)) return own;
  // A parameter with no window control gets a new IControl owned by mControls, which lives as long
  // as the editor.
  mControls.push_back(std::make_unique<IControl>(this, parameter));
  IControl* control = mControls.back().get();
  // The UI build pushes every control's value once, which fixes its default.
  control->SetValueFromPlug(GetParam(parameter)->GetNormalized());
  return control;
}

IControl* ProtocolEditor::addSysExControl(int parameter, int key3, int key4, int c, int d) {
  // A filed control is reused only when it is bound to the same parameter; otherwise the
  // parameter's control is filed under the same key in its place.
  if (IControl* filed = getSysexControl(key3, key4, c, d, 0))
    if (filed->ParamIdx() == parameter) return filed;
  IControl* control = controlFor(parameter);
  unsigned char header[4] = {static_cast<unsigned char>(key3), static_cast<unsigned char>(key4),
                             static_cast<unsigned char>(c), static_cast<unsigned char>(d)};
  inside(this).uiConfig->sysexControls.addToControlMap(header, 0, control);
  return control;
}

IControl* ProtocolEditor::addCCControl(int parameter, int channelKey, int controller, int table) {
  if (IControl* filed = getCCControls(channelKey, controller, table))
    if (filed->ParamIdx() == parameter) return filed;
  IControl* control = controlFor(parameter);
  addToCCControlMap(inside(this).uiConfig->ccControls, channelKey, controller, table, control);
  return control;
}

// ---- Hooks -------------------------------------------------------------------

void ProtocolEditor::OnParamChange(int index) {
  noteCategory();
  if (index == kDiscardBankData) {
    // The snapshot is taken before the real handler at the end of this method reads the banks
    // again. It is copied under mMutex because storedBeforeDiscard may read it from another
    // thread.
    const auto stored = storedPatches();  // on the thread that changes the banks
    std::lock_guard<std::mutex> lock(mMutex);
    mStoredBeforeDiscard = stored;
  }
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mCalls.paramChanges.push_back(index);
  }
  VivivI::OnParamChange(index);
}

void ProtocolEditor::OnParamChange2(int index) {
  noteCategory();
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mCalls.paramChanges2.push_back(index);
    // This records the thread's ChangeOrigin as the hook saw it, to tell changes from the hardware
    // apart from others.
    mCalls.hardwareFlagAtChange2.push_back(ChangeOrigin::Current().valueFromHardware);
  }
  VivivI::OnParamChange2(index);
}

std::vector<std::pair<int, LibrarianPatch>> ProtocolEditor::storedBeforeDiscard() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mStoredBeforeDiscard;
}

EditorCalls ProtocolEditor::calls() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mCalls;
}

void ProtocolEditor::clearCalls() {
  std::lock_guard<std::mutex> lock(mMutex);
  mCalls = EditorCalls();
}

// ---- The host side -------------------------------------------------------------

void ProtocolEditor::record(std::vector<Bytes>& list, Bytes bytes, bool timed) {
  std::lock_guard<std::mutex> lock(mMutex);
  list.push_back(std::move(bytes));
  // Both raw recorders pass timed, so mRawTimes stays index-aligned with mRaw; mSent is stored
  // without times.
  if (timed) mRawTimes.push_back(std::chrono::steady_clock::now());
}

bool ProtocolEditor::SendMidiSysex(unsigned char* bytes, int size) {
  // A null pointer or a size of zero or less is neither recorded nor sent.
  if (!bytes || size <= 0) return false;
  const Bytes given(bytes, bytes + size);
  Bytes framed = given;
  // Given bytes that do not start with F0 are wrapped, so {0x3E, 0x0B} is recorded as {F0, 3E, 0B,
  // F7}. A message that already starts with F0 is recorded as it is.
  if (framed.front() != 0xF0) {
    framed.insert(framed.begin(), 0xF0);
    framed.push_back(0xF7);
  }
  record(mSent, framed, false);
  // The responder gets the bytes unframed, as given, before anything reaches the external output.
  if (onRequest) onRequest(given);
  // Requests for withheldProgram never leave: to the jobs that program of
  // the synthesizer stays silent, at every device ID.
  if (framed.size() >= 6 && framed[4] == 0x41 && framed[5] == withheldProgram) return true;
  return IModuleAU::SendMidiSysex(bytes, size);
}

bool ProtocolEditor::SendMidiSysex2(std::vector<unsigned char> bytes) {
  record(mRaw, bytes, true);
  return IModuleAU::SendMidiSysex2(bytes);
}

bool ProtocolEditor::SendMidiMsg(IMidiMsg* msg) {
  // A short message is recorded as three bytes and returns true without reaching the framework.
  record(mRaw, {msg->mStatus, msg->mData1, msg->mData2}, true);
  return true;
}

std::vector<Bytes> ProtocolEditor::sent() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mSent;
}

std::vector<Bytes> ProtocolEditor::rawSends() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mRaw;
}

std::vector<std::chrono::steady_clock::time_point> ProtocolEditor::clockTickTimes() const {
  std::lock_guard<std::mutex> lock(mMutex);
  std::vector<std::chrono::steady_clock::time_point> times;
  // Indexes past the shorter of the two lists are skipped. Only entries that are exactly the
  // single byte F8 give a time.
  for (size_t i = 0; i < mRaw.size() && i < mRawTimes.size(); ++i)
    if (mRaw[i] == Bytes{0xF8}) times.push_back(mRawTimes[i]);
  return times;
}

// ---- The library ---------------------------------------------------------------

std::vector<std::pair<int, LibrarianPatch>> ProtocolEditor::storedPatches() const {
  std::vector<std::pair<int, LibrarianPatch>> stored;
  // Read only: the access point hands out the field as the plug-in holds it.
  const PatchLibrarian& library = *inside(const_cast<ProtocolEditor*>(this)).patchLibrarian;
  const size_t upper = static_cast<size_t>(library.upperBankIndex);
  // Once the banks have been read again and the upper index falls outside them, the result is
  // empty.
  if (upper >= library.fileBanks.size()) return stored;  // the banks were read again
  const std::vector<LibrarianPatch>& slots = library.fileBanks[upper]->patches;
  for (size_t slot = 0; slot < slots.size(); ++slot) {
    // A slot counts as unchanged only if its messages and name match the snapshot, so a category
    // change alone is not reported. Slots past the snapshot's length always count as changed.
    const bool same = slot < mBankAtStart.size() && slots[slot].messages == mBankAtStart[slot].messages &&
                      slots[slot].name == mBankAtStart[slot].name;
    if (!same) stored.emplace_back(static_cast<int>(slot), slots[slot]);
  }
  return stored;
}

// ---- What the window shows -------------------------------------------------------

namespace {
std::string textOf(IControl* control) {
  ITextControl* text = dynamic_cast<ITextControl*>(control);
  // A control that is not a text control reads as blank.
  if (!text) return "";
  KIT_String copy;
  text->GetTextCopy(&copy);
  return copy.Get();
}
}  // namespace

void ProtocolEditor::watch() {
  if (IGraphics* gui = GetGUI()) {
    IRECT area;
    // IsDirty is called for its effect on the controls; the area it fills is not used.
    gui->IsDirty(&area);
  }
  const std::string status = textOf(firstControlOf(kControlDisplayName));
  // Blank texts and repeats of the last text are skipped, so a line showing "A", "A", "", "B"
  // records A then B.
  if (!status.empty() && (mStatusTexts.empty() || mStatusTexts.back() != status))
    mStatusTexts.push_back(status);
  const bool shown = inside(this).progressIndicator && !inside(this).progressIndicator->IsHidden();
  // The first observation is always pushed; after that an entry is added only when the shown state
  // flips.
  if (mIndicator.empty() ? shown : mIndicator.back() != shown) mIndicator.push_back(shown);
}

void ProtocolEditor::watchEachPause() {
  sender().setSleepFunction([this](int ms) {
    pauseForWatcher();
    // The watcher sees the texts before the real sleep. A negative pause is clamped to zero.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(ms, 0)));
  });
}

std::vector<std::string> ProtocolEditor::statusTexts() {
  watch();
  return mStatusTexts;
}

std::vector<bool> ProtocolEditor::indicatorStates() {
  watch();
  return mIndicator;
}

void ProtocolEditor::clearStatus() {
  // The line is blanked and watched before the lists are cleared, so no earlier text is carried
  // into the new record.
  setDisplayText(kControlDisplayName, "");
  watch();
  mStatusTexts.clear();
  mIndicator.clear();
}

void ProtocolEditor::noteCategory() {
  const std::string shown = textOf(firstControlOf(kControlDisplayCategory));
  std::lock_guard<std::mutex> lock(mMutex);
  // This runs under mMutex because the hooks that call it may run on job threads.
  if (!shown.empty() && (mCategories.empty() || mCategories.back() != shown)) mCategories.push_back(shown);
}

std::vector<std::string> ProtocolEditor::categoriesShown() {
  watch();
  noteCategory();
  std::lock_guard<std::mutex> lock(mMutex);
  return mCategories;
}

std::string ProtocolEditor::categoryShownNow() {
  watch();
  return textOf(firstControlOf(kControlDisplayCategory));
}

// ---- Jobs ------------------------------------------------------------------------

bool ProtocolEditor::jobsRunning() {
  // The timed steps too: a sequence's steps post jobs after their pauses.
  return inside(this).midiManager->dataThread.isRunning() ||
         inside(this).midiManager->transportThread.isRunning() ||
         inside(this).midiManager->clockThread.isRunning() || inside(this).timedSteps.Busy();
}

void ProtocolEditor::pauseForWatcher() {
  std::unique_lock<std::mutex> lock(mWatchMutex);
  // Outside a join the pause returns at once. Otherwise it takes the next ticket, wakes the
  // watcher and blocks until mAnswered reaches that ticket or serving ends.
  if (!mServing) return;
  const unsigned long long ticket = ++mAsked;
  mWatchChanged.notify_all();
  mWatchChanged.wait(lock, [&] { return mAnswered >= ticket || !mServing; });
}

bool ProtocolEditor::postAndJoin(const SenderJob& job) {
  // The job is captured by reference. That holds because startAndJoin calls start before it
  // returns.
  return startAndJoin([this, &job] { return inside(this).midiManager->postJob(job); });
}

bool ProtocolEditor::startAndJoin(const std::function<bool()>& start) {
  {
    std::lock_guard<std::mutex> lock(mWatchMutex);
    // Serving starts before the post, so even a pause in the job's first step waits to be watched.
    mServing = true;
  }
  // When the post is refused, serving is cleared and any waiter released; nothing is joined.
  if (!start()) {
    {
      std::lock_guard<std::mutex> lock(mWatchMutex);
      mServing = false;
    }
    mWatchChanged.notify_all();
    return false;
  }
  joinAll();
  return true;
}

void ProtocolEditor::joinAll() {
  {
    std::lock_guard<std::mutex> lock(mWatchMutex);
    // This is set again because joinAll may be called directly, without startAndJoin.
    mServing = true;
  }
  for (;;) {
    // Running is sampled before the watch, so the loop ends only after one full watch pass that
    // began with no thread running.
    const bool running = jobsRunning();
    unsigned long long upTo = 0;
    {
      std::unique_lock<std::mutex> lock(mWatchMutex);
      // The wait gives up to a millisecond for a pause to ask. Every ticket asked so far is then
      // answered by the single watch() that follows.
      mWatchChanged.wait_for(lock, std::chrono::milliseconds(1), [&] { return mAsked > mAnswered; });
      upTo = mAsked;
    }
    watch();
    {
      std::lock_guard<std::mutex> lock(mWatchMutex);
      // A ticket is answered only after the watch, so a paused job resumes only once its texts
      // have been seen.
      mAnswered = upTo;
    }
    mWatchChanged.notify_all();
    if (!running) break;
  }
  {
    std::lock_guard<std::mutex> lock(mWatchMutex);
    mServing = false;
  }
  mWatchChanged.notify_all();
  // After serving ends, pending jobs finish and a last watch records the final state.
  inside(this).midiManager->waitForJobs();
  watch();
}
