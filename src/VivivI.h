// The plug-in object of the editor: the VivivI class, a plug-in of the
// framework that implements the services the core and the UI ask of the
// editor (src/EditorCoreServices.h, src/EditorUIServices.h, both on
// src/EditorServices.h), holds the librarian's screen (src/LibrarianScreen.h)
// and owns the flags shared between threads, the patch snapshot, the patch
// library, the window, the UI builder and the protocol's manager. The
// parameter names are in src/EditorParams.h.
//
// Contents, in reading order:
//   VivivI                 the plug-in; its public part by who calls it:
//     the host                    the framework's hooks
//     the core                    EditorCoreServices
//     the UI                      EditorUIServices
//     the core and the UI         EditorServices
//     the change steps, the displays, the page switch (helpers of the
//     VivivI*.cpp files) and tests: methods
//   and its private part: the friends (ParamChangeSteps of
//   src/VivivIChangeSteps.h, ControlDisplay, TabSwitchFunctions, and
//   VivivITestAccess of tests/support/vivivi_test_access.h for the tests),
//   the private methods and all the fields; its files:
//     VivivI.cpp                  MakePlug, start-up, data folder, settings,
//                                 help, teardown
//     VivivIParamHandlers.cpp     OnParamChange and its table of handlers
//                                 (ParamChangeSteps::Handlers)
//     VivivIParamChanges.cpp      the handlers' steps (ParamChangeSteps,
//                                 VivivIChangeSteps.h), OnParamChange2
//     VivivIControlDisplay.cpp    ControlDisplay: the status and value lines
//     VivivIProcessControlAction.cpp  processControlAction
//     VivivITotalRecall.cpp       TabSwitchFunctions (and the state chunk)
//     VivivIControlLookups.cpp    lookups for incoming MIDI
//     VivivIMidiOut.cpp           MIDI output routing and device messages
//     VivivIMidiIn.cpp            incoming MIDI and SysEx
//     VivivIAudioThread.cpp       Reset and the render call
//     VivivILibrarian.cpp         librarian glue called by the protocol
//     VivivILibrarianMenus.cpp    the slot and copy menus of a right click
//     VivivILibrarianKeep.cpp     unsaved edits kept over rescans and projects
//     VivivIFileNotices.cpp       bad files said in the window; a chosen
//                                 bank's file that changed, read again
//   ControlDisplay, TabSwitchFunctions   stateless helpers of the plug-in
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "KIT/IModule/IGraphicsStructs.h"
#include "KIT/IModule/IMidiQueue.h"
#include "KIT/IModule/IModuleAU.h"
#include "KIT/IModule/IModuleBase.h"
#include "KIT/IModule/IModuleStructs.h"
#include "KIT/lockrank.h"
#include "src/EditorCoreServices.h"
#include "src/EditorFlags.h"
#include "src/EditorParams.h"
#include "src/EditorUIServices.h"
#include "src/LibrarianScreen.h"
#include "src/TimedSteps.h"

class ControlAction;
class ControlLayer;
class IControl;
class IGraphicsMac;
class LibrarianViewControl;
class ProgressIndicator;
class UIConfigManager;
class LibrarianPatch;
class PatchFile;
class PatchList;
class IGraphics;
class MIDIMessageManager;
class PatchLibrarian;
class PatchManager;

// The texts of the editor's identity.
extern const char* const kVivivIBundleID;    // "com.Harrow Creek Sound.audiounit.VivivI Editor"
extern const char* const kVivivIEffectName;  // "VivivI Editor"

// A window for the plug-in, of that size, whose resources come from the
// editor's bundle. fps 0 or less selects the GUI's default.
IGraphicsMac* MakeGraphics(IModuleAU* plug, int width, int height, int fps);

