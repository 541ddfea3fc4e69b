// The user's change handler, VivivI::OnParamChange, and its table: every
// change takes one road (the status and value lines, then the parameter's
// layer group and MIDI mapping), and the table gives a parameter, or a range
// of them, a handler that runs before or after the lines and may end the
// road there. The handlers' longer steps are in VivivIParamChanges.cpp.
#include <algorithm>
#include <cstddef>
#include <iterator>

#include "KIT/IModule/ControlLayer.h"
#include "KIT/IModule/IParam.h"
#include "KIT/mutex.h"
#include "src/ControlAction.h"
#include "src/IPopupMenuControl.h"
#include "src/MIDIMessageManager.h"
#include "src/MIDIMessageSender.h"
#include "src/VivivI.h"
#include "src/VivivIChangeSteps.h"

namespace {

// Semitone values that sit on a whole octave light the oscillator's octave
// indicator: 0, 12, ... 96.
bool onWholeOctave(int semitone) { return semitone >= 0 && semitone <= 96 && semitone % 12 == 0; }

// A parameter change as its handler sees it: the value and v, the value
// truncated. A handler may replace both for the rest of the change's road.
struct Change {
  VivivI& plug;
  int index;
  double value;
  int v;
};

// What follows a handler: the rest of the change's road, or nothing.
enum class Then { kGoOn, kDone };

using Handler = Then (*)(Change&);

// ---- The handler table ---------------------------------------------------------
// Where on a change's road a handler runs: before the status and value lines
// are written, or after them (the layer group and the MIDI mapping come last).
enum class When { kBeforeLines, kAfterLines };

// The handler of one parameter, or of the parameters first to last.
struct HandlerRow {
  constexpr HandlerRow(int index, When when, Handler run) : HandlerRow(index, index, when, run) {}
  constexpr HandlerRow(int first, int last, When when, Handler run)
      : first(first), last(last), when(when), run(run) {}
  int first;
  int last;
  When when;
  Handler run;
};

constexpr When kBefore = When::kBeforeLines;
constexpr When kAfter = When::kAfterLines;

}  // namespace

// The handlers reach the plug-in's fields as members of its friend.
struct ParamChangeSteps::Handlers {
  // Handlers that only hand the change to one step: with the plug-in and v,
  // or with the plug-in alone, then end the road there or go on with it.
  template <void (*step)(VivivI&, int), Then then>
  static Then byValue(Change& c) {
    step(c.plug, c.v);
    return then;
  }
  template <void (*step)(VivivI&), Then then>
  static Then alone(Change& c) {
    step(c.plug);
    return then;
  }

  // -- Before the status and value lines --

  // The octave indicator of the oscillator (kOscillator1Semitone to 3).
  static Then onSemitone(Change& c) {
    c.plug.setParameterNoHandler(kOscillator1OctaveIndicator + c.index, onWholeOctave(c.v) ? 1 : 0);
    return Then::kGoOn;
  }

  // kOscillator2Shape and kOscillator2Sync.
  static Then onOscillator2Choice(Change& c) {
    // The indicators follow however the value was chosen (a light, a key),
    // on the sound page, the only one that shows them.
    if (paramInt(c.plug, kMainTab) == 2) {
      const bool shown = c.index == kOscillator2Shape ? c.v == 3 : c.v == 1;
      c.plug.switchLayer(
          c.index == kOscillator2Shape ? c.plug.crossModIndicatorLayer : c.plug.syncIndicatorLayer, !shown);
    }
    return Then::kGoOn;
  }

  static Then onArpOnOff(Change& c) {
    c.plug.setParameterNoHandler(kArpOnOffIndicator, c.v != 0 ? 1 : 0);
    return Then::kGoOn;
  }

  // The four bank buttons: a press steps; any other value takes the common road.
  static Then onBankButton(Change& c) {
    if (c.v != 1) return Then::kGoOn;
    stepBank(c.plug, c.index);
    return Then::kDone;
  }

