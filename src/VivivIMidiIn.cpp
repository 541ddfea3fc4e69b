// Incoming MIDI and SysEx from the synthesizer (the MIDI input's own thread,
// never the MIDI library's) and from the host (the host's threads): thin
// gates in front of the protocol's manager, which interprets what passes.
// The channel-message gate takes no lock; the SysEx gate holds the plug's
// lock while the manager handles the message (below). Also what the ports
// tell of their own accord: a server or a port gone, messages dropped.
#include "KIT/IModule/ControlLayer.h"
#include "KIT/IModule/IParam.h"
#include "KIT/mutex.h"
#include "src/ControlAction.h"
#include "src/MIDIMessageManager.h"
#include "src/MIDIMessageSender.h"
#include "src/VivivI.h"
#include "src/VivivIChangeSteps.h"

void VivivI::ProcessMidiMsg(IMidiMsg* msg, bool fromDevice) {
  if (!msg || !midiManager) return;
  // While a request waits for the Varno's sound, its channel messages wait
  // too: the sound replaces what they would move.
  if (flags.transferHold || midiManager->expected.soundAwaited()) return;
  // System messages (clock, start, stop and the rest) are not the editor's.
  if (msg->StatusMsg() == IMidiMsg::kNone) return;
  if (fromDevice)
    midiManager->ProcessMidiMsgFromDevice(msg);
  else
    midiManager->ProcessMidiMsgFromDAW(msg, 0);
}

void VivivI::ProcessSysEx(ISysEx* sysex, bool fromDevice) { receiveSysEx(sysex, fromDevice, false); }

void VivivI::feedOwnSysEx(ISysEx* sysex) { receiveSysEx(sysex, true, true); }

void VivivI::receiveSysEx(ISysEx* sysex, bool fromDevice, bool own) {
  if (!sysex || !sysex->mData || sysex->mSize < 1 || !midiManager) return;
  if (flags.transferHold) return;
  if (fromDevice ? flags.deviceFilter[kFilterSysEx] : flags.hostFilter[kFilterSysEx]) return;

  // The lamp follows the bytes that came in, from the MIDI input port or the
  // host: not the editor's own messages fed through the receive path. The
  // header is read only when the message has one.
  const uint8_t* bytes = sysex->mData;
  if (!own && flags.trackIncomingMidi && sysex->mSize >= 3 && bytes[1] == 0x3E && bytes[2] == 0x0B)
    lightActivityIndicator();

  // The receive path is fed by the MIDI input thread and, with a librarian
  // request armed, by the editor itself (a paste, a rename, an import, a
  // job): one feed at a time, so that a request armed for the editor's own
  // messages never takes the synthesizer's, and the request's patch is never
  // changed by two threads. The plug's lock, because the path takes it
  // anyway for every parameter it writes (a second lock would invert the
  // order); a feeder holds it over arming, feeding and ending its request.
  KIT_MutexLock lock(GetMutex());
  const bool ownBefore = midiManager->ownMessage;
  midiManager->ownMessage = own;
  midiManager->ProcessSysEx(sysex, fromDevice);
  midiManager->ownMessage = ownBefore;

  if (miniMixerLayer) miniMixerLayer->setControlsDirty();
  // The next change of an automated parameter is sent again, whatever the
  // dump set it to.
  for (int i = 0; i < NAutomatedParams(); ++i) {
    const IParam* param = GetParam(i);
    if (ControlAction* action = param ? param->GetControlAction() : nullptr) action->resetLastValue();
  }
  if (midiManager->slotStored) flags.responseReceived = true;
}

// ==== The ports chosen, messages dropped ======================================

namespace {

std::string portText(bool input) { return input ? "MIDI In" : "MIDI Out"; }

}  // namespace

void VivivI::followMidiPort(bool input) {
  KIT_MutexLock lock(GetMutex());
  ShowExternalMIDIPorts(input ? kDeviceInSelection : kDeviceOutSelection, input);
  const MidiPortStatus out = ExternalMIDIOutStatus();
  const bool open = out.state == EMidiPortState::kOpen;
  if (!input) {
    if (!open) {
      // Nothing leaves: the running clock stops, and no greeting is owed.
      if (midiManager && midiManager->sender) midiManager->sender->resetContinuousClock(true);
      greetingOwed = false;
      return;
    }
    // A port opened anew (chosen, restored, or back after it went away)
    // owes the Varno there a greeting.
    if (out.openings != outputOpeningsSeen) greetingOwed = true;
    outputOpeningsSeen = out.openings;
  }
  if (!greetingOwed || !open) return;
  // The Varno answers on the input: one chosen but not open yet (a
  // device's ports appear one by one) is waited for a moment.
  const MidiPortStatus in = ExternalMIDIInStatus();
  if (!in.name.empty() && in.state != EMidiPortState::kOpen) {
    afterPause(kGreetingWaitMs, [this] {
      if (greetingOwed && flags.midiOutputOpen) greetVarno();
    });
    return;
  }
  greetVarno();
}

