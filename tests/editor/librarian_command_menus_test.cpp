// The librarian's command menus on the real editor: the main menu's entries
// in order, each with what choosing it does (one row per entry, the menu's
// shape read from the rows), the slot and copy menus of a right click, and
// the program and bank number menus. Popups are answered by a script through
// the window's headless popup; alerts and file panels by a modal hook.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "KIT/IModule/ControlLayer.h"
#include "KIT/IModule/IModuleStructs.h"
#include "KIT/IModule/IParam.h"
#include "platform/window/WindowModel.h"
#include "platform/window/WindowPanels.h"
#include "src/MIDIMessageManager.h"
#include "src/MIDIMessageSender.h"
#include "tests/editor/librarian_menus_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// A path one level below menu.
Strings In(const Strings& menu, const char* text) {
  Strings path = menu;
  path.emplace_back(text);
  return path;
}

// The main menu's entries, each text written once: the rows below and the
// scenario tests name them by these.
const Strings kRequestMenu = {"Request Patch Data"};
const Strings kRequestToGui = In(kRequestMenu, "from Active Slot to Plug-in GUI");
const Strings kRequestToLibrarian = In(kRequestMenu, "from Active Slot to Librarian");
const Strings kRequestProgram = In(kRequestMenu, "from Selected Program Slot");
const Strings kStoreMenu = {"Store Patch Data"};
const Strings kStoreSlot = In(kStoreMenu, "To Currently Selected Slot");
const Strings kStoreAll = In(kStoreMenu, "All Current Patches to Hardware");
const Strings kSync = {"Sync Current Data from HW"};
const Strings kPush = {"Push Current Multi to HW"};
const Strings kSave = {"Save (Overwrite current bank)"};
const Strings kSaveAsMenu = {"Save As..."};
const Strings kImportMenu = {"Import..."};
const Strings kImportSysEx = In(kImportMenu, "SysEx (*.syx / *.vrn)");
const Strings kRefresh = {"Refresh Folders"};
const Strings kHelpMenu = {"Other Helpful things..."};
const Strings kManual = In(kHelpMenu, "Open User Manual");
const Strings kAbout = {"About this Plug-in..."};

// What choosing an entry does, as the editor shows it.
enum class Does {
  kSeparator,
  kOpener,        // opens its submenu: the rows that follow with its text first
  kPostsJob,      // posts the row's job on the data thread
  kSaysLines,     // the status lines say the row's two texts
  kSavesOver,     // the edited bank goes back into its own file
  kSavesAs,       // a save panel; the edited bank in a new file of extension text
  kImports,       // an open panel; the file chosen is copied into the library
  kRescans,       // a bank put into the library folder is found
  kShowsAbout,    // the about card shows
  kOpensOutside,  // starts the desktop's opener (never chosen here)
  kDisabled,      // shown greyed; choosing it does nothing
};

SenderJob Job(int code, bool editBuffer = false, int count = 0) {
  SenderJob job;
  job.jobCode = code;
  job.editBufferRequest = editBuffer;
  job.requestCount = count;
  return job;
}

struct Entry {
  Strings path;  // "" last for a separator
  Does does;
  bool output = false;  // chosen with the MIDI output open
  SenderJob job = Job(kJobNothing);
  // The two status lines, or the extension of the file written or read.
  const char* text = nullptr;
  const char* value = nullptr;
  // A question is asked first (answered OK): it holds these words.
  const char* asks = nullptr;
};