class VivivI : public IModuleAU, public EditorCoreServices, public EditorUIServices, public LibrarianScreen {
 public:
  // ==== Called by the host: the framework's hooks ==============================
  explicit VivivI(IModuleInstanceInfo info);
  ~VivivI() override;
  // The slot rename's field dropped (Escape): the rename closes, the slot
  // keeps its name.
  void OnTextEntryDropped(int index) override;
  // A letter typed past the 14 characters of the slot rename's field: the
  // lines say the name is full.
  void OnTextEntryFull(int index) override;
  // What the ports tell of their own accord: a port's state changed (it
  // opened, is missing, went away or would not open; it stays chosen by its
  // name), the ports present changed, the MIDI server went away, stopped
  // answering or refused a client, messages were dropped. Said in the
  // status line and the log (VivivIMidiIn.cpp).
  void OnExternalMIDIPortEvent(EMidiPortEvent event, const std::string& detail) override;
  // The editor follows a port's status (VivivIMidiIn.cpp): its field, and
  // for the output (whose status flags.midiOutputOpen answers from) the
  // greeting of a port opened anew.
  void followMidiPort(bool input);
  // The Varno on an output opened anew: asked who it is when the port was
  // chosen; sent the sound as it stands when the output opened again (after
  // a loss, a refusal, a server's restart) or a restore chose it.
  void greetVarno();
  // What the server did, said in the lines when it changed (kMidiServerState).
  void followMidiServer();
  // The sound a restore recalled, with the global settings, to the output
  // (VivivITotalRecall.cpp).
  void sendRecalledSound();
  // The host's notice (the state it keeps was set aside, or is another
  // host's): in the status and value lines and the log (VivivITotalRecall.cpp).
  void OnHostNotice(const std::string& status, const std::string& detail) override;
  // The host's restored session: its line, and under it the edited bank
  // when it has unsaved changes. Before a host that keeps no session closes
  // the editor: EDITED BANK's question about unsaved changes
  // (VivivIHostSession.cpp).
  void OnHostRestored(const std::string& status) override;
  bool OnHostClosing() override;
  // Gate in front of the manager for channel messages of either source:
  // dropped while transferHold or a requested sound dump is awaited, and
  // when not a channel message.
  void ProcessMidiMsg(IMidiMsg* msg, bool fromDevice) override;
  // Under the plug's lock: takes the sample rate, sizes the queue for the
  // block size, arms one all-notes-off and resets the displays.
  void Reset() override;
  // The render call: transport edges, the clock jobs, tempo sync, queued
  // MIDI, the all-notes-off after a reset and the activity indicator.
  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override;
  // The host's project state: the full form of the state chunk
  // (SerializeState2).
  bool SerializeState(ByteChunk* chunk) override;
  int UnserializeState(ByteChunk* chunk, int startPos) override;

  // ==== Called by the core: EditorCoreServices ==================================
  // Shows text in the general status display.
  void setStatusText(const std::string& text) override;
  void setProgressText(const std::string& text) override;
  // Shows text in the clock status display ("Unable to get DAW Tempo").
  void setClockStatusText(const std::string& text) override;
  // Shows (true) or hides the progress overlay. From any thread: the
  // window's thread shows it, in the order asked.
  void DisplayProcessingIndicator(bool show) override;
  // Shows the text in the editor's category display.
  void displayCategoryName(std::string name) override;
  // The host's tempo in whole BPM as last read; 0 when none is known.
  int getTempoValue() override;
  // The text at index of the UI configuration's "tempoValues" list; empty
  // when the index lies outside it.
  std::string getTempoValueText(int index) override;
  // The handshake wait in milliseconds from kLibSyncTimer: 0, 1, 2, 3 give
  // 200, 300, 400, 500; any other value 100.
  int getTimerValue() override;
  bool awaitPausedSteps(int timeoutMs) override;
  // Appends the state chunk: the short form (full false: version word and
  // parameters 0 to 136) or the full form with the patch-manager block, the
  // port and selection values in between (VivivITotalRecall.cpp).
  bool SerializeState2(ByteChunk* chunk, bool full) override;
  // The hardware change handler: runs for values the synthesizer reported;
  // shows and moves the controls, sends nothing back.
  void OnParamChange2(int index) override;
  bool guiAttached() override { return GetGUI() != nullptr; }
  // The MIDI input port is open (the framework's answer).
  bool midiInputOpen() override { return IsExternalMIDIInOpen(); }
  // The output port's sends, as the plug-in base makes them.
  bool SendMidiMsg(IMidiMsg* msg) override { return IModuleAU::SendMidiMsg(msg); }
  bool SendMidiSysex(unsigned char* bytes, int size) override {
    return IModuleAU::SendMidiSysex(bytes, size);
  }
  bool SendMidiSysex2(std::vector<unsigned char> bytes) override {
    return IModuleAU::SendMidiSysex2(std::move(bytes));
  }
  // With the MIDI ports set: writes the 7-bit checksum into a message of 71
  // bytes or more (F0 first: sum of bytes 4 to count - 3 into count - 2, else
  // bytes 3 to count - 2 into count - 1), frames and sends it, and logs it.
  // Without them: shows "Set MIDI I/O First!" and sends nothing. Null or
  // count below 1 does nothing.
  void checksumCheckAndSend(unsigned char* bytes, int count) override;
  // Sends the control changes of the sound parameters the dump leaves out;
  // a parameter without a mapped controller is skipped.
  void sendMissingCCValues() override;
  // Sends a program change (program limited to 99) on the synthesizer's channel
  // when an output is open, then waits the librarian handshake time.
  void SendProgramChangeCommand(int program, int argument) override;
  // Sends a short message at once, or queues it for the audio thread.
  void MIDIOutRoutingSwitch(IMidiMsg* msg) override;
  // Marks the librarian list for redrawing.
  void setLibrarianViewDirty() override;
  // Writes row into the selected row of both columns of the librarian list
  // and its current row (a program change selects that program in the
  // librarian). Any thread.
  void selectLibrarianViewRow(int row) override;
  // The librarian list's active column: 0 upper, 1 lower.
  int getLibrarianViewColumn() override;
  // The patches of the bank the column of the librarian list shows (0: the
  // upper list's file bank; 1: the lower list's category, search-result or
  // file bank by the two flags below); null when its bank index lies outside
  // its list. Valid until the library changes on the main thread.
  const PatchList* librarianBankOfColumn(int column) override;
  // Stores the sound of a click into its bank and slot (VivivILibrarian.cpp).
  void storeSoundInLibrarian(const StoredSound& sound) override;
  // Asks through the window's file dialog (graphics); false without one.
  bool promptForSaveFile(std::string& fileName, const std::string& folder, const char* extension) override;
  std::string dataFolderPath() override { return dataFolder; }
  // The control filed under four SysEx template bytes and a value index, or
  // null when none is.
  IControl* getSysexControl(int byte1, int byte2, int byte3, int byte4, int valueIndex) override;
  // The control filed under channel key, controller number and table (0, 1
  // or 2), or null when none is.
  IControl* getCCControls(int channelKey, int controller, int table) override;
  int controlParamIdx(IControl* control) override;
  void setControlFromHardware(IControl* control, double normalized) override;

