// MIDI output routing and the fixed message sequences the editor sends to the
// synthesizer: the start-up enquiry, all notes off, program and bank changes,
// the controller values a sound dump leaves out and the sound sent back after
// a program change. These run on their caller's thread (the host's main
// thread, the MIDI input thread or a worker) and take no lock. A sequence's
// pauses never sleep on the caller's thread, under the plug's lock or not,
// nor let go of the lock: every caller queues the rest of the sequence
// (afterPause).
#include <algorithm>
#include <memory>
#include <mutex>

#include "KIT/IModule/IGraphics.h"
#include "KIT/IModule/IParam.h"
#include "KIT/mutex.h"
#include "KIT/winl/winl-time.h"
#include "src/ControlAction.h"
#include "src/LibrarianPatch.h"
#include "src/MIDIMessageManager.h"
#include "src/MIDIMessageSender.h"
#include "src/MIDIMessageSysEx.h"
#include "src/UIConfigManager.h"
#include "src/VivivI.h"
#include "src/debugger.h"

namespace {

constexpr const char* kSetMidiFirst = "Set MIDI I/O First!";

// Status nibbles and controllers of the messages built here.
constexpr int kControlChangeStatus = 0xB0;
constexpr int kProgramChangeStatus = 0xC0;
constexpr int kBankSelectMsb = 0;
constexpr int kBankSelectLsb = 32;
constexpr int kBankSelectLsbValue = 64;
// The highest program number a program change carries.
constexpr int kHighestProgram = 99;

// The sound parameters whose controller values a sound dump does not carry,
// in the order they are sent.
constexpr int kMissingCCParams[] = {kOscillator1Shape, kOscillator2Shape, kOscillator3Shape, kOscillator2Sync,
                                    kOscillator2Keytrack};

// The switches under which the editor's sound may differ from the one the
// synthesizer loads with a program: the section locks (but the pitch
// modulation's and the portamento's) and the tempo override.
constexpr int kSoundKeepingSwitches[] = {
    kSectionLockVP,     kSectionLockOsc1, kSectionLockOsc2, kSectionLockOsc3, kSectionLockMixer,
    kSectionLockFilter, kSectionLockAmp,  kSectionLockEg1,  kSectionLockEg2,  kSectionLockLFO1,
    kSectionLockLFO2,   kSectionLockArp,  kOverrideTempo};

int dataByte(int value) { return std::clamp(value, 0, 127); }

}  // namespace

// ==== Routing ================================================================

int VivivI::deviceChannel() const {
  const IParam* channel = GetParam(kGlobalMidiChannel);
  const int c = channel ? static_cast<int>(channel->Value()) : 0;
  return c > 0 ? std::min(c - 1, 15) : 0;
}

void VivivI::lightActivityIndicator() {
  IGraphics* gui = GetGUI();
  if (!gui) return;
  // Only the first of several threads that find it dark lights it.
  int dark = 0;
  if (!flags.indicatorLit.compare_exchange_strong(dark, 1)) return;
  flags.indicatorLitTicks = GetTickCount();
  gui->SetParameterFromPlug(kMIDILed, 1.0, false);
}

void VivivI::MIDIOutRoutingSwitch(IMidiMsg* msg) {
  if (!msg) return;
  if (flags.routeMidiThroughAudioThread) {
    if (!midiQueue.Add(*msg)) log("PROCESSOR: MIDI queue full, message dropped");
  } else {
    sendMidiMsgAndLog(msg);
  }
}

void VivivI::sendMidiMsgAndLog(IMidiMsg* msg) {
  if (!msg) return;
  if (!flags.midiOutputOpen) {
    setDisplayText(kControlDisplayName, kSetMidiFirst);
    return;
  }
  // The lamp lights for bytes that went out through the port.
  if (SendMidiMsg(msg) && !flags.trackIncomingMidi && msg->Channel() == deviceChannel())
    lightActivityIndicator();
  IMidiMsg copy = *msg;
  copy.LogMsg();
}

void VivivI::checksumCheckAndSend(unsigned char* bytes, int count) {
  if (!bytes || count < 1) return;
  if (!flags.midiOutputOpen) {
    setDisplayText(kControlDisplayName, kSetMidiFirst);
    return;
  }
  if (count >= 71) {
    // The sum runs from the command byte (behind the device ID) to the byte
    // before the checksum.
    const bool framed = bytes[0] == 0xF0;
    const int first = framed ? 4 : 3;
    const int checksumAt = framed ? count - 2 : count - 1;
    unsigned sum = 0;
    for (int i = first; i < checksumAt; ++i) sum += bytes[i];
    bytes[checksumAt] = static_cast<unsigned char>(sum & 0x7F);
  }
  const bool sent = SendMidiSysex(bytes, count);
  if (sent && !flags.trackIncomingMidi && count >= 3 && bytes[1] == 0x3E && bytes[2] == 0x0B)
    lightActivityIndicator();
  DebuggerOutput::logSysExOutMessageByte(bytes, count);
}