// Every entry of the main menu in the order the musician sees it.
const Entry kMainMenu[] = {
    {kRequestMenu, Does::kOpener},
    {kRequestToGui, Does::kPostsJob, true, Job(kJobActiveArrangementRequest)},
    {kRequestToLibrarian, Does::kPostsJob, false, Job(kJobSinglePatchRequest, true)},
    {kRequestProgram, Does::kPostsJob, false, Job(kJobSinglePatchRequest, false)},
    {In(kRequestMenu, ""), Does::kSeparator},
    {In(kRequestMenu, "First 40 from Memory"), Does::kPostsJob, false, Job(kJobAllPatchRequest, false, 40),
     nullptr, nullptr, "Programs 1 to 40 of the Varno will replace slots 1 to 40 of \"A.vrn\""},
    {In(kRequestMenu, "All Patches from Memory"), Does::kPostsJob, false, Job(kJobAllPatchRequest, false, 99),
     nullptr, nullptr, "Programs 1 to 99 of the Varno will replace slots 1 to 99 of \"A.vrn\""},
    {{""}, Does::kSeparator},
    {kStoreMenu, Does::kOpener},
    {kStoreSlot, Does::kSaysLines, false, Job(kJobNothing), "Set MIDI I/O First!",
     "Nothing sent to the Varno"},
    {In(kStoreMenu, ""), Does::kSeparator},
    {kStoreAll, Does::kSaysLines, false, Job(kJobNothing), "Set MIDI I/O First!", "No program stored"},
    {{""}, Does::kSeparator},
    {kSync, Does::kPostsJob, true, Job(kJobActiveArrangementRequest)},
    {kPush, Does::kPostsJob, true, Job(kJobSendArrangement)},
    {{""}, Does::kSeparator},
    {kSave, Does::kSavesOver},
    {kSaveAsMenu, Does::kOpener},
    {In(kSaveAsMenu, "Standard MIDI (*.mid)"), Does::kSavesAs, false, Job(kJobNothing), "mid"},
    {In(kSaveAsMenu, "VivivI Format (*.vrn)"), Does::kSavesAs, false, Job(kJobNothing), "vrn"},
    {{""}, Does::kSeparator},
    {kImportMenu, Does::kOpener},
    {In(kImportMenu, "Standard MIDI (*.mid)"), Does::kImports, false, Job(kJobNothing), "mid"},
    {kImportSysEx, Does::kImports, false, Job(kJobNothing), "syx"},
    {kRefresh, Does::kRescans},
    {kHelpMenu, Does::kOpener},
    {In(kHelpMenu, "Open Data Folder"), Does::kOpensOutside},
    {kManual, Does::kDisabled},
    {In(kHelpMenu, "Open Support Ticket"), Does::kOpensOutside},
    {In(kHelpMenu, "Check for Updates"), Does::kOpensOutside},
    {In(kHelpMenu, "DAW Setup Guides"), Does::kOpensOutside},
    {{""}, Does::kSeparator},
    {kAbout, Does::kShowsAbout},
};

// The rows of one menu ({} for the root), in order.
std::vector<const Entry*> RowsOf(const Strings& menu) {
  std::vector<const Entry*> rows;
  for (const Entry& e : kMainMenu)
    if (e.path.size() == menu.size() + 1 && std::equal(menu.begin(), menu.end(), e.path.begin()))
      rows.push_back(&e);
  return rows;
}

// The texts one menu shows, in order.
Strings TextsOf(const Strings& menu) {
  Strings texts;
  for (const Entry* row : RowsOf(menu)) texts.push_back(row->path.back());
  return texts;
}

std::string Named(const Strings& path) {
  std::string name;
  for (const std::string& text : path)
    name += (name.empty() ? "" : " > ") + (text.empty() ? "(separator)" : text);
  return name;
}

class CommandMenusTest : public LibrarianMenusTest {
 protected:
  BankEditPopupMenu* Main() { return Menu<BankEditPopupMenu>(kMenuBankEdit); }
  ProgramNumberPopupMenu* Programs() { return Menu<ProgramNumberPopupMenu>(kMenuProgramNumber); }
  PatchFile& Edited() { return *Library().fileBanks.at(static_cast<size_t>(Library().upperBankIndex)); }
  // The entry at path chosen in the main menu's popup, as the user does.
  void ChooseInMain(const Strings& path) {
    Choose(path);
    Main()->OnMouseDown(0, 0, nullptr);
  }
  // Runs the action of the main menu's entry at path (one or two levels) as
  // a choice of it would; false when it runs nothing.
  bool RunInMain(const Strings& path) {
    if (path.size() == 1) return Main()->RunItem({path[0].c_str()});
    if (path.size() == 2) return Main()->RunItem({path[0].c_str(), path[1].c_str()});
    ADD_FAILURE() << "the main menu has two levels: " << Named(path);
    return false;
  }
  // The job last posted on the data thread, once the jobs have ended.
  SenderJob Posted() {
    inside(m_plug).midiManager->waitForJobs();
    return inside(m_plug).midiManager->postedJob(inside(m_plug).midiManager->dataThread);
  }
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
  // Alerts are answered with their first button (OK) and noted; a save
  // panel takes saveName in the folder it opens in, an open panel the path
  // openPath.
  void AnswerDialogs() {
    WmApplication::Shared().modalHook = [this](WmWindow* window) {
      if (auto* alert = dynamic_cast<WmAlert*>(window)) {
        alerts.push_back(alert->message());
        alert->Press(0);
      } else if (auto* panel = dynamic_cast<WmFilePanel*>(window)) {
        panel->nameText = panel->mode() == WmFilePanel::kSave ? saveName : openPath;
        if (!panel->Confirm()) {
          ADD_FAILURE() << "the panel took no \"" << panel->nameText << "\": " << panel->status();
          panel->Cancel();
        }
      } else {
        ADD_FAILURE() << "an unexpected window: " << window->ClassName();
        WmApplication::Shared().AbortModal();
      }
    };
  }
  void TearDown() override {
    WmApplication::Shared().modalHook = nullptr;
    if (m_plug && inside(m_plug).midiManager) inside(m_plug).midiManager->waitForJobs();
    LibrarianMenusTest::TearDown();
  }

