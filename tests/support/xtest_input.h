// Real input for the tests that drive windows: the pointer, its buttons and keys
// through the X server's XTest extension, as a user's devices would give
// them (the server decides which window gets them: grabs, the keyboard's
// window, the window under the pointer). Each call waits until the server
// has taken the input.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <string>

class XTestInput {
 public:
  explicit XTestInput(Display* display) : m_display(display) {}
  // False when the server has no XTest.
  bool Available() const {
    int event, error, major, minor;
    return m_display && XTestQueryExtension(m_display, &event, &error, &major, &minor);
  }
  void MoveTo(int rootX, int rootY) {
    XTestFakeMotionEvent(m_display, -1, rootX, rootY, CurrentTime);
    XSync(m_display, False);
  }
  void Button(bool down, unsigned button = 1) {
    XTestFakeButtonEvent(m_display, button, down ? True : False, CurrentTime);
    XSync(m_display, False);
  }
  // A click at a point of window (from its top left).
  void Click(Window window, int x, int y) {
    MoveTo(RootX(window, x, y), RootY(window, x, y));
    Button(true);
    Button(false);
  }
  // A key, with Shift and Control held around it as asked.
  void Key(KeySym sym, bool shift = false, bool control = false) {
    const KeyCode shiftCode = XKeysymToKeycode(m_display, XK_Shift_L);
    const KeyCode controlCode = XKeysymToKeycode(m_display, XK_Control_L);
    const KeyCode code = XKeysymToKeycode(m_display, sym);
    if (control) XTestFakeKeyEvent(m_display, controlCode, True, CurrentTime);
    if (shift) XTestFakeKeyEvent(m_display, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(m_display, shiftCode, False, CurrentTime);
    if (control) XTestFakeKeyEvent(m_display, controlCode, False, CurrentTime);
    XSync(m_display, False);
  }
  // Letters, digits and blanks, key by key (capitals with Shift).
  void Type(const std::string& text) {
    for (const char c : text) {
      const bool upper = c >= 'A' && c <= 'Z';
      Key(c == ' ' ? XK_space : static_cast<KeySym>(upper ? c - 'A' + 'a' : c), upper);
    }
  }
  int RootX(Window window, int x, int y) { return Root(window, x, y, true); }
  int RootY(Window window, int x, int y) { return Root(window, x, y, false); }

 private:
  int Root(Window window, int x, int y, bool wantX) {
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), x, y, &rx, &ry, &child);
    return wantX ? rx : ry;
  }
  Display* m_display;
};
