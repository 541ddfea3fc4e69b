// Typing into a text of several lines: its lines as shown (wrapped to the
// view's width), its keys, the caret and selection under the mouse, the
// wheel, growing and scrolling inside a scroll view, its drawing, and the
// end of an editing when it gives the keyboard up.
#include <algorithm>
#include <cmath>
#include <cstring>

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

WmScrollView* EnclosingScroll(const WmView* view) {
  WmView* clip = view->superview();
  return clip && dynamic_cast<WmClipView*>(clip) ? dynamic_cast<WmScrollView*>(clip->superview()) : nullptr;
}

}  // namespace

WmTextView::WmTextView(const WmRect& frame) : WmView(frame) { SetFlipped(true); }

double WmTextView::LineHeight() { return WmTextLineHeight(); }

void WmTextView::ClampSelection() {
  // The program may have set the text or the selection meanwhile; neither
  // end goes between the CR and the LF of a line break.
  auto whole = [&](size_t i) {
    return i > 0 && i < text.size() && text[i - 1] == '\r' && text[i] == '\n' ? i - 1 : i;
  };
  selectionStart = std::min(selectionStart, text.size());
  selectionLength = std::min(selectionLength, text.size() - selectionStart);
  const size_t end = whole(selectionStart + selectionLength);
  selectionStart = whole(selectionStart);
  selectionLength = end - selectionStart;
  if (m_mark != selectionStart && m_mark != selectionStart + selectionLength) m_mark = selectionStart;
}

const std::vector<WmTextView::ShownLine>& WmTextView::ShownLines() const {
  const double width = frame().width - 2 * kInset;
  if (m_shownWidth == width && !m_shown.empty() && m_shownText == text) return m_shown;
  std::vector<ShownLine> rows;
  size_t start = 0, firstOld = 0, oldEnd = 0, newEnd = 0;
  long long added = 0;
  if (m_shownWidth == width && !m_shown.empty()) {
    // The change: what the old and the new text share at both ends.
    const std::string& old = m_shownText;
    const size_t shorter = std::min(old.size(), text.size());
    // Compared a block at a time, then byte by byte.
    const size_t kBlock = 256;
    size_t prefix = 0, suffix = 0;
    while (prefix + kBlock <= shorter && memcmp(old.data() + prefix, text.data() + prefix, kBlock) == 0)
      prefix += kBlock;
    while (prefix < shorter && old[prefix] == text[prefix]) ++prefix;
    while (suffix + kBlock <= shorter - prefix &&
           memcmp(old.data() + old.size() - suffix - kBlock, text.data() + text.size() - suffix - kBlock,
                  kBlock) == 0)
      suffix += kBlock;
    while (suffix < shorter - prefix && old[old.size() - 1 - suffix] == text[text.size() - 1 - suffix])
      ++suffix;
    oldEnd = old.size() - suffix;
    newEnd = text.size() - suffix;
    added = static_cast<long long>(text.size()) - static_cast<long long>(old.size());
    // From the row before the one the change starts in: where that row
    // ends depends on what follows it.
    size_t row = static_cast<size_t>(
                     std::upper_bound(m_shown.begin() + 1, m_shown.end(), prefix,
                                      [](size_t at, const ShownLine& line) { return at < line.start; }) -
                     m_shown.begin()) -
                 1;
    if (row > 0) --row;
    rows.assign(m_shown.begin(), m_shown.begin() + static_cast<long>(row));
    start = m_shown[row].start;
    firstOld = row;
  } else {
    oldEnd = newEnd = 0;
    firstOld = m_shown.size();  // nothing to take over
  }
  size_t lineEnd = std::string::npos;  // of the line start is in
  for (size_t before = firstOld;;) {
    // Past the change, a row that starts where one did before goes on as
    // the old rows did.
    if (start >= newEnd) {
      while (before < m_shown.size() &&
             static_cast<long long>(m_shown[before].start) + added < static_cast<long long>(start))
        ++before;
      if (before < m_shown.size() && m_shown[before].start >= oldEnd &&
          static_cast<long long>(m_shown[before].start) + added == static_cast<long long>(start)) {
        for (; before < m_shown.size(); ++before)
          rows.push_back(ShownLine{static_cast<size_t>(static_cast<long long>(m_shown[before].start) + added),
                                   static_cast<size_t>(static_cast<long long>(m_shown[before].end) + added),
                                   m_shown[before].wrapped});
        break;
      }
    }
    if (lineEnd == std::string::npos || lineEnd < start) {
      lineEnd = text.find_first_of("\r\n", start);
      if (lineEnd == std::string::npos) lineEnd = text.size();
    }
    const ShownLine shown = WrapRow(start, lineEnd, width);
    rows.push_back(shown);
    if (shown.wrapped) {
      start = shown.end;
    } else if (lineEnd < text.size()) {
      start = lineEnd + WmLineBreakAt(text, lineEnd);
      lineEnd = std::string::npos;
    } else {
      break;
    }
  }
  m_shown.swap(rows);
  m_shownText = text;
  m_shownWidth = width;
  return m_shown;
}

