// Typing into a text of several lines: its keys, the caret and selection
// under the mouse, the wheel, growing and scrolling inside a scroll view,
// its drawing, and the end of an editing when it gives the keyboard up.
#include <algorithm>
#include <cmath>

#include "KIT/winl/winl-font.h"
#include "KIT/winl/winl-gdi.h"
#include "platform/window/WindowControls.h"
#include "platform/window/WindowModel.h"
#include "platform/window/WindowText.h"

namespace {

// Pixels between the view's edges and its text.
const double kInset = 2;
// Lines one wheel step scrolls.
const int kWheelLines = 3;

size_t LineStart(const std::string& text, size_t i) {
  const size_t nl = i == 0 ? std::string::npos : text.rfind('\n', i - 1);
  return nl == std::string::npos ? 0 : nl + 1;
}

size_t LineEnd(const std::string& text, size_t i) {
  const size_t nl = text.find('\n', i);
  return nl == std::string::npos ? text.size() : nl;
}

// The line number of byte i.
int LineOf(const std::string& text, size_t i) {
  return static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(i), '\n'));
}

// The byte where line n starts (the text's end past the last line).
size_t StartOfLine(const std::string& text, int n) {
  size_t at = 0;
  for (int line = 0; line < n; ++line) {
    const size_t nl = text.find('\n', at);
    if (nl == std::string::npos) return text.size();
    at = nl + 1;
  }
  return at;
}

// The x of byte i on its line (own coordinates).
double XOf(const std::string& text, size_t i) {
  const size_t start = LineStart(text, i);
  return kInset + WmTextWidth(text.substr(start, i - start));
}

// The boundary on the line [start, end) nearest to x.
size_t NearestOnLine(const std::string& text, size_t start, size_t end, double x) {
  size_t best = start;
  double bestDistance = std::fabs(kInset - x);
  for (size_t i = WmNextBoundary(text, start); i <= end && i > start; i = WmNextBoundary(text, i)) {
    const double d = std::fabs(kInset + WmTextWidth(text.substr(start, i - start)) - x);
    if (d < bestDistance) best = i, bestDistance = d;
    if (i == end) break;
  }
  return best;
}

WmScrollView* EnclosingScroll(const WmView* view) {
  WmView* clip = view->superview();
  return clip && dynamic_cast<WmClipView*>(clip) ? dynamic_cast<WmScrollView*>(clip->superview()) : nullptr;
}

}  // namespace

WmTextView::WmTextView(const WmRect& frame) : WmView(frame) { SetFlipped(true); }

double WmTextView::LineHeight() { return WmTextLineHeight(); }

void WmTextView::ClampSelection() {
  // The program may have set the text or the selection meanwhile.
  selectionStart = std::min(selectionStart, text.size());
  selectionLength = std::min(selectionLength, text.size() - selectionStart);
  if (m_mark != selectionStart && m_mark != selectionStart + selectionLength) m_mark = selectionStart;
}

WmRect WmTextView::CaretRect() const {
  const size_t caret = m_mark == selectionStart ? selectionStart + selectionLength : selectionStart;
  const size_t at = std::min(caret, text.size());
  return WmRect{std::floor(XOf(text, at)), kInset + LineOf(text, at) * LineHeight(), 1, LineHeight()};
}

void WmTextView::ScrollCaretIntoView() {
  WmScrollView* scroll = EnclosingScroll(this);
  if (!scroll) return;
  // Grow to hold every line (never below the visible height).
  const int lines = LineOf(text, text.size()) + 1;
  const double needed = std::max(scroll->clip()->frame().height, 2 * kInset + lines * LineHeight());
  const WmRect f = frame();
  if (needed != f.height) SetFrame(WmRect{f.x, f.y, f.width, needed});
  const WmRect caret = CaretRect();
  WmScrollRectToVisible(scroll, WmRect{0, caret.y - kInset, 1, caret.height + 2 * kInset});
}

void WmTextView::MoveCaret(size_t to, bool extend) {
  if (extend) {
    selectionStart = std::min(m_mark, to);
    selectionLength = std::max(m_mark, to) - selectionStart;
  } else {
    selectionStart = to;
    selectionLength = 0;
    m_mark = to;
  }
  SetNeedsDisplay(true);
  ScrollCaretIntoView();
}

void WmTextView::Insert(const std::string& with) {
  text.replace(selectionStart, selectionLength, with);
  selectionStart += with.size();
  selectionLength = 0;
  m_mark = selectionStart;
  m_changed = true;
  m_column = -1;
  SetNeedsDisplay(true);
  ScrollCaretIntoView();
}

