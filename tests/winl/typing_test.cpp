// Typing into the layer's text fields and combo boxes through the window
// model's field editor, and into its fields of several lines, headless: what the text becomes, which
// notifications the dialog hears, and how editing ends. Also the click
// count of a display's presses and the double-click code a plain control's
// command carries.
#include <string>
#include <vector>

#include "KIT/winl/winl-controls.h"
#include "KIT/winl/winl-dlg.h"
#include "controls_fixture.h"
#include "platform/window/WindowControls.h"
#include "platform/window/WindowPresenter.h"
#include "platform/window/WindowText.h"

namespace {

// Key codes of the platform keyboard.
enum {
  kReturn = 36,
  kTab = 48,
  kBackspace = 51,
  kHome = 115,
  kDelete = 117,
  kEnd = 119,
  kLeft = 123,
  kRight = 124,
  kDown = 125,
  kUp = 126
};

class TypingTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    ShowWindow(m_content, 2);
  }
  void Key(int code, std::u32string characters = U"", uint32_t modifiers = 0) {
    WmKeyEvent k;
    k.keyCode = code;
    k.characters = k.charactersIgnoringModifiers = characters;
    k.modifiers = modifiers;
    m_window->SendKeyEvent(k);
  }
  void Type(const std::u32string& text) {
    for (char32_t c : text) Key(0, std::u32string(1, c));
  }
  // A press (and its release) at p of view, through the window as a
  // presenter delivers it.
  void Click(WmView* view, WmPoint p, int clicks = 1) {
    WmApplication::Shared().DeliverMouseEvent(At(view, kWmLeftDown, p, 0, clicks));
    WmApplication::Shared().DeliverMouseEvent(At(view, kWmLeftUp, p, 0, clicks));
  }
  std::string Text(int id) {
    char buffer[256];
    return GetDlgItemText(m_content, id, buffer, sizeof buffer) ? buffer : "<none>";
  }
};

// ---- Keys in a field -------------------------------------------------------------------------

// Each row starts from "" in a freshly clicked field, types and presses
// keys in order (a key code 0 types its characters), and ends with the text.
struct KeyStep {
  int code;
  std::u32string characters;
  uint32_t modifiers;
};
struct TypingCase {
  const char* why;
  std::vector<KeyStep> steps;
  const char* text;
};

TEST_F(TypingTest, KeysEditTheText) {
  const TypingCase cases[] = {
      {"characters go in at the caret", {{0, U"ab", 0}, {0, U"c", 0}}, "abc"},
      {"Backspace takes the character before the caret", {{0, U"abc", 0}, {kBackspace, U"", 0}}, "ab"},
      {"Backspace takes a whole UTF-8 character", {{0, U"a\u00e9", 0}, {kBackspace, U"", 0}}, "a"},
      {"Delete takes the character after the caret",
       {{0, U"abc", 0}, {kLeft, U"", 0}, {kLeft, U"", 0}, {kDelete, U"", 0}},
       "ac"},
      {"Home and End move the caret",
       {{0, U"bc", 0}, {kHome, U"", 0}, {0, U"a", 0}, {kEnd, U"", 0}, {0, U"d", 0}},
       "abcd"},
      {"Shift extends the selection that typing replaces",
       {{0, U"abcd", 0}, {kLeft, U"", kWmShift}, {kLeft, U"", kWmShift}, {0, U"X", 0}},
       "abX"},
      {"a Left with a selection goes to its start",
       {{0, U"abcd", 0}, {kLeft, U"", kWmShift}, {kLeft, U"", 0}, {0, U"X", 0}},
       "abcXd"},
      {"Right at the end stays there", {{0, U"ab", 0}, {kRight, U"", 0}, {0, U"c", 0}}, "abc"},
      {"Backspace at the start does nothing", {{kBackspace, U"", 0}, {0, U"a", 0}}, "a"},
      {"control characters and Command keys type nothing", {{0, U"a\x01", 0}, {0, U"q", kWmCommand}}, "a"},
  };
  HWND field = WINL_MakeEditField(70, 10, 10, 150, 14, 0);
  auto* view = dynamic_cast<WmTextField*>(static_cast<WmObject*>(field));
  ASSERT_NE(view, nullptr);
  for (const TypingCase& c : cases) {
    view->text.clear();
    Click(view, WmPoint{5, 5});
    ASSERT_NE(view->CurrentEditor(), nullptr) << c.why;
    for (const KeyStep& step : c.steps) Key(step.code, step.characters, step.modifiers);
    EXPECT_EQ(view->text, c.text) << c.why;
    Key(kReturn);
  }
}

