// The plug-in object: the factories, the start-up in its fixed order, the data
// folder and the settings file, the help actions, the lookups of layers and
// controls that start-up keeps, the display lines, and the teardown.
//
// Start-up runs whatever the UI description built: a layer or a control that
// it lacks is skipped with a log line ("INITIALIZATION: ..."), never used.
#include "src/VivivI.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KIT/IModule/ControlLayer.h"
#include "KIT/IModule/IControl.h"
#include "KIT/IModule/IGraphicsMac.h"
#include "KIT/IModule/ITextControls.h"
#include "KIT/IModule/Truncate.h"
#include "KIT/mutex.h"
#include "KIT/regularfile.h"
#include "KIT/winl/winl-miscdlg.h"
#include "src/ControlAction.h"
#include "src/EditorUIConfigManager.h"
#include "src/IPopupMenuControl.h"
#include "src/LibrarianPatch.h"
#include "src/LibrarianViewControl.h"
#include "src/MIDIMessageManager.h"
#include "src/MIDIMessageSysEx.h"
#include "src/PatchLibrarian.h"
#include "src/PatchManager.h"
#include "src/ProgressIndicator.h"
#include "src/SearchFieldOpener.h"
#include "src/SettingsFile.h"
#include "src/UIConfigManager.h"
#include "src/ValueDisplays.h"
#include "src/debugger.h"

const char* const kVivivIBundleID = "com.Harrow Creek Sound.audiounit.VivivI Editor";
const char* const kVivivIEffectName = "VivivI Editor";

