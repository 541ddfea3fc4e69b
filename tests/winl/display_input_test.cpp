// A dialog of the layer on the test display, used as a program's user
// would: double clicks on its list box, list view, label and child window,
// and text typed into its field, combo box and notes (a field of several
// lines), all sent through the X server, partly as real input of the
// server's own (XTest); the dialog's procedure hears the notifications,
// reads the texts, and the window shows what was typed. Skipped without a
// display.
#include <algorithm>
#include <string>
#include <vector>

#include "KIT/winl/winl-controls-view.h"
#include "KIT/winl/winl-controls.h"
#include "KIT/winl/winl-creators.h"
#include "KIT/winl/winl-wnd-input.h"
#include "display_fixture.h"
#include "platform/window/WindowControls.h"
#include "platform/window/WindowText.h"
#include "tests/support/xtest_input.h"

namespace {

enum { kListBox = 20, kListView = 21, kField = 22, kCombo = 23, kLabel = 24, kNotes = 25, kAfter = 26 };

struct Heard {
  HWND hwnd;
  unsigned msg;
  unsigned long wParam;
  int code, item;  // WM_NOTIFY: the record's code and item
  long param;      // WM_NOTIFY: the record's lParam
};
std::vector<Heard> g_heard;
HWND g_child = nullptr;

long ChildProc(HWND hwnd, unsigned int msg, unsigned long wParam, long lParam) {
  if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) g_heard.push_back(Heard{hwnd, msg, wParam, 0, 0, 0});
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void BuildInputDialog(HWND hwnd, int) {
  WINL_MakeSetCurParms(1, 1, 0, 0, hwnd, false, false);
  WINL_MakeListBox(kListBox, 10, 10, 120, 80, 0);
  WINL_MakeControl("", kListView, "SysListView32", LVS_REPORT | LVS_SINGLESEL, 140, 10, 170, 80, 0);
  WINL_MakeEditField(kField, 10, 100, 150, 14, 0);
  WINL_MakeCombo(kCombo, 170, 100, 140, 12, 0);
  WINL_MakeLabel(-1, "Bank", kLabel, 10, 130, 60, 12, 0x100);
  // Notes: several lines, a vertical scroll bar (WS_VSCROLL | ES_MULTILINE).
  WINL_MakeEditField(kNotes, 10, 190, 300, 50, 0x200000 | 0x4);
  // A field after the notes, for Tab.
  WINL_MakeEditField(kAfter, 10, 150, 150, 14, 0);
  g_child = WINL_CreateWindowView(nullptr, hwnd, reinterpret_cast<DLGPROC>(ChildProc), 0);
  SetWindowPos(g_child, nullptr, 170, 130, 100, 40, SWP_NOZORDER);
  ShowWindow(g_child, 1);
}

char kInputDialog[] = "input dialog";
WINL_DialogResourceIndex g_inputRecord{kInputDialog, "Input", 0x4 | 0x10, BuildInputDialog,
                                       320,          250,     nullptr};

long InputDialogProc(HWND hwnd, unsigned int msg, unsigned long wParam, long lParam) {
  if (msg == WM_COMMAND) g_heard.push_back(Heard{hwnd, msg, wParam, 0, 0, 0});
  if (msg == WM_NOTIFY && lParam) {
    const auto* record = reinterpret_cast<const NMLISTVIEW*>(lParam);
    g_heard.push_back(Heard{hwnd, msg, wParam, record->hdr.code, record->iItem, record->lParam});
  }
  return msg == WM_INITDIALOG ? 0xBEEF : 0;
}

int HeardCommand(int id, int code) {
  int n = 0;
  for (const Heard& h : g_heard)
    if (h.msg == WM_COMMAND && static_cast<int>(h.wParam & 0xFFFF) == id &&
        static_cast<int>(h.wParam >> 16) == code)
      ++n;
  return n;
}

const Heard* HeardNotice(int code) {
  for (const Heard& h : g_heard)
    if (h.msg == WM_NOTIFY && h.code == code) return &h;
  return nullptr;
}

int HeardMessage(HWND hwnd, unsigned msg) {
  int n = 0;
  for (const Heard& h : g_heard)
    if (h.hwnd == hwnd && h.msg == msg) ++n;
  return n;
}

class DisplayInputTest : public XDisplayTest {
 protected:
  void SetUp() override {
    XDisplayTest::SetUp();
    if (IsSkipped()) return;
    g_heard.clear();
    m_dialog = ShowDialog(&g_inputRecord, reinterpret_cast<DLGPROC>(InputDialogProc), &m_xwindow);
    ASSERT_NE(m_dialog, nullptr);
  }
  // A double click at p of view: two clicks 150 ms apart in server time.
  void DoubleClick(WmView* view, WmPoint p) {
    int x, y;
    WindowPoint(view, p, &x, &y);
    SendClick(m_xwindow, x, y, m_time);
    SendClick(m_xwindow, x, y, m_time + 150);
    m_time += 5000;
  }
  void Click(WmView* view, WmPoint p) {
    int x, y;
    WindowPoint(view, p, &x, &y);
    SendClick(m_xwindow, x, y, m_time);
    m_time += 5000;
  }
  WmView* Item(int id) { return WINL_AsView(GetDlgItem(m_dialog, id)); }
  std::string Text(int id) {
    char buffer[128];
    return GetDlgItemText(m_dialog, id, buffer, sizeof buffer) ? buffer : "<none>";
  }
  // Dark (text) pixels the X server shows inside view (in area of it
  // when one is given).
  int DarkPixelsShown(WmView* view, WmRect area = WmRect{}) {
    WmWindow* window = view->window();
    StepUntil([&] { return !window->ViewsNeedDisplay(); });
    XSync(m_display, False);
    if (area.Empty()) area = WmRect{0, 0, view->frame().width, view->frame().height};
    int l, t;
    WindowPoint(view, WmPoint{area.x, area.y}, &l, &t);
    const int w = static_cast<int>(area.width), h = static_cast<int>(area.height);
    XImage* image = XGetImage(m_display, m_xwindow, l, t, static_cast<unsigned>(w), static_cast<unsigned>(h),
                              AllPlanes, ZPixmap);
    if (!image) return -1;
    int dark = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        if (((p & image->red_mask) >> 16) < 96 && ((p & image->green_mask) >> 8) < 96 &&
            (p & image->blue_mask) < 96)
          ++dark;
      }
    XDestroyImage(image);
    return dark;
  }

