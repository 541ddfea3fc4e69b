// The tests' access point to the private part of the plug-in object: VivivI
// names VivivITestAccess its friend, and inside(plug) hands a test the
// fields it sets up or reads, by reference.
//
//   inside(plug).dataFolder = folder;
//   ASSERT_TRUE(inside(plug).timedSteps.Drain(20000));
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "src/VivivI.h"

struct VivivITestAccess {
 private:
  VivivI& plug;

 public:
  explicit VivivITestAccess(VivivI& plug)
      : plug(plug),
        flags(plug.flags),
        shownSearchText(plug.shownSearchText),
        patchManager(plug.patchManager),
        patchLibrarian(plug.patchLibrarian),
        midiManager(plug.midiManager),
        librarianMenuLayers(plug.librarianMenuLayers),
        librarianMenus(plug.librarianMenus),
        arpTempoKnobLayer(plug.arpTempoKnobLayer),
        arpTempoSyncLayer(plug.arpTempoSyncLayer),
        arpeggiatorLayer(plug.arpeggiatorLayer),
        crossModIndicatorLayer(plug.crossModIndicatorLayer),
        envelopesLayer(plug.envelopesLayer),
        globalSettingsLayer(plug.globalSettingsLayer),
        syncIndicatorLayer(plug.syncIndicatorLayer),
        discardChangesLayer(plug.discardChangesLayer),
        firstRunLayer(plug.firstRunLayer),
        midiFilterSettingsLayer(plug.midiFilterSettingsLayer),
        categoryLimitLayer(plug.categoryLimitLayer),
        searchFieldLayer(plug.searchFieldLayer),
        patchSearchControl(plug.patchSearchControl),
        settingsLines(plug.settingsLines),
        guiScale(plug.guiScale),
        currentProgram(plug.currentProgram),
        tabContext(plug.tabContext),
        fileEditMenu(plug.fileEditMenu),
        fileCopyMenu(plug.fileCopyMenu),
        importedSounds(plug.importedSounds),
        refusedSounds(plug.refusedSounds),
        midiQueue(plug.midiQueue),
        librarianSendPatch(plug.librarianSendPatch),
        sampleRate(plug.sampleRate),
        resetPending(plug.resetPending),
        outputOpeningsSeen(plug.outputOpeningsSeen),
        timedSteps(plug.timedSteps),
        graphics(plug.graphics),
        librarianParts(plug.librarianParts),
        uiConfig(plug.uiConfig),
        progressIndicator(plug.progressIndicator),
        progressLayer(plug.progressLayer),
        cancelButtons(plug.cancelButtons),
        librarianMenuRects(plug.librarianMenuRects),
        miniMixerLayer(plug.miniMixerLayer),
        rootLayer(plug.rootLayer),
        multiModeMixerLayer(plug.multiModeMixerLayer),
        randomizeControl(plug.randomizeControl),
        statusLineControl(plug.statusLineControl),
        valueLineControl(plug.valueLineControl),
        ccLineControl(plug.ccLineControl),
        filterControls(plug.filterControls),
        dataFolder(plug.dataFolder),
        loggingEnabled(plug.loggingEnabled),
        logFilePath(plug.logFilePath),
        settingsFilePath(plug.settingsFilePath),
        colourScheme(plug.colourScheme),
        partProgram(plug.partProgram),
        lastComparedMidiMsg(plug.lastComparedMidiMsg) {}

  // The fields of the change steps, the displays and the page switch.
  EditorFlags& flags;
  std::string& shownSearchText;
  std::unique_ptr<PatchManager>& patchManager;
  std::unique_ptr<PatchLibrarian>& patchLibrarian;
  std::unique_ptr<MIDIMessageManager>& midiManager;
  std::array<ControlLayer*, kNumLibrarianMenus>& librarianMenuLayers;
  std::array<IControl*, kNumLibrarianMenus>& librarianMenus;
  ControlLayer*& arpTempoKnobLayer;
  ControlLayer*& arpTempoSyncLayer;
  ControlLayer*& arpeggiatorLayer;
  ControlLayer*& crossModIndicatorLayer;
  ControlLayer*& envelopesLayer;
  ControlLayer*& globalSettingsLayer;
  ControlLayer*& syncIndicatorLayer;
  ControlLayer*& discardChangesLayer;
  ControlLayer*& firstRunLayer;
  ControlLayer*& midiFilterSettingsLayer;
  ControlLayer*& categoryLimitLayer;
  ControlLayer*& searchFieldLayer;
  IControl*& patchSearchControl;
  std::array<std::string, 5>& settingsLines;
  double& guiScale;
  int& currentProgram;
  int& tabContext;
  // The fields only the plug-in's own members use.
  IControl*& fileEditMenu;
  IControl*& fileCopyMenu;
  int& importedSounds;
  int& refusedSounds;
  IMidiQueue& midiQueue;
  std::shared_ptr<const LibrarianPatch>& librarianSendPatch;
  std::atomic<double>& sampleRate;
  std::atomic<bool>& resetPending;
  uint64_t& outputOpeningsSeen;  // guarded by the plug-in's lock
  TimedSteps& timedSteps;
  IGraphics*& graphics;
  LibrarianParts& librarianParts;
  std::unique_ptr<UIConfigManager>& uiConfig;
  ProgressIndicator*& progressIndicator;
  ControlLayer*& progressLayer;
  std::array<IControl*, 2>& cancelButtons;
  std::array<IRECT, kNumLibrarianMenus>& librarianMenuRects;
  ControlLayer*& miniMixerLayer;
  ControlLayer*& rootLayer;
  ControlLayer*& multiModeMixerLayer;
  IControl*& randomizeControl;
  IControl*& statusLineControl;
  IControl*& valueLineControl;
  IControl*& ccLineControl;
  std::array<IControl*, kSendMIDIClockInfo - kMIDIFilterDAWCCPassThrough + 1>& filterControls;
  std::string& dataFolder;
  bool& loggingEnabled;
  std::string& logFilePath;
  std::string& settingsFilePath;
  int& colourScheme;
  std::array<int, 16>& partProgram;
  IMidiMsg& lastComparedMidiMsg;

  // Puts the MIDI activity indicator out, as the audio thread does.
  void putIndicatorOut() { plug.putIndicatorOut(); }

  // Opens the output on a port for a test, not as the musician chooses it:
  // its opening counts as seen, so the editor greets no Varno there. The
  // plug-in's lock is not held while the choice is waited for: the port
  // thread's news of an earlier change takes it. The entry, or 0.
  int openOutputUngreeted(int& index, const std::string& name) {
    {
      KIT_MutexLock lock(plug.GetMutex());
      plug.outputOpeningsSeen = plug.ExternalMIDIOutStatus().openings + 1;
    }
    return plug.setExternalMIDIOut(index, name);
  }
};

inline VivivITestAccess inside(VivivI* plug) { return VivivITestAccess(*plug); }
inline VivivITestAccess inside(VivivI& plug) { return VivivITestAccess(plug); }
template <class Editor>
VivivITestAccess inside(const std::unique_ptr<Editor>& plug) {
  return VivivITestAccess(*plug);
}