  // ==== Called by the UI: EditorUIServices ======================================
  // Shows the category of that slot of the column's bank in the librarian's
  // category display.
  void DisplayLibrarianPatchCategory(int slot, int column) override;
  // The status lines of a slot of a category or search bank chosen in the
  // lower list: "VIOLET BASS", "Slot 15 of Factory 1.vrn", "Patches/Factory".
  void showSlotOrigin(int slot, int column) override;
  // Bank select and program change for kCurrentPatch; false when no output
  // is open.
  bool BankChangeMessage() override;
  // The argument has no effect.
  void SendSingleProgramFromLibrarian(bool) override;
  void SendAllProgramsFromLibrarian() override;
  // After a save: the unsaved mark goes, the status lines name the file,
  // and after a rescan the saved file's bank (found by its path; else the
  // bank saved from) is the edited bank (VivivIParamChanges.cpp).
  void librarianBankSaved(const std::string& path, bool rescan) override;
  // Whether the library has a bank being edited for received patches and
  // saves to land in. When it has none, the status and value lines say what
  // to do (the library holds no bank at all, or none is chosen) and the
  // caller leaves its action out.
  bool editedBankReady() override;
  // Brings the program and bank menus in line with the current bank.
  void updateBankAndProgramMenuNames(bool keepBankMenu) override;
  void followBankFile(bool upper) override;
  void showChosenBankLines(bool upper) override;
  // The slot list's right click: shows the slot menu (a row of the upper
  // list) or the copy menu (anywhere else) at the point and carries the
  // choice out; the menu lives only for that popup. 1 when an item was
  // chosen, else 0.
  int showFileEditMenu(int x, int y) override;
  int showFileCopyMenu(int x, int y) override;
  void saveImportedFile(bool smf) override;
  void ImportSingleVarnoPatches(bool older) override;
  void SetCategoryForLibrarianPatch(int category) override;
  // Opens the data folder (false) or the user manual in it (true).
  void OpenDataDirectory(bool manual) override;
  // Opens the support-ticket (0), downloads (1) or help-articles (2) page;
  // any other topic does nothing.
  void OpenHelpTopics(int topic) override;

  // ==== Called by both the core and the UI: EditorServices =====================
  // Writes text into a display line (the first control bound to the
  // parameter, a text control); nothing when there is none. Off the GUI's
  // thread the text reaches the control through the GUI's hand-off. Text
  // written into the status line empties the value and CC lines.
  void setDisplayText(int paramIndex, const std::string& text) override;
  // Sets a parameter from a value in its own units, its controls following,
  // without a change handler (any thread).
  void setParameterNoHandler(int index, double value) override;
  // The user's change handler: every parameter change from the GUI, the host
  // or the editor itself (VivivIParamHandlers.cpp).
  void OnParamChange(int index) override;
  // Runs step (may be null) once milliseconds have passed. The MIDI input,
  // the jobs and the GUI are never held up by the pause, and a caller's
  // lock is never let go of: the pause and the step go to timedSteps
  // (VivivIMidiOut.cpp); only a step under way runs a step without a pause
  // at once when nothing waits before it.
  void afterPause(int milliseconds, std::function<void()> step) override;
  // true: empties and arms the library request; false disarms it. Both
  // clear responseReceived and the manager's slot-stored flag.
  void SetLibrarianRequestActive(bool active) override;
  // true: marks the edited librarian bank unsaved and ends a library request
  // the editor armed for its own messages; false does nothing.
  void SetLibrarianStatusUnsaved(bool unsaved) override;
  // The librarian list's upper column (0), lower column (1) or both (2)
  // changed and is reloaded (on the GUI thread); any other value does
  // nothing.
  void updatePatchLibrarianView(int which) override;
  // Selects row in one column of the librarian list (0 upper, 1 lower).
  void setLibrarianViewRow(int column, int row) override;
  // Posts the job that sends the patch of that slot of the column's bank
  // into the edit buffer of the program PROG names; PROG stays.
  void sendPatchToDeviceFromLibrarian(int slot, int column) override;
  // Gate in front of MIDIMessageManager::ProcessSysEx; raises responseReceived
  // when the manager reports an answer.
  void ProcessSysEx(ISysEx* sysex, bool fromDevice) override;
  // The same gate for a message the editor made itself: no lamp, and the
  // manager takes it as the editor's own (VivivIMidiIn.cpp).
  void feedOwnSysEx(ISysEx* sysex) override;
  bool logIsOn() override { return loggingEnabled; }
  std::string logPath() override { return logFilePath; }