namespace {

// The bank menus list the library's own banks and those of two levels of
// folders in it.
constexpr int kSaveFolderLevels = 2;

// The identity the base is built with, and initialised with again once every
// parameter exists: the arguments both take after the parameter count.
struct BaseIdentity {
  const char* channelIO;
  int presets;
  const char* effectName;
  const char* productName;
  const char* manufacturer;
  int32_t version;  // 0x00010105: 1.1.5
  int32_t uniqueID;
  int32_t manufacturerID;
  int latency;
  bool doesMidi;
  bool doesChunks;
  bool isInstrument;
};
const BaseIdentity kBaseIdentity = {"2-2",
                                    0,
                                    kVivivIEffectName,
                                    "",
                                    "Harrow Creek Sound",
                                    0x00010105,
                                    static_cast<int32_t>(FourCharCode("kzrn")),
                                    static_cast<int32_t>(FourCharCode("HcS1")),
                                    128,
                                    true,
                                    true,
                                    true};

// Below the user's data folder (or $XDG_DATA_HOME).
const char* const kDataFolderTail = "/Harrow Creek Sound/Tarnwel VivivI Editor/";
const char* const kUserManualName = "Tarnwel VivivI User Manual.pdf";

// The eight librarian menus: their layers and design rectangles, each over
// the field it opens from: the main menu over the "LIBRARIAN MENU" field and
// the bank menus over the edited and source bank fields of the librarian
// page, the number menus over the bank and program number fields of the
// header (resources/uiconfig.xml).
struct LibrarianMenuRow {
  int layerId;
  const char* layerName;
  IRECT rect;
};
const IRECT kEditedBankField(1016, 132, 1304, 154);
const IRECT kSourceBankField(1016, 172, 1304, 194);
const IRECT kBankNumberField(180, 12, 216, 34);
const LibrarianMenuRow kLibrarianMenuTable[kNumLibrarianMenus] = {
    {70, "LeftPatchPopupMenu", kEditedBankField},       {71, "RightPatchPopupMenu", kSourceBankField},
    {74, "BANKEDITMENU", IRECT(1016, 96, 1304, 118)},   {75, "RightPatchPopupMenu", kSourceBankField},
    {76, "PROGRAMNUMBERMENU", IRECT(228, 12, 264, 34)}, {77, "BANKNUMBERMENUPROGRAMS", kBankNumberField},
    {78, "RightSearchPopupMenu", kSourceBankField},     {80, "PROGBANKNAMEMENUPROGRAMS", kBankNumberField},
};

// The MIDI filter and clock switches at the end of start-up: the value their
// control takes (as the user's) in parameter order from
// kMIDIFilterDAWCCPassThrough on. A pass-through of 0 sets the kind's filter.
constexpr double kFilterStartValues[kSendMIDIClockInfo - kMIDIFilterDAWCCPassThrough + 1] = {
    1.0, 0.0, 1.0, 1.0, 1.0, 1.0, 0.0,  // host: CC, PC, Note, PP, PA, CA, SE
    1.0, 0.0, 1.0, 1.0, 1.0, 1.0, 1.0,  // device: CC, PC, Note, PP, PA, CA, SE
    1.0,                                // track incoming MIDI
    1.0,                                // direct to hardware
    0.0,                                // through the audio thread
    0.0, 0.0,                           // clock start/stop, running clock
};

// The progress overlay's two "Cancel Data Request" switches (librarian page,
// other pages). Both lie at one place of the overlay's card, so that CANCEL
// does not move from one operation to the next.
constexpr int kCancelButtonX[2] = {944, 944};
constexpr int kCancelButtonY[2] = {340, 340};

std::string HomeFolder() {
  const char* home = getenv("HOME");
  if (home && *home) return home;
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

std::string WithTrailingSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// Settings lines are stored without what ends them.
// What is wrong with the settings file, for the log.
std::string settingsFileFault(VivivI::SettingsFileKind kind, int error) {
  switch (kind) {
    case VivivI::SettingsFileKind::kFile:
      return "is a file";
    case VivivI::SettingsFileKind::kMissing:
      return "is missing";
    case VivivI::SettingsFileKind::kLinkToNothing:
      return "is a link to nothing";
    case VivivI::SettingsFileKind::kFolder:
      return "is a folder, not a file";
    case VivivI::SettingsFileKind::kNotAFile:
      return "is not a file (a pipe, device or socket)";
    case VivivI::SettingsFileKind::kUnreadable:
      break;
  }
  return std::string("cannot be read: ") + std::strerror(error);
}

// The first control bound to paramIndex in the layer or below it, shown or
// hidden; the depth is bounded as the description's nesting is.
IControl* FirstControlInLayer(const ControlLayer* layer, int paramIndex, int depth) {
  if (!layer || depth > UIConfigManager::kMaxNestingDepth) return nullptr;
  for (int i = 0; i < layer->controls.GetSize(); ++i)
    if (layer->controls.Get(i)->ParamIdx() == paramIndex) return layer->controls.Get(i);
  for (int i = 0; i < layer->subLayers.GetSize(); ++i)
    if (IControl* control = FirstControlInLayer(layer->subLayers.Get(i), paramIndex, depth + 1))
      return control;
  return nullptr;
}

// The start-up lookups: each missing layer or control is logged and the step
// that would use it is skipped.
ControlLayer* StartupLayer(VivivI& plug, const char* name) {
  ControlLayer* layer = plug.layerNamed(name);
  if (!layer)
    plug.log(std::string("INITIALIZATION: Layer \"") + name +
             "\" is missing from the UI description, skipped");
  return layer;
}

IControl* StartupControl(VivivI& plug, int paramIndex) {
  IControl* control = plug.firstControlOf(paramIndex);
  if (!control)
    plug.log("INITIALIZATION: No control is bound to parameter " + std::to_string(paramIndex) + ", skipped");
  return control;
}

// Fills one bank selection list from the library's file banks (steps 30 and
// 32): the enumeration, its display texts, the first control, the name of
// entry 0 and the folder name of the selected bank.
void FillBankList(VivivI& plug, const std::vector<PatchFile*>& banks, int paramIndex, const char* listName,
                  std::string* firstName, std::string* bankName, IControl** control) {
  IParam* param = plug.GetParam(paramIndex);
  param->InitEnum(listName, 0, static_cast<int>(banks.size()), "", "", -1, -1);
  // The list names the library's banks only: a placeholder text that the
  // window's menu brought must not stand for a bank that does not exist.
  param->ResetDisplayTexts();
  const std::vector<std::string> prefixes = namesakePrefixes(banks);
  for (size_t i = 0; i < banks.size(); ++i) {
    const std::string& full = banks[i]->fileName;
    const std::string shown = VivivI::shortBankName(full), entry = VivivI::shortBankName(prefixes[i] + full);
    if (entry != prefixes[i] + full)
      plug.log("PATCH LIBRARIAN: Filename " + full + " RENAMED TO " + entry +
               " Because the filename was too long to fit in plug-in display!");
    param->SetDisplayText(static_cast<int>(i), entry.c_str());
    if (i == 0) *firstName = shown;
  }
  *control = StartupControl(plug, paramIndex);
  if (banks.empty()) firstName->clear();
  if (!banks.empty()) {
    const int selected = TruncateToInt(param->Value());
    if (selected >= 0 && selected < static_cast<int>(banks.size())) *bankName = banks[selected]->folderName;
  }
}

// The sound's category (kCategoryName): a library record's code, 0 "NONE"
// to 20 "INIT", with the category texts. No control of the window sets it
// up. Its display text 0 also holds the category shown now (a received
// dump and a project recall write it, every main-tab switch shows it), so
// the texts are made first: writing entry 0 then keeps the range whole.
void InitCategoryParameter(VivivI& plug) {
  IParam* param = plug.GetParam(kCategoryName);
  if (!param || plug.firstControlOf(kCategoryName)) return;
  param->InitEnum("Category", 0, kNumPatchCategories, "", "", -1, -1);
  param->ResetDisplayTexts();
  for (int code = 0; code < kNumPatchCategories; ++code)
    param->SetDisplayText(code, VarnoSysEx::categoryText(code));
}

}  // namespace

// Makes one librarian menu alone in a layer of its own, attached and hidden.
void VivivI::MakeLibrarianMenuLayer(VivivI& plug, int menu) {
  const LibrarianMenuRow& row = kLibrarianMenuTable[menu];
  ControlLayer* layer = new ControlLayer(row.layerId, row.layerName);
  plug.librarianMenuRects[menu] = VivivI::librarianMenuRect(menu, plug.guiScale);
  if ((plug.librarianMenus[menu] =
           MakeLibrarianMenu(&plug.librarianParts, menu, plug.librarianMenuRects[menu])))
    layer->controls.Add(plug.librarianMenus[menu]);
  plug.graphics->AttachLayer(layer);
  layer->Hide(true);
  plug.librarianMenuLayers[menu] = layer;
}

// ==== Factories ==============================================================

extern "C" IModuleBase* MakePlug() {
  // Two instances opened at once are built one after the other. Unranked
  // (KIT/lockrank.h): taken here alone, under no lock, it is outermost; with
  // a rank, a constructor that throws would trip the check that its
  // instance is let go under no lock.
  static KIT_Mutex creation;
  KIT_MutexLock hold(&creation);
  IModuleInstanceInfo info;
  info.mBundleID.Set(kVivivIBundleID);
  info.mViewFactoryClassName.Set("VivivI_View");
  return new VivivI(info);
}

IGraphicsMac* MakeGraphics(IModuleAU* plug, int width, int height, int fps) {
  IGraphicsMac* gui = new IGraphicsMac(plug, width, height, fps);
  gui->SetBundleID(kVivivIBundleID);
  return gui;
}

// ==== Start-up ===============================================================

VivivI::VivivI(IModuleInstanceInfo info)
    : IModuleAU(info, kNumAutomatedParams, kBaseIdentity.channelIO, kBaseIdentity.presets,
                kBaseIdentity.effectName, kBaseIdentity.productName, kBaseIdentity.manufacturer,
                kBaseIdentity.version, kBaseIdentity.uniqueID, kBaseIdentity.manufacturerID,
                kBaseIdentity.latency, kBaseIdentity.doesMidi, kBaseIdentity.doesChunks,
                kBaseIdentity.isInstrument, 0) {
  // The fields start at their declared values. Whether the output is open
  // is its status's answer.
  flags.midiOutputOpen.answerFrom([this] { return IsExternalMIDIOutOpen(); });
  // The MIDI ports are read while the library and the window are built,
  // which wait for no reading: the port fields show the lists as they
  // stand, and the port thread's news fills them.
  ReadMidiPortsAhead();

  openLogAndSettings();
  // Every parameter exists from here on, none of them automated.
  initialize(info, 0, kNumParams, kBaseIdentity.channelIO, kBaseIdentity.presets, kBaseIdentity.effectName,
             kBaseIdentity.productName, kBaseIdentity.manufacturer, kBaseIdentity.version,
             kBaseIdentity.uniqueID, kBaseIdentity.manufacturerID, kBaseIdentity.latency,
             kBaseIdentity.doesMidi, kBaseIdentity.doesChunks, kBaseIdentity.isInstrument, 0);
  addNonAutomateParamCount(kNumParams);

  loadLibrary();
  // The window and everything in it.
  const int width = TruncateToInt(kEditorWidth * guiScale), height = TruncateToInt(kEditorHeight * guiScale);
  buildWindow(width, height);
  setUpLayers();
  makeProgressOverlay(width, height);
  makeManagerAndMenus();
  keepControls();
  setStartValues();
  setFilterSwitches();
  finishStartUp();
  flags.pluginReady = true;
  // Ports that came or went while the window was built: the port fields
  // list them, and the lines say what the server did (the port events are
  // heard from here on).
  ShowExternalMIDIPorts(kDeviceInSelection, true);
  ShowExternalMIDIPorts(kDeviceOutSelection, false);
  followMidiServer();
}

// The log, then the settings.
void VivivI::openLogAndSettings() {
  dataFolder = getDataFolder();
  logFilePath = dataFolder + kVivivIEffectName + " LOG.txt";
  loggingEnabled = DebuggerOutput::openDebugFile(logFilePath);
  settingsFilePath = dataFolder + kVivivIEffectName + " UI.txt";
  log("INITIALIZATION STARTED!");
  readSettingsFile();
  SetLatency(kBaseIdentity.latency);
  log("Data folder located at " + dataFolder);
}

// The patch manager, and the patch library loaded from the data folder.
void VivivI::loadLibrary() {
  patchManager = std::make_unique<PatchManager>(this);
  log("PATCH MANAGER INITIALIZED...");
  patchLibrarian = std::make_unique<PatchLibrarian>(this);
  // What saves that were cut short (the program killed) left in the data
  // folder: the settings file's temporaries and those of banks saved there.
  patchLibrarian->removeStaleTemporariesIn(dataFolder, std::string(kVivivIEffectName) + " UI.txt");
  librarianParts = {this, this, &flags, this, patchLibrarian.get(), nullptr};
  log("PATCH LIBRARIAN INITIALIZED...");
  patchLibrarian->upperBankIndex = 0;
  patchLibrarian->lowerBankIndex = 0;
  patchLibrarian->loadPatchesFromFilesystem(getPatchesFolderStr());
  log("PATCH LIBRARIAN COMPLETED LOADING SINGLES...");
  const FileNotice leftOut = patchLibrarian->leftOutLines();
  if (!leftOut[0].empty()) pendingFileNotices.push_back(leftOut);
}

// The window size parameter, the window, its UI description read and the
// parameters that the description leaves to the editor.
void VivivI::buildWindow(int width, int height) {
  // The window size has three values ("small", "normal", "large"), whether
  // or not the UI description gives it a control; such a control sets the
  // parameter up again as it needs.
  if (IParam* size = GetParam(kUserInterfaceSize)) {
    size->InitEnum("User Interface Size", 1, 3, "", "Editor");
    const char* const sizes[] = {"small", "normal", "large"};
    for (int v = 0; v < 3; ++v) size->SetDisplayText(v, sizes[v]);
  }

  graphics = MakeGraphics(this, width, height, 0);
  log("STARTING USER INTERFACE CONFIGURATION...");
  uiConfig = std::make_unique<EditorUIConfigManager>();
  uiConfig->readUIConfig(graphics, &librarianParts, patchLibrarian.get(), colourScheme, guiScale);
  log("USER INTERFACE CONFIGURATION COMPLETED... BUILDING UI");
  InitCategoryParameter(*this);
  makeIndicatorLamps();
}

// The layers that start-up keeps, shown or hidden as the window opens, then
// the window attached.
void VivivI::setUpLayers() {
  if ((rootLayer = StartupLayer(*this, "root"))) rootLayer->Hide(false);
  if ((multiModeMixerLayer = StartupLayer(*this, "multiModeMixer"))) {
    multiModeMixerLayer->zoneId = -1;
    for (int i = 0; i < multiModeMixerLayer->subLayers.GetSize(); ++i) {
      ControlLayer* zone = multiModeMixerLayer->subLayers.Get(i);
      zone->Hide(zone->id != -1);
    }
  }
  patchLibrarianLayer = StartupLayer(*this, "patchLibrarian");
  envelopesLayer = StartupLayer(*this, "envelopes");
  arpeggiatorLayer = StartupLayer(*this, "arpeggiator");
  arpTempoKnobLayer = StartupLayer(*this, "arpTempoKnob");
  arpTempoSyncLayer = StartupLayer(*this, "arpTempoSync");
  ControlLayer** hiddenAtStart[] = {&syncIndicatorLayer,      &crossModIndicatorLayer, &saveChangesLayer,
                                    &discardChangesLayer,     &aboutWindowLayer,       &firstRunLayer,
                                    &midiFilterSettingsLayer, &categoryLimitLayer};
  const char* hiddenNames[] = {
      "syncIndicator", "crossModIndicator",    "saveChangesLayer",   "discardChangesLayerRight",
      "aboutWindow",   "firstRunNotification", "midiFilterSettings", "categoryLimit"};
  for (size_t i = 0; i < sizeof hiddenNames / sizeof hiddenNames[0]; ++i) {
    *hiddenAtStart[i] = StartupLayer(*this, hiddenNames[i]);
    hideLayer(*hiddenAtStart[i], true);
  }
  // FIND > CATEGORY: the categories' menu over the field's picture.
  if (categoryLimitLayer && categoryLimitLayer->controls.GetSize() > 0 && patchLibrarian) {
    IControl* menu =
        new FindCategoryPopupMenu(&librarianParts, categoryLimitLayer->controls.Get(0)->GetRECT(),
                                  valueTextStyle(kEditedBankField.H(), guiScale, kTextFieldOrange));
    menu->Hide(!categoryLimitLayer->visible);
    categoryLimitLayer->controls.Add(menu);
  }
  // The global settings panel, an overlay like the MIDI filters.
  hideLayer(globalSettingsLayer = StartupLayer(*this, "globalSettings"), true);

  partBank.fill(0);
  partProgram.fill(0);
  flags.indicatorLit = 0;
  flags.indicatorLitTicks = 0;

  // The randomiser waits for the main tab switch.
  if ((randomizeControl = StartupControl(*this, kRandomize))) randomizeControl->GrayOut(true);
  hideLayer(patchRenameLayer = StartupLayer(*this, "patchRename"), true);
  miniMixerLayer = StartupLayer(*this, "miniMixer");
  hideLayer(searchFieldLayer = StartupLayer(*this, "searchField"), true);

  graphics->AttachBackground(102, "resources/img/main-frame-bg.png", guiScale);
  graphics->SetUserInputWatch([this] { musicianActed(); });
  AttachGraphics(graphics);
  log("Layers attached...");
}

void VivivI::makeProgressOverlay(int width, int height) {
  // The progress overlay, on a layer of its own attached last.
  progressLayer = new ControlLayer(0, "PROGRESS");
  // The picture at the GUI scale, as the image table loaded it: at scale
  // 1.0 the cache would make a 1500 x 667 copy, which neither fills a large
  // window nor fits a small one (and the overlay's hit rectangle follows it).
  IBitmap overlay = graphics->LoadIBitmap(118, "resources/img/overlayer.png", guiScale, 1, false);
  progressIndicator = new ProgressIndicator(progressLayer, this, 0, 0, width, height, -1, &overlay,
                                            IRECT(0, 0, width, height));
  // The header's REQUEST and SEND keep taking clicks: their jobs wait for
  // the running one. Any other click on the overlay is not lost without a
  // word: it did nothing, and the lines say so.
  progressIndicator->SetPassThrough([this](int x, int y) { return clickThroughProgress(x, y); });
  progressIndicator->SetTakenClickAction([this] {
    if (midiManager) midiManager->reportRefused("Click not taken during the transfer");
  });
  for (int i = 0; i < 2; ++i)
    cancelButtons[i] = uiConfig->createAutoOffSwitchControl(
        "Cancel Data Request", kCancelDataRequest, kCancelButtonX[i], kCancelButtonY[i],
        "BUTTON_LIB_CANCEL_ID", 0, progressLayer, "Global");
  progressIndicator->Hide(true);
  progressLayer->Hide(true);
}

// The protocol's manager, the default preset, the bank lists and the
// librarian menus.
void VivivI::makeManagerAndMenus() {
  midiManager =
      std::make_unique<MIDIMessageManager>(this, flags, *this, patchManager.get(), patchLibrarian.get());
  librarianParts.manager = midiManager.get();
  MakeDefaultPreset("-", 64);
  patchManager->init();

  patchSearchControl = StartupControl(*this, kPatchSearch);
  // The closed SEARCH field opens with a click in its place, which shows
  // the category field's layer meanwhile.
  if (categoryLimitLayer && searchFieldLayer && searchFieldLayer->controls.GetSize() > 0 &&
      patchSearchControl) {
    IControl* opener =
        new SearchFieldOpener(this, searchFieldLayer->controls.Get(0)->GetRECT(), patchSearchControl);
    opener->Hide(!categoryLimitLayer->visible);
    categoryLimitLayer->controls.Add(opener);
  }
  mainTabAction = GetParam(kMainTab)->GetControlAction();
  log("Control set 1 attached");

  FillBankList(*this, patchLibrarian->fileBanks, kPatchSelectionListUpper, "Bank Selection List 1",
               &upperFirstName, &upperBankName, &bankListUpperControl);
  MakeLibrarianMenuLayer(*this, kMenuLeftPatch);
  // While the edited bank has unsaved changes its menu is hidden and
  // DISCARD EDIT shows: a click on the field then asks what to do with them.
  if (discardChangesLayer) {
    IControl* lock = new EditedBankLock(&librarianParts, librarianMenuRects[kMenuLeftPatch],
                                        librarianMenus[kMenuLeftPatch]);
    lock->Hide(!discardChangesLayer->visible);
    discardChangesLayer->controls.Add(lock);
  }
  FillBankList(*this, patchLibrarian->fileBanks, kPatchSelectionListLower, "Bank Selection List 2",
               &lowerFirstName, &lowerBankName, &bankListLowerControl);
  for (int menu = kMenuRightPatch; menu < kNumLibrarianMenus; ++menu) MakeLibrarianMenuLayer(*this, menu);
  log("Librarian menus attached");
}

// The controls that start-up keeps, and the slot list's actions.
void VivivI::keepControls() {
  deviceOutControl = StartupControl(*this, kDeviceOutSelection);
  deviceInControl = StartupControl(*this, kDeviceInSelection);
  patchRenameControl = StartupControl(*this, kPatchRename);
  statusLineControl = StartupControl(*this, kControlDisplayName);
  valueLineControl = StartupControl(*this, kControlDisplayValue);
  patchNameControl = StartupControl(*this, kPatchName);
  categoryDisplayControl = StartupControl(*this, kControlDisplayCategory);
  ccLineControl = StartupControl(*this, kControlDisplayCC);
  midiOutDelayControl = StartupControl(*this, kControlDisplayMIDIOutDelay);
  libCategoryControl = StartupControl(*this, kControlDisplayLibCategory);
  controlLibraryControl = StartupControl(*this, kControlLibrary);
  showLibrarianControl = StartupControl(*this, kShowLibrarian);
  overrideTempoAction = GetParam(kOverrideTempo)->GetControlAction();
  // As if the user had moved them, so that their handlers run.
  for (IControl* control : {controlLibraryControl, showLibrarianControl})
    if (control) control->SetValueFromUserInput(0.0);
  IParam* showLibrarian = GetParam(kShowLibrarian);
  showLibrarian->Set(std::min(std::max(0.0, showLibrarian->GetMin()), showLibrarian->GetMax()));
  // The slot list the UI build made from the "patchBrowser" element.
  librarianView = dynamic_cast<LibrarianViewControl*>(uiConfig->librarianView);
  // The slot menu's Paste and Rename and the copy menu's Copy act on that list.
  if (LibrarianViewControl* list = librarianView) {
    librarianListActions = {[list](int x, int y) { list->PasteSlotData(x, y); },
                            [list](int x, int y) { list->renameSlot(x, y); },
                            [list](int x, int y) { list->CopySlotData(x, y); }};
  }
}

// The first values of the window and its page, and the saved size.
void VivivI::setStartValues() {
  graphics->SetParameterFromPlug(kGlobalMidiChannel, 1.0, false);
  log("Control set 2 attached... Resetting");
  Reset();

  for (IControl* control : {bankListUpperControl, bankListLowerControl})
    if (control) control->SetValueFromPlug(0.0);
  graphics->SetParameterFromPlug(kOverrideTempo, 1.0, false);
  graphics->SetParameterFromPlug(kLibSyncTimer, 0.0, false);
  graphics->SetParameterFromPlug(kMainTab, 2.0, false);
  TabSwitchFunctions::mainTabSwitch(this, kMainTab, 2, tabContext);
  graphics->AttachLayer(progressLayer);

  const std::string& sizeLine = settingsLines[1];
  if (sizeLine == "small")
    graphics->SetParameterFromPlug(kUserInterfaceSize, 0.0, false);
  else if (sizeLine == "normal")
    graphics->SetParameterFromPlug(kUserInterfaceSize, 1.0, false);
  else if (sizeLine == "large")
    graphics->SetParameterFromPlug(kUserInterfaceSize, 2.0, false);
  if (settingsLines[2] == "no") hideLayer(firstRunLayer, false);
}

// The MIDI filter and clock switches.
void VivivI::setFilterSwitches() {
  for (size_t i = 0; i < filterControls.size(); ++i) {
    const int index = kMIDIFilterDAWCCPassThrough + static_cast<int>(i);
    filterControls[i] = StartupControl(*this, index);
    if (filterControls[i]) filterControls[i]->SetValueFromUserInput(kFilterStartValues[i]);
  }
  for (int kind = 0; kind < kNumMidiFilterKinds; ++kind) {
    flags.hostFilter[kind] = kFilterStartValues[kind] == 0.0;
    flags.deviceFilter[kind] = kFilterStartValues[kNumMidiFilterKinds + kind] == 0.0;
  }
  flags.trackIncomingMidi = true;
  flags.routeMidiThroughAudioThread = false;
  flags.sendClockPointer = false;
  flags.sendClockInfo = false;
}

void VivivI::finishStartUp() {
  // Whole positive values go to the GUI once more.
  for (int i = 0; i < kNumParams; ++i) {
    const int value = TruncateToInt(GetParam(i)->Value());
    if (value > 0) graphics->SetParameterFromPlug(i, value, false);
  }
  if (GetParam(kGlobalLocalControl)->Value() == 0.0) flags.localControl = false;
  log("Plug-in is ready to load!");
  TabSwitchFunctions::mainTabSwitch(this, kMainTab, 2, tabContext);
  // The header's bank and program fields open their menus from the start.
  updateBankAndProgramMenuNames(false);
  // The first bad file found on the way is said now, the others as the
  // librarian page shows.
  if (!pendingFileNotices.empty()) {
    shownStartNotice = pendingFileNotices.front();
    pendingFileNotices.erase(pendingFileNotices.begin());
    sayStartNotice();
  }
}

namespace {

// The UTF-8 sequences of text that a cut has broken: a lead byte without all
// of its continuation bytes, or a continuation byte without its lead.
int brokenSequences(const std::string& text) {
  int broken = 0;
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    size_t length = 0;  // a continuation byte leads nothing
    if (byte < 0x80)
      length = 1;
    else if ((byte & 0xE0) == 0xC0)
      length = 2;
    else if ((byte & 0xF0) == 0xE0)
      length = 3;
    else if ((byte & 0xF8) == 0xF0)
      length = 4;
    size_t whole = length > 0 ? 1 : 0;
    while (whole > 0 && whole < length && i + whole < text.size() &&
           (static_cast<unsigned char>(text[i + whole]) & 0xC0) == 0x80)
      ++whole;
    if (whole == 0 || whole < length) ++broken;
    i += whole > 0 ? whole : 1;
  }
  return broken;
}

}  // namespace

