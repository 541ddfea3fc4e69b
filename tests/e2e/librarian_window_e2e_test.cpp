// The librarian in its X window, as a musician sees it: each journey reads
// the screen over the editor's window from the X server (what the window
// was last painted with, damaged area by damaged area), never a picture the
// editor renders afresh, and drives the menus, the switches and the search
// field with real pointer and key events through the server.
//
// What the lists show is checked against what the page shows once it has
// been left and shown again (a whole repaint): a list that a bank change
// failed to repaint keeps its old rows on the screen until then.
//
// The data folder is a freshly installed one (the factory library in
// Patches/Factory) with one bank of ours, Mine.vrn, beside it in Patches.
#include "tests/e2e/librarian_fixture.h"
#include "tests/e2e/x_server.h"

namespace e2e {
namespace {

constexpr int kSoundPage = 2;  // of kMainTab
struct Box {
  int L, T, R, B;
};
// The two columns of the slot list, and the bank fields' texts.
constexpr Box kUpperColumnArea{16, 121, 879, 377};
constexpr Box kLowerColumnArea{16, 399, 879, 655};
constexpr Box kEditedFieldArea{1016, 132, 1304, 154};
constexpr Box kSourceFieldArea{1016, 172, 1304, 194};
// A menu that chooses a list's bank: where it opens, the list's parameter,
// the column that shows the bank and the field that names it.
struct BankMenu {
  int x, y, list;
  Box column, field;
};
constexpr BankMenu kEditedMenu{kEditedBankMenu.x, kEditedBankMenu.y, kPatchSelectionListUpper,
                               kUpperColumnArea, kEditedFieldArea};
constexpr BankMenu kSourceMenu{kSourceBankMenu.x, kSourceBankMenu.y, kPatchSelectionListLower,
                               kLowerColumnArea, kSourceFieldArea};
// FIND > CATEGORY: the source list's category banks.
constexpr BankMenu kFindCategoryBankMenu{kFindCategoryMenu.x, kFindCategoryMenu.y, kPatchSelectionListLower,
                                         kLowerColumnArea, kSourceFieldArea};

// Names of our bank's patches: a search for "MINE" finds them and nothing
// of the factory library.
const std::vector<std::string> kMine = {"MINE ONE", "MINE TWO", "MINE THREE"};

// The white pixels of the box: the names written there (the program
// numbers are grey).
int NamePixels(const Picture& picture, const Box& box) {
  int white = 0;
  for (uint32_t c : Area(picture, box.L, box.T, box.R, box.B))
    white += ((c >> 16) & 0xFF) >= 230 && ((c >> 8) & 0xFF) >= 230 && (c & 0xFF) >= 230;
  return white;
}

int Differences(const Picture& a, const Picture& b, const Box& box) {
  return a.Differences(b, box.L, box.T, box.R, box.B);
}

class LibrarianWindowEndToEnd : public LibrarianPageEndToEnd {
 protected:
  void SetUp() override {
    if (!m_x.Open()) GTEST_SKIP() << "no X display with input through the server";
    LibrarianPageEndToEnd::SetUp();
    if (IsSkipped()) return;
    WriteLibraryBank(m_dir + "/data/Patches/Mine.vrn", 7, kMine);
  }

  // The editor in its window on the librarian page, its welcome note
  // closed by a real click.
  void Open(Host& host) {
    ASSERT_TRUE(host.Open());
    m_window = host.EditorWindow();
    ASSERT_NE(m_window, 0u) << host.OpenLine();
    m_x.Click(m_window, kWelcomeGotIt.x, kWelcomeGotIt.y);
    ASSERT_EQ(host.Command("sync"), "synced");
    ShowLibrarian(host);
  }

  // What the server shows over the window once it stays as it is: the
  // window's timer has painted whatever it was going to.
  Picture Screen(Host& host, const std::string& name) {
    const std::string path = m_dir + "/" + name + ".png";
    host.Command("sync");
    Picture last = m_x.Capture(m_window, path);
    for (const auto deadline = steady_clock::now() + kDeadline; steady_clock::now() < deadline;) {
      host.Command("wait 300");
      Picture now = m_x.Capture(m_window, path);
      const bool same = now.Loaded() && now.Differences(last, 0, 0, now.Width(), now.Height()) == 0;
      last = std::move(now);
      if (same) break;
    }
    return last;
  }

