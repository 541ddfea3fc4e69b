// The librarian's fields say what is there, in the editor's X window from a
// freshly installed data folder, driven by real input through the X server
// and read from the server's pixels: SLOT CATEGORY names the selected slot's
// category in the bank a menu just chose; FIND's CATEGORY field names the
// category the source list shows; PROG names the program the Varno plays,
// not a slot clicked or sent to its edit buffer; LIBRARY MODE says what BANK and PROG now mean;
// the rename field shows the name in capitals as it is stored, PATCH a
// requested sound's name as the list does, and a reopened project the PATCH
// and CATEGORY a fresh editor shows.
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/x_librarian.h"

namespace e2e {
namespace {

// The fields: SLOT CATEGORY, FIND's CATEGORY, the header's BANK and PROG,
// PATCH and CATEGORY, the rename overlay's name field.
constexpr Box kSlotCategoryBox{1010, 340, 1310, 360};
constexpr Box kFindCategoryBox{1012, 414, 1226, 434};
constexpr Box kBankBox{180, 12, 216, 34}, kProgBox{228, 12, 264, 34};
constexpr Box kPatchBox{1122, 12, 1310, 34}, kCategoryBox{1122, 52, 1310, 74};
constexpr Box kRenameFieldBox{598, 331, 902, 353};

constexpr size_t kPanningByte = 70, kCategoryByte = 90;

// The category code of a factory bank's slot, from its file.
int FactoryCategory(const std::string& dataFolder, const std::string& file, int slot) {
  const std::vector<std::vector<int>> bank = RawBankMessages(dataFolder + "/Patches/Factory/" + file);
  return static_cast<size_t>(slot) < bank.size() && bank[static_cast<size_t>(slot)].size() > kCategoryByte
             ? bank[static_cast<size_t>(slot)][kCategoryByte]
             : -1;
}

constexpr uint32_t kSelectionGrey = 0xE1E1E1;  // a selected slot's row

class LibrarianFieldsEndToEnd : public XLibrarianEndToEnd {
 protected:
  // Clicks the slot by hand until it shows selected: the processing overlay
  // of a send still running takes the clicks.
  void SelectByHand(Host& host, const SlotRow& row) {
    for (const auto deadline = steady_clock::now() + kDeadline; steady_clock::now() < deadline;) {
      m_x.Click(m_window, row.X(), row.Y());
      if (Colour(Screen(host, "selected"), row.L + 1, row.T + 1) == kSelectionGrey) return;
      host.Command("wait 200");
    }
    ADD_FAILURE() << "the slot was not selected";
  }

  // Opens and closes GLOBALS by hand: its panel over the page makes the
  // window paint every field under it anew when it goes. What the window
  // shows then.
  Picture RepaintedByGlobals(Host& host, const std::string& name) {
    EXPECT_TRUE(ClickUntilParam(host, kGlobalsKeyByHand.x, kGlobalsKeyByHand.y, kGlobalSettings, 1));
    Screen(host, name + "-globals");
    EXPECT_TRUE(ClickUntilParam(host, kGlobalsClose.x, kGlobalsClose.y, kGlobalSettings, 0));
    return Screen(host, name);
  }
};

// EDITED BANK and SOURCE chosen by hand, each with slot 1 of its column
// selected: SLOT CATEGORY shows the category of slot 1 of the bank now
// chosen (Factory 1's is BASS, Factory 2's ATMO), as a real click on that
// slot shows it, and not the category of the bank before.
TEST_F(LibrarianFieldsEndToEnd, SlotCategoryNamesTheSelectedSlotOfTheBankAMenuChose) {
  ASSERT_NE(FactoryCategory(DataFolder(), "Factory 1.vrn", 0),
            FactoryCategory(DataFolder(), "Factory 2.vrn", 0))
      << "the journey needs slots of other categories";
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host));
  ShowLibrarianByClick(host);

  struct Case {
    const char* name;
    Point menu;
    int column;
  };
  for (const Case& c : {Case{"edited bank", kEditedBankMenu, 0}, Case{"source", kSourceBankMenu, 1}}) {
    SCOPED_TRACE(c.name);
    const SlotRow first = ListRow(c.column, 0);
    const std::string name = c.name;
    ASSERT_TRUE(ChooseByHand(host, c.menu.x, c.menu.y, {"Factory", "Factory 1.vrn"}));
    m_x.Click(m_window, first.X(), first.Y());
    const Picture factory1 = Screen(host, name + "-1");

    ASSERT_TRUE(ChooseByHand(host, c.menu.x, c.menu.y, {"Factory", "Factory 2.vrn"}));
    const Picture chosen = Screen(host, name + "-2");
    m_x.Click(m_window, first.X(), first.Y());
    const Picture clicked = Screen(host, name + "-2-clicked");
    EXPECT_GT(Differences(clicked, factory1, kSlotCategoryBox), 0) << "both slots show one category";
    EXPECT_EQ(Differences(chosen, clicked, kSlotCategoryBox), 0)
        << "SLOT CATEGORY shows another category than the slot's";

    ASSERT_TRUE(ChooseByHand(host, c.menu.x, c.menu.y, {"Factory", "Factory 1.vrn"}));
    EXPECT_EQ(Differences(Screen(host, name + "-1-again"), factory1, kSlotCategoryBox), 0)
        << "SLOT CATEGORY kept Factory 2's category";
  }
  EXPECT_EQ(host.Quit(), 0);
}

