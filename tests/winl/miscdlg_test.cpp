// File choosers and message boxes, headless: the modal hook plays the user
// with the panels' keys and clicks.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "KIT/winl/winl-miscdlg.h"
#include "KIT/winl/winl-wnd-view.h"
#include "platform/window/WindowPanels.h"
#include "tests/support/temp_folder.h"
#include "wnd_fixture.h"

namespace {

// Both the characters and the characters ignoring modifiers get the same text, so a Control-A or
// Command-A event still carries "a" for the panel to read.
WmKeyEvent Key(int code, const std::u32string& characters = U"", uint32_t modifiers = 0) {
  WmKeyEvent k;
  k.keyCode = code;
  k.characters = k.charactersIgnoringModifiers = characters;
  k.modifiers = modifiers;
  return k;
}
// Named key codes for the panels; typed text uses code 0 with a character instead.
enum { kDown = 125, kUp = 126, kReturn = 36, kEscape = 53, kTab = 48, kBackspace = 51, kRight = 124 };

// Types text into a window key by key.
void Type(WmWindow* window, const std::u32string& text) {
  // One key event per char32_t, each with code 0, so the panel sees the text as separate presses
  // in order.
  for (char32_t c : text) window->SendKeyEvent(Key(0, std::u32string(1, c)));
}

// Clicks at a point of a panel's content (flipped coordinates).
void ClickAt(WmWindow* window, double x, double y, int clickCount = 1) {
  WmMouseEvent m;
  m.kind = kWmLeftDown;
  m.window = window;
  // Flips the y measured from the content's top into window coordinates and nudges both axes by
  // one: in a frame 400 high, (5, 10) becomes (6, 389).
  m.location = WmPoint{x + 1, window->frame().height - y - 1};
  // Only a left-down is sent; no matching up event follows.
  m.clickCount = clickCount;
  window->SendMouseEvent(m);
}

// Each test gets a fresh temp folder holding five files and a "sub" folder with inner.syx; Script
// drives whichever panel or alert the call under test runs modally.
class MiscDlgTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    ASSERT_TRUE(m_temp.Made());
    m_dir = m_temp.Name();
    // The mix covers the filter: an upper-case extension, a non-matching .txt and a hidden file
    // that must not be listed.
    for (const char* name : {"b.SYX", "a.syx", "c.mid", "d.txt", ".hidden.syx"}) Touch(m_dir + "/" + name);
    ASSERT_EQ(mkdir((m_dir + "/sub").c_str(), 0755), 0);
    Touch(m_dir + "/sub/inner.syx");
    // Script only runs its body on the hook's first call, so the count must start at zero for each
    // new script.
    m_calls = 0;
  }
  void TearDown() override {
    WmApplication::Shared().modalHook = nullptr;
    WndTest::TearDown();
    // The folder is removed only after the base teardown, once no panel can still be reading it.
    ASSERT_TRUE(m_temp.Remove());
  }
  static void Touch(const std::string& path) { std::ofstream(path) << "x"; }
  // The hook runs script once for the first panel or alert it sees, then
  // leaves the run to end (a script that does not end it fails the test
  // after a few steps).
  template <class Window>
  void Script(std::function<void(Window*)> script) {
    // m_calls is shared by every Script, so a test that installs a second script must reset it
    // first or the new body never runs.
    WmApplication::Shared().modalHook = [this, script](WmWindow* window) {
      ++m_calls;
      // A run that keeps coming back to the hook fails at the 50th call instead of spinning
      // forever.
      ASSERT_LT(m_calls, 50) << "the script did not end the run";
      if (auto* typed = dynamic_cast<Window*>(window)) {
        if (m_calls == 1) script(typed);
      } else {
        // Any other kind of window fails the test and AbortModal ends the run so the call under
        // test still returns.
        ADD_FAILURE() << "an unexpected window: " << window->ClassName();
        WmApplication::Shared().AbortModal();
      }
    };
  }
  TempFolder m_temp{"winl-miscdlg-"};
  std::string m_dir;
  int m_calls = 0;
};

