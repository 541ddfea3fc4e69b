/*
 * Stands in for a window system: scripts queue synthetic pointer, key and window events through
 * Press, Click, Type and the like, and NextEvent hands them out in queue order without waiting. A
 * private millisecond clock stamps pointer and key events, so the spacing these calls add decides
 * what the view reads as a double click. Pixels sent to the main window, the text field and each
 * menu level are kept in memory. ReadMain lays the shown field over the main frame, so a test sees
 * one picture. CreateMainWindow must succeed before ReadMain reports any pixels.
 */
#include "platform/view/HeadlessBackend.h"

#include <algorithm>
#include <cstring>

#include "platform/view/ViewText.h"

namespace {

// Copies a w x h block of words between two strides.
void CopyBlock(uint32_t* to, int toSpan, const uint32_t* from, int fromSpan, int w, int h) {
  // Row offsets are widened to size_t before multiplying, so a large row index times span does not
  // overflow int; a height of zero copies nothing.
  for (int y = 0; y < h; ++y)
    memcpy(to + static_cast<size_t>(y) * toSpan, from + static_cast<size_t>(y) * fromSpan,
           static_cast<size_t>(w) * sizeof(uint32_t));
}

}  // namespace

// Only the screen size is set here; the window frame gets its size from CreateMainWindow.
HeadlessBackend::HeadlessBackend(int screenWidth, int screenHeight)
    : m_screenW(screenWidth), m_screenH(screenHeight) {}

// ---- Script ---------------------------------------------------------------------

void HeadlessBackend::Queue(const ViewEvent& event) { m_events.push_back(event); }

// Root coordinates add the window origin, as ToScreen does. The event takes the current clock
// without advancing it, so callers move the clock first.
ViewEvent HeadlessBackend::PointerEvent(ViewEvent::Kind kind, int x, int y, int button, uint32_t modifiers) {
  ViewEvent e;
  e.kind = kind;
  e.x = x, e.y = y;
  e.rootX = x + m_originX, e.rootY = y + m_originY;
  e.button = button;
  e.modifiers = modifiers;
  e.time = m_clock;
  return e;
}

void HeadlessBackend::Press(int x, int y, int button, uint32_t modifiers) {
  // Separate presses are a second apart: never a double click by accident.
  m_clock += 1000;
  Queue(PointerEvent(ViewEvent::kButtonPress, x, y, button, modifiers));
}

// The release comes 10 ms after its press, so the pair keeps its order in time.
void HeadlessBackend::Release(int x, int y, int button, uint32_t modifiers) {
  m_clock += 10;
  Queue(PointerEvent(ViewEvent::kButtonRelease, x, y, button, modifiers));
}

void HeadlessBackend::Click(int x, int y, int button, uint32_t modifiers) {
  Press(x, y, button, modifiers);
  Release(x, y, button, modifiers);
}

// Example: if the clock is at t, Click queues a press at t+1000 and a release at t+1010. The
// second press is queued directly at t+1110 rather than through Press, which would add another
// 1000 ms. Its release is at t+1120, so the two presses are 110 ms apart.
void HeadlessBackend::DoubleClick(int x, int y, int button, uint32_t modifiers) {
  Click(x, y, button, modifiers);
  m_clock += 100;
  Queue(PointerEvent(ViewEvent::kButtonPress, x, y, button, modifiers));
  Release(x, y, button, modifiers);
}

void HeadlessBackend::Move(int x, int y, uint32_t modifiers) {
  m_clock += 10;
  Queue(PointerEvent(ViewEvent::kMotion, x, y, 0, modifiers));
}

void HeadlessBackend::Wheel(int x, int y, int direction, bool horizontal, uint32_t modifiers) {
  m_clock += 10;
  // Vertical positive gives button 4 and zero or negative gives 5; horizontal gives 6 and 7 the
  // same way. A direction of 0 counts with the negative side.
  const int button = horizontal ? (direction > 0 ? 6 : 7) : (direction > 0 ? 4 : 5);
  Queue(PointerEvent(ViewEvent::kButtonPress, x, y, button, modifiers));
  Queue(PointerEvent(ViewEvent::kButtonRelease, x, y, button, modifiers));
}

