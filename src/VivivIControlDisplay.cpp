// The value texts: after a parameter change the status line shows the name
// of the parameter that changed last, the value line its value in words
// followed by the raw value in brackets.
#include <cstdio>
#include <string>

#include "KIT/IModule/IParam.h"
#include "KIT/IModule/Truncate.h"
#include "src/UIConfigManager.h"
#include "src/VivivI.h"

namespace {

// Programs of the synthesizer's memory, 0 to 98.
constexpr int kLastProgram = 98;

// Parameters whose changes never reach the two lines: the displays
// themselves, the librarian's names, lists and triggers, the port choices.
bool neverDisplayed(int index) {
  switch (index) {
    case kPatchName:
    case kRefreshFolders:
    case kPatchRename:
    case kCategoryName:
    case kOverwriteBank:
    case kControlDisplayLibCategory:
    case kControlDisplayCategory:
    case kCategorySelection:
    case kOscillator1WaveTrigger:
    case kOscillator2WaveTrigger:
    case kOscillator3WaveTrigger:
    case kOscillator2KeytrackTrigger:
    case kOscillator2SyncTrigger:
    case kEditPage2Switch:
    case kDeviceOutSelection:
    case kDeviceInSelection:
    case kPatchUp:
    case kPatchDown:
    case kControlDisplayName:
    case kControlDisplayValue:
    case kControlDisplayCC:
    case kShowLibrarian:
    case kDiscardBankData:
    case kPatchSelectionListUpper:
    case kPatchSelectionListLower:
    case kLibUpperNextBank:
    case kLibUpperPreviousBank:
    case kLibLowerNextBank:
    case kLibLowerPreviousBank:
    case kMainTab:
    case kLibrarianArea:
    case kGlobalSettings:
      return true;
    default:
      return false;
  }
}

bool isTune(int index) {
  return index == kOscillator1Tune || index == kOscillator2Tune || index == kOscillator3Tune;
}

// "0" at centre, "-n" below it, "+n" above it; empty outside 0..top.
std::string signedFromCentre(int v, int centre, int top, int divisor) {
  if (v < 0 || v > top) return {};
  if (v == centre) return "0";
  const int offset = (v - centre) / divisor;  // truncated toward zero
  return v < centre ? std::to_string(offset) : "+" + std::to_string(offset);
}

std::string panningText(int v) {
  if (v == 127) return "RIGHT 100%";
  if (v == 64) return "< CENTER >";
  if (v == 0) return "LEFT 100%";
  if (v >= 1 && v <= 63) return "LEFT " + std::to_string(static_cast<int>((v - 64) * -1.55)) + "%";
  if (v >= 65 && v <= 126) return "RIGHT " + std::to_string(static_cast<int>((v - 64) * 1.55)) + "%";
  return {};
}

// The value list a parameter's text comes from, or null.
const char* valueListOf(int index) {
  switch (index) {
    case kFilterCutoffModSource:
    case kPitchModSource:
    case kModUnit1Source:
    case kModUnit2Source:
    case kModUnit3Source:
    case kModUnit4Source:
    case kCV2ModSource:
      return "modulationSources";
    case kModUnit1Destination:
    case kModUnit2Destination:
    case kModUnit3Destination:
    case kModUnit4Destination:
      return "modulationDestination";
    case kOscillator1Shape:
    case kOscillator3Shape:
      return "osc13Shape";
    case kOscillator2Shape:
      return "osc2Shape";
    case kLFO1Shape:
      return "lfo1Shape";
    case kPortamentoMode:
      return "portamentoMode";
    case kPitchBendScale:
      return "bendScale";
    case kArpOnOff:
      return "arpActiveMode";
    case kArpRange:
      return "arpOctaveRange";
    case kArpTempo:
      return "arpClockRange";
    case kArpClock:
      return "arpTempoValues";
    case kArpMode:
      return "arpModeList";
    case kGlobalMidiChannel:
      return "omniToSixteen";
    case kGlobalMasterTune:
      return "masterTune";
    case kGlobalControlX:
      return "controlX";
    default:
      return nullptr;
  }
}

// Entry v of the named list; empty for a list the description lacks or a v
// past its end. Read without creating a list: this runs on the MIDI input
// thread too.
std::string valueListEntry(const UIConfigManager* config, const char* list, int v) {
  if (!config || v < 0) return {};
  const auto found = config->valueLists.find(list);
  if (found == config->valueLists.end()) return {};
  const Values& values = found->second;
  return static_cast<size_t>(v) < values.size() ? values[static_cast<size_t>(v)] : std::string();
}

bool isOnOff(int index) {
  return (index >= kPartLock && index <= kSectionLockArp) || index == kOscillator2Keytrack ||
         index == kOscillator2Sync || index == kOverrideTempo;
}

// Centre 64, one step per value.
bool isCentred(int index) {
  switch (index) {
    case kEnvelope1Keytrack:
    case kEnvelope2Keytrack:
    case kFilterCutoffKeytrack:
    case kFilterCutoffEnv1Sens:
    case kFilterCutoffVeloSens:
    case kFilterCutoffModAmount:
    case kVolumeVeloSense:
    case kPitchModAmount:
    case kModUnit1Amount:
    case kModUnit2Amount:
    case kModUnit3Amount:
    case kModUnit4Amount:
    case kCV2ModAmount:
      return true;
    default:
      return false;
  }
}

// ---- The editor's own switches and buttons -----------------------------------

// A button that starts something: pressed (1) it writes its own lines,
// released (0) it leaves the lines as the action wrote them.
bool isActionButton(int index) {
  switch (index) {
    case kRequestTempData:
    case kPushArrangement:
    case kRandomize:
    case kDisplayAboutWindow:
    case kExitAboutWindow:
    case kViewMIDIFilterSettings:
    case kCancelDataRequest:
      return true;
    default:
      return false;
  }
}

bool isMidiFilter(int index) {
  return index >= kMIDIFilterDAWCCPassThrough && index <= kMIDIFilterHWSEPassThrough;
}

// The lines of a pressed action button (v not 0): status, value; output
// tells whether a MIDI output is open.
struct ActionLines {
  std::string status, value;
};
ActionLines actionButtonLines(bool output, int index, int v) {
  switch (index) {
    case kRequestTempData:
      return {"Request Sound", output ? "Asking the Varno for its sound..." : "Set MIDI I/O First!"};
    case kPushArrangement:
      return {"Send Sound", output ? "Sending the sound to the Varno..." : "Set MIDI I/O First!"};
    case kRandomize:
      return {"Randomise", ""};  // the randomiser writes its own lines
    case kDisplayAboutWindow:
      return {"About VivivI Editor", ""};
    case kViewMIDIFilterSettings:
      return {v == 1 ? "MIDI Filter Settings" : "", ""};
    case kCancelDataRequest:
      return {"Cancelling the data request...", ""};
    default:  // kExitAboutWindow: the card closes, nothing of it applies
      return {"", ""};
  }
}

}  // namespace

