// The search as a musician uses it, in the editor's X window from a freshly
// installed data folder, driven by real input through the X server and read
// in the pixels the server shows: a click in the SEARCH field opens it for
// the word typed next; a search closed leaves SOURCE on the library's
// banks, on the bank it showed before, and its menu chooses a Factory bank;
// at each size, the bank of every found sound is read from the list, two
// banks of one name told apart by their folders, and no words cover others.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KIT/pix/pix-font.h"
#include "KIT/pix/pix.h"
#include "KIT/winl/winl-font.h"
#include "tests/e2e/x_librarian_sizes.h"

namespace e2e {
namespace {

// ---- The library ---------------------------------------------------------------------
// Banks of our own beside the factory's: two more named Factory 1.vrn, in
// folders of their own, and two in the library's own folder. A search for
// TWIN finds sounds in both namesakes, one for KEEP 25 sounds in three
// banks. The library reads its subfolders in name order before its own
// files (also in name order): the results come in that order.
struct OurBank {
  const char* path;   // inside the library's folder
  const char* shown;  // as the list names it beside a found sound
  std::vector<std::string> names;
};
std::vector<std::string> Numbered(const std::string& stem, int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back(stem + " " + std::to_string(i));
  return names;
}
std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
const std::vector<OurBank> kOurBanks = {
    {"Studio A/Factory 1.vrn", "Studio A/Factory 1.vrn",
     Joined(Numbered("TWIN A", 3), Numbered("KEEP A", 8))},
    {"Studio B/Factory 1.vrn", "Studio B/Factory 1.vrn", Numbered("TWIN B", 2)},
    {"Keep One.vrn", "Keep One.vrn", Numbered("KEEP ONE", 10)},
    {"Keep Three.vrn", "Keep Three.vrn", Numbered("KEEP THREE", 7)},
};
// The other names a found sound's bank could be given.
const std::vector<std::string> kOtherBankWords = {"Factory 1.vrn", "Factory/Factory 1.vrn"};

// What a search finds: how many sounds of which bank, in list order.
struct Found {
  std::string bank;
  int sounds;
};
struct Search {
  const char* word;
  std::vector<Found> found;
};
const std::vector<Search> kSearches = {
    {"TWIN", {{"Studio A/Factory 1.vrn", 3}, {"Studio B/Factory 1.vrn", 2}}},
    {"KEEP", {{"Studio A/Factory 1.vrn", 8}, {"Keep One.vrn", 10}, {"Keep Three.vrn", 7}}},
};

// ---- Reading words from the window ---------------------------------------------------
// The list names a found sound's bank after the first and last program
// numbers of the sounds from it ("01" en dash "08"), in the face and size of
// its program numbers.
constexpr const char* kLabelFace = "DejaVu Sans Condensed";
const std::string kEnDash = "\xE2\x80\x93";
int LabelTextSize(double scale) { return std::max(13, static_cast<int>(13 * scale)); }

std::string Numbers(int first, int last) {
  const auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
  return two(first) + (last > first ? kEnDash + two(last) : "");
}

// How much of each pixel words cover, 0 to 1, in the box of their ink.
struct Cover {
  int w = 0, h = 0;
  std::vector<double> v;
  double At(int x, int y) const { return x < w && y < h ? v[static_cast<size_t>(y * w + x)] : 0.0; }
};

// The words as the face draws them, white on black, at the size (the
// face made as the window makes it: its height set so that its lines are
// that size apart).
Cover Drawn(const std::string& words, int size) {
  const auto face = [](int height) {
    return CreateFont(height, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, kLabelFace);
  };
  PIX_CachedFont font;
  const int flags = PIX_FONT_OWNS_HFONT | PIX_FONT_PREFER_NATIVE;
  font.SetFromHFont(face(size), flags);
  if (font.GetLineHeight() != size && font.GetLineHeight() > 0)
    font.SetFromHFont(face(std::max(static_cast<int>(double(size) * size / font.GetLineHeight() + 0.5), 2)),
                      flags);
  PIX_MemBitmap bitmap(size * static_cast<int>(words.size()) + 16, size * 3, 0);
  PIX_Clear(&bitmap, PIX_MakePixel(0, 0, 0, 255));
  font.SetTextColor(PIX_MakePixel(255, 255, 255, 255));
  RECT box = {4, size, bitmap.getWidth(), 2 * size};
  font.DrawText(&bitmap, words.c_str(), -1, &box, DT_NOCLIP);
  int l = bitmap.getWidth(), t = bitmap.getHeight(), r = 0, b = 0;
  for (int y = 0; y < bitmap.getHeight(); ++y)
    for (int x = 0; x < bitmap.getWidth(); ++x)
      if (PIX_Green(PIX_GetPixel(&bitmap, x, y)) >= 40)
        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x + 1), b = std::max(b, y + 1);
  Cover cover;
  if (r <= l) return cover;
  cover.w = r - l, cover.h = b - t;
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) cover.v.push_back(PIX_Green(PIX_GetPixel(&bitmap, x, y)) / 255.0);
  return cover;
}

