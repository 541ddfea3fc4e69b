// Typing into text fields and editable combo boxes: the field editor that
// a press on such a control puts into it, its keys and mouse, its drawing,
// and the ends of editing (Return, Tab, another view taking the keyboard,
// a press elsewhere in the window).
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "KIT/winl/winl-font.h"
#include "KIT/winl/winl-gdi.h"
#include "platform/window/WindowControls.h"
#include "platform/window/WindowModel.h"
#include "platform/window/WindowText.h"

namespace {

// Pixels between the editor's left edge and its text.
const double kInset = 2;

// Short local names for the shared helpers defined further down; the boundary helpers step over a
// whole UTF-8 character, or a CR LF pair, at a time.
size_t PreviousBoundary(const std::string& s, size_t i) { return WmPreviousBoundary(s, i); }
size_t NextBoundary(const std::string& s, size_t i) { return WmNextBoundary(s, i); }
double Width(const std::string& text) { return WmTextWidth(text); }

// What the editor shows for text: the text, or one bullet per character.
std::string Shown(const std::string& text, bool bullets) {
  if (!bullets) return text;
  std::string out;
  // One bullet per character rather than per byte, because NextBoundary skips a whole UTF-8
  // sequence: a two-byte character gives a single bullet, so the width measured for the bullets
  // matches what the user sees.
  for (size_t i = 0; i < text.size(); i = NextBoundary(text, i)) out += "\xE2\x80\xA2";
  return out;
}

// Depth first, the views of a window's tree in order.
void Collect(WmView* view, std::vector<WmView*>* out) {
  // A view is pushed before its subviews, so the list follows the tree from the content view
  // downward, and that order is the order Tab moves through.
  out->push_back(view);
  for (WmView* sub : view->subviews()) Collect(sub, out);
}

// A view Tab stops at: an editable text field, or a text of several lines
// typed into (not a field editor), shown.
bool TakesTab(WmView* view) {
  if (view->IsHiddenOrHasHiddenAncestor()) return false;
  // A text field is a stop only while it is both editable and enabled; a field that fails the test
  // returns here and never reaches the text view check.
  if (auto* field = dynamic_cast<WmTextField*>(view)) return field->editable && field->IsEnabled();
  auto* text = dynamic_cast<WmTextView*>(view);
  // A field editor is itself a WmTextView, so it is left out explicitly; otherwise Tab would stop
  // on the editor inside the field being edited instead of on the field.
  return text && text->editable && !dynamic_cast<WmFieldEditor*>(view);
}

}  // namespace

// ---- The field editor ---------------------------------------------------------------------

WmFieldEditor::WmFieldEditor(const WmRect& frame, WmTextEditingClient* client)
    : WmTextView(frame), m_client(client) {
  SetFlipped(true);
}

WmFieldEditor* WmCurrentFieldEditor(const WmWindow* window) {
  // No separate record of the editor is kept: the window's editor is whatever its first responder
  // is, when that is a field editor.
  return window ? dynamic_cast<WmFieldEditor*>(window->firstResponder()) : nullptr;
}

WmFieldEditor* WmFieldEditor::Begin(WmTextEditingClient* client) {
  WmView* control = client ? client->EditedView() : nullptr;
  WmWindow* window = control ? control->window() : nullptr;
  if (!window) return nullptr;
  if (WmFieldEditor* current = WmCurrentFieldEditor(window)) {
    // A second press in the field already being edited keeps the same editor, with its text and
    // selection.
    if (current->m_client == client) return current;
    // Ending another client's editing runs that client's EditingDidEnd, which may remove this
    // control or move it to another window, so the control is checked again before going on.
    current->End(WmTextEditingClient::kEndedElsewhere);
    if (!WmIsLive(control) || control->window() != window) return nullptr;
  }
  // The editor sits in a flipped clip view placed at the client's editing frame inside the
  // control, so text scrolled sideways is cut at that frame; End removes the clip view together
  // with the editor.
  const WmRect area = client->EditingFrame();
  auto* clip = new WmClipView(area);
  clip->SetFlipped(true);
  auto* editor = new WmFieldEditor(WmRect{0, 0, area.width, area.height}, client);
  clip->AddSubview(editor);
  control->AddSubview(clip);
  editor->text = client->EditedText();
  editor->selectionStart = 0;
  // Editing starts with the whole text selected and the anchor at 0, so the caret and the moving
  // end are at the end of the text.
  editor->selectionLength = editor->text.size();
  editor->m_anchor = 0;
  window->MakeFirstResponder(editor);
  return editor;
}