// The press and release are button 1 on the field, with no modifiers, and share one timestamp; the
// clock does not move. x and y are field coordinates, so the root point adds the field's top-left
// corner.
void HeadlessBackend::ClickField(int x, int y) {
  ViewEvent e = PointerEvent(ViewEvent::kButtonPress, x, y, 1, 0);
  e.target = ViewEvent::kTextField;
  e.rootX += m_fieldRect.L, e.rootY += m_fieldRect.T;
  Queue(e);
  e.kind = ViewEvent::kButtonRelease;
  Queue(e);
}

void HeadlessBackend::Key(ViewSpecialKey special, uint32_t modifiers) {
  ViewEvent e;
  e.kind = ViewEvent::kKeyPress;
  e.special = special;
  e.modifiers = modifiers;
  // The clock is advanced and stored in one step.
  e.time = m_clock += 10;
  if (special == kViewSpecialSpace) {
    // Space carries the same text that TypeAtOnce gives a lone space, so both forms look alike to
    // the view.
    e.text[0] = ' ';
    e.textCharacters = 1;
  }
  Queue(e);
}

void HeadlessBackend::Type(const char* text) {
  // Sends one UTF-8 character per key press. The lead byte gives the sequence length, and copying
  // stops at the terminator, so a cut-off sequence at the end of the string is not read past.
  for (const char* p = text; *p;) {
    const int n = ViewUtf8Length(static_cast<unsigned char>(*p));
    char one[8] = {0};
    for (int i = 0; i < n && p[i]; ++i) one[i] = p[i];
    // Advances by the bytes actually copied, which is less than n when the string ends inside a
    // sequence.
    p += strlen(one);
    TypeAtOnce(one);
  }
}

// Sends the whole string as one key press. Text longer than the event's buffer is cut short, and
// textCharacters counts characters, not bytes.
void HeadlessBackend::TypeAtOnce(const char* text) {
  ViewEvent e;
  e.kind = ViewEvent::kKeyPress;
  strncpy(e.text, text, sizeof e.text - 1);
  e.textCharacters = ViewUtf8Count(e.text, static_cast<int>(strlen(e.text)));
  // A lone space is also marked as the Space key, matching what Key sends.
  if (strcmp(e.text, " ") == 0) e.special = kViewSpecialSpace;
  e.time = m_clock += 10;
  Queue(e);
}

// Tick, FocusOut and CloseRequest carry no time and leave the clock alone.
void HeadlessBackend::Tick() {
  ViewEvent e;
  e.kind = ViewEvent::kTick;
  Queue(e);
}

void HeadlessBackend::FocusOut() {
  ViewEvent e;
  e.kind = ViewEvent::kFocusOut;
  Queue(e);
}

void HeadlessBackend::CloseRequest() {
  ViewEvent e;
  e.kind = ViewEvent::kCloseRequest;
  Queue(e);
}

// The timeout is ignored: the queue is either read at once, or -1 is returned when it is empty, so
// loops that run while the result is 1 stop at the end of the script.
int HeadlessBackend::NextEvent(ViewEvent* event, int) {
  if (m_events.empty()) return -1;
  *event = m_events.front();
  m_events.pop_front();
  return 1;
}

// ---- Windows ----------------------------------------------------------------------

bool HeadlessBackend::CreateMainWindow(unsigned long /*parent*/, int width, int height) {
  // The parent is ignored. Sizes must be positive.
  if (width <= 0 || height <= 0) return false;
  m_created = true;
  Resize(width, height);
  return true;
}