  // The screen after the page was left for the sound page and shown again.
  Picture Revisited(Host& host, const std::string& name) {
    host.Command("set-param " + std::to_string(kMainTab) + " " + std::to_string(kSoundPage));
    Screen(host, name + "-away");
    ShowLibrarian(host);
    return Screen(host, name);
  }

  // Chooses a bank by hand along path in menu: the field names it as
  // named, the column is repainted (it differs from what shown showed), and
  // a fresh showing of the page paints the column and the field as they
  // are. What the screen shows after the choice.
  Picture ChooseBank(Host& host, const BankMenu& menu, const std::vector<std::string>& path,
                     const std::string& named, const Picture& shown, const std::string& name) {
    EXPECT_TRUE(ChooseByHand(host, menu.x, menu.y, path)) << name;
    EXPECT_EQ(Shown(host, menu.list), named) << name;
    Picture chosen = Screen(host, name);
    EXPECT_GT(Differences(chosen, shown, menu.column), 0) << name << ": the column was not repainted";
    const Picture again = Revisited(host, name + "-again");
    EXPECT_EQ(Differences(again, chosen, menu.column), 0) << name << ": the column was stale";
    EXPECT_EQ(Differences(again, chosen, menu.field), 0) << name << ": the field was stale";
    return chosen;
  }

  // The field of menu names the bank its column shows, as shown shows them:
  // choosing that bank by hand (in the menu's folder, by default the
  // factory's) changes neither on the screen.
  void ExpectFieldNamesItsColumn(Host& host, const BankMenu& menu, const Picture& shown,
                                 std::vector<std::string> folder = {"Factory"}) {
    const std::string named = Shown(host, menu.list);
    folder.push_back(named);
    ASSERT_TRUE(ChooseByHand(host, menu.x, menu.y, folder));
    const Picture chosen = Screen(host, "chosen");
    EXPECT_EQ(Differences(chosen, shown, menu.column), 0) << "the field names another bank than " << named;
    EXPECT_EQ(Differences(chosen, shown, menu.field), 0) << named;
  }

  // Opens the menu at (x, y) with a real click and walks path by hand.
  bool ChooseByHand(Host& host, int x, int y, const std::vector<std::string>& path, unsigned button = 1) {
    return e2e::ChooseByHand(m_x, host, m_window, x, y, path, button);
  }

  // A real click on a switch, and the wait for its parameter's new value.
  void Switch(Host& host, int x, int y, int param, double value) {
    m_x.Click(m_window, x, y);
    EXPECT_TRUE(host.WaitForParam(param, value)) << "parameter " << param << " stays " << host.Param(param);
  }

  // The window open and connected to the simulator, with FIND > SEARCH
  // switched on by hand.
  // The editor open on the librarian page with the Varno's ports and the
  // search switched on. Use it inside ASSERT_NO_FATAL_FAILURE.
  void OpenWithSearchOn(Host& host, Simulator& sim) {
    ASSERT_NO_FATAL_FAILURE(Open(host));
    OpenPorts(host, sim);
    // The processing overlay takes the clicks until the connection is made.
    ASSERT_EQ(host.WaitForText(kStatusLine, {"Plug-in is ready to go!"}), "Plug-in is ready to go!");
    host.Command("sync");
    Switch(host, kSearchSwitch.x, kSearchSwitch.y, kPatchSearch, 1);
  }

  // Types text into the search field by hand: a click opens it, Return
  // ends it.
  void SearchByHand(Host& host, const std::string& text) {
    m_x.Click(m_window, kSearchField.x, kSearchField.y);
    host.Command("sync");
    m_x.Type(text);
    m_x.Key(XK_Return);
    host.Command("sync");
  }

  std::string Shown(Host& host, int param) { return host.ParamText(param); }

