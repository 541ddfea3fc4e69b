#include <iterator>
#include <string>
#include <vector>

#include "KIT/IModule/ControlLayer.h"
#include "KIT/IModule/IControl.h"
#include "KIT/IModule/IGraphics.h"
#include "KIT/IModule/IParam.h"
#include "KIT/mutex.h"
#include "KIT/winl/winl-time.h"
#include "src/ChunkText.h"
#include "src/LibrarianPatch.h"
#include "src/LibrarianViewControl.h"
#include "src/MIDIMessageManager.h"
#include "src/MIDIMessageSender.h"
#include "src/MIDIMessageSysEx.h"
#include "src/PatchLibrarian.h"
#include "src/PatchManager.h"
#include "src/ValueDisplays.h"
#include "src/VivivI.h"
#include "src/VivivIChangeSteps.h"

// ==== TabSwitchFunctions =====================================================

namespace {

double tabParam(const VivivI* plug, int index) {
  const IParam* param = plug->GetParam(index);
  return param ? param->Value() : 0.0;
}

std::string tabDisplayText(const VivivI* plug, int index) {
  const IParam* param = plug->GetParam(index);
  const char* text = param ? param->GetDisplayText(0) : nullptr;
  return text ? text : "";
}

// Shows the sub-layer of layer whose id is zone and hides the others; the
// zone id is what showing the layer shows again.
void selectChild(ControlLayer* layer, int zone) {
  if (!layer) return;
  layer->zoneId = zone;
  for (int i = 0; i < layer->subLayers.GetSize(); ++i) {
    ControlLayer* child = layer->subLayers.Get(i);
    VivivI::hideLayer(child, child->id != zone);
  }
}

void grayOut(IControl* control, bool gray) {
  if (control) control->GrayOut(gray);
}

}  // namespace

// The librarian's page: its menus by the edited bank's state and the lower
// list's mode, and the category of the selected slot.
void TabSwitchFunctions::openLibrarianTab(VivivI* plug) {
  const auto& menus = plug->librarianMenuLayers;
  plug->DisplayProcessingIndicator(true);
  VivivI::hideLayer(plug->miniMixerLayer, true);
  VivivI::hideLayer(menus[kMenuBankEdit], false);
  VivivI::hideLayer(plug->saveChangesLayer, false);
  if (static_cast<int>(tabParam(plug, kBankEditUnsaved)) == 0)
    VivivI::hideLayer(menus[kMenuLeftPatch], false);
  else
    VivivI::hideLayer(plug->discardChangesLayer, false);
  VivivI::hideLayer(plug->categoryLimitLayer, false);
  if (plug->flags.lowerShowsCategories) {
    VivivI::hideLayer(menus[kMenuRightCategory], false);
  } else if (plug->flags.lowerShowsSearch) {
    VivivI::hideLayer(plug->categoryLimitLayer, true);
    VivivI::hideLayer(plug->searchFieldLayer, false);
    VivivI::hideLayer(menus[kMenuRightSearch], false);
  } else {
    VivivI::hideLayer(menus[kMenuRightPatch], false);
  }
  if (plug->librarianView) plug->librarianView->showSelectedCategory();
  plug->DisplayProcessingIndicator(false);
}

// The sound editor's page: octave, sync and cross-modulation indicators and
// the envelopes or the arpeggiator.
void TabSwitchFunctions::openSoundTab(VivivI* plug) {
  for (int osc = 0; osc < 3; ++osc) {
    const int semitone = static_cast<int>(tabParam(plug, kOscillator1Semitone + osc));
    const bool octave = semitone >= 0 && semitone <= 96 && semitone % 12 == 0;
    plug->setParameterNoHandler(kOscillator1OctaveIndicator + osc, octave ? 1 : 0);
  }
  if (static_cast<int>(tabParam(plug, kOscillator2Sync)) == 1)
    VivivI::hideLayer(plug->syncIndicatorLayer, false);
  if (static_cast<int>(tabParam(plug, kOscillator2Shape)) == 3)
    VivivI::hideLayer(plug->crossModIndicatorLayer, false);
  plug->showArpTempoRule();
  if (static_cast<int>(tabParam(plug, kEditPage2Switch)) == 0) {
    VivivI::hideLayer(plug->envelopesLayer, false);
    VivivI::hideLayer(plug->arpeggiatorLayer, true);
    VivivI::hideLayer(plug->arpTempoKnobLayer, true);
    VivivI::hideLayer(plug->arpTempoSyncLayer, true);
  } else {
    const bool synced = static_cast<int>(tabParam(plug, kArpSyncIndicator)) == 1;
    VivivI::hideLayer(plug->envelopesLayer, true);
    VivivI::hideLayer(plug->arpeggiatorLayer, false);
    VivivI::hideLayer(plug->arpTempoKnobLayer, synced);
    VivivI::hideLayer(plug->arpTempoSyncLayer, !synced);
  }
}