  static Then onTempoInformation(Change& c) {
    // A tempo the host cannot mean counts as none.
    const double tempo = c.plug.GetTempo();
    c.plug.flags.hostTempo = (tempo > 0.0 && tempo < 10000.0) ? static_cast<int>(tempo) : 0;
    c.v = c.plug.flags.hostTempo;
    c.value = c.v;
    return Then::kGoOn;
  }

  // The triggers: a trigger at 0 does nothing at all, and a trigger never
  // takes the common road itself (its target does).
  template <int target, int last>
  static Then onCycleTrigger(Change& c) {
    if (c.v != 0) cycleTarget(c.plug, target, last);
    return Then::kDone;
  }

  // The second oscillator's wave and sync triggers: the target steps round and
  // its indicator shows on the last value; any other value brings the sound
  // page. Either way the target's own change follows.
  template <int target, int last, ControlLayer* VivivI::*indicator>
  static Then onIndicatorTrigger(Change& c) {
    if (c.v == 0) return Then::kDone;
    VivivI& plug = c.plug;
    const int next = nextInCycle(paramInt(plug, target), last);
    if (next == last) {
      plug.switchLayer(plug.*indicator, false);
    } else {
      plug.switchLayer(plug.*indicator, true);
      plug.setParameterNoHandler(target, next);
      TabSwitchFunctions::mainTabSwitch(&plug, kMainTab, 2, plug.tabContext);
    }
    plug.setParameterNoHandler(target, next);
    plug.OnParamChange(target);
    return Then::kDone;
  }

  static Then onArpSyncTrigger(Change& c) {
    if (c.v != 0) toggleArpSync(c.plug);
    return Then::kDone;
  }

  // -- After the status and value lines --

  static Then onArpTempo(Change& c) {
    // With the host's tempo in charge the tempo knob sends nothing.
    if (paramInt(c.plug, kOverrideTempo) != 0) return Then::kDone;
    c.plug.flags.lastArpTempoIndex = c.v;
    return Then::kGoOn;
  }

  static Then onOverrideTempo(Change& c) {
    c.plug.showArpTempoRule();
    return Then::kGoOn;
  }

  // kGlobalMidiChannel and kGlobalStartUpProgram to kGlobalDeviceID.
  static Then onGlobalSetting(Change& c) {
    userSetGlobal(c.plug, c.index, c.v);
    return Then::kGoOn;
  }

  static Then onGlobalLocalControl(Change& c) {
    c.plug.flags.localControl = c.v == 1;
    return Then::kGoOn;
  }

  // kPatchName and kCategoryName.
  static Then onNameEdited(Change& c) {
    VivivI& plug = c.plug;
    plug.flags.suppressGlobalsDump = true;
    if (plug.midiManager) plug.midiManager->libraryPatchRequest.requestActive = false;
    if (plug.flags.midiOutputOpen) postSoundSend(plug, false);
    return Then::kGoOn;
  }

  // The seven filters of each source: a pass-through of 1 clears the kind's
  // filter.
  static Then onHostFilter(Change& c) {
    c.plug.flags.hostFilter[static_cast<size_t>(c.index - kMIDIFilterDAWCCPassThrough)] = c.v != 1;
    return Then::kGoOn;
  }

  static Then onDeviceFilter(Change& c) {
    c.plug.flags.deviceFilter[static_cast<size_t>(c.index - kMIDIFilterHWCCPassThrough)] = c.v != 1;
    return Then::kGoOn;
  }

  static Then onTrackIncomingMidi(Change& c) {
    c.plug.flags.trackIncomingMidi = c.v == 1;
    return Then::kGoOn;
  }

  static Then onDirectToHardware(Change& c) {
    if (c.v == 1) {
      c.plug.setParameterNoHandler(kMIDIFilterToDAWBuffer, 0);
      c.plug.flags.routeMidiThroughAudioThread = false;
    }
    return Then::kGoOn;
  }