  HWND m_dialog = nullptr;
  Window m_xwindow = 0;
  uint32_t m_time = 100000;
};

TEST_F(DisplayInputTest, DoubleClicksReachTheDialog) {
  Winl_vVivivI_listview* listBox = WINL_AsListView(GetDlgItem(m_dialog, kListBox));
  Winl_vVivivI_listview* listView = WINL_AsListView(GetDlgItem(m_dialog, kListView));
  ASSERT_NE(listBox, nullptr);
  ASSERT_NE(listView, nullptr);
  for (const char* name : {"Init", "Bass", "Lead"})
    SendMessage(listBox, LB_ADDSTRING, 0, reinterpret_cast<long>(name));
  LVCOLUMN column{};
  column.mask = LVCF_WIDTH | LVCF_TEXT;
  column.cx = 150;
  column.pszText = const_cast<char*>("Patch");
  ListView_InsertColumn(listView, 0, &column);
  for (int i = 0; i < 3; ++i) {
    LVITEM item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = i;
    item.pszText = const_cast<char*>(i == 0 ? "Pad" : i == 1 ? "Brass" : "Keys");
    item.lParam = 700 + i;
    ListView_InsertItem(listView, &item);
  }
  auto rowCentre = [](Winl_vVivivI_listview* lv, int row) {
    const WmRect r = lv->FrameOfCell(0, row);
    return WmPoint{r.x + 20, r.y + r.height / 2};
  };

  // Two clicks far apart in time are two single clicks.
  Click(listBox, rowCentre(listBox, 2));
  Click(listBox, rowCentre(listBox, 2));
  ASSERT_TRUE(StepUntil([] { return HeardCommand(kListBox, 1) >= 1; })) << "the selection change";
  EXPECT_EQ(HeardCommand(kListBox, 2), 0);

  // The list box: LBN_DBLCLK on its row.
  DoubleClick(listBox, rowCentre(listBox, 1));
  ASSERT_TRUE(StepUntil([] { return HeardCommand(kListBox, 2) == 1; })) << "the list box's double click";
  EXPECT_EQ(SendMessage(listBox, LB_GETCURSEL, 0, 0), 1);

  // The list view: NM_DBLCLK with the row and its stored parameter.
  DoubleClick(listView, rowCentre(listView, 2));
  ASSERT_TRUE(StepUntil([] { return HeardNotice(NM_DBLCLK) != nullptr; })) << "the list view's double click";
  EXPECT_EQ(HeardNotice(NM_DBLCLK)->item, 2);
  EXPECT_EQ(HeardNotice(NM_DBLCLK)->param, 702);

  // A label that notifies: its command carries the double-click code.
  DoubleClick(Item(kLabel), WmPoint{5, 5});
  ASSERT_TRUE(StepUntil([] { return HeardCommand(kLabel, 1) == 1; })) << "the label's double click";
  EXPECT_EQ(HeardCommand(kLabel, 0), 1) << "its first click";

  // A child window: WM_LBUTTONDOWN, then WM_LBUTTONDBLCLK.
  DoubleClick(WINL_AsView(g_child), WmPoint{10, 10});
  ASSERT_TRUE(StepUntil([] { return HeardMessage(g_child, WM_LBUTTONDBLCLK) == 1; }));
  EXPECT_EQ(HeardMessage(g_child, WM_LBUTTONDOWN), 1);
}