  XServer m_x;
  unsigned long m_window = 0;
};

// A real click on the EDITED BANK field opens its menu on the screen while
// the host waits for no command at all (the window goes on between
// commands); a real click on an entry chooses it.
TEST_F(LibrarianWindowEndToEnd, AMenuOpenedByARealClickShowsAtOnceAndARealClickOnAnEntryChoosesIt) {
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(Open(host));
  const Picture closed = Screen(host, "closed");
  const size_t popups = m_x.ShownPopups().size();

  m_x.Click(m_window, kEditedMenu.x, kEditedMenu.y);
  ASSERT_TRUE(XServer::WaitFor([&] { return m_x.ShownPopups().size() == popups + 1; }))
      << "no menu showed without a command";
  const unsigned long menu = m_x.ShownPopups().back();
  // The menu's own window shows its entries, over the editor's window.
  ASSERT_TRUE(XServer::WaitFor([&] {
    const Picture shown = m_x.Capture(m_window, m_dir + "/open.png");
    return shown.Differences(closed, 0, 0, shown.Width(), shown.Height()) > 0;
  })) << "the screen shows no menu";
  const Picture entries = m_x.Capture(menu, m_dir + "/menu.png");
  ASSERT_TRUE(entries.Loaded());
  EXPECT_GT(entries.Differences(Picture(), 0, 0, entries.Width(), entries.Height()), 0);

  ShownEntry mine;
  ASSERT_TRUE(FindEntry(host, 0, "Mine.vrn", &mine)) << host.Command("menu-entries");
  m_x.ClickOnScreen(mine.X(), mine.Y());
  EXPECT_TRUE(XServer::WaitFor([&] { return m_x.ShownPopups().size() == popups; })) << "the menu stayed open";
  EXPECT_EQ(Shown(host, kPatchSelectionListUpper), "Mine.vrn");
  EXPECT_EQ(host.Quit(), 0);
}

// CATEGORIES on, then SOURCE > BASS > BASS 1 and SOURCE > LEAD > LEAD 1,
// all by hand: each choice repaints the source column on the screen, the
// SOURCE field names the bank, and the screen is what the page shows when
// it is shown anew.
TEST_F(LibrarianWindowEndToEnd, EachCategoryBankChosenByHandRepaintsTheSourceColumn) {
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(Open(host));
  Switch(host, kCategoriesSwitch.x, kCategoriesSwitch.y, kCategorySelection, 1);
  const Picture files = Screen(host, "categories-on");
  const Picture bass = ChooseBank(host, kSourceMenu, {"BASS", "BASS 1"}, "BASS 1", files, "bass");
  EXPECT_GT(Differences(bass, files, kSourceFieldArea), 0);
  ChooseBank(host, kSourceMenu, {"LEAD", "LEAD 1"}, "LEAD 1", bass, "lead");
  EXPECT_EQ(host.Quit(), 0);
}

// EDITED BANK > Mine.vrn and SOURCE > Mine.vrn by hand: both columns are
// repainted with our bank's names and stay as a fresh showing paints them.
TEST_F(LibrarianWindowEndToEnd, FileBanksChosenByHandRepaintBothColumns) {
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(Open(host));
  const Picture factory = Screen(host, "factory");
  const Picture edited = ChooseBank(host, kEditedMenu, {"Mine.vrn"}, "Mine.vrn", factory, "edited");
  EXPECT_EQ(Differences(edited, factory, kLowerColumnArea), 0);
  const Picture source = ChooseBank(host, kSourceMenu, {"Mine.vrn"}, "Mine.vrn", edited, "source");
  // Both columns now show the same bank.
  EXPECT_EQ(
      Area(source, kUpperColumnArea.L, kUpperColumnArea.T + 40, kUpperColumnArea.R, kUpperColumnArea.T + 56),
      Area(source, kLowerColumnArea.L, kLowerColumnArea.T + 40, kLowerColumnArea.R, kLowerColumnArea.T + 56));
  EXPECT_EQ(host.Quit(), 0);
}

// FIND > SEARCH by hand: a search that finds nothing says so; a later one
// that finds our patches lists them in the source column, and the status
// and value lines no longer say that nothing was found.
TEST_F(LibrarianWindowEndToEnd, ASearchTypedByHandAfterAFailedOneListsItsPatches) {
  Simulator sim(m_dir);
  ASSERT_TRUE(sim.Ready());
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWithSearchOn(host, sim));
  const Picture before = Screen(host, "search-on");

