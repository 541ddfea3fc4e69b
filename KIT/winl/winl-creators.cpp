// Control creators: the layout state, the coordinate conversion with the
// automatic right-shift, the creators of the common controls, the general
// creator by class name and the custom creators.
#include "KIT/winl/winl-creators.h"

#include <string.h>
#include <strings.h>

#include <cmath>
#include <string>

#include "KIT/winl/winl-controls-view.h"
#include "KIT/winl/winl-controls.h"
#include "KIT/winl/winl-font.h"
#include "KIT/winl/winl-misc.h"
#include "KIT/winl/winl-wnd-input.h"

// Turns scaled dialog coordinates into view frames and builds the views that stand in for Win32
// controls, adding each to the owner view set by WINL_MakeSetCurParms. WINL_MakeSetCurParms must
// run first for each dialog: it fixes the offsets, scales, owner view and owner height that every
// later WINL_MakeCoords call reads. With auto-right on, WINL_MakeCoords records each frame's right
// edge and vertical centre. Each creator then reports through UpdateGrowth how far its final frame
// passed that edge, and the next control that starts near that edge on the same row is shifted by
// that amount. WINL_MakeControl first offers the converted rectangle to every registered custom
// creator and then falls back to built-in class names; g_winl_want_nice_style picks the button
// bezel and minimum height.
int g_winl_want_nice_style = 1;

namespace {

// ---- Layout state (one per process, set per dialog) ----------------------------------------------
float m_transform[2][2] = {{0, 0}, {1, 1}};  // offsets, scales
// Height of the owner's bounds, used to count y from the bottom for an unflipped owner; 0 when
// there is no owner.
float m_parent_h = 100;
// Read only through Owner(), which ignores it once it is no longer live.
WmView* m_make_owner = nullptr;
// Enables the right-shift in WINL_MakeCoords, but only for calls that pass autoadjust.
bool m_doautoright = false;
// The centre starts at -100, so it lies outside any row whose top is non-negative and the first
// control of a dialog is never shifted.
float m_lastdoauto[2][2] = {{0, -100}, {0, 0}};  // last right edge, last centre, growth
// When set, buttons and labels are widened to fit their measured text.
bool m_sizetofits = false;

// A registered custom creator and its registration count; the list keeps registration order and
// WINL_MakeControl tries the nodes from the head.
struct CreatorNode {
  WINL_CustomControlCreator creator;
  int count;
  CreatorNode* next;
};
CreatorNode* m_ccprocs = nullptr;

// Named references to the cells of m_lastdoauto; callers write through them.
float& LastRight() { return m_lastdoauto[0][0]; }
float& LastCentre() { return m_lastdoauto[0][1]; }
float& Growth() { return m_lastdoauto[1][0]; }

// Adds 0.5 and truncates: 2.5 gives 3, and -1.7 gives -1 because the cast truncates toward zero.
int R(double v) { return static_cast<int>(v + 0.5); }

// Converts edges into origin and size; a RECT of 10,20,110,45 becomes x 10, y 20, width 100,
// height 25.
WmRect ToRect(const RECT& r) {
  return WmRect{static_cast<double>(r.left), static_cast<double>(r.top),
                static_cast<double>(r.right - r.left), static_cast<double>(r.bottom - r.top)};
}

// Null when no owner was set or the owner has been destroyed; creators then build views that are
// not attached to anything.
WmView* Owner() { return WmIsLive(m_make_owner) ? m_make_owner : nullptr; }

// After a creator has placed and sized its control.
void UpdateGrowth(WmView* control) {
  if (!m_doautoright || !control) return;
  // Final right edge minus the edge WINL_MakeCoords recorded, e.g. a control laid out to end at
  // 120 and fitted to end at 135 gives 15. The recorded edge is the unshifted one, so any shift
  // this control received is passed on to the next control as well.
  Growth() = static_cast<float>(control->frame().x + control->frame().width - LastRight());
}

void Attach(WmView* control, long style) {
  // The top style bit hides the view before it is added.
  if (style & 0x80000000L) control->SetHidden(true);
  if (WmView* owner = Owner()) owner->AddSubview(control);
}

// The font rule: the system font of 8 or 10 points below an x scale of 1.81.
float FontSize() {
  const float sx = m_transform[1][0];
  if (sx >= 1.81f) return 0;
  return sx < 1.0f ? 8.0f : 10.0f;
}

// The text rule: "&" drops and keeps the next character, for texts shorter
// than 1024 characters with an "&" within them.
std::string TextRule(const char* text) {
  if (!text) return std::string();
  const size_t length = strnlen(text, 1024);
  // Texts of 1024 or more characters, and texts with no '&', come back unchanged.
  if (length >= 1024 || !memchr(text, '&', length)) return text;
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    // '&&' yields one '&', and an '&' at the very end is dropped; e.g. "&Save && Exit&" gives
    // "Save & Exit".
    if (text[i] == '&' && i + 1 < length)
      ++i;
    else if (text[i] == '&')
      continue;
    out += text[i];
  }
  return out;
}