std::string VivivI::shortBankName(const std::string& name) {
  // Counted in bytes; a cut through a character does not fit.
  const int broken = brokenSequences(name);
  return fitWordsToWidth(name, kBankEntryBytes, [broken](const std::string& text) {
    return brokenSequences(text) > broken ? kBankEntryBytes + 1 : static_cast<int>(text.size());
  });
}

IRECT VivivI::librarianMenuRect(int menu, double scale) {
  if (menu < 0 || menu >= kNumLibrarianMenus) return IRECT();
  const IRECT& r = kLibrarianMenuTable[menu].rect;
  return IRECT(TruncateToInt(r.L * scale), TruncateToInt(r.T * scale), TruncateToInt(r.R * scale),
               TruncateToInt(r.B * scale));
}

// ==== Data folder, settings, help ============================================

std::string VivivI::getDataFolder() {
  const char* own = getenv("VIVIVI_DATA_DIR");
  if (own && *own) return WithTrailingSlash(own);
  const char* xdg = getenv("XDG_DATA_HOME");
  // A relative $XDG_DATA_HOME is invalid and ignored.
  const std::string base = xdg && *xdg == '/' ? std::string(xdg) : HomeFolder() + "/.local/share";
  return base + kDataFolderTail;
}

std::string VivivI::getPatchesFolderStr() const {
  return (dataFolder.empty() ? getDataFolder() : dataFolder) + "Patches";
}