// FIND > CATEGORY by hand: the CATEGORY field names the category chosen
// (LEAD, then BASS), as it does for the same bank chosen in SOURCE, and the
// lines say what the source list now shows and how to search (the search
// key stays greyed out while the categories are listed). CATEGORIES off by
// hand empties the field, the lines say so, and the search key works.
TEST_F(LibrarianFieldsEndToEnd, FindCategoryNamesTheChosenCategoryAndTheLinesSayWhatIsListed) {
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host));
  ShowLibrarianByClick(host);
  const Picture empty = Screen(host, "empty");

  ASSERT_TRUE(ChooseByHand(host, kFindCategoryMenu.x, kFindCategoryMenu.y, {"LEAD", "LEAD 1"}));
  const Picture lead = Screen(host, "lead");
  EXPECT_EQ(host.Param(kCategorySelection), 1);
  EXPECT_GT(InkIn(lead, kFindCategoryBox), 0) << "the CATEGORY field stays empty";
  Lines lines = ReadLines(host);
  EXPECT_EQ(lines.status, "Category LEAD");
  EXPECT_EQ(lines.value.rfind("LEAD 1: ", 0), 0u) << lines.value;
  EXPECT_NE(lines.value.find(" patches"), std::string::npos) << lines.value;
  EXPECT_EQ(lines.cc, "Turn CATEGORIES off to search");

  ASSERT_TRUE(ChooseByHand(host, kFindCategoryMenu.x, kFindCategoryMenu.y, {"BASS", "BASS 1"}));
  const Picture bass = Screen(host, "bass");
  EXPECT_GT(Differences(bass, lead, kFindCategoryBox), 0) << "the CATEGORY field still names LEAD";
  EXPECT_EQ(ReadLines(host).status, "Category BASS");

  // The same bank chosen in SOURCE: the field names it alike.
  ASSERT_TRUE(ChooseByHand(host, kSourceBankMenu.x, kSourceBankMenu.y, {"LEAD", "LEAD 1"}));
  EXPECT_EQ(Differences(Screen(host, "source-lead"), lead, kFindCategoryBox), 0);
  EXPECT_EQ(ReadLines(host).status, "Category LEAD");

  m_x.Click(m_window, kCategoriesSwitch.x, kCategoriesSwitch.y);
  EXPECT_TRUE(host.WaitForParam(kCategorySelection, 0));
  EXPECT_EQ(Differences(Screen(host, "categories-off"), empty, kFindCategoryBox), 0)
      << "the CATEGORY field still names a category";
  lines = ReadLines(host);
  EXPECT_EQ(lines.status, "Categories closed");
  EXPECT_EQ(lines.value, host.ParamText(kPatchSelectionListLower));
  m_x.Click(m_window, kSearchSwitch.x, kSearchSwitch.y);
  EXPECT_TRUE(host.WaitForParam(kPatchSearch, 1)) << "the search key does nothing";
  EXPECT_EQ(host.Quit(), 0);
}

