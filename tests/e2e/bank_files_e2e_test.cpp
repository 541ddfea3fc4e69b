// Files that changed or are bad, as a musician meets them in the editor's X
// window from a freshly installed data folder, driven by real input through
// the X server; the bank files' bytes read after every step.
//
// Two hosts on one home: the second saves slot 20 of My Bank.vrn, which the
// first has edited unsaved; the first's Save asks, and each answer (Cancel,
// Take the File's, Write Mine Over It) leaves the bank's bytes as its words
// say. A bank chosen with no unsaved edits after another program rewrote its
// file shows the file's sounds (the Varno gets them from a click). A
// settings file, bank files left out at load and a bank cut inside a sound
// are each said in the window's status lines, and left as they are.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/x_librarian.h"

namespace e2e {
namespace {

const char* const kMyBank = "My Bank.vrn";
constexpr int kMineRow = 4, kTheirRow = 19, kAwayRow = 90;

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Bytes that look like no text and no Varno sound: no line ends, no 0x3E.
std::string Scrambled(size_t size) {
  std::string bytes;
  uint32_t state = 12345;
  while (bytes.size() < size) {
    state = state * 1103515245 + 12345;
    const unsigned char b = static_cast<unsigned char>(state >> 16);
    if (b != '\n' && b != 0x3E && b != 0xF0) bytes.push_back(static_cast<char>(b));
  }
  return bytes;
}

class BankFilesEndToEnd : public XLibrarianEndToEnd {
 protected:
  std::string Patches() const { return DataFolder() + "/Patches"; }
  std::string MyBankPath() const { return Patches() + "/" + kMyBank; }

  // Chooses a bank in EDITED BANK's menu by hand.
  void ChooseEditedBankByHand(Host& host, const std::string& name) {
    EXPECT_TRUE(ChooseByHand(host, kEditedBankMenu.x, kEditedBankMenu.y, {name})) << name;
    EXPECT_EQ(host.Command("sync"), "synced");
  }

  // Renames a slot of the edited bank by hand: the slot menu's Rename, the
  // name typed, Return.
  void RenameByHand(Host& host, int row, const std::string& name) {
    const SlotRow slot = ListRow(0, row);
    ASSERT_TRUE(ChooseByHand(host, slot.X(), slot.Y(), {"Rename"}, 3));
    EXPECT_EQ(host.Command("sync"), "synced");
    m_x.Type(name);
    m_x.Key(XK_Return);
    EXPECT_EQ(host.Command("sync"), "synced");
  }