std::string VivivI::libraryPlace(const std::string& folder) const {
  const auto resolved = [](const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    const std::string found = real ? real : path;
    free(real);
    return found;
  };
  const std::string library = resolved(getPatchesFolderStr()), place = resolved(folder);
  if (place.compare(0, library.size(), library) != 0 ||
      (place.size() > library.size() && place[library.size()] != '/'))
    return folder;
  return "Patches" + place.substr(library.size());
}

int VivivI::getPatchesFolderLength() const { return static_cast<int>(getPatchesFolderStr().size()); }

const char* VivivI::getPanelString(int n, const std::string& text) {
  panelString = "Timbre " + std::to_string(n + 1) + " " + text;
  return panelString.c_str();
}

void VivivI::readSettingsFile() {
  // Only a regular file is read: a pipe or a device under the settings
  // file's name is a missing settings file, never a start-up that waits.
  const int fd = KIT_OpenRegularFile(settingsFilePath.c_str(), O_RDONLY);
  if (fd < 0) {
    const int error = errno;
    const SettingsFileKind kind = settingsFileKind();
    log("SETTINGS: " + settingsFilePath + " " + settingsFileFault(kind, error) +
        ": the default settings are used");
    noteSettingsFile(kind, false, false, false);
    return;  // defaults stay
  }
  // Read whole: what is no setting is dropped and named, so that a rewrite
  // keeps only the user's valid settings.
  SettingsFileLines read = ReadSettingsFileLines(fd);
  ::close(fd);
  for (const std::string& dropped : read.dropped)
    log("SETTINGS: " + settingsFilePath + ": " + dropped + "; dropped");
  if (!read.error.empty())
    log("SETTINGS: " + settingsFilePath + " could not be read to its end: " + read.error);
  if (read.empty) log("SETTINGS: " + settingsFilePath + " is empty: the default settings are used");
  settingsLines = std::move(read.lines);
  noteSettingsFile(SettingsFileKind::kFile, read.error.empty(), read.empty, !read.dropped.empty());
  if (settingsLines[0] == "black") colourScheme = 1;
  if (settingsLines[1] == "small")
    guiScale = kGuiScaleSmall;
  else if (settingsLines[1] == "large")
    guiScale = kGuiScaleLarge;
}

