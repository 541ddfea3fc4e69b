// What the editor says of the files in its data folder that are not what
// their names promise: a settings file that is a pipe, a folder, a link to
// nothing or empty; a bank file that cannot be read, is a pipe, a folder, a
// link to a device or empty. Each is named for what it is in the log (and,
// for the settings, in the status lines when a change cannot be saved), none
// is waited on, and nothing the user has is rewritten with empty values.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/PatchLibrarian.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/pipe_watchdog.h"

namespace {

namespace fs = std::filesystem;

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

class HonestFiles : public EditorFixture {
 protected:
  bool Logged(const std::string& text) const {
    const std::vector<std::string> lines = LogLines();
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }
  bool LoggedStartingWith(const std::string& text) const {
    for (const std::string& line : LogLines())
      if (line.rfind(text, 0) == 0) return true;
    return false;
  }
  std::string Lines() const {
    std::string all;
    for (const std::string& line : LogLines()) all += "  " + line + "\n";
    return all;
  }
  void ChangeSize(VivivI* plug, int size) {
    plug->GetParam(kUserInterfaceSize)->Set(size);
    plug->OnParamChange(kUserInterfaceSize);
    Tick();
  }
};

// ---- The settings file -------------------------------------------------------------

struct SettingsCase {
  const char* name;
  std::function<void(const fs::path& settings, const fs::path& data)> make;
  const char* fault;    // the log's words for it at start-up; empty: none
  const char* status;   // the status line after a size change
  const char* advice;   // the line below it
  bool isFile = false;  // a file that is read and rewritten
};
void PrintTo(const SettingsCase& c, std::ostream* out) { *out << c.name; }

const SettingsCase kSettingsCases[] = {
    {"Pipe", [](const fs::path& s, const fs::path&) { ASSERT_EQ(::mkfifo(s.c_str(), 0600), 0); },
     "is not a file (a pipe, device or socket)", "VivivI Editor UI.txt is not a file", "Settings not saved"},
    {"Folder", [](const fs::path& s, const fs::path&) { fs::create_directory(s); }, "is a folder, not a file",
     "VivivI Editor UI.txt is a folder", "Settings not saved"},
    {"LinkToNothing", [](const fs::path& s, const fs::path& d) { fs::create_symlink(d / "gone.txt", s); },
     "is a link to nothing", "VivivI Editor UI.txt links to nothing", "Settings not saved"},
    {"Missing", [](const fs::path&, const fs::path&) {}, "is missing", "VivivI Editor UI.txt MISSING!",
     "Contact support"},
    {"Empty", [](const fs::path& s, const fs::path&) { WriteBytes(s, ""); }, "is empty", "Window size LARGE",
     "Applies when the editor opens again", true},
};

class SettingsFiles : public HonestFiles, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsFiles, EachIsNamedForWhatItIsAndNothingIsWaitedOnOrEmptied) {
  const SettingsCase& c = GetParam();
  WriteLogFile();
  c.make(SettingsPath(), DataFolder());
  struct stat before {};
  const bool existed = ::lstat(SettingsPath().c_str(), &before) == 0;
  std::unique_ptr<PipeWatchdog> watchdog;
  if (existed && S_ISFIFO(before.st_mode)) watchdog = std::make_unique<PipeWatchdog>(SettingsPath().string());

  VivivI* plug = Open();
  EXPECT_EQ(inside(plug).guiScale, 1.0);
  EXPECT_EQ(inside(plug).colourScheme, 0);
  const std::string path = SettingsPath().string();
  const bool isFile = c.isFile;
  EXPECT_TRUE(Logged("SETTINGS: " + path + " " + c.fault + ": the default settings are used")) << Lines();

  ChangeSize(plug, 2);  // large
  EXPECT_EQ(DisplayText(kControlDisplayName), c.status);
  EXPECT_EQ(DisplayText(kControlDisplayValue), c.advice);
  if (!isFile) {
    EXPECT_TRUE(Logged("SETTINGS: " + path + " " + c.fault + ": the size change was not saved")) << Lines();
  }
  if (watchdog) {
    EXPECT_FALSE(watchdog->Fired()) << "the pipe was waited on";
  }

