// What the product's core (the protocol and the library) and the librarian's
// controls ask of the editor they serve, split by who asks: methods only. The
// plug-in object implements both sides; the core holds an
// EditorCoreServices* (src/EditorCoreServices.h) and the UI an
// EditorUIServices* (src/EditorUIServices.h), never the plug-in's class, so
// that each links and is tested without it. This base holds what both sides
// call; each side inherits it virtually, so that the plug-in has it once.
// What the core is given besides (the shared flags, the parameter store with
// its lock, the library, the message manager) comes through its
// constructors.
//
// Contents, in reading order:
//   EditorServices   what both sides call:
//     the action lines (and the display line they write through)
//     parameters, the change handler and the paused steps
//     the librarian's requests, unsaved mark, list and patch sends
//     incoming SysEx handed on
//     the log
#pragma once

#include <functional>
#include <string>

#include "src/EditorParams.h"

struct ISysEx;

// ==== EditorServices ==========================================================
class EditorServices {
 public:
  virtual ~EditorServices();

  // ---- The action lines ------------------------------------------------------
  // Writes text into a display line (the first control bound to the
  // parameter, a text control); nothing when there is none. Any thread.
  // Text written into the status line empties the value and CC lines: an
  // action's words replace all three.
  virtual void setDisplayText(int paramIndex, const std::string& text) = 0;
  // What an action of the user came to: the three lines take the texts (the
  // CC line of a control moved before is emptied). A name goes on a line of
  // its own, so that the editor's words beside it show whole.
  void showActionLines(const std::string& status, const std::string& value = "", const std::string& cc = "");

  // ---- Parameters, the change handler and the paused steps --------------------
  // Sets a parameter from a value in its own units, its controls following,
  // without a change handler (any thread).
  virtual void setParameterNoHandler(int index, double value) = 0;
  // The change handler: what follows a parameter's new value.
  virtual void OnParamChange(int index) = 0;
  // Runs step (may be null) once milliseconds have passed, never sleeping
  // on the caller's thread nor letting go of the plug's lock: it is queued
  // and runs later under the plug's lock, in queued order.
  virtual void afterPause(int milliseconds, std::function<void()> step) = 0;

  // ---- The librarian's requests, unsaved mark, list and patch sends -----------
  // true: empties and arms the library request; false disarms it. Either
  // clears the slot-stored and answer flags. What is expected of the Varno
  // is the request jobs' to say, not this.
  virtual void SetLibrarianRequestActive(bool active) = 0;
  // true: marks the edited librarian bank unsaved and ends a library request
  // the editor armed for its own messages (one armed for the Varno's answer
  // is the job's to end); false does nothing.
  virtual void SetLibrarianStatusUnsaved(bool unsaved) = 0;
  // The librarian list's upper column (0), lower column (1) or both (2)
  // changed and is reloaded (on the GUI thread).
  virtual void updatePatchLibrarianView(int which) = 0;
  // Chooses row in one column of the librarian list (0 upper, 1 lower): the
  // library's chosen slot of that list, which the list shows chosen.
  virtual void setLibrarianViewRow(int column, int row) = 0;
  // Posts the job that sends the patch of that slot of the column's bank.
  virtual void sendPatchToDeviceFromLibrarian(int slot, int column) = 0;

  // ---- Incoming SysEx handed on -----------------------------------------------
  // Hands a SysEx message to the receive side, as if it came from the
  // synthesizer (fromDevice) or the host.
  virtual void ProcessSysEx(ISysEx* sysex, bool fromDevice) = 0;
  // Hands the receive side a message the editor made itself (a library
  // record, a librarian patch for the controls): taken as the synthesizer's
  // messages are, but it answers no request, adopts no device ID and lights
  // no MIDI lamp, since it passed no port.
  virtual void feedOwnSysEx(ISysEx* sysex) = 0;

  // ---- The log -----------------------------------------------------------------
  // Whether the log is on (the log file existed at start-up) and its path.
  virtual bool logIsOn() = 0;
  virtual std::string logPath() = 0;
};