// The words shown in box of the window, in the box of their ink: from the
// box's commonest shade (its background) to its brightest (the words).
Cover Shown(const Picture& picture, const Box& box) {
  Cover cover;
  const Box ink = InkBox(picture, box);
  if (Empty(ink)) return cover;
  // A pixel faintly covered lies beside the ink box's edge.
  const Box around{std::max(box.l, ink.l - 1), std::max(box.t, ink.t - 1), std::min(box.r, ink.r + 1),
                   std::min(box.b, ink.b + 1)};
  std::map<int, int> shades;
  int brightest = 0;
  for (int y = around.t; y < around.b; ++y)
    for (int x = around.l; x < around.r; ++x) {
      const int green = PIX_Green(picture.At(x, y));
      ++shades[green];
      brightest = std::max(brightest, green);
    }
  int background = 0;
  for (const auto& [shade, count] : shades)
    if (count > shades[background]) background = shade;
  const auto covered = [&](int x, int y) {
    const int green = PIX_Green(picture.At(x, y));
    return brightest > background ? std::max(0, green - background) / double(brightest - background) : 0.0;
  };
  int l = around.r, t = around.b, r = around.l, b = around.t;
  for (int y = around.t; y < around.b; ++y)
    for (int x = around.l; x < around.r; ++x)
      if (covered(x, y) >= 40 / 255.0)
        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x + 1), b = std::max(b, y + 1);
  if (r <= l) return cover;
  cover.w = r - l, cover.h = b - t;
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) cover.v.push_back(covered(x, y));
  return cover;
}

// How unlike two covers are: the mean difference of their pixels, laid on
// each other at their top left corners; 1 for sizes more than a pixel apart.
double Unlike(const Cover& a, const Cover& b) {
  if (a.w == 0 || b.w == 0 || std::abs(a.w - b.w) > 1 || std::abs(a.h - b.h) > 1) return 1.0;
  const int w = std::max(a.w, b.w), h = std::max(a.h, b.h);
  double sum = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) sum += std::abs(a.At(x, y) - b.At(x, y));
  return sum / (w * h);
}

// A label read from the list: the rows it names (1-based) and its bank.
struct Label {
  int first = 0, last = 0;
  std::string bank;
  double unlike = 1.0;
};

class LibrarianSearchEndToEnd : public XLibrarianAtSize {
 protected:
  void SetUp() override {
    XLibrarianAtSize::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    int seed = 20;
    for (const OurBank& bank : kOurBanks) {
      const std::string path = DataFolder() + "/Patches/" + bank.path;
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      WriteLibraryBank(path, seed++, bank.names);
    }
  }

  // A word typed into the open search field and Return; whether the lines
  // then say that count sounds were found (the value line names the word
  // searched for once its search is done).
  bool SearchFor(Host& host, const std::string& word, int count) {
    m_x.Type(word);
    m_x.Key(XK_Return);
    host.WaitForText(kValueLine, {"Search: " + word, "Tip:"});
    return host.ParamText(kStatusLine) == std::to_string(count) + " patches found";
  }