  // The record names of My Bank.vrn, trimmed.
  std::vector<std::string> NamesOnDisk() {
    std::vector<std::string> names;
    for (const std::vector<int>& record : RawBankMessages(MyBankPath()))
      names.push_back(Trimmed(NameOf(record)));
    return names;
  }
};

// ---- Two hosts on one home -------------------------------------------------------

struct Answer {
  const char* name;
  std::vector<KeySym> keys;  // pressed in the question
  const char* mineOnDisk;    // slot 5 after the answer: "MINE" is the first's edit
  const char* theirsOnDisk;  // slot 20: "FROM SECOND" is the second's save
  int unsaved;               // the first's unsaved mark afterwards
  const char* status;
};

void PrintTo(const Answer& c, std::ostream* out) { *out << c.name; }

class TwoHostsOnOneBank : public BankFilesEndToEnd, public ::testing::WithParamInterface<Answer> {};

TEST_P(TwoHostsOnOneBank, TheFirstsSaveAsksAndTheAnswerDecidesTheBanksBytes) {
  const Answer& c = GetParam();
  WriteLibraryBank(MyBankPath(), 5);
  Host first(m_dir, EDITOR_BUNDLE, kWindowCommands, true, {}, /*keepSession*/ true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(first));
  ShowLibrarianByClick(first);
  ChooseEditedBankByHand(first, kMyBank);
  ASSERT_NO_FATAL_FAILURE(RenameByHand(first, kMineRow, "MINE"));
  ASSERT_TRUE(first.WaitForParam(kBankEditUnsaved, 1)) << "the rename left nothing unsaved";

  // The second host beside it keeps no session; it saves slot 20 of the bank.
  {
    Host second(m_dir, EDITOR_BUNDLE, kWindowCommands);
    ASSERT_TRUE(second.Open());
    CloseWelcomeNote(second);
    ShowLibrarian(second);
    ChooseEditedBank(second, kMyBank);
    ASSERT_TRUE(SlotMenu(second, 0, kTheirRow, "Rename"));
    EXPECT_EQ(second.Command("type FROM SECOND"), "typed 11 characters");
    EXPECT_EQ(second.Command("key return"), "pressed return");
    ASSERT_TRUE(MainMenu(second, "Save (Overwrite current bank)"));
    EXPECT_EQ(second.Quit(), 0);
  }
  ASSERT_EQ(NamesOnDisk().at(kTheirRow), "FROM SECOND");
  ASSERT_EQ(NamesOnDisk().at(kMineRow), "SEED 5 5");

  // The first saves by hand: the question comes, answered with real keys.
  EXPECT_TRUE(PressInAlert(
      m_x,
      [&] {
        ChooseByHand(first, kLibrarianMainMenu.x, kLibrarianMainMenu.y, {"Save (Overwrite current bank)"});
      },
      c.keys, m_dir + "/question.png"));
  EXPECT_EQ(first.Command("sync"), "synced");
  const std::vector<std::string> names = NamesOnDisk();
  ASSERT_EQ(names.size(), static_cast<size_t>(kSlots));
  EXPECT_EQ(names[kMineRow], c.mineOnDisk);
  EXPECT_EQ(names[kTheirRow], c.theirsOnDisk);
  for (int slot : {0, 1, 50, 98}) EXPECT_EQ(names[slot], "SEED 5 " + std::to_string(slot + 1));
  EXPECT_EQ(first.Param(kBankEditUnsaved), c.unsaved);
  EXPECT_EQ(ReadLines(first).status, c.status);
  m_x.Click(m_window, ListRow(0, kAwayRow).X(), ListRow(0, kAwayRow).Y());
  const Picture after = Screen(first, "after");
  EXPECT_GT(InkIn(after, kStatusBox), 0) << "the status line shows nothing";
  EXPECT_EQ(first.Quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TwoHostsOnOneBank,
    ::testing::Values(
        Answer{"Cancel", {XK_Escape}, "SEED 5 5", "FROM SECOND", 1, "Bank not saved: its file changed"},
        Answer{"TakeTheFiles",
               {XK_Tab, XK_Return},
               "SEED 5 5",
               "FROM SECOND",
               0,
               "Bank read again from its file"},
        Answer{"WriteMineOverIt", {XK_Tab, XK_Tab, XK_Return}, "MINE", "SEED 5 20", 0, "Bank saved"}),
    [](const ::testing::TestParamInfo<Answer>& info) { return std::string(info.param.name); });

// ---- A bank chosen after another program changed its file ----------------------------

TEST_F(BankFilesEndToEnd, ABankChosenAfterAnotherProgramChangedItsFileShowsTheFilesSounds) {
  WriteLibraryBank(MyBankPath(), 5);
  Simulator sim(m_dir);
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenLibrarianOnPorts(host, sim));
  ChooseEditedBankByHand(host, kMyBank);
  ASSERT_EQ(host.Param(kBankEditUnsaved), 0);

  // A file manager copies another bank over it.
  std::vector<std::string> names;
  for (int slot = 0; slot < kSlots; ++slot) names.push_back("COPIED " + std::to_string(slot + 1));
  const std::vector<std::vector<int>> copied = WriteLibraryBank(MyBankPath(), 9, names);
  const std::string file = ReadWholeFile(MyBankPath());

  ChooseEditedBankByHand(host, kMyBank);
  const Lines chosen = ReadLines(host);
  EXPECT_EQ(chosen.status, "Edited bank chosen");
  EXPECT_EQ(chosen.value, kMyBank);
  EXPECT_EQ(chosen.cc, "Read again: its file changed on disk");
  // A double click on slot 20 sends the file's sound to the Varno.
  sim.Command("records clear");
  for (int click = 0; click < 2; ++click)
    m_x.Click(m_window, ListRow(0, kTheirRow).X(), ListRow(0, kTheirRow).Y());
  const auto sent = [&](const std::vector<Record>& records) {
    for (const Record& r : Received(records, "sound-dump"))
      if (SoundPart(r.bytes) == SoundPart(copied[kTheirRow])) return true;
    return false;
  };
  EXPECT_TRUE(sent(sim.WaitFor(sent))) << "the Varno did not get the file's sound";
  EXPECT_EQ(host.WaitForText(kStatusLine, {"COPIED 20 sent to the edit buffer"}),
            "COPIED 20 sent to the edit buffer");
  EXPECT_GT(InkIn(Screen(host, "chosen"), kStatusBox), 0);
  EXPECT_EQ(host.Quit(), 0);
  EXPECT_EQ(ReadWholeFile(MyBankPath()), file) << "choosing it wrote the file";
}

// ---- Bad files said in the window --------------------------------------------------

struct BadFile {
  const char* name;
  const char* file;                                    // below the data folder
  std::function<void(const std::string& path)> write;  // makes it bad
  const char* bank;                                    // chosen as the edited bank, or null
  std::vector<std::string> lines;                      // status, value, CC
};

void PrintTo(const BadFile& c, std::ostream* out) { *out << c.name; }

class BadFileSaid : public BankFilesEndToEnd, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFileSaid, InTheWindowAndTheFileIsLeftAsItIs) {
  const BadFile& c = GetParam();
  const std::string path = DataFolder() + "/" + c.file;
  c.write(path);
  struct stat made {};
  ASSERT_EQ(stat(path.c_str(), &made), 0);
  const std::string bytes = ReadWholeFile(path);

  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_TRUE(host.Open());
  m_window = host.EditorWindow();
  ASSERT_NE(m_window, 0u) << host.OpenLine();
  EXPECT_NE(host.OpenLine().find(", 1500x667,"), std::string::npos) << "not the default size";
  if (c.bank) {
    CloseWelcomeNote(host);
    ShowLibrarianByClick(host);
    ChooseEditedBankByHand(host, c.bank);
  }
  const Lines lines = ReadLines(host);
  EXPECT_EQ((std::vector<std::string>{lines.status, lines.value, lines.cc}), c.lines);
  const Picture shown = Screen(host, "said");
  for (const Box& line : {kStatusBox, kValueBox, kCCBox})
    EXPECT_GT(InkIn(shown, line), 0) << "a line is empty";
  EXPECT_EQ(host.Quit(), 0);

  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_size, made.st_size);
  EXPECT_EQ(after.st_ino, made.st_ino);
  EXPECT_EQ(ReadWholeFile(path), bytes) << "the file was written";
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

const char* const kSettings = "VivivI Editor UI.txt";

INSTANTIATE_TEST_SUITE_P(
    Files, BadFileSaid,
    ::testing::Values(
        BadFile{
            "SettingsOfRandomBytes",
            kSettings,
            [](const std::string& p) { Write(p, Scrambled(4096)); },
            nullptr,
            {"VivivI Editor UI.txt not understood", "Default settings used", "The file is left as it is"}},
        BadFile{"SettingsEmpty",
                kSettings,
                [](const std::string& p) { Write(p, ""); },
                nullptr,
                {"VivivI Editor UI.txt is empty", "Default settings used", "The file is left as it is"}},
        BadFile{
            "SettingsOfAFiveMegabyteLine",
            kSettings,
            [](const std::string& p) { Write(p, std::string(5 << 20, 'x')); },
            nullptr,
            {"VivivI Editor UI.txt not understood", "Default settings used", "The file is left as it is"}},
        BadFile{
            "SettingsOfUnknownWords",
            kSettings,
            [](const std::string& p) { Write(p, "normal\nhuge\nno\n\n"); },
            nullptr,
            {"VivivI Editor UI.txt not understood", "Default window size used", "The file is left as it is"}},
        BadFile{"BankEmpty",
                "Patches/Empty.syx",
                [](const std::string& p) { Write(p, ""); },
                nullptr,
                {"1 bank file left out", "Empty.syx", "The file is empty"}},
        BadFile{"BankOfRandomBytes",
                "Patches/Random.syx",
                [](const std::string& p) { Write(p, Scrambled(3000)); },
                nullptr,
                {"1 bank file left out", "Random.syx", "No Varno sound in it"}},
        BadFile{"BankTooSmall",
                "Patches/Small.syx",
                [](const std::string& p) { Write(p, Scrambled(100)); },
                nullptr,
                {"1 bank file left out", "Small.syx", "100 bytes: too small for a bank"}},
        BadFile{"BankOfTwentyMegabytes",
                "Patches/Large.syx",
                [](const std::string& p) {
                  Write(p, "");
                  ASSERT_EQ(truncate(p.c_str(), 20 << 20), 0);
                },
                nullptr,
                {"1 bank file left out", "Large.syx", "20 MB: too large for a bank"}},
        BadFile{"BankCutInsideASound",
                "Patches/Cut.vrn",
                [](const std::string& p) {
                  WriteLibraryBank(p, 3);
                  ASSERT_EQ(truncate(p.c_str(), 92 * 54 + 40), 0);
                },
                "Cut.vrn",
                {"Bank cut short: 54 whole sounds", "Cut.vrn", "Slots 55 to 99 hold initial sounds"}}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
