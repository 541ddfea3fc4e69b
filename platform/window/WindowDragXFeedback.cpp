// What the user sees of a drag of ours: its picture, its cursor and the
// picture's way back.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/window/WindowPresenter.h"
#include "platform/window/WindowXConnection.h"

// Xlib last: its macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>

#include "platform/window/WindowDragXFeedback.h"

namespace WmXdnd {

namespace {

// A picture on its way back from (fromX, fromY) to (toX, toY): a step
// nearer at each call, where it stays a step's time before it goes. It
// keeps the connection open meanwhile.
class Slide {
 public:
  Slide(Window picture, int fromX, int fromY, int toX, int toY)
      : m_display(WmXConnection::Acquire()),
        m_picture(picture),
        m_fromX(fromX),
        m_fromY(fromY),
        m_toX(toX),
        m_toY(toY) {}
  ~Slide() {
    XDestroyWindow(m_display, m_picture);
    XFlush(m_display);
    WmXConnection::Release();
  }
  Slide(const Slide&) = delete;
  Slide& operator=(const Slide&) = delete;
  // False once it is time for the picture to go.
  bool Step() {
    if (m_step == kSteps) return false;
    ++m_step;
    XMoveWindow(m_display, m_picture, m_fromX + (m_toX - m_fromX) * m_step / kSteps,
                m_fromY + (m_toY - m_fromY) * m_step / kSteps);
    XFlush(m_display);
    return true;
  }

  static const int kSteps = 12;
  static const int kStepMs = 15;

 private:
  Display* m_display;
  Window m_picture;
  int m_fromX, m_fromY, m_toX, m_toY;
  int m_step = 0;
};

}  // namespace

DragFeedback::DragFeedback(Display* d, const WmDragSource& source) : m_display(d) {
  m_refused = XCreateFontCursor(d, XC_X_cursor);
  m_taken = XCreateFontCursor(d, XC_plus);
  // The cursors exist before the presenter's connection names them.
  XSync(d, False);
  WmView* view = WmIsLive(source.view) ? source.view : nullptr;
  m_window = view ? view->window() : nullptr;
  ShowPicture(source);
}

void DragFeedback::Close() {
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

void DragFeedback::MoveTo(int x, int y) {
  if (m_picture && (x != m_x || y != m_y)) XMoveWindow(m_display, m_picture, x + kBeside, y + kBeside);
  m_x = x;
  m_y = y;
}

void DragFeedback::Taken(bool taken, bool grabbed) {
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

void DragFeedback::SlideBack() {
  if (!m_picture || m_x < 0) {
    Hide();
    return;
  }
  // The program's loop moves it, a step a turn, and answers meanwhile; the
  // picture is the slide's from now on.
  auto slide = std::make_shared<Slide>(m_picture, m_x + kBeside, m_y + kBeside, m_homeX, m_homeY);
  m_picture = 0;
  WmApplication::Shared().AddTimer(new WmTimer(Slide::kStepMs, [slide](WmTimer* timer) {
    if (!slide->Step()) timer->Invalidate();
  }));
}

void DragFeedback::Hide() {
  if (m_picture) XDestroyWindow(m_display, m_picture);
  m_picture = 0;
  XFlush(m_display);
}

void DragFeedback::ShowPicture(const WmDragSource& source) {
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
  m_picture =
      XCreateWindow(m_display, root, m_homeX, m_homeY, static_cast<unsigned>(w), static_cast<unsigned>(h), 0,
                    depth, InputOutput, visual, CWOverrideRedirect | CWBackPixmap | CWSaveUnder, &attributes);
  XFreePixmap(m_display, pixmap);  // the window keeps it
  XMapRaised(m_display, m_picture);
  XFlush(m_display);
}

void DragFeedback::PressCursor(Cursor cursor) {
  if (WmIsLive(m_window) && m_window->presenter()) m_window->presenter()->SetPressCursor(cursor);
}

}  // namespace WmXdnd