  // The labels the lines of the source list show right of their last sound,
  // each read as the likeliest of the words it could be: the numbers of a
  // run of sounds of search, and any bank's name.
  std::vector<Label> ReadLabels(const Picture& shown, const Search& search) {
    std::vector<std::pair<int, int>> runs;
    int sounds = 0;
    for (const Found& found : search.found) {
      runs.emplace_back(sounds + 1, sounds + found.sounds);
      sounds += found.sounds;
    }
    std::vector<std::string> banks = kOtherBankWords;
    for (const OurBank& bank : kOurBanks) banks.push_back(bank.shown);
    std::vector<std::pair<Label, Cover>> candidates;
    for (const auto& [first, last] : runs)
      for (const std::string& bank : banks)
        candidates.emplace_back(Label{first, last, bank},
                                Drawn(Numbers(first, last) + " " + bank, LabelTextSize(m_scale)));

    std::vector<Label> labels;
    for (int line = 0; line < 16; ++line) {
      int column = 0;
      while (column * 16 + line < sounds) ++column;
      if (column > 6) continue;
      const Box from = RowAt(m_scale, 1, column * 16 + line), to = RowAt(m_scale, 1, 6 * 16 + line);
      const Cover words = Shown(shown, {from.l, from.t, to.r, to.b});
      if (words.w == 0) continue;
      Label best;
      double next = 1.0;  // the next likeliest reading's
      for (const auto& [label, drawn] : candidates) {
        const double unlike = Unlike(words, drawn);
        if (unlike < best.unlike)
          next = best.unlike, best = label, best.unlike = unlike;
        else
          next = std::min(next, unlike);
      }
      // Read only when no other words are nearly as like it.
      if (best.unlike * 2 >= next) best.unlike = 1.0;
      if (best.unlike >= 1.0) {
        ADD_FAILURE() << "line " << line + 1 << ": words " << words.w << " x " << words.h
                      << " pixels, not read as a bank's";
        continue;
      }
      labels.push_back(best);
    }
    return labels;
  }

  // Every found sound's bank read from the list, and no words over others:
  // each sound's name within its row, each label whole right of its line's
  // last sound, read as the words that name the sound's bank.
  void ExpectEveryBankRead(const Picture& shown, const Search& search) {
    std::vector<std::string> expected;  // by row, 0-based
    for (const Found& found : search.found) expected.insert(expected.end(), found.sounds, found.bank);
    const int sounds = static_cast<int>(expected.size());
    for (int row = 0; row < sounds; ++row) {
      const Box box = RowAt(m_scale, 1, row), next = RowAt(m_scale, 1, row + 16);
      const Box ink = InkBox(shown, {box.l, box.t, next.l, box.b});
      EXPECT_FALSE(Empty(ink)) << "row " << row + 1 << " shows nothing";
      EXPECT_LE(ink.r, box.r) << "the words of row " << row + 1 << " run past it";
    }
    std::vector<std::string> read(static_cast<size_t>(sounds));
    for (const Label& label : ReadLabels(shown, search)) {
      SCOPED_TRACE(Numbers(label.first, label.last) + " " + label.bank);
      EXPECT_LT(label.unlike, 0.05) << "words unlike any bank's";
      for (int row = std::max(1, label.first); row <= label.last && row <= sounds; ++row) {
        EXPECT_EQ(read[static_cast<size_t>(row - 1)], "") << "row " << row << " named twice";
        read[static_cast<size_t>(row - 1)] = label.bank;
      }
    }
    EXPECT_EQ(read, expected);
  }
};

// ---- A click in the field ------------------------------------------------------------

// The SEARCH field closed: one click where it lies, then the word typed at
// once; the search runs on it, and the field shows it.
TEST_F(LibrarianSearchEndToEnd, AClickInTheSearchFieldOpensItForTheWordTypedNext) {
  std::unique_ptr<Host> host = OpenAt(kSizes[1]);
  ASSERT_TRUE(host->Open());
  ASSERT_EQ(host->Param(kPatchSearch), 0);
  m_x.Click(m_window, kSearchField.x, kSearchField.y);
  ASSERT_EQ(host->Command("sync"), "synced");
  EXPECT_EQ(host->Param(kPatchSearch), 1) << "the click did not open the search";
  EXPECT_TRUE(SearchFor(*host, "KEEP", 25));
  EXPECT_EQ(host->ParamText(kPatchSearchString), "KEEP");
  const Picture shown = Screen(*host, "typed");
  EXPECT_FALSE(Empty(InkBox(shown, {1038, 453, 1242, 475}))) << "the field shows no word";
  EXPECT_EQ(host->Quit(), 0);
}