TEST_F(DisplayInputTest, TypedTextReachesTheDialogAndTheWindow) {
  WmView* field = Item(kField);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(DarkPixelsShown(field), 0) << "the empty field";
  Click(field, WmPoint{5, 5});
  SendText(m_xwindow, "Pad 7");
  ASSERT_TRUE(StepUntil([] { return HeardCommand(kField, 0x300) == 5; })) << "a text change for each key";
  EXPECT_EQ(Text(kField), "Pad 7");
  EXPECT_GT(DarkPixelsShown(field), 20) << "the typed text on the display";

  SendKey(m_xwindow, XK_BackSpace);
  SendKey(m_xwindow, XK_Return);
  ASSERT_TRUE(StepUntil([] { return HeardCommand(kField, 0) == 1; })) << "Return runs the field's command";
  EXPECT_EQ(Text(kField), "Pad ");

  // The combo box: edit changes, and its text.
  WmView* combo = Item(kCombo);
  Click(combo, WmPoint{5, 5});
  SendText(m_xwindow, "Tri");
  ASSERT_TRUE(StepUntil([] { return HeardCommand(kCombo, 5) == 3; })) << "an edit change for each key";
  EXPECT_EQ(Text(kCombo), "Tri");
  EXPECT_EQ(Text(kField), "Pad ") << "the field keeps its text";
}

TEST_F(DisplayInputTest, AccessibilityFollowsWhatTheUserDid) {
  WmView* field = Item(kField);
  WmView* dialog = WINL_AsView(m_dialog);
  EXPECT_EQ(dialog->AccessibilityFocusedElement(), nullptr);
  Click(field, WmPoint{5, 5});
  ASSERT_TRUE(StepUntil([&] { return dialog->AccessibilityFocusedElement() == field; }))
      << "the field being typed into holds the keyboard";
  const WmPoint onCombo = dialog->window()->BaseToScreen(Item(kCombo)->ConvertTo(WmPoint{5, 5}, nullptr));
  EXPECT_EQ(dialog->AccessibilityHitTest(onCombo), Item(kCombo));
  std::vector<WmAccessibilityElement*> children = dialog->AccessibilityVisibleChildren();
  EXPECT_NE(std::find(children.begin(), children.end(), field), children.end());
}

// ---- Real input through the server (XTest) ------------------------------------------------------

class DisplayRealInputTest : public DisplayInputTest {
 protected:
  void SetUp() override {
    DisplayInputTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_input = XTestInput(m_display);
    if (!m_input.Available()) GTEST_SKIP() << "the X server has no XTest";
    // No window manager gives the dialog the keyboard: the test does.
    XSetInputFocus(m_display, m_xwindow, RevertToParent, CurrentTime);
    XSync(m_display, False);
  }
  // A click of the pointer's button at p of view, as the user makes it.
  void RealClick(WmView* view, WmPoint p) {
    int x, y;
    WindowPoint(view, p, &x, &y);
    m_input.Click(m_xwindow, x, y);
  }
  XTestInput m_input{nullptr};
};

