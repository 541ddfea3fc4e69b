// Drag and drop with other X programs, for the Xlib presenter: the X
// drag-and-drop protocol (version 5) with its direct-save extension for
// promised files, spoken over the window model's own X connection.
//
// - Drops: a registered window takes drags of file names (text/uri-list)
//   and of promised files (XdndDirectSave0) from other programs; they reach
//   its views through a WmDropTracker. Messages go to a proxy window of the
//   model's connection.
// - Drags: a drag started in a window follows the pointer until its button
//   is up, offering its file names or its promised file to the program
//   under the pointer; over this program's own windows it is delivered
//   within the process. Escape gives it up: nothing is dropped. A picture
//   of the dragged area goes beside the pointer, and the cursor (on the
//   grab of the press that started the drag) tells whether the window
//   under it takes the drop. Whichever event loop runs meanwhile (an alert's) hands the drag
//   its events, and a target that goes away ends it.
// - Promised files: a source of this layer asks its own user before it
//   writes over a file of the target's folder; for any other source the
//   target asks. A target waits for the file as long as its source still
//   drags (up to a minute).
#pragma once

#include <cstddef>

#include "platform/window/WindowDrag.h"

// The presenter's X window xwindow of window takes drops from now on;
// false without a display.
bool WmXdndRegister(WmWindow* window, unsigned long xwindow);
void WmXdndUnregister(unsigned long xwindow);
// Runs a drag (see WmRunDrag); false without a display or when no target
// took it.
bool WmXdndRunDrag(const WmDragSource& source);
// How long a drop target waits for a promised file while its source still
// runs the drag (a minute unless set; tests shorten it).
void WmXdndSetPromisePatience(int ms);
// The bounds of a list of file names, coming in or going out, as a whole:
// its size (64 MiB) and the time from its start (10 s) unless set; tests
// set others.
void WmXdndSetListBounds(size_t bytes, int ms);
