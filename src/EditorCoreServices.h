// What the product's core (the protocol and the library) asks of the editor:
// methods only, beside what the UI asks as well (src/EditorServices.h). The
// plug-in object implements it, and so does the core's stand-in editor for
// tests (tests/support/fake_editor.h); the core holds an EditorCoreServices*.
//
// Contents, in reading order:
//   EditorCoreServices   what only the core calls:
//     status and progress texts
//     parameters, tempo, the handshake wait and the hardware change handler
//     sends to the synthesizer
//     the librarian's list, its stores and the file dialog
//     control lookups for incoming MIDI
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "src/EditorServices.h"

class ByteChunk;
class IControl;
class PatchList;
struct IMidiMsg;
struct StoredSound;

// ==== EditorCoreServices ======================================================
class EditorCoreServices : public virtual EditorServices {
 public:
  ~EditorCoreServices() override = default;

  // ---- Status and progress texts ---------------------------------------------
  // Shows text in the general status display.
  virtual void setStatusText(const std::string& text) = 0;
  // Shows a request's progress in the status display, under the value and
  // CC lines of the action that started it (a port choice's full name).
  virtual void setProgressText(const std::string& text) = 0;
  // Shows text in the clock status display ("Unable to get DAW Tempo").
  virtual void setClockStatusText(const std::string& text) = 0;
  // Shows (true) or hides the progress overlay.
  virtual void DisplayProcessingIndicator(bool show) = 0;
  // Shows the text in the editor's category display.
  virtual void displayCategoryName(std::string name) = 0;

  // ---- Parameters, tempo and the handshake wait ------------------------------
  // The host's tempo in whole BPM as last read; 0 when none is known.
  virtual int getTempoValue() = 0;
  // The text at index of the UI configuration's "tempoValues" list; empty
  // when the index lies outside it.
  virtual std::string getTempoValueText(int index) = 0;
  // The handshake wait in milliseconds from kLibSyncTimer: 0, 1, 2, 3 give
  // 200, 300, 400, 500; any other value 100.
  virtual int getTimerValue() = 0;
  // Waits (at most timeoutMs) until every step queued so far has run, so
  // that what the caller sends next follows them on the wire; false when
  // some still wait (always, under the plug's lock, which they need).
  virtual bool awaitPausedSteps(int timeoutMs) = 0;
  // Appends the state chunk: the short form (full false: version word and
  // parameters 0 to 136) or the full form with the patch-manager block.
  virtual bool SerializeState2(ByteChunk* chunk, bool full) = 0;
  // The change handler of a value the synthesizer reported.
  virtual void OnParamChange2(int index) = 0;
  // Whether the editor's window (its graphics) is attached: the activity
  // indicator is lit only then.
  virtual bool guiAttached() = 0;

  // ---- Sends to the synthesizer ----------------------------------------------
  // Whether a MIDI input port is open: without one no answer of the Varno
  // can be heard.
  virtual bool midiInputOpen() = 0;
  // The output port's raw sends: a SysEx message (framed when its first byte
  // is not F0) and a short message. False when nothing went out.
  virtual bool SendMidiSysex(unsigned char* bytes, int size) = 0;
  virtual bool SendMidiSysex2(std::vector<unsigned char> bytes) = 0;
  virtual bool SendMidiMsg(IMidiMsg* msg) = 0;
  // With the MIDI ports set: writes the 7-bit checksum into a message of 71
  // bytes or more, frames and sends it, and logs it. Without them: shows
  // "Set MIDI I/O First!" and sends nothing. Null or count below 1 does
  // nothing.
  virtual void checksumCheckAndSend(unsigned char* bytes, int count) = 0;
  // Sends the control changes of the sound parameters the dump leaves out.
  virtual void sendMissingCCValues() = 0;
  // Sends a program change (program limited to 99) on the synthesizer's
  // channel when an output is open, then waits the librarian handshake time.
  virtual void SendProgramChangeCommand(int program, int argument) = 0;
  // Sends a short message at once, or queues it for the audio thread.
  virtual void MIDIOutRoutingSwitch(IMidiMsg* msg) = 0;

  // ---- The librarian's list and the file dialog -------------------------------
  // Marks the librarian list for redrawing.
  virtual void setLibrarianViewDirty() = 0;
  // Chooses row in both columns of the librarian list (the library's chosen
  // slots) and makes it the row the arrow keys move from.
  virtual void selectLibrarianViewRow(int row) = 0;
  // The librarian list's active column: 0 upper, 1 lower.
  virtual int getLibrarianViewColumn() = 0;
  // The patches of the bank the column of the librarian list shows; null
  // when its bank index lies outside its list. The library changes on the
  // host's threads and received sounds are written into it on the MIDI
  // input's: read it there or under the plug-in's lock.
  virtual const PatchList* librarianBankOfColumn(int column) = 0;
  // Stores the sound a click asked to store into the slot of the bank it
  // named. That bank is made the edited one again when it no longer is and
  // the bank edited now holds nothing unsaved; otherwise, or when the bank
  // is gone, nothing is stored. The lines say where the sound went, or why
  // it went nowhere.
  virtual void storeSoundInLibrarian(const StoredSound& sound) = 0;
  // Asks the user for a file to save a bank into (a dialog of the window,
  // which keeps to the library's folders that the bank menus list):
  // fileName holds the proposed name and receives the chosen path, empty
  // when the user cancelled; folder is where the dialog opens; extension
  // ("mid", "vrn") the kind. False when there is no window to ask in.
  virtual bool promptForSaveFile(std::string& fileName, const std::string& folder, const char* extension) = 0;
  // The data folder (a full path ending in a separator, empty when unknown);
  // the library puts "Converted Banks" in it beside "Patches".
  virtual std::string dataFolderPath() = 0;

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