// ---- Keys in a field of several lines ----------------------------------------------------------

TEST_F(TypingTest, KeysEditTheLinesOfNotes) {
  const TypingCase cases[] = {
      {"Return starts a new line", {{0, U"ab", 0}, {kReturn, U"\r", 0}, {0, U"c", 0}}, "ab\nc"},
      {"Up keeps the column where the line above has it",
       {{0, U"abcd", 0}, {kReturn, U"\r", 0}, {0, U"ef", 0}, {kUp, U"", 0}, {0, U"X", 0}},
       "abXcd\nef"},
      {"Down from a longer line lands at the shorter line's end",
       {{0, U"abcd", 0},
        {kReturn, U"\r", 0},
        {0, U"e", 0},
        {kUp, U"", 0},
        {kEnd, U"", 0},
        {kDown, U"", 0},
        {0, U"X", 0}},
       "abcd\neX"},
      {"Up on the first line goes to the start", {{0, U"ab", 0}, {kUp, U"", 0}, {0, U"X", 0}}, "Xab"},
      {"Home and End work on the caret's line",
       {{0, U"ab", 0},
        {kReturn, U"\r", 0},
        {0, U"cd", 0},
        {kHome, U"", 0},
        {0, U"X", 0},
        {kEnd, U"", 0},
        {0, U"Y", 0}},
       "ab\nXcdY"},
      {"Shift-Up selects back to the line above",
       {{0, U"ab", 0}, {kReturn, U"\r", 0}, {0, U"cd", 0}, {kUp, U"", kWmShift}, {0, U"X", 0}},
       "abX"},
      {"Backspace at a line's start joins it to the line above",
       {{0, U"ab", 0}, {kReturn, U"\r", 0}, {0, U"c", 0}, {kHome, U"", 0}, {kBackspace, U"", 0}},
       "abc"},
      {"Delete and Left step over whole UTF-8 characters",
       {{0, U"a\u00e9b", 0}, {kLeft, U"", 0}, {kLeft, U"", 0}, {kDelete, U"", 0}},
       "ab"},
      {"Command keys and Tab type nothing", {{0, U"a", 0}, {0, U"q", kWmCommand}, {kTab, U"\t", 0}}, "a"},
  };
  WINL_MakeEditField(72, 10, 10, 150, 60, 0x200000 | 0x4);  // WS_VSCROLL | ES_MULTILINE
  auto* notes = dynamic_cast<WmTextView*>(static_cast<WmObject*>(GetDlgItem(m_content, 72)));
  ASSERT_NE(notes, nullptr);
  for (const TypingCase& c : cases) {
    notes->text.clear();
    Click(notes, WmPoint{5, 5});
    ASSERT_EQ(m_window->firstResponder(), notes) << c.why;
    for (const KeyStep& step : c.steps) Key(step.code, step.characters, step.modifiers);
    EXPECT_EQ(notes->text, c.text) << c.why;
  }
}