VivivI::SettingsFileKind VivivI::settingsFileKind() const {
  const int fd = KIT_OpenRegularFile(settingsFilePath.c_str(), O_RDONLY);
  if (fd >= 0) {
    ::close(fd);
    return SettingsFileKind::kFile;
  }
  const int error = errno;
  struct stat named {};
  if (error == ENOENT)
    return ::lstat(settingsFilePath.c_str(), &named) == 0 && S_ISLNK(named.st_mode)
               ? SettingsFileKind::kLinkToNothing
               : SettingsFileKind::kMissing;
  if (error == EISDIR) return SettingsFileKind::kFolder;
  if (error == ENXIO) return SettingsFileKind::kNotAFile;
  return SettingsFileKind::kUnreadable;
}

bool VivivI::writeSettingsFile() {
  if (!settingsFileReadable()) return false;  // never created here
  // An empty line holds no setting: the one in effect is written instead,
  // so that a rewrite never turns the user's file into empty values.
  if (settingsLines[0].empty()) settingsLines[0] = colourScheme == 1 ? "black" : "normal";
  if (settingsLines[1].empty())
    settingsLines[1] = guiScale == kGuiScaleSmall ? "small" : guiScale == kGuiScaleLarge ? "large" : "normal";
  if (settingsLines[2].empty()) settingsLines[2] = "yes";  // the note stays hidden, as it is now
  std::string text;
  for (size_t i = 0; i < settingsLines.size(); ++i) text += (i ? "\n" : "") + settingsLines[i];
  std::string error;
  // Through a temporary file: a failed write leaves the old settings whole.
  if (PatchLibrarian::writeFileSafely(settingsFilePath, reinterpret_cast<const uint8_t*>(text.data()),
                                      static_cast<int>(text.size()), &error))
    return true;
  log("SETTINGS: " + settingsFilePath + " could not be written: " + error);
  return false;
}

