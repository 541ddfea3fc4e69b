// The editor's file dialogs and its rename field end to end on the X
// display (Xvfb in the test runs): the host program shows the editor in an
// X window, the librarian's main menu opens the open or save dialog as an X
// window of its own, and the test plays the user on it with key and button
// events sent through the X server to that window. "Import" copies the
// chosen file into the library folder; "Save As" writes the edited bank where
// the dialog says; a slot's rename field takes the keys the X server gives
// the window holding the keyboard focus.
//
// The librarian's main menu is at (1160,107), its place in the window
// design.
#include <algorithm>
#include <fstream>
#include <set>

#include "tests/e2e/librarian_fixture.h"
#include "tests/support/read_file.h"
// After every other header: Xlib's macros clash with their names.
#include "tests/e2e/x_file_dialog.h"

namespace e2e {
namespace {

// A click on the librarian's main menu.
const std::string kMainMenuClick = "click " + kLibrarianMainMenu.Text();

// A sound dump of the Varno for a slot.
std::string SoundDump(int slot) {
  std::string dump = {'\xF0', '\x3E', '\x0B', '\x00', '\x10', static_cast<char>(slot)};
  for (int i = 0; i < 69; ++i) dump.push_back(static_cast<char>((slot * 7 + i * 5) % 128));
  dump.push_back('\xF7');
  return dump;
}

std::string Bank(int slots) {
  std::string bank;
  for (int slot = 0; slot < slots; ++slot) bank += SoundDump(slot);
  return bank;
}

// The window shown since before was taken; 0 when none comes.
Window NewWindow(Display* display, const std::set<Window>& before) {
  const auto deadline = steady_clock::now() + kDeadline;
  while (steady_clock::now() < deadline) {
    for (Window w : ShownWindows(display))
      if (!before.count(w)) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

bool Shown(Display* display, Window window) { return ShownWindows(display).count(window) > 0; }

void Type(Display* display, Window window, const std::string& text) {
  for (char c : text) {
    const KeySym sym = KeyFor(c);
    ASSERT_NE(sym, static_cast<KeySym>(NoSymbol)) << "no key for '" << c << "'";
    SendKey(display, window, sym);
  }
}

bool WaitForFile(const std::string& path, const std::string& contents) {
  const auto deadline = steady_clock::now() + kDeadline;
  while (steady_clock::now() < deadline) {
    if (ReadWholeFile(path) == contents) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// A screen rectangle (left, top, right, bottom).
struct ScreenBox {
  int l = 0, t = 0, r = 0, b = 0;
  bool Holds(int x, int y) const { return x >= l && x < r && y >= t && y < b; }
};

ScreenBox BoxOf(Display* display, Window window) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, window, &a)) return ScreenBox();
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  return ScreenBox{x, y, x + a.width, y + a.height};
}

// The shown popup windows (menu levels) of the display.
std::vector<ScreenBox> ShownPopups(Display* display) {
  std::vector<ScreenBox> popups;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return popups;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && a.override_redirect)
      popups.push_back(BoxOf(display, children[i]));
  }
  if (children) XFree(children);
  return popups;
}

// What the screen shows in a box, as pixel values of the display.
std::vector<unsigned long> ScreenPixels(Display* display, const ScreenBox& box) {
  std::vector<unsigned long> pixels;
  XImage* image =
      XGetImage(display, DefaultRootWindow(display), box.l, box.t, static_cast<unsigned>(box.r - box.l),
                static_cast<unsigned>(box.b - box.t), AllPlanes, ZPixmap);
  if (!image) return pixels;
  for (int y = 0; y < box.b - box.t; ++y)
    for (int x = 0; x < box.r - box.l; ++x) pixels.push_back(XGetPixel(image, x, y));
  XDestroyImage(image);
  return pixels;
}

class FileDialogEndToEnd : public LibrarianPageEndToEnd {
 protected:
  void SetUp() override {
    // Other programs' windows come and go while the dialog's is looked for:
    // the display's connection passes over a request about one gone.
    m_display = m_x.display();
    if (!m_display) GTEST_SKIP() << "no X display";
    LibrarianPageEndToEnd::SetUp();
    if (IsSkipped()) return;
    m_patches = m_dir + "/data/Patches";
  }