// Each list holds description and pattern pairs split by NULs and ended by a double NUL; the
// explicit lengths keep the embedded NULs, counting up to and including the literal's own closing
// NUL.
TEST(MiscDlgFilters, ExtensionsFromAFilterList) {
  const struct {
    const char* why;
    std::string list;
    std::vector<std::string> expected;
  } kCases[] = {
      {"two patterns", std::string("Banks\0*.syx;*.mid\0\0", 20), {"syx", "mid"}},
      {"*.* adds nothing", std::string("All\0*.*\0\0", 9), {}},
      {"an empty list", std::string("\0", 1), {}},
      {"several pairs, case kept", std::string("A\0*.syx\0B\0*.VRN;noext;*.\0\0", 27), {"syx", "VRN"}},
      {"the text after the first dot", std::string("T\0*.tar.gz\0\0", 12), {"tar.gz"}},
      {"at most 31 bytes",
       std::string("L\0*.", 4) + std::string(40, 'x') + std::string("\0\0", 2),
       {std::string(31, 'x')}},
  };
  for (const auto& c : kCases) EXPECT_EQ(WINL_ExtensionsFromList(c.list.c_str()), c.expected) << c.why;
  // A null list yields no extensions rather than failing.
  EXPECT_TRUE(WINL_ExtensionsFromList(nullptr).empty());
}

// A file with a slash supplies the folder part and overrides the given folder; a bare name keeps
// the given folder; "folder/" gives folder "folder" and an empty name.
TEST(MiscDlgFilters, InitialFolderAndFile) {
  const struct {
    const char *folder, *file, *expectedFolder, *expectedFile;
  } kCases[] = {
      {"/other", "/Users/x/song.mid", "/Users/x", "song.mid"},
      {"/other", "/song.mid", "/", "song.mid"},
      {"/other", "song.mid", "/other", "song.mid"},
      {"/other", "", "/other", ""},
      {"", nullptr, "", ""},
      {nullptr, "folder/", "folder", ""},
  };
  for (const auto& c : kCases) {
    std::string folder, file;
    WINL_SplitInitialPath(c.folder, c.file, &folder, &file);
    // A null file is shown as "(null)" because streaming a null char pointer is undefined.
    EXPECT_EQ(folder, c.expectedFolder) << (c.file ? c.file : "(null)");
    EXPECT_EQ(file, c.expectedFile) << (c.file ? c.file : "(null)");
  }
}

TEST_F(MiscDlgTest, TheOpenPanelListsFilteredFilesAndChoosesByKeys) {
  Script<WmFilePanel>([this](WmFilePanel* panel) {
    EXPECT_EQ(panel->directory(), m_dir);
    EXPECT_EQ(panel->title, "Import");
    ASSERT_EQ(panel->folders().size(), 2u);
    EXPECT_EQ(panel->folders()[0].name, "..");
    EXPECT_EQ(panel->folders()[1].name, "sub");
    std::vector<std::string> files;
    for (const WmFileEntry& e : panel->files()) files.push_back(e.name);
    // d.txt and .hidden.syx are left out, and b.SYX sorts after a.syx although its extension is
    // upper case.
    EXPECT_EQ(files, (std::vector<std::string>{"a.syx", "b.SYX", "c.mid"}))
        << "filtered, case ignored, sorted";
    panel->SendKeyEvent(Key(kDown));
    panel->SendKeyEvent(Key(kDown));
    EXPECT_EQ(panel->nameText, "b.SYX");
    panel->SendKeyEvent(Key(kReturn));
  });
  char* chosen = BrowseForFiles("Import", m_dir.c_str(), "", false, "Banks\0*.syx;*.mid\0\0");
  ASSERT_TRUE(chosen);
  const std::string path = m_dir + "/b.SYX";
  // A single chosen file comes back as its path followed by two NULs; the compare covers both
  // terminators. The caller frees the result with free.
  EXPECT_EQ(std::string(chosen, path.size() + 2), path + std::string("\0\0", 2));
  free(chosen);
}