// The sound a restore recalled, or the sound as it stands to an output
// open again (what changed while it was away reaches the Varno), or the
// question who the Varno is.
void VivivI::greetVarno() {
  greetingOwed = false;
  const bool again = outputGreeted;
  outputGreeted = true;
  if (recallSendPending || again) {
    recallSendPending = false;
    sendRecalledSound();
  } else {
    sendSysExInitialization();
  }
}

void VivivI::followMidiServer() {
  KIT_MutexLock lock(GetMutex());
  const EMidiServer server = MidiServerState();
  const EMidiServer was = serverShown;
  if (server == was) return;
  serverShown = server;
  const bool outChosen = !ExternalMIDIOutStatus().name.empty();
  const bool chosen = outChosen || !ExternalMIDIInStatus().name.empty();
  switch (server) {
    case EMidiServer::kNotAnswering:
      log("MIDI: the MIDI server does not answer; the ports open once it does");
      // Over the ports that wait for it, named.
      if (chosen)
        ParamChangeSteps::showPortState(*this, !outChosen);
      else
        showActionLines("JACK server not answering");
      break;
    case EMidiServer::kFull:
      log("MIDI: the MIDI server is full; the ports are read once it has room");
      // The ports chosen say so themselves (their news follows).
      if (!chosen) showActionLines("JACK server full", "MIDI ports listed once it has room");
      break;
    case EMidiServer::kRunning:
      // Answering again, or room again: the lines of the ports (the news of
      // ports that open follows).
      if (was == EMidiServer::kNotAnswering || was == EMidiServer::kFull) {
        log("MIDI: the MIDI server answers");
        ParamChangeSteps::showPortState(*this, false);
      }
      break;
    default:
      break;
  }
}

void VivivI::OnExternalMIDIPortEvent(EMidiPortEvent event, const std::string& detail) {
  // While the editor is made or goes, the ports are left to the window's
  // making (which lists them) and to the end.
  if (!flags.pluginReady) return;
  switch (event) {
    case kMidiServerGone:
      log("MIDI: the MIDI server went away; the ports open again once it runs");
      showActionLines("MIDI server stopped", "Ports open again once it runs");
      break;
    case kMidiPortsListed: {
      KIT_MutexLock lock(GetMutex());
      ShowExternalMIDIPorts(kDeviceInSelection, true);
      ShowExternalMIDIPorts(kDeviceOutSelection, false);
      break;
    }
    case kMidiServerState:
      followMidiServer();
      break;
    case kMidiInPortState:
    case kMidiOutPortState: {
      const bool input = event == kMidiInPortState;
      const MidiPortStatus status = input ? ExternalMIDIInStatus() : ExternalMIDIOutStatus();
      // Told once for each change, in the words of its state.
      switch (status.state) {
        case EMidiPortState::kLost:
          log("MIDI: " + portText(input) + " port " + detail + " went away; it opens again once it is back");
          break;
        case EMidiPortState::kMissing:
          log("MIDI: no " + portText(input) + " port " + detail + "; it opens once it appears");
          break;
        case EMidiPortState::kFailed:
          log("MIDI: " + portText(input) + " port " + detail + " could not be opened" +
              (status.server == EMidiServer::kFull           ? " (the MIDI server is full)"
               : status.server == EMidiServer::kNotAnswering ? " (the MIDI server does not answer)"
                                                             : "") +
              "; it is tried again");
          break;
        case EMidiPortState::kOpen:
          log("MIDI: " + portText(input) + " port " + detail + " is open");
          break;
        default:
          break;
      }
      KIT_MutexLock lock(GetMutex());
      followMidiPort(input);
      ParamChangeSteps::showPortState(*this, input);
      break;
    }
    case kMidiInDropped:
      log("MIDI: " + detail + " incoming messages dropped: they came faster than the editor could take them");
      setStatusText("MIDI In: " + detail + " messages dropped!");
      break;
    case kMidiOutDropped:
      log("MIDI: " + detail + " outgoing messages could not be sent");
      setStatusText("MIDI Out: " + detail + " messages lost!");
      break;
    case kMidiInTooBig:
      log("MIDI: an incoming SysEx of " + detail + " bytes was dropped: it is too big for the editor");
      setStatusText("MIDI In: SysEx too big!");
      break;
  }
}