WmTextView::ShownLine WmTextView::WrapRow(size_t start, size_t lineEnd, double width) const {
  if (width <= 0) return ShownLine{start, lineEnd, false};
  // As many characters as fit (at least one), cut after the last blank
  // among them when there is one.
  double x = 0;
  size_t afterBlank = std::string::npos, i = start;
  while (i < lineEnd) {
    if (text[i] == ' ') afterBlank = i + 1;
    const size_t next = WmNextBoundary(text, i);
    x += WmCharacterWidth(text, i);
    if (x > width && i > start) break;
    i = next;
  }
  if (i >= lineEnd) return ShownLine{start, lineEnd, false};
  return ShownLine{start, afterBlank != std::string::npos ? afterBlank : i, true};
}

double WmTextView::WidthOf(size_t from, size_t to) const {
  double width = 0;
  for (size_t i = from; i < to && i < text.size(); i = WmNextBoundary(text, i))
    width += WmCharacterWidth(text, i);
  return width;
}

size_t WmTextView::ShownLineOf(size_t i) const {
  const std::vector<ShownLine>& lines = ShownLines();
  const auto after = std::upper_bound(lines.begin() + 1, lines.end(), i,
                                      [](size_t at, const ShownLine& line) { return at < line.start; });
  return static_cast<size_t>(after - lines.begin()) - 1;
}

size_t WmTextView::ShownLineEnd(const ShownLine& line) const {
  // The end of a wrapped line is the start of the next one: the caret
  // stays before the line's last character (its blank).
  return line.wrapped && line.end > line.start ? WmPreviousBoundary(text, line.end) : line.end;
}

double WmTextView::XOf(size_t i) const { return kInset + WidthOf(ShownLines()[ShownLineOf(i)].start, i); }

size_t WmTextView::NearestOn(const ShownLine& line, double x) const {
  const size_t end = ShownLineEnd(line);
  size_t best = line.start;
  double bestDistance = std::fabs(kInset - x), width = 0;
  for (size_t i = line.start; i < end; i = WmNextBoundary(text, i)) {
    width += WmCharacterWidth(text, i);
    const double d = std::fabs(kInset + width - x);
    if (d < bestDistance) best = WmNextBoundary(text, i), bestDistance = d;
  }
  return best;
}

WmRect WmTextView::CaretRect() const {
  const size_t caret = m_mark == selectionStart ? selectionStart + selectionLength : selectionStart;
  const size_t at = std::min(caret, text.size());
  return WmRect{std::floor(XOf(at)), kInset + static_cast<double>(ShownLineOf(at)) * LineHeight(), 1,
                LineHeight()};
}

void WmTextView::SizeToText() {
  WmScrollView* scroll = EnclosingScroll(this);
  if (!scroll) return;
  const double lines = static_cast<double>(ShownLines().size());
  const double needed = std::max(scroll->clip()->frame().height, 2 * kInset + lines * LineHeight());
  const WmRect f = frame();
  if (needed == f.height) return;
  SetFrame(WmRect{f.x, f.y, f.width, needed});
  const WmRect v = WmDocumentVisibleRect(scroll);
  WmScrollToPoint(scroll, WmPoint{v.x, v.y});  // within the new height
  scroll->SetNeedsDisplay(true);
}