// A key costs the same whatever the length of the line it goes into: in a
// single word of 10 KB or 100 KB, at its end or in its middle, it measures
// no text (the characters' widths are known). The lines after each key are
// those of the same text laid out afresh.
TEST_F(TypingTest, AKeyInAVeryLongLineOfNotesCostsTheSameWhateverItsLength) {
  WINL_MakeEditField(75, 10, 10, 150, 60, 0x200000 | 0x4);
  auto* notes = dynamic_cast<WmTextView*>(static_cast<WmObject*>(GetDlgItem(m_content, 75)));
  ASSERT_NE(notes, nullptr);
  // Where the caret shows at a few places of the text, in notes and in a
  // view that lays the text out for the first time.
  auto layout = [](WmTextView* view) {
    std::vector<double> places;
    const size_t caret = view->selectionStart;
    for (size_t at : {size_t{0}, view->text.size() / 3, view->text.size() / 2, view->text.size()}) {
      view->selectionStart = at;
      places.push_back(view->CaretRect().x);
      places.push_back(view->CaretRect().y);
    }
    view->selectionStart = caret;
    return places;
  };
  auto afresh = [&] {
    WmTextView fresh(notes->frame());
    fresh.text = notes->text;
    return layout(&fresh);
  };
  auto measuredByAKey = [&](size_t length, size_t caret, std::u32string key) {
    const std::string word(length, 'w');
    SetDlgItemText(m_content, 75, (std::string("A few words, then ") + word + " and more").c_str());
    Click(notes, WmPoint{5, 5});
    notes->selectionStart = 18 + caret;
    notes->selectionLength = 0;
    Type(U"b");  // every character known
    m_window->DisplayAll();
    const size_t before = WmTextMeasurements();
    Type(key);
    m_window->DisplayAll();
    const size_t measured = WmTextMeasurements() - before;
    EXPECT_EQ(layout(notes), afresh()) << "after a key at " << caret << " of " << length;
    return measured;
  };
  for (const std::u32string key : {U"b", U" "}) {
    EXPECT_EQ(measuredByAKey(10000, 10000, key), 0u) << "at the end of a 10 KB word";
    EXPECT_EQ(measuredByAKey(100000, 100000, key), 0u) << "at the end of a 100 KB word";
    EXPECT_EQ(measuredByAKey(100000, 50000, key), 0u) << "in the middle of a 100 KB word";
  }
  // Lines broken, joined and broken again: each as laid out afresh.
  SetDlgItemText(m_content, 75, "Strings swell slowly over a warm pad while the filter opens wide");
  Click(notes, WmPoint{5, 5});
  notes->selectionStart = 20;
  for (int key :
       {int{kReturn}, int{kBackspace}, int{kBackspace}, 0, int{kDelete}, int{kReturn}, int{kReturn}}) {
    Key(key, key == 0 ? U"x" : key == kReturn ? U"\r" : U"");
    EXPECT_EQ(layout(notes), afresh()) << notes->text;
  }
}

// Where the caret shows before each byte of the notes' text (and at its
// end): the layout of its rows.
std::vector<std::pair<double, double>> CaretPlaces(WmTextView* view) {
  std::vector<std::pair<double, double>> places;
  const size_t start = view->selectionStart, length = view->selectionLength;
  for (size_t at = 0; at <= view->text.size(); ++at) {
    view->selectionStart = at;
    view->selectionLength = 0;
    places.emplace_back(view->CaretRect().x, view->CaretRect().y);
  }
  view->selectionStart = start;
  view->selectionLength = length;
  return places;
}

// The rows of the notes as shown: the bytes of each.
std::vector<std::string> Rows(WmTextView* view) {
  std::vector<std::string> rows;
  double y = -1;
  const std::vector<std::pair<double, double>> places = CaretPlaces(view);
  for (size_t at = 0; at < view->text.size(); ++at) {
    if (rows.empty() || places[at].second != y) rows.emplace_back();
    y = places[at].second;
    rows.back() += view->text[at];
  }
  return rows;
}

WmView* ShownScroller(WmScrollView* scroll) {
  for (WmView* sub : scroll->subviews())
    if (std::string(sub->ClassName()) == "NSScroller" && !sub->IsHidden()) return sub;
  return nullptr;
}

// Lines wider than the notes go on below, broken after the last blank that
// fits; a word wider than the notes is broken where it must.
TEST_F(TypingTest, LinesOfNotesWrapAtBlanks) {
  WINL_MakeEditField(80, 10, 10, 150, 200, 0x200000 | 0x4);
  auto* notes = dynamic_cast<WmTextView*>(static_cast<WmObject*>(GetDlgItem(m_content, 80)));
  ASSERT_NE(notes, nullptr);
  const double room = notes->frame().width - 4;  // within its insets
  // A row's width: its characters' (ASCII here).
  auto width = [](const std::string& text) {
    double sum = 0;
    for (size_t i = 0; i < text.size(); ++i) sum += WmCharacterWidth(text, i);
    return sum;
  };
  // A word two of which fit on a row, but not three.
  std::string word = "w";
  while (width(word + " " + word + " " + word) <= room) word += "w";
  ASSERT_LE(width(word + " " + word), room);
  std::string wide = "x";
  while (width(wide) <= room) wide += "x";
  const std::string fits = wide.substr(0, wide.size() - 1);
  const struct {
    std::string text;
    std::vector<std::string> rows;
  } cases[] = {
      {word + " " + word + " " + word, {word + " " + word + " ", word}},
      {word + " " + word + "\n" + word, {word + " " + word + "\n", word}},
      {"ab " + wide + " cd", {"ab ", fits, "x cd"}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SetDlgItemText(m_content, 80, c.text.c_str()));
    EXPECT_EQ(Rows(notes), c.rows) << c.text;
  }
}