TEST_F(DisplayRealInputTest, TypingIntoNotesEditsItsLinesAndTellsTheDialogOnceDone) {
  auto* notes = dynamic_cast<WmTextView*>(Item(kNotes));
  ASSERT_NE(notes, nullptr);
  auto* scroll = dynamic_cast<WmScrollView*>(notes->superview()->superview());
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(DarkPixelsShown(scroll), 0) << "empty notes";

  RealClick(notes, WmPoint{20, 10});
  m_input.Type("Pad");
  m_input.Key(XK_Return);
  m_input.Type("Bass");
  ASSERT_TRUE(StepUntil([&] { return notes->text == "Pad\nBass"; })) << "got: " << notes->text;
  // Up goes to the first line (its end: it is shorter), Home to its start,
  // Shift-End selects it and typing replaces it.
  m_input.Key(XK_Up);
  m_input.Key(XK_Home);
  m_input.Key(XK_End, true);
  m_input.Type("Lead");
  // Backspace and Delete on the second line: Down, Left twice, erase "s".
  m_input.Key(XK_Down);
  m_input.Key(XK_Left);
  m_input.Key(XK_BackSpace);
  ASSERT_TRUE(StepUntil([&] { return Text(kNotes) == "Lead\nBas"; })) << "got: " << Text(kNotes);
  EXPECT_EQ(HeardCommand(kNotes, 0x300), 0) << "nothing while the user is still typing";
  EXPECT_GT(DarkPixelsShown(scroll), 20) << "the typed lines on the display";

  // More lines than the notes show: the caret stays in view.
  for (const char* line : {"one", "two", "three", "four", "five", "six"}) {
    m_input.Key(XK_End);
    m_input.Key(XK_Return);
    m_input.Type(line);
  }
  ASSERT_TRUE(StepUntil([&] { return notes->text == "Lead\nBas\none\ntwo\nthree\nfour\nfive\nsix"; }))
      << "got: " << notes->text;
  const WmRect visible = WmDocumentVisibleRect(scroll), caret = notes->CaretRect();
  EXPECT_GT(visible.y, 0) << "scrolled down";
  EXPECT_GE(caret.y, visible.y);
  EXPECT_LE(caret.y + caret.height, visible.y + visible.height) << "the caret is in view";

  // The wheel scrolls back up.
  int x, y;
  WindowPoint(scroll, WmPoint{20, 20}, &x, &y);
  m_input.MoveTo(m_input.RootX(m_xwindow, x, y), m_input.RootY(m_xwindow, x, y));
  for (int i = 0; i < 10; ++i) {
    m_input.Button(true, 4);
    m_input.Button(false, 4);
  }
  EXPECT_TRUE(StepUntil([&] { return WmDocumentVisibleRect(scroll).y == 0; })) << "the wheel scrolled up";

  // The user goes on to another field: the dialog hears that the notes
  // changed, once.
  RealClick(Item(kField), WmPoint{5, 5});
  m_input.Type("x");
  ASSERT_TRUE(StepUntil([] { return HeardCommand(kField, 0x300) == 1; })) << "the other field is typed into";
  EXPECT_EQ(HeardCommand(kNotes, 0x300), 1) << "the end of the notes' editing";

  // Back into the notes and away again without typing: no edit ended.
  RealClick(notes, WmPoint{20, 10});
  ASSERT_TRUE(StepUntil([&] { return notes->window()->firstResponder() == notes; }));
  RealClick(Item(kField), WmPoint{5, 5});
  m_input.Type("y");
  ASSERT_TRUE(StepUntil([] { return HeardCommand(kField, 0x300) == 2; })) << "the other field is typed into";
  EXPECT_EQ(HeardCommand(kNotes, 0x300), 1) << "nothing changed the second time";
}

