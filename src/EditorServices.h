// What the product's core (the protocol and the library) and the librarian's
// controls ask of the editor they serve: methods only. The plug-in object
// implements it; the core holds an EditorServices* and never the plug-in's
// class, so that the core links and is tested without it. What the core is
// given besides (the shared flags, the parameter store with its lock, the
// library, the message manager) comes through its constructors.
//
// Contents, in reading order:
//   status and progress texts
//   parameters, tempo, the handshake wait and the change handlers
//   sends to the synthesizer
//   the librarian's list, banks, menus and files
//   the log
//   control lookups for incoming MIDI
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "src/EditorParams.h"

class ByteChunk;
class IControl;
class PatchList;
struct IMidiMsg;
struct ISysEx;

// ==== EditorServices ==========================================================
class EditorServices {
 public:
  virtual ~EditorServices();

  // ---- Status and progress texts ---------------------------------------------
  // Shows text in the general status display.
  virtual void setStatusText(const std::string& text) = 0;
  // Shows a request's progress in the status display, under the value and
  // CC lines of the action that started it (a port choice's full name).
  virtual void setProgressText(const std::string& text) = 0;
  // Shows text in the clock status display ("Unable to get DAW Tempo").
  virtual void setClockStatusText(const std::string& text) = 0;
  // Writes text into a display line (the first control bound to the
  // parameter, a text control); nothing when there is none. Any thread.
  // Text written into the status line empties the value and CC lines: an
  // action's words replace all three.
  virtual void setDisplayText(int paramIndex, const std::string& text) = 0;
  // What an action of the user came to: the three lines take the texts (the
  // CC line of a control moved before is emptied). A name goes on a line of
  // its own, so that the editor's words beside it show whole.
  void showActionLines(const std::string& status, const std::string& value = "", const std::string& cc = "");
  // Shows (true) or hides the progress overlay; hiding also clears the
  // manager's sound-dump flag.
  virtual void DisplayProcessingIndicator(bool show) = 0;
  // Shows the text in the editor's category display.
  virtual void displayCategoryName(std::string name) = 0;
  // Shows the category of that slot of the column's bank in the librarian's
  // category display.
  virtual void DisplayLibrarianPatchCategory(int slot, int column) = 0;

  // ---- Parameters, tempo and the handshake wait ------------------------------
  // Sets a parameter from a value in its own units, its controls following,
  // without a change handler (any thread).
  virtual void setParameterNoHandler(int index, double value) = 0;
  // The host's tempo in whole BPM as last read; 0 when none is known.
  virtual int getTempoValue() = 0;
  // The text at index of the UI configuration's "tempoValues" list; empty
  // when the index lies outside it.
  virtual std::string getTempoValueText(int index) = 0;
  // The handshake wait in milliseconds from kLibSyncTimer: 0, 1, 2, 3 give
  // 200, 300, 400, 500; any other value 100.
  virtual int getTimerValue() = 0;
  // Runs step (may be null) once milliseconds have passed, never sleeping
  // on the caller's thread nor letting go of the plug's lock: it is queued
  // and runs later under the plug's lock, in queued order.
  virtual void afterPause(int milliseconds, std::function<void()> step) = 0;
  // Waits (at most timeoutMs) until every step queued so far has run, so
  // that what the caller sends next follows them on the wire; false when
  // some still wait (always, under the plug's lock, which they need).
  virtual bool awaitPausedSteps(int timeoutMs) = 0;
  // Appends the state chunk: the short form (full false: version word and
  // parameters 0 to 136) or the full form with the patch-manager block.
  virtual bool SerializeState2(ByteChunk* chunk, bool full) = 0;

  // The change handlers: what follows a parameter's new value (OnParamChange)
  // and a value the synthesizer reported (OnParamChange2).
  virtual void OnParamChange(int index) = 0;
  virtual void OnParamChange2(int index) = 0;
  // Whether the editor's window (its graphics) is attached: the activity
  // indicator is lit only then.
  virtual bool guiAttached() = 0;

  // ---- Sends to the synthesizer ----------------------------------------------
  // The output port's raw sends: a SysEx message (framed when its first byte
  // is not F0) and a short message. False when nothing went out.
  virtual bool SendMidiSysex(unsigned char* bytes, int size) = 0;
  virtual bool SendMidiSysex2(std::vector<unsigned char> bytes) = 0;
  virtual bool SendMidiMsg(IMidiMsg* msg) = 0;
  // Hands a SysEx message to the receive side, as if it came from the
  // synthesizer (fromDevice) or the host.
  virtual void ProcessSysEx(ISysEx* sysex, bool fromDevice) = 0;
  // With the MIDI ports set: writes the 7-bit checksum into a message of 71
  // bytes or more, frames and sends it, and logs it. Without them: shows
  // "Set MIDI I/O First!" and sends nothing. Null or count below 1 does
  // nothing.
  virtual void checksumCheckAndSend(unsigned char* bytes, int count) = 0;
  // Bank select and program change for kCurrentPatch; false when no output
  // is open.
  virtual bool BankChangeMessage() = 0;
  // Sends the control changes of the sound parameters the dump leaves out.
  virtual void sendMissingCCValues() = 0;
  // Sends a program change (program limited to 99) on the synthesizer's
  // channel when an output is open, then waits the librarian handshake time.
  virtual void SendProgramChangeCommand(int program, int argument) = 0;
  // Sends a short message at once, or queues it for the audio thread.
  virtual void MIDIOutRoutingSwitch(IMidiMsg* msg) = 0;
  // Posts the job that sends the patch of that slot of the column's bank.
  virtual void sendPatchToDeviceFromLibrarian(int slot, int column) = 0;
  // The librarian's sends of the selected program and of the whole bank.
  // The argument has no effect.
  virtual void SendSingleProgramFromLibrarian(bool) = 0;
  virtual void SendAllProgramsFromLibrarian() = 0;