  static Then onToDAWBuffer(Change& c) {
    if (c.v == 1) {
      c.plug.setParameterNoHandler(kMIDIFilterDirectToHardware, 0);
      c.plug.flags.routeMidiThroughAudioThread = true;
    }
    return Then::kGoOn;
  }

  static Then onSendClockPointer(Change& c) {
    c.plug.flags.sendClockPointer = c.v == 1;
    return Then::kGoOn;
  }

  static Then onAdjustDAWOffset(Change& c) {
    c.plug.flags.audioRouteDelay = 2 * c.v + c.plug.GetBlockSize();
    return Then::kGoOn;
  }

  static Then onOverwriteBank(Change& c) {
    if (c.v == 1 && c.plug.getLibrarianViewColumn() == 0) {
      c.plug.flags.sendGlobalsWithSound = false;
      // The sound and the slot of the press, whenever the store runs.
      if (c.plug.midiManager) c.plug.midiManager->postSoundStore();
    }
    return Then::kGoOn;
  }

  static Then onViewMIDIFilterSettings(Change& c) {
    if (c.v == 1) {
      c.plug.switchLayer(c.plug.midiFilterSettingsLayer, false);
    } else {
      c.plug.switchLayer(c.plug.midiFilterSettingsLayer, true);
      flashProcessingIndicator(c.plug);
    }
    return Then::kGoOn;
  }

  static Then onDisplayAboutWindow(Change& c) {
    if (c.v != 0) c.plug.switchLayer(c.plug.aboutWindowLayer, false);
    return Then::kGoOn;
  }

  static Then onRandomize(Change& c) {
    if (c.v == 1 && paramInt(c.plug, kMainTab) > 0) randomize(c.plug);
    return Then::kDone;
  }

  // kPatchUp and kPatchDown.
  static Then onPatchStep(Change& c) {
    stepProgram(c.plug, c.index, c.v);
    return Then::kDone;
  }

  static Then onControlLibrary(Change& c) {
    c.plug.flags.librarianMode = c.v == 1;
    c.plug.updateBankAndProgramMenuNames(false);
    showLibraryModeLines(c.plug);
    return Then::kGoOn;
  }

  static Then onShowLibrarian(Change& c) {
    VivivI& plug = c.plug;
    const int tab = c.v >= 1 ? 1 : 2;
    plug.setParameterNoHandler(kMainTab, tab);
    plug.DisplayProcessingIndicator(true);
    TabSwitchFunctions::mainTabSwitch(&plug, kMainTab, tab, plug.tabContext);
    plug.DisplayProcessingIndicator(false);
    return Then::kGoOn;
  }

  static Then onPushArrangement(Change& c) {
    VivivI& plug = c.plug;
    if (c.v != 0) {
      plug.flags.suppressGlobalsDump = false;
      plug.flags.sendGlobalsWithSound = true;
      if (plug.midiManager) plug.midiManager->libraryPatchRequest.requestActive = false;
      if (plug.flags.midiOutputOpen) postSoundSend(plug, false);
    }
    return Then::kGoOn;
  }

  // The key sends nothing: its lines say what the discard did, and no word
  // about the MIDI ports takes their place.
  static Then onDiscardBankData(Change& c) {
    if (c.v == 1) discardBankData(c.plug);
    return Then::kDone;
  }

  static Then onExitAboutWindow(Change& c) {
    if (c.v != 0) {
      c.plug.switchLayer(c.plug.aboutWindowLayer, true);
      flashProcessingIndicator(c.plug);
    }
    return Then::kGoOn;
  }

  static Then onCancelDataRequest(Change& c) {
    MIDIMessageManager* manager = c.plug.midiManager.get();
    if (c.v == 1 && manager && manager->sender) manager->sender->cancelRequested = true;
    return Then::kDone;
  }

  static Then onRequestTempData(Change& c) {
    if (c.v == 0) return Then::kDone;
    // The lines were written by the control's display before this.
    if (MIDIMessageManager* manager = c.plug.midiManager.get()) manager->postCurrentSoundRequest();
    return Then::kGoOn;
  }