// The width of text in the default font, in pixels.
double TextWidth(const std::string& text) {
  if (text.empty()) return 0;
  // Measures in a throwaway 1x1 memory context, with DT_NOPREFIX so every '&' counts as a
  // character; returns 0 when no context can be made.
  HDC hdc = WINL_CreateMemContext(nullptr, 1, 1);
  if (!hdc) return 0;
  RECT r{0, 0, 0, 0};
  WINL_DrawText(hdc, text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  WINL_DeleteGfxContext(hdc);
  return r.right - r.left;
}

// Only the width changes, rounded up; the origin and height stay.
void SizeToFit(WmView* view, double width) {
  WmRect f = view->frame();
  f.width = std::ceil(width);
  view->SetFrame(f);
}

void CommandAction(WmControl* control) {
  // The owner is captured when the control is made, so clicks report to the dialog that was
  // current at creation, not to a later one.
  HWND owner = Owner();
  control->action = [owner](WmControl* sender) { WINL_OnWinlCommand(owner, sender); };
}

// A scroll view with the rectangle, its clip view flipped, holding document.
WmScrollView* MakeScroll(const WmRect& frame, WmView* document, bool horizontal) {
  auto* scroll = new WmScrollView(frame);
  scroll->clip()->SetFlipped(true);
  scroll->hasVerticalScroller = true;
  // The vertical scroller is always on; the horizontal one only when asked for.
  scroll->hasHorizontalScroller = horizontal;
  scroll->SetDocumentView(document);
  return scroll;
}

// A borderless text field that can't be edited or selected, used as a static label; the alignment
// value is stored unchanged.
Winl_vVivivI_textfield* MakeLabelField(const std::string& text, int id, const WmRect& frame, int alignment) {
  auto* label = new Winl_vVivivI_textfield(frame);
  label->editable = false;
  label->selectable = false;
  label->bordered = label->bezeled = label->drawsBackground = false;
  label->fontSize = FontSize();
  label->text = text;
  label->alignment = alignment;
  label->tag = id;
  return label;
}

// Builds a list view, or a list box for SysListView32_LB, inside a scroll view that takes the
// converted frame, while the table sits at the origin with the same size. The scroll view is what
// gets returned, attached and measured for growth.
HWND MakeListView(int id, const char* classname, long style, int x, int y, int w, int h) {
  const bool listBox = strcasecmp(classname, "SysListView32_LB") == 0;
  const WmRect frame = ToRect(WINL_MakeCoords(x, y, w, h, true, false));
  auto* lv = new Winl_vVivivI_listview(WmRect{0, 0, frame.width, frame.height});
  lv->setWinlStyle(style);
  lv->autoresizesColumns = false;
  lv->focusRing = false;
  lv->m_lbMode = listBox ? 1 : 0;
  if (listBox) {
    lv->hasHeader = false;
    lv->allowsMultipleSelection = (style & LBS_EXTENDEDSEL) != 0;
  } else {
    // A header appears only in report mode and only without the no-header flag.
    lv->hasHeader = (style & LVS_REPORT) && !(style & LVS_NOCOLUMNHEADER);
    lv->allowsMultipleSelection = !(style & LVS_SINGLESEL);
  }
  lv->allowsColumnReordering = false;
  lv->allowsEmptySelection = true;
  lv->tag = id;
  HWND owner = Owner();
  lv->target = owner;
  CommandAction(lv);
  lv->doubleAction = [owner](WmControl* sender) { WINL_OnControlDoubleClick(owner, sender); };
  WmScrollView* scroll = MakeScroll(frame, lv, !listBox);
  if (listBox) {
    LVCOLUMN column{};
    column.mask = LVCF_WIDTH;
    // The list box's single column is at least 300 pixels wide; e.g. a box 120 wide still gets a
    // 300-pixel column, while its horizontal scroller stays off.
    column.cx = static_cast<int>(std::ceil(std::max(300.0, frame.width)));
    column.pszText = const_cast<char*>("");
    ListView_InsertColumn(lv, 0, &column);
    // Owner-drawn list boxes replace the column's cell with one that is tied to this list view.
    if (style & LBS_OWNERDRAWFIXED) {
      auto* cell = new Winl_vVivivI_ODlistviewcell;
      cell->setOwnerControl(lv);
      lv->m_cols[0]->SetDataCell(cell);
    }
  }
  // Attached before Tile and ReloadData; growth is measured on the scroll view, because that is
  // the frame placed on the row.
  Attach(scroll, style);
  lv->Tile();
  lv->ReloadData();
  UpdateGrowth(scroll);
  return scroll;
}

// Builds a tree as an outline table with one non-editable, non-wrapping column at least 300 pixels
// wide, which also serves as the outline column, inside a scroll view with only a vertical
// scroller; the scroll view is returned.
HWND MakeTreeView(int id, long style, int x, int y, int w, int h) {
  const WmRect frame = ToRect(WINL_MakeCoords(x, y, w, h, true, false));
  auto* tv = new Winl_vVivivI_treeview(WmRect{0, 0, frame.width, frame.height});
  tv->style = style;
  tv->focusRing = false;
  tv->hasHeader = false;
  HWND owner = Owner();
  tv->target = owner;
  CommandAction(tv);
  tv->doubleAction = [owner](WmControl* sender) { WINL_OnControlDoubleClick(owner, sender); };
  tv->allowsColumnReordering = false;
  tv->allowsMultipleSelection = false;
  tv->allowsEmptySelection = true;
  tv->tag = id;
  auto* column = new WmTableColumn;
  column->editable = false;
  column->width = std::ceil(std::max(300.0, frame.width));
  auto* cell = new Winl_vVivivI_listviewcell;
  cell->wraps = false;
  column->SetDataCell(cell);
  tv->AddTableColumn(column);
  tv->outlineTableColumn = column;
  WmScrollView* scroll = MakeScroll(frame, tv, false);
  Attach(scroll, style);
  tv->Tile();
  tv->ReloadData();
  UpdateGrowth(scroll);
  return scroll;
}

HWND MakeButtonByStyle(const char* text, int id, long style, int x, int y, int w, int h) {
  // Three high style bits redirect to the group box, the default push button and the plain push
  // button, each passed on with its bit cleared.
  if (style & 0x20000000L) return WINL_MakeGroupBox(text, id, x, y, w, h, style & ~0x20000000L);
  if (style & 0x10000000L) return WINL_MakeButton(1, text, id, x, y, w, h, style & ~0x10000000L);
  if (style & 0x08000000L) return WINL_MakeButton(0, text, id, x, y, w, h, style & ~0x08000000L);
  auto* button = new Winl_vVivivI_button(ToRect(WINL_MakeCoords(x, y, w, h, true, false)));
  button->tag = id;
  // The low four bits choose the kind: 3 is a switch, 6 a switch with a mixed state, 9 a radio, 11
  // owner drawn; any other value keeps the button's initial kind.
  const int type = static_cast<int>(style & 0xF);
  if (type == 3) {
    button->kind = WmButton::kSwitch;
  } else if (type == 6) {
    button->kind = WmButton::kSwitch;
    button->allowsMixedState = true;
  } else if (type == 9) {
    button->kind = WmButton::kRadio;
    button->winlSetRadioFlags(1 | ((style & 0x20000L) ? 2 : 0));
  } else if (type == 11) {
    button->SetOwnerDrawnCell(new Winl_vVivivI_ODbuttoncell);
  }
  button->fontSize = FontSize();
  button->title = TextRule(text);
  CommandAction(button);
  if (style & 0x20) button->imagePosition = 3;
  Attach(button, style);
  // Owner-drawn buttons keep their size; others get the text width plus 24 for a push button or 20
  // otherwise, so text 60 wide gives 84 or 80.
  if (m_sizetofits && type != 11) {
    const double box = button->kind == WmButton::kPush ? 24 : 20;
    SizeToFit(button, TextWidth(button->title) + box);
  }
  UpdateGrowth(button);
  return button;
}

}  // namespace

