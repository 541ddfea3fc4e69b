// What both sides of the X drag-and-drop protocol share: the connection and
// its atoms, the windows that take drops, the drop coming in and the drag
// of ours under way.
#pragma once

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
  Atom action = 0;  // the action answered to the last position
  WmDragInfo info;
  WmDropTracker tracker;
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
  void Drop(const XClientMessageEvent& m);
  void FetchOffer(Time time);
  std::vector<std::string> FetchFiles(Time time);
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
    if (m_atoms && d == m_display && m_generation == WmXConnection::Generation()) return;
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
  OutgoingDrag* m_drag = nullptr;  // ours, while it runs
};

}  // namespace WmXdnd
