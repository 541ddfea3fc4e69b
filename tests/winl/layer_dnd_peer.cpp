// Another program of the windowing layer for the drag-and-drop tests, in a
// process of its own on the test display: a dialog whose whole face is a
// view that takes files.
//
//   layer_dnd_peer FOLDER X Y [PATIENCE_MS]
//       shows the dialog at the screen point X, Y and prints
//       "ready XWINDOW"; promised files dropped there are written into
//       FOLDER (the view's folder hook names it). Each drop prints
//       "dropped PATH" for each file the view got, or "no drop" when it got
//       none; PATIENCE_MS shortens how long it waits for a promised file.
//       It runs until its input closes. The line "again" on its input shuts
//       the layer down, closing its connections to the display ("closed"),
//       and the line "show" then opens the layer's own connection anew at
//       the address in memory its last one had where it can ("same address",
//       else "another address") and shows the dialog anew ("ready XWINDOW").
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "KIT/winl/winl-creators.h"
#include "KIT/winl/winl-dlg.h"
#include "KIT/winl/winl-misc.h"
#include "KIT/winl/winl-wnd-view.h"
#include "platform/window/WindowDragX.h"
#include "platform/window/WindowPresenter.h"
#include "platform/window/WindowXConnection.h"

// Xlib last: its macros would clash with the names above.
#include <X11/Xlib.h>

namespace {

std::string g_folder;
bool g_asked = false, g_dropped = false;

long DropViewProc(HWND hwnd, unsigned int msg, unsigned long wParam, long lParam) {
  if (msg != WM_DROPFILES) return DefWindowProc(hwnd, msg, wParam, lParam);
  HDROP drop = reinterpret_cast<HDROP>(wParam);
  const unsigned count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
  for (unsigned i = 0; i < count; ++i) {
    char name[1024];
    DragQueryFile(drop, i, name, sizeof name);
    printf("dropped %s\n", name);
  }
  fflush(stdout);
  g_dropped = count > 0;
  return 0;
}

long DialogProc(HWND, unsigned int msg, unsigned long, long) { return msg == WM_INITDIALOG ? 1 : 0; }

void BuildDialog(HWND hwnd, int) {
  HWND view = WINL_CreateWindowView(nullptr, hwnd, reinterpret_cast<DLGPROC>(DropViewProc), 0);
  SetWindowPos(view, nullptr, 0, 0, 200, 150, SWP_NOZORDER);
  SetWindowLong(view, GWL_EXSTYLE, 0x10);
  ShowWindow(view, 1);
}

char kDialog[] = "drop dialog";
WINL_DialogResourceIndex g_record{kDialog, "Drop Here", 0x4 | 0x10, BuildDialog, 200, 150, nullptr};

// The next whole line of standard input, when one has come (without
// waiting); *ended once the input has ended.
bool NextLine(std::string* line, bool* ended) {
  static std::string pending;
  pollfd fd{0, POLLIN, 0};
  if (pending.find('\n') == std::string::npos && poll(&fd, 1, 0) > 0) {
    char buffer[256];
    const ssize_t got = read(0, buffer, sizeof buffer);
    if (got <= 0) *ended = true;
    if (got > 0) pending.append(buffer, static_cast<size_t>(got));
  }
  const size_t end = pending.find('\n');
  if (end == std::string::npos) return false;
  *line = pending.substr(0, end);
  pending.erase(0, end + 1);
  return true;
}

// Shows the dialog at the screen point (x, y) and says so; false when it
// did not come up.
bool ShowDialog(int x, int y) {
  HWND dialog =
      WINL_CreateDialog(&g_record, g_record.resid, nullptr, reinterpret_cast<DLGPROC>(DialogProc), 0);
  if (!dialog) return false;
  ShowWindow(dialog, 2);
  WmWindow* window = WINL_AsView(dialog)->window();
  const unsigned long xwindow = window->presenter() ? window->presenter()->NativeWindow() : 0;
  if (!xwindow) return false;
  // Out of the way of the test's own dialog: the window is put where the
  // test looks for it.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XMoveWindow(display, xwindow, x, y);
  XCloseDisplay(display);
  for (int i = 0; i < 20; ++i) WmApplication::Shared().Step(10);
  printf("ready %lu\n", xwindow);
  fflush(stdout);
  return true;
}

// Opens the layer's own connection at the address `last` had, as far as
// the allocator reuses the memory freed last first: other connections are
// held open until one gets that address, which is closed at once for the
// layer's to take it.
_XDisplay* AcquireAt(_XDisplay* last) {
  std::vector<Display*> held;
  for (int i = 0; i < 16; ++i) {
    Display* other = XOpenDisplay(nullptr);
    if (!other) break;
    if (other == last) {
      XCloseDisplay(other);
      break;
    }
    held.push_back(other);
  }
  _XDisplay* connection = WmXConnection::Acquire();
  for (Display* other : held) XCloseDisplay(other);
  return connection;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: layer_dnd_peer FOLDER X Y [PATIENCE_MS]\n");
    return 1;
  }
  g_folder = argv[1];
  if (argc > 4) WmXdndSetPromisePatience(atoi(argv[4]));
  WmApplication& app = WmApplication::Shared();
  app.presenterFactory = [](WmWindow* window) { return WmMakeXlibPresenter(window); };
  app.mouseEventFilter = WINL_HandleMouseEvent;
  WINL_DDrop_getDroppedFileTargetPath = [](const char*) {
    g_asked = true;
    return g_folder.c_str();
  };
  const int x = atoi(argv[2]), y = atoi(argv[3]);
  if (!ShowDialog(x, y)) return 1;
  bool ended = false;
  std::string line;
  _XDisplay* last = nullptr;  // the layer's own connection before "again"
  while (!ended) {
    if (NextLine(&line, &ended)) {
      if (line == "again") {
        last = WmXConnection::Current();
        WINL_ShutdownLayer();
        printf("closed\n");
        fflush(stdout);
      } else if (line == "show") {
        // The layer's own connection opens first, before the dialog needs it.
        _XDisplay* early = AcquireAt(last);
        printf(early && early == last ? "same address\n" : "another address\n");
        if (!ShowDialog(x, y)) return 1;
        if (early) WmXConnection::Release();
      }
    }
    app.Step(20);
    // A drop ran within the step: a promised file was asked for (or files
    // came) and the view got them, or not.
    if (g_asked && !g_dropped) {
      printf("no drop\n");
      fflush(stdout);
    }
    g_asked = g_dropped = false;
  }
  WINL_ShutdownLayer();
  return 0;
}