  // Whatever stood under the name stands there still; a file got every
  // setting in effect, none of them empty.
  struct stat after {};
  EXPECT_EQ(::lstat(SettingsPath().c_str(), &after) == 0, existed);
  if (existed) {
    EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
  }
  if (isFile) {
    EXPECT_EQ(ReadFile(SettingsPath()), "normal\nlarge\nyes\n\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SettingsFiles, ::testing::ValuesIn(kSettingsCases),
                         [](const ::testing::TestParamInfo<SettingsCase>& info) {
                           return std::string(info.param.name);
                         });

// Lines the user wrote keep what they hold; only an empty one gets the
// setting in effect.
TEST_F(HonestFiles, ASettingsRewriteKeepsTheUsersLinesAndFillsOnlyEmptyOnes) {
  const struct {
    const char* held;
    const char* written;
  } kCases[] = {
      {"black\n", "black\nlarge\nyes\n\n"},
      {"Black\nsmall\nno\n", "normal\nlarge\nno\n\n"},  // no colour scheme: dropped
      {"\n\nno\nfour\nfive", "normal\nlarge\nno\nfour\nfive"},
  };
  for (const auto& c : kCases) {
    WriteSettings(c.held);
    VivivI* plug = Open();
    ChangeSize(plug, 2);
    EXPECT_EQ(ReadFile(SettingsPath()), c.written) << c.held;
    Close();
  }
}

// ---- Bank files -------------------------------------------------------------------

// Reads as a user that is not root: a file without permissions is then
// unreadable for the editor too. Only this thread's file access changes;
// the folders and files it needs are opened up for it.
class ReadAsAnotherUser {
 public:
  explicit ReadAsAnotherUser(const std::vector<fs::path>& needed) : m_root(::geteuid() == 0) {
    if (!m_root) return;
    for (const fs::path& path : needed)
      fs::permissions(path, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all,
                      fs::perm_options::add);
    ::setfsgid(65534);
    ::setfsuid(65534);
  }
  ~ReadAsAnotherUser() {
    if (!m_root) return;
    ::setfsuid(0);
    ::setfsgid(0);
  }
  ReadAsAnotherUser(const ReadAsAnotherUser&) = delete;
  ReadAsAnotherUser& operator=(const ReadAsAnotherUser&) = delete;

 private:
  bool m_root;
};

using BankWriter = std::function<void(const std::string& name)>;

struct BankCase {
  const char* name;
  std::function<void(const fs::path& bank, const BankWriter& writeBank)> make;
  const char* line;  // the log's line of it after "PATCH LIBRARIAN: ", % standing for its path
};
void PrintTo(const BankCase& c, std::ostream* out) { *out << c.name; }

const BankCase kBankCases[] = {
    {"Unreadable",
     [](const fs::path& bank, const BankWriter& writeBank) {
       writeBank(bank.filename().string());
       fs::permissions(bank, fs::perms::none);
     },
     "could not read file %: Permission denied - it stays, no bank"},
    {"Pipe", [](const fs::path& bank, const BankWriter&) { ASSERT_EQ(::mkfifo(bank.c_str(), 0600), 0); },
     "skipped %: a pipe, not a bank file"},
    {"Folder", [](const fs::path& bank, const BankWriter&) { fs::create_directory(bank); },
     "skipped %: a folder, not a bank file (the files in it load as a folder's)"},
    {"LinkToADevice", [](const fs::path& bank, const BankWriter&) { fs::create_symlink("/dev/zero", bank); },
     "skipped %: a device, not a bank file"},
    {"Empty", [](const fs::path& bank, const BankWriter&) { WriteBytes(bank, ""); }, "skipped file %: empty"},
    {"LinkToNothing", [](const fs::path& bank, const BankWriter&) { fs::create_symlink("gone.syx", bank); },
     "skipped file %: a link to nothing"},
    {"NoSound", [](const fs::path& bank, const BankWriter&) { WriteBytes(bank, std::string(5000, '\x33')); },
     "no patch found in file % - it stays, no bank"},
};

class BankFiles : public HonestFiles, public ::testing::WithParamInterface<BankCase> {};

// The odd entry comes while the editor runs and the user refreshes the
// library (as after copying files into its folder).
TEST_P(BankFiles, EachIsSkippedWithALineThatSaysWhatItIsAndNoneIsWaitedOn) {
  const BankCase& c = GetParam();
  WriteLogFile();
  WriteBank("Good.syx");
  VivivI* plug = Open();
  ASSERT_NE(plug, nullptr);
  const fs::path bank = PatchesFolder() / "Odd.syx";
  c.make(bank, [this](const std::string& name) { WriteBank(name); });
  struct stat info {};
  ASSERT_EQ(::lstat(bank.c_str(), &info), 0);
  std::unique_ptr<PipeWatchdog> watchdog;
  if (S_ISFIFO(info.st_mode)) watchdog = std::make_unique<PipeWatchdog>(bank.string());

  const size_t before = LogLines().size();
  {
    const ReadAsAnotherUser reader(
        {DataFolder().parent_path(), DataFolder(), PatchesFolder(), LogPath(), PatchesFolder() / "Good.syx"});
    plug->OnParamChange(kRefreshFolders);
  }
  if (watchdog) {
    EXPECT_FALSE(watchdog->Fired()) << "the pipe was waited on";
  }
  std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), before);
  lines.erase(lines.begin(), lines.begin() + static_cast<long>(before));
  std::string all;
  for (const std::string& line : lines) all += "  " + line + "\n";
  const auto said = [&lines](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };

