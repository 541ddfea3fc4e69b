// The editor's open and save dialogs as a journey in the X window answers
// them: the dialog is an X window of its own that comes up while the host
// runs the menu command that opened it; the journey clicks its name field,
// types a path and confirms, with events sent through the X server to that
// window's own client.
//
// Include after the other headers, like tests/e2e/x_server.h.
#pragma once

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "tests/e2e/x_server.h"

// clang-format off
#include <X11/XKBlib.h>
// clang-format on

namespace e2e {

// The top-level windows on the display that are shown and not popups.
inline std::set<Window> ShownWindows(Display* display) {
  std::set<Window> shown;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return shown;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && !a.override_redirect)
      shown.insert(children[i]);
  }
  if (children) XFree(children);
  return shown;
}

// The key that types a character of a path; NoSymbol when none does.
inline KeySym KeyFor(char c) {
  switch (c) {
    case '/':
      return XK_slash;
    case '.':
      return XK_period;
    case '-':
      return XK_minus;
    case '_':
      return XK_underscore;
    case ' ':
      return XK_space;
    default:
      return XStringToKeysym(std::string(1, c).c_str());
  }
}

// A key sent to a window's own client (an empty event mask), with shift
// where the symbol needs it.
inline void SendKey(Display* display, Window window, KeySym sym) {
  const KeyCode code = XKeysymToKeycode(display, sym);
  XKeyEvent e{};
  e.display = display;
  e.window = window;
  e.root = DefaultRootWindow(display);
  e.time = CurrentTime;
  e.x = e.y = e.x_root = e.y_root = 1;
  e.same_screen = True;
  e.keycode = code;
  e.state = XkbKeycodeToKeysym(display, code, 0, 0) == sym ? 0 : ShiftMask;
  for (int type : {KeyPress, KeyRelease}) {
    e.type = type;
    XSendEvent(display, window, False, 0, reinterpret_cast<XEvent*>(&e));
  }
  XFlush(display);
}

// Text typed as a user types it, through the server (XTest): the keys go
// to the window that has the keyboard, with shift where a character needs
// it.
inline void TypeByHand(Display* display, const std::string& text) {
  XTestInput input(display);
  for (char c : text) {
    const KeySym sym = KeyFor(c);
    input.Key(sym, XkbKeycodeToKeysym(display, XKeysymToKeycode(display, sym), 0, 0) != sym);
  }
}

// A left click sent to a window's own client at (x, y) of the window.
inline void Click(Display* display, Window window, int x, int y) {
  int rootX = 0, rootY = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
  XButtonEvent e{};
  e.display = display;
  e.window = window;
  e.root = DefaultRootWindow(display);
  e.time = CurrentTime;
  e.x = x, e.y = y, e.x_root = rootX, e.y_root = rootY;
  e.same_screen = True;
  e.button = Button1;
  for (int type : {ButtonPress, ButtonRelease}) {
    e.type = type;
    e.state = type == ButtonRelease ? Button1Mask : 0;
    XSendEvent(display, window, False, 0, reinterpret_cast<XEvent*>(&e));
  }
  XFlush(display);
}

class XFileDialog {
 public:
  explicit XFileDialog(Display* display) : m_display(display) {}

  // Sends the menu command that opens a dialog (its answer comes once the
  // dialog is done) and waits for the dialog's window; 0 when none comes.
  Window Open(Host& host, const std::string& menuCommand) {
    const std::set<Window> before = ShownWindows(m_display);
    host.Send(menuCommand);
    for (const auto deadline = steady_clock::now() + kDeadline; steady_clock::now() < deadline;) {
      for (Window w : ShownWindows(m_display))
        if (!before.count(w)) return m_dialog = w;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return m_dialog = 0;
  }

  // Erases erase characters of the name field, types text into it and
  // clicks the confirm button, without waiting for what follows.
  void Enter(const std::string& text, int erase) {
    if (!m_dialog) return;
    Click(m_display, m_dialog, kFileDialogNameField.x, kFileDialogNameField.y);
    for (int i = 0; i < erase; ++i) SendKey(m_display, m_dialog, XK_BackSpace);
    for (char c : text) SendKey(m_display, m_dialog, KeyFor(c));
    Click(m_display, m_dialog, kFileDialogConfirm.x, kFileDialogConfirm.y);
  }

  // Enter, then whether the dialog went away.
  bool Answer(const std::string& text, int erase) {
    if (!m_dialog) return false;
    Enter(text, erase);
    for (const auto deadline = steady_clock::now() + kDeadline; steady_clock::now() < deadline;) {
      if (!ShownWindows(m_display).count(m_dialog)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  Display* m_display;
  Window m_dialog = 0;
};

}  // namespace e2e
