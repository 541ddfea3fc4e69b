/*
 * Shares one Xlib display connection among all its users by counting them. Acquire opens the
 * connection on first use and bumps a generation number; Release closes it when the last user lets
 * go, unless Pin was called. Windows register handlers by window id, and Pump reads every pending
 * event and hands each one to its window's handler through Dispatch. Mark and FailedSince bracket
 * a run of requests to ask whether the server reported an error for any of them.
 */
#include "platform/window/WindowXConnection.h"

#include <map>

#include "platform/view/XlibBackend.h"

// Xlib last: its macros would clash with the names above.
#include <X11/Xlib.h>

namespace {

Display* g_display = nullptr;
int g_users = 0;
unsigned long g_generation = 0;
bool g_pinned = false;
std::map<unsigned long, std::function<void(XEvent*)>>* g_watchers = nullptr;

}  // namespace

namespace WmXConnection {

_XDisplay* Acquire() {
  if (!g_display) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    g_display = display;
    ++g_generation;
    // Its errors are noted by the view layer's one handler of this code.
    XlibBackend::WatchErrors(display);
    if (!g_watchers) g_watchers = new std::map<unsigned long, std::function<void(XEvent*)>>;
  }
  ++g_users;
  return g_display;
}

void Release() {
  // Closes the connection only when the count reaches zero; once pinned, it stays open.
  if (g_users <= 0 || --g_users > 0 || g_pinned) return;
  Display* display = g_display;
  // The sync lets pending errors arrive while the error watch is still in place.
  XSync(display, False);
  XlibBackend::UnwatchErrors(display);
  g_display = nullptr;
  // Handlers are dropped together with the connection their window ids belong to.
  g_watchers->clear();
  XCloseDisplay(display);
}

void Pin() {
  if (g_display) g_pinned = true;
}

_XDisplay* Current() { return g_display; }

unsigned long Generation() { return g_generation; }

unsigned long Mark() { return g_display ? NextRequest(g_display) : 0; }

bool FailedSince(unsigned long mark) {
  if (!g_display) return true;
  XSync(g_display, False);
  // True when the last error the view layer recorded has a serial at or after the mark taken
  // before the requests, and also true when there is no connection at all.
  return XlibBackend::LastErrorSerial(g_display) >= mark;
}

void Watch(unsigned long window, std::function<void(_XEvent*)> handler) {
  // Window 0 is ignored, and a second Watch for the same window replaces the first handler.
  if (g_watchers && window) (*g_watchers)[window] = std::move(handler);
}

void Unwatch(unsigned long window) {
  if (g_watchers) g_watchers->erase(window);
}

void Dispatch(_XEvent* event) {
  if (!g_watchers) return;
  auto found = g_watchers->find(event->xany.window);
  if (found == g_watchers->end()) return;
  // A copy: the handler may unwatch its own window.
  std::function<void(XEvent*)> handler = found->second;
  handler(event);
}

void Pump() {
  while (g_display && XPending(g_display) > 0) {
    XEvent event;
    XNextEvent(g_display, &event);
    Dispatch(&event);
  }
}

int FileDescriptor() { return g_display ? XConnectionNumber(g_display) : -1; }

}  // namespace WmXConnection