void TabSwitchFunctions::mainTabSwitch(VivivI* plug, int index, int tab, int context) {
  if (!plug) return;
  // Layers and controls change on the GUI thread only: a switch asked for on
  // the MIDI input thread or a worker runs there at the GUI's next tick,
  // under the plug-in's lock like every other caller.
  IGraphics* gui = plug->GetGUI();
  if (gui && !gui->IsGUIThread()) {
    // A page chosen in between (the page parameter changed) has switched
    // itself and wins over this older request.
    const int chosen = static_cast<int>(tabParam(plug, kMainTab));
    gui->RunOnGUIThread([plug, index, tab, context, chosen] {
      KIT_MutexLock lock(plug->GetMutex());
      if (static_cast<int>(tabParam(plug, kMainTab)) != chosen) return;
      mainTabSwitch(plug, index, tab, context);
    });
    return;
  }

  // Every page and overlay back to a known state.
  plug->flags.shownPage = tab;
  // LIBRARIAN is lit while the librarian page shows, however it came to
  // show (a restore, the Varno's page keys), so that its next press leaves it.
  plug->setParameterNoHandler(kShowLibrarian, tab == 1 ? 1.0 : 0.0);
  selectChild(plug->rootLayer, tab);
  VivivI::hideLayer(plug->miniMixerLayer, tab == 0);
  for (ELibrarianMenu menu :
       {kMenuLeftPatch, kMenuRightPatch, kMenuRightSearch, kMenuBankEdit, kMenuRightCategory})
    VivivI::hideLayer(plug->librarianMenuLayers[menu], true);
  grayOut(plug->randomizeControl, false);
  VivivI::hideLayer(plug->discardChangesLayer, true);
  plug->displayPatchName(tabDisplayText(plug, kPatchName));
  for (ControlLayer* layer :
       {plug->syncIndicatorLayer, plug->crossModIndicatorLayer, plug->arpTempoKnobLayer,
        plug->arpTempoSyncLayer, plug->arpeggiatorLayer, plug->envelopesLayer, plug->categoryLimitLayer})
    VivivI::hideLayer(layer, true);
  plug->displayCategoryName(tabDisplayText(plug, kCategoryName));
  VivivI::hideLayer(plug->aboutWindowLayer, true);
  grayOut(plug->controlLibraryControl, false);
  grayOut(plug->showLibrarianControl, false);
  VivivI::hideLayer(plug->searchFieldLayer, true);
  VivivI::hideLayer(plug->saveChangesLayer, true);

  if (tab <= 0) return;
  // The page shown above opens on its first zone.
  if (ControlLayer* root = plug->rootLayer) {
    for (int i = 0; i < root->subLayers.GetSize(); ++i) {
      ControlLayer* page = root->subLayers.Get(i);
      if (page->id == tab) selectChild(page, 0);
    }
  }
  if (tab == 1) {
    // Dragging patches is possible from the first visit of the page on.
    if (plug->librarianView) plug->librarianView->dragEnabled = true;
    openLibrarianTab(plug);
  } else if (tab == 2)
    openSoundTab(plug);
}

// ---- end of TabSwitchFunctions ----

// ==== The host state chunk ===================================================
// Version word, the automated parameters (none), in the full form the
// patch-manager block and the four selection values, then the parameters
// before kTempoInformation (0 to 136) as doubles; in the full form, behind
// them, the unsaved edits of the edited bank when there are any
// (VivivILibrarianKeep.cpp), then the view when it is not a fresh editor's
// (below). Host byte order throughout, but for the block's markers and
// snapshot length. tests/resources/project-state.chunk is a project written
// before: it must still open, and be written as it was.