  // ==== Called by the change steps, the displays, the page switch and tests ====
  // Work on controls and layers runs on the GUI thread: at once there (or
  // without a GUI), else handed to the GUI's next tick in order.
  void onGUIThread(std::function<void()> work);
  // Shows (false) or hides (true) a layer on the GUI thread; null does nothing.
  void switchLayer(ControlLayer* layer, bool hide);
  // On the GUI thread: the arpeggiator's tempo knob grayed while the host's
  // tempo rules (kOverrideTempo on), so that it shows it is not the user's to
  // turn, and ungrayed otherwise.
  void showArpTempoRule();
  // A bank file name (with what a list puts before it) as a bank list's
  // entry holds it: whole within kBankEntryBytes, else shortened between its
  // words around "..." (fitWordsToWidth), never through a character. Nothing
  // is added that is not in the name: the field that shows the entry
  // shortens it further to its width the same way.
  static constexpr int kBankEntryBytes = IParam::kDisplayTextSize - 1;
  static std::string shortBankName(const std::string& name);
  // A librarian menu's rectangle: its design rectangle with each coordinate
  // multiplied by scale and truncated toward zero.
  static IRECT librarianMenuRect(int menu, double scale);
  // The data folder: $VIVIVI_DATA_DIR, else $XDG_DATA_HOME (or
  // ~/.local/share) + "/Harrow Creek Sound/Tarnwel VivivI Editor/"; ends in "/".
  static std::string getDataFolder();
  // The data folder + "Patches" (no trailing separator).
  std::string getPatchesFolderStr() const;
  int getPatchesFolderLength() const;
  // Where a folder lies as the musician knows it: from the library's own
  // folder on ("Patches/Factory") inside the library, else the full path.
  std::string libraryPlace(const std::string& folder) const;
  // "Timbre " + (n + 1) + " " + text; valid until the next call.
  const char* getPanelString(int n, const std::string& text);
  // What stands under the settings file's name: only a regular file that
  // opens for reading is read and rewritten.
  enum class SettingsFileKind { kFile, kMissing, kLinkToNothing, kFolder, kNotAFile, kUnreadable };
  bool settingsFileReadable() const { return settingsFileKind() == SettingsFileKind::kFile; }
  // Rewrites the settings file with its five lines; false (nothing written)
  // when the file does not exist or is not a regular file. An empty colour,
  // size or first-run line is written as the setting in effect, never as an
  // empty value.
  bool writeSettingsFile();
  // Says in the status lines and the log why a settings change (named by
  // change) was not saved.
  void reportSettingsNotSaved(const std::string& change);
  // The web address of a help topic; empty for an unknown topic.
  static std::string helpTopicURL(int topic);
  // Appends one line to the log when logging is on.
  void log(const std::string& text);
  // Carries out a mapped parameter's change: shows, moves the bound controls
  // and sends (nothing on the hardware change path: ChangeOrigin::HoldsBack)
  // (VivivIProcessControlAction.cpp).
  void processControlAction(ControlAction* action, int index, double value);
  // The value as "%.0f" (VivivIControlDisplay.cpp).
  static std::string getValueString(double value);
  // The layer of that name in the UI configuration, or null (logged once at
  // start-up when missing).
  ControlLayer* layerNamed(const std::string& name) const;
  // The first control bound to the parameter, or null.
  IControl* firstControlOf(int paramIndex) const;
  // The control filed under the five keys of an MSB/LSB mapping, or null.
  IControl* getMsbLsbControl(int channelKey, int msb, int offset, int lsb, int table);
  // A small store of ints under three keys: 0 for keys never stored.
  int getProgramValueByParts(int a, int b, int c) const;
  void setProgramValueByParts(int a, int b, int c, int value);
  // Shows the patch name in the editor's name field.
  void displayPatchName(std::string name);
  // Rebuilds the bank menus of both lists and the bank-name menu, then
  // reloads both columns.
  void refreshPopUpMenus();
  // Writes the three texts into the status, value and CC lines.
  void displayText(std::string name, std::string value, std::string cc);
  // The lower list's kind changed (type 0 files, 1 categories, 4 search);
  // reload rescans the library first. The first argument has no effect.
  void patchTypeChanged(int, int type, bool reload);
  int ReadSysExDataFromPackage(ByteChunk* image, int& pos, std::string fileName, bool older);
  // Sends one channel message now through the external output and lights
  // the activity indicator.
  void sendMidiMsgAndLog(IMidiMsg* msg);
  // Posts the device-ID enquiry job.
  void sendSysExInitialization();
  // Controller 123 on the device channel.
  void AllSoundsOff();
  // Posts the send-sound job when the editor's sound differs from the
  // synthesizer's. The argument has no effect.
  void sendPartDataBackToHardware(int);
  // The MIDI out delay display: the milliseconds that frames take at the
  // sample rate (truncated), "ms|", the block size, "bfr"; empty for a
  // sample rate that is not above 0.
  static std::string midiOutDelayText(double sampleRate, int frames, int blockSize);
  // A copy of the edited bank while it is marked unsaved, else null.
  std::unique_ptr<PatchFile> unsavedEditedBank();
  // Gives unsaved edits back after the library was read again: into the
  // file bank of the same folder and file name, or, when that file is gone,
  // as a bank of its own that Save writes back. That bank becomes the edited
  // bank, marked unsaved.
  void restoreUnsavedBank(std::unique_ptr<PatchFile> bank);
  // Reads a chunk written by SerializeState2; returns the position behind it,
  // or -1 when it ended early or its patch-manager block is damaged (the
  // snapshot and names then keep their old values and nothing further is
  // read). The full form reopens the MIDI ports by name and sends the
  // recalled sound when an output opened.
  int UnserializeState2(ByteChunk* chunk, int startPos, bool full);

