// Submenus open where every entry is seen and can be chosen, at each window
// size, with the longest bank names a library may hold: in the editor's X
// window from a freshly installed data folder, driven by real input through
// the X server, every entry of the open levels lies inside the window and
// the X server shows the menu there; the factory banks are chosen by hand
// from SOURCE and EDITED BANK.
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/x_librarian.h"

namespace e2e {
namespace {

// A long name, and the longest a file may have: 255 bytes.
const std::string kLongBank = "Strings and pads from the old studio computer backup.syx";
std::string LongestBank() {
  std::string name = "Pads";
  while (name.size() < 251) name += " and pads " + std::to_string(name.size());
  return name.substr(0, 251) + ".syx";
}

// The menus' own colours: the panel and the highlight of the entry under
// the pointer.
constexpr uint32_t kMenuPanel = 0x222428, kMenuHighlight = 0xFFAD00;

struct Size {
  const char* name;  // the settings file's size
  double scale;
};
constexpr Size kSizes[] = {{"small", 0.75}, {"normal", 1.0}, {"large", 1.25}};

// A menu opener and the path of the submenu each of its entries opens.
struct Opened {
  const char* what;
  Point at;  // at scale 1.0
  std::vector<std::string> path;
};

class MenuPlacementEndToEnd : public XLibrarianEndToEnd {
 protected:
  void SetUp() override {
    XLibrarianEndToEnd::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const std::string& name : {kLongBank, LongestBank()})
      WriteLibraryBank(DataFolder() + "/Patches/" + name, 4);
  }

  // The editor in its window at the size, the welcome note seen before, on
  // the librarian page shown by hand.
  std::unique_ptr<Host> OpenAt(const Size& size) {
    std::ofstream(DataFolder() + "/VivivI Editor UI.txt") << "normal\n" << size.name << "\nyes\n\n";
    auto host = std::make_unique<Host>(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
    if (!host->Open()) return host;
    m_window = host->EditorWindow();
    m_scale = size.scale;
    EXPECT_TRUE(
        ClickUntilParam(*host, Scaled(kLibrarianKeyByHand.x), Scaled(kLibrarianKeyByHand.y), kMainTab, 1))
        << "LIBRARIAN did not open the page";
    return host;
  }
  int Scaled(int v) const { return static_cast<int>(v * m_scale); }

  // Opens the menu by hand and rests the pointer on each entry of path in
  // turn: every entry of every level then open lies inside the window, and
  // the X server shows the menu's colours at each of them. Closes the menu.
  void ExpectSeenWhole(Host& host, const Opened& opened, const std::string& shot) {
    SCOPED_TRACE(opened.what);
    const size_t before = m_x.ShownPopups().size();
    m_x.Click(m_window, Scaled(opened.at.x), Scaled(opened.at.y));
    ASSERT_TRUE(XServer::WaitFor([&] { return m_x.ShownPopups().size() > before; })) << "no menu showed";
    for (size_t level = 0; level < opened.path.size(); ++level) {
      ShownEntry entry;
      ASSERT_TRUE(XServer::WaitFor([&] {
        return FindEntry(host, static_cast<int>(level), opened.path[level], &entry);
      })) << "no \""
          << opened.path[level] << "\": " << host.Command("menu-entries");
      m_x.MoveToScreen(entry.X(), entry.Y());
    }
    // The submenu of the last entry is open.
    const int deepest = static_cast<int>(opened.path.size());
    std::vector<ShownEntry> entries;
    ASSERT_TRUE(XServer::WaitFor([&] {
      entries = ShownEntries(host);
      return !entries.empty() && entries.back().level == deepest;
    })) << "the submenu did not open";
    ASSERT_EQ(host.Command("sync"), "synced");
    const Picture shown = m_x.Capture(m_window, m_dir + "/" + shot + ".png");
    int left = 0, top = 0;
    ASSERT_TRUE(m_x.Origin(m_window, &left, &top));
    for (const ShownEntry& e : entries) {
      SCOPED_TRACE(e.title);
      EXPECT_GE(e.L, left);
      EXPECT_GE(e.T, top);
      EXPECT_LE(e.R, left + shown.Width()) << "past the window's right edge";
      EXPECT_LE(e.B, top + shown.Height()) << "past the window's bottom edge";
      const uint32_t colour = Colour(shown, e.L - left + 1, e.T - top + 1);
      EXPECT_TRUE(colour == kMenuPanel || colour == kMenuHighlight) << "the window shows no menu there";
    }
    for (size_t level = 0; level <= opened.path.size(); ++level) m_x.Key(XK_Escape);
    ASSERT_TRUE(XServer::WaitFor([&] { return m_x.ShownPopups().size() == before; })) << "the menu stayed";
  }

  double m_scale = 1.0;
};

TEST_F(MenuPlacementEndToEnd, EverySubmenuIsSeenWholeInsideTheWindowAtEachSize) {
  const std::vector<Opened> menus = {
      {"LIBRARIAN MENU > Request Patch Data", kLibrarianMainMenu, {"Request Patch Data"}},
      {"LIBRARIAN MENU > Store Patch Data", kLibrarianMainMenu, {"Store Patch Data"}},
      {"LIBRARIAN MENU > Save As...", kLibrarianMainMenu, {"Save As..."}},
      {"LIBRARIAN MENU > Import...", kLibrarianMainMenu, {"Import..."}},
      {"LIBRARIAN MENU > Other Helpful things...", kLibrarianMainMenu, {"Other Helpful things..."}},
      {"EDITED BANK > Factory", kEditedBankMenu, {"Factory"}},
      {"SOURCE > Factory", kSourceBankMenu, {"Factory"}},
      {"FIND > CATEGORY > LEAD", kFindCategoryMenu, {"LEAD"}},
  };
  for (const Size& size : kSizes) {
    SCOPED_TRACE(size.name);
    std::unique_ptr<Host> host = OpenAt(size);
    ASSERT_TRUE(host->Open());
    for (size_t i = 0; i < menus.size(); ++i)
      ASSERT_NO_FATAL_FAILURE(
          ExpectSeenWhole(*host, menus[i], std::string(size.name) + "-" + std::to_string(i)));
    EXPECT_EQ(host->Quit(), 0);
  }
}

// At the smallest size, with the long-named banks in the library, both
// factory banks are chosen by hand from EDITED BANK and from SOURCE.
TEST_F(MenuPlacementEndToEnd, TheFactoryBanksAreChosenFromEditedBankAndSourceAtTheSmallestSize) {
  std::unique_ptr<Host> host = OpenAt(kSizes[0]);
  ASSERT_TRUE(host->Open());
  struct Case {
    const char* field;
    Point menu;
    int param;
  };
  for (const Case& c : {Case{"EDITED BANK", kEditedBankMenu, kPatchSelectionListUpper},
                        Case{"SOURCE", kSourceBankMenu, kPatchSelectionListLower}})
    for (const char* bank : {"Factory 1.vrn", "Factory 2.vrn"}) {
      SCOPED_TRACE(std::string(c.field) + " " + bank);
      ASSERT_TRUE(ChooseByHand(*host, Scaled(c.menu.x), Scaled(c.menu.y), {"Factory", bank}));
      EXPECT_EQ(host->ParamText(c.param), bank);
      Screen(*host, std::string(c.field) + "-" + bank);
    }
  EXPECT_EQ(host->Quit(), 0);
}

}  // namespace
}  // namespace e2e