void WmTextView::KeyEvent(const WmKeyEvent& event) {
  if (!event.down) return;
  ClampSelection();
  const bool shift = (event.modifiers & kWmShift) != 0;
  const size_t end = selectionStart + selectionLength;
  const size_t moving = m_mark == selectionStart ? end : selectionStart;
  const bool vertical = event.keyCode == kWmKeyUp || event.keyCode == kWmKeyDown;
  if (!vertical) m_column = -1;
  switch (event.keyCode) {
    case kWmKeyLeft:
      MoveCaret(!shift && selectionLength ? selectionStart : WmPreviousBoundary(text, moving), shift);
      return;
    case kWmKeyRight:
      MoveCaret(!shift && selectionLength ? end : WmNextBoundary(text, moving), shift);
      return;
    case kWmKeyUp:
    case kWmKeyDown: {
      if (m_column < 0) m_column = XOf(text, moving);
      const int line = LineOf(text, moving) + (event.keyCode == kWmKeyUp ? -1 : 1);
      const int last = LineOf(text, text.size());
      size_t to;
      if (line < 0)
        to = 0;
      else if (line > last)
        to = text.size();
      else
        to = NearestOnLine(text, StartOfLine(text, line), LineEnd(text, StartOfLine(text, line)), m_column);
      const double column = m_column;
      MoveCaret(to, shift);
      m_column = column;
      return;
    }
    case kWmKeyHome:
      MoveCaret(LineStart(text, moving), shift);
      return;
    case kWmKeyEnd:
      MoveCaret(LineEnd(text, moving), shift);
      return;
    default:
      break;
  }
  if (!editable) {
    WmView::KeyEvent(event);
    return;
  }
  switch (event.keyCode) {
    case kWmKeyReturn:
    case kWmKeyEnter:
      Insert("\n");
      return;
    case kWmKeyBackspace:
    case kWmKeyDelete:
      if (WmSelectForErase(text, &selectionStart, &selectionLength, event.keyCode == kWmKeyBackspace))
        Insert(std::string());
      return;
    default:
      break;
  }
  const std::string typed = WmTypedText(event);
  if (typed.empty()) {
    WmView::KeyEvent(event);  // Tab, Escape, shortcuts: on to the superview
    return;
  }
  Insert(typed);
}

size_t WmTextView::IndexAtPoint(WmPoint p) const {
  const int last = LineOf(text, text.size());
  const int line = std::max(0, std::min(last, static_cast<int>(std::floor((p.y - kInset) / LineHeight()))));
  const size_t start = StartOfLine(text, line);
  return NearestOnLine(text, start, LineEnd(text, start), p.x);
}

void WmTextView::MouseEvent(const WmMouseEvent& event) {
  if (event.kind == kWmScrollWheel) {
    WmScrollView* scroll = EnclosingScroll(this);
    if (!scroll) return;
    const WmRect visible = WmDocumentVisibleRect(scroll);
    WmScrollToPoint(scroll, WmPoint{visible.x, visible.y - event.deltaY * kWheelLines * LineHeight()});
    return;
  }
  if (event.kind != kWmLeftDown && event.kind != kWmLeftDragged) return;
  WmWindow* window = this->window();
  if (event.kind == kWmLeftDown && window && window->firstResponder() != this)
    window->MakeFirstResponder(this);
  ClampSelection();
  const size_t at = IndexAtPoint(ConvertFrom(event.location, nullptr));
  m_column = -1;
  MoveCaret(at, event.kind == kWmLeftDragged || (event.modifiers & kWmShift));
}

void WmTextView::DidResignFirstResponder() {
  const bool changed = m_changed;
  m_changed = false;
  SetNeedsDisplay(true);  // the caret goes
  if (changed && textDidEndEditing) textDidEndEditing(this);
}

void WmTextView::Draw(const PaintTarget& t, const WmRect&) {
  ClampSelection();
  const WmRect f = bounds();
  WmFillRect(t, f, WmColor{1, 1, 1, 1});
  const double line = LineHeight();
  // The selection, line by line.
  if (selectionLength) {
    const size_t from = selectionStart, to = selectionStart + selectionLength;
    for (size_t start = LineStart(text, from); start <= to;) {
      const size_t lineEnd = LineEnd(text, start);
      const size_t a = std::max(from, start), b = std::min(to, lineEnd);
      const double x0 = XOf(text, a), x1 = b < to ? f.width : XOf(text, b);
      const double y = kInset + LineOf(text, start) * line;
      if (x1 > x0) WmFillRect(t, WmRect{x0, y, x1 - x0, line}, WmColor{0.65f, 0.8f, 1.0f, 1});
      if (lineEnd >= text.size()) break;
      start = lineEnd + 1;
    }
  }
  WmSurfaceContext context(t);
  if (context.hdc) {
    SetTextColor(context.hdc, 0);
    SetBkMode(context.hdc, 0);
    int n = 0;
    for (size_t start = 0;; ++n) {
      const size_t lineEnd = LineEnd(text, start);
      const int top = t.originY + static_cast<int32_t>(kInset + n * line);
      if (top > t.clipB) break;
      if (lineEnd > start && top + line >= t.clipT) {
        RECT r{t.originX + static_cast<int32_t>(kInset), top,
               t.originX + static_cast<int32_t>(f.width) + 4096, top + static_cast<int32_t>(line)};
        WINL_DrawText(context.hdc, text.c_str() + start, static_cast<int>(lineEnd - start), &r,
                      DT_SINGLELINE | DT_NOPREFIX);
      }
      if (lineEnd >= text.size()) break;
      start = lineEnd + 1;
    }
  }
  WmWindow* window = this->window();
  if (!selectionLength && window && window->firstResponder() == this)
    WmFillRect(t, CaretRect(), WmColor{0, 0, 0, 1});
}
