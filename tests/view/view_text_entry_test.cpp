// The text field: what the filters and the length limit let through, the
// editing keys, and how an entry in a view ends (taken or dropped).
#include "platform/view/ViewText.h"
#include "tests/view/view_fixture.h"

namespace {

ViewTextEntryRequest Request(const char* text, const char* allowed, int maxLength, bool bytes = false) {
  ViewTextEntryRequest request;
  request.rect = ViewRect(10, 10, 90, 30);
  request.text = text;
  request.filtered = allowed != nullptr;
  request.allowed = allowed ? allowed : "";
  request.maxLength = maxLength;
  request.lengthInBytes = bytes;
  return request;
}

const char kDigits[] = "0123456789-+";
const char kDecimal[] = "0123456789.-+";

// Types each key of keys (one character each; "\b" Backspace, "<" Left,
// ">" Right, "^" Home, "$" End, "~" Delete) into an entry opened on request.
std::string TypeInto(const ViewTextEntryRequest& request, const std::string& keys,
                     std::vector<ViewTextEntry::KeyResult>* results = nullptr) {
  ViewTextEntry entry(request);
  for (size_t i = 0; i < keys.size();) {
    ViewSpecialKey special = kViewSpecialNone;
    switch (keys[i]) {
      case '\b':
        special = kViewSpecialBackspace;
        break;
      case '<':
        special = kViewSpecialLeft;
        break;
      case '>':
        special = kViewSpecialRight;
        break;
      case '^':
        special = kViewSpecialHome;
        break;
      case '$':
        special = kViewSpecialEnd;
        break;
      case '~':
        special = kViewSpecialDelete;
        break;
      default:
        break;
    }
    // Special keys take one byte; any other key takes the whole UTF-8 sequence its lead byte
    // starts, so a multi-byte character reaches Key as one key.
    const int n = special ? 1 : ViewUtf8Length(static_cast<unsigned char>(keys[i]));
    const std::string one = keys.substr(i, static_cast<size_t>(n));
    // Special keys carry no text, so a '<' in keys moves the caret and is never typed.
    const ViewTextEntry::KeyResult r = entry.Key(special, special ? nullptr : one.c_str());
    if (results) results->push_back(r);
    i += static_cast<size_t>(n);
  }
  // The text as it stands after the last key; nothing is committed.
  return entry.Text();
}

TEST(TextEntryTest, FiltersAndLimitsDecideWhatIsTyped) {
  // Each case opens a fresh entry. E.g. "123\b4<\b" at length 3: 123, Backspace leaves 12, 4 gives
  // 124, Left puts the caret before 4, Backspace removes 2, leaving 14. For the byte limit of 3,
  // one 2-byte character fits, a second would make 4 bytes and is refused, and the 1-byte x makes
  // exactly 3.
  const struct {
    const char* why;
    const char* initial;
    const char* allowed;  // null: no filter
    int maxLength;
    bool bytes;
    const char* keys;
    const char* want;
  } kCases[] = {
      {"integer field takes a sign and digits", "", kDigits, 16, false, "-12", "-12"},
      {"integer field refuses the decimal point", "", kDigits, 16, false, "1.5", "15"},
      {"decimal field takes the point, refuses the comma", "", kDecimal, 16, false, "1,5.2", "15.2"},
      {"an empty set refuses everything", "", "", 16, false, "abc", ""},
      {"no filter takes anything printable", "", nullptr, 0, false, "a b!", "a b!"},
      {"the opening text is selected and replaced", "42", kDigits, 16, false, "7", "7"},
      {"a full field still takes a key that replaces its selection", "123", kDigits, 3, false, "9", "9"},
      {"a fourth character is refused at length 3", "", kDigits, 3, false, "1234", "123"},
      {"at the limit Backspace and arrows still work", "", kDigits, 3, false, "123\b4<\b", "14"},
      {"Home, End and Delete", "", nullptr, 0, false, "abc^~$d", "bcd"},
      {"the limit counts characters", "", nullptr, 2, false, "\xC3\xA9\xC3\xA9x", "\xC3\xA9\xC3\xA9"},
      {"or bytes", "", nullptr, 3, true, "\xC3\xA9\xC3\xA9x", "\xC3\xA9x"},
      {"Backspace removes a whole character", "", nullptr, 0, false, "a\xE2\x82\xAC\b", "a"},
      {"control characters are no text", "", nullptr, 0, false,
       "a\x01"
       "b",
       "ab"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(TypeInto(Request(c.initial, c.allowed, c.maxLength, c.bytes), c.keys), c.want) << c.why;
  }
}

// A field that takes letters as capitals: a to z go in as A to Z, before
// its filter decides; other characters as typed.
TEST(TextEntryTest, ACapitalsFieldTakesSmallLettersAsCapitals) {
  // Without a filter every key goes in, small letters as capitals and the rest as typed; the
  // capitals filter has no '!' and no non-ASCII character, so those are refused.
  const struct {
    const char* why;
    const char* allowed;
    const char* want;
  } kCases[] = {
      {"no filter", nullptr, "DUSK 2!\xC3\xA9"},
      {"a filter of capitals takes the small letters", "ABCDEFGHIJKLMNOPQRSTUVWXYZ 2", "DUSK 2"},
  };
  for (const auto& c : kCases) {
    ViewTextEntryRequest request = Request("", c.allowed, 0);
    // Set after Request, which has no parameter for it.
    request.capitals = true;
    EXPECT_EQ(TypeInto(request, "Dusk 2!\xC3\xA9"), c.want) << c.why;
  }
}

TEST(TextEntryTest, RefusedKeysAreSwallowedEndingKeysCommitAndEscapeCancels) {
  std::vector<ViewTextEntry::KeyResult> results;
  // With digits and length 2: 1 is edited, a is refused by the filter, 2 is edited, 3 finds the
  // field full.
  TypeInto(Request("", kDigits, 2), "1a23", &results);
  EXPECT_EQ(results, (std::vector<ViewTextEntry::KeyResult>{ViewTextEntry::kEdited, ViewTextEntry::kRefused,
                                                            ViewTextEntry::kEdited, ViewTextEntry::kFull}));
  // Every ending key commits and leaves the text unchanged.
  for (ViewSpecialKey key : {kViewSpecialReturn, kViewSpecialEnter, kViewSpecialTab}) {
    ViewTextEntry entry(Request("5", kDigits, 2));
    EXPECT_EQ(entry.Key(key, nullptr), ViewTextEntry::kCommit) << key;
    EXPECT_EQ(entry.Text(), "5");
  }
  ViewTextEntry entry(Request("5", kDigits, 2));
  // Escape cancels instead of committing.
  EXPECT_EQ(entry.Key(kViewSpecialEscape, nullptr), ViewTextEntry::kCancel);
}

TEST(TextEntryTest, AClickPutsTheCaretAtTheNearestBoundary) {
  ViewFont font("DejaVu Sans Mono", 12);
  ViewTextEntryRequest request = Request("abcd", nullptr, 0);
  ViewTextEntry entry(request);
  int w1 = 0, w2 = 0, h = 0;
  font.Measure("a", 1, &w1, &h);
  font.Measure("ab", 2, &w2, &h);
  // Two pixels of margin plus the width of "ab" plus one lands just past the second boundary and
  // nearer to it than to the third.
  entry.ClickAt(2 + w2 + 1, font);  // just right of "ab", left-aligned with a 2-pixel margin
  EXPECT_EQ(entry.Caret(), 2);
  // The click collapses the selection the field opened with, so X is inserted rather than
  // replacing the whole text.
  EXPECT_EQ(entry.SelectionStart(), entry.SelectionEnd());
  entry.Key(kViewSpecialNone, "X");
  EXPECT_EQ(entry.Text(), "abXcd");
}

TEST(TextEntryTest, TheFieldIsPaintedInItsColours) {
  ViewFont font("DejaVu Sans Mono", 12);
  ViewTextEntryRequest request = Request("", nullptr, 0);
  request.background = PIX_MakePixel(10, 20, 30, 255);
  ViewTextEntry entry(request);
  // Starts at 0 by 0; the asserts below check that Paint sizes it to the field's 80 by 20.
  PIX_MemBitmap bm(0, 0, 0);
  entry.Paint(&bm, font);
  ASSERT_EQ(bm.getWidth(), 80);
  ASSERT_EQ(bm.getHeight(), 20);
  // Row 10, column 40 is the middle of an empty field, where only the background can show.
  EXPECT_EQ(bm.getBits()[bm.getRowSpan() * 10 + 40], request.background);

  // Selected text lies on the selection colour (a field opens with all of
  // its text selected).
  request.text = "    ";
  // The four spaces leave no glyph ink, so the selection colour shows through wherever the text
  // lies.
  request.selection = PIX_MakePixel(90, 60, 30, 255);
  ViewTextEntry selected(request);
  selected.Paint(&bm, font);
  // Column 6 on row 10 falls inside the first selected space.
  EXPECT_EQ(bm.getBits()[bm.getRowSpan() * 10 + 6], request.selection);
}

// ---- Entries in a view -------------------------------------------------------------

class EntryInViewTest : public ViewFixture {
 protected:
  // Also checks that a second open is refused while one entry is open.
  void Open(const char* text = "12") {
    ASSERT_TRUE(m_view->OpenTextEntry(Request(text, kDigits, 16)));
    EXPECT_TRUE(m_backend->FieldShown());
    EXPECT_FALSE(m_view->OpenTextEntry(Request("", kDigits, 16)));  // one at a time
  }
  // Filters the client's calls down to commits, keeping their text in order.
  std::vector<std::string> Commits() const {
    std::vector<std::string> out;
    for (const ClientCall& c : m_client.calls)
      if (c.what == "commit") out.push_back(c.text);
    return out;
  }
};

TEST_F(EntryInViewTest, KeysWhileOpenNeverReachTheGui) {
  // The initial "12" is selected, so 5 replaces it; Up is swallowed and q is refused by the
  // filter, and none of these reach the client.
  Open();
  m_backend->Type("5");
  m_backend->Key(kViewSpecialUp);
  m_backend->Type("q");
  Run();
  EXPECT_TRUE(m_client.calls.empty());
  EXPECT_TRUE(m_backend->ForwardedKeys().empty());
  EXPECT_EQ(m_view->TextEntry()->Text(), "5");
}

// A key past the field's length tells the client the field is full, each
// time; a key the filter refuses does not.
TEST_F(EntryInViewTest, AKeyPastTheLimitTellsTheClientTheFieldIsFull) {
  // Sixteen digits fill the field with no client call. Then q is refused silently, 7 is past the
  // limit (full), Backspace removes the last 6, 8 fills the gap, and the second 8 is full again.
  Open();
  m_backend->Type("1234567890123456");
  Run();
  EXPECT_TRUE(m_client.calls.empty());
  m_backend->Type("q7");
  m_backend->Key(kViewSpecialBackspace);
  m_backend->Type("88");
  Run();
  EXPECT_EQ(m_client.Names(), (std::vector<std::string>{"full", "full"}));
  EXPECT_EQ(m_view->TextEntry()->Text(), "1234567890123458");
}

TEST_F(EntryInViewTest, AClickElsewhereTakesTheTextThenActsAsAClick) {
  // The commit with "7" comes before the click's down and up.
  Open();
  m_backend->Type("7");
  m_backend->Click(150, 100);
  Run();
  EXPECT_EQ(m_client.Names(), (std::vector<std::string>{"commit", "down", "up"}));
  EXPECT_EQ(m_client.calls[0].text, "7");
}

TEST_F(EntryInViewTest, AClickInTheFieldOnlyMovesTheCaret) {
  Open("1234");
  // x 3 lies nearer the boundary before the first digit than any other, so the caret goes to 0 and
  // no client call is made.
  m_backend->ClickField(3, 5);
  Run();
  EXPECT_TRUE(m_client.calls.empty());
  ASSERT_NE(m_view->TextEntry(), nullptr);
  EXPECT_EQ(m_view->TextEntry()->Caret(), 0);
}

TEST_F(EntryInViewTest, TheWheelDropsTheEntry) {
  // The wheel drops the typed 9 without a commit and still reaches the client as a wheel call.
  Open();
  m_backend->Type("9");
  m_backend->Wheel(20, 20, -1);
  Run();
  EXPECT_EQ(m_client.Names(), (std::vector<std::string>{"wheel"}));
  EXPECT_FALSE(m_backend->FieldShown());
}

// The keys and events that end an entry, under each way of opening the
// editor: a view the host asked for takes the text on Tab and when the
// focus goes; the host's window takes it only on Return or Enter and drops
// it when deactivated.
TEST_F(EntryInViewTest, EndingKeysAndFocusLossUnderEachRoadsRules) {
  // Window rules: focus loss drops the entry, and only Return or Enter end it.
  ViewRules hostWindow;
  hostWindow.focusLossDropsEntry = true;
  hostWindow.onlyReturnEndsEntry = true;
  const struct {
    const char* why;
    ViewRules rules;
    bool focusLoss;  // else the key
    ViewSpecialKey key;
    bool taken;
    bool stillOpen;
  } kCases[] = {
      {"view: Return", ViewRules(), false, kViewSpecialReturn, true, false},
      {"view: Tab", ViewRules(), false, kViewSpecialTab, true, false},
      {"view: focus loss", ViewRules(), true, kViewSpecialNone, true, false},
      {"view: Escape", ViewRules(), false, kViewSpecialEscape, false, false},
      {"window: Escape", hostWindow, false, kViewSpecialEscape, false, false},
      {"window: Return", hostWindow, false, kViewSpecialReturn, true, false},
      {"window: Enter", hostWindow, false, kViewSpecialEnter, true, false},
      {"window: Tab", hostWindow, false, kViewSpecialTab, false, true},
      {"window: deactivated", hostWindow, true, kViewSpecialNone, false, false},
  };
  for (const auto& c : kCases) {
    // Clears any entry left open by the previous case (the window Tab case stays open) and the
    // calls it made.
    m_view->EndTextEntry(false);
    m_client.calls.clear();
    m_view->SetRules(c.rules);
    Open();
    // x is refused by the digit filter, so the text is "34" replacing the selected "12".
    m_backend->Type("3x4");
    if (c.focusLoss)
      m_backend->FocusOut();
    else
      m_backend->Key(c.key);
    Run();
    EXPECT_EQ(Commits(), c.taken ? std::vector<std::string>{"34"} : std::vector<std::string>{}) << c.why;
    EXPECT_EQ(m_backend->FieldShown(), c.stillOpen) << c.why;
    EXPECT_EQ(m_view->TextEntry() != nullptr, c.stillOpen) << c.why;
    if (c.stillOpen) {
      EXPECT_EQ(m_view->TextEntry()->Text(), "34") << c.why << ": Tab typed nothing";
    }
  }
}

TEST_F(EntryInViewTest, TheWheelOverTheFieldActsAsOverTheView) {
  Open();
  ViewEvent wheel;
  wheel.kind = ViewEvent::kButtonPress;
  wheel.target = ViewEvent::kTextField;
  // Button 5 comes through as a wheel step of -1, and field coordinates are shifted by the field's
  // origin.
  wheel.button = 5;
  wheel.x = 3, wheel.y = 4;
  m_backend->Queue(wheel);
  Run();
  ASSERT_EQ(m_client.Names(), (std::vector<std::string>{"wheel"}));
  EXPECT_EQ(m_client.calls[0].x, 13);  // the field starts at 10, 10
  EXPECT_EQ(m_client.calls[0].y, 14);
  EXPECT_EQ(m_client.calls[0].value, -1);
  EXPECT_FALSE(m_backend->FieldShown());
}

TEST_F(EntryInViewTest, DragsWaitUntilTheEntryIsClosed) {
  Open();
  // A move with button 1 held is swallowed while the entry is open, and only the move after
  // closing becomes a drag.
  m_backend->Move(30, 30, kViewButton1Held);
  Run();
  EXPECT_TRUE(m_client.calls.empty());
  m_view->EndTextEntry(false);
  m_backend->Move(31, 30, kViewButton1Held);
  Run();
  EXPECT_EQ(m_client.Names(), (std::vector<std::string>{"drag"}));
}

TEST_F(EntryInViewTest, ClosingRepaintsWhatTheFieldCovered) {
  // Runs first so that the invalid area checked below comes only from closing the field.
  Run();
  Open();
  m_view->EndTextEntry(false);
  EXPECT_EQ(m_view->InvalidArea(), ViewRect(0, 0, kWidth, kHeight));
  EXPECT_TRUE(Commits().empty());
  // With no entry open, taking the text has nothing to commit.
  m_view->EndTextEntry(true);  // nothing open: nothing taken
  EXPECT_TRUE(Commits().empty());
}

}  // namespace