// ---- Layout state and conversion ---------------------------------------------------------------------

void WINL_MakeSetCurParms(float xscale, float yscale, float xtrans, float ytrans, HWND parent, bool doauto,
                          bool dosizetofit) {
  m_sizetofits = dosizetofit;
  // The auto-right memory is reset so a new dialog never inherits growth from the previous one.
  LastRight() = 0;
  LastCentre() = -100;
  Growth() = 0;
  m_doautoright = doauto;
  m_transform[0][0] = xtrans;
  m_transform[0][1] = ytrans;
  m_transform[1][0] = xscale;
  m_transform[1][1] = yscale;
  WmView* owner = WINL_AsView(parent);
  // A window handle resolves to its content view, so controls go inside the window's content.
  if (WmWindow* window = WINL_AsWindow(parent)) owner = window->contentView();
  m_make_owner = owner;
  // The owner height is read only here, so later resizes of the owner do not affect conversions
  // until the next call.
  m_parent_h = owner ? static_cast<float>(owner->bounds().height) : 0;
  // A flipped owner is marked by a negative y scale, which WINL_MakeCoords reads to count from the
  // top; a scale passed in already negative is left as it is.
  if (m_transform[1][1] > 0 && owner && owner->IsFlipped()) m_transform[1][1] = -m_transform[1][1];
}