// ==== Device messages ========================================================

void VivivI::sendSysExInitialization() {
  // A newly chosen output may lead to another Varno: its global settings
  // are known again once it answers the enquiry.
  flags.knownGlobalSettings = 0;
  if (!flags.midiOutputOpen || flags.transferHold) return;
  afterPause(0, [this] {
    if (!midiManager) return;
    SenderJob job;
    job.jobCode = kJobDeviceIdEnquiry;
    // Waits for a job under way (the enquiry of a port that went and came
    // back, a request): a Varno whose ports opened is asked who it is.
    midiManager->postOrWait(job);
  });
  afterPause(100, nullptr);
}

void VivivI::AllSoundsOff() {
  if (!flags.midiOutputOpen) return;
  IMidiMsg msg(0, static_cast<uint8_t>(kControlChangeStatus | deviceChannel()), IMidiMsg::kAllNotesOff, 0);
  MIDIOutRoutingSwitch(&msg);
}

int VivivI::programByte(int program) { return std::clamp(program, 0, kHighestProgram); }

void VivivI::SendProgramChangeCommand(int program, int) {
  if (!flags.midiOutputOpen) return;
  IMidiMsg msg(0, static_cast<uint8_t>(kProgramChangeStatus | deviceChannel()),
               static_cast<uint8_t>(programByte(program)), 0);
  sendThenPause(msg, getTimerValue());
}

bool VivivI::BankChangeMessage() {
  const IParam* patch = GetParam(kCurrentPatch);
  currentProgram = patch ? static_cast<int>(patch->Value()) : 0;
  partBank[0] = 0;
  partProgram[0] = currentProgram;
  const bool open = flags.midiOutputOpen;
  const uint8_t cc = static_cast<uint8_t>(kControlChangeStatus | deviceChannel());
  if (open) {
    afterPause(0, [this, cc] {
      IMidiMsg allOff(0, cc, IMidiMsg::kAllNotesOff, 0);
      MIDIOutRoutingSwitch(&allOff);
    });
  }
  // Without an output each of these shows why nothing went out; the pauses
  // keep the same pace either way.
  sendThenPause(IMidiMsg(0, cc, kBankSelectMsb, 0), 25);
  sendThenPause(IMidiMsg(0, cc, kBankSelectLsb, kBankSelectLsbValue), 25);
  sendThenPause(IMidiMsg(0, static_cast<uint8_t>(kProgramChangeStatus | deviceChannel()),
                         static_cast<uint8_t>(programByte(currentProgram)), 0),
                50);
  return open;
}

void VivivI::sendMissingCCValues() {
  for (int index : kMissingCCParams) {
    afterPause(0, [this, index] {
      const IParam* param = GetParam(index);
      const ControlAction* action = param ? param->GetControlAction() : nullptr;
      // A parameter without a mapped controller has nothing to send.
      if (!action || action->ccNumber < 0 || action->ccNumber > 127 || !flags.midiOutputOpen) return;
      // A sound job may be writing the parameters from its dump meanwhile:
      // they are read under the plug's lock (never held over the pause).
      int value = 0;
      {
        KIT_MutexLock lock(GetMutex());
        value = static_cast<int>(param->Value());
      }
      IMidiMsg msg(0, static_cast<uint8_t>(kControlChangeStatus | deviceChannel()),
                   static_cast<uint8_t>(action->ccNumber), static_cast<uint8_t>(dataByte(value)));
      MIDIOutRoutingSwitch(&msg);
    });
    afterPause(25, nullptr);
  }
  afterPause(0, [this] { OnParamChange(kMainTab); });
}

void VivivI::sendPartDataBackToHardware(int) {
  afterPause(flags.midiOutputOpen && !flags.transferHold ? 100 : 0, [this] {
    KIT_MutexLock lock(GetMutex());
    const bool differs =
        std::any_of(std::begin(kSoundKeepingSwitches), std::end(kSoundKeepingSwitches), [this](int index) {
          const IParam* param = GetParam(index);
          return param && param->Value() == 1.0;
        });
    if (!differs || !midiManager) return;
    SenderJob job;
    job.jobCode = kJobSendArrangement;
    job.storeToLibrarian = false;
    midiManager->postJob(job);  // dropped when the data thread is busy
  });
}