void WmFieldEditor::End(WmTextEditingClient::EndReason reason) {
  // MakeFirstResponder(nullptr) and the client's callback can both lead back into End; the flag
  // makes every call after the first do nothing.
  if (m_ending) return;
  m_ending = true;
  WmWindow* window = this->window();
  // The window takes the keyboard back first, so that whatever the client
  // does next (another editor, a focus change) starts from a plain state.
  if (window && window->firstResponder() == this) window->MakeFirstResponder(nullptr);
  WmView* clip = superview();
  WmTextEditingClient* client = m_client;
  WmView* control = client->EditedView();
  if (clip) clip->RemoveFromSuperview();
  // The client is told only while its control is still live; the clip view has already been
  // removed either way.
  if (WmIsLive(control)) {
    control->SetNeedsDisplay(true);
    client->EditingDidEnd(reason);
  }
}

void WmFieldEditor::Replace(const std::string& with) {
  // Normalize must have kept the selection inside the text. Example: "abc" with start 1 and length
  // 1, replaced with "XY", becomes "aXYc" with the caret at 3.
  text.replace(selectionStart, selectionLength, with);
  selectionStart += with.size();
  selectionLength = 0;
  m_anchor = selectionStart;
  Changed();
}

void WmFieldEditor::Changed() {
  SetNeedsDisplay(true);
  // The whole text is written back to the client on every change, before the control is redrawn
  // and told, so its callback already reads the new text.
  m_client->EditedText() = text;
  WmView* control = m_client->EditedView();
  control->SetNeedsDisplay(true);
  m_client->EditedTextDidChange();
}

void WmFieldEditor::Normalize() {
  // The program may have set the text or the selection meanwhile.
  selectionStart = std::min(selectionStart, text.size());
  // Example: text "ab" with start 5 and length 3 becomes start 2 and length 0.
  selectionLength = std::min(selectionLength, text.size() - selectionStart);
  // The anchor must be one end of the selection; when an outside change breaks that, it falls back
  // to the start.
  if (m_anchor != selectionStart && m_anchor != selectionStart + selectionLength) m_anchor = selectionStart;
}

void WmFieldEditor::KeyEvent(const WmKeyEvent& event) {
  if (!event.down) return;
  Normalize();
  const bool shift = (event.modifiers & kWmShift) != 0;
  const size_t caret = selectionStart + selectionLength;
  // The moving end of the selection, for keys that move it.
  const size_t moving = m_anchor == selectionStart ? caret : selectionStart;
  auto moveTo = [&](size_t to) {
    if (shift) {
      // With Shift the selection spans the anchor and the target in either order: anchor 4 and
      // target 2 give start 2 and length 2.
      selectionStart = std::min(m_anchor, to);
      selectionLength = std::max(m_anchor, to) - selectionStart;
    } else {
      selectionStart = to;
      selectionLength = 0;
      m_anchor = to;
    }
    SetNeedsDisplay(true);
  };
  switch (event.keyCode) {
    case kWmKeyReturn:
    case kWmKeyEnter:
      End(WmTextEditingClient::kEndedByReturn);
      return;
    case kWmKeyTab: {
      WmView* control = m_client->EditedView();
      End(WmTextEditingClient::kEndedByTab);
      // Ending the editing may have let the client destroy the control, and it is then no starting
      // point for the next view.
      if (!WmIsLive(control)) return;
      if (WmView* next = WmNextKeyView(control, shift)) WmGiveKeyboardTo(next);
      return;
    }
    case kWmKeyBackspace:
    case kWmKeyDelete:
      // An empty selection is widened to one character; the call returns false for Backspace at
      // position 0 or Delete at the end, and nothing changes.
      if (WmSelectForErase(text, &selectionStart, &selectionLength, event.keyCode == kWmKeyBackspace))
        Replace(std::string());
      return;
    case kWmKeyLeft:
      // Without Shift, Left only collapses an existing selection to its start; it does not also
      // move one character.
      if (!shift && selectionLength)
        moveTo(selectionStart);
      else
        moveTo(PreviousBoundary(text, moving));
      return;
    case kWmKeyRight:
      if (!shift && selectionLength)
        moveTo(caret);
      else
        moveTo(NextBoundary(text, moving));
      return;
    case kWmKeyHome:
      moveTo(0);
      return;
    case kWmKeyEnd:
      moveTo(text.size());
      return;
    default:
      break;
  }
  // Characters typed without Control or Command.
  const std::string typed = WmTypedText(event);
  if (typed.empty()) {
    WmView::KeyEvent(event);  // not a key for the editor: on to the control
    return;
  }
  Replace(typed);
}