// PROG names the program the Varno plays. Slot 13 clicked, GLOBALS opened
// and slot 4 renamed, all by hand, send no program and leave PROG at 1,
// also once the window paints it anew. Slots sent to the Varno's edit
// buffer by hand - a sound of our bank dragged into slot 9 and sent with
// "To Currently Selected Slot", a REQUESTED slot and a SOURCE slot
// double-clicked - reach the Varno and the editor, and leave PROG, and the
// Varno's own program, at 1: no program change goes out.
TEST_F(LibrarianFieldsEndToEnd, ProgNamesTheProgramPlayedNotASlotClickedOrSent) {
  const std::vector<std::vector<int>> ours = WriteLibraryBank(DataFolder() + "/Patches/Ours.vrn", 6);
  Simulator sim(m_dir);
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenLibrarianOnPorts(host, sim));
  ASSERT_TRUE(ChooseByHand(host, kSourceBankMenu.x, kSourceBankMenu.y, {"Ours.vrn"}));
  const Picture start = Screen(host, "start");
  ASSERT_EQ(host.Param(kCurrentPatch), 0);

  const SlotRow slot13 = ListRow(0, 12);
  m_x.Click(m_window, slot13.X(), slot13.Y());
  EXPECT_EQ(Differences(Screen(host, "clicked"), start, kProgBox), 0) << "PROG follows a click";
  EXPECT_EQ(Differences(RepaintedByGlobals(host, "clicked-repainted"), start, kProgBox), 0)
      << "PROG names the slot clicked once repainted";
  EXPECT_TRUE(SlotMenu(host, 0, 3, "Rename"));
  ASSERT_EQ(host.Command("sync"), "synced");
  m_x.Type("Dusk");
  m_x.Key(XK_Return);
  EXPECT_EQ(host.WaitForText(kStatusLine, {"renamed"}), "Slot 4 renamed to DUSK");
  EXPECT_EQ(Differences(RepaintedByGlobals(host, "renamed"), start, kProgBox), 0) << "PROG follows a rename";
  EXPECT_EQ(host.Param(kCurrentPatch), 0);

  // The Varno's edit buffer taken into slot 2: a REQUESTED slot.
  const std::vector<int> editBuffer = sim.EditBufferDump();
  ASSERT_GT(editBuffer.size(), kPanningByte);
  ASSERT_TRUE(SlotMenu(host, 0, 1, "Get DATA from..>Hardware Edit Buffer"));
  EXPECT_EQ(host.WaitForText(kStatusLine, {"completed", "TIMED OUT"}), "Data request completed!");
  // Our slot 3 in slot 9.
  m_x.Drag(m_window, ListRow(1, 2).X(), ListRow(1, 2).Y(), ListRow(0, 8).X(), ListRow(0, 8).Y());
  EXPECT_EQ(host.WaitForText(kStatusLine, {"copied to"}).rfind("SEED 6", 0), 0u);

  const auto doubleClick = [&](const SlotRow& row) {
    m_x.Click(m_window, row.X(), row.Y());
    m_x.Click(m_window, row.X(), row.Y());
  };
  struct Send {
    const char* how;
    std::function<void()> send;
    const std::vector<int>& sound;
  };
  const Send sends[] = {
      {"To Currently Selected Slot",
       [&] {
         SelectByHand(host, ListRow(0, 8));
         ASSERT_TRUE(MainMenu(host, "Store Patch Data>To Currently Selected Slot"));
         EXPECT_EQ(host.WaitForText(kStatusLine, {"sent"}), "Slot 9 sent to the edit buffer");
       },
       ours[2]},
      {"a REQUESTED slot double-clicked", [&] { doubleClick(ListRow(0, 1)); }, editBuffer},
      {"a SOURCE slot double-clicked", [&] { doubleClick(ListRow(1, 4)); }, ours[4]},
  };
  for (const Send& send : sends) {
    SCOPED_TRACE(send.how);
    sim.Command("records clear");
    send.send();
    // Sent, the sound is taken once the Varno has it and the editor shows
    // its last byte, the panning.
    const auto received = [&](const std::vector<Record>& records) {
      for (const Record& r : Received(records, "sound-dump"))
        if (SoundPart(r.bytes) == SoundPart(send.sound)) return true;
      return false;
    };
    EXPECT_TRUE(received(sim.WaitFor(received))) << "the sound was not sent";
    EXPECT_TRUE(host.WaitForParam(kPanning, send.sound[kPanningByte])) << "the editor did not take the sound";
    EXPECT_EQ(host.Param(kCurrentPatch), 0) << "PROG moved";
    EXPECT_EQ(Differences(RepaintedByGlobals(host, "sent"), start, kProgBox), 0)
        << "PROG shows another program";
    EXPECT_EQ(sim.CurrentProgram(), 0) << "the Varno plays another program";
    EXPECT_TRUE(Received(ReceivedBeforeMarker(host, sim), "program-change").empty())
        << "a program change went out";
  }
  EXPECT_EQ(QuitDiscardingBankEdits(host), 0);
}