void VivivI::sendPatchAndPatternToDevice(int, bool, bool b, bool, bool) {
  flags.sendGlobalsWithSound = b;
  flags.transferHold = false;
}

void VivivI::sendPatchToDeviceFromLibrarian(int slot, int column) {
  // The patch as it is now, taken under the lock: a received sound may be
  // written into the bank meanwhile. The send may wait behind earlier steps
  // while the library changes.
  std::shared_ptr<LibrarianPatch> sent;
  int program = 0;
  {
    KIT_MutexLock lock(GetMutex());
    if (const IParam* current = GetParam(kCurrentPatch)) program = current->Int();
    const PatchList* bank = librarianBankOfColumn(column);
    // Slots past a short bank count as empty.
    if (!bank || slot < 0 || slot >= PatchFile::kSlots || slot >= static_cast<int>(bank->size())) return;
    const LibrarianPatch& patch = (*bank)[static_cast<size_t>(slot)];
    if (patch.messages.empty()) return;
    sent = std::make_shared<LibrarianPatch>(patch);
  }

  setLibrarianViewCurrentRow(slot);
  if (!flags.midiOutputOpen) return;

  // The sound goes to the edit buffer of the program the Varno plays (PROG):
  // a slot sent selects no program. Whoever selects one (PROG, a program
  // change) sets PROG first. The editor takes the sound as that program too,
  // not as the program number its record kept in a file.
  for (PatchSysexMessage& message : sent->messages)
    if (message.size() > VarnoSysEx::kProgramByte + 1 && message[1] == VarnoSysEx::kManufacturer)
      message[VarnoSysEx::kProgramByte] = VarnoSysEx::dataByte(program);
  std::shared_ptr<const LibrarianPatch> copy = sent;
  afterPause(0, [this, copy] {
    if (!midiManager) return;
    // The job reads the patch after its own pause: it gets a copy that stays
    // until the next send replaces it, which cannot happen while it runs.
    std::lock_guard<RankedMutex> lock(librarianSendMutex);
    SenderJob job;
    job.jobCode = kJobSendLibrarianPatch;
    if (!midiManager->dataThread.isRunning()) {
      librarianSendPatch = copy;
      job.librarianPatch = librarianSendPatch.get();
      midiManager->postJob(job);
    } else {
      midiManager->reportBusy(job);  // the copy a running send reads cannot wait for another
    }
  });
  afterPause(500, [this] { sendMissingCCValues(); });
}

// ==== Timing and tempo =======================================================

int VivivI::getTimerValue() {
  const IParam* timer = GetParam(kLibSyncTimer);
  int choice = -1;
  if (timer) {
    // The jobs read it on their own thread while a recall may write it.
    KIT_MutexLock lock(GetMutex());
    choice = static_cast<int>(timer->Value());
  }
  switch (choice) {
    case 0:
      return 200;
    case 1:
      return 300;
    case 2:
      return 400;
    case 3:
      return 500;
    default:
      return 100;
  }
}

void VivivI::afterPause(int milliseconds, std::function<void()> step) {
  // A step under way goes on with its own steps: at once while nothing it
  // (or anyone) queued waits before them.
  if (milliseconds <= 0 && timedSteps.OnStepThread() && !timedSteps.Waiting()) {
    if (step) step();
    return;
  }
  // Every other caller queues, with the lock or without: the pause is waited
  // on the steps' thread, never on the caller's (the MIDI input's, the
  // GUI's, a job's), and the step runs under the plug's lock in queued order.
  timedSteps.Queue(milliseconds, std::move(step));
}

bool VivivI::awaitPausedSteps(int timeoutMs) {
  if (timedSteps.OnStepThread()) return !timedSteps.Waiting();
  if (GetMutex()->GetDepth() >= 0) return false;  // the steps run under the lock held here
  return timedSteps.Drain(timeoutMs);
}

void VivivI::sendThenPause(const IMidiMsg& msg, int milliseconds) {
  afterPause(0, [this, copy = msg]() mutable { sendMidiMsgAndLog(&copy); });
  afterPause(milliseconds, nullptr);
}

int VivivI::getTempoValue() { return flags.hostTempo; }

std::string VivivI::getTempoValueText(int index) {
  if (!uiConfig || index < 0) return {};
  // Looked up without adding: the clock thread reads it while the main
  // thread may read other lists.
  const auto list = uiConfig->valueLists.find("tempoValues");
  if (list == uiConfig->valueLists.end() || index >= static_cast<int>(list->second.size())) return {};
  return list->second[static_cast<size_t>(index)];
}
