// What a bank file held when the library read or wrote it (its size, time and
// digest), and how the file at its path compares now: a change of the same
// size within the same second is seen through the digest; a file only
// touched is not changed. The loader keeps each bank's state and the files
// it left out with why; Save records what it wrote.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "src/BankFileState.h"
#include "tests/library/library_editor.h"

namespace {

// A bank image of 99 library records whose sounds come from seed.
Bytes bankImage(int seed) {
  std::vector<Bytes> records;
  for (int slot = 0; slot < PatchFile::kSlots; ++slot)
    records.push_back(libraryRecord(seed + slot, "SLOT " + std::to_string(slot + 1), slot % 21, slot));
  return join(records);
}

timespec modifiedOf(const std::filesystem::path& file) {
  struct stat info {};
  EXPECT_EQ(::stat(file.c_str(), &info), 0);
  return info.st_mtim;
}

// Sets the file's time of last change.
void setModified(const std::filesystem::path& file, const timespec& when) {
  const timespec times[2] = {when, when};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

BankFileState stateOf(const std::filesystem::path& file) {
  const Bytes bytes = readBytes(file);
  return BankFileState::Of(bytes.data(), bytes.size(), modifiedOf(file));
}

std::string nameOf(BankFileChange change) {
  switch (change) {
    case BankFileChange::kUnchanged:
      return "unchanged";
    case BankFileChange::kChanged:
      return "changed";
    case BankFileChange::kGone:
      return "gone";
    case BankFileChange::kUnreadable:
      return "unreadable";
  }
  return "?";
}

}  // namespace

TEST_F(LibraryFolderTest, AFileComparesWithWhatItHeldWhenRead) {
  const std::filesystem::path file = patches() / "Bank.vrn";
  struct Case {
    const char* what;
    std::function<void()> change;  // what another program does to the file
    BankFileChange expected;
  };
  const Case cases[] = {
      {"left alone", [] {}, BankFileChange::kUnchanged},
      {"touched: only its time changed",
       [&] {
         setModified(file, timespec{modifiedOf(file).tv_sec + 60, 0});
       },
       BankFileChange::kUnchanged},
      {"copied over with the same bytes", [&] { writeBytes(file, bankImage(1)); },
       BankFileChange::kUnchanged},
      {"one slot saved by another editor, the same size in the same second",
       [&] {
         const timespec before = modifiedOf(file);
         Bytes bytes = readBytes(file);
         bytes[92 * 19 + 76] = 'F';  // slot 20's name
         writeBytes(file, bytes);
         setModified(file, before);
       },
       BankFileChange::kChanged},
      {"cut short", [&] { ASSERT_EQ(::truncate(file.c_str(), 92 * 50), 0); }, BankFileChange::kChanged},
      {"grown",
       [&] {
         writeBytes(file, join({bankImage(1), plainDump(3)}));
       },
       BankFileChange::kChanged},
      {"removed", [&] { std::filesystem::remove(file); }, BankFileChange::kGone},
      {"a folder in its place",
       [&] {
         std::filesystem::remove(file);
         std::filesystem::create_directory(file);
       },
       BankFileChange::kUnreadable},
      {"a pipe in its place (never waited on)",
       [&] {
         std::filesystem::remove(file);
         ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
       },
       BankFileChange::kUnreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(file);
    writeBytes(file, bankImage(1));
    const BankFileState read = stateOf(file);
    EXPECT_TRUE(read.known);
    EXPECT_EQ(read.size, 99 * 92);
    c.change();
    EXPECT_EQ(nameOf(CompareBankFile(read, file.string())), nameOf(c.expected));
  }
  // A bank that was read from no file: any file at its path is another's.
  std::filesystem::remove_all(file);
  writeBytes(file, bankImage(1));
  EXPECT_EQ(nameOf(CompareBankFile(BankFileState{}, file.string())), "changed");
}

// The loader keeps what each file held; Save records what it wrote, so that
// only a later change by another program is seen.
TEST_F(LibraryFolderTest, TheLoaderAndSaveKeepWhatTheFileHolds) {
  const std::filesystem::path file = patches() / "Bank.vrn";
  writeBytes(file, bankImage(1));
  load();
  ASSERT_EQ(library().fileBanks.size(), 1u);
  PatchFile& bank = *library().fileBanks[0];
  const BankFileState& kept = bank.fileState;
  EXPECT_EQ(kept.digest, stateOf(file).digest);
  EXPECT_EQ(kept.size, 99 * 92);
  EXPECT_EQ(kept.modified.tv_sec, modifiedOf(file).tv_sec);
  EXPECT_EQ(kept.modified.tv_nsec, modifiedOf(file).tv_nsec);
  EXPECT_EQ(nameOf(CompareBankFile(kept, file.string())), "unchanged");

  // The editor's own save is no change by another program.
  bank.patches[4] = recordPatch(77, "SAVED HERE", 3);
  library().upperBankIndex = 0;
  ASSERT_TRUE(library().saveEditedPatch(file.string(), "Bank.vrn"));
  EXPECT_EQ(nameOf(CompareBankFile(bank.fileState, file.string())), "unchanged");
  EXPECT_EQ(bank.fileState.digest, stateOf(file).digest);

  // Another program's save of the same size is.
  const timespec before = modifiedOf(file);
  Bytes bytes = readBytes(file);
  bytes[92 * 4 + 76] = 'X';
  writeBytes(file, bytes);
  setModified(file, before);
  EXPECT_EQ(nameOf(CompareBankFile(bank.fileState, file.string())), "changed");
}

// A file cut inside a sound is a bank of its whole sounds and initial
// sounds after them, and says how many whole ones it holds; saved, it is
// whole.
TEST_F(LibraryFolderTest, ABankCutInsideASoundKeepsItsWholeSounds) {
  const std::filesystem::path file = patches() / "Cut.vrn";
  Bytes bytes = bankImage(1);
  bytes.resize(92 * 54 + 40);  // inside the 55th record
  writeBytes(file, bytes);
  writeBytes(patches() / "Whole.vrn", bankImage(2));
  load();
  ASSERT_EQ(bankNames(), (std::vector<std::string>{"Cut.vrn", "Whole.vrn"}));
  PatchFile& cut = *library().fileBanks[0];
  EXPECT_EQ(cut.soundsBeforeCut, 54);
  EXPECT_EQ(library().fileBanks[1]->soundsBeforeCut, -1);
  ASSERT_EQ(cut.patches.size(), 99u);
  EXPECT_EQ(cut.patches[53].name, "SLOT 54       ");
  EXPECT_EQ(cut.patches[54].name, "SOUND       55") << "an initial sound";
  library().upperBankIndex = 0;
  ASSERT_TRUE(library().saveEditedPatch(file.string(), "Cut.vrn"));
  EXPECT_EQ(cut.soundsBeforeCut, -1);
  EXPECT_EQ(readBytes(file).size(), 99u * 92u);
}

// Every file of a bank's name the loader leaves out is listed with why, in
// load order; the status lines name how many, the first and why.
TEST_F(LibraryFolderTest, FilesLeftOutAreListedWithWhy) {
  writeBytes(patches() / "A Empty.syx", {});
  writeBytes(patches() / "B Small.syx", Bytes(100, 0x11));
  {
    Bytes random(3000);
    for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<unsigned char>((i * 37 + 11) % 0x3D);
    writeBytes(patches() / "C Random.syx", random);
  }
  writeBytes(patches() / "D Large.syx", {});
  ASSERT_EQ(::truncate((patches() / "D Large.syx").c_str(), 20 * 1024 * 1024), 0);
  ASSERT_EQ(::mkfifo((patches() / "E Pipe.syx").c_str(), 0600), 0);
  std::filesystem::create_symlink(patches() / "nowhere.syx", patches() / "F Gone.syx");
  std::filesystem::create_directory(patches() / "G Folder.syx");
  writeBytes(patches() / "H Other.txt", {});
  writeBytes(patches() / "I Never.vr2", {});
  writeBytes(patches() / "Good.vrn", bankImage(1));
  load();
  ASSERT_EQ(bankNames(), (std::vector<std::string>{"Good.vrn"}));
  std::vector<std::string> listed;
  for (const PatchLibrarian::LeftOutFile& file : library().leftOut)
    listed.push_back(file.path + ": " + file.why);
  const std::string root = patches().string() + "/";
  EXPECT_EQ(listed, (std::vector<std::string>{
                        root + "A Empty.syx: The file is empty",
                        root + "B Small.syx: 100 bytes: too small for a bank",
                        root + "C Random.syx: No Varno sound in it",
                        root + "D Large.syx: 20 MB: too large for a bank",
                        root + "E Pipe.syx: A pipe, not a file",
                        root + "F Gone.syx: A link to nothing",
                    }));
  EXPECT_EQ(library().leftOutLines(), (std::array<std::string, 3>{"6 bank files left out: see the log",
                                                                  "A Empty.syx", "The file is empty"}));

  // The next load lists only what it leaves out.
  for (const char* name :
       {"A Empty.syx", "B Small.syx", "C Random.syx", "D Large.syx", "E Pipe.syx", "F Gone.syx"})
    std::filesystem::remove(patches() / name);
  writeBytes(patches() / "Z Small.vrn", Bytes(9, 0));
  library().initBankFilesOnDiscard(patches().string());
  EXPECT_EQ(library().leftOutLines(), (std::array<std::string, 3>{"1 bank file left out", "Z Small.vrn",
                                                                  "9 bytes: too small for a bank"}));
}