void VivivI::reportSettingsNotSaved(const std::string& change) {
  const int error = errno;
  const SettingsFileKind kind = settingsFileKind();
  const std::string name = std::string(kVivivIEffectName) + " UI.txt";
  // The missing file keeps its own words: only support can bring it back.
  const char* fault = "";
  switch (kind) {
    case SettingsFileKind::kMissing:
      break;
    case SettingsFileKind::kLinkToNothing:
      fault = " links to nothing";
      break;
    case SettingsFileKind::kFolder:
      fault = " is a folder";
      break;
    case SettingsFileKind::kNotAFile:
      fault = " is not a file";
      break;
    case SettingsFileKind::kUnreadable:
      fault = " cannot be read";
      break;
    case SettingsFileKind::kFile:  // there, but the rewrite failed (logged)
      fault = " cannot be written";
      break;
  }
  const bool missing = kind == SettingsFileKind::kMissing;
  const std::string status = name + (missing ? " MISSING!" : fault);
  const std::string advice = missing ? "Contact support" : "Settings not saved";
  setDisplayText(kControlDisplayName, status);
  setDisplayText(kControlDisplayValue, advice);
  if (kind != SettingsFileKind::kFile)
    log("SETTINGS: " + settingsFilePath + " " + settingsFileFault(kind, error) + ": the " + change +
        " was not saved");
}