namespace {

constexpr int32_t kStateVersion = 0x01000000;
// Projects keep the parameters before kTempoInformation, by number: the
// numbers of these parameters are the stored layout and never change.
constexpr int kFirstUnsavedParam = kTempoInformation;
// The kept parameters in stored order (130 has no name). The build stops
// when a kept parameter's number moves or one is added or removed: a
// project saved before would give its values to other parameters.
// clang-format off
constexpr int kStoredParamOrder[] = {
    kOscillator1Semitone, kOscillator2Semitone, kOscillator3Semitone, kOscillator1Tune, kOscillator2Tune,
    kOscillator3Tune, kOscillator1Shape, kOscillator2Shape, kOscillator3Shape, kOscillator1Level,
    kOscillator2Level, kOscillator3Level, kNoiseLevel, kExternalSignalLevel, kOscillator1Pulsewidth,
    kOscillator2Pulsewidth, kEnvelope1Attack, kEnvelope1Decay, kEnvelope1Sustain, kEnvelope1Release,
    kPanning, kMainVolume, kPortamento, kBreathControl, kModWheel, kEnvelope2Attack, kEnvelope2Decay,
    kEnvelope2Sustain, kEnvelope2Release, kLFO1Speed, kLFO1Shape, kLFO2Speed, kLFO2Delay, kEnvelope1Keytrack,
    kEnvelope1Trigger, kEnvelope2Keytrack, kEnvelope2Trigger, kOscillator2Keytrack, kOscillator2Sync,
    kFilterCutoff, kFilterCutoffKeytrack, kFilterCutoffEnv1Sens, kFilterCutoffVeloSens,
    kFilterCutoffModSource, kFilterCutoffModAmount, kFilterResonance, kVolume, kVolumeVeloSense,
    kPitchModSource, kPitchModAmount, kPortamentoMode, kPitchBendScale, kSustainSwitch, kArpOnOff, kArpRange,
    kArpTempo, kArpClock, kArpMode, kModUnit1Source, kModUnit1Amount, kModUnit1Destination, kModUnit2Source,
    kModUnit2Amount, kModUnit2Destination, kModUnit3Source, kModUnit3Amount, kModUnit3Destination,
    kModUnit4Source, kModUnit4Amount, kModUnit4Destination, kCV2ModAmount, kCV2ModSource, kPatchFileDialog,
    kOverrideTempo, kGlobalMidiChannel, kGlobalLocalControl, kBankSelection, kPatchSelection, kPatchName,
    kPatchNameView, kRefreshFolders, kLibSyncTimer, kPartLock, kSectionLockOsc1, kSectionLockOsc2,
    kSectionLockOsc3, kSectionLockMixer, kSectionLockPitchMod, kSectionLockPorta, kSectionLockFilter,
    kSectionLockEg1, kSectionLockEg2, kSectionLockAmp, kSectionLockLFO1, kSectionLockLFO2, kSectionLockVP,
    kSectionLockArp, kPatchRename, kMIDILed, kMIDIFilterDAWCCPassThrough, kMIDIFilterDAWPCPassThrough,
    kMIDIFilterDAWNotePassThrough, kMIDIFilterDAWPPPassThrough, kMIDIFilterDAWPAPassThrough,
    kMIDIFilterDAWCAPassThrough, kMIDIFilterDAWSEPassThrough, kMIDIFilterHWCCPassThrough,
    kMIDIFilterHWPCPassThrough, kMIDIFilterHWNotePassThrough, kMIDIFilterHWPPPassThrough,
    kMIDIFilterHWPAPassThrough, kMIDIFilterHWCAPassThrough, kMIDIFilterHWSEPassThrough,
    kMIDIFilterTrackIncomingMIDI, kMIDIFilterDirectToHardware, kMIDIFilterToDAWBuffer, kSendMIDIClockPointer,
    kSendMIDIClockInfo, kLibUpperNextBank, kLibUpperPreviousBank, kLibLowerNextBank, kLibLowerPreviousBank,
    kBankEditUnsaved, kCurrentOpenPatternBankL, kCurrentOpenPatchBankL, kCurrentOpenPerfBankL,
    kCurrentOpenPatternBankR, kCurrentOpenPatchBankR, kCurrentOpenPerfBankR, kAdjustDAWOffset, 130,
    kGlobalStartUpProgram, kGlobalMasterTune, kGlobalControlX, kGlobalDeviceID, kCurrentPatch, kCategoryName};
// clang-format on
constexpr int firstMovedStoredParam() {
  for (int position = 0; position < static_cast<int>(std::size(kStoredParamOrder)); ++position)
    if (kStoredParamOrder[position] != position) return position;
  return -1;
}
static_assert(std::size(kStoredParamOrder) == kFirstUnsavedParam,
              "the parameters kept in a project changed in number");
static_assert(firstMovedStoredParam() < 0, "a parameter kept in a project changed its number");
constexpr size_t kInputNameSlot = 3;
constexpr size_t kOutputNameSlot = 4;

// The display text of a selection parameter for its current value.
std::string selectionText(VivivI* plug, int index) {
  const IParam* param = plug->GetParam(index);
  if (!param) return "";
  const char* text = param->GetDisplayText(param->Int());
  return text ? text : "";
}

// A stored port name that names a port: not the text of selection 0 ("OFF")
// nor what an empty text is written as.
bool namesAPort(const std::string& name) { return !name.empty() && name != "OFF" && name != "Set Name"; }

// The name a port was chosen by, missing or lost as it may be: what a
// project keeps.
std::string chosenPort(const MidiPortStatus& status) { return status.name.empty() ? "OFF" : status.name; }

// The view: the page, then the edited bank's folder and file names, 1 when
// the source list shows the categories (else 0), and the source bank's
// folder and file names. Texts as the chunk's strings. A view as a fresh
// editor opens it (the sound page, both lists on their first file bank) is
// not written, so that such a state is written as it always was; a chunk
// without the block opens on the sound page with the banks as they are.
constexpr const char* kViewTag = "VivivI view 1";
constexpr int kSoundPage = 2;

// The index of the bank of these names in banks; -1 when none.
int bankNamed(const std::vector<PatchFile*>& banks, const std::string& folder, const std::string& file) {
  for (size_t i = 0; i < banks.size(); ++i)
    if (banks[i] && banks[i]->folderName == folder && banks[i]->fileName == file) return static_cast<int>(i);
  return -1;
}

}  // namespace

