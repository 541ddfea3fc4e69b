// Imports into the library and stores to the Varno's memory, in the editor's
// X window from a freshly installed data folder, chosen by real input: a
// file of a few sounds becomes a bank that the menus list (also after
// Refresh Folders and a restart), a file without a sound adds nothing, a
// slot import says which of a file's sounds the slot kept, and a store of
// the bank into the Varno asks first and, cancelled, sends nothing.
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/x_alert.h"
#include "tests/e2e/x_librarian.h"

namespace e2e {
namespace {

constexpr const char* kImportBank = "Import...>SysEx (*.syx / *.vrn)";
constexpr const char* kImportSlot = "Import..>Varno 1 Single Patch from File (.syx .mid)...";
constexpr const char* kStoreAll = "Store Patch Data>All Current Patches to Hardware";
constexpr const char* kStoreSlot = "Store Patch Data>To Currently Selected Slot";

bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

class LibrarianImportsEndToEnd : public XLibrarianEndToEnd {
 protected:
  void SetUp() override {
    XLibrarianEndToEnd::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    mkdir((m_dir + "/incoming").c_str(), 0755);
    m_dumps = {SoundDump(3, 0), SoundDump(4, 1), SoundDump(5, 2)};
    m_threeSounds = m_dir + "/incoming/three-sounds.syx";
    WriteDumps(m_threeSounds, m_dumps);
  }

  std::string MainMenuClick() const { return "click " + kLibrarianMainMenu.Text(); }

  std::vector<std::vector<int>> m_dumps;
  std::string m_threeSounds;
};

TEST_F(LibrarianImportsEndToEnd, AFileOfAFewSoundsBecomesABankThatStaysListed) {
  // Text that happens to end in .syx: nothing in it is a sound.
  const std::string notes = m_dir + "/incoming/notes.syx";
  std::ofstream(notes) << std::string(3000, 'x');
  const std::string library = DataFolder() + "/Patches/";
  {
    Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
    ASSERT_NO_FATAL_FAILURE(OpenWindow(host));
    ShowLibrarianByClick(host);

    const struct {
      const char* what;
      std::string file, status, value;
      const char* added;  // the file the library gained, or null
    } kImports[] = {
        {"three sounds", m_threeSounds, "Imported 3 sounds as a bank", "three-sounds.syx",
         "three-sounds.syx"},
        {"no sound", notes, "Nothing imported: no Varno sound", "notes.syx", nullptr},
    };
    for (const auto& c : kImports) {
      SCOPED_TRACE(c.what);
      ASSERT_NO_FATAL_FAILURE(ChooseFile(host, MainMenuClick(), kImportBank, c.file));
      Screen(host, std::string(c.what));
      const Lines lines = ReadLines(host);
      EXPECT_EQ(lines.status, c.status);
      EXPECT_EQ(lines.value, c.value);
      if (!c.added) {
        EXPECT_FALSE(Exists(library + "notes.syx")) << "a file without a sound was copied";
        continue;
      }
      // The bank the source list now shows: the three sounds, then the
      // slots a short bank is filled with.
      EXPECT_EQ(host.ParamText(kPatchSelectionListLower), c.added);
      const std::vector<std::vector<int>> bank = RawBankMessages(library + c.added);
      ASSERT_EQ(bank.size(), static_cast<size_t>(kSlots));
      for (size_t s = 0; s < m_dumps.size(); ++s) EXPECT_EQ(SoundPart(bank[s]), SoundPart(m_dumps[s]));
    }
    const Picture shown = Screen(host, "imported");
    EXPECT_GT(InkIn(shown, Box{ListRow(1, 0).L, ListRow(1, 0).T, ListRow(1, 0).R, ListRow(1, 0).B}), 0)
        << "the source list shows no sound";

    // After Refresh Folders the source menu still offers the bank.
    ASSERT_TRUE(MainMenu(host, "Refresh Folders"));
    ChooseSourceBank(host, "Factory>Factory 2.vrn");
    ChooseSourceBank(host, "three-sounds.syx");
    EXPECT_EQ(host.ParamText(kPatchSelectionListLower), "three-sounds.syx");
    EXPECT_EQ(host.Quit(), 0);
  }
  // And after a restart.
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_TRUE(host.Open());
  ShowLibrarian(host);
  ChooseSourceBank(host, "three-sounds.syx");
  EXPECT_EQ(host.ParamText(kPatchSelectionListLower), "three-sounds.syx");
  EXPECT_EQ(host.Quit(), 0);
}

TEST_F(LibrarianImportsEndToEnd, ASlotImportOfSeveralSoundsSaysTheSlotKeptTheLast) {
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host));
  ShowLibrarianByClick(host);
  ASSERT_NO_FATAL_FAILURE(
      ChooseFile(host, "right-click " + ListRow(0, 10).Centre(), kImportSlot, m_threeSounds));
  Screen(host, "slot-import");
  const Lines lines = ReadLines(host);
  EXPECT_EQ(lines.status, "Slot 11 holds THREE-SOUNDS");
  EXPECT_EQ(lines.value, "Last of 3 sounds in");
  EXPECT_EQ(lines.cc, "three-sounds.syx");

