// Where a found sound comes from, in the editor's X window: a musician's own
// "My Bank.vrn" in the folder User and an imported "My Bank.vrn" in the
// library beside it both hold XYZZY HERO (category NONE, which no factory
// sound has). The bank fields tell the two banks apart on the screen; a
// search for XYZZY and the category bank NONE 1 list the sound twice, and
// a real click on each row puts its bank, its slot there and the bank's
// place in the library into the status lines.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/e2e/x_librarian.h"

namespace e2e {
namespace {

constexpr const char* kImportBank = "Import...>SysEx (*.syx / *.vrn)";
constexpr int kNone = 0, kInit = 20;
constexpr int kUserSlot = 28, kImportedSlot = 14, kImportedSounds = 16;

// Records of a bank file: XYZZY HERO at found, the others named after
// their slots, in category INIT.
void WriteBank(const std::string& path, int sounds, int found, int seed) {
  std::vector<std::vector<int>> records;
  for (int slot = 0; slot < sounds; ++slot)
    records.push_back(slot == found ? LibraryRecord(seed, slot, "XYZZY HERO", kNone)
                                    : LibraryRecord(seed, slot, "FILL " + std::to_string(slot + 1), kInit));
  WriteDumps(path, records);
}

class FoundSoundsEndToEnd : public XLibrarianEndToEnd {
 protected:
  void SetUp() override {
    XLibrarianEndToEnd::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(mkdir((DataFolder() + "/Patches/User").c_str(), 0755), 0);
    WriteBank(DataFolder() + "/Patches/User/My Bank.vrn", kSlots, kUserSlot, 3);
    ASSERT_EQ(mkdir((m_dir + "/incoming").c_str(), 0755), 0);
    WriteBank(m_dir + "/incoming/My Bank.vrn", kImportedSounds, kImportedSlot, 5);
  }

  // Clicks a row of the source list for real until the value line names a
  // slot; the three lines then.
  Lines ClickFound(Host& host, int row) {
    const std::string before = host.ParamText(kValueLine);
    Lines lines;
    for (const auto deadline = steady_clock::now() + kDeadline; steady_clock::now() < deadline;) {
      m_x.Click(m_window, ListRow(1, row).X(), ListRow(1, row).Y());
      EXPECT_EQ(host.Command("sync"), "synced");
      lines = ReadLines(host);
      if (lines.value != before && lines.value.rfind("Slot ", 0) == 0) break;
      host.Command("wait 100");
    }
    return lines;
  }

  // Both found rows: the user's bank's sound first (the library's folders
  // are read before the banks that lie in it), then the imported one; the
  // lines of each, and their pictures differ.
  void ExpectBothOrigins(Host& host, const std::string& what) {
    SCOPED_TRACE(what);
    const Lines user = ClickFound(host, 0);
    const Picture userShown = Screen(host, what + "-user");
    EXPECT_EQ(user.status, "XYZZY HERO");
    EXPECT_EQ(user.value, "Slot " + std::to_string(kUserSlot + 1) + " of My Bank.vrn");
    EXPECT_EQ(user.cc, "Patches/User");
    const Lines imported = ClickFound(host, 1);
    const Picture importedShown = Screen(host, what + "-imported");
    EXPECT_EQ(imported.status, "XYZZY HERO");
    EXPECT_EQ(imported.value, "Slot " + std::to_string(kImportedSlot + 1) + " of My Bank.vrn");
    EXPECT_EQ(imported.cc, "Patches");
    EXPECT_GT(Differences(importedShown, userShown, kValueBox), 0) << "the value line was not repainted";
    EXPECT_GT(Differences(importedShown, userShown, kCCBox), 0) << "the CC line was not repainted";
  }
};

TEST_F(FoundSoundsEndToEnd, TwoBanksOfOneNameAreToldApartAndAFoundSoundNamesItsBankAndSlot) {
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host));
  ShowLibrarianByClick(host);

  // The import keeps its name; the source list shows it, named with its
  // place beside the user's bank of that name.
  ASSERT_NO_FATAL_FAILURE(
      ChooseFile(host, "click " + kLibrarianMainMenu.Text(), kImportBank, m_dir + "/incoming/My Bank.vrn"));
  Lines lines = ReadLines(host);
  EXPECT_EQ(lines.status, "Imported " + std::to_string(kImportedSounds) + " sounds as a bank");
  EXPECT_EQ(lines.value, "My Bank.vrn");
  EXPECT_EQ(host.ParamText(kPatchSelectionListLower), "Patches/My Bank.vrn");
  ASSERT_TRUE(host.ChooseFromMenuAt(kEditedBankMenu.x, kEditedBankMenu.y, "User>My Bank.vrn"));
  EXPECT_EQ(host.ParamText(kPatchSelectionListUpper), "User/My Bank.vrn");
  // On the screen the two fields read differently.
  const Picture fields = Screen(host, "fields");
  EXPECT_NE(Area(fields, kEditedBankLabelArea.l, kEditedBankLabelArea.t, kEditedBankLabelArea.r,
                 kEditedBankLabelArea.b),
            Area(fields, kSourceBankLabelArea.l, kSourceBankLabelArea.t, kSourceBankLabelArea.r,
                 kSourceBankLabelArea.b))
      << "EDITED BANK and SOURCE read alike";

  // A search typed by hand finds both.
  ASSERT_TRUE(ClickUntilParam(host, kSearchSwitch.x, kSearchSwitch.y, kPatchSearch, 1));
  m_x.Click(m_window, kSearchField.x, kSearchField.y);
  EXPECT_EQ(host.Command("sync"), "synced");
  m_x.Type("XYZZY");
  m_x.Key(XK_Return);
  EXPECT_EQ(host.WaitForText(kPatchSelectionListLower, {"Search Results 1"}), "Search Results 1");
  ExpectBothOrigins(host, "search");

  // The category bank NONE 1 holds both as well.
  ASSERT_TRUE(ClickUntilParam(host, kSearchSwitch.x, kSearchSwitch.y, kPatchSearch, 0));
  ASSERT_TRUE(ClickUntilParam(host, kCategoriesSwitch.x, kCategoriesSwitch.y, kCategorySelection, 1));
  ASSERT_TRUE(host.ChooseFromMenuAt(kSourceBankMenu.x, kSourceBankMenu.y, "NONE>NONE 1"));
  EXPECT_EQ(host.ParamText(kPatchSelectionListLower), "NONE 1");
  ExpectBothOrigins(host, "category");
  EXPECT_EQ(host.Quit(), 0);
}

}  // namespace
}  // namespace e2e
