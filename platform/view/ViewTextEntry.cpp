/*
 * Edits a one-line UTF-8 field. Key handles the editing, moving and ending keys itself and passes
 * typed text to Insert, which filters it, turns letters to capitals and tests the length limit
 * before Replace changes the text. Caret and anchor are byte offsets, and the selection lies
 * between them. TextLeft places the text in the field and keeps m_scroll so the caret stays in
 * view; Paint and ClickAt both go through it, so the drawn and the clicked positions agree.
 */
#include "platform/view/ViewTextEntry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "KIT/pix/pix-combine.h"
#include "KIT/pix/pix-rect.h"
#include "platform/view/ViewText.h"

namespace {

const int kMargin = 2;

}  // namespace

// The anchor at 0 and the caret at the end select the whole opening text, so the first typed key
// replaces it.
ViewTextEntry::ViewTextEntry(const ViewTextEntryRequest& request) : m_request(request), m_text(request.text) {
  m_anchor = 0;
  m_caret = static_cast<int>(m_text.size());
}

int ViewTextEntry::Length(const std::string& text) const {
  return m_request.lengthInBytes ? static_cast<int>(text.size())
                                 : ViewUtf8Count(text.c_str(), static_cast<int>(text.size()));
}

// Steps back one byte, then over UTF-8 continuation bytes (10xxxxxx) to the lead byte. For
// example, in "aé" (bytes 61 C3 A9) offset 3 goes to 1, and offset 0 stays 0.
int ViewTextEntry::PreviousBoundary(int offset) const {
  if (offset <= 0) return 0;
  --offset;
  while (offset > 0 && (static_cast<unsigned char>(m_text[static_cast<size_t>(offset)]) & 0xC0) == 0x80)
    --offset;
  return offset;
}

// Moves on by the length the lead byte announces, capped at the size so that a cut last character
// can't carry the offset past the end.
int ViewTextEntry::NextBoundary(int offset) const {
  const int size = static_cast<int>(m_text.size());
  if (offset >= size) return size;
  return std::min(size,
                  offset + ViewUtf8Length(static_cast<unsigned char>(m_text[static_cast<size_t>(offset)])));
}

// The caret lands after the inserted text with nothing selected; an empty with leaves it at start,
// as the delete keys need.
void ViewTextEntry::Replace(int start, int end, const std::string& with) {
  m_text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), with);
  m_caret = m_anchor = start + static_cast<int>(with.size());
}

// The whole addition is built first, so one refused character in multi-character text swallows the
// whole key and leaves the text unchanged.
ViewTextEntry::KeyResult ViewTextEntry::Insert(const char* typed) {
  std::string add;
  for (const char* p = typed; *p;) {
    const int n = ViewUtf8Length(static_cast<unsigned char>(*p));
    // A shorter strnlen means the string ends inside this character.
    if (static_cast<int>(strnlen(p, static_cast<size_t>(n))) < n) return kRefused;  // cut character
    // Control characters are no text.
    if (n == 1 && (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7f)) return kIgnored;
    const char c =
        n == 1 && m_request.capitals && *p >= 'a' && *p <= 'z' ? static_cast<char>(*p - 'a' + 'A') : *p;
    if (m_request.filtered && (n != 1 || m_request.allowed.find(c) == std::string::npos)) return kRefused;
    if (n == 1)
      add += c;
    else
      add.append(p, static_cast<size_t>(n));
    p += n;
  }
  if (add.empty()) return kIgnored;
  // The limit is tested on the text the key would leave. For example, with maxLength 3 and "abc"
  // all selected, typing x leaves "x", of length 1, so the key is taken.
  std::string result = m_text;
  result.replace(static_cast<size_t>(SelectionStart()),
                 static_cast<size_t>(SelectionEnd() - SelectionStart()), add);
  if (m_request.maxLength > 0 && Length(result) > m_request.maxLength) return kFull;
  Replace(SelectionStart(), SelectionEnd(), add);
  return kEdited;
}