TEST_F(MiscDlgTest, TheOpenPanelWalksIntoAFolderAndTakesATypedName) {
  Script<WmFilePanel>([](WmFilePanel* panel) {
    // Shift-Tab moves focus from the file list to the folder list, where "..", then "sub", are
    // listed; the two Downs reach "sub".
    panel->SendKeyEvent(Key(kTab, U"", kWmShift));  // back from the file list to the folder list
    ASSERT_EQ(panel->focus(), WmFilePanel::kFolders);
    panel->SendKeyEvent(Key(kDown));
    panel->SendKeyEvent(Key(kDown));
    panel->SendKeyEvent(Key(kReturn));  // opens "sub"
    ASSERT_EQ(panel->files().size(), 1u);
    Type(panel, U"nope");
    panel->SendKeyEvent(Key(kReturn));
    // An unknown typed name leaves the panel open and explains in the status line.
    EXPECT_EQ(panel->status(), "There is no file named \"nope\".");
    EXPECT_FALSE(panel->IsDone());
    // Four Backspaces remove the four letters of "nope".
    for (int i = 0; i < 4; ++i) panel->SendKeyEvent(Key(kBackspace));
    Type(panel, U"inner.syx");
    panel->SendKeyEvent(Key(kReturn));
  });
  char* chosen = BrowseForFiles("", m_dir.c_str(), nullptr, true, "S\0*.syx\0\0");
  ASSERT_TRUE(chosen);
  // Although several files may be chosen, a single typed name comes back as a plain path.
  EXPECT_STREQ(chosen, (m_dir + "/sub/inner.syx").c_str());
  free(chosen);
}

TEST_F(MiscDlgTest, SeveralFilesInTheOrderChosen) {
  Script<WmFilePanel>([](WmFilePanel* panel) {
    // Clicks into the file list: the third row, then the first with shift.
    const WmRect list = panel->FileListRect();
    // Aims at the third row (index 2, c.mid in sorted order): 2 into the list, two row heights
    // down, then 4 into the row.
    ClickAt(panel, list.x + 10, list.y + 2 + 2 * WmFilePanel::kRowHeight + 4);
    WmMouseEvent m;
    m.kind = kWmLeftDown;
    m.window = panel;
    // The same spot ClickAt(list.x + 10, list.y + 6) would hit, built by hand to add Shift; it
    // selects the first row after the third.
    m.location = WmPoint{list.x + 11, panel->frame().height - (list.y + 7)};
    m.modifiers = kWmShift;
    panel->SendMouseEvent(m);
    EXPECT_EQ(panel->selectedFiles(), (std::vector<int>{2, 0}));
    // With several rows selected the name field is left empty.
    EXPECT_EQ(panel->nameText, "");
    const WmRect ok = panel->OkButtonRect();
    ClickAt(panel, ok.x + 5, ok.y + 5);
  });
  char* chosen = BrowseForFiles("", m_dir.c_str(), nullptr, true, "S\0*.syx;*.mid\0\0");
  ASSERT_TRUE(chosen);
  const std::string a = m_dir + "/c.mid", b = m_dir + "/a.syx";
  // Several files come back as a leading NUL, then each path with its own NUL, then one more NUL;
  // c.mid comes first because it was chosen first.
  const std::string expected = std::string(1, '\0') + a + std::string(1, '\0') + b + std::string("\0\0", 2);
  EXPECT_EQ(std::string(chosen, expected.size()), expected);
  free(chosen);
}

TEST_F(MiscDlgTest, CancelledPanelsAndBuffersThatDoNotFit) {
  Script<WmFilePanel>([](WmFilePanel* panel) { panel->SendKeyEvent(Key(kEscape)); });
  // Escape cancels, and a cancelled chooser returns null.
  EXPECT_EQ(BrowseForFiles("", m_dir.c_str(), nullptr, false, nullptr), nullptr);

  char buffer[8];
  memcpy(buffer, "unused", 7);
  m_calls = 0;
  Script<WmFilePanel>([](WmFilePanel* panel) {
    Type(panel, U"new.vrn");
    panel->SendKeyEvent(Key(kReturn));
  });
  EXPECT_FALSE(BrowseForSaveFile("", m_dir.c_str(), nullptr, "V\0*.vrn\0\0", buffer, sizeof buffer))
      << "the chosen path does not fit";
  // A path too long for the eight-byte buffer makes the call fail without writing into it.
  EXPECT_STREQ(buffer, "unused");

  // Without a display and without a script the panel ends at once.
  WmApplication::Shared().modalHook = nullptr;
  EXPECT_EQ(BrowseForFiles("", m_dir.c_str(), nullptr, false, nullptr), nullptr);
  EXPECT_EQ(MessageBox(nullptr, "text", "caption", MB_OK), 0);
}