void WmTextView::ScrollCaretIntoView() {
  WmScrollView* scroll = EnclosingScroll(this);
  if (!scroll) return;
  SizeToText();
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
      if (m_column < 0) m_column = XOf(moving);
      const std::vector<ShownLine>& lines = ShownLines();
      const size_t line = ShownLineOf(moving);
      size_t to;
      if (event.keyCode == kWmKeyUp)
        to = line == 0 ? 0 : NearestOn(lines[line - 1], m_column);
      else
        to = line + 1 >= lines.size() ? text.size() : NearestOn(lines[line + 1], m_column);
      const double column = m_column;
      MoveCaret(to, shift);
      m_column = column;
      return;
    }
    case kWmKeyHome:
      MoveCaret(ShownLines()[ShownLineOf(moving)].start, shift);
      return;
    case kWmKeyEnd:
      MoveCaret(ShownLineEnd(ShownLines()[ShownLineOf(moving)]), shift);
      return;
    case kWmKeyTab:
      // On to the next field (Shift: the one before); giving the keyboard
      // up ends the editing.
      if (WmView* next = WmNextKeyView(this, shift)) WmGiveKeyboardTo(next);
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
      // A line feed; after a lone carriage return, which a line feed would
      // join into one break, both.
      Insert(selectionStart > 0 && text[selectionStart - 1] == '\r' ? "\r\n" : "\n");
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
  const std::vector<ShownLine>& lines = ShownLines();
  const double row = std::floor((p.y - kInset) / LineHeight());
  const size_t line = row <= 0 ? 0 : std::min(lines.size() - 1, static_cast<size_t>(row));
  return NearestOn(lines[line], p.x);
}

void WmTextView::MouseEvent(const WmMouseEvent& event) {
  if (event.kind == kWmScrollWheel) {
    WmScrollView* scroll = EnclosingScroll(this);
    if (!scroll) return;
    SizeToText();  // the text may have been set since it was last shown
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
  const std::vector<ShownLine>& lines = ShownLines();
  // The selection, line by line.
  if (selectionLength) {
    const size_t from = selectionStart, to = selectionStart + selectionLength;
    for (size_t n = ShownLineOf(from); n < lines.size() && lines[n].start <= to; ++n) {
      const size_t a = std::max(from, lines[n].start), b = std::min(to, lines[n].end);
      auto x = [&](size_t i) { return kInset + WidthOf(lines[n].start, i); };
      const double x0 = x(a), x1 = b < to ? f.width : x(b);
      const double y = kInset + static_cast<double>(n) * line;
      if (x1 > x0) WmFillRect(t, WmRect{x0, y, x1 - x0, line}, WmColor{0.65f, 0.8f, 1.0f, 1});
    }
  }
  WmSurfaceContext context(t);
  if (context.hdc) {
    SetTextColor(context.hdc, 0);
    SetBkMode(context.hdc, 0);
    // From the first row the area to draw reaches.
    const double above = (t.clipT - t.originY - kInset) / line;
    for (size_t n = above > 1 ? static_cast<size_t>(above) - 1 : 0; n < lines.size(); ++n) {
      const int top = t.originY + static_cast<int32_t>(kInset + static_cast<double>(n) * line);
      if (top > t.clipB) break;
      if (lines[n].end > lines[n].start && top + line >= t.clipT) {
        RECT r{t.originX + static_cast<int32_t>(kInset), top,
               t.originX + static_cast<int32_t>(f.width) + 4096, top + static_cast<int32_t>(line)};
        WINL_DrawText(context.hdc, text.c_str() + lines[n].start,
                      static_cast<int>(lines[n].end - lines[n].start), &r, DT_SINGLELINE | DT_NOPREFIX);
      }
    }
  }
  WmWindow* window = this->window();
  if (!selectionLength && window && window->firstResponder() == this)
    WmFillRect(t, CaretRect(), WmColor{0, 0, 0, 1});
}