  SearchByHand(host, "QQZZ");
  EXPECT_EQ(host.WaitForText(kStatusLine, {"No results - Try another keyword!"}),
            "No results - Try another keyword!");
  EXPECT_EQ(NamePixels(Screen(host, "nothing-found"), kLowerColumnArea), 0)
      << "a search that found nothing lists patches";

  SearchByHand(host, "MINE");
  EXPECT_EQ(host.WaitForText(kStatusLine, {"found"}), "3 patches found");
  EXPECT_EQ(host.ParamText(kValueLine), "Search: MINE");
  const Picture found = Screen(host, "found");
  EXPECT_GT(Differences(found, before, kLowerColumnArea), 0) << "the search result was not painted";
  const Picture again = Revisited(host, "found-again");
  EXPECT_EQ(Differences(again, found, kLowerColumnArea), 0) << "the source column was stale";
  EXPECT_EQ(Differences(again, found, kSourceFieldArea), 0);
  EXPECT_EQ(host.Quit(), 0);
}

// The search field by hand: Control-A selects all that was typed, so that
// the next keys replace it (and type no "a").
TEST_F(LibrarianWindowEndToEnd, ControlASelectsTheWholeSearchText) {
  Simulator sim(m_dir);
  ASSERT_TRUE(sim.Ready());
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWithSearchOn(host, sim));

  m_x.Click(m_window, kSearchField.x, kSearchField.y);
  host.Command("sync");
  m_x.Type("QQZZ");
  m_x.Key(XK_a, false, true);
  m_x.Type("MINE");
  m_x.Key(XK_Return);
  host.Command("sync");
  EXPECT_EQ(host.WaitForText(kStatusLine, {"found", "No results"}), "3 patches found");
  EXPECT_EQ(host.ParamText(kValueLine), "Search: MINE");
  EXPECT_EQ(host.Quit(), 0);
}

// A miss after a find lists nothing under "No results" (not the find's
// patches), and the search switched off takes its words with it.
TEST_F(LibrarianWindowEndToEnd, AMissAfterAFindListsNothingAndTheSearchTakesItsWordsAlong) {
  Simulator sim(m_dir);
  ASSERT_TRUE(sim.Ready());
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWithSearchOn(host, sim));
  const Picture searchOn = Screen(host, "search-on");

  SearchByHand(host, "MINE");
  EXPECT_EQ(host.WaitForText(kStatusLine, {"found"}), "3 patches found");
  EXPECT_GT(Differences(Screen(host, "found"), searchOn, kLowerColumnArea), 0)
      << "the search result was not painted";
  SearchByHand(host, "QQZZ");
  EXPECT_EQ(host.WaitForText(kStatusLine, {"No results"}), "No results - Try another keyword!");
  EXPECT_EQ(NamePixels(Screen(host, "missed"), kLowerColumnArea), 0) << "the find's patches are still listed";

  Switch(host, kSearchSwitch.x, kSearchSwitch.y, kPatchSearch, 0);
  EXPECT_EQ(host.WaitForText(kStatusLine, {"Search closed"}), "Search closed");
  EXPECT_EQ(host.ParamText(kValueLine), " ");
  EXPECT_EQ(host.Quit(), 0);
}