  std::vector<std::string> alerts;
  std::string saveName, openPath;
};

// ---- The main menu -----------------------------------------------------------------

TEST_F(CommandMenusTest, TheMainMenuShowsItsEntriesInOrder) {
  OpenWithWindow();
  IPopupMenu& root = Main()->Root();
  // The root, then each submenu in the order of their openers.
  std::vector<Strings> menus = {{}};
  for (const Entry* row : RowsOf({}))
    if (row->does == Does::kOpener) menus.push_back(row->path);
  std::vector<const IPopupMenu*> submenus;
  for (const Strings& m : menus) {
    const std::string name = m.empty() ? "the root" : m.back();
    IPopupMenu* popup = m.empty() ? &root : Submenu(root, m.back());
    ASSERT_NE(popup, nullptr) << name;
    submenus.push_back(popup);
    const std::vector<const Entry*> rows = RowsOf(m);
    EXPECT_EQ(Texts(*popup), TextsOf(m)) << name;
    for (int i = 0; i < popup->GetNItems() && static_cast<size_t>(i) < rows.size(); ++i) {
      const IPopupMenuItem* item = popup->GetItem(i);
      const Does does = rows[static_cast<size_t>(i)]->does;
      EXPECT_EQ(item->GetIsSeparator(), does == Does::kSeparator) << name << " " << i;
      EXPECT_EQ(item->GetSubmenu() != nullptr, does == Does::kOpener) << name << " " << i;
      // Every item but a separator and a submenu's opener does something.
      EXPECT_EQ(item->HasAction(), does != Does::kSeparator && does != Does::kOpener) << name << " " << i;
      EXPECT_EQ(item->GetEnabled(), does != Does::kDisabled) << name << " " << i;
      EXPECT_FALSE(item->GetChecked()) << name << " " << i;
    }
  }
  // Each submenu is opened by its own item only.
  for (size_t i = 1; i < submenus.size(); ++i)
    for (size_t j = 0; j < i; ++j) EXPECT_NE(submenus[i], submenus[j]) << menus[i].back();

  // Filled again on the librarian tab: the same items, once, in the same
  // submenus.
  m_plug->GetParam(kMainTab)->Set(1.0);
  m_plug->OnParamChange(kMainTab);
  EXPECT_EQ(Texts(root), TextsOf({}));
  EXPECT_EQ(Submenu(root, menus[1].back()), submenus[1]);
  EXPECT_EQ(Texts(*submenus[1]), TextsOf(menus[1]));
}