// LIBRARY MODE on and off by hand: BANK turns from "P." to the edited bank's
// place in the library and back, and the lines say what BANK and PROG now
// stand for.
TEST_F(LibrarianFieldsEndToEnd, LibraryModeSaysWhatBankAndProgNowStandFor) {
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host));
  ShowLibrarianByClick(host);
  ASSERT_TRUE(ChooseByHand(host, kEditedBankMenu.x, kEditedBankMenu.y, {"Factory", "Factory 2.vrn"}));
  const Picture off = Screen(host, "off");
  const int place = static_cast<int>(host.Param(kPatchSelectionListUpper)) + 1;

  ASSERT_TRUE(ClickUntilParam(host, kLibraryModeSwitch.x, kLibraryModeSwitch.y, kControlLibrary, 1));
  const Picture on = Screen(host, "on");
  EXPECT_GT(Differences(on, off, kBankBox), 0) << "BANK still reads P.";
  EXPECT_GT(Differences(on, off, kStatusBox), 0);
  Lines lines = ReadLines(host);
  EXPECT_EQ(lines.status, "Library Mode ON");
  EXPECT_EQ(lines.value, "BANK " + std::to_string(place) + ": Factory 2.vrn");
  EXPECT_EQ(lines.cc, "PROG plays its slots");

  ASSERT_TRUE(ClickUntilParam(host, kLibraryModeSwitch.x, kLibraryModeSwitch.y, kControlLibrary, 0));
  EXPECT_EQ(Differences(Screen(host, "off-again"), off, kBankBox), 0) << "BANK does not read P. again";
  lines = ReadLines(host);
  EXPECT_EQ(lines.status, "Library Mode OFF");
  EXPECT_EQ(lines.value, "BANK P.: the Varno's memory");
  EXPECT_EQ(lines.cc, "PROG plays its programs");
  EXPECT_EQ(host.Quit(), 0);
}

// A slot renamed by hand: the rename field shows the typed letters in
// capitals, as the name is stored, alike whether typed small or capital.
TEST_F(LibrarianFieldsEndToEnd, TheRenameFieldShowsTheNameInCapitalsAsItIsStored) {
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host));
  ShowLibrarianByClick(host);
  std::vector<Picture> typed;
  for (const std::string& text : {std::string("Dusk"), std::string("DUSK")}) {
    EXPECT_TRUE(SlotMenu(host, 0, 4, "Rename"));
    ASSERT_EQ(host.Command("sync"), "synced");
    m_x.Type(text);
    typed.push_back(Screen(host, "typed-" + text));
    m_x.Key(XK_Return);
    EXPECT_EQ(host.WaitForText(kStatusLine, {"renamed"}), "Slot 5 renamed to DUSK");
  }
  EXPECT_GT(InkIn(typed[0], kRenameFieldBox), 0) << "no rename field showed";
  EXPECT_EQ(Differences(typed[0], typed[1], kRenameFieldBox), 0) << "the field shows the small letters typed";
  EXPECT_EQ(QuitDiscardingBankEdits(host), 0);
}

// A sound of the Varno's edit buffer taken into slot 1 by hand is listed as
// REQUESTED; double-clicked, PATCH names it as the list does.
TEST_F(LibrarianFieldsEndToEnd, PatchNamesARequestedSoundAsTheListDoes) {
  Simulator sim(m_dir);
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenLibrarianOnPorts(host, sim));
  ASSERT_TRUE(SlotMenu(host, 0, 0, "Get DATA from..>Hardware Edit Buffer"));
  EXPECT_EQ(host.WaitForText(kStatusLine, {"completed", "TIMED OUT"}), "Data request completed!");
  const SlotRow first = ListRow(0, 0);
  m_x.Click(m_window, first.X(), first.Y());
  m_x.Click(m_window, first.X(), first.Y());
  // PATCH keeps the blanks that pad the name to 14 characters.
  EXPECT_EQ(host.WaitForText(kPatchName, {"REQUESTED", "Requested"}), "REQUESTED     ");
  EXPECT_EQ(QuitDiscardingBankEdits(host), 0);
}

// A project saved by a freshly opened editor and reopened: PATCH and
// CATEGORY show what the fresh editor showed ("-- INIT --" and NONE).
TEST_F(LibrarianFieldsEndToEnd, AReopenedProjectShowsThePatchAndCategoryItWasSavedWith) {
  const std::string state = m_dir + "/project.plist";
  Picture fresh;
  {
    Host host(m_dir, EDITOR_BUNDLE, {"open-editor", "window", "editor-commands", "save-state", state}, true);
    ASSERT_NO_FATAL_FAILURE(OpenWindow(host));
    fresh = Screen(host, "fresh");
    EXPECT_EQ(host.Quit(), 0);
  }
  Host host(m_dir, EDITOR_BUNDLE, {"restore-state", state, "open-editor", "window", "editor-commands"}, true);
  ASSERT_TRUE(host.Open());
  m_window = host.EditorWindow();
  ASSERT_NE(m_window, 0u) << host.OpenLine();
  const Picture reopened = Screen(host, "reopened");
  EXPECT_EQ(host.ParamText(kPatchName), "-- INIT --");
  EXPECT_EQ(Differences(reopened, fresh, kPatchBox), 0) << "PATCH shows another name";
  EXPECT_EQ(Differences(reopened, fresh, kCategoryBox), 0) << "CATEGORY shows another category";
  EXPECT_EQ(host.Quit(), 0);
}

}  // namespace
}  // namespace e2e
