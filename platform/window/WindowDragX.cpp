// The X drag-and-drop protocol on the window model's connection:
//   WindowDragXWire     the protocol's words: atoms, file URIs, properties, waiting
//   WindowDragXShared   the connection, registered windows, the drop coming in and the drag going out
//   WindowDragXTarget   drops from other programs
//   WindowDragXSource   drags of ours to other programs, one handler per X event kind
//   WindowDragXSourceData  the data a drag of ours serves, a slice a step of the loop
//   WindowDragXFeedback what the user sees of a drag of ours
#include "platform/window/WindowDragX.h"

#include "platform/window/WindowXConnection.h"

// Xlib last: its macros would clash with the names above.
#include <X11/Xlib.h>

#include "platform/window/WindowDragXShared.h"

namespace WmXdnd {

Xdnd& Xdnd::Shared() {
  static Xdnd* shared = new Xdnd;
  return *shared;
}

}  // namespace WmXdnd

bool WmXdndRegister(WmWindow* window, unsigned long xwindow) {
  return WmXdnd::Xdnd::Shared().Register(window, xwindow);
}

void WmXdndUnregister(unsigned long xwindow) { WmXdnd::Xdnd::Shared().Unregister(xwindow); }

bool WmXdndRunDrag(const WmDragSource& source) { return WmXdnd::Xdnd::Shared().RunDrag(source); }