// A bank saved outside the library would be in no menu and edited no
// more: the dialog keeps to the library's folders that the bank menus list
// (the library itself and two levels of folders in it) and says so.
bool VivivI::promptForSaveFile(std::string& fileName, const std::string& folder, const char* extension) {
  if (!graphics) return false;
  KIT_String chosen(fileName.c_str());
  KIT_String directory(folder.c_str());
  BrowseFile_SetRoot(getPatchesFolderStr().c_str(), kSaveFolderLevels,
                     "Banks are saved in the library: \"Patches\" or a folder at most two levels in it.");
  graphics->PromptForFile(&chosen, IGraphics::kFileSave, &directory, extension);
  BrowseFile_SetRoot(nullptr, -1, nullptr);  // not left for another dialog when none ran
  fileName = chosen.Get() ? chosen.Get() : "";
  return true;
}

void VivivI::OpenDataDirectory(bool manual) {
  std::string path = dataFolder.empty() ? getDataFolder() : dataFolder;
  if (manual) path += kUserManualName;
  if (IGraphics* gui = GetGUI()) gui->OpenURL(path.c_str(), nullptr, nullptr, nullptr);
}

std::string VivivI::helpTopicURL(int topic) {
  switch (topic) {
    case 0:
      return "https://www.harrowcreeksound.com/support/ticket";
    case 1:
      return "https://www.harrowcreeksound.com/downloads";
    case 2:
      return "https://www.harrowcreeksound.com/help";
    default:
      return "";
  }
}