RECT WINL_MakeCoords(int x, int y, int w, int h, bool autoadjust, bool unscaledheight) {
  // When both w and h are negative, the values are already pixels: -x,-y is the origin and -w,-h
  // the size, with no scale, offset or shift; e.g. -10,-20,-100,-30 gives 10,20,110,50.
  if (w < 0 && h < 0) return RECT{-x, -y, -x - w, -y - h};
  const float tx = m_transform[0][0], ty = m_transform[0][1];
  const float sx = m_transform[1][0], sy = m_transform[1][1];
  // With unscaledheight the height keeps its given value, while y is still scaled.
  const double k = unscaledheight ? 1.0 : sy;
  int left = R((x + tx) * static_cast<double>(sx));
  const int width = R(w * static_cast<double>(sx));
  const int height = R(std::fabs(k) * h);
  int top;
  // Flipped: e.g. sy -1.5, ty 0, y 10 gives top 15. Unflipped: a parent 300 high with sy 1.5, y 10
  // and h 20 gives 300 - 15 - 30 = 255.
  if (sy < 0)
    top = R(-static_cast<double>(sy) * (y + ty));
  else  // an unflipped parent counts from the bottom: the frame's lower edge
    top = R(m_parent_h - static_cast<double>(sy) * (y + ty) - std::fabs(k) * h);
  if (m_doautoright && autoadjust) {
    const int unshifted = left;
    // Shifts only when this frame starts within 32 pixels of the last recorded edge and the last
    // centre lies within this frame's height; e.g. edge 120 and centre 110, then left 124 with top
    // 100 and height 20 moves right by the growth.
    if (std::fabs(left - LastRight()) < 32 && LastCentre() >= top && LastCentre() < top + height)
      left += static_cast<int>(Growth());
    // Growth is cleared after each frame, so a creator that never calls UpdateGrowth passes on no
    // shift.
    LastRight() = static_cast<float>(unshifted + width);
    LastCentre() = static_cast<float>(top + height / 2.0);
    Growth() = 0;
  }
  return RECT{left, top, left + width, top + height};
}