// Each entry chosen through the popup on one editor, the edited bank
// "A.vrn" with slot 4 selected, the jobs' pauses short, no MIDI output open
// unless the row says so; questions answered OK, a save panel given a new
// name in the library, an open panel a bank file outside it.
TEST_F(CommandMenusTest, EachMainMenuItemDoesWhatItsRowSays) {
  WriteBank("A.vrn", 99, 0);
  OpenWithWindow();
  FastJobs();
  AnswerDialogs();
  // A job no entry of the main menu posts: what is posted after it is the
  // entry's.
  const SenderJob marker = Job(kJobDeviceIdEnquiry);
  for (const Entry& row : kMainMenu) {
    // Separators and openers are the menu's shape; the openers of web
    // pages and folders would start the desktop's opener.
    if (row.does == Does::kSeparator || row.does == Does::kOpener || row.does == Does::kOpensOutside)
      continue;
    SCOPED_TRACE(Named(row.path));
    Library().upperBankIndex = FileBankIndex("A.vrn");
    ASSERT_GE(Library().upperBankIndex, 0);
    Library().selectedUpperSlot = 4;
    inside(m_plug).flags.midiOutputOpen.standIn(false);
    ASSERT_TRUE(inside(m_plug).midiManager->postJob(marker));
    ASSERT_EQ(Posted().jobCode, marker.jobCode);
    inside(m_plug).flags.midiOutputOpen.standIn(row.output);
    m_plug->setDisplayText(kControlDisplayName, "");
    m_plug->setDisplayText(kControlDisplayValue, "");
    alerts.clear();

    const std::string extension = row.text ? row.text : "";
    const std::filesystem::path saved = PatchesFolder() / ("Saved." + extension);
    const std::filesystem::path outside = DataFolder() / ("Outside." + extension);
    ByteChunk image;
    const size_t banks = Library().fileBanks.size();
    switch (row.does) {
      case Does::kSavesOver:
        Edited().patches[3].messages[0][76] = 'Z';
        break;
      case Does::kSavesAs:
        saveName = saved.filename().string();
        PatchLibrarian::buildBankImage(Edited(), extension == "mid", &image);
        break;
      case Does::kImports:
        openPath = outside.string();
        PatchLibrarian::buildBankImage(Edited(), extension == "mid", &image);
        WriteFile(outside, std::string(image.GetData(), image.GetData() + image.Size()));
        break;
      case Does::kRescans:
        WriteBank("Fresh.vrn", 99, 4);
        ASSERT_LT(FileBankIndex("Fresh.vrn"), 0);
        break;
      case Does::kShowsAbout:
        ASSERT_FALSE(m_plug->aboutWindowLayer->visible);
        break;
      default:
        break;
    }

    ChooseInMain(row.path);
    Tick();

    const SenderJob posted = Posted();
    const SenderJob& expected = row.does == Does::kPostsJob ? row.job : marker;
    EXPECT_EQ(posted.jobCode, expected.jobCode);
    EXPECT_EQ(posted.editBufferRequest, expected.editBufferRequest);
    EXPECT_EQ(posted.requestCount, expected.requestCount);
    EXPECT_FALSE(posted.storeToLibrarian);
    if (row.asks) {
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_NE(alerts[0].find(row.asks), std::string::npos) << alerts[0];
    } else {
      EXPECT_EQ(alerts, Strings{});
    }
    switch (row.does) {
      case Does::kSaysLines:
        EXPECT_EQ(DisplayText(kControlDisplayName), row.text);
        EXPECT_EQ(DisplayText(kControlDisplayValue), row.value);
        break;
      case Does::kSavesOver: {
        const std::string bytes = ReadFile(PatchesFolder() / "A.vrn");
        ASSERT_GE(bytes.size(), 4u * 92);
        EXPECT_EQ(bytes[3 * 92 + 76], 'Z');
        break;
      }
      case Does::kSavesAs:
        // The bank in that format, and the bank edited from then on.
        EXPECT_EQ(ReadFile(saved), std::string(image.GetData(), image.GetData() + image.Size()));
        EXPECT_EQ(Library().upperBankIndex, FileBankIndex(saveName));
        break;
      case Does::kImports:
        EXPECT_EQ(ReadFile(PatchesFolder() / outside.filename()), ReadFile(outside));
        EXPECT_GE(FileBankIndex(outside.filename().string()), 0);
        EXPECT_EQ(Library().fileBanks.size(), banks + 1);
        break;
      case Does::kRescans:
        EXPECT_GE(FileBankIndex("Fresh.vrn"), 0);
        EXPECT_EQ(Library().fileBanks.size(), banks + 1);
        EXPECT_EQ(DisplayText(kControlDisplayName), "Folders refreshed");
        break;
      case Does::kShowsAbout:
        EXPECT_TRUE(m_plug->aboutWindowLayer->visible);
        break;
      case Does::kDisabled:
        EXPECT_FALSE(RunInMain(row.path));
        break;
      default:
        break;
    }
  }
}