const char* ControlDisplay::statusNameOf(int index) {
  static const char* const kHostFilters[] = {
      "Host control changes", "Host program changes",  "Host notes", "Host poly pressure",
      "Host pitch bend",      "Host channel pressure", "Host SysEx"};
  static const char* const kVarnoFilters[] = {
      "Varno control changes", "Varno program changes",  "Varno notes", "Varno poly pressure",
      "Varno pitch bend",      "Varno channel pressure", "Varno SysEx"};
  if (index >= kMIDIFilterDAWCCPassThrough && index <= kMIDIFilterDAWSEPassThrough)
    return kHostFilters[index - kMIDIFilterDAWCCPassThrough];
  if (index >= kMIDIFilterHWCCPassThrough && index <= kMIDIFilterHWSEPassThrough)
    return kVarnoFilters[index - kMIDIFilterHWCCPassThrough];
  switch (index) {
    case kMIDIFilterTrackIncomingMIDI:
      return "Track incoming MIDI";
    case kMIDIFilterDirectToHardware:
      return "MIDI straight to the Varno";
    case kMIDIFilterToDAWBuffer:
      return "MIDI through the host";
    case kSendMIDIClockPointer:
      return "Song position to the Varno";
    case kSendMIDIClockInfo:
      return "MIDI clock to the Varno";
    default:
      return nullptr;
  }
}

std::string VivivI::getValueString(double value) { return ControlDisplay::getValueString(value); }

void ControlDisplay::controlDisplay(VivivI* plug, int index, double value, bool transport) {
  if (!plug || neverDisplayed(index)) return;
  if (!plug->flags.pluginReady) return;
  if (index == kPatchSearchString || index == kPatchSearch) return;
  if (index == kControlLibrary && !plug->flags.hostFilter[kFilterProgramChange]) return;
  IParam* param = plug->GetParam(index);
  if (!param) return;
  const std::string name = param->GetNameForHost();
  if (transport && name.empty()) return;
  const int v = TruncateToInt(value);
  if (isTune(index) && v % 2 != 0) return;

  if (isActionButton(index)) {
    // The overlay switch closes at 0; every other button is released there.
    if (v == 0 && index != kViewMIDIFilterSettings) return;
    const ActionLines lines = actionButtonLines(plug->flags.midiOutputOpen, index, v);
    plug->setDisplayText(kControlDisplayName, lines.status);
    plug->setDisplayText(kControlDisplayValue, lines.value);
    plug->setDisplayText(kControlDisplayCC, "");
    return;
  }
  const char* ownName = statusNameOf(index);
  plug->setDisplayText(kControlDisplayName, ownName ? ownName : name);
  bool alone = false;
  const std::string text = valueText(plug, index, v, &alone);
  plug->setDisplayText(kControlDisplayValue, alone ? text : text + " [" + std::to_string(v) + "]");
  // The CC line belonged to the last change; this one's mapping writes its own.
  plug->setDisplayText(kControlDisplayCC, "");
}

std::string ControlDisplay::valueText(VivivI* plug, int index, int v, bool* alone) {
  if (alone) *alone = false;
  if (index >= kOscillator1Semitone && index <= kOscillator3Semitone) return signedFromCentre(v, 48, 97, 1);
  if (isTune(index)) return signedFromCentre(v, 64, 127, 2);
  if (isCentred(index)) return signedFromCentre(v, 64, 127, 1);
  if (index == kPanning) return panningText(v);
  if (const char* list = valueListOf(index))
    return plug ? valueListEntry(plug->uiConfig.get(), list, v) : std::string();
  if (isOnOff(index)) return v == 1 ? "ON" : v == 0 ? "OFF" : "";
  if (index == kGlobalLocalControl) return v == 0 ? "DISABLED" : v == 1 ? "ALLOWED" : "";
  // Programs are numbered from 1, as the librarian and the header show them.
  if (index == kGlobalStartUpProgram) return v >= 0 && v <= kLastProgram ? std::to_string(v + 1) : "";
  if (alone) *alone = true;
  if (isMidiFilter(index)) return v == 1 ? "Passed on" : "Filtered out";
  // The editor's other two-state switches read as switches, not numbers.
  const IParam* param = plug && index >= kNumAutomatedParams ? plug->GetParam(index) : nullptr;
  if (param && param->GetMin() == 0.0 && param->GetMax() == 1.0 && (v == 0 || v == 1))
    return v ? "ON" : "OFF";
  return getValueString(v);
}

std::string ControlDisplay::getValueString(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}