// Notes the program filled: the wheel over them scrolls, with no click first.
TEST_F(DisplayRealInputTest, TheWheelScrollsNotesTheProgramFilled) {
  auto* notes = dynamic_cast<WmTextView*>(Item(kNotes));
  ASSERT_NE(notes, nullptr);
  auto* scroll = dynamic_cast<WmScrollView*>(notes->superview()->superview());
  ASSERT_NE(scroll, nullptr);
  std::string lines;
  for (int i = 1; i <= 30; ++i) lines += "line " + std::to_string(i) + (i < 30 ? "\n" : "");
  ASSERT_TRUE(SetDlgItemText(m_dialog, kNotes, lines.c_str()));
  ASSERT_GT(DarkPixelsShown(scroll), 20) << "the first lines shown";

  int x, y;
  WindowPoint(scroll, WmPoint{20, 20}, &x, &y);
  m_input.MoveTo(m_input.RootX(m_xwindow, x, y), m_input.RootY(m_xwindow, x, y));
  auto wheel = [&](unsigned button, int steps) {
    for (int i = 0; i < steps; ++i) {
      m_input.Button(true, button);
      m_input.Button(false, button);
    }
  };
  wheel(5, 1);
  ASSERT_TRUE(StepUntil([&] { return WmDocumentVisibleRect(scroll).y > 0; })) << "one step down";
  // On to the last line: the view holds all thirty.
  wheel(5, 20);
  EXPECT_TRUE(StepUntil([&] {
    const WmRect v = WmDocumentVisibleRect(scroll);
    return v.y > 0 && v.y + v.height == notes->frame().height;
  })) << "scrolled to the end";
  EXPECT_GE(notes->frame().height, 30 * WmTextView::LineHeight()) << "room for every line";
  wheel(4, 20);
  EXPECT_TRUE(StepUntil([&] { return WmDocumentVisibleRect(scroll).y == 0; })) << "and back up";
  EXPECT_EQ(notes->text, lines) << "scrolling changes nothing";
}