 private:
  friend class ControlDisplay;
  friend class TabSwitchFunctions;
  // The change steps and the handlers of OnParamChange (VivivIChangeSteps.h).
  friend struct ParamChangeSteps;
  // The tests' access point (defined in tests/support/vivivi_test_access.h).
  friend struct VivivITestAccess;

  // ---- Start-up (VivivI.cpp) ---------------------------------------------------
  // The steps of start-up, in the constructor's order.
  void openLogAndSettings();
  void loadLibrary();
  void buildWindow(int width, int height);
  void setUpLayers();
  void makeProgressOverlay(int width, int height);
  void makeManagerAndMenus();
  void keepControls();
  void setStartValues();
  void setFilterSwitches();
  void finishStartUp();
  // Makes one librarian menu alone in a layer of its own, attached and hidden.
  static void MakeLibrarianMenuLayer(VivivI& plug, int menu);
  // The controls of the indicator lamps (the octave, arpeggiator sync and
  // MIDI activity LEDs) take no mouse: a lamp shows what the synthesizer
  // holds or does and is changed only by that. Called once the window is
  // built.
  void makeIndicatorLamps();
  // The control that a click at (x, y) on the progress overlay goes on to:
  // the header's REQUEST or SEND key when the point is on it (its job then
  // waits for the running one), else null.
  IControl* clickThroughProgress(int x, int y) const;
  // Reads the settings file into settingsLines and derives guiScale and
  // colourScheme; a missing file, or anything but a regular file (opened
  // without waiting), keeps the defaults and says so in the log. A file
  // that is there but could not be read whole, or holds what is no
  // setting, is noted to be said in the window too (noteSettingsFile).
  void readSettingsFile();
  SettingsFileKind settingsFileKind() const;

  // ---- Bad files said in the window (VivivIFileNotices.cpp) ---------------------
  // What the three lines say of a file: status, value (a name), CC.
  using FileNotice = std::array<std::string, 3>;
  // Notes a settings file the editor could not take its settings from, to
  // be said in the window: of kind (kFile when it opened), read whole or
  // not, empty, or holding what is no setting (dropped). A missing file is
  // no fault.
  void noteSettingsFile(SettingsFileKind kind, bool readWhole, bool empty, bool dropped);
  // Says the first notice of start-up not said yet; whether there was one.
  // Each is said once: the first as start-up ends, the next whenever the
  // librarian page is shown.
  bool sayFileNotice();
  std::vector<FileNotice> pendingFileNotices;
  // Says the notice start-up ended with (again), marking it standing.
  void sayStartNotice();
  // The notice start-up ended with, and whether it stands in the lines: no
  // other words took the status line since (the welcome lines of a reset
  // give way to it).
  FileNotice shownStartNotice;
  std::atomic<bool> startNoticeStands{false};
  std::atomic<bool> sayingStartNotice{false};
  // What the chosen bank's lines add for each list (0 upper, 1 lower) when
  // its file was found changed or gone as it was chosen (followBankFile).
  std::array<std::string, 2> chosenBankNote;