// Keeps the overlapping top-left block and zeroes the rest. Example: 100x50 resized to 80x60
// copies 80x50, and rows 50 to 59 start at zero. When the old frame has no rows, nothing is
// copied.
void HeadlessBackend::Resize(int width, int height) {
  std::vector<uint32_t> frame(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  CopyBlock(frame.data(), width, m_frame.data(), m_width, std::min(width, m_width),
            std::min(height, m_height));
  m_frame.swap(frame);
  m_width = width;
  m_height = height;
}

void HeadlessBackend::PutMain(const uint32_t* pixels, int rowSpan, int width, int height,
                              const ViewRect& clip) {
  // Every call is counted, even one whose clip is empty.
  ++m_puts;
  // The clip is limited to both the given image and the frame. The source is addressed with the
  // same coordinates as the frame, so pixels is taken as a whole-window image, not just the
  // clipped patch.
  const ViewRect area = clip.Clipped(ViewRect(0, 0, std::min(width, m_width), std::min(height, m_height)));
  m_lastPut = area;
  if (area.Empty()) return;
  CopyBlock(m_frame.data() + static_cast<size_t>(area.T) * m_width + area.L, m_width,
            pixels + static_cast<size_t>(area.T) * rowSpan + area.L, rowSpan, area.W(), area.H());
}

// Each frame pixel is ORed with 0xff. Parts of the request beyond the frame's width or height are
// filled with 0xff.
bool HeadlessBackend::ReadMain(uint32_t* pixels, int rowSpan, int width, int height) {
  if (!m_created) return false;
  // Row by row through pointers: tests read whole windows often.
  const int shownW = std::min(width, m_width);
  for (int y = 0; y < height; ++y) {
    uint32_t* to = pixels + static_cast<size_t>(y) * rowSpan;
    int x = 0;
    if (y < m_height)
      for (const uint32_t* from = m_frame.data() + static_cast<size_t>(y) * m_width; x < shownW; ++x)
        to[x] = from[x] | 0xffu;
    for (; x < width; ++x) to[x] = 0xffu;
  }
  // An open text field is a window inside the main one: it shows over it.
  const int fieldW = m_fieldRect.W();
  // The field is drawn only when its buffer matches the rect's size, so a field shown before any
  // PutField, or whose rect changed since, is left out. Drawing is clipped to both the field rect
  // and the requested size.
  if (m_fieldShown && fieldW > 0 && m_fieldPixels.size() == static_cast<size_t>(fieldW) * m_fieldRect.H())
    for (int y = std::max(0, m_fieldRect.T); y < std::min(height, m_fieldRect.B); ++y)
      for (int x = std::max(0, m_fieldRect.L); x < std::min(width, m_fieldRect.R); ++x)
        pixels[static_cast<size_t>(y) * rowSpan + x] =
            m_fieldPixels[static_cast<size_t>(y - m_fieldRect.T) * fieldW + (x - m_fieldRect.L)] | 0xffu;
  return true;
}

void HeadlessBackend::ToScreen(int x, int y, int* screenX, int* screenY) {
  *screenX = x + m_originX;
  *screenY = y + m_originY;
}

void HeadlessBackend::ScreenSize(int* width, int* height) {
  *width = m_screenW;
  *height = m_screenH;
}

void HeadlessBackend::ShowField(const ViewRect& rect) {
  // Earlier field pixels stay until the next PutField; the size check in ReadMain decides whether
  // they are shown.
  m_fieldShown = true;
  m_fieldRect = rect;
}

void HeadlessBackend::HideField() {
  m_fieldShown = false;
  m_fieldPixels.clear();
}

void HeadlessBackend::PutField(const uint32_t* pixels, int rowSpan, int width, int height) {
  m_fieldPixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  CopyBlock(m_fieldPixels.data(), width, pixels, rowSpan, width, height);
}

void HeadlessBackend::ShowMenu(int level, const ViewRect& screenRect) {
  // The list grows to reach the level. m_mostMenus is the highest level count ever shown, and
  // HideMenu does not lower it.
  if (level >= static_cast<int>(m_menus.size())) m_menus.resize(static_cast<size_t>(level) + 1);
  m_menus[static_cast<size_t>(level)].rect = screenRect;
  m_mostMenus = std::max(m_mostMenus, level + 1);
}

void HeadlessBackend::HideMenu(int level) {
  // Dropping the level also drops every deeper level.
  if (level < static_cast<int>(m_menus.size())) m_menus.resize(static_cast<size_t>(level));
}

void HeadlessBackend::PutMenu(int level, const uint32_t* pixels, int rowSpan, int width, int height) {
  // Pictures for a level not shown are ignored.
  if (level >= static_cast<int>(m_menus.size())) return;
  Menu& menu = m_menus[static_cast<size_t>(level)];
  menu.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  CopyBlock(menu.pixels.data(), width, pixels, rowSpan, width, height);
  // The callback runs after every menu picture, so a test can act while the view is inside its
  // menu loop.
  if (onMenu) onMenu(*this);
}