  std::string line = std::string("PATCH LIBRARIAN: ") + c.line;
  line.replace(line.find('%'), 1, bank.string());
  EXPECT_TRUE(said(line)) << all;
  // Nothing of it is said to have been loaded, and it gave no bank; the
  // good bank beside it loaded.
  EXPECT_FALSE(said("PATCH LIBRARIAN: loaded file " + bank.string())) << all;
  EXPECT_TRUE(said("PATCH LIBRARIAN: loaded file " + (PatchesFolder() / "Good.syx").string())) << all;
  std::vector<std::string> banks;
  for (const PatchFile* file : inside(plug).patchLibrarian->fileBanks) banks.push_back(file->fileName);
  EXPECT_EQ(banks, std::vector<std::string>({"Good.syx"}));
  // It stays as it was.
  struct stat after {};
  ASSERT_EQ(::lstat(bank.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & S_IFMT, info.st_mode & S_IFMT);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BankFiles, ::testing::ValuesIn(kBankCases),
                         [](const ::testing::TestParamInfo<BankCase>& info) {
                           return std::string(info.param.name);
                         });

// A bank file that ends inside a sound (a copy cut short) loads the whole
// sounds before the cut, and its line says that it is cut short; one that
// ends between two sounds is a smaller bank.
TEST_F(HonestFiles, ABankCutShortLoadsWithALineThatSaysSo) {
  constexpr int kRecord = 92;  // the bytes of each of WriteBank's sounds
  const struct {
    const char* why;
    int bytes;
    const char* line;  // after "PATCH LIBRARIAN: loaded file <path>"
  } kCases[] = {
      {"cut in half", 99 * kRecord / 2, ", cut short: it ends inside a sound after 49 whole sounds"},
      {"cut in a sound's header", 30 * kRecord + 3,
       ", cut short: it ends inside a sound after 30 whole sounds"},
      {"cut between two sounds", 49 * kRecord, ""},
      {"whole", 99 * kRecord, ""},
  };
  WriteLogFile();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    fs::remove_all(PatchesFolder());
    WriteBank("Cut.syx");
    const fs::path bank = PatchesFolder() / "Cut.syx";
    fs::resize_file(bank, static_cast<uintmax_t>(c.bytes));
    VivivI* plug = Open();  // the log starts anew
    ASSERT_NE(plug, nullptr);
    std::vector<std::string> said;
    const std::string loaded = "PATCH LIBRARIAN: loaded file " + bank.string();
    for (const std::string& line : LogLines())
      if (line.rfind(loaded, 0) == 0) said.push_back(line.substr(loaded.size()));
    EXPECT_EQ(said, std::vector<std::string>{c.line}) << Lines();
    ASSERT_EQ(inside(plug).patchLibrarian->fileBanks.size(), 1u);
    Close();
  }
}

// What saves cut short (the program killed) left in the data folder goes at
// start-up, each with a line: the settings file's temporaries and those of
// banks saved there. Anything else stays: a user's files, names that are
// not quite ours, and a temporary that a running save holds.
TEST_F(HonestFiles, WhatAnInterruptedSaveLeftInTheDataFolderGoesAtStartUp) {
  const struct {
    const char* name;
    bool removed;
  } kCases[] = {
      {".VivivI Editor UI.txt.saving-Ab12Cd", true},
      {".Edit.vrn.saving-x9Y8z7", true},
      {".VivivI Editor UI.txt.saving-held00", false},   // held below
      {".VivivI Editor UI.txt.saving-Ab12C", false},    // five characters
      {"VivivI Editor UI.txt.saving-Ab12Cd", false},    // not hidden
      {".VivivI Editor LOG.txt.saving-Ab12Cd", false},  // the log is never written so
      {".notes.txt.saving-Ab12Cd", false},
      {".VivivI Editor UI.txt.backup", false},
  };
  WriteLogFile();
  WriteSettings("black\nsmall\nno\n");
  for (const auto& c : kCases) WriteBytes(DataFolder() / c.name, "normal\nlarge\n");
  const int held = ::open((DataFolder() / ".VivivI Editor UI.txt.saving-held00").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);  // the editor opens the file anew: the lock holds it off
  ASSERT_NE(Open(), nullptr);
  ::close(held);
  for (const auto& c : kCases) {
    EXPECT_EQ(fs::exists(DataFolder() / c.name), !c.removed) << c.name;
    EXPECT_EQ(Logged("PATCH LIBRARIAN: removed the temporary file " + (DataFolder() / c.name).string() +
                     " of an unfinished save"),
              c.removed)
        << c.name << "\n"
        << Lines();
  }
  EXPECT_EQ(ReadFile(SettingsPath()), "black\nsmall\nno\n");
}

}  // namespace