// ---- Common controls -----------------------------------------------------------------------------------

HWND WINL_MakeButton(int def, const char* text, int id, int x, int y, int w, int h, long style) {
  // A text pointer below 0x10000 is taken as a resource identifier and is never read as a string;
  // such buttons get the title ICONTEMP.
  const bool resource = reinterpret_cast<uintptr_t>(text) < 0x10000;
  auto* button = new Winl_vVivivI_button(WmRect());
  button->fontSize = FontSize();
  button->tag = id;
  button->bezelStyle = g_winl_want_nice_style == 1 ? 6 : 1;
  WmRect frame = ToRect(WINL_MakeCoords(x, y, w, h, true, false));
  // Without the nice style, frames 18 to 23 high grow to 24.
  if (g_winl_want_nice_style != 1 && frame.height >= 18 && frame.height < 24) frame.height = 24;
  button->SetFrame(frame);
  button->title = resource ? "ICONTEMP" : TextRule(text);
  CommandAction(button);
  Attach(button, style);
  UpdateGrowth(button);
  // The default is set after Attach, because window() can only be found once the button is in a
  // window's view tree; without a window the button is only flagged.
  if (def) {
    button->isDefaultButton = true;
    if (WmWindow* window = button->window()) window->defaultButton = button;
  }
  return button;
}

HWND WINL_MakeEditField(int id, int x, int y, int w, int h, long style) {
  // Without either scroll bit the result is a single text field; 0x800 makes any variant
  // read-only.
  const bool hscroll = (style & 0x100000L) != 0, vscroll = (style & 0x200000L) != 0;
  const bool readOnly = (style & 0x800) != 0;
  const WmRect frame = ToRect(WINL_MakeCoords(x, y, w, h, true, false));
  if (!hscroll && !vscroll) {
    auto* field = new Winl_vVivivI_textfield(frame);
    // Bit 0x20 hides the typed text; bit 1 gives alignment 2, otherwise bit 2 gives alignment 1,
    // otherwise 0.
    field->secure = (style & 0x20) != 0;
    field->editable = !readOnly;
    field->selectable = true;
    field->fontSize = FontSize();
    field->alignment = (style & 0x1) ? 2 : (style & 0x2) ? 1 : 0;
    // Fields under 20 high, in either sign, stay on one line.
    if (std::abs(h) < 20) field->wraps = false;
    field->tag = id;
    CommandAction(field);
    HWND owner = Owner();
    field->textDidChange = [owner](WmTextField* sender) { WINL_ControlTextDidChange(owner, sender); };
    Attach(field, style);
    UpdateGrowth(field);
    return field;
  }
  // With a vertical scroller the text view sits at the origin of a scroll view that takes the
  // frame; with only the horizontal bit it takes the frame itself and has no scroller.
  auto* text = new Winl_vVivivI_textview(vscroll ? WmRect{0, 0, frame.width, frame.height} : frame);
  text->editable = !readOnly;
  text->fontSize = FontSize();
  text->setTag(id);
  HWND owner = Owner();
  text->textDidEndEditing = [owner](WmTextView* sender) { WINL_TextDidEndEditing(owner, sender); };
  if (!vscroll) {
    Attach(text, style);
    UpdateGrowth(text);
    return text;
  }
  // Vertically resizable so the text can grow longer than the scroller.
  text->verticallyResizable = true;
  WmScrollView* scroll = MakeScroll(frame, text, hscroll);
  Attach(scroll, style);
  UpdateGrowth(scroll);
  return scroll;
}