  // ---- Layers and display lines ------------------------------------------------
  // On the GUI thread: the group's zone id becomes v, its sub-layer of id v
  // is shown and every other one hidden. Null does nothing.
  void switchLayerGroup(ControlLayer* group, int v);
  // setDisplayText's write into the control. A restored session's line
  // stays on while it is kept (keptLine): the status line, or the CC line
  // once another text takes the status line.
  void writeDisplayText(int paramIndex, const std::string& text);
  void drawDisplayText(int paramIndex, const std::string& text);
  // The musician's first action ends the kept line (the GUI's input watch).
  void musicianActed();
  // On the GUI thread: the progress overlay with the cancel key of the page
  // shown, and on the librarian page the search grayed behind it; hidden,
  // the librarian's search or category limit back as the window left it.
  void showProcessingOverlay(bool show);

  // ---- Librarian glue ----------------------------------------------------------
  // The row the librarian list's arrow keys move from. Any thread.
  void setLibrarianViewCurrentRow(int row);
  void ResetPatchSelectionMenus();
  void storeAllPatchesToDeviceFromLibrarian(int column, int start);
  // After an import into the library folder: a rescan, and the bank of the
  // file at path becomes the source list's bank while that list shows the
  // file banks (VivivIParamChanges.cpp).
  void showImportedBank(const std::string& path);
  // Appends the unsaved edits of the edited bank to a state chunk, when
  // there are any: a block behind the parameters, which older readers never
  // reach (VivivILibrarianKeep.cpp).
  void putUnsavedBank(ByteChunk* chunk);
  // Reads that block at pos, when the chunk has one, and restores the
  // edits; without one the edited bank is as its file holds it. The
  // position behind the block (pos when there is none); -1 when it is
  // damaged, which fails the read.
  int takeUnsavedBank(ByteChunk* chunk, int pos);
  // Appends the view (the page, the edited and source banks by name, the
  // source list's categories) unless it is the one a fresh editor opens
  // with (VivivITotalRecall.cpp).
  void putView(ByteChunk* chunk);
  // Reads the view at pos, when the chunk has one, and shows it; without
  // one the sound page shows. The position behind it (pos when there is
  // none); -1 when it is damaged, which fails the read.
  int recallView(ByteChunk* chunk, int pos);
  // Appends, behind the view, what the file of the edited bank with unsaved
  // edits held when it was read; nothing without such edits
  // (VivivILibrarianKeep.cpp).
  void putUnsavedBankFile(ByteChunk* chunk);
  // Reads that block at pos, when the chunk has one, into the restored
  // edited bank. The position behind it (pos when there is none); -1 when
  // it is damaged, which fails the read.
  int takeUnsavedBankFile(ByteChunk* chunk, int pos);

  // ---- MIDI out and the audio thread (VivivIMidiOut.cpp, VivivIAudioThread.cpp)
  // Sets sendGlobalsWithSound to b and clears transferHold; the other
  // arguments have no effect.
  void sendPatchAndPatternToDevice(int, bool, bool b, bool, bool);
  // The device channel (0 to 15): kGlobalMidiChannel - 1, 0 when that is not
  // above 0.
  int deviceChannel() const;
  // A program number as a program change carries it: limited to 0 to 99.
  static int programByte(int program);
  // Lights the MIDI activity indicator when a GUI is attached and it is
  // dark; the audio thread puts it out again.
  void lightActivityIndicator();
  // Sends msg as the next step of a sequence, then pauses.
  void sendThenPause(const IMidiMsg& msg, int milliseconds);
  // Posts a clock job (11, 12 or 13) on its thread; dropped when busy.
  void postClockJob(int jobCode);
  // Clock start and stop on the transport's edges (direct route only).
  void followTransport(bool running);
  // While kOverrideTempo is 1: kArpTempo follows the host tempo.
  void syncArpTempo();
  // Puts the activity indicator out.
  void putIndicatorOut();
  // Puts it out once it has been lit for its hold time.
  void putIndicatorOutWhenDue();
  // The SysEx gate of ProcessSysEx (own false) and feedOwnSysEx (own true).
  void receiveSysEx(ISysEx* sysex, bool fromDevice, bool own);