  // Saved, slot 11 of the edited bank holds the file's third sound.
  const std::string edited = DataFolder() + "/Patches/Factory/Factory 1.vrn";
  const auto records = SaveUntil(host, edited, [&](const std::vector<std::vector<int>>& r) {
    return r.size() > 10 && SoundPart(r[10]) == SoundPart(m_dumps[2]);
  });
  ASSERT_GT(records.size(), 10u);
  EXPECT_EQ(SoundPart(records[10]), SoundPart(m_dumps[2]));
  EXPECT_EQ(host.Quit(), 0);
}

TEST_F(LibrarianImportsEndToEnd, AStoreIntoTheVarnosMemoryAsksAndCancelledSendsNothing) {
  Simulator sim(m_dir);
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host, &sim));
  ShowLibrarianByClick(host);
  sim.Command("records clear");

  // Cancelled: the Varno gets no program.
  ASSERT_TRUE(
      ChooseAndAnswer(host, m_x.display(), kLibrarianMainMenu.x, kLibrarianMainMenu.y, kStoreAll, XK_Escape));
  Screen(host, "store-cancelled");
  Lines lines = ReadLines(host);
  EXPECT_EQ(lines.status, "Store cancelled");
  EXPECT_EQ(lines.value, "No program of the Varno changed");
  EXPECT_TRUE(Received(ReceivedBeforeMarker(host, sim), "sound-store").empty()) << "a cancelled store sent";

  // Agreed: programs 1 to 40 are stored, and the lines say so.
  ASSERT_TRUE(
      ChooseAndAnswer(host, m_x.display(), kLibrarianMainMenu.x, kLibrarianMainMenu.y, kStoreAll, XK_Return));
  const std::vector<Record> stored =
      sim.WaitFor([](const std::vector<Record>& r) { return Received(r, "sound-store").size() >= 40; });
  EXPECT_EQ(Received(stored, "sound-store").size(), 40u);
  EXPECT_EQ(host.WaitForText(kStatusLine, {"40 programs stored"}), "40 programs stored");
  EXPECT_EQ(host.ParamText(kValueLine), "Programs 1 to 40 of the Varno");

  // The selected slot goes to the edit buffer, and no program is stored.
  sim.Command("records clear");
  ASSERT_TRUE(MainMenu(host, kStoreSlot));
  Screen(host, "slot-sent");
  lines = ReadLines(host);
  EXPECT_EQ(lines.status, "Slot 1 sent to the edit buffer");
  EXPECT_EQ(lines.value, "No program stored");
  const std::vector<Record> sent =
      sim.WaitFor([](const std::vector<Record>& r) { return !Received(r, "sound-dump").empty(); });
  EXPECT_FALSE(Received(sent, "sound-dump").empty()) << "the slot did not reach the edit buffer";
  EXPECT_TRUE(Received(ReceivedBeforeMarker(host, sim), "sound-store").empty()) << "a program was stored";
  EXPECT_EQ(host.Quit(), 0);
}

}  // namespace
}  // namespace e2e