HWND WINL_MakeLabel(int align, const char* text, int id, int x, int y, int w, int h, long style) {
  const WmRect frame = ToRect(WINL_MakeCoords(x, y, w, h, true, false));
  const std::string title = TextRule(text);
  // align below 0 gives alignment 0, exactly 0 gives 2, and above 0 gives 1.
  auto* label = MakeLabelField(title, id, frame, align < 0 ? 0 : align == 0 ? 2 : 1);
  // Only with style bit 0x100 does the label send commands.
  if (style & 0x100) CommandAction(label);
  // Labels under 13 high stay on one line.
  label->wraps = h >= 13;
  Attach(label, style);
  // Titles shorter than two characters keep their width; others get the text width plus 4.
  if (m_sizetofits && title.size() >= 2) SizeToFit(label, TextWidth(title) + 4);
  UpdateGrowth(label);
  return label;
}

HWND WINL_MakeCheckBox(const char* text, int id, int x, int y, int w, int h, long style) {
  // Routed through WINL_MakeControl so custom creators see it first; a style with zero low bits
  // becomes type 3, a switch.
  return WINL_MakeControl(text, id, "Button", style | 3, x, y, w, h, 0);
}

HWND WINL_MakeListBox(int id, int x, int y, int w, int h, long style) {
  // A list box is a list view in list-box mode, so custom creators also see it first.
  return WINL_MakeControl("", id, "SysListView32_LB", style, x, y, w, h, 0);
}

HWND WINL_MakeGroupBox(const char* text, int id, int x, int y, int w, int h, long style) {
  // The box starts one unit higher, is 3 units taller and is not shifted. The pixel form applies
  // the same offsets unscaled: -10,-20,-100,-33 gives left 10, top 21, right 110, bottom 51.
  const RECT r = (w < 0 && h + 3 < 0) ? RECT{-x, 1 - y, -x - w, 1 - y - 3 - h}
                                      : WINL_MakeCoords(x, y - 1, w, h + 3, false, false);
  auto* box = new Winl_vVivivI_box(ToRect(r));
  box->title = TextRule(text);
  box->setTag(id);
  // Either of style bits 8 and 9 centres the title.
  box->titleCentred = ((style >> 8) & 3) != 0;
  Attach(box, style);
  return box;
}

HWND WINL_MakeCombo(int id, int x, int y, int w, int h, long flags) {
  (void)h;
  WmView* control;
  // h is ignored: the combo is 22 high and the popup 18, both with unscaled height. Low bits below
  // 3 give an editable combo placed one unit higher, and 3 gives a plain popup.
  if ((flags & 3) < 3) {
    auto* combo = new Winl_vVivivI_cbox(ToRect(WINL_MakeCoords(x, y - 1, w, 22, true, true)));
    combo->editable = true;
    combo->setWinlStyle(flags);
    combo->tag = id;
    CommandAction(combo);
    HWND owner = Owner();
    combo->willPopUp = [owner](WmPopup* sender) { WINL_ComboWillPopUp(owner, sender); };
    combo->selectionDidChange = [owner](WmPopup* sender) { WINL_ComboSelectionDidChange(owner, sender); };
    combo->textDidChange = [owner](WmPopup* sender) { WINL_ControlTextDidChange(owner, sender); };
    control = combo;
  } else {
    auto* popup = new Winl_vVivivI_pub(ToRect(WINL_MakeCoords(x, y, w, 18, true, true)));
    popup->tag = id;
    popup->setWinlStyle(flags);
    popup->autoenablesItems = false;
    CommandAction(popup);
    control = popup;
  }
  Attach(control, flags);
  UpdateGrowth(control);
  return control;
}

// ---- By class name ----------------------------------------------------------------------------------------

