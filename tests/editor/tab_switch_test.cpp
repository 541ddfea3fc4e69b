// The main tab switch of the real editor: the page of each tab, the overlays
// and menus reset on every switch, the librarian's page by the edited bank's
// state and the lower list's mode, and the sound editor's indicators and
// halves.
#include <thread>

#include "KIT/IModule/ControlLayer.h"
#include "KIT/IModule/IControl.h"
#include "KIT/IModule/IParam.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/params_description.h"

namespace {

// Each test gets a freshly opened editor. If opening fails, or the "root" layer is missing, the
// ASSERTs in SetUp stop the test before any switch runs.
class TabSwitchTest : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    // The descriptions are chosen before Open is called, so each test's editor is opened with
    // them.
    UseDescriptions(kParamsUiDescription, kParamsSysexDescription);
    plug = Open();
    ASSERT_NE(plug, nullptr);
    root = plug->layerNamed("root");
    ASSERT_NE(root, nullptr);
  }
  // Set uses setParameterNoHandler, so a test can arrange a parameter value that the next switch
  // then reads.
  void Set(int index, double value) { plug->setParameterNoHandler(index, value); }
  // Every switch goes through kMainTab with the tab as the value and 0 as the last argument.
  void SwitchTo(int tab) { TabSwitchFunctions::mainTabSwitch(plug, kMainTab, tab, 0); }
  // A name that finds no layer adds a failure and then reads as hidden, so a misspelt name fails
  // the test instead of passing as hidden.
  bool Shown(const char* name) {
    ControlLayer* layer = plug->layerNamed(name);
    EXPECT_NE(layer, nullptr) << name;
    return layer && layer->visible;
  }
  // This overload adds no failure for null, so Page's null result for an unknown id simply reads
  // as hidden.
  static bool Shown(const ControlLayer* layer) { return layer && layer->visible; }
  // Searches only root's direct sublayers, in order, and returns the first one whose id matches.
  ControlLayer* Page(int id) {
    for (int i = 0; i < root->subLayers.GetSize(); ++i)
      if (root->subLayers.Get(i)->id == id) return root->subLayers.Get(i);
    return nullptr;
  }
  // Every overlay a switch must close, whatever was open before.
  void OpenEverything() {
    // Each named layer is passed to hideLayer with false, which the tests rely on to leave it
    // showing before the switch.
    for (const char* name :
         {"aboutWindow", "syncIndicator", "crossModIndicator", "arpTempoKnob", "arpTempoSync", "arpeggiator",
          "envelopes", "categoryLimit", "searchField", "saveChangesLayer", "discardChangesLayerRight"})
      VivivI::hideLayer(plug->layerNamed(name), false);
    // All the librarian menus are shown as well, so a switch that leaves any of them open is
    // caught.
    for (ControlLayer* menu : inside(plug).librarianMenuLayers) VivivI::hideLayer(menu, false);
    // The randomize control is grayed so the tests can see the switch undo it.
    inside(plug).randomizeControl->GrayOut(true);
  }

  VivivI* plug = nullptr;
  ControlLayer* root = nullptr;
};

// Tabs 0 to 2: root's zone must equal the tab and only the page with that id may show. Because
// miniMixer is expected only when the tab is neither 0 nor 1, it shows on tab 2 alone.
TEST_F(TabSwitchTest, EachTabShowsItsPageAloneAndClosesTheOverlays) {
  for (int tab : {0, 1, 2}) {
    SCOPED_TRACE("tab " + std::to_string(tab));
    // Overlays are reopened before every tab, so each switch faces everything open, not what the
    // previous switch left.
    OpenEverything();
    SwitchTo(tab);
    EXPECT_EQ(root->zoneId.Load(), tab);
    for (int id : {0, 1, 2}) EXPECT_EQ(Shown(Page(id)), id == tab) << "page " << id;
    EXPECT_EQ(Shown("miniMixer"), tab != 0 && tab != 1);
    for (const char* name : {"aboutWindow", "syncIndicator", "crossModIndicator", "arpTempoSync"})
      EXPECT_FALSE(Shown(name)) << name;
    // An ASSERT here ends the whole test, since IsGrayed is called on the control next.
    ASSERT_NE(inside(plug).randomizeControl, nullptr);
    EXPECT_FALSE(inside(plug).randomizeControl->IsGrayed());
  }
}

