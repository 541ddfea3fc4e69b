// The editor's window as the X server shows it, and a user's real input
// through the server. A journey in the X window reads what a musician sees:
// the screen's pixels where the window lies (a popup over it among them),
// read back from the server, never a picture the editor renders afresh; and
// it drives the window with pointer and key events that the server itself
// delivers (XTest), as a mouse and a keyboard would.
//
// Link with X11::X11 and X11::Xtst. Include after the other headers: Xlib's
// macros clash with names used there.
#pragma once

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_fixture.h"
#include "tools/pngwrite/png_writer.h"

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include "tests/support/xtest_input.h"
// clang-format on

namespace e2e {

// An entry of the editor's open popup menu where the screen shows it, as
// the host lists them.
struct ShownEntry {
  int level = 0, L = 0, T = 0, R = 0, B = 0;
  std::string title;
  int X() const { return (L + R) / 2; }
  int Y() const { return (T + B) / 2; }
};
// Every entry of every level of the open menu; none when no menu is open.
inline std::vector<ShownEntry> ShownEntries(Host& host) {
  std::vector<ShownEntry> entries;
  const std::string listed = host.Command("menu-entries");
  if (listed.rfind("entries:", 0) != 0) return entries;
  std::istringstream stream(listed.substr(8));
  for (std::string part; std::getline(stream, part, '|');) {
    ShownEntry entry;
    std::istringstream fields(part);
    if (!(fields >> entry.level >> entry.L >> entry.T >> entry.R >> entry.B)) continue;
    std::getline(fields >> std::ws, entry.title);
    while (!entry.title.empty() && entry.title.back() == ' ') entry.title.pop_back();
    entries.push_back(entry);
  }
  return entries;
}
// The entry of the open menu's level with title.
inline bool FindEntry(Host& host, int level, const std::string& title, ShownEntry* found) {
  for (const ShownEntry& entry : ShownEntries(host))
    if (entry.level == level && entry.title == title) {
      *found = entry;
      return true;
    }
  return false;
}

class XServer {
 public:
  // Opens the display the environment names; a shared display may turn a
  // connection away for a moment.
  XServer() {
    const char* name = getenv("DISPLAY");
    const auto deadline = steady_clock::now() + std::chrono::seconds(10);
    while (name && *name && !(m_display = XOpenDisplay(nullptr)) && steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Windows of the program come and go while a journey looks at them: a
    // request about one already gone is passed over, not fatal.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    int event = 0, error = 0, major = 0, minor = 0;
    m_canType = m_display && XTestQueryExtension(m_display, &event, &error, &major, &minor);
  }
  ~XServer() {
    if (m_display) XCloseDisplay(m_display);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // Whether the display is open and takes input through the server.
  bool Open() const { return m_display != nullptr && m_canType; }
  Display* display() const { return m_display; }

  // Where the window's top-left corner lies on the screen.
  bool Origin(unsigned long window, int* x, int* y) {
    Window child = 0;
    return XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, x, y, &child);
  }

  // What the screen shows over the window's rectangle, read from the
  // server; an empty picture when the window is not there.
  Picture Capture(unsigned long window) {
    XWindowAttributes a;
    int x = 0, y = 0;
    if (!window || !XGetWindowAttributes(m_display, window, &a) || !Origin(window, &x, &y)) return Picture();
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), x, y, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!image) return Picture();
    std::unique_ptr<PIX_IBitmap> bitmap(new PIX_MemBitmap(a.width, a.height, 0));
    PIX_pixel* bits = bitmap->getBits();
    const int span = bitmap->getRowSpan();
    for (int row = 0; row < a.height; ++row)
      for (int column = 0; column < a.width; ++column) {
        const unsigned long p = XGetPixel(image, column, row);
        bits[static_cast<size_t>(row) * span + column] = PIX_MakePixel(
            static_cast<int>((p & image->red_mask) >> 16), static_cast<int>((p & image->green_mask) >> 8),
            static_cast<int>(p & image->blue_mask), 255);
      }
    XDestroyImage(image);
    return Picture(std::move(bitmap));
  }

  // The same, written to path as a PNG to look at when a journey fails.
  Picture Capture(unsigned long window, const std::string& path) {
    Picture picture = Capture(window);
    if (picture.Loaded())
      WritePngFile(path, RgbaPng(picture.Width(), picture.Height(), [&](int x, int y) {
                     const PIX_pixel p = picture.At(x, y);
                     return 0xFF000000u | static_cast<uint32_t>(PIX_Red(p)) << 16 |
                            static_cast<uint32_t>(PIX_Green(p)) << 8 | static_cast<uint32_t>(PIX_Blue(p));
                   }));
    return picture;
  }