void VivivI::OpenHelpTopics(int topic) {
  const std::string url = helpTopicURL(topic);
  if (url.empty()) return;
  if (IGraphics* gui = GetGUI()) gui->OpenURL(url.c_str(), nullptr, nullptr, nullptr);
}

void VivivI::log(const std::string& text) {
  if (loggingEnabled) DebuggerOutput::printDebugInfo(logFilePath, text);
}

// ==== Layers and controls ====================================================

ControlLayer* VivivI::layerNamed(const std::string& name) const {
  if (!uiConfig) return nullptr;
  const auto found = uiConfig->layersByName.find(name);
  return found == uiConfig->layersByName.end() ? nullptr : found->second;
}

IControl* VivivI::firstControlOf(int paramIndex) const {
  const IParam* param = GetParam(paramIndex);
  if (!param) return nullptr;
  if (const ControlAction* action = param->GetControlAction())
    if (!action->controls.empty() && action->controls.front()) return action->controls.front();
  // A control that no factory registered: the GUI's lists, layers last.
  const IGraphics* gui = graphics ? graphics : GetGUI();
  if (!gui) return nullptr;
  for (int i = 0; i < gui->NControls(); ++i)
    if (gui->GetControl(i)->ParamIdx() == paramIndex) return gui->GetControl(i);
  for (int i = 0; i < gui->NLayers(); ++i)
    if (IControl* control = FirstControlInLayer(gui->GetLayer(i), paramIndex, 0)) return control;
  return nullptr;
}

IControl* VivivI::clickThroughProgress(int x, int y) const {
  for (int index : {kRequestTempData, kPushArrangement}) {
    IControl* key = firstControlOf(index);
    if (key && !key->IsHidden() && !key->IsGrayed() && key->IsHit(x, y)) return key;
  }
  return nullptr;
}

void VivivI::setDisplayText(int paramIndex, const std::string& text) {
  writeDisplayText(paramIndex, text);
  // The status line opens new words: the value and CC lines of whatever
  // wrote the three lines before go with it, and whoever writes the status
  // writes its own value and CC lines after it.
  if (paramIndex == kControlDisplayName) {
    writeDisplayText(kControlDisplayValue, "");
    writeDisplayText(kControlDisplayCC, "");
  }
}

void VivivI::writeDisplayText(int paramIndex, const std::string& text) {
  if (paramIndex == kControlDisplayName && !sayingStartNotice) startNoticeStands = false;
  std::string shown = text;
  std::string movedDown;  // the kept line, from the status line to the CC line
  if (paramIndex == kControlDisplayName || paramIndex == kControlDisplayCC) {
    std::lock_guard<RankedMutex> lock(keptLineMutex);
    if (paramIndex == kControlDisplayCC) ccLine = text;
    if (!keptLine.empty() && paramIndex == kControlDisplayName) {
      if (keptLineInStatus && text != keptLine) movedDown = keptLine;
      keptLineInStatus = text == keptLine;
    } else if (!keptLine.empty() && !keptLineInStatus) {
      shown = keptLine;
    }
  }
  drawDisplayText(paramIndex, shown);
  if (!movedDown.empty()) drawDisplayText(kControlDisplayCC, movedDown);
}

void VivivI::musicianActed() {
  bool onCC = false;
  std::string underneath;  // what the CC line says without the kept line
  {
    std::lock_guard<RankedMutex> lock(keptLineMutex);
    if (keptLine.empty()) return;
    onCC = !keptLineInStatus;
    underneath = ccLine;
    keptLine.clear();
    keptLineInStatus = false;
  }
  if (onCC) drawDisplayText(kControlDisplayCC, underneath);
}

void VivivI::drawDisplayText(int paramIndex, const std::string& text) {
  IGraphics* gui = graphics ? graphics : GetGUI();
  ITextControl* display = dynamic_cast<ITextControl*>(firstControlOf(paramIndex));
  if (gui && display) gui->SetControlTextFromPlug(display, text);
  // The host reads the three lines as their parameters' texts: they follow
  // on the GUI thread, where the host's calls read them. A cleared line reads
  // as a blank (an empty text would read as the parameter's number).
  if (gui && (paramIndex == kControlDisplayName || paramIndex == kControlDisplayValue ||
              paramIndex == kControlDisplayCC))
    if (IParam* param = GetParam(paramIndex))
      gui->RunOnGUIThread([param, text] { param->SetDisplayText(0, text.empty() ? " " : text.c_str()); });
}

// ==== Teardown ===============================================================

VivivI::~VivivI() {
  EndExternalMIDIOutSends();  // nothing is sent from here on
  flags.pluginReady = false;
  // The waiting steps of a sequence reach the manager and the GUI.
  timedSteps.Stop();
  // No redraw may reach what follows.
  if (graphics) graphics->CloseWindow();
  // The input thread reaches the manager, the library and the GUI; the
  // workers reach all of them: both stop first.
  CloseExternalMIDIPorts();
  // Ends running jobs and joins the worker threads while the member still
  // names the manager: a job still running may reach it through this
  // editor. Nothing runs on it after.
  if (midiManager) midiManager->stopWorkers();
  midiManager.reset();
  patchManager.reset();
  // The GUI goes before the library and the UI tables its controls use.
  // The mapping records go with the parameters.
  delete mGraphics;
  mGraphics = nullptr;
  graphics = nullptr;
  uiConfig.reset();
  patchLibrarian.reset();
}