  // ---- Fields of the change steps, the displays and the page switch -----------
  // (ParamChangeSteps, ControlDisplay, TabSwitchFunctions: friends above); the
  // tests reach them through VivivITestAccess.
  EditorFlags flags;
  // The text whose search result the lower list shows; empty while none is.
  std::string shownSearchText;
  // The owned objects; the destructor ends them in its own order (threads
  // before what they use).
  std::unique_ptr<PatchManager> patchManager;
  std::unique_ptr<PatchLibrarian> patchLibrarian;
  std::unique_ptr<MIDIMessageManager> midiManager;
  // The librarian menus' layers and their menu controls (IPopupMenuControl.h,
  // IPopupMenuProgSelector.h), one per ELibrarianMenu (owned by the GUI).
  std::array<ControlLayer*, kNumLibrarianMenus> librarianMenuLayers{};
  std::array<IControl*, kNumLibrarianMenus> librarianMenus{};
  // The named layers of the UI description, null when it lacks one.
  ControlLayer* arpTempoKnobLayer = nullptr;        // "arpTempoKnob"
  ControlLayer* arpTempoSyncLayer = nullptr;        // "arpTempoSync"
  ControlLayer* arpeggiatorLayer = nullptr;         // "arpeggiator"
  ControlLayer* crossModIndicatorLayer = nullptr;   // "crossModIndicator"
  ControlLayer* envelopesLayer = nullptr;           // "envelopes"
  ControlLayer* globalSettingsLayer = nullptr;      // "globalSettings"
  ControlLayer* syncIndicatorLayer = nullptr;       // "syncIndicator"
  ControlLayer* discardChangesLayer = nullptr;      // "discardChangesLayerRight"
  ControlLayer* firstRunLayer = nullptr;            // "firstRunNotification"
  ControlLayer* midiFilterSettingsLayer = nullptr;  // "midiFilterSettings"
  ControlLayer* categoryLimitLayer = nullptr;       // "categoryLimit"
  ControlLayer* searchFieldLayer = nullptr;         // "searchField"
  IControl* patchSearchControl = nullptr;           // the first control bound to kPatchSearch
  // Colour, size, first-run state and two spare lines, as read and written.
  std::array<std::string, 5> settingsLines;
  double guiScale = kGuiScaleNormal;
  int currentProgram = 0;  // the program last selected on the synthesizer
  int tabContext = 0;      // handed to the tab switch, which does not read it

  // ---- Fields that only the plug-in's own members use ----------------------------
  // The slot or copy menu while its popup runs (IControl: FileEditPopupMenu,
  // FileCopyPopupMenu); null otherwise.
  IControl* fileEditMenu = nullptr;
  IControl* fileCopyMenu = nullptr;
  int importedSounds = 0;  // sounds the running single-sound import has stored
  int refusedSounds = 0;   // sounds of it that the receive path did not take
  int importSlot = -1;     // the edited bank's slot it stores into (chosen as it began)
  // Channel messages waiting for the audio thread (filled by any thread,
  // drained by the render thread).
  IMidiQueue midiQueue;
  // The copy of the patch that the librarian send job reads; replaced only
  // while the data thread is idle.
  std::shared_ptr<const LibrarianPatch> librarianSendPatch;
  std::atomic<double> sampleRate{44100.0};  // the base's sample rate as Reset last took it
  std::atomic<bool> resetPending{false};    // all notes off is owed since the last Reset
  // The steps of the sequences that wait for their pauses.
  TimedSteps timedSteps{GetMutex()};
  IGraphics* graphics = nullptr;  // the window; null without one
  // What the librarian's controls are given: this plug-in, its services,
  // flags and screen, the library and (once made) the manager.
  LibrarianParts librarianParts;
  std::unique_ptr<UIConfigManager> uiConfig;
  ProgressIndicator* progressIndicator = nullptr;  // on the "PROGRESS" layer
  ControlLayer* progressLayer = nullptr;           // attached to the GUI at the end of start-up
  std::array<IControl*, 2> cancelButtons{};        // "Cancel Data Request" on the "PROGRESS" layer
  std::array<IRECT, kNumLibrarianMenus> librarianMenuRects{};  // at the GUI scale
  // Named layers of the UI description, null when it lacks one.
  ControlLayer* miniMixerLayer = nullptr;       // "miniMixer"
  ControlLayer* rootLayer = nullptr;            // "root": one page per main tab
  ControlLayer* multiModeMixerLayer = nullptr;  // "multiModeMixer"
  // The first control bound to each of these parameters.
  IControl* randomizeControl = nullptr;   // kRandomize
  IControl* statusLineControl = nullptr;  // kControlDisplayName
  IControl* valueLineControl = nullptr;   // kControlDisplayValue
  IControl* ccLineControl = nullptr;      // kControlDisplayCC
  // The MIDI filter and clock switches (kMIDIFilterDAWCCPassThrough to
  // kSendMIDIClockInfo), in parameter order.
  std::array<IControl*, kSendMIDIClockInfo - kMIDIFilterDAWCCPassThrough + 1> filterControls{};
  // The data folder (a full path ending in a separator).
  std::string dataFolder;
  // The log: on when the log file existed at start-up.
  bool loggingEnabled = false;
  std::string logFilePath;
  std::string settingsFilePath;
  int colourScheme = 0;  // 0 normal, 1 black
  std::array<int, 16> partProgram{};
  // The last message DebuggerOutput::compareMIDIdata saw (status and data).
  IMidiMsg lastComparedMidiMsg;