// What chooses nothing does nothing: a separator, the disabled user manual,
// a dismissal; an opener or an unknown text runs nothing. Import rescans the
// library even when its file dialog is cancelled. No choice leaves a mark.
TEST_F(CommandMenusTest, MainMenuChoicesOfNothingAndACancelledImportLeaveNoMark) {
  WriteBank("A.vrn", 99, 0);
  OpenWithWindow();
  BankEditPopupMenu* menu = Main();

  WriteBank("C.vrn", 99, 6);
  ChooseInMain(kImportSysEx);  // headless, no one answers: the dialog is cancelled
  EXPECT_EQ(Library().fileBanks.size(), 2u);

  for (const Strings& path : {Strings{""}, kManual, Strings{}}) ChooseInMain(path);
  EXPECT_FALSE(RunInMain(kManual));
  EXPECT_FALSE(RunInMain(kRequestMenu));  // an opener
  EXPECT_FALSE(menu->RunItem({"No Such Item"}));
  std::vector<IPopupMenu*> menus = {&menu->Root()};
  for (int i = 0; i < menu->Root().GetNItems(); ++i)
    if (IPopupMenu* sub = menu->Root().GetItem(i)->GetSubmenu()) menus.push_back(sub);
  for (const IPopupMenu* m : menus) EXPECT_TRUE(Checked(*m).empty()) << Texts(*m).front();
}

TEST_F(CommandMenusTest, PushWithoutAnOutputOrWhileTheDataThreadIsBusyHoldsNothing) {
  OpenWithWindow();
  // No output: nothing is set, nothing posted.
  inside(m_plug).flags.sendGlobalsWithSound = false;
  ASSERT_TRUE(RunInMain(kPush));
  EXPECT_FALSE(inside(m_plug).flags.transferHold);
  EXPECT_FALSE(inside(m_plug).flags.sendGlobalsWithSound);
  EXPECT_FALSE(inside(m_plug).midiManager->dataThread.isRunning());

  // Busy: the push is dropped and leaves incoming MIDI open.
  inside(m_plug).flags.midiOutputOpen.standIn(true);
  BusyDataThread();
  inside(m_plug).flags.sendGlobalsWithSound = false;
  inside(m_plug).flags.transferHold = false;
  ASSERT_TRUE(inside(m_plug).midiManager->dataThread.isRunning());
  ASSERT_TRUE(RunInMain(kPush));
  EXPECT_FALSE(inside(m_plug).flags.transferHold);
  EXPECT_FALSE(inside(m_plug).flags.sendGlobalsWithSound);
  inside(m_plug).midiManager->waitForJobs();

  // Idle: posted, with the globals going out with the sound.
  ASSERT_TRUE(RunInMain(kPush));
  EXPECT_TRUE(inside(m_plug).flags.sendGlobalsWithSound);
  inside(m_plug).midiManager->waitForJobs();
  EXPECT_EQ(inside(m_plug).midiManager->postedJob(inside(m_plug).midiManager->dataThread).jobCode,
            kJobSendArrangement);
  EXPECT_FALSE(inside(m_plug).flags.transferHold);  // the job let incoming MIDI in again
}

// A sync chosen while another job runs follows that job.
TEST_F(CommandMenusTest, ASyncChosenWhileAJobRunsFollowsIt) {
  OpenWithWindow();
  inside(m_plug).flags.midiOutputOpen.standIn(true);
  std::atomic<bool> held{true};  // the running job's pauses last until released
  inside(m_plug).midiManager->sender->setSleepFunction([&held](int) {
    while (held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  BusyDataThread();
  ASSERT_TRUE(RunInMain(kSync));  // waits
  EXPECT_EQ(inside(m_plug).midiManager->postedJob(inside(m_plug).midiManager->dataThread).jobCode,
            kJobSendArrangement);
  held = false;
  inside(m_plug).midiManager->waitForJobs();
  EXPECT_EQ(inside(m_plug).midiManager->postedJob(inside(m_plug).midiManager->dataThread).jobCode,
            kJobActiveArrangementRequest);
  FastJobs();
  ChooseInMain(kRequestToGui);  // idle
  inside(m_plug).midiManager->waitForJobs();
  EXPECT_EQ(inside(m_plug).midiManager->postedJob(inside(m_plug).midiManager->dataThread).jobCode,
            kJobActiveArrangementRequest);
}

// Items that look alike each do their own thing: a request of the edited
// slot asks for the edit buffer or the program, from the main menu and
// from the slot menu.
TEST_F(CommandMenusTest, EachRequestItemAsksForTheEditBufferOrTheProgram) {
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
      {kRequestToLibrarian, false, true},
      {kRequestProgram, false, false},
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
      {"Import..",
       {"Varno 1 Single Patch from File (.syx .mid)...", "Varno 2 Single Patch from File (.syx .mid)..."}},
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
  inside(m_plug).flags.midiOutputOpen.standIn(true);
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
