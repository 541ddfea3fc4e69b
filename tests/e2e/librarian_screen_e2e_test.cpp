// The librarian page tells the truth on the screen, in the editor's X window
// at each of its sizes, driven by real input through the X server and read
// in the pixels the server shows: the search field takes the keys typed
// after the magnifier's click and keeps a word that found nothing; SOURCE
// showing the edited bank follows its edits, also
// after a restored session; a long bank name is shortened from its own
// characters and clear of its field's arrow; slot names stand 8 pixels
// high; a short import says which slots came from the file; the rename
// overlay says what its keys do, in the words it is drawn with.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/x_librarian_sizes.h"
#include "tools/imggen/canvas.h"
#include "tools/imggen/widgets.h"

namespace e2e {
namespace {

// A bank of the library whose name is longer than its field.
const std::string kLongBank = "Strings and pads from the old studio computer backup.syx";
// Sounds that a search for "MINE" finds: three in one bank, one in another.
const std::vector<std::string> kMine = {"MINE ONE", "MINE TWO", "MINE THREE"};
const std::vector<std::string> kYours = {"MINE YOURS"};
// A bank whose first slot has no name (its row shows the number alone) and
// whose names are capitals without descenders.
const std::vector<std::string> kTall = {"", "HELLO WORLD", "FIVE ELMS", "HEAVY TIDE"};

// The runs of columns of box that hold ink, left to right, as [l, r).
std::vector<std::pair<int, int>> InkRuns(const Picture& picture, const Box& box) {
  std::vector<std::pair<int, int>> runs;
  for (int x = box.l; x < box.r; ++x) {
    bool inked = false;
    for (int y = box.t; y < box.b && !inked; ++y) inked = Ink(picture.At(x, y));
    if (!inked) continue;
    if (!runs.empty() && runs.back().second == x)
      runs.back().second = x + 1;
    else
      runs.emplace_back(x, x + 1);
  }
  return runs;
}

// The fields of the page at scale 1.0.
constexpr Box kEditedField{1016, 132, 1304, 154}, kSourceField{1016, 172, 1304, 194};
constexpr Box kSearchFieldBox{1038, 453, 1242, 475};
// The rename overlay's card, and the band of its hint line.
constexpr Box kRenameCard{570, 269, 930, 397}, kRenameHint{582, 362, 918, 390};

class LibrarianScreenEndToEnd : public XLibrarianAtSize {
 protected:
  void SetUp() override {
    XLibrarianAtSize::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string patches = DataFolder() + "/Patches/";
    WriteLibraryBank(patches + "Mine.vrn", 7, kMine);
    WriteLibraryBank(patches + "Yours.vrn", 9, kYours);
    WriteLibraryBank(patches + "Tall.vrn", 11, kTall);
    WriteLibraryBank(patches + kLongBank, 13);
  }