  // The windows that lie over the others unmanaged and show (popup menus),
  // top-level ones of the screen, bottom first.
  std::vector<unsigned long> ShownPopups() {
    std::vector<unsigned long> popups;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
      return popups;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(m_display, children[i], &a) && a.override_redirect &&
          a.map_state == IsViewable)
        popups.push_back(children[i]);
    }
    if (children) XFree(children);
    return popups;
  }

  // Polls until test holds (a generous deadline guards against a hang);
  // whether it came to hold.
  static bool WaitFor(const std::function<bool()>& test) {
    for (const auto deadline = steady_clock::now() + kDeadline; steady_clock::now() < deadline;) {
      if (test()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return test();
  }

  // Real input at the window's coordinates. Each call returns once the
  // server has taken the event; the program that owns the window handles it
  // when it next reads its connection.
  void MoveTo(unsigned long window, int x, int y) {
    int ox = 0, oy = 0;
    Origin(window, &ox, &oy);
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), ox + x, oy + y, CurrentTime);
    XSync(m_display, False);
  }
  // The same at screen coordinates (an entry of a popup menu).
  void MoveToScreen(int x, int y) {
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), x, y, CurrentTime);
    XSync(m_display, False);
  }
  void ClickOnScreen(int x, int y) {
    MoveToScreen(x, y);
    Button(1, true);
    Button(1, false);
  }
  void Button(unsigned button, bool down) {
    XTestFakeButtonEvent(m_display, button, down ? True : False, CurrentTime);
    XSync(m_display, False);
  }
  void Click(unsigned long window, int x, int y, unsigned button = 1) {
    MoveTo(window, x, y);
    Button(button, true);
    Button(button, false);
  }
  // A drag with the left button held, in steps.
  void Drag(unsigned long window, int x1, int y1, int x2, int y2, int steps = 10) {
    MoveTo(window, x1, y1);
    Button(1, true);
    for (int i = 1; i <= steps; ++i) MoveTo(window, x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps);
    Button(1, false);
  }
  // One key by its symbol, with shift (control) held when asked.
  void Key(KeySym sym, bool shift = false, bool control = false) {
    XTestInput(m_display).Key(sym, shift, control);
  }
  // Letters, digits and blanks, key by key (capitals with shift).
  void Type(const std::string& text) { XTestInput(m_display).Type(text); }

  // Asks the top-level window to close, as a window manager does when its
  // user closes it (WM_DELETE_WINDOW).
  void CloseWindow(unsigned long window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XSync(m_display, False);
  }

 private:
  Display* m_display = nullptr;
  bool m_canType = false;
};

// Walks path by hand in the popup menu that shows (popups more than were
// shown before it opened): the pointer rests on each submenu's entry and
// clicks the last. The menu's entries and their places on the screen come
// from the host. Whether the last entry was clicked and the menu went away.
inline bool WalkMenuByHand(XServer& server, Host& host, const std::vector<std::string>& path, size_t before) {
  for (size_t level = 0; level < path.size(); ++level) {
    ShownEntry entry;
    if (!XServer::WaitFor([&] { return FindEntry(host, static_cast<int>(level), path[level], &entry); })) {
      ADD_FAILURE() << "the menu shows no \"" << path[level] << "\": " << host.Command("menu-entries");
      server.Key(XK_Escape);  // the menu closes without a choice
      return false;
    }
    if (level + 1 < path.size())
      server.MoveToScreen(entry.X(), entry.Y());
    else
      server.ClickOnScreen(entry.X(), entry.Y());
  }
  // The menu is gone once its choice is carried out.
  return XServer::WaitFor([&] { return server.ShownPopups().size() == before; });
}

// Opens the menu at the window's (x, y) with a real click of button and
// walks path by hand (WalkMenuByHand).
inline bool ChooseByHand(XServer& server, Host& host, unsigned long window, int x, int y,
                         const std::vector<std::string>& path, unsigned button = 1) {
  const size_t before = server.ShownPopups().size();
  server.Click(window, x, y, button);
  if (!XServer::WaitFor([&] { return server.ShownPopups().size() > before; })) {
    ADD_FAILURE() << "no menu showed for a click at " << x << "," << y;
    return false;
  }
  return WalkMenuByHand(server, host, path, before);
}

}  // namespace e2e