size_t WmFieldEditor::IndexAt(double x) const {
  const std::string& t = text;
  size_t best = 0;
  double bestDistance = std::fabs(OffsetOf(0) - x);
  // The distance to every character boundary is measured and the nearest one wins; on a tie the
  // earlier index stays, because only a strictly smaller distance replaces it.
  for (size_t i = NextBoundary(t, 0); i <= t.size(); i = NextBoundary(t, i)) {
    const double d = std::fabs(OffsetOf(i) - x);
    if (d < bestDistance) best = i, bestDistance = d;
    // At the end of the text NextBoundary returns the size again, so without this break the loop
    // would never stop.
    if (i == t.size()) break;
  }
  return best;
}

double WmFieldEditor::OffsetOf(size_t index) const {
  // Measured on the shown string, so bullets count in a password field; the inset is added and the
  // sideways scroll is subtracted.
  return kInset - m_scroll + Width(Shown(text.substr(0, index), m_client->ShowsBullets()));
}

void WmFieldEditor::MouseEvent(const WmMouseEvent& event) {
  if (event.kind != kWmLeftDown && event.kind != kWmLeftDragged) return;
  Normalize();
  // Converting from nullptr takes the event's location into the editor's own coordinates.
  WmPoint p = ConvertFrom(event.location, nullptr);
  const size_t at = IndexAt(p.x);
  // A plain press sets the anchor; a Shift press or a drag extends the selection from the existing
  // anchor.
  if (event.kind == kWmLeftDown && !(event.modifiers & kWmShift)) m_anchor = at;
  selectionStart = std::min(m_anchor, at);
  selectionLength = std::max(m_anchor, at) - selectionStart;
  SetNeedsDisplay(true);
}