// Zone 1 of page 2 is chosen before the switch; the switch must bring it back to zone 0 and show
// only that zone's sublayer.
TEST_F(TabSwitchTest, AnOpenedPageStartsOnItsFirstZone) {
  ControlLayer* page = Page(2);
  page->zoneId = 1;
  SwitchTo(2);
  EXPECT_EQ(page->zoneId.Load(), 0);
  EXPECT_TRUE(Shown(page->subLayers.Get(0)));
  EXPECT_FALSE(Shown(page->subLayers.Get(1)));
}

// kEditPage2Switch is 0, which on tab 2 shows the envelopes. Tab 0 must still keep them hidden.
TEST_F(TabSwitchTest, TabZeroOpensNothingElse) {
  Set(kEditPage2Switch, 0);
  OpenEverything();
  SwitchTo(0);
  EXPECT_TRUE(Shown(Page(0)));
  EXPECT_FALSE(Shown("miniMixer"));
  EXPECT_FALSE(Shown("envelopes"));
  EXPECT_FALSE(Shown("saveChangesLayer"));
  EXPECT_FALSE(Shown("categoryLimit"));
}

// Tab 7 matches no page id. miniMixer shows, as the rule of the first test gives for any tab other
// than 0 or 1, and the overlays close all the same.
TEST_F(TabSwitchTest, AnUnknownTabHidesEveryPageAndStillResetsTheOverlays) {
  OpenEverything();
  SwitchTo(7);
  for (int id : {0, 1, 2}) EXPECT_FALSE(Shown(Page(id))) << "page " << id;
  EXPECT_TRUE(Shown("miniMixer"));
  EXPECT_FALSE(Shown("aboutWindow"));
  EXPECT_FALSE(Shown("envelopes"));
  EXPECT_FALSE(Shown("searchField"));
  // The five menus of the two librarian lists; the program menus are the
  // librarian glue's.
  for (int menu : {kMenuLeftPatch, kMenuRightPatch, kMenuBankEdit, kMenuRightCategory, kMenuRightSearch}) {
    // Asserted first because the failure message dereferences the menu's name.
    ASSERT_NE(inside(plug).librarianMenuLayers[menu], nullptr);
    EXPECT_FALSE(Shown(inside(plug).librarianMenuLayers[menu]))
        << inside(plug).librarianMenuLayers[menu]->name;
  }
}

// ---- The sound editor ---------------------------------------------------------------

TEST_F(TabSwitchTest, TheSoundPageLightsTheOctaveIndicatorsOfWholeOctaves) {
  // Three semitone values and the octave indicator value each should give.
  struct Case {
    int semitone1, semitone2, semitone3;
    int lit1, lit2, lit3;
  };
  // An indicator reads 1 only for a whole number of octaves, a multiple of 12: 36 and 0 give 1 and
  // 37 gives 0; 96 and 84 give 1 and 1 gives 0; 12 gives 1, while 100 and 5 give 0.
  const Case cases[] = {{36, 37, 0, 1, 0, 1}, {1, 96, 84, 0, 1, 1}, {12, 100, 5, 1, 0, 0}};
  for (const Case& c : cases) {
    Set(kOscillator1Semitone, c.semitone1);
    Set(kOscillator2Semitone, c.semitone2);
    Set(kOscillator3Semitone, c.semitone3);
    // All three semitones are set anew in each case, so each case does not depend on the one
    // before it.
    SwitchTo(2);
    EXPECT_EQ(Value(kOscillator1OctaveIndicator), c.lit1);
    EXPECT_EQ(Value(kOscillator2OctaveIndicator), c.lit2);
    EXPECT_EQ(Value(kOscillator3OctaveIndicator), c.lit3);
  }
}

// Sync 1 shows the sync indicator and 0 hides it. With the second oscillator's shape at 3, the
// cross-modulation indicator is expected to show; with 2, to hide.
TEST_F(TabSwitchTest, TheSoundPageShowsSyncAndCrossModulationByTheSecondOscillator) {
  Set(kOscillator2Sync, 1);
  Set(kOscillator2Shape, 3);
  SwitchTo(2);
  EXPECT_TRUE(Shown("syncIndicator"));
  EXPECT_TRUE(Shown("crossModIndicator"));
  Set(kOscillator2Sync, 0);
  Set(kOscillator2Shape, 2);
  SwitchTo(2);
  EXPECT_FALSE(Shown("syncIndicator"));
  EXPECT_FALSE(Shown("crossModIndicator"));
}