  // ---- The librarian's list, banks, menus and files ---------------------------
  // true: ends a sound-dump expectation, empties and arms the library
  // request; false: expects a sound dump and disarms it.
  virtual void SetLibrarianRequestActive(bool active) = 0;
  // true: marks the edited librarian bank unsaved and ends the library
  // request; false does nothing.
  virtual void SetLibrarianStatusUnsaved(bool unsaved) = 0;
  // The edited bank went into the file at path: it is no longer marked
  // unsaved and the status lines say where it went. After a rescan (Save
  // As) the file's bank is the one edited.
  virtual void librarianBankSaved(const std::string& path, bool rescan) = 0;
  // Whether the library has a bank being edited for received patches and
  // saves to land in; when not, the status lines say what to do.
  virtual bool editedBankReady() = 0;
  // Marks the librarian list for redrawing.
  virtual void setLibrarianViewDirty() = 0;
  // The librarian list's upper column (0), lower column (1) or both (2)
  // changed and is reloaded (on the GUI thread).
  virtual void updatePatchLibrarianView(int which) = 0;
  // Selects row in one column of the librarian list (0 upper, 1 lower).
  virtual void setLibrarianViewRow(int column, int row) = 0;
  // Writes row into the selected row of both columns and the current row.
  virtual void selectLibrarianViewRow(int row) = 0;
  // The librarian list's active column: 0 upper, 1 lower.
  virtual int getLibrarianViewColumn() = 0;
  // The patches of the bank the column of the librarian list shows; null
  // when its bank index lies outside its list.
  virtual const PatchList* librarianBankOfColumn(int column) = 0;
  // Brings the program and bank menus in line with the current bank.
  virtual void updateBankAndProgramMenuNames(bool keepBankMenu) = 0;
  // The slot list's right click: the slot menu or the copy menu at the
  // point. 1 when an item was chosen, else 0.
  virtual int showFileEditMenu(int x, int y) = 0;
  virtual int showFileCopyMenu(int x, int y) = 0;
  // Saves the imported bank as a standard MIDI file (smf) or a bank file.
  virtual void saveImportedFile(bool smf) = 0;
  // Imports single sounds from files (older: of the second generation).
  virtual void ImportSingleVarnoPatches(bool older) = 0;
  // Sets the category of the selected librarian patch.
  virtual void SetCategoryForLibrarianPatch(int category) = 0;
  // Asks the user for a file to save into (a dialog of the window): fileName
  // holds the proposed name and receives the chosen path, empty when the
  // user cancelled; folder is where the dialog opens; extension ("mid",
  // "vrn") the kind. False when there is no window to ask in.
  virtual bool promptForSaveFile(std::string& fileName, const std::string& folder, const char* extension) = 0;
  // The data folder (a full path ending in a separator, empty when unknown);
  // the library puts "Converted Banks" in it beside "Patches".
  virtual std::string dataFolderPath() = 0;
  // Opens the data folder (false) or the user manual in it (true), and the
  // help pages by topic.
  virtual void OpenDataDirectory(bool manual) = 0;
  virtual void OpenHelpTopics(int topic) = 0;

  // ---- The log -----------------------------------------------------------------
  // Whether the log is on (the log file existed at start-up) and its path.
  virtual bool logIsOn() = 0;
  virtual std::string logPath() = 0;

  // ---- Control lookups for incoming MIDI ---------------------------------------
  // The control filed under four SysEx template bytes and a value index, or
  // null when none is.
  virtual IControl* getSysexControl(int byte1, int byte2, int byte3, int byte4, int valueIndex) = 0;
  // The control filed under channel key, controller number and table, or
  // null.
  virtual IControl* getCCControls(int channelKey, int controller, int table) = 0;
  // The parameter a control found by a lookup shows, and its value set as
  // the synthesizer reported it (normalised 0 to 1: the control is marked as
  // moved by the hardware and redrawn).
  virtual int controlParamIdx(IControl* control) = 0;
  virtual void setControlFromHardware(IControl* control, double normalized) = 0;
};