void VivivI::putView(ByteChunk* chunk) {
  const int page = static_cast<int>(tabParam(this, kMainTab));
  const PatchLibrarian* library = patchLibrarian.get();
  if (!chunk || !library) return;
  const bool categories = flags.lowerShowsCategories;
  if (page == kSoundPage && !categories && !flags.lowerShowsSearch && library->upperBankIndex == 0 &&
      library->lowerBankIndex == 0)
    return;
  chunk->PutStr(kViewTag);
  chunk->PutInt32(page);
  for (const bool upper : {true, false}) {
    const PatchFile* bank = ParamChangeSteps::shownBank(*this, upper);
    if (!upper) chunk->PutInt32(categories ? 1 : 0);
    chunk->PutStr(bank ? bank->folderName.c_str() : "");
    chunk->PutStr(bank ? bank->fileName.c_str() : "");
  }
}

int VivivI::recallView(ByteChunk* chunk, int pos) {
  std::string tag, editedFolder, editedFile, sourceFolder, sourceFile;
  int32_t page = kSoundPage, categories = 0;
  int at = pos;
  const bool tagged = chunk && pos >= 0 && ReadChunkText(*chunk, at, &tag) && tag == kViewTag;
  const bool whole = tagged && (at = chunk->GetInt32(&page, at)) >= 0 &&
                     ReadChunkText(*chunk, at, &editedFolder) && ReadChunkText(*chunk, at, &editedFile) &&
                     (at = chunk->GetInt32(&categories, at)) >= 0 &&
                     ReadChunkText(*chunk, at, &sourceFolder) && ReadChunkText(*chunk, at, &sourceFile);
  if (!whole) {
    // A damaged view stops the read short of the state: it fails.
    if (tagged) log("PROJECT RECALL: the view is damaged; the sound page shows");
    TabSwitchFunctions::mainTabSwitch(this, kMainTab, kSoundPage, tabContext);
    return tagged ? -1 : pos;
  }
  if (PatchLibrarian* library = patchLibrarian.get()) {
    // Unsaved edits brought their bank back already.
    if (static_cast<int>(tabParam(this, kBankEditUnsaved)) == 0) {
      const int edited = bankNamed(library->fileBanks, editedFolder, editedFile);
      if (edited >= 0)
        ParamChangeSteps::selectBank(*this, true, edited);
      else
        log("PROJECT RECALL: edited bank " + editedFile + " is no longer in the library");
    }
    if ((categories == 1) != flags.lowerShowsCategories) {
      setParameterNoHandler(kCategorySelection, categories == 1 ? 1.0 : 0.0);
      OnParamChange(kCategorySelection);
    }
    const int source = bankNamed(ParamChangeSteps::columnBanks(*this, false), sourceFolder, sourceFile);
    if (source >= 0)
      ParamChangeSteps::selectBank(*this, false, source);
    else
      log("PROJECT RECALL: source bank " + sourceFile + " is no longer in the library");
  }
  const IParam* tab = GetParam(kMainTab);
  if (!tab || page < tab->GetMin() || page > tab->GetMax()) page = kSoundPage;
  setParameterNoHandler(kMainTab, page);
  OnParamChange(kMainTab);
  return at;
}