TEST_F(TabSwitchTest, TheSoundPageShowsTheEnvelopesOrTheArpeggiatorWithItsTempoSource) {
  struct Case {
    int page2, arpSync;
    bool envelopes, arpeggiator, tempoKnob, tempoSync;
  };
  // kEditPage2Switch picks envelopes (0) or the arpeggiator (1). Arp sync then picks the tempo
  // knob (0) or the tempo sync (1). In the first case sync is 1, but the arpeggiator is hidden, so
  // neither tempo layer shows.
  const Case cases[] = {
      {0, 1, true, false, false, false},
      {1, 0, false, true, true, false},
      {1, 1, false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("page 2 switch " + std::to_string(c.page2) + ", arp sync " + std::to_string(c.arpSync));
    Set(kEditPage2Switch, c.page2);
    Set(kArpSyncIndicator, c.arpSync);
    SwitchTo(2);
    EXPECT_EQ(Shown("envelopes"), c.envelopes);
    EXPECT_EQ(Shown("arpeggiator"), c.arpeggiator);
    EXPECT_EQ(Shown("arpTempoKnob"), c.tempoKnob);
    EXPECT_EQ(Shown("arpTempoSync"), c.tempoSync);
  }
}

// ---- The librarian ---------------------------------------------------------------------

TEST_F(TabSwitchTest, TheLibrarianPageOffersSavingAndTheEditedBanksMenuOrItsDiscard) {
  // The left patch menu is taken once and checked under both states of kBankEditUnsaved.
  ControlLayer* leftMenu = inside(plug).librarianMenuLayers[kMenuLeftPatch];
  // With no unsaved bank edits, the save layer and the left menu show. With kBankEditUnsaved at 1,
  // the discard layer shows and the left menu is hidden. miniMixer stays hidden on tab 1.
  Set(kBankEditUnsaved, 0);
  SwitchTo(1);
  EXPECT_TRUE(Shown("saveChangesLayer"));
  EXPECT_FALSE(Shown("discardChangesLayerRight"));
  EXPECT_FALSE(Shown("miniMixer"));
  EXPECT_TRUE(Shown(leftMenu));
  Set(kBankEditUnsaved, 1);
  SwitchTo(1);
  EXPECT_TRUE(Shown("discardChangesLayerRight"));
  EXPECT_FALSE(Shown(leftMenu));
}

TEST_F(TabSwitchTest, TheLibrarianPageFollowsTheLowerListsMode) {
  // A raw pointer into the menu array, indexed below by the menu constants.
  ControlLayer* const* menus = inside(plug).librarianMenuLayers.data();
  struct Case {
    bool categories, search;
    bool categoryLimit, searchField;
    int menu;
  };
  // Plain patch list: patch menu and category limit. Categories: category menu and category limit.
  // Search: search menu and search field, with no category limit.
  const Case cases[] = {
      {false, false, true, false, kMenuRightPatch},
      {true, false, true, false, kMenuRightCategory},
      {false, true, false, true, kMenuRightSearch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("categories " + std::to_string(c.categories) + ", search " + std::to_string(c.search));
    // The list mode flags are written directly, with no key press behind them.
    inside(plug).flags.lowerShowsCategories = c.categories;
    inside(plug).flags.lowerShowsSearch = c.search;
    inside(plug).flags.searchFieldOpen = c.search;  // as the search key leaves them
    SwitchTo(1);
    EXPECT_EQ(Shown("categoryLimit"), c.categoryLimit);
    EXPECT_EQ(Shown("searchField"), c.searchField);
    for (int menu : {kMenuRightPatch, kMenuRightCategory, kMenuRightSearch})
      EXPECT_EQ(Shown(menus[menu]), menu == c.menu) << "menu " << menu;
  }
}

// The switch is asked for from a worker thread. Root stays at zone 2, the zone it has after Open,
// until Tick runs the queued switch on the test thread.
TEST_F(TabSwitchTest, ASwitchAskedForOnAnotherThreadRunsOnTheGUIThread) {
  std::thread worker([&] { SwitchTo(0); });
  worker.join();
  EXPECT_EQ(root->zoneId.Load(), 2) << "nothing changes off the GUI thread";
  Tick();
  EXPECT_EQ(root->zoneId.Load(), 0);
  EXPECT_TRUE(Shown(Page(0)));
}

// A page chosen after a switch was asked for off the GUI thread, before it
// ran: the user's newer page stays.
TEST_F(TabSwitchTest, ALateSwitchFromAnotherThreadLeavesAPageChosenSince) {
  std::thread worker([&] { SwitchTo(2); });
  worker.join();
  // kMainTab is set to 1 along with the switch, so the parameter names the page shown before the
  // queued switch to 2 runs.
  Set(kMainTab, 1);
  SwitchTo(1);
  // Tick runs the late request, which must leave page 1 shown.
  Tick();
  EXPECT_EQ(root->zoneId.Load(), 1);
  EXPECT_TRUE(Shown(Page(1)));
}

}  // namespace