HWND WINL_MakeControl(const char* text, int id, const char* classname, long style, int x, int y, int w, int h,
                      long exstyle) {
  if (!classname) return nullptr;
  // Custom creators get pixel coordinates without the shift, and the first to return a view wins,
  // so any registered creator takes precedence over every built-in class. The extended style
  // reaches the result only if it is a layer view.
  if (m_ccprocs) {
    const RECT r = WINL_MakeCoords(x, y, w, h, false, false);
    for (CreatorNode* node = m_ccprocs; node; node = node->next) {
      HWND made = node->creator(Owner(), text, id, classname, style, r.left, r.top, r.right - r.left,
                                r.bottom - r.top);
      if (!made) continue;
      if (exstyle) {
        if (auto* layer = WINL_AsLayerView(made)) layer->winlSetExtendedStyle(exstyle);
      }
      return made;
    }
  }
  if (strcasecmp(classname, "SysTabControl32") == 0) {
    // Tab views start one unit higher and are 6 units taller.
    auto* tab = new Winl_vVivivI_tabview(ToRect(WINL_MakeCoords(x, y - 1, w, h + 6, true, false)));
    tab->tag = id;
    tab->allowsTruncatedLabels = true;
    tab->setNotificationWindow(Owner());
    Attach(tab, style);
    UpdateGrowth(tab);
    return tab;
  }
  // Class names are compared without regard to case.
  if (strcasecmp(classname, "SysListView32") == 0 || strcasecmp(classname, "SysListView32_LB") == 0)
    return MakeListView(id, classname, style, x, y, w, h);
  if (strcasecmp(classname, "SysTreeView32") == 0) return MakeTreeView(id, style, x, y, w, h);
  if (strcasecmp(classname, "msctls_progress32") == 0) {
    auto* bar = new Winl_vVivivI_progind(ToRect(WINL_MakeCoords(x, y, w, h, true, false)));
    bar->barStyle = true;
    bar->indeterminate = false;
    bar->setTag(id);
    Attach(bar, style);
    UpdateGrowth(bar);
    return bar;
  }
  if (strcasecmp(classname, "Edit") == 0) return WINL_MakeEditField(id, x, y, w, h, style);
  if (strcasecmp(classname, "static") == 0) {
    // The low five bits: 1 gives alignment 2, 2 gives 1, 0xC keeps one line, 4 hides the label,
    // and any other value gives alignment 0.
    const int type = static_cast<int>(style & 0x1F);
    const std::string title = text && *text ? TextRule(text) : std::string(text ? text : "");
    auto* label = MakeLabelField(title, id, ToRect(WINL_MakeCoords(x, y, w, h, true, false)),
                                 type == 1   ? 2
                                 : type == 2 ? 1
                                             : 0);
    if (type == 0xC) label->wraps = false;
    Attach(label, style);
    // Hidden after Attach, so type 4 hides even when the top style bit is clear.
    if (type == 4) label->SetHidden(true);
    UpdateGrowth(label);
    return label;
  }
  if (strcasecmp(classname, "Button") == 0) return MakeButtonByStyle(text, id, style, x, y, w, h);
  // Both slider classes map to a 0 to 1000 slider; only the trackbar class uses the small size.
  if (strcasecmp(classname, "msctls_trackbar32") == 0 || strcasecmp(classname, "ZIDEDIhfader") == 0) {
    auto* slider = new WmSlider(ToRect(WINL_MakeCoords(x, y, w, h, true, false)));
    slider->tag = id;
    slider->minimum = 0;
    slider->maximum = 1000;
    slider->smallControlSize = strcasecmp(classname, "msctls_trackbar32") == 0;
    CommandAction(slider);
    Attach(slider, style);
    UpdateGrowth(slider);
    return slider;
  }
  return nullptr;
}

// Registering the same creator again raises its count instead of adding a node; new creators go to
// the tail, so earlier ones are tried first.
void WINL_RegisterCustomControlCreator(WINL_CustomControlCreator creator) {
  if (!creator) return;
  CreatorNode** link = &m_ccprocs;
  for (; *link; link = &(*link)->next)
    if ((*link)->creator == creator) {
      ++(*link)->count;
      return;
    }
  *link = new CreatorNode{creator, 1, nullptr};
}

// Each call drops one count and the node goes only at zero, so a creator registered twice needs
// two calls; unknown creators are ignored.
void WINL_UnregisterCustomControlCreator(WINL_CustomControlCreator creator) {
  for (CreatorNode** link = &m_ccprocs; *link; link = &(*link)->next) {
    if ((*link)->creator != creator) continue;
    if (--(*link)->count <= 0) {
      CreatorNode* node = *link;
      *link = node->next;
      delete node;
    }
    return;
  }
}
