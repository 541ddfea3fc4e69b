// The librarian's command menus on the real editor: the main menu's items
// and what each does (items chosen by their texts), the slot and copy menus of a right click, and the
// program and bank number menus. Popups are answered by a script through the
// window's headless popup.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "KIT/IModule/ControlLayer.h"
#include "KIT/IModule/IParam.h"
#include "src/MIDIMessageManager.h"
#include "src/MIDIMessageSender.h"
#include "tests/editor/librarian_menus_fixture.h"

namespace {

using Strings = std::vector<std::string>;

class CommandMenusTest : public LibrarianMenusTest {
 protected:
  BankEditPopupMenu* Main() { return Menu<BankEditPopupMenu>(kMenuBankEdit); }
  ProgramNumberPopupMenu* Programs() { return Menu<ProgramNumberPopupMenu>(kMenuProgramNumber); }
  PatchFile& Edited() { return *Library().fileBanks.at(static_cast<size_t>(Library().upperBankIndex)); }
  // Keeps the data thread busy for a while with a sound send (no port is
  // open: the send itself goes nowhere).
  void BusyDataThread() {
    SenderJob job;
    job.jobCode = kJobSendArrangement;
    inside(m_plug).flags.sendGlobalsWithSound = true;
    ASSERT_TRUE(inside(m_plug).midiManager->postJob(job));
  }
  // The jobs' pauses end at once (a request then gives up quickly); only
  // while no job runs.
  void FastJobs() {
    inside(m_plug).midiManager->waitForJobs();
    inside(m_plug).midiManager->sender->setSleepFunction([](int) {});
  }
  void TearDown() override {
    if (m_plug && inside(m_plug).midiManager) inside(m_plug).midiManager->waitForJobs();
    LibrarianMenusTest::TearDown();
  }
};

// ---- The main menu -----------------------------------------------------------------

TEST_F(CommandMenusTest, TheMainMenuHasItsItemsInOrderWithTheirSeparatorsAndSubmenus) {
  OpenWithWindow();
  BankEditPopupMenu* menu = Main();
  IPopupMenu& root = menu->Root();
  const struct {
    const char* opener;  // the root item that opens the menu; null for the root
    Strings texts;       // "" for a separator
  } kMenus[] = {
      {nullptr,
       {"Request Patch Data", "", "Store Patch Data", "", "Sync Current Data from HW",
        "Push Current Multi to HW", "", "Save (Overwrite current bank)", "Save As...", "", "Import...",
        "Refresh Folders", "Other Helpful things...", "", "About this Plug-in..."}},
      {"Request Patch Data",
       {"from Active Slot to Plug-in GUI", "from Active Slot to Librarian", "from Selected Program Slot", "",
        "First 40 from Memory", "All Patches from Memory"}},
      {"Store Patch Data", {"To Currently Selected Slot", "", "All Current Patches to Hardware"}},
      {"Save As...", {"Standard MIDI (*.mid)", "VivivI Format (*.vrn)"}},
      {"Import...", {"Standard MIDI (*.mid)", "SysEx (*.syx / *.vrn)"}},
      {"Other Helpful things...",
       {"Open Data Folder", "Open User Manual", "Open Support Ticket", "Check for Updates",
        "DAW Setup Guides"}},
  };
  std::vector<const IPopupMenu*> submenus;
  for (const auto& m : kMenus) {
    const std::string name = m.opener ? m.opener : "the root";
    IPopupMenu* popup = m.opener ? Submenu(root, m.opener) : &root;
    ASSERT_NE(popup, nullptr) << name;
    submenus.push_back(popup);
    EXPECT_EQ(Texts(*popup), m.texts) << name;
    for (int i = 0; i < popup->GetNItems(); ++i) {
      const IPopupMenuItem* item = popup->GetItem(i);
      EXPECT_EQ(item->GetIsSeparator(), m.texts[static_cast<size_t>(i)].empty()) << name << " " << i;
      // Every item but a separator and a submenu's opener does something.
      EXPECT_EQ(item->HasAction(), !item->GetIsSeparator() && !item->GetSubmenu()) << name << " " << i;
      // Only the user manual is disabled; nothing is checked.
      EXPECT_EQ(item->GetEnabled(), item->GetText() != std::string("Open User Manual")) << name << " " << i;
      EXPECT_FALSE(item->GetChecked()) << name << " " << i;
    }
  }
  // Each submenu is opened by its own item only.
  for (size_t i = 1; i < submenus.size(); ++i)
    for (size_t j = 0; j < i; ++j) EXPECT_NE(submenus[i], submenus[j]) << kMenus[i].opener;

  // Filled again on the librarian tab: the same items, once, in the same
  // submenus.
  m_plug->GetParam(kMainTab)->Set(1.0);
  m_plug->OnParamChange(kMainTab);
  EXPECT_EQ(Texts(root), kMenus[0].texts);
  EXPECT_EQ(Submenu(root, "Request Patch Data"), submenus[1]);
  EXPECT_EQ(Texts(*submenus[1]), kMenus[1].texts);
}

TEST_F(CommandMenusTest, MainMenuChoicesActOnTheEditorAndLeaveNoMark) {
  WriteBank("A.vrn", 99, 0);
  OpenWithWindow();
  BankEditPopupMenu* menu = Main();
  const std::string file = (PatchesFolder() / "A.vrn").string();

  // About: the about card shows.
  Choose({"About this Plug-in..."});
  menu->OnMouseDown(0, 0, nullptr);
  EXPECT_TRUE(m_plug->aboutWindowLayer->visible);

  // Refresh Folders: a bank put into the folder afterwards is found.
  WriteBank("B.vrn", 99, 4);
  Choose({"Refresh Folders"});
  menu->OnMouseDown(0, 0, nullptr);
  EXPECT_EQ(Library().fileBanks.size(), 2u);

  // Import: the library is rescanned even when the file dialog is cancelled.
  WriteBank("C.vrn", 99, 6);
  Choose({"Import...", "SysEx (*.syx / *.vrn)"});
  menu->OnMouseDown(0, 0, nullptr);
  EXPECT_EQ(Library().fileBanks.size(), 3u);

  // Save: the edited bank goes back into its own file.
  Library().upperBankIndex = FileBankIndex("A.vrn");
  Edited().patches[3].messages[0][76] = 'Z';
  Choose({"Save (Overwrite current bank)"});
  menu->OnMouseDown(0, 0, nullptr);
  const std::string saved = ReadFile(file);
  ASSERT_GE(saved.size(), 4u * 92);
  EXPECT_EQ(saved[3 * 92 + 76], 'Z');

  // A separator, the disabled user manual and a dismissal do nothing; the
  // manual's item runs nothing even when asked directly.
  for (const Strings& path :
       {Strings{""}, Strings{"Other Helpful things...", "Open User Manual"}, Strings{}}) {
    Choose(path);
    menu->OnMouseDown(0, 0, nullptr);
  }
  EXPECT_FALSE(menu->RunItem({"Other Helpful things...", "Open User Manual"}));
  EXPECT_FALSE(menu->RunItem({"Request Patch Data"}));  // an opener
  EXPECT_FALSE(menu->RunItem({"No Such Item"}));
  std::vector<IPopupMenu*> menus = {&menu->Root()};
  for (int i = 0; i < menu->Root().GetNItems(); ++i)
    if (IPopupMenu* sub = menu->Root().GetItem(i)->GetSubmenu()) menus.push_back(sub);
  for (const IPopupMenu* m : menus) EXPECT_TRUE(Checked(*m).empty()) << Texts(*m).front();
}

TEST_F(CommandMenusTest, PushWithoutAnOutputOrWhileTheDataThreadIsBusyHoldsNothing) {
  OpenWithWindow();
  BankEditPopupMenu* menu = Main();
  // No output: nothing is set, nothing posted.
  inside(m_plug).flags.sendGlobalsWithSound = false;
  ASSERT_TRUE(menu->RunItem({"Push Current Multi to HW"}));
  EXPECT_FALSE(inside(m_plug).flags.transferHold);
  EXPECT_FALSE(inside(m_plug).flags.sendGlobalsWithSound);
  EXPECT_FALSE(inside(m_plug).midiManager->dataThread.isRunning());

  // Busy: the push is dropped and leaves incoming MIDI open.
  inside(m_plug).flags.midiOutputOpen = true;
  BusyDataThread();
  inside(m_plug).flags.sendGlobalsWithSound = false;
  inside(m_plug).flags.transferHold = false;
  ASSERT_TRUE(inside(m_plug).midiManager->dataThread.isRunning());
  ASSERT_TRUE(menu->RunItem({"Push Current Multi to HW"}));
  EXPECT_FALSE(inside(m_plug).flags.transferHold);
  EXPECT_FALSE(inside(m_plug).flags.sendGlobalsWithSound);
  inside(m_plug).midiManager->waitForJobs();

  // Idle: posted, with the globals going out with the sound.
  ASSERT_TRUE(menu->RunItem({"Push Current Multi to HW"}));
  EXPECT_TRUE(inside(m_plug).flags.sendGlobalsWithSound);
  inside(m_plug).midiManager->waitForJobs();
  EXPECT_EQ(inside(m_plug).midiManager->postedJob(inside(m_plug).midiManager->dataThread).jobCode,
            kJobSendArrangement);
  EXPECT_FALSE(inside(m_plug).flags.transferHold);  // the job let incoming MIDI in again
}

// A sync chosen while another job runs follows that job.
TEST_F(CommandMenusTest, ASyncChosenWhileAJobRunsFollowsIt) {
  OpenWithWindow();
  BankEditPopupMenu* menu = Main();
  inside(m_plug).flags.midiOutputOpen = true;
  std::atomic<bool> held{true};  // the running job's pauses last until released
  inside(m_plug).midiManager->sender->setSleepFunction([&held](int) {
    while (held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  BusyDataThread();
  ASSERT_TRUE(menu->RunItem({"Sync Current Data from HW"}));  // waits
  EXPECT_EQ(inside(m_plug).midiManager->postedJob(inside(m_plug).midiManager->dataThread).jobCode,
            kJobSendArrangement);
  held = false;
  inside(m_plug).midiManager->waitForJobs();
  EXPECT_EQ(inside(m_plug).midiManager->postedJob(inside(m_plug).midiManager->dataThread).jobCode,
            kJobActiveArrangementRequest);
  FastJobs();
  Choose({"Request Patch Data", "from Active Slot to Plug-in GUI"});  // idle
  menu->OnMouseDown(0, 0, nullptr);
  inside(m_plug).midiManager->waitForJobs();
  EXPECT_EQ(inside(m_plug).midiManager->postedJob(inside(m_plug).midiManager->dataThread).jobCode,
            kJobActiveArrangementRequest);
}

// Items that look alike each do their own thing: a request of the edited
// slot asks for the edit buffer or the program, from the main menu and
// from the slot menu; the two stores say what they did not send.
TEST_F(CommandMenusTest, EachRequestAndStoreItemDoesItsOwnThing) {
  WriteBank("A.vrn", 99, 0);
  OpenWithWindow();
  FastJobs();
  Library().upperBankIndex = FileBankIndex("A.vrn");
  Library().selectedUpperSlot = 4;
  const struct {
    Strings path;
    bool slotMenu;
    bool editBuffer;
  } kRequests[] = {
      {{"Request Patch Data", "from Active Slot to Librarian"}, false, true},
      {{"Request Patch Data", "from Selected Program Slot"}, false, false},
      {{"Get DATA from..", "Hardware Edit Buffer"}, true, true},
      {{"Get DATA from..", "Hardware by Prog No."}, true, false},
  };
  for (const auto& c : kRequests) {
    SCOPED_TRACE(c.path.back());
    Choose(c.path);
    if (c.slotMenu)
      EXPECT_EQ(m_plug->showFileEditMenu(10, 10), 1);
    else
      Main()->OnMouseDown(0, 0, nullptr);
    inside(m_plug).midiManager->waitForJobs();
    const SenderJob posted = inside(m_plug).midiManager->postedJob(inside(m_plug).midiManager->dataThread);
    EXPECT_EQ(posted.jobCode, kJobSinglePatchRequest);
    EXPECT_EQ(posted.editBufferRequest, c.editBuffer);
  }

  // No output is open: each store says so in its own words.
  const struct {
    const char* item;
    const char* value;
  } kStores[] = {{"To Currently Selected Slot", "Nothing sent to the Varno"},
                 {"All Current Patches to Hardware", "No program stored"}};
  for (const auto& c : kStores) {
    m_plug->setDisplayText(kControlDisplayValue, "");
    Choose({"Store Patch Data", c.item});
    Main()->OnMouseDown(0, 0, nullptr);
    Tick();
    EXPECT_EQ(DisplayText(kControlDisplayName), "Set MIDI I/O First!") << c.item;
    EXPECT_EQ(DisplayText(kControlDisplayValue), c.value) << c.item;
  }
}

// ---- The slot and copy menus ----------------------------------------------------------

TEST_F(CommandMenusTest, TheSlotMenuHasItsItemsAndCategories) {
  OpenWithWindow();
  FileEditPopupMenu menu(&inside(m_plug).librarianParts, IRECT(5, 5, 5, 5));
  IPopupMenu& root = menu.Root();
  EXPECT_EQ(Texts(root), (Strings{"Paste", "", "Rename", "Set Category", "", "Initialize Slot",
                                  "Get DATA from..", "", "Import.."}));
  const struct {
    const char* opener;
    Strings texts;
  } kSubmenus[] = {
      {"Set Category", {"NONE", "ARP", "ATMO", "BASS", "DRUM", "FX",   "KEYS", "LEAD", "MONO", "PAD", "PERC",
                        "POLY", "SEQ", "DUB",  "LUSH", "STRG", "PLUK", "WIND", "NOIS", "EXFX", "INIT"}},
      {"Get DATA from..", {"Plug-in (active patch)", "", "Hardware Edit Buffer", "Hardware by Prog No."}},
      {"Import..", {"Varno 1 Single Patch", "Varno 2 Single Patch"}},
  };
  for (const auto& m : kSubmenus) {
    const IPopupMenu* sub = Submenu(root, m.opener);
    ASSERT_NE(sub, nullptr) << m.opener;
    EXPECT_EQ(Texts(*sub), m.texts) << m.opener;
    for (int i = 0; i < sub->GetNItems(); ++i)
      EXPECT_EQ(sub->GetItem(i)->HasAction(), !sub->GetItem(i)->GetIsSeparator()) << m.opener << " " << i;
  }
  for (int i = 0; i < root.GetNItems(); ++i) {
    const IPopupMenuItem* item = root.GetItem(i);
    EXPECT_EQ(item->HasAction(), !item->GetIsSeparator() && !item->GetSubmenu()) << i;
    EXPECT_TRUE(item->GetEnabled()) << i;
  }
  FileCopyPopupMenu copy(&inside(m_plug).librarianParts, IRECT(5, 5, 5, 5));
  EXPECT_EQ(Texts(copy.Root()), (Strings{"Copy"}));
}

TEST_F(CommandMenusTest, SlotMenuChoicesReachTheListTheSlotAndTheDataThread) {
  WriteBank("A.vrn", 99, 0);
  OpenWithWindow();
  std::vector<std::string> calls;
  auto record = [&](const char* what) {
    return [&calls, what](int x, int y) {
      calls.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
    };
  };
  m_plug->librarianListActions = {record("paste"), record("rename"), record("copy")};

  // The menu exists only while its popup runs.
  bool sawMenu = false;
  Choose({"Paste"});
  auto script = m_backend->onMenu;
  m_backend->onMenu = [&](HeadlessBackend& b) {
    sawMenu = sawMenu || inside(m_plug).fileEditMenu != nullptr;
    script(b);
  };
  EXPECT_EQ(m_plug->showFileEditMenu(40, 120), 1);
  EXPECT_TRUE(sawMenu);
  EXPECT_EQ(inside(m_plug).fileEditMenu, nullptr);
  Choose({"Rename"});
  m_plug->showFileEditMenu(41, 121);
  Choose({"Copy"});
  EXPECT_EQ(m_plug->showFileCopyMenu(42, 400), 1);
  EXPECT_EQ(inside(m_plug).fileCopyMenu, nullptr);
  Choose({});
  EXPECT_EQ(m_plug->showFileCopyMenu(43, 401), 0);
  EXPECT_EQ(calls, (Strings{"paste 40,120", "rename 41,121", "copy 42,400"}));

  // Set Category > INIT: code 20 in the selected slot, the bank unsaved.
  Library().selectedUpperSlot = 4;
  m_plug->setLibrarianViewRow(0, 4);
  const std::string name = Edited().patches[4].name;
  Choose({"Set Category", "INIT"});
  m_plug->showFileEditMenu(10, 10);
  EXPECT_EQ(Edited().patches[4].category, "INIT");
  ASSERT_GE(Edited().patches[4].messages.at(0).size(), 92u);
  EXPECT_EQ(Edited().patches[4].messages[0][90], 20);
  EXPECT_EQ(Edited().patches[4].name, name);
  EXPECT_EQ(Value(kBankEditUnsaved), 1.0);

  // Initialize Slot while the data thread is busy: it follows the running job.
  inside(m_plug).flags.midiOutputOpen = true;
  BusyDataThread();
  Choose({"Initialize Slot"});
  m_plug->showFileEditMenu(10, 10);
  inside(m_plug).midiManager->waitForJobs();
  EXPECT_EQ(inside(m_plug).midiManager->postedJob(inside(m_plug).midiManager->dataThread).jobCode,
            kJobInitClassicPatch);
  // Idle: the initial sound is asked for the slot; then the editor's sound.
  Choose({"Initialize Slot"});
  m_plug->showFileEditMenu(10, 10);
  inside(m_plug).midiManager->waitForJobs();
  EXPECT_EQ(inside(m_plug).midiManager->postedJob(inside(m_plug).midiManager->dataThread).jobCode,
            kJobInitClassicPatch);
  Choose({"Get DATA from..", "Plug-in (active patch)"});
  m_plug->showFileEditMenu(10, 10);
  inside(m_plug).midiManager->waitForJobs();
  const SenderJob posted = inside(m_plug).midiManager->postedJob(inside(m_plug).midiManager->dataThread);
  EXPECT_EQ(posted.jobCode, kJobSendArrangement);
  EXPECT_TRUE(posted.storeToLibrarian);
}

// ---- Program and bank numbers ----------------------------------------------------------

TEST_F(CommandMenusTest, ProgramsAreNumberedOneToNinetyNineInTenSubmenus) {
  OpenWithWindow();
  ProgramNumberPopupMenu* menu = Programs();
  EXPECT_EQ(Texts(menu->Menu(0)), (Strings{"01-10", "11-20", "21-30", "31-40", "41-50", "51-60", "61-70",
                                           "71-80", "81-90", "91-99"}));
  for (int k = 0; k < 10; ++k) EXPECT_EQ(menu->Menu(0).GetItem(k)->GetSubmenu(), &menu->Menu(1 + k));
  const struct {
    int submenu, item;
    const char* text;
  } kItems[] = {{0, 0, "Program 01"}, {2, 3, "Program 24"}, {8, 9, "Program 90"}, {9, 8, "Program 99"}};
  for (const auto& c : kItems) EXPECT_STREQ(menu->Menu(1 + c.submenu).GetItemText(c.item), c.text);
  EXPECT_EQ(menu->Menu(10).GetNItems(), 9);

  // The checked program; 99 checks nothing.
  menu->refreshPatchNames(&Library(), m_plug, 23);
  EXPECT_EQ(Checked(menu->Menu(3)), std::vector<int>{3});
  menu->refreshPatchNames(&Library(), m_plug, 99);
  for (int k = 0; k <= 10; ++k) EXPECT_TRUE(Checked(menu->Menu(k)).empty()) << k;

  // Choosing the fourth item of "21-30" selects program 23 ("Program 24").
  FastJobs();
  Choose({"21-30", "Program 24"});
  menu->OnMouseDown(0, 0, nullptr);
  EXPECT_EQ(Value(kCurrentPatch), 23.0);
  EXPECT_EQ(menu->selection, 3);
  EXPECT_EQ(Checked(menu->Menu(3)), std::vector<int>{3});
  ASSERT_TRUE(inside(m_plug).timedSteps.Drain(20000)) << "the request's steps never ran";
  inside(m_plug).midiManager->waitForJobs();
  EXPECT_EQ(inside(m_plug).midiManager->postedJob(inside(m_plug).midiManager->dataThread).jobCode,
            kJobPartRequest);
}

TEST_F(CommandMenusTest, InLibrarianModeProgramsAreTheEditedBanksNamesOrTheirNumbers) {
  WriteBank("A.vrn", 99, 2);
  OpenWithWindow();
  inside(m_plug).flags.librarianMode = true;
  ProgramNumberPopupMenu* menu = Programs();
  PatchFile& bank = Edited();
  menu->refreshPatchNames(&Library(), m_plug, 0);
  for (int p : {0, 15, 98})
    EXPECT_EQ(menu->Menu(1 + p / 10).GetItemText(p % 10), bank.patches[static_cast<size_t>(p)].name) << p;

  // A bank shorter than 99 shows the numbers of the slots it lacks.
  bank.patches.resize(12);
  menu->refreshPatchNames(&Library(), m_plug, 0);
  EXPECT_EQ(menu->Menu(2).GetItemText(1), bank.patches[11].name);
  EXPECT_STREQ(menu->Menu(2).GetItemText(2), "Program 13");
  EXPECT_STREQ(menu->Menu(10).GetItemText(8), "Program 99");
  // No bank at the list's index: numbers throughout.
  m_plug->GetParam(kPatchSelectionListUpper)->Set(0.0);
  BankList kept = std::move(Library().fileBanks);
  menu->refreshPatchNames(&Library(), m_plug, 0);
  EXPECT_STREQ(menu->Menu(1).GetItemText(0), "Program 01");
  Library().fileBanks = std::move(kept);  // back to its owner
}

TEST_F(CommandMenusTest, InLibrarianModeAChosenProgramSelectsItsSlot) {
  WriteBank("A.vrn", 99, 2);
  OpenWithWindow();
  inside(m_plug).flags.librarianMode = true;
  Programs()->refreshPatchNames(&Library(), m_plug, 0);
  Choose({"41-50", Edited().patches.at(47).name});
  Programs()->OnMouseDown(0, 0, nullptr);
  EXPECT_EQ(Library().selectedUpperSlot, 47);
  EXPECT_EQ(Value(kCurrentPatch), 47.0);
}

TEST_F(CommandMenusTest, TheBankMenuHoldsTheMemoryBank) {
  OpenWithWindow();
  BankNumberPopupMenu* menu = Menu<BankNumberPopupMenu>(kMenuBankNumber);
  EXPECT_EQ(Texts(menu->Root()), (Strings{"Bank P (RAM)"}));
  menu->refreshPatchNames(&Library(), m_plug, 0);
  EXPECT_EQ(Checked(menu->Root()), std::vector<int>{0});
  menu->refreshPatchNames(&Library(), m_plug, 3);
  EXPECT_TRUE(Checked(menu->Root()).empty());
  FastJobs();
  Choose({"Bank P (RAM)"});
  menu->OnMouseDown(0, 0, nullptr);
  EXPECT_EQ(Value(kCurrentBank), 0.0);
  EXPECT_EQ(Checked(menu->Root()), std::vector<int>{0});
  ASSERT_TRUE(inside(m_plug).timedSteps.Drain(20000)) << "the request's steps never ran";
  inside(m_plug).midiManager->waitForJobs();
  EXPECT_EQ(inside(m_plug).midiManager->postedJob(inside(m_plug).midiManager->dataThread).jobCode,
            kJobPartRequest);
}

}  // namespace