TEST_F(MiscDlgTest, TheSavePanelAddsTheExtensionAndAsksBeforeReplacing) {
  char buffer[4096];
  Script<WmFilePanel>([](WmFilePanel* panel) {
    EXPECT_EQ(panel->nameText, "Bank 1");
    // "Bank 1" is six characters, so six Backspaces empty the field either way.
    for (int i = 0; i < 6; ++i) panel->SendKeyEvent(Key(kBackspace));
    Type(panel, U"Pads");
    panel->SendKeyEvent(Key(kReturn));
  });
  ASSERT_TRUE(BrowseForSaveFile("Save As", m_dir.c_str(), "Bank 1", "V\0*.vrn\0\0", buffer, sizeof buffer));
  // The ".vrn" of the filter's pattern is added to the typed name.
  EXPECT_EQ(std::string(buffer), m_dir + "/Pads.vrn");

  // An existing file: the alert's "Cancel" keeps the panel open, its
  // "Replace" ends it.
  Touch(m_dir + "/Pads.vrn");
  int alerts = 0;
  // The first alert is answered with Escape ("Cancel"), which returns to the panel, whose hook
  // presses Return again; the second alert gets Return ("Replace"). The ASSERT_LT stops a loop
  // should the alert keep coming back.
  WmApplication::Shared().modalHook = [&](WmWindow* window) {
    if (auto* alert = dynamic_cast<WmAlert*>(window)) {
      EXPECT_EQ(alert->message(), "\"Pads.vrn\" already exists. Do you want to replace it?");
      EXPECT_EQ(alert->buttons(), (std::vector<std::string>{"Replace", "Cancel"}));
      alert->SendKeyEvent(Key(++alerts == 1 ? kEscape : kReturn));
      return;
    }
    auto* panel = dynamic_cast<WmFilePanel*>(window);
    ASSERT_TRUE(panel);
    ASSERT_LT(alerts, 3);
    panel->SendKeyEvent(Key(kReturn));
  };
  ASSERT_TRUE(
      BrowseForSaveFile("", nullptr, (m_dir + "/Pads.vrn").c_str(), "V\0*.vrn\0\0", buffer, sizeof buffer));
  EXPECT_EQ(alerts, 2);
  EXPECT_EQ(std::string(buffer), m_dir + "/Pads.vrn");

  // A folder that does not exist is refused with a word to the user.
  m_calls = 0;
  Script<WmFilePanel>([this](WmFilePanel* panel) {
    Type(panel, U"missing/x.vrn");
    panel->SendKeyEvent(Key(kReturn));
    EXPECT_EQ(panel->status(), "The folder \"" + m_dir + "/missing\" does not exist.");
    panel->Cancel();
  });
  // The panel is cancelled after the refusal, so the call reports failure.
  EXPECT_FALSE(BrowseForSaveFile("", m_dir.c_str(), nullptr, "V\0*.vrn\0\0", buffer, sizeof buffer));
}