// Text set by the program into notes with a scroll bar: while the bar
// shows, the lines lie beside it (laid out to the narrower width), never
// under it; without it they take the whole width. GetSystemMetrics answers
// the bar's width.
TEST_F(TypingTest, TheLinesOfNotesLieBesideTheScrollBar) {
  WINL_MakeEditField(76, 10, 10, 150, 60, 0x200000 | 0x4);
  auto* notes = dynamic_cast<WmTextView*>(static_cast<WmObject*>(GetDlgItem(m_content, 76)));
  ASSERT_NE(notes, nullptr);
  auto* scroll = dynamic_cast<WmScrollView*>(notes->superview()->superview());
  ASSERT_NE(scroll, nullptr);
  std::string many;
  for (int i = 0; i < 9; ++i) many += "Pads swell over the strings, line " + std::to_string(i) + "\n";
  const struct {
    const char* why;
    std::string text;
    bool bar;
  } cases[] = {
      {"a line or two", "Pads swell over the strings", false},
      {"more lines than show", many, true},
      {"back to one", "Pads", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_TRUE(SetDlgItemText(m_content, 76, c.text.c_str()));
    m_window->DisplayAll();
    WmView* bar = ShownScroller(scroll);
    ASSERT_EQ(bar != nullptr, c.bar);
    const double room = scroll->frame().width - (bar ? bar->frame().width : 0);
    if (bar) {
      EXPECT_EQ(bar->frame().width, GetSystemMetrics(2)) << "the bar's width";
      EXPECT_EQ(bar->frame().x, room);
    }
    EXPECT_EQ(notes->frame().width, room);
    for (const auto& place : CaretPlaces(notes)) EXPECT_LE(place.first, room - 2) << "beside the bar";
  }
}

// Return types a new line also right after a lone carriage return (which
// a line feed would join into one break); a caret the program set between
// the CR and the LF of a pair goes before the pair.
TEST_F(TypingTest, ReturnAfterALoneCarriageReturnStartsALine) {
  WINL_MakeEditField(78, 10, 10, 150, 60, 0x200000 | 0x4);
  auto* notes = dynamic_cast<WmTextView*>(static_cast<WmObject*>(GetDlgItem(m_content, 78)));
  ASSERT_NE(notes, nullptr);
  const struct {
    const char* why;
    const char* text;
    size_t caret;
    int key;
    std::u32string characters;
    const char* after;
    size_t rows;
  } cases[] = {
      {"at the end, after a lone CR", "ab\r", 3, kReturn, U"\r", "ab\r\r\n", 3},
      {"at a line's start after a lone CR", "ab\rcd", 3, kReturn, U"\r", "ab\r\r\ncd", 3},
      {"after a line feed", "ab\ncd", 3, kReturn, U"\r", "ab\n\ncd", 3},
      {"a caret set between CR and LF", "one\r\ntwo", 4, 0, U"X", "oneX\r\ntwo", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_TRUE(SetDlgItemText(m_content, 78, c.text));
    Click(notes, WmPoint{5, 5});
    notes->selectionStart = c.caret;
    notes->selectionLength = 0;
    Key(c.key, c.characters);
    EXPECT_EQ(notes->text, c.after);
    notes->selectionStart = notes->text.size();
    EXPECT_EQ(static_cast<size_t>(notes->CaretRect().y / WmTextView::LineHeight()) + 1, c.rows)
        << "the rows shown";
  }
}

// Each edit lays the notes out as a fresh layout of the text would: keys
// at places chosen at random (the same each run) insert, break lines and
// erase.
TEST_F(TypingTest, EveryEditLaysTheNotesOutAsAfresh) {
  WINL_MakeEditField(79, 10, 10, 150, 60, 0x200000 | 0x4);
  auto* notes = dynamic_cast<WmTextView*>(static_cast<WmObject*>(GetDlgItem(m_content, 79)));
  ASSERT_NE(notes, nullptr);
  ASSERT_TRUE(
      SetDlgItemText(m_content, 79, "Strings swell slowly over a warm pad while the filter opens wide"));
  Click(notes, WmPoint{5, 5});
  uint32_t seed = 20240611;
  auto next = [&](uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % below;
  };
  for (int key = 0; key < 400; ++key) {
    notes->selectionStart = next(static_cast<uint32_t>(notes->text.size() + 1));
    notes->selectionLength = 0;
    const uint32_t kind = next(12);
    if (kind < 6)
      Key(0, std::u32string(1, static_cast<char32_t>('a' + next(26))));
    else if (kind < 9)
      Key(0, U" ");
    else if (kind == 9)
      Key(kReturn, U"\r");
    else
      Key(kind == 10 ? kBackspace : kDelete);
    WmTextView fresh(notes->frame());
    fresh.text = notes->text;
    ASSERT_EQ(CaretPlaces(notes), CaretPlaces(&fresh)) << "after key " << key << ": " << notes->text;
  }
}

// Text the program sets shows from its top, wherever the notes were
// scrolled to before.
TEST_F(TypingTest, TextTheProgramSetsShowsFromItsTop) {
  WINL_MakeEditField(81, 10, 10, 150, 60, 0x200000 | 0x4);
  auto* notes = dynamic_cast<WmTextView*>(static_cast<WmObject*>(GetDlgItem(m_content, 81)));
  ASSERT_NE(notes, nullptr);
  auto* scroll = dynamic_cast<WmScrollView*>(notes->superview()->superview());
  std::string lines;
  for (int i = 1; i <= 30; ++i) lines += "line " + std::to_string(i) + "\n";
  ASSERT_TRUE(SetDlgItemText(m_content, 81, lines.c_str()));
  SendMessage(notes, 0xF0B5, 7, 0);  // EM_SCROLL, SB_BOTTOM
  ASSERT_GT(WmDocumentVisibleRect(scroll).y, 0) << "scrolled down";
  ASSERT_TRUE(SetDlgItemText(m_content, 81, ("new " + lines).c_str()));
  EXPECT_EQ(WmDocumentVisibleRect(scroll).y, 0);
}

// A press on the scroll bar puts the knob's middle there: at the top the
// first lines show, at the bottom the last, in the middle the middle ones.
TEST_F(TypingTest, APressOnTheScrollBarScrollsThere) {
  WINL_MakeEditField(82, 10, 10, 150, 60, 0x200000 | 0x4);
  auto* notes = dynamic_cast<WmTextView*>(static_cast<WmObject*>(GetDlgItem(m_content, 82)));
  ASSERT_NE(notes, nullptr);
  auto* scroll = dynamic_cast<WmScrollView*>(notes->superview()->superview());
  std::string lines;
  for (int i = 1; i <= 60; ++i) lines += "line " + std::to_string(i) + "\n";
  ASSERT_TRUE(SetDlgItemText(m_content, 82, lines.c_str()));
  WmView* bar = ShownScroller(scroll);
  ASSERT_NE(bar, nullptr);
  const double h = bar->frame().height, range = notes->frame().height - scroll->frame().height;
  const struct {
    double y, lowest, highest;  // where pressed; the scroll offset's bounds
  } cases[] = {
      {h - 1, range, range},
      {1, 0, 0},
      {h / 2, range * 0.4, range * 0.6},
  };
  for (const auto& c : cases) {
    Click(bar, WmPoint{bar->frame().width / 2, c.y});
    const double y = WmDocumentVisibleRect(scroll).y;
    EXPECT_GE(y, c.lowest) << "pressed at " << c.y;
    EXPECT_LE(y, c.highest) << "pressed at " << c.y;
  }
}

TEST_F(TypingTest, NotesTellTheDialogWhenAnEditEndsAndReadOnlyNotesOnlyMove) {
  WINL_MakeEditField(73, 10, 10, 150, 60, 0x200000 | 0x4);
  HWND notesHwnd = GetDlgItem(m_content, 73);
  auto* notes = dynamic_cast<Winl_vVivivI_textview*>(static_cast<WmObject*>(notesHwnd));
  ASSERT_NE(notes, nullptr);
  auto* other =
      dynamic_cast<WmTextField*>(static_cast<WmObject*>(WINL_MakeEditField(74, 10, 80, 150, 14, 0)));
  ASSERT_NE(other, nullptr);

  Click(notes, WmPoint{5, 5});
  Key(kDown);
  Click(other, WmPoint{5, 5});
  EXPECT_EQ(CountNotices(WM_COMMAND, 0x300), 0) << "no edit, no end of one";

  Click(notes, WmPoint{5, 5});
  Type(U"Pad");
  EXPECT_EQ(CountNotices(WM_COMMAND, 0x300), 0) << "nothing while typing";
  Click(other, WmPoint{5, 5});
  ASSERT_EQ(CountNotices(WM_COMMAND, 0x300), 1) << "the edit ended when the other field took the keyboard";
  EXPECT_EQ(Notices().back().id, 73);
  EXPECT_EQ(Notices().back().lParam, reinterpret_cast<long>(notesHwnd));

  notes->editable = false;
  Click(notes, WmPoint{5, 5});
  Key(kEnd);
  Type(U"x");
  Key(kBackspace);
  EXPECT_EQ(notes->text, "Pad") << "read-only notes keep their text";
  EXPECT_EQ(notes->selectionStart, 3u) << "but the caret moves";
}

TEST_F(TypingTest, TypedChangesReachTheDialogAsTextChanges) {
  HWND field = WINL_MakeEditField(71, 10, 10, 150, 14, 0);
  auto* view = dynamic_cast<WmTextField*>(static_cast<WmObject*>(field));
  Click(view, WmPoint{5, 5});
  EXPECT_EQ(GetFocus(), field) << "the field editor stands for its field";
  Type(U"Pad");
  EXPECT_EQ(CountNotices(WM_COMMAND, 0x300), 3) << "one text change for each key";
  EXPECT_EQ(Notices().back().id, 71);
  EXPECT_EQ(Notices().back().lParam, reinterpret_cast<long>(field));
  EXPECT_EQ(Text(71), "Pad") << "the dialog reads what was typed";
  Key(kLeft);
  EXPECT_EQ(CountNotices(WM_COMMAND, 0x300), 3) << "moving the caret changes nothing";
  Key(kReturn);
  EXPECT_EQ(CountNotices(WM_COMMAND, 0), 1) << "Return runs the field's command";
  EXPECT_EQ(view->CurrentEditor(), nullptr) << "and ends the editing";
  Type(U"x");
  EXPECT_EQ(Text(71), "Pad") << "keys after the end do not edit";
}

TEST_F(TypingTest, EditingEndsWhenSomethingElseTakesTheKeyboard) {
  auto* first =
      dynamic_cast<WmTextField*>(static_cast<WmObject*>(WINL_MakeEditField(72, 10, 10, 150, 14, 0)));
  auto* label =
      dynamic_cast<WmTextField*>(static_cast<WmObject*>(WINL_MakeLabel(-1, "Name", 73, 10, 40, 60, 12, 0)));
  auto* second =
      dynamic_cast<WmTextField*>(static_cast<WmObject*>(WINL_MakeEditField(74, 10, 70, 150, 14, 0)));
  Click(first, WmPoint{5, 5});
  Type(U"a");
  Key(kTab);
  EXPECT_EQ(first->CurrentEditor(), nullptr);
  ASSERT_NE(second->CurrentEditor(), nullptr) << "Tab goes on to the next field";
  Key(kTab, U"", kWmShift);
  EXPECT_NE(first->CurrentEditor(), nullptr) << "Shift-Tab back";
  EXPECT_EQ(CountNotices(WM_COMMAND, 0), 0) << "Tab runs no command";
  // A press on the label beneath ends the editing, keeping the text.
  Click(label, WmPoint{2, 2});
  EXPECT_EQ(first->CurrentEditor(), nullptr);
  EXPECT_EQ(first->text, "a");
  // The program moving the focus ends it too.
  Click(second, WmPoint{5, 5});
  SetFocus(m_content);
  EXPECT_EQ(second->CurrentEditor(), nullptr);
  // A field being typed into takes new text from the program.
  Click(first, WmPoint{5, 5});
  SetDlgItemText(m_content, 72, "new");
  Type(U"er");
  EXPECT_EQ(first->text, "newer");
  // Destroying the dialog while typing leaves nothing behind.
  DestroyWindow(m_content);
  Type(U"z");
}

TEST_F(TypingTest, ReadOnlyFieldsAndLabelsTakeNoTyping) {
  auto* readOnly =
      dynamic_cast<WmTextField*>(static_cast<WmObject*>(WINL_MakeEditField(75, 10, 10, 150, 14, 0x800)));
  Click(readOnly, WmPoint{5, 5});
  EXPECT_EQ(readOnly->CurrentEditor(), nullptr);
  // A label that notifies reports its clicks; a double click as such.
  auto* label = dynamic_cast<WmTextField*>(
      static_cast<WmObject*>(WINL_MakeLabel(-1, "Bank", 76, 10, 40, 60, 12, 0x100)));
  Click(label, WmPoint{2, 2});
  Click(label, WmPoint{2, 2}, 2);
  ASSERT_EQ(CountNotices(WM_COMMAND, 0) + CountNotices(WM_COMMAND, 1), 2);
  EXPECT_EQ(CountNotices(WM_COMMAND, 0), 1) << "a single click";
  EXPECT_EQ(CountNotices(WM_COMMAND, 1), 1) << "the double click's code from the current event";
  EXPECT_EQ(Notices().back().id, 76);
  // The action run outside any mouse event carries no double-click code.
  label->action(label);
  EXPECT_EQ(CountNotices(WM_COMMAND, 0), 2);
}

TEST_F(TypingTest, ComboBoxesAreTypedIntoAndChosenFrom) {
  auto* combo = dynamic_cast<WmPopup*>(WINL_MakeCombo(77, 10, 10, 150, 12, 0));
  ASSERT_NE(combo, nullptr);
  WINL_CB_AddString(m_content, 77, "Saw");
  WINL_CB_AddString(m_content, 77, "Square");
  Click(combo, WmPoint{5, 5});
  Type(U"Tri");
  EXPECT_EQ(CountNotices(WM_COMMAND, 5), 3) << "an edit change for each key";
  EXPECT_EQ(CountNotices(WM_COMMAND, 0x300), 0);
  EXPECT_EQ(Text(77), "Tri");
  // Choosing from the list ends the typing and shows the choice.
  WmApplication::Shared().popupMenuHook = [](WmMenu* menu, WmView*, WmPoint, WmMenu** chosen, int* index) {
    *chosen = menu;
    *index = 1;
    return true;
  };
  Click(combo, WmPoint{combo->frame().width - 4, 5});
  EXPECT_EQ(combo->CurrentEditor(), nullptr);
  EXPECT_EQ(Text(77), "Square");
  EXPECT_EQ(CountNotices(WM_COMMAND, 1), 1) << "the selection changed";
  // A drop-down list is never typed into.
  auto* list = dynamic_cast<WmPopup*>(WINL_MakeCombo(78, 10, 40, 150, 12, CBS_DROPDOWNLIST));
  WmApplication::Shared().popupMenuHook = nullptr;
  Click(list, WmPoint{5, 5});
  EXPECT_EQ(WmCurrentFieldEditor(m_window), nullptr);
}

// ---- Click counts ------------------------------------------------------------------------------

TEST(ClickCounter, CountsPressesOfOneButtonCloseInTimeAndPlace) {
  const struct {
    const char* why;
    int button;
    uint32_t time;
    int x, y;
    int count;
  } presses[] = {
      {"a first press", 1, 1000, 10, 10, 1},
      {"again within the time", 1, 1400, 11, 12, 2},
      {"a third", 1, 1800, 10, 10, 3},
      {"too late", 1, 2301, 10, 10, 1},
      {"in time but too far", 1, 2400, 15, 10, 1},
      {"another button", 3, 2500, 15, 10, 1},
      {"that button again", 3, 3000, 15, 10, 2},
      {"across the wrap of the clock", 3, 0xFFFFFF00u, 15, 10, 1},
      {"", 3, 0x00000010u, 15, 10, 2},
  };
  WmClickCounter counter;
  for (const auto& p : presses) {
    EXPECT_EQ(counter.Press(p.button, p.time, p.x, p.y), p.count) << p.why;
    EXPECT_EQ(counter.Count(), p.count) << "the release carries the press's count";
  }
}

}  // namespace