void WmFieldEditor::Draw(const PaintTarget& t, const WmRect&) {
  Normalize();
  const WmRect f = bounds();
  WmFillRect(t, f, WmColor{1, 1, 1, 1});
  // Keep the caret in view: scroll the line as little as needed.
  const bool bullets = m_client->ShowsBullets();
  const double caretWidth = Width(Shown(text.substr(0, selectionStart + selectionLength), bullets));
  // Example: a 100-pixel-wide editor leaves 96 pixels for text; with the caret at 150 and no
  // scroll, the scroll becomes 54, which puts the caret at the right edge. A later caret at 30
  // then gives 30 - 54 < 0, and the scroll becomes 30.
  if (caretWidth - m_scroll > f.width - 2 * kInset) m_scroll = caretWidth - (f.width - 2 * kInset);
  if (caretWidth - m_scroll < 0) m_scroll = caretWidth;
  if (selectionLength) {
    const double from = OffsetOf(selectionStart), to = OffsetOf(selectionStart + selectionLength);
    // The selection band leaves 2 pixels at the top and at the bottom.
    WmFillRect(t, WmRect{from, 2, to - from, f.height - 4}, WmColor{0.65f, 0.8f, 1.0f, 1});
  }
  const std::string shown = Shown(text, bullets);
  if (!shown.empty()) {
    WmSurfaceContext context(t);
    if (context.hdc) {
      SetTextColor(context.hdc, 0);
      SetBkMode(context.hdc, 0);
      // The text starts at the same scrolled left edge that OffsetOf uses, so the characters line
      // up with the selection and the caret.
      RECT r{t.originX + static_cast<int32_t>(std::floor(kInset - m_scroll)), t.originY,
             t.originX + static_cast<int32_t>(f.width) + 4096, t.originY + static_cast<int32_t>(f.height)};
      WINL_DrawText(context.hdc, shown.c_str(), static_cast<int>(shown.size()), &r,
                    DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
  }
  if (!selectionLength) {
    // The caret is a 1-pixel line drawn only when nothing is selected, floored onto a whole pixel.
    const double x = std::floor(OffsetOf(selectionStart));
    WmFillRect(t, WmRect{x, 3, 1, f.height - 6}, WmColor{0, 0, 0, 1});
  }
}

// ---- Text fields ------------------------------------------------------------------------------

WmFieldEditor* WmTextEditingClient::CurrentEditor() {
  WmFieldEditor* editor = WmCurrentFieldEditor(EditedView()->window());
  // Another client's editor in the same window does not count as this client's.
  return editor && editor->client() == this ? editor : nullptr;
}

WmRect WmTextField::EditingFrame() const {
  const WmRect b = bounds();
  const double border = bordered ? 1 : 0;
  // A border of 1 pixel on each side when bordered, with sizes clamped at 0 for a control narrower
  // or lower than 2 pixels.
  return WmRect{border, border, std::max(0.0, b.width - 2 * border), std::max(0.0, b.height - 2 * border)};
}

void WmTextField::MouseEvent(const WmMouseEvent& event) {
  if (!IsEnabled()) return;
  if (editable) {
    if (event.kind != kWmLeftDown) return;
    if (WmFieldEditor* editor = WmFieldEditor::Begin(this)) {
      // A double or triple click leaves the whole text selected, as Begin set it; a single press
      // places the caret under the pointer.
      if (!(event.clickCount >= 2)) editor->MouseEvent(event);  // the caret where the press was
    }
    return;
  }
  // A label: clicks act when it has an action, else they belong to the
  // view beneath. A read-only field keeps its clicks.
  if (selectable) return;
  if (!action) {
    WmControl::MouseEvent(event);
    return;
  }
  // The action runs on button release, not on the press.
  if (event.kind == kWmLeftUp) action(this);
}

void WmTextField::EditedTextDidChange() {
  if (textDidChange) textDidChange(this);
}

void WmTextField::EditingDidEnd(EndReason reason) {
  // Only Return or Enter runs the action; ending by Tab or elsewhere does not.
  if (reason == kEndedByReturn && action) action(this);
}

// ---- Combo boxes --------------------------------------------------------------------------------

WmRect WmPopup::EditingFrame() const {
  const WmRect b = bounds();
  // The arrow's width is left out on the right, so typed text never runs under the arrow.
  return WmRect{1, 1, std::max(0.0, b.width - ArrowWidth() - 2), std::max(0.0, b.height - 2)};
}

void WmPopup::EditedTextDidChange() {
  if (textDidChange) textDidChange(this);
}

void WmPopup::EditingDidEnd(EndReason reason) {
  if (reason == kEndedByReturn && action) action(this);
}

// ---- Shared with the text view --------------------------------------------------------------

WmView* WmNextKeyView(WmView* from, bool backwards) {
  WmWindow* window = from->window();
  if (!window || !window->contentView()) return nullptr;
  std::vector<WmView*> views, stops;
  Collect(window->contentView(), &views);
  for (WmView* view : views)
    if (TakesTab(view)) stops.push_back(view);
  const auto at = std::find(stops.begin(), stops.end(), from);
  // Returns no view when there are no stops, or when the only stop is the starting view.
  if (stops.empty() || (stops.size() == 1 && at != stops.end())) return nullptr;
  // Starting from a view that is not a stop goes to the first stop, or to the last one when going
  // backwards.
  if (at == stops.end()) return backwards ? stops.back() : stops.front();
  const size_t i = static_cast<size_t>(at - stops.begin());
  // Wraps around: going backwards from index 0 with 3 stops gives (0 + 3 - 1) % 3 = 2, the last
  // stop.
  return stops[backwards ? (i + stops.size() - 1) % stops.size() : (i + 1) % stops.size()];
}

void WmGiveKeyboardTo(WmView* view) {
  if (auto* field = dynamic_cast<WmTextField*>(view)) {
    // A text field gets a field editor through Begin; any other view simply becomes the first
    // responder.
    WmFieldEditor::Begin(field);
  } else if (WmWindow* window = view->window()) {
    window->MakeFirstResponder(view);
    view->SetNeedsDisplay(true);  // the caret shows
  }
}

namespace {
// UTF-8 continuation bytes have the bit pattern 10xxxxxx.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t g_measurements = 0;

// The extent of text drawn on one line in the default font.
RECT Measure(const std::string& text) {
  ++g_measurements;
  RECT r{0, 0, 0, 0};
  // A 1-by-1 memory context is created only for measuring and deleted afterwards; if it cannot be
  // created, the empty rectangle gives a width of 0.
  HDC hdc = WINL_CreateMemContext(nullptr, 1, 1);
  if (!hdc) return r;
  WINL_DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &r,
                DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  WINL_DeleteGfxContext(hdc);
  return r;
}
}  // namespace

// A CR LF line break counts as one character: nothing goes between them.
size_t WmPreviousBoundary(const std::string& s, size_t i) {
  if (i == 0) return 0;
  // The bound i <= s.size() keeps an index past the end from reading beyond the string.
  if (i >= 2 && i <= s.size() && s[i - 1] == '\n' && s[i - 2] == '\r') return i - 2;
  --i;
  while (i > 0 && IsContinuation(s[i])) --i;
  return i;
}

size_t WmNextBoundary(const std::string& s, size_t i) {
  if (i >= s.size()) return s.size();
  if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') return i + 2;
  ++i;
  while (i < s.size() && IsContinuation(s[i])) ++i;
  return i;
}

size_t WmLineBreakAt(const std::string& text, size_t i) {
  // Returns the length of the line break at i: 0 for none, 1 for a lone LF or CR, 2 for CR LF.
  if (i >= text.size()) return 0;
  if (text[i] == '\n') return 1;
  if (text[i] != '\r') return 0;
  return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
}

std::string WmEncodeTyped(char32_t c) {
  std::string out;
  // Control characters, DEL, surrogate values and values beyond the Unicode range give an empty
  // string. Example: 0xE9 encodes as 0xC3 0xA9.
  if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string WmTypedText(const WmKeyEvent& event) {
  std::string typed;
  // With Control or Command held nothing counts as typed, so shortcuts go on to other views.
  if (!(event.modifiers & (kWmControl | kWmCommand)))
    for (char32_t c : event.characters) typed += WmEncodeTyped(c);
  return typed;
}

bool WmSelectForErase(const std::string& text, size_t* start, size_t* length, bool backwards) {
  // A selection that already exists is erased exactly as it is.
  if (*length) return true;
  if (backwards) {
    if (*start == 0) return false;
    const size_t from = WmPreviousBoundary(text, *start);
    *length = *start - from;
    *start = from;
    return true;
  }
  if (*start >= text.size()) return false;
  *length = WmNextBoundary(text, *start) - *start;
  return true;
}

double WmTextWidth(const std::string& text) {
  if (text.empty()) return 0;
  const RECT r = Measure(text);
  return r.right - r.left;
}

double WmCharacterWidth(const std::string& text, size_t i) {
  // ASCII by its byte; other characters by their bytes.
  static double ascii[128];
  static bool asciiKnown[128];
  static std::unordered_map<std::string, double> others;
  if (i >= text.size()) return 0;
  const auto byte = static_cast<unsigned char>(text[i]);
  if (byte < 128) {
    if (!asciiKnown[byte]) {
      ascii[byte] = WmTextWidth(std::string(1, static_cast<char>(byte)));
      asciiKnown[byte] = true;
    }
    return ascii[byte];
  }
  std::string character = text.substr(i, WmNextBoundary(text, i) - i);
  auto found = others.find(character);
  if (found != others.end()) return found->second;
  const double width = WmTextWidth(character);
  others.emplace(std::move(character), width);
  return width;
}

size_t WmTextMeasurements() { return g_measurements; }

double WmTextLineHeight() {
  // Measured once, on first use; 14 is used when the measurement gives no height.
  static const double height = [] {
    const RECT r = Measure("Ag");
    return r.bottom - r.top > 0 ? static_cast<double>(r.bottom - r.top) : 14.0;
  }();
  return height;
}