// The name field: the name a panel offers is selected, so that typing
// replaces it; a click in the field, Left or Right put the caret at its
// end instead; Control-A, Command-A and Tab into the field select it all;
// Backspace clears a selected name.
TEST_F(MiscDlgTest, TypingReplacesASelectedName) {
  // keys sends its events in order; clickName clicks 5 in from the name field's corner; clickThen
  // runs a click before another step.
  const auto keys = [](std::vector<WmKeyEvent> events) {
    return [events](WmFilePanel* panel) {
      for (const WmKeyEvent& e : events) panel->SendKeyEvent(e);
    };
  };
  const auto clickName = [](WmFilePanel* panel) {
    ClickAt(panel, panel->NameFieldRect().x + 5, panel->NameFieldRect().y + 5);
  };
  const auto clickThen = [clickName](std::function<void(WmFilePanel*)> then) {
    return [clickName, then](WmFilePanel* panel) {
      clickName(panel);
      then(panel);
    };
  };
  struct Case {
    const char* name;
    std::function<void(WmFilePanel*)> first;
    std::string named;
  };
  // Expected texts: a click puts the caret at the end, so "Pads" is appended; Backspace after a
  // click removes only the "1", giving "Bank Pads"; three Tabs go round back to the field and
  // select it all.
  const Case cases[] = {
      {"the offered name", [](WmFilePanel*) {}, "Pads"},
      {"a click in the field", clickName, "Bank 1Pads"},
      {"Right", keys({Key(kRight)}), "Bank 1Pads"},
      {"Control-A after a click", clickThen(keys({Key(0, U"a", kWmControl)})), "Pads"},
      {"Command-A after a click", clickThen(keys({Key(0, U"a", kWmCommand)})), "Pads"},
      {"Tab round to the field after a click", clickThen(keys({Key(kTab), Key(kTab), Key(kTab)})), "Pads"},
      {"Backspace", keys({Key(kBackspace)}), "Pads"},
      {"Backspace after a click", clickThen(keys({Key(kBackspace)})), "Bank Pads"},
  };
  char buffer[4096];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_calls = 0;
    // c is captured by reference; the loop's element outlives the synchronous call below.
    Script<WmFilePanel>([&c](WmFilePanel* panel) {
      ASSERT_EQ(panel->nameText, "Bank 1");
      EXPECT_TRUE(panel->nameSelected());
      c.first(panel);
      Type(panel, U"Pads");
      EXPECT_EQ(panel->nameText, c.named);
      EXPECT_FALSE(panel->nameSelected());
      panel->Cancel();
    });
    EXPECT_FALSE(
        BrowseForSaveFile("Save As", m_dir.c_str(), "Bank 1", "V\0*.vrn\0\0", buffer, sizeof buffer));
  }
}

TEST_F(MiscDlgTest, TheFolderChooser) {
  char buffer[4096];
  Script<WmFilePanel>([](WmFilePanel* panel) {
    EXPECT_TRUE(panel->files().empty());
    // The folder chooser lists no files and starts in the folder list; two Downs pass ".." and
    // land on "sub".
    EXPECT_EQ(panel->focus(), WmFilePanel::kFolders);
    panel->SendKeyEvent(Key(kDown));
    panel->SendKeyEvent(Key(kDown));
    // Here Return chooses the selected folder instead of opening it.
    panel->SendKeyEvent(Key(kReturn));  // chooses the selected folder
  });
  ASSERT_TRUE(BrowseForDirectory("Choose", m_dir.c_str(), buffer, sizeof buffer));
  EXPECT_EQ(std::string(buffer), m_dir + "/sub");

  m_calls = 0;
  Script<WmFilePanel>([](WmFilePanel* panel) {
    Type(panel, U"made");
    const WmRect button = panel->NewFolderButtonRect();
    // The typed name becomes the new folder's name, which is then selected; stat below checks that
    // it was created on disk.
    ClickAt(panel, button.x + 5, button.y + 5);
    EXPECT_EQ(panel->folders()[static_cast<size_t>(panel->selectedFolder())].name, "made");
    panel->Confirm();
  });
  ASSERT_TRUE(BrowseForDirectory("", m_dir.c_str(), buffer, sizeof buffer));
  EXPECT_EQ(std::string(buffer), m_dir + "/made");
  struct stat st;
  EXPECT_EQ(stat(buffer, &st), 0);
}

