// The X drag-and-drop protocol on the window model's connection, in reading
// order:
//   1. names and small helpers: atoms, file URIs, properties, waiting; the
//      state a drag of ours shares with event handlers, and what it shows
//   2. drops from other programs: registration, the target's messages
//   3. drags to other programs: the source's loop and its data
#include "platform/window/WindowDragX.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/WindowPresenter.h"
#include "platform/window/WindowXConnection.h"

// Xlib last: its macros would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

namespace {

// ---- 1. Names and helpers --------------------------------------------------------------------

const long kVersion = 5;
// How long a peer may take to answer a request of the protocol.
const int kAnswerMs = 2000;
// How long a target may take to finish a drop (a promised file is written
// meanwhile, perhaps after the user answered an alert).
const int kFinishMs = 60000;
// How long a target waits for a promised file while its source still
// runs the drag (its user may be answering a question meanwhile).
int g_promisePatienceMs = kFinishMs;
// Words of a property read at a time.
const long kReadWords = 1 << 16;

struct Atoms {
  Atom aware, proxy, enter, position, status, leave, drop, finished, selection, typeList, actionCopy,
      actionMove, actionLink, actionPrivate, actionAsk, actionList, uriList, directSave, textPlain, targets,
      data, timestamp, incr, asks;
  explicit Atoms(Display* d) {
    aware = XInternAtom(d, "XdndAware", False);
    proxy = XInternAtom(d, "XdndProxy", False);
    enter = XInternAtom(d, "XdndEnter", False);
    position = XInternAtom(d, "XdndPosition", False);
    status = XInternAtom(d, "XdndStatus", False);
    leave = XInternAtom(d, "XdndLeave", False);
    drop = XInternAtom(d, "XdndDrop", False);
    finished = XInternAtom(d, "XdndFinished", False);
    selection = XInternAtom(d, "XdndSelection", False);
    typeList = XInternAtom(d, "XdndTypeList", False);
    actionCopy = XInternAtom(d, "XdndActionCopy", False);
    actionMove = XInternAtom(d, "XdndActionMove", False);
    actionLink = XInternAtom(d, "XdndActionLink", False);
    actionPrivate = XInternAtom(d, "XdndActionPrivate", False);
    actionAsk = XInternAtom(d, "XdndActionAsk", False);
    actionList = XInternAtom(d, "XdndActionList", False);
    uriList = XInternAtom(d, "text/uri-list", False);
    directSave = XInternAtom(d, "XdndDirectSave0", False);
    textPlain = XInternAtom(d, "text/plain", False);
    targets = XInternAtom(d, "TARGETS", False);
    data = XInternAtom(d, "WINL_XDND_DATA", False);
    timestamp = XInternAtom(d, "WINL_XDND_TIME", False);
    incr = XInternAtom(d, "INCR", False);
    // On a drag's window: its source asks its user before it writes a
    // promised file over another, and tells the name it wrote.
    asks = XInternAtom(d, "WINL_XDND_ASKS", False);
  }
};

std::string HostName() {
  char name[256] = "";
  if (gethostname(name, sizeof name - 1) != 0) return std::string();
  name[sizeof name - 1] = 0;
  return name;
}

bool Unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

// A file URI of an absolute path, its bytes escaped where a URI needs it.
std::string FileURI(const std::string& path, const std::string& host) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "file://" + host;
  for (unsigned char c : path) {
    if (Unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The local path of a file URI ("file:/p", "file:///p", "file://host/p"
// with this host or "localhost"); empty for anything else, a malformed
// escape or a NUL in the path.
std::string PathOfURI(const std::string& uri) {
  if (uri.compare(0, 5, "file:") != 0) return std::string();
  std::string rest = uri.substr(5);
  if (rest.compare(0, 2, "//") == 0) {
    const size_t slash = rest.find('/', 2);
    if (slash == std::string::npos) return std::string();
    const std::string host = rest.substr(2, slash - 2);
    if (!host.empty() && host != "localhost" && host != HostName()) return std::string();
    rest = rest.substr(slash);
  }
  if (rest.empty() || rest[0] != '/') return std::string();
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    const int high = i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
    const int low = i + 2 < rest.size() ? HexValue(rest[i + 2]) : -1;
    if (high < 0 || low < 0) return std::string();
    const char c = static_cast<char>(high * 16 + low);
    if (c == 0) return std::string();
    path += c;
    i += 2;
  }
  return path;
}

// The local paths of a text/uri-list: one URI a line, lines ended by CR LF
// (or LF), '#' lines are comments.
std::vector<std::string> PathsOfURIList(const std::string& list) {
  std::vector<std::string> paths;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find('\n', start);
    if (end == std::string::npos) end = list.size();
    std::string line = list.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::string path = PathOfURI(line);
    if (!path.empty()) paths.push_back(path);
  }
  return paths;
}

std::string LastComponent(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TypeOf(const std::string& name) {
  const std::string last = LastComponent(name);
  const size_t dot = last.rfind('.');
  return dot == std::string::npos ? last : last.substr(dot + 1);
}

// A whole property of window, whatever its size, as bytes (8-bit) or words
// (32-bit, as longs), read piece by piece; false when it is missing or
// changed its type meanwhile. With remove it is deleted once read whole.
bool ReadProperty(Display* d, Window window, Atom property, Atom* type, int* format,
                  std::vector<unsigned char>* bytes, bool remove) {
  bytes->clear();
  *type = None;
  *format = 0;
  for (long offset = 0;;) {
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const unsigned long mark = WmXConnection::Mark();
    const int status = XGetWindowProperty(d, window, property, offset, kReadWords, False, AnyPropertyType,
                                          &actualType, &actualFormat, &count, &after, &data);
    const bool failed = WmXConnection::FailedSince(mark);
    if (status != Success || failed || actualType == None ||
        (offset && (actualType != *type || actualFormat != *format))) {
      if (data) XFree(data);
      return false;
    }
    const size_t unit = actualFormat == 8 ? 1 : actualFormat == 16 ? sizeof(short) : sizeof(long);
    if (data) bytes->insert(bytes->end(), data, data + count * unit);
    if (data) XFree(data);
    *type = actualType;
    *format = actualFormat;
    // Offsets count 32-bit units of the property's own bytes.
    offset += static_cast<long>(count * static_cast<unsigned>(actualFormat) / 32);
    if (after == 0) break;
    if (count == 0) return false;
  }
  if (remove) XDeleteProperty(d, window, property);
  return true;
}

std::string ReadText(Display* d, Window window, Atom property, bool remove) {
  Atom type;
  int format;
  std::vector<unsigned char> bytes;
  if (!ReadProperty(d, window, property, &type, &format, &bytes, remove) || format != 8) return std::string();
  return std::string(bytes.begin(), bytes.end());
}

// XdndAware's version of window; 0 when it has none.
long AwareVersion(Display* d, Window window, const Atoms& a) {
  Atom type;
  int format;
  std::vector<unsigned char> bytes;
  if (!ReadProperty(d, window, a.aware, &type, &format, &bytes, false) || format != 32 ||
      bytes.size() < sizeof(long))
    return 0;
  long version;
  memcpy(&version, bytes.data(), sizeof version);
  return version;
}

// Where the messages for target go: its proxy when it names one that names
// itself, else the target.
Window Destination(Display* d, Window target, const Atoms& a) {
  auto proxyOf = [&](Window w) -> Window {
    Atom type;
    int format;
    std::vector<unsigned char> bytes;
    if (!ReadProperty(d, w, a.proxy, &type, &format, &bytes, false) || type != XA_WINDOW || format != 32 ||
        bytes.size() < sizeof(long))
      return 0;
    long id;
    memcpy(&id, bytes.data(), sizeof id);
    return static_cast<Window>(id);
  };
  const Window proxy = proxyOf(target);
  return proxy && proxyOf(proxy) == proxy ? proxy : target;
}

void SendMessage(Display* d, Window to, Window about, Atom type, const long (&data)[5]) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.display = d;
  e.xclient.window = about;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  for (int i = 0; i < 5; ++i) e.xclient.data.l[i] = data[i];
  XSendEvent(d, to, False, NoEventMask, &e);
  XFlush(d);
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Waits up to ms for the connection to have input.
void WaitForInput(Display* d, int ms) {
  if (XPending(d) > 0) return;
  pollfd fd{XConnectionNumber(d), POLLIN, 0};
  poll(&fd, 1, ms);
}

// Waits for the SelectionNotify that answers a conversion to requestor;
// other events stay queued. False after ms.
bool WaitForSelection(Display* d, Window requestor, XEvent* answer, int ms = kAnswerMs) {
  const int64_t deadline = NowMs() + ms;
  for (;;) {
    if (XCheckTypedWindowEvent(d, requestor, SelectionNotify, answer)) return true;
    const int64_t left = deadline - NowMs();
    if (left <= 0) return false;
    WaitForInput(d, static_cast<int>(left < 20 ? left : 20));
  }
}

// Waits for property of window to be changed as wanted (PropertyNewValue
// or PropertyDelete); other changes of window are passed over. False
// after kAnswerMs without one.
bool WaitForProperty(Display* d, Window window, Atom property, int state) {
  const int64_t deadline = NowMs() + kAnswerMs;
  XEvent event;
  for (;;) {
    while (XCheckTypedWindowEvent(d, window, PropertyNotify, &event))
      if (event.xproperty.atom == property && event.xproperty.state == state) return true;
    const int64_t left = deadline - NowMs();
    if (left <= 0) return false;
    WaitForInput(d, static_cast<int>(left < 20 ? left : 20));
  }
}

// The answer to a conversion, in property of requestor (which selected
// property changes): read whole, or, for an incremental transfer (type
// INCR), piece by piece as the owner puts them there until an empty one.
bool ReadConverted(Display* d, Window requestor, Atom property, Atom incr, Atom* type, int* format,
                   std::vector<unsigned char>* bytes) {
  if (!ReadProperty(d, requestor, property, type, format, bytes, false)) return false;
  if (*type == incr) {
    // The changes so far (the INCR answer being put there) are no pieces;
    // they are passed over before the deletion asks for the first piece.
    XEvent before;
    while (XCheckTypedWindowEvent(d, requestor, PropertyNotify, &before)) {
    }
  }
  XDeleteProperty(d, requestor, property);
  XFlush(d);
  if (*type != incr) return true;
  bytes->clear();
  *type = None;
  for (;;) {
    if (!WaitForProperty(d, requestor, property, PropertyNewValue)) return false;
    Atom pieceType;
    int pieceFormat;
    std::vector<unsigned char> piece;
    if (!ReadProperty(d, requestor, property, &pieceType, &pieceFormat, &piece, true)) return false;
    XFlush(d);  // the deletion asks for the next piece
    if (piece.empty()) return true;
    if (*type != None && (pieceType != *type || pieceFormat != *format)) return false;
    *type = pieceType;
    *format = pieceFormat;
    bytes->insert(bytes->end(), piece.begin(), piece.end());
  }
}

// The action a target of ours answers, whatever was proposed: the program
// gets the names (or the promised file, written anew) and deletes or links
// nothing, so the source keeps its items: copy; private when proposed.
Atom ActionFor(Atom proposed, const Atoms& a) {
  return proposed == a.actionPrivate ? a.actionPrivate : a.actionCopy;
}

// A drag of ours under way: what its loop shares with the handlers of its
// window's events, which any event loop (an alert's, say) hands on.
struct Outgoing {
  const WmDragSource* source = nullptr;
  Window target = 0, destination = 0;  // another program's window under the pointer
  long version = 0;
  bool accepted = false, waitingStatus = false;
  bool finished = false, finishedOk = false;
  bool targetGone = false;  // its window was destroyed (the program ended, say)
};

// What the user sees of a drag of ours: the dragged area's picture beside
// the pointer (never under it, where the target is looked for), a cursor
// that tells whether the window under the pointer takes the drop, and the
// picture sliding back to where it came from when nothing took it.
class DragFeedback {
 public:
  DragFeedback(Display* d, const WmDragSource& source) : m_display(d) {
    m_refused = XCreateFontCursor(d, XC_X_cursor);
    m_taken = XCreateFontCursor(d, XC_plus);
    // The cursors exist before the presenter's connection names them.
    XSync(d, False);
    WmView* view = WmIsLive(source.view) ? source.view : nullptr;
    m_window = view ? view->window() : nullptr;
    ShowPicture(source);
  }
  ~DragFeedback() { Close(); }
  // Before the connection may close.
  void Close() {
    if (!m_display) return;
    Hide();
    // A press that still holds the pointer (the drag was given up) shows
    // the window's own cursor again.
    if (m_onPress) PressCursor(0);
    XFreeCursor(m_display, m_refused);
    XFreeCursor(m_display, m_taken);
    XFlush(m_display);
    m_display = nullptr;
  }
  Cursor cursor() const { return m_refused; }
  // The pointer is at the root point (x, y): the picture goes beside it.
  void MoveTo(int x, int y) {
    if (m_picture && (x != m_x || y != m_y)) XMoveWindow(m_display, m_picture, x + kBeside, y + kBeside);
    m_x = x;
    m_y = y;
  }
  // The window under the pointer takes the drop or not: the cursor tells,
  // through the drag's grab of the pointer (grabbed) or else the grab of the
  // press that started the drag, which the presenter's connection holds.
  void Taken(bool taken, bool grabbed) {
    if (m_shown && taken == m_showsTaken) return;
    const Cursor cursor = taken ? m_taken : m_refused;
    if (grabbed) {
      XChangeActivePointerGrab(m_display, ButtonReleaseMask | PointerMotionMask, cursor, CurrentTime);
    } else {
      PressCursor(cursor);
      m_onPress = true;
    }
    m_shown = true;
    m_showsTaken = taken;
    XFlush(m_display);
  }
  // Nothing took the drop: the picture slides back to the dragged area,
  // and goes.
  void SlideBack() {
    if (m_picture && m_x >= 0) {
      const int fromX = m_x + kBeside, fromY = m_y + kBeside;
      for (int step = 1; step <= kSlideSteps; ++step) {
        XMoveWindow(m_display, m_picture, fromX + (m_homeX - fromX) * step / kSlideSteps,
                    fromY + (m_homeY - fromY) * step / kSlideSteps);
        XFlush(m_display);
        usleep(kSlideStepUs);
      }
    }
    Hide();
  }
  void Hide() {
    if (m_picture) XDestroyWindow(m_display, m_picture);
    m_picture = 0;
    XFlush(m_display);
  }

 private:
  static const int kBeside = 12;  // the picture's offset from the pointer
  static const int kLargest = 256;
  static const int kSlideSteps = 12;
  static const int kSlideStepUs = 15000;

  // A window of the dragged area's pixels, over the area at first.
  void ShowPicture(const WmDragSource& source) {
    WmView* view = WmIsLive(source.view) ? source.view : nullptr;
    WmWindow* window = view ? view->window() : nullptr;
    if (!window || !window->presenter() || window->Pixels().empty() || source.rect.Empty()) return;
    const WmRect frame = window->frame();
    const WmPoint a = view->ConvertTo(WmPoint{source.rect.x, source.rect.y}, nullptr);
    const WmPoint b = view->ConvertTo(
        WmPoint{source.rect.x + source.rect.width, source.rect.y + source.rect.height}, nullptr);
    // Window coordinates from the top, then pixels.
    const double scale = frame.width > 0 ? window->PixelWidth() / frame.width : 1;
    int left = static_cast<int>(std::min(a.x, b.x) * scale),
        top = static_cast<int>((frame.height - std::max(a.y, b.y)) * scale);
    int right = static_cast<int>(std::max(a.x, b.x) * scale),
        bottom = static_cast<int>((frame.height - std::min(a.y, b.y)) * scale);
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min({right, window->PixelWidth(), left + kLargest});
    bottom = std::min({bottom, window->PixelHeight(), top + kLargest});
    if (right <= left || bottom <= top) return;
    const int w = right - left, h = bottom - top;
    Window child;
    if (!XTranslateCoordinates(m_display, window->presenter()->NativeWindow(), DefaultRootWindow(m_display),
                               left, top, &m_homeX, &m_homeY, &child))
      return;
    const int screen = DefaultScreen(m_display);
    Visual* visual = DefaultVisual(m_display, screen);
    const int depth = DefaultDepth(m_display, screen);
    XImage* image = XCreateImage(m_display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
    if (!image) return;
    image->data = static_cast<char*>(malloc(static_cast<size_t>(image->bytes_per_line) * h));
    if (!image->data) {
      XDestroyImage(image);
      return;
    }
    // Pixel words hold alpha, red, green, blue from the lowest byte.
    const unsigned long masks[3] = {visual->red_mask, visual->green_mask, visual->blue_mask};
    const std::vector<uint32_t>& pixels = window->Pixels();
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w; ++col) {
        const uint32_t p = pixels[static_cast<size_t>(top + row) * window->PixelWidth() + left + col];
        const unsigned long channel[3] = {(p >> 8) & 0xff, (p >> 16) & 0xff, p >> 24};
        unsigned long v = 0;
        for (int c = 0; c < 3; ++c) {
          unsigned long mask = masks[c];
          int shift = 0, bits = 0;
          while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
          }
          while (mask & 1) {
            mask >>= 1;
            ++bits;
          }
          v |= (bits >= 8 ? channel[c] << (bits - 8) : channel[c] >> (8 - bits)) << shift;
        }
        XPutPixel(image, col, row, v);
      }
    const Window root = DefaultRootWindow(m_display);
    const Pixmap pixmap = XCreatePixmap(m_display, root, static_cast<unsigned>(w), static_cast<unsigned>(h),
                                        static_cast<unsigned>(depth));
    const GC gc = XCreateGC(m_display, pixmap, 0, nullptr);
    XPutImage(m_display, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XFreeGC(m_display, gc);
    XDestroyImage(image);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixmap = pixmap;
    attributes.save_under = True;
    m_picture = XCreateWindow(m_display, root, m_homeX, m_homeY, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), 0, depth, InputOutput, visual,
                              CWOverrideRedirect | CWBackPixmap | CWSaveUnder, &attributes);
    XFreePixmap(m_display, pixmap);  // the window keeps it
    XMapRaised(m_display, m_picture);
    XFlush(m_display);
  }

  void PressCursor(Cursor cursor) {
    if (WmIsLive(m_window) && m_window->presenter()) m_window->presenter()->SetPressCursor(cursor);
  }

  Display* m_display;
  WmWindow* m_window = nullptr;  // the drag's, whose press may hold the pointer
  Cursor m_refused = 0, m_taken = 0;
  Window m_picture = 0;
  int m_homeX = 0, m_homeY = 0;  // the dragged area's root point
  int m_x = -1, m_y = -1;        // the pointer's
  bool m_shown = false, m_showsTaken = false;
  bool m_onPress = false;  // the cursor was set on the press's grab
};

// ---- 2. Drops from other programs -------------------------------------------------------------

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
  static Xdnd& Shared() {
    static Xdnd* shared = new Xdnd;
    return *shared;
  }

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

  // Source side.
  void OnSourceEvent(XEvent* event);
  void FollowTarget(Window target, Window destination);
  Time ServerTime(Window window);
  void Serve(const XSelectionRequestEvent& request, const WmDragSource& source);
  bool PutData(Window requestor, Atom property, Atom type, const std::string& data);
  WmWindow* FindTarget(int x, int y, Window* target, Window* destination, long* version);

  // The connection while anything is registered or a drag runs, and the
  // atoms interned on it (the server forgets them when it resets after its
  // last client left, so they are interned again for each new connection).
  // Bytes one request may carry, with room for the request's head.
  size_t Piece() const {
    const long words =
        XExtendedMaxRequestSize(m_display) ? XExtendedMaxRequestSize(m_display) : XMaxRequestSize(m_display);
    return static_cast<size_t>(words) * 4 / 2;
  }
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
  Window m_source = 0;             // our drag source window
  Outgoing* m_outgoing = nullptr;  // its state while it runs
};

bool Xdnd::Register(WmWindow* window, Window toplevel) {
  if (!toplevel || m_windows.count(toplevel)) return false;
  Display* d = WmXConnection::Acquire();
  if (!d) return false;
  Use(d);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.event_mask = PropertyChangeMask;  // pieces of incremental transfers
  const Window proxy = XCreateWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                                     CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
  const long version = kVersion;
  const long proxyId = static_cast<long>(proxy);
  for (Window w : {toplevel, proxy}) {
    XChangeProperty(d, w, m_atoms->aware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
    XChangeProperty(d, w, m_atoms->proxy, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&proxyId), 1);
  }
  XFlush(d);

  m_windows[toplevel] = Entry{window, proxy};
  // Messages come to the proxy naming the toplevel (or, from a source that
  // reads no proxy, the proxy itself).
  for (Window w : {toplevel, proxy})
    WmXConnection::Watch(w, [this, toplevel](XEvent* event) { OnTargetMessage(event, toplevel); });
  return true;
}

void Xdnd::Unregister(Window toplevel) {
  auto found = m_windows.find(toplevel);
  if (found == m_windows.end()) return;
  if (m_incoming && m_incoming->toplevel == toplevel) EndIncoming();
  Display* d = m_display;
  WmXConnection::Unwatch(found->second.proxy);
  WmXConnection::Unwatch(toplevel);
  XDestroyWindow(d, found->second.proxy);
  // The toplevel may be gone already; its properties go with it then.
  const unsigned long mark = WmXConnection::Mark();
  XDeleteProperty(d, toplevel, m_atoms->aware);
  XDeleteProperty(d, toplevel, m_atoms->proxy);
  WmXConnection::FailedSince(mark);
  m_windows.erase(found);
  WmXConnection::Release();
}

void Xdnd::OnTargetMessage(XEvent* event, Window toplevel) {
  if (event->type != ClientMessage || event->xclient.format != 32) return;
  const XClientMessageEvent& m = event->xclient;
  const Atoms& a = *m_atoms;
  if (m.message_type == a.enter) {
    Enter(m, toplevel);
    return;
  }
  // The other messages belong to the drag that entered, from its source.
  if (!m_incoming || static_cast<Window>(m.data.l[0]) != m_incoming->source) return;
  if (m.message_type == a.position) {
    Position(m);
  } else if (m.message_type == a.leave) {
    m_incoming->tracker.Leave(m_incoming->info);
    EndIncoming();
  } else if (m.message_type == a.drop) {
    Drop(m);
  }
}

void Xdnd::Enter(const XClientMessageEvent& m, Window toplevel) {
  EndIncoming();
  auto found = m_windows.find(toplevel);
  if (found == m_windows.end() || !WmIsLive(found->second.window)) return;
  const Atoms& a = *m_atoms;
  m_incoming = new Incoming;
  m_incoming->source = static_cast<Window>(m.data.l[0]);
  m_incoming->toplevel = toplevel;
  m_incoming->window = found->second.window;
  std::vector<Atom> types;
  if (m.data.l[1] & 1) {
    Atom type;
    int format;
    std::vector<unsigned char> bytes;
    if (ReadProperty(m_display, m_incoming->source, a.typeList, &type, &format, &bytes, false) &&
        format == 32)
      for (size_t i = 0; i + sizeof(long) <= bytes.size(); i += sizeof(long)) {
        long atom;
        memcpy(&atom, bytes.data() + i, sizeof atom);
        types.push_back(static_cast<Atom>(atom));
      }
  } else {
    for (int i = 2; i < 5; ++i)
      if (m.data.l[i]) types.push_back(static_cast<Atom>(m.data.l[i]));
  }
  for (Atom type : types) {
    if (type == a.uriList) m_incoming->offersFiles = true;
    if (type == a.directSave) m_incoming->offersPromise = true;
  }
}

WmPoint Xdnd::BaseLocation(Window toplevel, WmWindow* window, int rootX, int rootY) {
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(m_display, DefaultRootWindow(m_display), toplevel, rootX, rootY, &x, &y, &child);
  return WmPoint{static_cast<double>(x), window->frame().height - y};
}

// What the drag offers, read once when it first moves over a window: the
// file names, or the promised file's name from the source's window.
void Xdnd::FetchOffer(Time time) {
  Incoming& in = *m_incoming;
  in.fetched = true;
  if (in.offersFiles) {
    in.info.files = FetchFiles(time);
  } else if (in.offersPromise) {
    const std::string name = LastComponent(ReadText(m_display, in.source, m_atoms->directSave, false));
    if (name.empty() || name == "." || name == "..") return;
    in.info.promisedTypes = {TypeOf(name)};
    in.info.promisedNames = {name};
    Atom type;
    int format;
    std::vector<unsigned char> bytes;
    in.info.sourceAsks = ReadProperty(m_display, in.source, m_atoms->asks, &type, &format, &bytes, false);
    const Window source = in.source, proxy = m_windows[in.toplevel].proxy;
    in.info.writePromised = [this, source, proxy, name, time](const std::string& folder,
                                                              const std::string& as) {
      return SaveInto(source, proxy, as.empty() ? name : as, time, folder);
    };
  }
}

std::vector<std::string> Xdnd::FetchFiles(Time time) {
  const Window proxy = m_windows[m_incoming->toplevel].proxy;
  XConvertSelection(m_display, m_atoms->selection, m_atoms->uriList, m_atoms->data, proxy, time);
  XFlush(m_display);
  XEvent answer;
  if (!WaitForSelection(m_display, proxy, &answer) || answer.xselection.property == None) return {};
  Atom type;
  int format;
  std::vector<unsigned char> bytes;
  if (!ReadConverted(m_display, proxy, m_atoms->data, m_atoms->incr, &type, &format, &bytes) || format != 8)
    return {};
  return PathsOfURIList(std::string(bytes.begin(), bytes.end()));
}

// The direct-save exchange: the source learns where to write the promised
// file (a file URI in its window's property) and answers "S" once it did,
// with where it wrote it in that property (another name of the folder when
// its user kept both files). The answer is awaited while the source still
// runs its drag (it may be asking its user); the name it wrote is the
// result.
std::vector<std::string> Xdnd::SaveInto(Window source, Window proxy, const std::string& name, Time time,
                                        const std::string& folder) {
  std::string dir = folder;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  const std::string path = dir + (dir == "/" ? "" : "/") + name;
  const std::string uri = FileURI(path, HostName());
  const unsigned long mark = WmXConnection::Mark();
  XChangeProperty(m_display, source, m_atoms->directSave, m_atoms->textPlain, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(uri.data()), static_cast<int>(uri.size()));
  if (WmXConnection::FailedSince(mark)) return {};
  XConvertSelection(m_display, m_atoms->selection, m_atoms->directSave, m_atoms->data, proxy, time);
  XFlush(m_display);
  XEvent answer;
  const int64_t deadline = NowMs() + g_promisePatienceMs;
  bool answered = false;
  while (!answered && NowMs() < deadline) {
    answered = WaitForSelection(m_display, proxy, &answer, 250);
    if (!answered && XGetSelectionOwner(m_display, m_atoms->selection) != source) return {};
  }
  if (!answered || answer.xselection.property == None) return {};
  if (ReadText(m_display, proxy, m_atoms->data, true) != "S") return {};
  const std::string reported = PathOfURI(ReadText(m_display, source, m_atoms->directSave, false));
  const size_t slash = reported.rfind('/');
  const std::string written = reported.empty() ? name : reported.substr(slash + 1);
  // Only a plain file of the folder asked for is handed on: not the folder
  // itself or the one above ("." or ".."), another folder, or a link.
  if (!reported.empty() && (reported.substr(0, slash == 0 ? 1 : slash) != dir || written.empty())) return {};
  struct stat st;
  if (lstat((dir + (dir == "/" ? "" : "/") + written).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return {written};
}

void Xdnd::Position(const XClientMessageEvent& m) {
  Incoming& in = *m_incoming;
  const Time time = static_cast<Time>(m.data.l[3]);
  int operation = 0;
  if (WmIsLive(in.window)) {
    if (!in.fetched) FetchOffer(time);
    in.info.window = in.window;
    in.info.location = BaseLocation(in.toplevel, in.window, static_cast<int>((m.data.l[2] >> 16) & 0xFFFF),
                                    static_cast<int>(m.data.l[2] & 0xFFFF));
    operation = in.tracker.Move(in.info);
  }
  if (!m_incoming) return;  // the view ended it meanwhile
  const long accepted = operation != 0 ? 1 : 0;
  in.action = accepted ? ActionFor(static_cast<Atom>(m.data.l[4]), *m_atoms) : 0;
  // Bit 1: positions are wanted everywhere (views differ inside the window).
  const long status[5] = {static_cast<long>(in.toplevel), accepted | 2, 0, 0, static_cast<long>(in.action)};
  SendMessage(m_display, in.source, in.source, m_atoms->status, status);
}

void Xdnd::Drop(const XClientMessageEvent&) {
  // The drop is the drag's end: messages that come while it runs (in an
  // alert's event loop, say) find no drag to disturb.
  std::unique_ptr<Incoming> in(m_incoming);
  m_incoming = nullptr;
  const Window source = in->source, toplevel = in->toplevel;
  const bool taken = in->tracker.target() && WmIsLive(in->window) && in->tracker.Drop(in->info);
  // The source hears the end even when the drop closed the window.
  const long finished[5] = {static_cast<long>(toplevel), taken ? 1 : 0,
                            taken ? static_cast<long>(in->action ? in->action : m_atoms->actionCopy) : 0, 0,
                            0};
  const unsigned long mark = WmXConnection::Mark();
  SendMessage(m_display, source, source, m_atoms->finished, finished);
  WmXConnection::FailedSince(mark);  // a source that went away meanwhile
}

void Xdnd::EndIncoming() {
  delete m_incoming;
  m_incoming = nullptr;
}

// ---- 3. Drags to other programs -------------------------------------------------------------

// A time stamp of the server: a property change on window answers with one.
Time Xdnd::ServerTime(Window window) {
  XChangeProperty(m_display, window, m_atoms->timestamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XFlush(m_display);
  const int64_t deadline = NowMs() + kAnswerMs;
  XEvent event;
  while (NowMs() < deadline) {
    if (XCheckTypedWindowEvent(m_display, window, PropertyNotify, &event) &&
        event.xproperty.atom == m_atoms->timestamp)
      return event.xproperty.time;
    WaitForInput(m_display, 20);
  }
  return CurrentTime;
}

// The window under the root point that speaks the protocol: one of ours
// (returned), or another program's (*target, with *destination where its
// messages go and its *version); nothing found leaves *target 0.
WmWindow* Xdnd::FindTarget(int x, int y, Window* target, Window* destination, long* version) {
  *target = *destination = 0;
  *version = 0;
  const Window root = DefaultRootWindow(m_display);
  Window at = root;
  for (int depth = 0; depth < 8; ++depth) {
    int tx = 0, ty = 0;
    Window child = 0;
    const unsigned long mark = WmXConnection::Mark();
    XTranslateCoordinates(m_display, root, at, x, y, &tx, &ty, &child);
    if (WmXConnection::FailedSince(mark) || !child) return nullptr;
    at = child;
    auto own = m_windows.find(at);
    if (own != m_windows.end()) {
      *target = at;
      return WmIsLive(own->second.window) ? own->second.window : nullptr;
    }
    const long v = AwareVersion(m_display, at, *m_atoms);
    if (v >= 3) {
      *target = at;
      *destination = Destination(m_display, at, *m_atoms);
      *version = v < kVersion ? v : kVersion;
      return nullptr;
    }
  }
  return nullptr;
}

void Xdnd::Serve(const XSelectionRequestEvent& request, const WmDragSource& source) {
  const Atoms& a = *m_atoms;
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = m_display;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.property = None;
  reply.xselection.time = request.time;
  const Atom property = request.property != None ? request.property : request.target;
  const bool promised = source.files.empty();
  const unsigned long mark = WmXConnection::Mark();
  if (request.selection == a.selection && request.owner == m_source) {
    if (request.target == a.targets) {
      const long offered[2] = {static_cast<long>(a.targets),
                               static_cast<long>(promised ? a.directSave : a.uriList)};
      XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered), 2);
      reply.xselection.property = property;
    } else if (request.target == a.uriList && !promised) {
      std::string list;
      for (const std::string& file : source.files) list += FileURI(file, std::string()) + "\r\n";
      if (list.size() > Piece()) {
        // Too large for one request: the pieces follow the answer.
        if (PutData(request.requestor, property, a.uriList, list)) return;
      } else {
        XChangeProperty(m_display, request.requestor, property, a.uriList, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
        reply.xselection.property = property;
      }
    } else if (request.target == a.directSave && promised && source.writePromised) {
      // The target put where to write into our window's property.
      const std::string path = PathOfURI(ReadText(m_display, m_source, a.directSave, false));
      const size_t slash = path.rfind('/');
      const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
      std::string written;
      // Not once the target finished or went away (while the user was
      // asked, say): nobody would hear of the file.
      auto wanted = [this] { return m_outgoing && !m_outgoing->finished && !m_outgoing->targetGone; };
      const bool saved =
          slash != std::string::npos && wanted() && source.writePromised(folder, &written, wanted);
      // Written under another name (the user kept both files): the target
      // reads where the file went from our window's property again.
      if (saved && !written.empty() && written != path.substr(slash + 1)) {
        const std::string uri = FileURI(folder + (folder == "/" ? "" : "/") + written, HostName());
        XChangeProperty(m_display, m_source, a.directSave, a.textPlain, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(uri.data()), static_cast<int>(uri.size()));
      }
      const char* code = saved ? "S" : "E";
      XChangeProperty(m_display, request.requestor, property, XA_STRING, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(code), 1);
      reply.xselection.property = property;
    }
  }
  XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
  XFlush(m_display);
  WmXConnection::FailedSince(mark);  // a requestor that went away meanwhile
}

// An incremental transfer of data to requestor's property: the INCR
// answer, then each piece once the requestor deleted the last, then an
// empty piece. False when the requestor cannot be watched; a requestor
// that stops reading ends it.
bool Xdnd::PutData(Window requestor, Atom property, Atom type, const std::string& data) {
  const Atoms& a = *m_atoms;
  const unsigned long mark = WmXConnection::Mark();
  XSelectInput(m_display, requestor, PropertyChangeMask);
  const long size = static_cast<long>(data.size());
  XChangeProperty(m_display, requestor, property, a.incr, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&size), 1);
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = m_display;
  reply.xselection.requestor = requestor;
  reply.xselection.selection = a.selection;
  reply.xselection.target = type;
  reply.xselection.property = property;
  reply.xselection.time = CurrentTime;
  XSendEvent(m_display, requestor, False, NoEventMask, &reply);
  XFlush(m_display);
  if (WmXConnection::FailedSince(mark)) return false;
  for (size_t at = 0;;) {
    if (!WaitForProperty(m_display, requestor, property, PropertyDelete)) break;
    const size_t length = std::min(Piece(), data.size() - at);
    XChangeProperty(m_display, requestor, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data() + at), static_cast<int>(length));
    XFlush(m_display);
    if (length == 0) break;
    at += length;
  }
  XSelectInput(m_display, requestor, NoEventMask);
  XFlush(m_display);
  WmXConnection::FailedSince(mark);
  return true;
}

// The events of the drag's window: the target's answers and its requests
// for the data.
void Xdnd::OnSourceEvent(XEvent* e) {
  if (!m_outgoing) return;
  Outgoing& out = *m_outgoing;
  const Atoms& a = *m_atoms;
  if (e->type == ClientMessage && e->xclient.format == 32 && out.target &&
      static_cast<Window>(e->xclient.data.l[0]) == out.target) {
    if (e->xclient.message_type == a.status) {
      out.waitingStatus = false;
      out.accepted = (e->xclient.data.l[1] & 1) != 0;
    } else if (e->xclient.message_type == a.finished) {
      out.finished = true;
      out.finishedOk = out.version < 5 || (e->xclient.data.l[1] & 1) != 0;
    }
  } else if (e->type == SelectionRequest && e->xselectionrequest.owner == m_source) {
    Serve(e->xselectionrequest, *out.source);
  }
}

// Another program's window is the target now (0: none): its end is
// watched, so that a target that goes away is not waited for.
void Xdnd::FollowTarget(Window target, Window destination) {
  Outgoing& out = *m_outgoing;
  unsigned long mark = WmXConnection::Mark();
  for (Window w : {out.target, out.destination})
    if (w) {
      XSelectInput(m_display, w, NoEventMask);
      WmXConnection::Unwatch(w);
    }
  if (out.target) WmXConnection::FailedSince(mark);  // the old target may be gone
  mark = WmXConnection::Mark();
  out.target = target;
  out.destination = destination;
  out.targetGone = false;
  for (Window w : {target, destination})
    if (w) {
      XSelectInput(m_display, w, StructureNotifyMask);
      WmXConnection::Watch(w, [this](XEvent* e) {
        if (e->type == DestroyNotify && m_outgoing &&
            (e->xdestroywindow.window == m_outgoing->target ||
             e->xdestroywindow.window == m_outgoing->destination))
          m_outgoing->targetGone = true;
      });
    }
  // A window already gone is gone.
  if (WmXConnection::FailedSince(mark) && target) out.targetGone = true;
}

bool Xdnd::RunDrag(const WmDragSource& source) {
  const bool promised = source.files.empty();
  if (promised && (source.promisedName.empty() || !source.writePromised)) return false;
  if (m_source) return false;  // one drag at a time
  Display* d = WmXConnection::Acquire();
  if (!d) return false;
  Use(d);
  const Atoms& a = *m_atoms;
  const Window root = DefaultRootWindow(d);
  // The drag's own window: it owns the selection and gets the answers,
  // whichever event loop runs meanwhile.
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.event_mask = PropertyChangeMask;
  m_source = XCreateWindow(d, root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                           CWOverrideRedirect | CWEventMask, &attributes);
  Outgoing out;
  out.source = &source;
  m_outgoing = &out;
  WmXConnection::Watch(m_source, [this](XEvent* e) { OnSourceEvent(e); });
  auto finish = [&]() {
    FollowTarget(0, 0);
    WmXConnection::Unwatch(m_source);
    m_outgoing = nullptr;
    XDestroyWindow(d, m_source);
    m_source = 0;
    XFlush(d);
    WmXConnection::Release();
  };
  const Time time = ServerTime(m_source);
  XSetSelectionOwner(d, a.selection, m_source, time);
  if (XGetSelectionOwner(d, a.selection) != m_source) {
    finish();
    return false;
  }
  const Atom offered = promised ? a.directSave : a.uriList;
  XChangeProperty(d, m_source, a.typeList, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&offered), 1);
  // The actions offered: a file of ours may be copied, moved or linked; a
  // promised file is written anew, so copied or moved.
  const long actions[3] = {static_cast<long>(a.actionCopy), static_cast<long>(a.actionMove),
                           static_cast<long>(a.actionLink)};
  XChangeProperty(d, m_source, a.actionList, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(actions), promised ? 2 : 3);
  if (promised) {
    const std::string name = LastComponent(source.promisedName);
    XChangeProperty(d, m_source, a.directSave, a.textPlain, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name.data()), static_cast<int>(name.size()));
    if (source.asksFirst) {
      const long yes = 1;
      XChangeProperty(d, m_source, a.asks, XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&yes), 1);
    }
  }
  // The pointer's events come to us while we can have them; the button
  // that started the drag may hold them for the presenter's window, and
  // the pointer is followed by asking the server either way.
  DragFeedback feedback(d, source);
  const bool grabbed = XGrabPointer(d, root, False, ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                                    GrabModeAsync, None, feedback.cursor(), time) == GrabSuccess;
  // Escape gives the drag up; the keyboard comes to the drag meanwhile, so
  // that the key reaches no window (a dialog would close).
  const bool keyboard =
      XGrabKeyboard(d, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
  const KeyCode escape = XKeysymToKeycode(d, XK_Escape);
  bool givenUp = false;
  XFlush(d);

  WmWindow* own = nullptr;  // the target when it is a window of ours
  Window ownTarget = 0;
  WmDropTracker tracker;
  WmDragInfo ownInfo;
  int lastX = -1, lastY = -1;
  unsigned lastMask = 0;

  // Hands the events that came to whoever watches their window (the
  // drag's own among them); the pointer's are followed by asking.
  auto drain = [&](int waitMs) {
    WaitForInput(d, waitMs);
    while (XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == KeyPress && escape && e.xkey.keycode == escape) givenUp = true;
      if (e.type != MotionNotify && e.type != ButtonRelease && e.type != ButtonPress && e.type != KeyPress &&
          e.type != KeyRelease)
        WmXConnection::Dispatch(&e);
    }
  };
  auto leave = [&]() {
    if (own) {
      tracker.Leave(ownInfo);
    } else if (out.target && !out.targetGone) {
      const long data[5] = {static_cast<long>(m_source), 0, 0, 0, 0};
      SendMessage(d, out.destination, out.target, a.leave, data);
    }
  };

  for (;;) {
    Window rootReturn, childReturn;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(d, root, &rootReturn, &childReturn, &x, &y, &wx, &wy, &mask);
    feedback.MoveTo(x, y);
    const bool held = (mask & (Button1Mask | Button2Mask | Button3Mask)) != 0;
    Window nowTarget = 0, nowDestination = 0;
    long nowVersion = 0;
    WmWindow* nowOwn = FindTarget(x, y, &nowTarget, &nowDestination, &nowVersion);
    if (nowTarget != (own ? ownTarget : out.target) || (out.targetGone && out.target)) {
      leave();
      own = nowOwn;
      ownTarget = nowOwn ? nowTarget : 0;
      FollowTarget(nowOwn ? 0 : nowTarget, nowOwn ? 0 : nowDestination);
      out.version = nowVersion;
      out.accepted = out.waitingStatus = false;
      lastX = lastY = -1;
      if (out.target) {
        const long data[5] = {static_cast<long>(m_source), out.version << 24, static_cast<long>(offered), 0,
                              0};
        SendMessage(d, out.destination, out.target, a.enter, data);
      }
    }
    if (own && WmIsLive(own) && (x != lastX || y != lastY)) {
      int tx = 0, ty = 0;
      Window child = 0;
      XTranslateCoordinates(d, root, ownTarget, x, y, &tx, &ty, &child);
      ownInfo = WmDragInfoOf(source, own, WmPoint{static_cast<double>(tx), own->frame().height - ty});
      out.accepted = tracker.Move(ownInfo) != 0;
      lastX = x;
      lastY = y;
    } else if (out.target && (x != lastX || y != lastY || mask != lastMask) && !out.waitingStatus) {
      // Shift moves, Shift and Control link (not a promised file), else copy.
      const bool shift = (mask & ShiftMask) != 0, control = (mask & ControlMask) != 0;
      const Atom proposed = shift && control && !promised ? a.actionLink
                            : shift                       ? a.actionMove
                                                          : a.actionCopy;
      const long data[5] = {static_cast<long>(m_source), 0, (static_cast<long>(x) << 16) | (y & 0xFFFF),
                            static_cast<long>(time), static_cast<long>(proposed)};
      SendMessage(d, out.destination, out.target, a.position, data);
      out.waitingStatus = true;
      lastX = x;
      lastY = y;
      lastMask = mask;
    }
    feedback.Taken(out.accepted && (own || out.target), grabbed);
    // Escape held (its press may have come while no grab had the keyboard).
    char keys[32];
    XQueryKeymap(d, keys);
    if (escape && (keys[escape / 8] & (1 << (escape % 8)))) givenUp = true;
    if (!held || givenUp) break;
    drain(15);
  }

  // The button is up (or Escape gave the drag up): the pointer and the
  // keyboard are free again before the drop, which may ask the user (a
  // promised file that exists already).
  if (grabbed) XUngrabPointer(d, CurrentTime);
  if (keyboard) XUngrabKeyboard(d, CurrentTime);
  XFlush(d);
  bool dropped = false;
  if (givenUp) {
    leave();
    feedback.SlideBack();
  } else if (own && WmIsLive(own)) {
    if (out.accepted)
      feedback.Hide();
    else
      feedback.SlideBack();
    dropped = out.accepted && tracker.Drop(ownInfo);
    if (!out.accepted) tracker.Leave(ownInfo);
  } else if (out.target) {
    const int64_t statusBy = NowMs() + kAnswerMs;
    while (out.waitingStatus && !out.targetGone && NowMs() < statusBy) drain(20);
    if (out.accepted && !out.waitingStatus && !out.targetGone) {
      feedback.Hide();
      const long data[5] = {static_cast<long>(m_source), 0, static_cast<long>(time), 0, 0};
      SendMessage(d, out.destination, out.target, a.drop, data);
      const int64_t finishBy = NowMs() + kFinishMs;
      while (!out.finished && !out.targetGone && NowMs() < finishBy) drain(20);
      dropped = out.finished && out.finishedOk;
    } else {
      leave();
      feedback.SlideBack();
    }
  } else {
    feedback.SlideBack();
  }
  feedback.Close();
  finish();  // the selection goes with the window
  return dropped;
}

}  // namespace

bool WmXdndRegister(WmWindow* window, unsigned long xwindow) {
  return Xdnd::Shared().Register(window, xwindow);
}

void WmXdndUnregister(unsigned long xwindow) { Xdnd::Shared().Unregister(xwindow); }

bool WmXdndRunDrag(const WmDragSource& source) { return Xdnd::Shared().RunDrag(source); }

void WmXdndSetPromisePatience(int ms) { g_promisePatienceMs = ms; }