  // ---- Further state -------------------------------------------------------------
  // The render thread's own state (VivivIAudioThread.cpp).
  ITimeInfo timeInfo;                     // the host transport as last read (render thread)
  std::atomic<bool> clockStarted{false};  // the clock-start job was posted for the running transport
  std::atomic<bool> tempoSynced{false};   // the host tempo has been applied to kArpTempo
  std::vector<IMidiMsg> dueMessages;      // the render thread's messages of one pass
  // Guards librarianSendPatch.
  RankedMutex librarianSendMutex{kLockRankLibrarianSend};
  // The restored session's line, kept until the musician's first action
  // (empty: none), whether the status line shows it, and the CC line's own
  // words, shown again once the kept line goes from it; guarded by
  // keptLineMutex.
  RankedMutex keptLineMutex{kLockRankLeaf};
  std::string keptLine;
  bool keptLineInStatus = false;
  std::string ccLine;
  // The output's openings the editor has greeted (MidiPortStatus::openings),
  // and whether the next opening sends the sound a restore recalled rather
  // than the enquiry; guarded by the plug-in's lock.
  uint64_t outputOpeningsSeen = 0;
  bool recallSendPending = false;
  // The Varno on the output chosen was greeted: its next opening is the
  // output opening again (guarded by the plug-in's lock). A choice, by
  // the musician or a restore, begins anew.
  bool outputGreeted = false;
  // What the lines last said of the server (followMidiServer); guarded by
  // the plug-in's lock.
  EMidiServer serverShown = EMidiServer::kUnknown;
  // The output opened anew and the Varno there was not greeted yet; how
  // long the greeting waits for an input chosen but not open yet.
  bool greetingOwed = false;
  static constexpr int kGreetingWaitMs = 500;
  // A named layer of the UI description, null when it lacks it.
  ControlLayer* patchLibrarianLayer = nullptr;  // "patchLibrarian"
  // The first control bound to each of these parameters.
  IControl* deviceOutControl = nullptr;        // kDeviceOutSelection
  IControl* deviceInControl = nullptr;         // kDeviceInSelection
  IControl* patchNameControl = nullptr;        // kPatchName
  IControl* categoryDisplayControl = nullptr;  // kControlDisplayCategory
  IControl* midiOutDelayControl = nullptr;     // kControlDisplayMIDIOutDelay
  IControl* libCategoryControl = nullptr;      // kControlDisplayLibCategory
  IControl* controlLibraryControl = nullptr;   // kControlLibrary
  IControl* showLibrarianControl = nullptr;    // kShowLibrarian
  // The actions of two parameters the change handlers read.
  ControlAction* mainTabAction = nullptr;        // of kMainTab
  ControlAction* overrideTempoAction = nullptr;  // of kOverrideTempo
  // getPanelString's text and the parts' banks.
  std::string panelString;
  std::array<int, 16> partBank{};
  // The program-value store: three keys to a value.
  std::map<int, std::map<int, std::map<int, int>>> mProgramValues;
};

// ==== ControlDisplay ==========================================================
// The status and value lines after a parameter change (VivivIControlDisplay.cpp).
class ControlDisplay {
 public:
  // Writes the parameter's name and value text into the two lines and clears
  // the CC line (the change's own MIDI mapping writes it again); transport
  // is the host transport's running flag (a nameless parameter shows nothing
  // while it plays). The editor's own switches and buttons show words: a
  // button's release (value 0) changes no line, a button shows what it
  // starts, a switch "ON" or "OFF", a MIDI filter whether the kind of message
  // is passed on; an overlay's switch names it when it opens and clears the
  // lines when it closes.
  static void controlDisplay(VivivI* plug, int index, double value, bool transport);
  // The status line's name of an editor parameter whose own name is a
  // label of its panel ("Host PC"), or null: the parameter's own name.
  static const char* statusNameOf(int index);
  // The value text of the value line for parameter index at integer value v;
  // *alone is set when the text is shown without the bracketed value.
  static std::string valueText(VivivI* plug, int index, int v, bool* alone);
  // The value as "%.0f".
  static std::string getValueString(double value);
};

// ==== TabSwitchFunctions =====================================================
// Puts the window into the state of a main tab (VivivITotalRecall.cpp).
class TabSwitchFunctions {
 public:
  static void mainTabSwitch(VivivI* plug, int index, int tab, int context);

 private:
  // The librarian's page and the sound editor's page.
  static void openLibrarianTab(VivivI* plug);
  static void openSoundTab(VivivI* plug);
};