  static Then onMainTab(Change& c) {
    VivivI& plug = c.plug;
    if (c.v == 1)
      if (auto* menu = static_cast<BankEditPopupMenu*>(plug.librarianMenus[kMenuBankEdit]))
        menu->AddMenuItemsIn(&plug);
    TabSwitchFunctions::mainTabSwitch(&plug, kMainTab, c.v, plug.tabContext);
    plug.updateBankAndProgramMenuNames(false);
    // A bad file start-up found and not said yet is said once the page's
    // own words are written.
    if (c.v == 1 && !plug.pendingFileNotices.empty()) plug.afterPause(0, [&plug] { plug.sayFileNotice(); });
    return Then::kGoOn;
  }

  // In parameter order; a parameter without a row takes the common road alone.
  static constexpr HandlerRow kHandlers[] = {
      {kOscillator1Semitone, kOscillator3Semitone, kBefore, onSemitone},
      {kOscillator2Shape, kBefore, onOscillator2Choice},
      {kOscillator2Sync, kBefore, onOscillator2Choice},
      {kArpOnOff, kBefore, onArpOnOff},
      {kArpTempo, kAfter, onArpTempo},
      {kOverrideTempo, kAfter, onOverrideTempo},
      {kGlobalMidiChannel, kAfter, onGlobalSetting},
      {kGlobalLocalControl, kAfter, onGlobalLocalControl},
      {kPatchName, kAfter, onNameEdited},
      {kRefreshFolders, kAfter, alone<refreshFolders, Then::kGoOn>},
      {kPatchRename, kAfter, alone<renameSlot, Then::kGoOn>},
      {kMIDIFilterDAWCCPassThrough, kMIDIFilterDAWSEPassThrough, kAfter, onHostFilter},
      {kMIDIFilterHWCCPassThrough, kMIDIFilterHWSEPassThrough, kAfter, onDeviceFilter},
      {kMIDIFilterTrackIncomingMIDI, kAfter, onTrackIncomingMidi},
      {kMIDIFilterDirectToHardware, kAfter, onDirectToHardware},
      {kMIDIFilterToDAWBuffer, kAfter, onToDAWBuffer},
      {kSendMIDIClockPointer, kAfter, onSendClockPointer},
      {kSendMIDIClockInfo, kAfter, byValue<sendClockInfoSwitch, Then::kGoOn>},
      {kLibUpperNextBank, kLibLowerPreviousBank, kBefore, onBankButton},
      {kAdjustDAWOffset, kAfter, onAdjustDAWOffset},
      {kGlobalStartUpProgram, kGlobalDeviceID, kAfter, onGlobalSetting},
      {kCategoryName, kAfter, onNameEdited},
      {kTempoInformation, kBefore, onTempoInformation},
      {kOverwriteBank, kAfter, onOverwriteBank},
      {kCategorySelection, kAfter, byValue<selectCategories, Then::kGoOn>},
      {kOscillator1WaveTrigger, kBefore, onCycleTrigger<kOscillator1Shape, 2>},
      {kOscillator2WaveTrigger, kBefore,
       onIndicatorTrigger<kOscillator2Shape, 3, &VivivI::crossModIndicatorLayer>},
      {kOscillator3WaveTrigger, kBefore, onCycleTrigger<kOscillator3Shape, 2>},
      {kOscillator2KeytrackTrigger, kBefore, onCycleTrigger<kOscillator2Keytrack, 1>},
      {kOscillator2SyncTrigger, kBefore,
       onIndicatorTrigger<kOscillator2Sync, 1, &VivivI::syncIndicatorLayer>},
      {kLFO1ShapeTrigger, kBefore, onCycleTrigger<kLFO1Shape, 7>},
      {kEnvelope1TriggerTrigger, kBefore, onCycleTrigger<kEnvelope1Trigger, 3>},
      {kEnvelope2TriggerTrigger, kBefore, onCycleTrigger<kEnvelope2Trigger, 3>},
      {kEditPage2Switch, kAfter, byValue<editPage2, Then::kGoOn>},
      {kArpSyncTrigger, kBefore, onArpSyncTrigger},
      {kArpModeTrigger, kBefore, onCycleTrigger<kArpMode, 6>},
      {kArpOnOffIndicator, kBefore, byValue<pressArpKey, Then::kDone>},
      {kUserInterfaceSize, kBefore, byValue<changeInterfaceSize, Then::kDone>},
      {kPatchSearchString, kAfter, alone<searchFor, Then::kGoOn>},
      {kPatchSearch, kAfter, byValue<searchButton, Then::kGoOn>},
      {kViewMIDIFilterSettings, kAfter, onViewMIDIFilterSettings},
      {kDisplayAboutWindow, kAfter, onDisplayAboutWindow},
      {kFirstRunExit, kBefore, byValue<leaveFirstRun, Then::kDone>},
      {kRandomize, kAfter, onRandomize},
      {kDeviceOutSelection, kAfter, byValue<selectOutput, Then::kGoOn>},
      {kDeviceInSelection, kAfter, byValue<selectInput, Then::kGoOn>},
      {kPatchUp, kPatchDown, kAfter, onPatchStep},
      {kControlLibrary, kAfter, onControlLibrary},
      {kShowLibrarian, kAfter, onShowLibrarian},
      {kPushArrangement, kAfter, onPushArrangement},
      {kDiscardBankData, kAfter, onDiscardBankData},
      {kExitAboutWindow, kAfter, onExitAboutWindow},
      {kCancelDataRequest, kAfter, onCancelDataRequest},
      {kRequestTempData, kAfter, onRequestTempData},
      {kMainTab, kAfter, onMainTab},
      {kGlobalSettings, kAfter, byValue<showGlobalSettings, Then::kGoOn>},
  };
};