TEST_F(MiscDlgTest, TheMessageBoxTable) {
  const struct {
    int type;
    std::vector<std::string> buttons;
    std::vector<int> results;
  } kCases[] = {
      {MB_OK, {"OK"}, {IDOK}},
      {MB_OKCANCEL, {"OK", "Cancel"}, {IDOK, IDCANCEL}},
      {MB_YESNOCANCEL, {"Yes", "Cancel", "No"}, {IDYES, IDCANCEL, IDNO}},
      {MB_YESNO, {"Yes", "No"}, {IDYES, IDNO}},
      {MB_RETRYCANCEL, {"Retry", "Cancel"}, {IDRETRY, IDCANCEL}},
      {MB_OK | MB_ICONWARNING, {"OK"}, {IDOK}},
      {MB_YESNO | MB_ICONQUESTION, {"Yes", "No"}, {IDYES, IDNO}},
  };
  for (const auto& c : kCases) {
    // Every button of every type is pressed once, each in its own run with a fresh call count.
    for (size_t pressed = 0; pressed < c.buttons.size(); ++pressed) {
      m_calls = 0;
      Script<WmAlert>([&](WmAlert* alert) {
        EXPECT_EQ(alert->title, "Caption");
        EXPECT_EQ(alert->message(), "The text");
        EXPECT_EQ(alert->buttons(), c.buttons);
        // Clicks the button.
        const WmRect r = alert->ButtonRect(static_cast<int>(pressed));
        // Clicks 3 in from the button's corner.
        ClickAt(alert, r.x + 3, r.y + 3);
      });
      EXPECT_EQ(MessageBox(nullptr, "The text", "Caption", c.type), c.results[pressed])
          << "type " << c.type << " button " << pressed;
    }
  }
  // Escape presses "Cancel"; null texts are empty; an unknown kind shows
  // nothing.
  m_calls = 0;
  Script<WmAlert>([](WmAlert* alert) {
    EXPECT_EQ(alert->message(), "");
    alert->SendKeyEvent(Key(kEscape));
  });
  // Null text and caption show as empty, and Escape answers IDCANCEL.
  EXPECT_EQ(MessageBox(nullptr, nullptr, nullptr, MB_YESNOCANCEL), IDCANCEL);
  m_calls = 0;
  // These types show no alert, so the script must never run; both calls return 0.
  Script<WmAlert>([](WmAlert*) { ADD_FAILURE() << "no alert for this kind"; });
  EXPECT_EQ(MessageBox(nullptr, "t", "c", MB_ABORTRETRYIGNORE), 0);
  EXPECT_EQ(MessageBox(nullptr, "t", "c", 6), 0);
}

// An accessory dialog from a template: made for the next chooser only,
// shown in the panel and told WM_DESTROY afterwards.
void AccessoryCreate(HWND, int) {}
char kAccessory[] = "accessory";
// The accessory's template record, registered below for the next chooser.
WINL_DialogResourceIndex g_accessory{kAccessory, nullptr, 0x1 | 0x4, AccessoryCreate, 200, 40, nullptr};

TEST_F(MiscDlgTest, AnAccessoryDialogForOneChooser) {
  BrowseFile_SetTemplate(kAccessory, reinterpret_cast<DLGPROC>(LoggingProc), &g_accessory);
  HWND accessory = nullptr;
  Script<WmFilePanel>([&](WmFilePanel* panel) {
    accessory = panel->accessoryView();
    ASSERT_TRUE(accessory);
    // The expected height adds the 40 given in the accessory record.
    EXPECT_EQ(panel->frame().height, 420 + 40 + 8);
    panel->Cancel();
  });
  EXPECT_EQ(BrowseForFiles("", m_dir.c_str(), nullptr, false, nullptr), nullptr);
  // Count reads what LoggingProc recorded for the accessory: one WM_INITDIALOG when shown and one
  // WM_DESTROY afterwards.
  EXPECT_EQ(Count(accessory, WM_DESTROY), 1);
  EXPECT_EQ(Count(accessory, WM_INITDIALOG), 1);

  m_calls = 0;
  Script<WmFilePanel>([](WmFilePanel* panel) {
    EXPECT_EQ(panel->accessoryView(), nullptr) << "used once";
    panel->Cancel();
  });
  EXPECT_EQ(BrowseForFiles("", m_dir.c_str(), nullptr, false, nullptr), nullptr);
}