// Notes the program filled with more lines than they show: a scroll bar at
// their right edge, its knob at the top and as long as the part shown is
// of the whole; scrolled to the end, the knob is at the bottom. With lines
// that all show there is no bar.
TEST_F(DisplayRealInputTest, ScrollBarShowsWhereTheShownLinesLieInTheNotes) {
  auto* notes = dynamic_cast<WmTextView*>(Item(kNotes));
  ASSERT_NE(notes, nullptr);
  auto* scroll = dynamic_cast<WmScrollView*>(notes->superview()->superview());
  ASSERT_NE(scroll, nullptr);
  // The rows of the notes' right edge the X server shows in the knob's grey
  // (neither the white of the notes, the black of text nor the track's
  // light grey), and how many show the track.
  auto knobRows = [&](int* first, int* last, int* track) {
    StepUntil([&] { return !notes->window()->ViewsNeedDisplay(); });
    XSync(m_display, False);
    int x, y;
    WindowPoint(scroll, WmPoint{scroll->frame().width - 5, 0}, &x, &y);
    const int h = static_cast<int>(scroll->frame().height);
    XImage* image = XGetImage(m_display, m_xwindow, x, y, 1, static_cast<unsigned>(h), AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    *first = *last = -1;
    *track = 0;
    for (int row = 0; row < h; ++row) {
      const unsigned long g = (XGetPixel(image, 0, row) & image->green_mask) >> 8;
      if (g >= 100 && g <= 180) {
        if (*first < 0) *first = row;
        *last = row;
      } else if (g > 200 && g < 250) {
        ++*track;
      }
    }
    XDestroyImage(image);
  };
  int first, last, track;
  ASSERT_TRUE(SetDlgItemText(m_dialog, kNotes, "one\ntwo"));
  knobRows(&first, &last, &track);
  EXPECT_EQ(first, -1) << "no bar while every line shows";
  EXPECT_EQ(track, 0);

  std::string lines;
  for (int i = 1; i <= 30; ++i) lines += "line " + std::to_string(i) + (i < 30 ? "\n" : "");
  ASSERT_TRUE(SetDlgItemText(m_dialog, kNotes, lines.c_str()));
  const int h = static_cast<int>(scroll->frame().height);
  knobRows(&first, &last, &track);
  EXPECT_GE(first, 0) << "a knob shows";
  EXPECT_LE(first, 2) << "at the top";
  EXPECT_LT(last - first + 1, h / 2) << "a few of thirty lines show";
  EXPECT_GT(track, h / 2) << "the rest of the bar below it";

  int x, y;
  WindowPoint(scroll, WmPoint{20, 20}, &x, &y);
  m_input.MoveTo(m_input.RootX(m_xwindow, x, y), m_input.RootY(m_xwindow, x, y));
  for (int i = 0; i < 20; ++i) {
    m_input.Button(true, 5);
    m_input.Button(false, 5);
  }
  ASSERT_TRUE(StepUntil([&] {
    const WmRect v = WmDocumentVisibleRect(scroll);
    return v.y + v.height == notes->frame().height;
  })) << "scrolled to the end";
  knobRows(&first, &last, &track);
  EXPECT_GE(last, h - 3) << "the knob at the bottom";
  EXPECT_GT(first, h / 2);

  // Thousands of lines: the knob keeps a length a press can find, and a
  // text set anew shows from its top.
  std::string thousands;
  for (int i = 1; i <= 3000; ++i) thousands += "line " + std::to_string(i) + "\n";
  ASSERT_TRUE(SetDlgItemText(m_dialog, kNotes, thousands.c_str()));
  knobRows(&first, &last, &track);
  EXPECT_LE(first, 2) << "at the top";
  EXPECT_GE(last - first + 1, 10) << "never shorter than its least length";
}

// Text the program set with CR LF line ends: the pair is one line break.
// The caret goes before it at a line's end and after it at the next
// line's start, the arrows step over it whole, and Delete erases it whole.
TEST_F(DisplayRealInputTest, ACarriageReturnAndLineFeedAreOneLineBreak) {
  auto* notes = dynamic_cast<WmTextView*>(Item(kNotes));
  ASSERT_NE(notes, nullptr);
  ASSERT_TRUE(SetDlgItemText(m_dialog, kNotes, "one\r\ntwo"));
  const double h = WmTextView::LineHeight();
  // Right of the first line's end.
  RealClick(notes, WmPoint{2 + WmTextWidth("one") + 30, 2 + h * 0.5});
  m_input.Type("X");
  ASSERT_TRUE(StepUntil([&] { return notes->text == "oneX\r\ntwo"; })) << "got: " << notes->text;
  m_input.Key(XK_Right);
  m_input.Type("Y");
  ASSERT_TRUE(StepUntil([&] { return notes->text == "oneX\r\nYtwo"; })) << "got: " << notes->text;
  m_input.Key(XK_Left);
  m_input.Key(XK_Left);
  m_input.Type("Z");
  ASSERT_TRUE(StepUntil([&] { return notes->text == "oneXZ\r\nYtwo"; })) << "got: " << notes->text;
  m_input.Key(XK_Delete);
  ASSERT_TRUE(StepUntil([&] { return notes->text == "oneXZYtwo"; })) << "got: " << notes->text;
  // Backspace at the start of a line erases the whole break before it.
  ASSERT_TRUE(SetDlgItemText(m_dialog, kNotes, "one\r\ntwo"));
  RealClick(notes, WmPoint{1, 2 + h * 1.5});
  m_input.Key(XK_BackSpace);
  ASSERT_TRUE(StepUntil([&] { return notes->text == "onetwo"; })) << "got: " << notes->text;
}

// A line wider than the notes goes on below, broken at a blank; a press
// on the second row puts the caret there.
TEST_F(DisplayRealInputTest, ALongLineWrapsAndAPressOnItsSecondRowPlacesTheCaretThere) {
  auto* notes = dynamic_cast<WmTextView*>(Item(kNotes));
  ASSERT_NE(notes, nullptr);
  const std::string line =
      "Strings swell slowly over a warm pad while the filter opens and the chorus widens";
  ASSERT_GT(WmTextWidth(line), notes->frame().width) << "the line must be wider than the notes";
  ASSERT_TRUE(SetDlgItemText(m_dialog, kNotes, line.c_str()));
  const double h = WmTextView::LineHeight();
  EXPECT_GT(DarkPixelsShown(notes, WmRect{0, 2 + h, notes->frame().width, h}), 20)
      << "the second row shows text";

  RealClick(notes, WmPoint{3, 2 + h * 1.5});
  ASSERT_TRUE(StepUntil([&] { return notes->window()->firstResponder() == notes; }));
  const size_t caret = notes->selectionStart;
  EXPECT_EQ(notes->selectionLength, 0u);
  ASSERT_GT(caret, 0u) << "not the first row";
  ASSERT_LT(caret, line.size());
  EXPECT_EQ(line[caret - 1], ' ') << "the second row starts after a blank: " << line.substr(caret);
  EXPECT_LT(WmTextWidth(line.substr(0, caret - 1)), notes->frame().width) << "the first row fits";
}

// Notes typed into by the mouse: a press puts the caret where it was, a
// drag selects from there to where the pointer went, and typing replaces
// the selection.
TEST_F(DisplayRealInputTest, APressInNotesPlacesTheCaretAndADragSelects) {
  auto* notes = dynamic_cast<WmTextView*>(Item(kNotes));
  ASSERT_NE(notes, nullptr);
  ASSERT_TRUE(SetDlgItemText(m_dialog, kNotes, "Pad\nBass\nLead"));
  const double h = WmTextView::LineHeight();
  // Just after "Ba" on the second line.
  RealClick(notes, WmPoint{2 + WmTextWidth("Ba"), 2 + h * 1.5});
  ASSERT_TRUE(StepUntil([&] { return notes->window()->firstResponder() == notes; }));
  EXPECT_EQ(notes->selectionStart, 6u);
  EXPECT_EQ(notes->selectionLength, 0u);

  // From after "P" on the first line to after "Le" on the third.
  int x0, y0, x1, y1;
  WindowPoint(notes, WmPoint{2 + WmTextWidth("P"), 2 + h * 0.5}, &x0, &y0);
  WindowPoint(notes, WmPoint{2 + WmTextWidth("Le"), 2 + h * 2.5}, &x1, &y1);
  m_input.MoveTo(m_input.RootX(m_xwindow, x0, y0), m_input.RootY(m_xwindow, x0, y0));
  m_input.Button(true);
  m_input.MoveTo(m_input.RootX(m_xwindow, (x0 + x1) / 2, (y0 + y1) / 2),
                 m_input.RootY(m_xwindow, (x0 + x1) / 2, (y0 + y1) / 2));
  m_input.MoveTo(m_input.RootX(m_xwindow, x1, y1), m_input.RootY(m_xwindow, x1, y1));
  m_input.Button(false);
  m_input.Type("X");
  ASSERT_TRUE(StepUntil([&] { return Text(kNotes) == "PXad"; })) << "got: " << Text(kNotes);
}

// Tab, Shift-Tab and Control-Tab leave the notes for the field after or
// before them, ending the notes' editing once; Tab from a field reaches
// the notes.
TEST_F(DisplayRealInputTest, TabMovesBetweenFieldsAndNotesEndingTheEditingOnce) {
  auto* notes = dynamic_cast<WmTextView*>(Item(kNotes));
  ASSERT_NE(notes, nullptr);
  struct Case {
    const char* name;
    int from;
    bool shift, control;
    int to;
    const char* typedBefore;  // into from
    const char* typedAfter;   // into where the keyboard went
  };
  const Case cases[] = {
      {"Tab from the notes", kNotes, false, false, kAfter, "a", "b"},
      {"Shift-Tab from the notes", kNotes, true, false, kField, "c", "d"},
      {"Control-Tab from the notes", kNotes, false, true, kAfter, "e", "f"},
      {"Tab from the field before", kField, false, false, kNotes, "g", "h"},
      {"Shift-Tab from the field after", kAfter, true, false, kNotes, "i", "j"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RealClick(Item(c.from), WmPoint{5, 5});
    m_input.Type(c.typedBefore);
    ASSERT_TRUE(StepUntil([&] { return Text(c.from).find(c.typedBefore) != std::string::npos; }));
    const int ended = HeardCommand(kNotes, 0x300);
    m_input.Key(XK_Tab, c.shift, c.control);
    m_input.Type(c.typedAfter);
    ASSERT_TRUE(StepUntil([&] { return Text(c.to).find(c.typedAfter) != std::string::npos; }))
        << "went to " << c.to << "; notes: " << Text(kNotes) << "; field: " << Text(kField)
        << "; after: " << Text(kAfter);
    EXPECT_EQ(Text(c.from).find(c.typedAfter), std::string::npos) << Text(c.from);
    EXPECT_EQ(Text(kNotes).find('\t'), std::string::npos) << "no tab typed";
    EXPECT_EQ(HeardCommand(kNotes, 0x300) - ended, c.from == kNotes ? 1 : 0)
        << "the notes' editing ended once";
  }
}

TEST_F(DisplayRealInputTest, ReturnInAComboBoxSendsItsCommand) {
  RealClick(Item(kCombo), WmPoint{5, 5});
  m_input.Type("Bass");
  ASSERT_TRUE(StepUntil([] { return HeardCommand(kCombo, 5) == 4; })) << "an edit change for each key";
  m_input.Key(XK_Return);
  ASSERT_TRUE(StepUntil([] { return HeardCommand(kCombo, 1) == 1; })) << "Return sends the combo's command";
  EXPECT_EQ(Text(kCombo), "Bass");
}

}  // namespace