namespace {

constexpr bool inParameterOrder() {
  for (size_t i = 0; i < std::size(ParamChangeSteps::Handlers::kHandlers); ++i) {
    if (ParamChangeSteps::Handlers::kHandlers[i].first > ParamChangeSteps::Handlers::kHandlers[i].last)
      return false;
    if (i > 0 &&
        ParamChangeSteps::Handlers::kHandlers[i - 1].last >= ParamChangeSteps::Handlers::kHandlers[i].first)
      return false;
  }
  return true;
}
static_assert(inParameterOrder(), "the handler rows are in parameter order and never overlap");

// The row that handles the parameter, or null.
const HandlerRow* handlerOf(int index) {
  const HandlerRow* after = std::upper_bound(std::begin(ParamChangeSteps::Handlers::kHandlers),
                                             std::end(ParamChangeSteps::Handlers::kHandlers), index,
                                             [](int i, const HandlerRow& row) { return i < row.first; });
  if (after == std::begin(ParamChangeSteps::Handlers::kHandlers)) return nullptr;
  const HandlerRow* row = after - 1;
  return index <= row->last ? row : nullptr;
}

}  // namespace

void VivivI::OnParamChange(int index) {
  KIT_MutexLock lock(GetMutex());
  IParam* param = GetParam(index);
  if (!param) return;
  const double value = param->Value();
  Change change{*this, index, value, static_cast<int>(value)};
  ControlAction* action = param->GetControlAction();
  const HandlerRow* row = handlerOf(index);

  if (row && row->when == kBefore && row->run(change) == Then::kDone) return;
  // The common road: the status and value lines.
  if (GetGUI()) ControlDisplay::controlDisplay(this, index, change.value, flags.transportWasRunning);
  if (row && row->when == kAfter && row->run(change) == Then::kDone) return;

  // The tail: the layer group and the MIDI mapping.
  if (!action) return;
  switchLayerGroup(action->layerGroup, change.v);
  processControlAction(action, index, change.value);
}