// EDITED BANK > Mine.vrn, then by hand: a right click on slot 3, Rename,
// "MINE ONE" typed, Return: the slot shows the name slot 1 shows. DISCARD
// EDIT then reloads the library and the edited column shows the bank its
// field names, with nothing left unsaved. The column is repainted each time
// as a fresh showing of the page paints it.
TEST_F(LibrarianWindowEndToEnd, ARenameAndItsDiscardByHandRepaintTheEditedColumn) {
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(Open(host));
  ASSERT_TRUE(ChooseByHand(host, kEditedMenu.x, kEditedMenu.y, {"Mine.vrn"}));
  // Rows 1 and 3 share their background; row 91 takes the selection away.
  const SlotRow first = ListRow(0, 0), renamed = ListRow(0, 2), away = ListRow(0, 90);
  m_x.Click(m_window, away.X(), away.Y());
  const Picture before = Screen(host, "before");
  ASSERT_NE(NameArea(before, renamed), NameArea(before, first));

  ASSERT_TRUE(ChooseByHand(host, renamed.X(), renamed.Y(), {"Rename"}, 3));
  host.Command("sync");
  m_x.Type("MINE ONE");
  m_x.Key(XK_Return);
  m_x.Click(m_window, away.X(), away.Y());
  EXPECT_TRUE(host.WaitForParam(kBankEditUnsaved, 1));
  const Picture edited = Screen(host, "renamed");
  EXPECT_EQ(NameArea(edited, renamed), NameArea(edited, first)) << "the new name was not painted";
  EXPECT_EQ(Differences(Revisited(host, "renamed-again"), edited, kUpperColumnArea), 0);

  m_x.Click(m_window, kDiscardEditKey.x, kDiscardEditKey.y);
  EXPECT_TRUE(host.WaitForParam(kBankEditUnsaved, 0)) << "the bank still counts as unsaved";
  m_x.Click(m_window, away.X(), away.Y());
  const Picture discarded = Screen(host, "discarded");
  EXPECT_GT(Differences(discarded, edited, kUpperColumnArea), 0) << "the edited column was not repainted";
  EXPECT_EQ(Differences(Revisited(host, "discarded-again"), discarded, kUpperColumnArea), 0);
  // The discard gives back the bank that was edited, as saved.
  EXPECT_EQ(Shown(host, kPatchSelectionListUpper), "Mine.vrn");
  ExpectFieldNamesItsColumn(host, kEditedMenu, discarded, {});
  EXPECT_EQ(host.Quit(), 0);
}

// FIND > CATEGORY > LEAD > LEAD 1 by hand, with the categories off: the
// source column shows that category's bank, the CATEGORIES switch is on and
// the SOURCE field names the bank.
TEST_F(LibrarianWindowEndToEnd, ACategoryChosenUnderFindByHandIsShownInTheSourceColumn) {
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(Open(host));
  const Picture files = Screen(host, "files");
  ChooseBank(host, kFindCategoryBankMenu, {"LEAD", "LEAD 1"}, "LEAD 1", files, "lead");
  EXPECT_EQ(host.Param(kCategorySelection), 1);
  EXPECT_EQ(host.Quit(), 0);
}

// CATEGORIES off by hand after SOURCE > LEAD > LEAD 1: the source column
// shows a file bank again, and the SOURCE field names that bank: choosing
// the bank it names by hand changes neither the column nor the field.
TEST_F(LibrarianWindowEndToEnd, TheSourceFieldNamesTheFileBankItsColumnShowsOnceCategoriesAreOff) {
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(Open(host));
  Switch(host, kCategoriesSwitch.x, kCategoriesSwitch.y, kCategorySelection, 1);
  ASSERT_TRUE(ChooseByHand(host, kSourceMenu.x, kSourceMenu.y, {"LEAD", "LEAD 1"}));
  const Picture lead = Screen(host, "lead");
  Switch(host, kCategoriesSwitch.x, kCategoriesSwitch.y, kCategorySelection, 0);
  const Picture off = Screen(host, "categories-off");
  const std::string named = Shown(host, kPatchSelectionListLower);
  EXPECT_NE(named, "LEAD 1");
  EXPECT_GT(Differences(off, lead, kLowerColumnArea), 0) << "the source column still shows LEAD 1";
  EXPECT_GT(Differences(off, lead, kSourceFieldArea), 0) << "the SOURCE field still shows LEAD 1";

  ExpectFieldNamesItsColumn(host, kSourceMenu, off);
  EXPECT_EQ(host.Quit(), 0);
}

}  // namespace
}  // namespace e2e