// ---- SOURCE after a search -----------------------------------------------------------

// SOURCE on Factory 2.vrn; a search, and its result bank chosen in SOURCE;
// the magnifier off: SOURCE names Factory 2.vrn again and the list shows it
// as before the search; SOURCE's menu then chooses Factory 1.vrn, whose
// sounds the list shows (the edited bank is Factory 1.vrn too).
TEST_F(LibrarianSearchEndToEnd, ASearchClosedLeavesSourceOnItsBankAndItsMenuChoosesAFactoryBank) {
  std::unique_ptr<Host> host = OpenAt(kSizes[1]);
  ASSERT_TRUE(host->Open());
  // Two banks of ours share the factory bank's name: its folder tells it apart.
  ASSERT_EQ(host->ParamText(kPatchSelectionListUpper), "Factory/Factory 1.vrn");
  ASSERT_TRUE(ChooseAt(*host, kSourceBankMenu, {"Factory", "Factory 2.vrn"}));
  const Box lowerList{RowAt(1.0, 1, 0).l, RowAt(1.0, 1, 0).t, RowAt(1.0, 1, 111).r, RowAt(1.0, 1, 111).b};
  const Picture before = Screen(*host, "source-before");

  SearchSwitch(*host, 1);
  ASSERT_TRUE(SearchFor(*host, "TWIN", 5));
  ASSERT_TRUE(ChooseAt(*host, kSourceBankMenu, {"Search Results 1"}));
  SearchSwitch(*host, 0);
  EXPECT_EQ(host->ParamText(kPatchSelectionListLower), "Factory 2.vrn");
  const Picture closed = Screen(*host, "search-closed");
  EXPECT_EQ(Differences(closed, before, lowerList), 0) << "the list does not show Factory 2.vrn";

  ASSERT_TRUE(ChooseAt(*host, kSourceBankMenu, {"Factory", "Factory 1.vrn"}))
      << "SOURCE's menu does not list the library";
  EXPECT_EQ(host->ParamText(kPatchSelectionListLower), "Factory/Factory 1.vrn");
  const Picture chosen = Screen(*host, "factory-1-chosen");
  for (int row : {1, 17, 40, 98}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(NameArea(chosen, ListRow(1, row)), NameArea(chosen, ListRow(0, row)));
  }
  EXPECT_EQ(host->Quit(), 0);
}

// ---- Every found sound's bank at each size -------------------------------------------

class AtEachSize : public LibrarianSearchEndToEnd, public ::testing::WithParamInterface<Size> {};

// A search that finds sounds of the two namesakes, then one that finds 25
// in three banks: every sound's bank read from the list.
TEST_P(AtEachSize, EveryFoundSoundsBankIsReadFromTheList) {
  std::unique_ptr<Host> host = OpenAt(GetParam());
  ASSERT_TRUE(host->Open());
  SearchSwitch(*host, 1);
  for (const Search& search : kSearches) {
    SCOPED_TRACE(search.word);
    int sounds = 0;
    for (const Found& found : search.found) sounds += found.sounds;
    if (search.word != kSearches.front().word) {
      m_x.Click(m_window, At(m_scale, kSearchField.x), At(m_scale, kSearchField.y));
      ASSERT_EQ(host->Command("sync"), "synced");
    }
    ASSERT_TRUE(SearchFor(*host, search.word, sounds));
    const Picture shown = Screen(*host, std::string(search.word) + "-" + GetParam().name);
    ExpectEveryBankRead(shown, search);
  }
  EXPECT_EQ(host->Quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, AtEachSize, ::testing::ValuesIn(kSizes), SizeName);

}  // namespace
}  // namespace e2e
