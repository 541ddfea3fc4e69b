// The librarian's search: a click in the closed SEARCH field opens it for
// typing; closing the search gives SOURCE the library's menu and the bank it
// showed before; the labels that name the found sounds' banks lie only on
// rows that hold no sound, and a long bank is shortened in its folder's
// middle first.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "KIT/IModule/ControlLayer.h"
#include "KIT/IModule/IGraphics.h"
#include "KIT/IModule/IParam.h"
#include "KIT/IModule/ITextControls.h"
#include "src/LibrarianViewControl.h"
#include "tests/editor/librarian_menus_fixture.h"

namespace {

using Place = LibrarianViewControl::LabelPlace;
constexpr int kLines = LibrarianViewControl::kSubColumnRows, kSubColumns = 7;

// ---- Where the labels lie ----------------------------------------------------------

// The labels' places for a few counts of sounds and of banks: in the
// sub-columns after the sounds, as wide as they can be, sixteen to a column
// of labels; once those are too few, one to each free row after the sounds.
TEST(BankLabelPlaces, LabelsTakeTheSubColumnsAfterTheSoundsElseTheFreeRows) {
  struct Case {
    const char* what;
    int sounds, labels;
    std::vector<Place> places;
  };
  const std::vector<Case> cases = {
      {"no bank", 12, 0, {}},
      {"four sounds of two banks", 4, 2, {{0, 1, 6}, {1, 1, 6}}},
      {"a full first sub-column", 16, 1, {{0, 1, 6}}},
      {"25 sounds of three banks", 25, 3, {{0, 2, 6}, {1, 2, 6}, {2, 2, 6}}},
      {"96 sounds: the last sub-column", 96, 2, {{0, 6, 6}, {1, 6, 6}}},
      {"99 sounds: the rows after them", 99, 2, {{3, 6, 6}, {4, 6, 6}}},
      {"99 sounds of more banks than free rows",
       99,
       20,
       {{3, 6, 6},
        {4, 6, 6},
        {5, 6, 6},
        {6, 6, 6},
        {7, 6, 6},
        {8, 6, 6},
        {9, 6, 6},
        {10, 6, 6},
        {11, 6, 6},
        {12, 6, 6},
        {13, 6, 6},
        {14, 6, 6},
        {15, 6, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LibrarianViewControl::placeBankLabels(c.sounds, c.labels), c.places);
  }
  // Twenty labels after 40 sounds: two columns of labels, two sub-columns each.
  const std::vector<Place> twenty = LibrarianViewControl::placeBankLabels(40, 20);
  ASSERT_EQ(twenty.size(), 20u);
  EXPECT_EQ(twenty.front(), (Place{0, 3, 4}));
  EXPECT_EQ(twenty[15], (Place{15, 3, 4}));
  EXPECT_EQ(twenty[16], (Place{0, 5, 6}));
  EXPECT_EQ(twenty.back(), (Place{3, 5, 6}));
}

// Whatever the numbers of sounds and of banks: no label lies on a row that
// holds a sound or on another label, every label lies on the list, and
// every bank gets its label while the free rows suffice.
TEST(BankLabelPlaces, NoLabelCoversASoundOrAnotherLabel) {
  for (int sounds = 0; sounds <= 99; ++sounds)
    for (int labels = 0; labels <= sounds; ++labels) {
      SCOPED_TRACE(std::to_string(sounds) + " sounds, " + std::to_string(labels) + " labels");
      const std::vector<Place> places = LibrarianViewControl::placeBankLabels(sounds, labels);
      const int freeRows = kSubColumns * kLines - sounds;
      ASSERT_EQ(static_cast<int>(places.size()), std::min(labels, freeRows));
      std::set<int> taken;
      for (const Place& place : places) {
        ASSERT_GE(place.line, 0);
        ASSERT_LT(place.line, kLines);
        ASSERT_LE(0, place.first);
        ASSERT_LE(place.first, place.last);
        ASSERT_LT(place.last, kSubColumns);
        for (int column = place.first; column <= place.last; ++column) {
          const int row = column * kLines + place.line;
          ASSERT_GE(row, sounds) << "over the sound of row " << row + 1;
          ASSERT_TRUE(taken.insert(row).second) << "over another label at row " << row + 1;
        }
      }
    }
}

// ---- A label's words ---------------------------------------------------------------

// Seven pixels a character.
int Measure(const std::string& text) { return static_cast<int>(text.size()) * 7; }

TEST(BankLabelText, TheFolderIsShortenedInItsMiddleBeforeTheName) {
  const auto fit = [](const std::string& place, const std::string& name, int characters) {
    return LibrarianViewControl::fitBankLabel("01-10", place, name, characters * 7, Measure);
  };
  EXPECT_EQ(fit("", "Mine.vrn", 30), "01-10 Mine.vrn");
  EXPECT_EQ(fit("Studio A/", "Factory 1.vrn", 30), "01-10 Studio A/Factory 1.vrn");
  // The folder's start and end, the name whole; two folders that differ in
  // their ends stay apart.
  const std::string a = fit("Old Studio Backups A/", "Factory 1.vrn", 28);
  const std::string b = fit("Old Studio Backups B/", "Factory 1.vrn", 28);
  EXPECT_EQ(a, "01-10 Ol...s A/Factory 1.vrn");
  EXPECT_NE(a, b);
  EXPECT_LE(Measure(b), 28 * 7);
  // Too little room for the name with some of the folder: both are cut
  // together in their middle, the numbers kept whole.
  const std::string narrow = fit("Old Studio Backups A/", "Factory 1.vrn", 16);
  EXPECT_EQ(narrow.rfind("01-10 Ol", 0), 0u) << narrow;
  EXPECT_NE(narrow.find("..."), std::string::npos) << narrow;
  EXPECT_EQ(narrow.substr(narrow.size() - 4), ".vrn") << narrow;
  EXPECT_LE(Measure(narrow), 16 * 7);
  const std::string plain = fit("", "A bank with a very long name.vrn", 20);
  EXPECT_EQ(plain.rfind("01-10 A", 0), 0u) << plain;
  EXPECT_LE(Measure(plain), 20 * 7);
}

// ---- The search on the editor ------------------------------------------------------

class LibrarianSearchTest : public LibrarianMenusTest {
 protected:
  void SetUp() override {
    LibrarianMenusTest::SetUp();
    WriteBank("Factory/first.syx", 99, 1);
    WriteBank("Factory/second.syx", 99, 2);
  }

  // The editor with its window on the librarian page.
  void OpenLibrarianPage() {
    ASSERT_NE(OpenWithWindow(), nullptr);
    ASSERT_NE(m_backend, nullptr);
    Change(kMainTab, 1);
  }
  void Change(int index, double value) {
    m_plug->GetParam(index)->Set(value);
    m_plug->OnParamChange(index);
    Settle();
  }
  void Settle() {
    m_view->RunPending();
    Tick();
  }
  // A press and release of the left button at a window point, as the
  // window delivers them (a popup it opens answers the script of Choose).
  void Click(int x, int y) {
    IMouseMod mod;
    mod.L = true;
    IGraphics* gui = m_plug->GetGUI();
    gui->OnMouseDown(x, y, &mod);
    gui->OnMouseUp(x, y, &mod);
    Settle();
  }
  void Click(const IRECT& r) { Click((r.L + r.R) / 2, (r.T + r.B) / 2); }
  void ClickSource() { Click(Menu<BankMenuControl>(kMenuRightPatch)->GetRECT()); }
  // The search field's place.
  IRECT FieldPlace() {
    ControlLayer* field = inside(m_plug).searchFieldLayer;
    EXPECT_TRUE(field && field->controls.GetSize() > 0);
    return field && field->controls.GetSize() > 0 ? field->controls.Get(0)->GetRECT() : IRECT();
  }
  // What a parameter shows, as the host reads it.
  std::string ParamText(int index) {
    char text[IParam::kDisplayBufferSize] = {};
    m_plug->GetParam(index)->GetDisplayForHost(text, true);
    return text;
  }
  // The name of a row of the source list.
  std::string LowerRowText(int row) {
    KIT_String text;
    m_plug->librarianView->lowerRow(row)->GetTextCopy(&text);
    return text.Get() ? text.Get() : "";
  }
  bool Shown(int menu) { return inside(m_plug).librarianMenuLayers[menu]->visible.Load(); }
};

// SOURCE on second.syx; a search whose second result bank is chosen in
// SOURCE; the magnifier off: SOURCE lists the library on second.syx, its
// menu is the library's, and a bank chosen in it is shown.
TEST_F(LibrarianSearchTest, ClosingTheSearchGivesSourceTheLibraryOnTheBankOfBefore) {
  OpenLibrarianPage();
  const int second = FileBankIndex("second.syx"), first = FileBankIndex("first.syx");
  ASSERT_GE(second, 0);
  Choose({"Factory", "second.syx"});
  ClickSource();
  ASSERT_EQ(Library().lowerBankIndex, second);

  Change(kPatchSearch, 1);
  // The 99 sounds of first.syx: a full result bank and an empty one.
  m_plug->GetParam(kPatchSearchString)->SetDisplayText(0, "P1");
  m_plug->OnParamChange(kPatchSearchString);
  Settle();
  ASSERT_EQ(Library().searchBanks.size(), 2u);
  Choose({"Search Results 2"});
  ClickSource();
  ASSERT_EQ(Library().lowerBankIndex, 1) << "the second result bank was not chosen";

  Change(kPatchSearch, 0);
  EXPECT_FALSE(Shown(kMenuRightSearch)) << "the results' menu lies over SOURCE";
  EXPECT_TRUE(Shown(kMenuRightPatch));
  EXPECT_EQ(Library().lowerBankIndex, second);
  EXPECT_EQ(ParamText(kPatchSelectionListLower), "second.syx");
  ASSERT_NE(m_plug->librarianView, nullptr);
  EXPECT_EQ(LowerRowText(3), Library().fileBanks[static_cast<size_t>(second)]->patches.at(3).name);

  Choose({"Factory", "first.syx"});
  ClickSource();
  EXPECT_EQ(Library().lowerBankIndex, first);
  EXPECT_EQ(ParamText(kPatchSelectionListLower), "first.syx");
  EXPECT_EQ(LowerRowText(3), Library().fileBanks[static_cast<size_t>(first)]->patches.at(3).name);
}

// An empty word searched for ends the results alike.
TEST_F(LibrarianSearchTest, AnEmptyWordGivesSourceTheLibraryOnTheBankOfBefore) {
  OpenLibrarianPage();
  const int second = FileBankIndex("second.syx");
  Choose({"Factory", "second.syx"});
  ClickSource();
  Change(kPatchSearch, 1);
  for (const char* word : {"P1", ""}) {
    m_plug->GetParam(kPatchSearchString)->SetDisplayText(0, word);
    m_plug->OnParamChange(kPatchSearchString);
    Settle();
  }
  EXPECT_FALSE(Shown(kMenuRightSearch));
  EXPECT_TRUE(Shown(kMenuRightPatch));
  EXPECT_EQ(Library().lowerBankIndex, second);
  EXPECT_EQ(ParamText(kPatchSelectionListLower), "second.syx");
}

// A click where the closed field lies opens it for typing, as the magnifier
// does: the word typed next is searched for. While the categories are
// listed (the magnifier greyed out) the click opens nothing.
TEST_F(LibrarianSearchTest, AClickInTheClosedFieldOpensItForTheWordTypedNext) {
  OpenLibrarianPage();
  ASSERT_EQ(Value(kPatchSearch), 0);
  Change(kCategorySelection, 1);
  Click(FieldPlace());
  EXPECT_EQ(Value(kPatchSearch), 0) << "the search opened over the categories";
  EXPECT_EQ(m_view->TextEntry(), nullptr);
  Change(kCategorySelection, 0);

  Click(FieldPlace());
  EXPECT_EQ(Value(kPatchSearch), 1);
  EXPECT_TRUE(inside(m_plug).searchFieldLayer->visible.Load());
  ASSERT_NE(m_view->TextEntry(), nullptr) << "the field is not open for typing";
  m_backend->Type("P2 1");
  m_backend->Key(kViewSpecialReturn);
  Settle();
  ASSERT_FALSE(Library().searchBanks.empty()) << "nothing was searched for";
  EXPECT_EQ(ParamText(kPatchSearchString), "P2 1");
  EXPECT_EQ(Library().searchBanks.front()->patches.size(), 11u);  // P2 1, P2 10 to P2 19
}

// The labels' words on the editor: two banks of one name named with their
// folders; a page of 99 sounds from 20 banks, whose 13 free rows name twelve
// banks and then the other eight together.
TEST_F(LibrarianSearchTest, TheLabelsNameEachBankOnceAndTheRestTogether) {
  WriteBank("Factory/twin.syx", 99, 70, {"TWIN 1", "TWIN 2", "TWIN 3"});
  WriteBank("Other/twin.syx", 99, 71, {"TWIN 4", "TWIN 5"});
  for (int seed = 100; seed < 120; ++seed) {
    const std::string many = "MANY " + std::to_string(seed);
    WriteBank("Many/b" + std::to_string(seed) + ".syx", 99, seed, std::vector<std::string>(5, many));
  }
  OpenLibrarianPage();
  const auto search = [this](const char* word) {
    m_plug->GetParam(kPatchSearchString)->SetDisplayText(0, word);
    m_plug->OnParamChange(kPatchSearchString);
    Settle();
    return m_plug->librarianView->bankLabels();
  };
  const std::string dash = "\xE2\x80\x93";
  Change(kPatchSearch, 1);
  EXPECT_EQ(search("TWIN"), (std::vector<std::string>{"01" + dash + "03 Factory/twin.syx",
                                                      "04" + dash + "05 Other/twin.syx"}));
  const std::vector<std::string> many = search("MANY");
  ASSERT_EQ(many.size(), 13u);
  EXPECT_EQ(many.front(), "01" + dash + "05 b100.syx");
  EXPECT_EQ(many[11], "56" + dash + "60 b111.syx");
  EXPECT_EQ(many.back(), "61" + dash + "99 8 banks");
}
}  // namespace