ViewTextEntry::KeyResult ViewTextEntry::Key(ViewSpecialKey special, const char* text) {
  const bool selection = SelectionStart() != SelectionEnd();
  switch (special) {
    case kViewSpecialReturn:
    case kViewSpecialEnter:
    case kViewSpecialTab:
      return kCommit;
    case kViewSpecialBackspace:
      if (selection)
        Replace(SelectionStart(), SelectionEnd(), "");
      else if (m_caret > 0)
        Replace(PreviousBoundary(m_caret), m_caret, "");
      else
        return kIgnored;
      return kEdited;
    case kViewSpecialDelete:
      if (selection)
        Replace(SelectionStart(), SelectionEnd(), "");
      else if (m_caret < static_cast<int>(m_text.size()))
        Replace(m_caret, NextBoundary(m_caret), "");
      else
        return kIgnored;
      return kEdited;
    case kViewSpecialLeft:
      // With a selection, Left and Right only collapse it to its near or far edge.
      m_caret = m_anchor = selection ? SelectionStart() : PreviousBoundary(m_caret);
      return kEdited;
    case kViewSpecialRight:
      m_caret = m_anchor = selection ? SelectionEnd() : NextBoundary(m_caret);
      return kEdited;
    case kViewSpecialHome:
    case kViewSpecialUp:
      m_caret = m_anchor = 0;
      return kEdited;
    case kViewSpecialEnd:
    case kViewSpecialDown:
      m_caret = m_anchor = static_cast<int>(m_text.size());
      return kEdited;
    case kViewSpecialSpace:
      return Insert(" ");
    case kViewSpecialEscape:
      return kCancel;
    case kViewSpecialNone:
      break;
  }
  // kViewSpecialNone and any special key not listed above come here, and their text, if any, is
  // typed.
  return text && *text ? Insert(text) : kIgnored;
}

void ViewTextEntry::SelectAll() {
  m_anchor = 0;
  m_caret = static_cast<int>(m_text.size());
}

// When the text fits, the scroll is reset and align places the text. For example, in a field 100
// wide, room is 96, so text 40 wide and centred starts at 2 + (96 - 40) / 2 = 30.
int ViewTextEntry::TextLeft(const ViewFont& font, int fieldWidth) {
  int width = 0, height = 0;
  font.Measure(m_text.c_str(), static_cast<int>(m_text.size()), &width, &height);
  const int room = fieldWidth - 2 * kMargin;
  if (width <= room) {
    m_scroll = 0;
    if (m_request.align == 1) return kMargin + (room - width) / 2;
    if (m_request.align == 2) return kMargin + room - width;
    return kMargin;
  }
  // Longer than the field: scrolled just far enough to show the caret.
  int caretX = 0;
  font.Measure(m_text.c_str(), m_caret, &caretX, &height);
  // Keeps caretX - m_scroll within 0 to room - 1. The clamp lets at most one pixel past the text's
  // end show, for the caret. For example, with room 96, width 200 and the caret at 150, m_scroll
  // becomes 55.
  if (caretX - m_scroll > room - 1) m_scroll = caretX - room + 1;
  if (caretX - m_scroll < 0) m_scroll = caretX;
  m_scroll = std::max(0, std::min(m_scroll, width - room + 1));
  return kMargin - m_scroll;
}

void ViewTextEntry::ClickAt(int x, const ViewFont& font) {
  const int left = TextLeft(font, m_request.rect.W());
  int best = 0, bestDistance = -1;
  // Tries every boundary, the end of the text included. A tie keeps the earlier offset, because
  // only a strictly smaller distance replaces the best.
  for (int offset = 0;; offset = NextBoundary(offset)) {
    int w = 0, h = 0;
    font.Measure(m_text.c_str(), offset, &w, &h);
    const int distance = std::abs(left + w - x);
    if (bestDistance < 0 || distance < bestDistance) best = offset, bestDistance = distance;
    if (offset >= static_cast<int>(m_text.size())) break;
  }
  m_caret = m_anchor = best;
}

void ViewTextEntry::Paint(PIX_IBitmap* bm, const ViewFont& font) {
  const int w = m_request.rect.W(), h = m_request.rect.H();
  bm->resize(w, h);
  PIX_FillRect(bm, 0, 0, w, h, m_request.background, 1.0f, PIX_BLIT_COPY);
  const int left = TextLeft(font, w);
  const int top = (h - font.LineHeight()) / 2;
  int start = 0, end = 0, caret = 0, unused = 0;
  // The widths of the prefixes up to the selection's edges and the caret give their pixel
  // positions.
  font.Measure(m_text.c_str(), SelectionStart(), &start, &unused);
  font.Measure(m_text.c_str(), SelectionEnd(), &end, &unused);
  font.Measure(m_text.c_str(), m_caret, &caret, &unused);
  if (end > start)
    PIX_FillRect(bm, left + start, 1, end - start, h - 2, m_request.selection, 1.0f, PIX_BLIT_COPY);
  const RECT clip{0, 0, w, h};
  font.Draw(bm, m_text.c_str(), static_cast<int>(m_text.size()), left, top, clip, m_request.foreground);
  // The caret is drawn only when nothing is selected.
  if (end == start)
    PIX_FillRect(bm, left + caret, 2, 1, std::max(1, h - 4), m_request.foreground, 1.0f, PIX_BLIT_COPY);
}
