// What both sides of the X drag-and-drop protocol share: the connection and
// its atoms, the windows that take drops, the drop coming in and the drag
// of ours under way.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/window/WindowDrag.h"
#include "platform/window/WindowXConnection.h"

// Xlib last: its macros would clash with the names above.
#include <X11/Xlib.h>

#include "platform/window/WindowDragXWire.h"

namespace WmXdnd {

class OutgoingDrag;

// A drag another program runs over one of our windows.
struct Incoming {
  Window source = 0;
  Window toplevel = 0;
  WmWindow* window = nullptr;
  bool offersFiles = false, offersPromise = false;
  bool fetched = false;
  Atom action = 0;        // the action answered to the last position
  bool accepted = false;  // what the last status said
  WmDragInfo info;
  WmDropTracker tracker;
  // The last position: its root point and the action proposed.
  int rootX = 0, rootY = 0;
  Atom proposed = 0;
  // The list of files comes while the drag goes on (positions are
  // answered meanwhile), whole or in pieces, within its bounds: the
  // property the source put it in (the answer, or each piece) is read a
  // chunk at a time and each of its lines' names looked up as it comes, a
  // slice of work a step of the loop.
  enum List { kNotAsked, kComing, kCame, kFailed } list = kNotAsked;
  bool answered = false;    // the source answered the request
  bool pieces = false;      // the answer said the list comes in pieces
  bool pieceThere = false;  // the answer or a piece waits in the property
  bool sent = false;        // the source sent the last of it
  Atom pieceType = None;
  size_t readAt = 0;    // bytes of the property read
  size_t received = 0;  // bytes of the list
  int64_t listBy = 0;
  // The lines read and not yet looked up (from linesAt; no line ends
  // before scannedTo), and the names that passed.
  std::string lines;
  size_t linesAt = 0, scannedTo = 0;
  WmPackedNames names;
  int64_t sliceBy = 0;  // when this step's slice ends; 0: the next work begins one
  // Looks at the bound while the list comes, and goes on with it once a
  // step.
  WmTimer* timer = nullptr;
  bool dropped = false;  // the drop came first: taken once the list did
};

class Xdnd {
 public:
  static Xdnd& Shared();

  bool Register(WmWindow* window, Window toplevel);
  void Unregister(Window toplevel);
  bool RunDrag(const WmDragSource& source);

 private:
  struct Entry {
    WmWindow* window;
    Window proxy;
  };

  void OnTargetMessage(XEvent* event, Window toplevel);
  void Enter(const XClientMessageEvent& m, Window toplevel);
  void Position(const XClientMessageEvent& m);
  void SendStatus(bool accepted);
  // Takes the drop (or refuses it) and tells the source it ended.
  void Drop();
  void FetchOffer(Time time);
  // The list of files: asked for, its answer and pieces as they come, its
  // end (whole, or failed: refused, too large, or past its bound).
  void AskForList(Time time);
  void ListEvent(const XEvent& event);
  // A slice of work on the list; false once the slice is over with work
  // left for the next step.
  bool TakeList();
  // Whether a whole line was read and not yet looked up; the next one's
  // name looked up.
  bool LineThere();
  void TakeLine();
  // The next chunk of the property read (the property deleted once read
  // whole, which asks for the next piece).
  void ReadChunk();
  void ListEnded(bool whole);
  std::vector<std::string> SaveInto(Window source, Window proxy, const std::string& name, Time time,
                                    const std::string& folder);
  WmPoint BaseLocation(Window toplevel, WmWindow* window, int rootX, int rootY);
  void EndIncoming();

  // Source side: the drag reaches the connection, its atoms and the
  // registered windows.
  friend class OutgoingDrag;
  WmWindow* FindTarget(int x, int y, Window* target, Window* destination, long* version);

  // The connection while anything is registered or a drag runs, and the
  // atoms interned on it (the server forgets them when it resets after its
  // last client left, so they are interned again for each new connection).
  void Use(Display* d) {
    // Each opening of the connection counts, whatever address it got.
    if (m_atoms && m_generation == WmXConnection::Generation()) return;
    m_display = d;
    m_generation = WmXConnection::Generation();
    delete m_atoms;
    m_atoms = new Atoms(d);
  }
  Display* m_display = nullptr;
  unsigned long m_generation = 0;  // of the connection the atoms were interned on
  Atoms* m_atoms = nullptr;
  std::map<Window, Entry> m_windows;  // by toplevel
  Incoming* m_incoming = nullptr;
  OutgoingDrag* m_drag = nullptr;           // ours, while it runs
  XSelectionEvent* m_saveAnswer = nullptr;  // where a promised file's answer goes, while awaited
};

}  // namespace WmXdnd