  // Opens the librarian's main menu (or the menu another click opens) and
  // chooses path, which runs a dialog: the dialog's window (0 when none
  // shows). editedBank, when given, is chosen in the edited-bank menu first.
  Window ChooseWithDialog(Host& host, const std::string& path, const std::string& editedBank = "",
                          const std::string& click = kMainMenuClick) {
    OpenMenu(host, editedBank, click);
    const std::set<Window> before = ShownWindows(m_display);
    host.Send("menu " + path);  // answers once the dialog is done
    return NewWindow(m_display, before);
  }

  // The same by hand: the librarian's main menu opened, its entries of path
  // walked with the pointer and the last clicked through the server, so
  // that the dialog runs while the editor handles that click.
  Window ChooseByHandWithDialog(Host& host, const std::vector<std::string>& path) {
    OpenMenu(host, "", kMainMenuClick);
    const std::set<Window> before = ShownWindows(m_display);
    XTestInput input(m_display);
    for (size_t level = 0; level < path.size(); ++level) {
      ShownEntry entry;
      const auto deadline = steady_clock::now() + kDeadline;
      while (!FindEntry(host, static_cast<int>(level), path[level], &entry) && steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (entry.title != path[level]) {
        ADD_FAILURE() << "the menu shows no \"" << path[level] << "\": " << host.Command("menu-entries");
        return 0;
      }
      input.MoveTo(entry.X(), entry.Y());
    }
    input.Button(true);
    input.Button(false);
    return NewWindow(m_display, before);
  }

  // The librarian's page shown (editedBank chosen when given) and a menu
  // opened by click.
  void OpenMenu(Host& host, const std::string& editedBank, const std::string& click) {
    EXPECT_EQ(host.Command("set-param " + std::to_string(kMainTab) + " 1")
                  .rfind("parameter " + std::to_string(kMainTab) + " set to", 0),
              0u);
    if (!editedBank.empty()) ChooseEditedBank(host, editedBank);
    const auto deadline = steady_clock::now() + kDeadline;
    std::string clicked;
    while (clicked.find("a menu is open") == std::string::npos && steady_clock::now() < deadline) {
      clicked = host.Command(click);
      if (clicked.find("a menu is open") == std::string::npos) host.Command("wait 100");
    }
    EXPECT_NE(clicked.find("a menu is open"), std::string::npos) << clicked;
  }

  // Puts text into the dialog's name field by keys and confirms with the
  // button; the dialog closes.
  void Answer(Window dialog, const std::string& text, int erase) {
    Click(m_display, dialog, kFileDialogNameField.x, kFileDialogNameField.y);
    for (int i = 0; i < erase; ++i) SendKey(m_display, dialog, XK_BackSpace);
    Type(m_display, dialog, text);
    Click(m_display, dialog, kFileDialogConfirm.x, kFileDialogConfirm.y);
    const auto deadline = steady_clock::now() + kDeadline;
    while (Shown(m_display, dialog) && steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(Shown(m_display, dialog)) << "the dialog stayed open";
  }

  // Saves the edited bank over its file (the librarian's menu) until the
  // file holds every slot and slot's name is name (the save waits for a
  // running job); the file's messages.
  std::vector<std::vector<int>> SaveUntilNamed(Host& host, const std::string& edited, int slot,
                                               const std::string& name) {
    const auto deadline = steady_clock::now() + kDeadline;
    std::vector<std::vector<int>> saved;
    while (steady_clock::now() < deadline) {
      host.Command("click " + kLibrarianMainMenu.Text());
      host.Command("menu Save (Overwrite current bank)");
      saved = RawBankMessages(edited);
      if (saved.size() == static_cast<size_t>(kSlots) && NameOf(saved[slot]) == name) break;
      host.Command("wait 200");
    }
    return saved;
  }

  // The editor's librarian page shown (editedBank, when given, chosen in
  // the edited-bank menu), and what the screen shows at its top-left
  // corner (where a window placed at the screen's origin would lie).
  ScreenBox ShowCorner(Host& host, const std::string& editedBank, std::vector<unsigned long>* shown) {
    EXPECT_EQ(host.Command("set-param " + std::to_string(kMainTab) + " 1")
                  .rfind("parameter " + std::to_string(kMainTab) + " set to", 0),
              0u);
    if (!editedBank.empty()) ChooseEditedBank(host, editedBank);
    host.Command("wait 300");
    EXPECT_EQ(host.Command("sync"), "synced");
    const ScreenBox editor = BoxOf(m_display, host.EditorWindow());
    const ScreenBox corner{editor.l, editor.t, std::min(editor.r, editor.l + 700),
                           std::min(editor.b, editor.t + 500)};
    *shown = ScreenPixels(m_display, corner);
    return corner;
  }

  // The pixels of area that differ from before outside the windows over
  // it, once that count is 0 or the deadline passed. The last of them has
  // the keyboard first: it stands where it stays.
  int ChangedOutside(const ScreenBox& area, const std::vector<unsigned long>& before,
                     const std::vector<Window>& over) {
    EXPECT_TRUE(HasKeyboard(over.back())) << "the newest window did not take the keyboard";
    int changed = -1;
    for (const auto deadline = steady_clock::now() + kDeadline; steady_clock::now() < deadline;) {
      std::vector<ScreenBox> boxes;
      for (Window w : over) boxes.push_back(BoxOf(m_display, w));
      const std::vector<unsigned long> now = ScreenPixels(m_display, area);
      if (now.size() != before.size()) return -1;
      changed = 0;
      for (int y = area.t; y < area.b; ++y)
        for (int x = area.l; x < area.r; ++x) {
          if (std::any_of(boxes.begin(), boxes.end(), [&](const ScreenBox& b) { return b.Holds(x, y); }))
            continue;
          const size_t at = static_cast<size_t>(y - area.t) * static_cast<size_t>(area.r - area.l) +
                            static_cast<size_t>(x - area.l);
          changed += now[at] != before[at];
        }
      if (changed == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return changed;
  }

  // The editor opened, its librarian page shown (editedBank chosen when
  // given), and the dialog of path opened by hand: its window, once it
  // holds the keyboard and nothing of it shows on the editor's corner
  // (area, which showed corner before) outside its place.
  Window OpenDialogByHand(Host& host, const std::string& editedBank, const std::vector<std::string>& path,
                          ScreenBox* area, std::vector<unsigned long>* corner) {
    EXPECT_TRUE(host.Open());
    EXPECT_NE(host.EditorWindow(), 0u) << "the editor is not on the display";
    if (!host.EditorWindow()) return 0;
    CloseWelcomeNote(host);
    *area = ShowCorner(host, editedBank, corner);
    EXPECT_FALSE(corner->empty());
    const Window dialog = ChooseByHandWithDialog(host, path);
    EXPECT_NE(dialog, 0u) << "no dialog window showed";
    if (!dialog) return 0;
    EXPECT_EQ(ChangedOutside(*area, *corner, {dialog}), 0)
        << "the editor's corner shows what it did not show";
    return dialog;
  }

  // The pointer off every window, so that keys reach only the window that
  // has the keyboard.
  void PointerAway() {
    XTestFakeMotionEvent(m_display, -1, DisplayWidth(m_display, DefaultScreen(m_display)) - 2,
                         DisplayHeight(m_display, DefaultScreen(m_display)) - 2, CurrentTime);
    XSync(m_display, False);
  }

  bool HasKeyboard(Window window) {
    const auto deadline = steady_clock::now() + kDeadline;
    for (;;) {
      Window focus = 0;
      int revert = 0;
      XGetInputFocus(m_display, &focus, &revert);
      if (focus == window) return true;
      if (steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  bool WaitGone(Window window) {
    const auto deadline = steady_clock::now() + kDeadline;
    while (Shown(m_display, window) && steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return !Shown(m_display, window);
  }

  XServer m_x;
  Display* m_display = nullptr;
  std::string m_patches;
};

TEST_F(FileDialogEndToEnd, ImportCopiesTheChosenSysExFileIntoTheLibrary) {
  mkdir((m_dir + "/incoming").c_str(), 0755);
  // A bank's worth of sounds: a file of a few goes in as a bank of 99 slots.
  const std::string source = m_dir + "/incoming/Found-Sounds.syx";
  const std::string contents = Bank(kSlots);
  std::ofstream(source, std::ios::binary) << contents;

  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_TRUE(host.Open());
  const std::string item = "Import...>SysEx (*.syx / *.vrn)";
  const Window dialog = ChooseWithDialog(host, item);
  ASSERT_NE(dialog, 0u) << "no dialog window showed";
  Answer(dialog, source, 0);
  EXPECT_EQ(host.Answer(), "chose " + item);
  EXPECT_TRUE(WaitForFile(m_patches + "/Found-Sounds.syx", contents)) << "the file did not reach the library";
  EXPECT_EQ(host.Quit(), 0);
}

// A whole library record imported into a slot through the slot menu keeps
// its own name and category: the slot shows the category of the record's
// kind (as a slot of that category does) and the saved bank holds it.
TEST_F(FileDialogEndToEnd, ASingleRecordImportedIntoASlotKeepsItsCategory) {
  const std::string edited = m_patches + "/Edited.vrn";
  const std::vector<std::vector<int>> records = WriteLibraryBank(edited, 1);
  constexpr int kSlot = 5, kBassSlot = 2, kBass = 3;
  ASSERT_EQ(records[kBassSlot][90], kBass);
  ASSERT_NE(records[kSlot][90], kBass);
  mkdir((m_dir + "/incoming").c_str(), 0755);
  const std::string single = m_dir + "/incoming/Deep.syx";
  const std::vector<int> record = LibraryRecord(9, 0, "Deep Bass", kBass);
  std::ofstream(single, std::ios::binary) << std::string(record.begin(), record.end());

  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_TRUE(host.Open());
  // The slot category display, for a slot clicked.
  const auto category = [&](int slot, const char* name) {
    host.Command("click " + ListRow(0, slot).Centre());
    const Picture picture = SettledSnapshot(host, name);
    EXPECT_TRUE(picture.Loaded());
    return Area(picture, 1010, 340, 1310, 360);
  };
  const std::string item = "Import..>Varno 1 Single Patch from File (.syx .mid)...";
  CloseWelcomeNote(host);
  const Window dialog =
      ChooseWithDialog(host, item, "Edited.vrn", "right-click " + ListRow(0, kSlot).Centre());
  ASSERT_NE(dialog, 0u) << "no dialog window showed";
  Answer(dialog, single, 0);
  EXPECT_EQ(host.Answer(), "chose " + item);
  EXPECT_EQ(category(kSlot, "imported"), category(kBassSlot, "bass"));

  const std::vector<std::vector<int>> saved = SaveUntilNamed(host, edited, kSlot, "Deep Bass     ");
  ASSERT_EQ(saved.size(), static_cast<size_t>(kSlots));
  EXPECT_EQ(NameOf(saved[kSlot]), "Deep Bass     ");  // the record's own bytes
  EXPECT_EQ(saved[kSlot][90], kBass);
  EXPECT_EQ(SoundPart(saved[kSlot]), SoundPart(record));
  EXPECT_EQ(host.Quit(), 0);
}

// Rename opens its field with the keyboard focus on the editor's window:
// keys the X server gives the focused window are typed into it, Backspace
// takes one back and Return stores the name; Escape leaves the next slot's
// name as it was.
TEST_F(FileDialogEndToEnd, ASlotsRenameFieldTakesTheKeysOfTheFocusedWindow) {
  const std::string edited = m_patches + "/Edited.vrn";
  const std::vector<std::vector<int>> records = WriteLibraryBank(edited, 1);
  constexpr int kRenamed = 4, kLeft = 5;
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_TRUE(host.Open());
  CloseWelcomeNote(host);
  EXPECT_EQ(host.Command("set-param " + std::to_string(kMainTab) + " 1")
                .rfind("parameter " + std::to_string(kMainTab) + " set to", 0),
            0u);
  ChooseEditedBank(host, "Edited.vrn");
  // The keys of the window that has the focus once the field is open (the
  // editor handles its X events while the host waits).
  const auto typeIntoFocus = [&](const std::string& text, KeySym last) {
    host.Command("wait 300");
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    EXPECT_GT(focus, static_cast<Window>(PointerRoot)) << "no window has the keyboard focus";
    Type(m_display, focus, text);
    if (last == XK_Return) SendKey(m_display, focus, XK_BackSpace);
    SendKey(m_display, focus, last);
    host.Command("wait 500");
  };
  EXPECT_NE(host.Command("right-click " + ListRow(0, kRenamed).Centre()).find("a menu is open"),
            std::string::npos);
  EXPECT_EQ(host.Command("menu Rename"), "chose Rename");
  typeIntoFocus("Night Drivex", XK_Return);
  EXPECT_NE(host.Command("right-click " + ListRow(0, kLeft).Centre()).find("a menu is open"),
            std::string::npos);
  EXPECT_EQ(host.Command("menu Rename"), "chose Rename");
  typeIntoFocus("Gone", XK_Escape);

  const std::vector<std::vector<int>> saved = SaveUntilNamed(host, edited, kRenamed, "NIGHT DRIVE   ");
  ASSERT_EQ(saved.size(), static_cast<size_t>(kSlots));
  EXPECT_EQ(NameOf(saved[kRenamed]), "NIGHT DRIVE   ");
  EXPECT_EQ(SoundPart(saved[kRenamed]), SoundPart(records[kRenamed]));
  EXPECT_EQ(saved[kLeft], records[kLeft]);
  EXPECT_EQ(host.Quit(), 0);
}

TEST_F(FileDialogEndToEnd, SaveAsWritesTheBankWhereTheDialogSays) {
  const std::string bank = Bank(99);
  std::ofstream(m_patches + "/Edited.syx", std::ios::binary) << bank;
  mkdir((m_patches + "/Saved").c_str(), 0755);
  const std::string target = m_patches + "/Saved/Kept.vrn";

  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_TRUE(host.Open());
  const std::string item = "Save As...>VivivI Format (*.vrn)";
  const Window dialog = ChooseWithDialog(host, item, "Edited.syx");
  ASSERT_NE(dialog, 0u) << "no dialog window showed";
  // The dialog offers the bank's name with the format's extension: erased.
  Answer(dialog, target, 40);
  EXPECT_EQ(host.Answer(), "chose " + item);

  // The bank as the library keeps it: each dump a whole record of 92 bytes
  // whose sound part is the dump's.
  std::string saved;
  const auto deadline = steady_clock::now() + kDeadline;
  while (saved.size() < 99u * 92u && steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    saved = ReadWholeFile(target);
  }
  ASSERT_EQ(saved.size(), 99u * 92u) << "no bank at " << target;
  for (int slot = 0; slot < 99; ++slot) {
    const std::string dump = SoundDump(slot);
    EXPECT_EQ(saved.substr(static_cast<size_t>(slot) * 92 + 6, 69), dump.substr(6, 69))
        << "slot " << slot + 1;
  }
  // Nothing else was written beside the library's bank.
  EXPECT_EQ(ReadWholeFile(m_patches + "/Edited.syx"), bank);
  EXPECT_EQ(host.Quit(), 0);
}

// Chosen from the librarian's menu, Save As opens its dialog at once: the
// menu must be gone from the editor's window by then, not stand on it for
// as long as the dialog is open (the editor paints nothing meanwhile).
TEST_F(FileDialogEndToEnd, TheLibrarianMenuIsNotLeftOnTheWindowWhileTheSaveDialogIsOpen) {
  std::ofstream(m_patches + "/Edited.syx", std::ios::binary) << Bank(99);
  mkdir((m_patches + "/Saved").c_str(), 0755);

  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_TRUE(host.Open());
  ASSERT_NE(host.EditorWindow(), 0u) << "the editor is not on the display";
  EXPECT_EQ(host.Command("set-param " + std::to_string(kMainTab) + " 1")
                .rfind("parameter " + std::to_string(kMainTab) + " set to", 0),
            0u);
  host.Command("wait 300");
  EXPECT_EQ(host.Command("sync"), "synced");
  const ScreenBox editor = BoxOf(m_display, host.EditorWindow());
  const std::vector<unsigned long> page = ScreenPixels(m_display, editor);
  ASSERT_FALSE(page.empty());

  EXPECT_EQ(host.Command("click " + kLibrarianMainMenu.Text()),
            "clicked " + kLibrarianMainMenu.Text() + ": a menu is open");
  const std::vector<ScreenBox> menus = ShownPopups(m_display);
  ASSERT_EQ(menus.size(), 1u) << "the librarian's menu";
  const ScreenBox menu = menus[0];

  const std::set<Window> before = ShownWindows(m_display);
  const std::string item = "Save As...>VivivI Format (*.vrn)";
  host.Send("menu " + item);
  const Window dialog = NewWindow(m_display, before);
  ASSERT_NE(dialog, 0u) << "no dialog window showed";
  // The screen where the menu stood, outside the dialog, until it shows
  // the page again (the window repaints as the menu goes).
  int left = 0, looked = 0;
  for (const auto deadline = steady_clock::now() + kDeadline; steady_clock::now() < deadline;) {
    const ScreenBox dialogBox = BoxOf(m_display, dialog);
    const std::vector<unsigned long> shown = ScreenPixels(m_display, editor);
    ASSERT_EQ(shown.size(), page.size());
    left = looked = 0;
    for (int y = std::max(menu.t, editor.t); y < std::min(menu.b, editor.b); ++y)
      for (int x = std::max(menu.l, editor.l); x < std::min(menu.r, editor.r); ++x) {
        if (dialogBox.Holds(x, y)) continue;
        ++looked;
        const size_t at = static_cast<size_t>(y - editor.t) * static_cast<size_t>(editor.r - editor.l) +
                          static_cast<size_t>(x - editor.l);
        left += shown[at] != page[at];
      }
    if (left == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_GT(looked, 1000) << "the dialog covers where the menu was";
  EXPECT_EQ(left, 0) << "of " << looked << " pixels where the menu stood, " << left << " still show it";

  Answer(dialog, m_patches + "/Saved/Kept.vrn", 40);
  EXPECT_EQ(host.Answer(), "chose " + item);
  EXPECT_EQ(host.Quit(), 0);
}

// Save As by the keyboard alone, through the server: the dialog covers no
// more of the editor than its own place (nothing of it is left at the
// window's corner), the name it offers is selected so that the typed path
// replaces it, a taken name asks before replacing, and after Escape on
// that question the keys reach the dialog again: Control-A selects the
// name and the next path typed is saved to.
TEST_F(FileDialogEndToEnd, TheSaveDialogTakesTheKeysAgainAfterTheReplaceQuestionAndLeavesNoGhost) {
  std::ofstream(m_patches + "/Edited.syx", std::ios::binary) << Bank(99);
  mkdir((m_patches + "/Saved").c_str(), 0755);
  const std::string taken = m_patches + "/Saved/Taken.vrn", target = m_patches + "/Saved/Kept.vrn";
  const std::string users = "a bank of the user's";
  std::ofstream(taken, std::ios::binary) << users;

  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  std::vector<unsigned long> corner;
  ScreenBox area;
  const Window dialog =
      OpenDialogByHand(host, "Edited.syx", {"Save As...", "VivivI Format (*.vrn)"}, &area, &corner);
  ASSERT_NE(dialog, 0u);

  PointerAway();
  const std::set<Window> before = ShownWindows(m_display);
  TypeByHand(m_display, taken);
  XTestInput input(m_display);
  input.Key(XK_Return);
  const Window alert = NewWindow(m_display, before);
  ASSERT_NE(alert, 0u) << "no question before replacing " << taken;
  EXPECT_EQ(ChangedOutside(area, corner, {dialog, alert}), 0) << "the corner, with the question open";
  input.Key(XK_Escape);
  ASSERT_TRUE(WaitGone(alert)) << "Escape left the question open";
  ASSERT_TRUE(Shown(m_display, dialog)) << "the dialog went with the question";

  input.Key(XK_a, false, true);
  TypeByHand(m_display, target);
  input.Key(XK_Return);
  ASSERT_TRUE(WaitGone(dialog)) << "the keys did not reach the dialog after the question";
  std::string saved;
  for (const auto deadline = steady_clock::now() + kDeadline;
       saved.size() < 99u * 92u && steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    saved = ReadWholeFile(target);
  }
  EXPECT_EQ(saved.size(), 99u * 92u) << "no bank at " << target;
  EXPECT_EQ(ReadWholeFile(taken), users) << "the taken name was replaced";
  EXPECT_EQ(host.Quit(), 0);
}

// Import by the keyboard: no ghost at the editor's corner, and Control-A
// in the name field selects what was typed there, so that the path typed
// next replaces it.
TEST_F(FileDialogEndToEnd, TheImportDialogLeavesNoGhostAndControlASelectsItsWholeName) {
  mkdir((m_dir + "/incoming").c_str(), 0755);
  const std::string source = m_dir + "/incoming/Found-Sounds.syx";
  const std::string contents = Bank(99);  // a whole bank goes in as it stands
  std::ofstream(source, std::ios::binary) << contents;

  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  std::vector<unsigned long> corner;
  ScreenBox area;
  const Window dialog = OpenDialogByHand(host, "", {"Import...", "SysEx (*.syx / *.vrn)"}, &area, &corner);
  ASSERT_NE(dialog, 0u);

  PointerAway();
  TypeByHand(m_display, "Nothing here");
  XTestInput input(m_display);
  input.Key(XK_a, false, true);
  TypeByHand(m_display, source);
  input.Key(XK_Return);
  ASSERT_TRUE(WaitGone(dialog)) << "the dialog stayed open";
  EXPECT_TRUE(WaitForFile(m_patches + "/Found-Sounds.syx", contents)) << "the file did not reach the library";
  EXPECT_EQ(host.Quit(), 0);
}

}  // namespace
}  // namespace e2e