void VivivI::OnHostNotice(const std::string& status, const std::string& detail) {
  log("HOST: " + status + (detail.empty() ? "" : " " + detail));
  const bool stood = startNoticeStands;
  showActionLines(status, detail);
  // The bad file said as start-up ended is said again when the librarian
  // page shows.
  if (stood) pendingFileNotices.insert(pendingFileNotices.begin(), shownStartNotice);
}

bool VivivI::SerializeState(ByteChunk* chunk) { return SerializeState2(chunk, true); }

int VivivI::UnserializeState(ByteChunk* chunk, int startPos) {
  return UnserializeState2(chunk, startPos, true);
}

bool VivivI::SerializeState2(ByteChunk* chunk, bool full) {
  if (!chunk) return false;
  chunk->PutInt32(kStateVersion);
  SerializeParams(chunk);
  if (full) {
    if (patchManager) {
      patchManager->names[kInputNameSlot] = chosenPort(ExternalMIDIInStatus());
      setLibrarianViewDirty();
      patchManager->names[kOutputNameSlot] = chosenPort(ExternalMIDIOutStatus());
      setLibrarianViewDirty();
      patchManager->saveAllToChunk(chunk);
    }
    for (int index : {kDeviceInSelection, kDeviceOutSelection, kBankSelection, kPatchSelection}) {
      const IParam* param = GetParam(index);
      chunk->PutDouble(param ? param->GetNormalized() : 0.0);
    }
  }
  SerializeNonAutomatedParams(chunk, kFirstUnsavedParam - NAutomatedParams());
  if (full) {
    putUnsavedBank(chunk);
    putView(chunk);
    putUnsavedBankFile(chunk);
  }
  return true;
}