// A chooser kept to a folder: it opens there when asked for another, lists
// no parent above it, goes to and takes nothing outside it or deeper than
// its levels (saying so), and names folders from the root's own name on;
// the limit is for one chooser only.
TEST_F(MiscDlgTest, AChooserKeptToAFolder) {
  // sub/deep sits two levels under the root, one deeper than the limit set below allows.
  ASSERT_EQ(mkdir((m_dir + "/sub/deep").c_str(), 0755), 0);
  // The last path component of the temp folder, e.g. "/tmp/winl-miscdlg-ab" gives
  // "winl-miscdlg-ab".
  const std::string rootName = m_dir.substr(m_dir.rfind('/') + 1);
  const std::string note = "Banks stay in the library.";
  char buffer[4096];
  BrowseFile_SetRoot(m_dir.c_str(), 1, note.c_str());
  Script<WmFilePanel>([&](WmFilePanel* panel) {
    EXPECT_EQ(panel->directory(), m_dir) << "opened outside its folder";
    EXPECT_EQ(panel->Place(), rootName);
    for (const WmFileEntry& folder : panel->folders()) EXPECT_NE(folder.name, "..");
    panel->GoUp();
    EXPECT_EQ(panel->directory(), m_dir);
    EXPECT_EQ(panel->status(), note);
    // Outside, and two levels in: refused with the note, the panel open.
    for (const char* refused : {"/x.vrn", "../x.vrn", "sub/deep/x.vrn"}) {
      SCOPED_TRACE(refused);
      panel->nameText = refused;
      EXPECT_FALSE(panel->Confirm());
      EXPECT_EQ(panel->status(), note);
      EXPECT_FALSE(panel->IsDone());
    }
    EXPECT_FALSE(panel->GoTo(m_dir + "/sub/deep"));
    ASSERT_TRUE(panel->GoTo(m_dir + "/sub"));
    EXPECT_EQ(panel->Place(), rootName + "/sub");
    panel->nameText = "Kept";
    EXPECT_TRUE(panel->Confirm());
  });
  // Asked to open at "/", the kept chooser opens at its root folder instead.
  ASSERT_TRUE(BrowseForSaveFile("", "/", "Bank", "V\0*.vrn\0\0", buffer, sizeof buffer));
  EXPECT_EQ(std::string(buffer), m_dir + "/sub/Kept.vrn");

  m_calls = 0;
  Script<WmFilePanel>([&](WmFilePanel* panel) {
    // The second chooser has no root, so its place is the full path and going up leaves the
    // folder.
    EXPECT_EQ(panel->Place(), m_dir) << "the limit is for one chooser only";
    panel->GoUp();
    EXPECT_NE(panel->directory(), m_dir);
    panel->Cancel();
  });
  EXPECT_FALSE(BrowseForSaveFile("", m_dir.c_str(), nullptr, "V\0*.vrn\0\0", buffer, sizeof buffer));
}

// The header names the folder from the root's own name on; a place too
// long for the header loses its title, then its leading folders, never the
// folder's own name.
TEST_F(MiscDlgTest, TheHeaderKeepsTheFoldersOwnNameWhole) {
  const std::string longName = "Strings and pads from the old studio computer";
  ASSERT_EQ(mkdir((m_dir + "/sub/" + longName).c_str(), 0755), 0);
  const std::string rootName = m_dir.substr(m_dir.rfind('/') + 1);
  BrowseFile_SetRoot(m_dir.c_str(), -1, nullptr);
  Script<WmFilePanel>([&](WmFilePanel* panel) {
    EXPECT_EQ(panel->HeaderText(580), "Save  \xE2\x80\x94  Save in: " + rootName);
    ASSERT_TRUE(panel->GoTo(m_dir + "/sub/" + longName));
    const std::string whole = "Save in: " + rootName + "/sub/" + longName;
    EXPECT_EQ(panel->HeaderText(2000), "Save  \xE2\x80\x94  " + whole);
    // Narrower and narrower: the title goes, then the leading folders, one
    // by one; the folder's own name stays.
    std::vector<std::string> shown;
    // Widths shrink from 2000 in steps of 5, keeping each distinct header once, which yields the
    // four stages expected below.
    for (int width = 2000; width > 0; width -= 5)
      if (shown.empty() || shown.back() != panel->HeaderText(width))
        shown.push_back(panel->HeaderText(width));
    // Once the title is gone, the marker bytes stand in for the dropped leading folders, one
    // folder at a time, while the long name stays whole.
    EXPECT_EQ(shown, (std::vector<std::string>{"Save  \xE2\x80\x94  " + whole, whole,
                                               "Save in: \xE2\x80\xA6/sub/" + longName,
                                               "Save in: \xE2\x80\xA6/" + longName}));
    panel->Cancel();
  });
  char buffer[4096];
  EXPECT_FALSE(BrowseForSaveFile("", m_dir.c_str(), nullptr, "V\0*.vrn\0\0", buffer, sizeof buffer));
}

}  // namespace