  void Click(const Box& box) { m_x.Click(m_window, MiddleX(box), MiddleY(box)); }
  void Drag(const Box& from, const Box& to) {
    m_x.Drag(m_window, MiddleX(from), MiddleY(from), MiddleX(to), MiddleY(to));
  }
};

class AtEachSize : public LibrarianScreenEndToEnd, public ::testing::WithParamInterface<Size> {};

// The magnifier by hand, then the word typed at once, with no click on the
// field: the search runs on it. A word that finds nothing stays in the
// field, on the screen too; Escape in a field opened empty gives the hint
// back.
TEST_F(LibrarianScreenEndToEnd, TheSearchFieldTakesTheKeysAfterTheMagnifierAndKeepsAWordThatFoundNothing) {
  std::unique_ptr<Host> host = OpenAt(kSizes[1]);
  ASSERT_TRUE(host->Open());
  SearchSwitch(*host, 1);
  m_x.Key(XK_Escape);
  EXPECT_EQ(host->Command("sync"), "synced");
  EXPECT_EQ(host->ParamText(kPatchSearchString), "search...");
  const Picture hint = Screen(*host, "search-hint");

  SearchSwitch(*host, 0);
  SearchSwitch(*host, 1);
  m_x.Type("MINE");
  m_x.Key(XK_Return);
  EXPECT_EQ(host->WaitForText(kStatusLine, {"found", "No results"}), "4 patches found");
  EXPECT_EQ(host->ParamText(kValueLine), "Search: MINE");
  Screen(*host, "search-found");

  m_x.Click(m_window, kSearchField.x, kSearchField.y);
  EXPECT_EQ(host->Command("sync"), "synced");
  m_x.Type("QQZZ");
  m_x.Key(XK_Return);
  // The line still says what the last search found until this one is done.
  EXPECT_EQ(host->WaitForText(kStatusLine, {"No results"}), "No results - Try another keyword!");
  EXPECT_EQ(host->ParamText(kPatchSearchString), "QQZZ");
  const Picture missed = Screen(*host, "search-missed");
  EXPECT_FALSE(Empty(InkBox(missed, kSearchFieldBox))) << "the field shows nothing";
  EXPECT_GT(Differences(missed, hint, kSearchFieldBox), 0) << "the field shows the hint";
  EXPECT_EQ(host->Quit(), 0);
}

// SOURCE and EDITED BANK both on Factory 1.vrn: a sound dragged into the
// edited bank shows in both lists; after a restart that restores the
// session, the next drag shows in both as well.
TEST_F(LibrarianScreenEndToEnd, SourceShowingTheEditedBankFollowsItsEditsAlsoAfterARestore) {
  const Box away = RowAt(1.0, 0, 90);
  const auto expectBothShow = [&](Host& host, int row, const std::string& name) {
    Picture shown = Screen(host, name);
    EXPECT_EQ(NameArea(shown, ListRow(1, row)), NameArea(shown, ListRow(0, row)))
        << "the source list does not show the edit of slot " << row + 1;
    return shown;
  };
  {
    std::unique_ptr<Host> host = OpenAt(kSizes[1], true);
    ASSERT_TRUE(host->Open());
    ASSERT_EQ(host->ParamText(kPatchSelectionListUpper), "Factory 1.vrn");
    ASSERT_EQ(host->ParamText(kPatchSelectionListLower), "Factory 1.vrn");
    Click(away);
    const Picture before = Screen(*host, "source-before");
    ASSERT_NE(NameArea(before, ListRow(1, 4)), NameArea(before, ListRow(1, 2)));
    Drag(RowAt(1.0, 1, 2), RowAt(1.0, 0, 4));
    ASSERT_TRUE(host->WaitForParam(kBankEditUnsaved, 1)) << "the drag copied nothing";
    Click(away);
    const Picture edited = expectBothShow(*host, 4, "source-edited");
    EXPECT_EQ(NameArea(edited, ListRow(1, 4)), NameArea(before, ListRow(1, 2)));
    EXPECT_EQ(host->Quit(), 0);
  }
  std::unique_ptr<Host> host = OpenAt(kSizes[1], true);
  ASSERT_TRUE(host->Open());
  ASSERT_EQ(host->Param(kBankEditUnsaved), 1) << "the session was not restored";
  Drag(RowAt(1.0, 1, 3), RowAt(1.0, 0, 5));
  Click(away);
  ASSERT_TRUE(XServer::WaitFor([&] {
    const Picture shown = Screen(*host, "source-restored-edited");
    return NameArea(shown, ListRow(0, 5)) == NameArea(shown, ListRow(1, 3));
  })) << "the drag after the restore copied nothing";
  expectBothShow(*host, 5, "source-restored-edited");
  expectBothShow(*host, 4, "source-restored-edited");
  EXPECT_EQ(host->Quit(), 0);
}

// The long-named bank chosen by hand in EDITED BANK and SOURCE, then the
// library read again (Refresh Folders): each field names it with its own
// characters only, and its text ends clear of the field's arrow.
TEST_P(AtEachSize, ALongBankNameIsShortenedFromItsOwnCharactersClearOfTheArrow) {
  std::unique_ptr<Host> host = OpenAt(GetParam());
  ASSERT_TRUE(host->Open());
  ASSERT_TRUE(ChooseAt(*host, kEditedBankMenu, {kLongBank}));
  ASSERT_TRUE(ChooseAt(*host, kSourceBankMenu, {kLongBank}));
  ASSERT_TRUE(ChooseAt(*host, kLibrarianMainMenu, {"Refresh Folders"}));
  const Picture shown = Screen(*host, std::string("long-name-") + GetParam().name);
  for (const auto& [list, field] : {std::pair{kPatchSelectionListUpper, kEditedField},
                                    std::pair{kPatchSelectionListLower, kSourceField}}) {
    SCOPED_TRACE(list);
    // Each piece around "..." is the name's own.
    const std::string named = host->ParamText(list);
    ASSERT_FALSE(named.empty());
    for (size_t from = 0; from <= named.size();) {
      const size_t cut = std::min(named.find("...", from), named.size());
      EXPECT_NE(kLongBank.find(named.substr(from, cut - from)), std::string::npos) << named;
      from = cut + 3;
    }
    // The arrow is the last run of ink; the text ends three pixels or more
    // before it.
    const Box box = At(m_scale, field);
    const std::vector<std::pair<int, int>> runs =
        InkRuns(shown, {box.l + 2, box.t + 2, box.r - 2, box.b - 2});
    ASSERT_GE(runs.size(), 2u);
    const int arrow = runs.back().first, text = runs[runs.size() - 2].second;
    EXPECT_GE(arrow, box.r - At(m_scale, 18)) << "the last letter runs into the arrow";
    EXPECT_GE(arrow - text, 3) << "the text touches the arrow";
  }
  EXPECT_EQ(host->Quit(), 0);
}

// Tall.vrn chosen as the edited bank: the names of its slots, measured right
// of the program numbers, stand 8 pixels high or more.
TEST_P(AtEachSize, SlotNamesStandEightPixelsHigh) {
  std::unique_ptr<Host> host = OpenAt(GetParam());
  ASSERT_TRUE(host->Open());
  ASSERT_TRUE(ChooseAt(*host, kEditedBankMenu, {"Tall.vrn"}));
  Click(RowAt(m_scale, 0, 90));  // no slot of the first sub-column selected
  const Picture shown = Screen(*host, std::string("slot-names-") + GetParam().name);
  // The first slot has no name: its ink is the number's.
  const Box first = RowAt(m_scale, 0, 0);
  const Box number = InkBox(shown, first);
  ASSERT_FALSE(Empty(number));
  const int nameFrom = number.r - first.l + 1;
  for (int slot = 1; slot < static_cast<int>(kTall.size()); ++slot) {
    SCOPED_TRACE(kTall[static_cast<size_t>(slot)]);
    const Box row = RowAt(m_scale, 0, slot);
    const Box name = InkBox(shown, {row.l + nameFrom, row.t, row.r, row.b});
    ASSERT_FALSE(Empty(name));
    EXPECT_GE(name.b - name.t, 8);
  }
  EXPECT_EQ(host->Quit(), 0);
}

// A file of three sounds imported as a bank by hand: the main menu opened
// with a click, its entries walked with the pointer, the file named in the
// dialog. The bank is filled up with numbered sounds; the CC line says which
// slots came from the file, its ink inside its line.
TEST_P(AtEachSize, AShortImportSaysWhichSlotsCameFromTheFile) {
  const std::string file = m_dir + "/three-sounds.syx";
  WriteDumps(file, {SoundDump(3, 0), SoundDump(4, 1), SoundDump(5, 2)});
  std::unique_ptr<Host> host = OpenAt(GetParam());
  ASSERT_TRUE(host->Open());
  const std::set<Window> before = ShownWindows(m_x.display());
  ASSERT_TRUE(ChooseAt(*host, kLibrarianMainMenu, {"Import...", "SysEx (*.syx / *.vrn)"}));
  Window dialog = 0;
  ASSERT_TRUE(XServer::WaitFor([&] {
    for (Window w : ShownWindows(m_x.display()))
      if (!before.count(w)) dialog = w;
    return dialog != 0;
  })) << "no dialog window showed";
  e2e::Click(m_x.display(), dialog, kFileDialogNameField.x, kFileDialogNameField.y);
  for (char c : file) SendKey(m_x.display(), dialog, KeyFor(c));
  e2e::Click(m_x.display(), dialog, kFileDialogConfirm.x, kFileDialogConfirm.y);
  ASSERT_EQ(host->WaitForText(kStatusLine, {"Imported", "Nothing imported", "Import failed"}),
            "Imported 3 sounds as a bank");
  const Picture shown = Screen(*host, std::string("short-import-") + GetParam().name);
  EXPECT_EQ(host->ParamText(kCCLine), "Slots 1 to 3 from the file");
  const Box line = At(m_scale, kCCBox);
  const Box ink = InkBox(shown, line);
  ASSERT_FALSE(Empty(ink)) << "the CC line shows nothing";
  EXPECT_GT(ink.l, line.l);
  EXPECT_LT(ink.r, line.r);
  EXPECT_EQ(host->ParamText(kPatchSelectionListLower), "three-sounds.syx");
  EXPECT_EQ(host->Quit(), 0);
}

// The rename overlay's hint, the words of the card's last line.
const std::string kRenameHintWords = "Return renames the slot, Escape keeps the old name.";

// The columns of the card's hint band that hold ink when the hint is drawn
// with the label font on the card's grey, as the card's image is drawn.
std::vector<bool> HintColumns(const std::string& words) {
  const Box card = kRenameCard;
  imggen::Canvas canvas(card.r - card.l, card.b - card.t);
  canvas.clear(imggen::rgb(38, 40, 44));
  const float h = float(canvas.height());
  canvas.text(words, 24, h - 30, float(canvas.width()) - 48, 18, imggen::fonts::kLabel,
              imggen::palette::kLabelText, imggen::Align::Left);
  PIX_pixel* bits = canvas.bitmap().getBits();
  const int span = canvas.bitmap().getRowSpan();
  std::vector<bool> columns;
  for (int x = kRenameHint.l - card.l; x < kRenameHint.r - card.l; ++x) {
    bool inked = false;
    for (int y = kRenameHint.t - card.t; y < kRenameHint.b - card.t && !inked; ++y)
      inked = Ink(bits[y * span + x]);
    columns.push_back(inked);
  }
  return columns;
}

// Rename by hand on a slot: the overlay's card shows its hint inside the
// card; at the size its image is drawn for, the hint is the words that say
// what the keys do.
TEST_P(AtEachSize, TheRenameOverlaysHintSaysWhatItsKeysDo) {
  std::unique_ptr<Host> host = OpenAt(GetParam());
  ASSERT_TRUE(host->Open());
  const Box slot = RowAt(m_scale, 0, 4);
  ASSERT_TRUE(ChooseByHand(*host, MiddleX(slot), MiddleY(slot), {"Rename"}, 3));
  EXPECT_EQ(host->Command("sync"), "synced");
  const Picture shown = Screen(*host, std::string("rename-") + GetParam().name);
  const Box card = At(m_scale, kRenameCard), band = At(m_scale, kRenameHint);
  const Box hint = InkBox(shown, band);
  ASSERT_FALSE(Empty(hint)) << "no hint";
  EXPECT_GE(hint.l, card.l + At(m_scale, 16));
  EXPECT_LE(hint.r, card.r - At(m_scale, 16));
  if (m_scale == 1.0) {
    std::vector<bool> inked(static_cast<size_t>(band.r - band.l));
    for (const auto& [l, r] : InkRuns(shown, band))
      for (int x = l; x < r; ++x) inked[static_cast<size_t>(x - band.l)] = true;
    const std::vector<bool> drawn = HintColumns(kRenameHintWords);
    ASSERT_EQ(inked.size(), drawn.size());
    size_t unlike = 0;
    for (size_t x = 0; x < drawn.size(); ++x) unlike += inked[x] != drawn[x];
    // Blending over the card's gradient may tip a faint column either way.
    EXPECT_LE(unlike * 50, drawn.size())
        << "the hint is not \"" << kRenameHintWords << "\": " << unlike << " of its columns differ";
  }
  m_x.Key(XK_Escape);
  EXPECT_EQ(host->Quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, AtEachSize, ::testing::ValuesIn(kSizes), SizeName);

}  // namespace
}  // namespace e2e