int VivivI::UnserializeState2(ByteChunk* chunk, int startPos, bool full) {
  if (!chunk || startPos < 0 || chunk->Size() - startPos < 4) return -1;
  int pos = startPos + 4;
  pos = UnserializeParams(chunk, pos);
  if (pos < 0) return -1;
  // Whether the recalled sound goes out at the recall's end: to the
  // output open then (a full recall sends it to one it chose later, once
  // that opens).
  bool sendSound = flags.midiOutputOpen;

  if (full) {
    if (!patchManager) return -1;
    // A damaged block leaves the snapshot and names as they were and ends the
    // recall here: no port is reopened and nothing is sent.
    const Patch before = *patchManager;
    pos = patchManager->loadAllFromChunk(chunk, pos);
    if (pos < 0 || chunk->Size() - pos < 4 * 8) {
      static_cast<Patch&>(*patchManager) = before;
      log("PROJECT RECALL: damaged state, the previous state is kept");
      return -1;
    }
    pos += 2 * 8;  // the port selections: the names decide

    // The ports are chosen again by the stored names and open on the ports'
    // own thread, which tells of each (a port not there is named missing
    // and opens once it appears): the recall waits for none.
    const std::string inName = patchManager->names[kInputNameSlot];
    const std::string outName = patchManager->names[kOutputNameSlot];
    log("PROJECT RECALL: MIDI In device stored " + inName);
    log("PROJECT RECALL: MIDI Out device stored " + outName);
    ChooseExternalMIDIIn(namesAPort(inName) ? inName : "");
    const bool outOpen = ChooseExternalMIDIOut(namesAPort(outName) ? outName : "");
    followMidiPort(true);
    // The recalled sound goes to the output the project names once it
    // opens; at once to one open already.
    recallSendPending = namesAPort(outName) && !outOpen;
    outputGreeted = outOpen;  // the sound goes there at the recall's end
    followMidiPort(false);
    sendSound = outOpen;
    double bank = 0.0, patch = 0.0;
    pos = chunk->GetDouble(&bank, pos);
    pos = chunk->GetDouble(&patch, pos);
    if (pos < 0) return -1;
    if (IParam* param = GetParam(kBankSelection)) {
      param->SetNormalized(bank);
      patchManager->firstValue = param->Int();
    }
    if (IParam* param = GetParam(kPatchSelection)) {
      param->SetNormalized(patch);
      patchManager->secondValue = param->Int();
    }
  }

  pos = UnserializeNonAutomatedParams(chunk, pos, kFirstUnsavedParam - NAutomatedParams());
  if (full && pos >= 0) pos = takeUnsavedBank(chunk, pos);

  if (full) {
    for (int kind = 0; kind < kNumMidiFilterKinds; ++kind) {
      flags.hostFilter[kind] = GetParam(kMIDIFilterDAWCCPassThrough + kind)->Value() != 1.0;
      flags.deviceFilter[kind] = GetParam(kMIDIFilterHWCCPassThrough + kind)->Value() != 1.0;
    }
    flags.trackIncomingMidi = GetParam(kMIDIFilterTrackIncomingMIDI)->Value() == 1.0;
    flags.routeMidiThroughAudioThread = GetParam(kMIDIFilterToDAWBuffer)->Value() == 1.0;
    flags.sendClockPointer = GetParam(kSendMIDIClockPointer)->Value() == 1.0;
    flags.sendClockInfo = GetParam(kSendMIDIClockInfo)->Value() == 1.0;
  }
  flags.deviceId = GetParam(kGlobalDeviceID)->Int();
  log("PROJECT RECALL: hardware DeviceID " + std::to_string(flags.deviceId.load()));

  if (patchManager) {
    // Names the project never set (no sound was received or sent) show as
    // a fresh editor shows them: the first name and the category of the
    // kept category code.
    const std::string keptName = patchManager->names[0].c_str(),
                      keptCategory = patchManager->names[1].c_str();
    const auto unset = [](const std::string& kept) { return nameInWords(kept) == Patch::kUnsetName; };
    const char* code = VarnoSysEx::categoryText(GetParam(kCategoryName)->Int());
    const std::string name = unset(keptName) ? kInitPatchName : keptName;
    const std::string category = !unset(keptCategory) ? keptCategory
                                 : code               ? code
                                                      : VarnoSysEx::categoryText(0);
    GetParam(kPatchName)->SetDisplayText(0, name.c_str());
    GetParam(kCategoryName)->SetDisplayText(0, category.c_str());
    log("PROJECT RECALL: Patch name " + name + " | Category name " + category);
  }
  flags.suppressGlobalsDump = false;
  // The recalled global settings are the project's, not necessarily the
  // Varno's now: the recall's sound send reads the Varno's own first, and
  // leaves the global dump out when they do not come.
  flags.knownGlobalSettings = 0;

  if (sendSound) sendRecalledSound();
  flags.audioRouteDelay = 2 * GetParam(kAdjustDAWOffset)->Int() + GetBlockSize();
  log("PROJECT RECALL: MIDI In device after nonautomated params " + selectionText(this, kDeviceInSelection));
  log("PROJECT RECALL: MIDI Out device after nonautomated params " +
      selectionText(this, kDeviceOutSelection));
  flags.localControl = GetParam(kGlobalLocalControl)->Value() != 0.0;
  if (full && pos >= 0) {
    pos = recallView(chunk, pos);
    pos = takeUnsavedBankFile(chunk, pos);
  } else
    TabSwitchFunctions::mainTabSwitch(this, kMainTab, kSoundPage, tabContext);
  return pos;
}

void VivivI::sendRecalledSound() {
  if (!midiManager) return;
  // The host holds the plug's lock over the recall: the send waits its
  // turn behind it.
  afterPause(50, [this] {
    if (!midiManager) return;
    flags.transferHold = true;
    flags.sendGlobalsWithSound = true;
    SenderJob job;
    job.jobCode = kJobSendArrangement;
    job.storeToLibrarian = false;
    if (!midiManager->postJob(job)) flags.transferHold = false;  // a dropped job must not hold incoming MIDI
  });
}
