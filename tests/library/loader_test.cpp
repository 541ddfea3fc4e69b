// Loading the library folder: the file filter, the folder tree, splitting
// and converting files, moving sources away, and the one rescan.
#include <sys/resource.h>

#include "tests/library/library_editor.h"

namespace {

// A raw file of count plain dumps (76 bytes each).
Bytes dumps(int count, int seed = 0) {
  // Sound k of the result carries data byte (seed + k) & 0x7F at offset 6, and 30 sounds make 2280
  // bytes.
  std::vector<Bytes> parts;
  for (int i = 0; i < count; ++i) parts.push_back(plainDump(seed + i));
  return join(parts);
}

// A second-generation message of 139 bytes named name, category BASS.
Bytes secondGenerationSound(const std::string& name) {
  Bytes m = secondGenerationMessage(139);
  std::string padded = name;
  padded.resize(14, ' ');
  // The name fills bytes 120 to 133 and the category fills byte 134, all before the closing F7 at
  // byte 138.
  std::copy(padded.begin(), padded.end(), m.begin() + 120);
  m[134] = 3;
  return m;
}

Bytes padTo(Bytes bytes, size_t size) {
  // Zeros appended after the dump change only the file size, which is the value the filter test
  // varies.
  bytes.resize(size, 0x00);
  return bytes;
}

}  // namespace

// Checks which files are taken. A 2200-byte file is too small while a 2201-byte file passes, the
// extension is matched without regard to case, txt is ignored, and a vr2 file is left fully alone
// even with 150 sounds.
TEST_F(LibraryFolderTest, FileFilterBySizeAndExtension) {
  writeBytes(patches() / "small.syx", padTo(plainDump(1), 2200));
  writeBytes(patches() / "exact.syx", padTo(plainDump(2), 2201));
  writeBytes(patches() / "UPPER.SYX", dumps(30));
  writeBytes(patches() / "notes.txt", dumps(30));
  writeBytes(patches() / "newer.vr2", dumps(150));
  writeBytes(patches() / "song.mid", dumps(30));
  load();
  // The expected names are in byte order, so capitals come first.
  EXPECT_EQ(bankNames(), (std::vector<std::string>{"UPPER.SYX", "exact.syx", "song.mid"}));
  // Each bank holds 99 slots, even the one read from a single sound.
  for (const PatchFile* bank : library().fileBanks) EXPECT_EQ(bank->patches.size(), 99u);
  EXPECT_TRUE(std::filesystem::exists(patches() / "newer.vr2")) << "vr2 is never moved";
  EXPECT_EQ(readBytes(patches() / "newer.vr2"), dumps(150)) << "nor written";
  EXPECT_EQ(logText().find("newer.vr2"), std::string::npos) << "nor logged";
  // No file here needed splitting or converting, so the move folder is never created.
  EXPECT_FALSE(std::filesystem::exists(converted()));
}

TEST_F(LibraryFolderTest, FolderTreeOfNestedFolders) {
  writeBytes(patches() / "root.syx", dumps(30));
  writeBytes(patches() / "A" / "a.syx", dumps(30));
  writeBytes(patches() / "A" / "X" / "x.syx", dumps(30));
  writeBytes(patches() / "A" / "Y" / "y.syx", dumps(30));
  writeBytes(patches() / "A" / "X" / "Deep" / "deep.syx", dumps(30));
  load();
  EXPECT_EQ(bankNames(), (std::vector<std::string>{"a.syx", "x.syx", "deep.syx", "y.syx", "root.syx"}))
      << "folders in path order, the root last";
  const FolderTree& tree = library().fileTree;
  // The three top entries are an unnamed one for A and X, a second unnamed one for Y with its own
  // copy of A, and one named Patches for the root's bank.
  ASSERT_EQ(tree.size(), 3u) << "deep.syx is loaded but has no place in the tree";
  // A's own bank and X share the first unnamed entry.
  EXPECT_EQ(tree[0]->name, "");
  ASSERT_EQ(tree[0]->subfolders.size(), 1u);
  EXPECT_EQ(tree[0]->subfolders[0].name, "A");
  ASSERT_EQ(tree[0]->subfolders[0].banks.size(), 1u);
  EXPECT_EQ(tree[0]->subfolders[0].banks[0]->fileName, "a.syx");
  ASSERT_EQ(tree[0]->subfolders[0].subfolders.size(), 1u);
  EXPECT_EQ(tree[0]->subfolders[0].subfolders[0].name, "X");
  EXPECT_EQ(tree[0]->subfolders[0].subfolders[0].banks[0]->fileName, "x.syx");
  // Y gets an unnamed entry with a second A of its own.
  EXPECT_EQ(tree[1]->name, "");
  EXPECT_EQ(tree[1]->subfolders[0].name, "A");
  EXPECT_EQ(tree[1]->subfolders[0].subfolders[0].name, "Y");
  EXPECT_EQ(tree[2]->name, "Patches");
  ASSERT_EQ(tree[2]->banks.size(), 1u);
  EXPECT_EQ(tree[2]->banks[0]->fileName, "root.syx");

  // Index 1 is x.syx, by the list order checked above; its folderLevels run from Patches down to
  // X.
  const PatchFile* x = library().fileBanks[1];
  EXPECT_EQ(x->folderName, "X");
  EXPECT_EQ(x->folderLevels, (std::vector<std::string>{"Patches", "A", "X"}));
  EXPECT_EQ(x->folderPath, (patches() / "A" / "X").string());
}

// 150 sounds exceed one bank. The first written piece takes sounds 1 to 99, the second takes
// sounds 100 to 150 plus 48 fillers, and the source moves to Converted Banks.
TEST_F(LibraryFolderTest, LargeFileIsSplitIntoBanksAndMoved) {
  const Bytes source = dumps(150, 3);
  writeBytes(patches() / "Big Bank.syx", source);
  load();
  EXPECT_EQ(bankNames(), (std::vector<std::string>{"Big Bank Singles 1.vrn", "Big Bank Singles 2.vrn"}));
  EXPECT_FALSE(std::filesystem::exists(patches() / "Big Bank.syx"));
  EXPECT_EQ(readBytes(converted() / "Big Bank.syx"), source) << "the source is kept whole";
  // 99 records of 92 bytes each.
  EXPECT_EQ(std::filesystem::file_size(patches() / "Big Bank Singles 1.vrn"), 9108u);
  const PatchFile* second = library().fileBanks[1];
  ASSERT_EQ(second->patches.size(), 99u);
  // Sound 100 was built with seed 3 + 99 = 102, so its data byte 6 is 102.
  EXPECT_EQ(second->patches[0].messages[0][6], (3 + 99) & 0x7F) << "sound 100 opens the second bank";
  // Only 51 sounds remained for the second piece, so slot 52 is a filler named by its slot number
  // padded to 14 characters.
  EXPECT_EQ(second->patches[51].name, "SOUND       52") << "fillers numbered by their slot";
  const std::string log = logText();
  EXPECT_NE(log.find("moved file Big Bank.syx because it is not Varno 1 standard formatted!"),
            std::string::npos);
  // find and rfind agree only when the text occurs at most once.
  EXPECT_EQ(log.find("FOLDER RESCAN INITIATED BY PATCH LIBRARIAN"),
            log.rfind("FOLDER RESCAN INITIATED BY PATCH LIBRARIAN"))
      << "one rescan";
}

// Each case pairs a sound count with the banks it gives. Up to 99 sounds the file stays as it is;
// 100 and 198 give two pieces; 250 gives three, 99 + 99 + 52.
TEST_F(LibraryFolderTest, SplitBoundaries) {
  const struct {
    int sounds;
    std::vector<std::string> banks;
  } kCases[] = {
      {99, {"b.syx"}},
      {100, {"b Singles 1.vrn", "b Singles 2.vrn"}},
      {198, {"b Singles 1.vrn", "b Singles 2.vrn"}},
      {250, {"b Singles 1.vrn", "b Singles 2.vrn", "b Singles 3.vrn"}},
  };
  for (const auto& c : kCases) {
    std::filesystem::remove_all(patches());
    std::filesystem::remove_all(converted());
    writeBytes(patches() / "b.syx", dumps(c.sounds));
    // A fresh editor for each case keeps the previous case's banks out of the list; writeBytes has
    // already recreated the removed Patches folder.
    editor = std::make_unique<LibraryEditor>();
    inside(editor).dataFolder = m_dir.string() + "/";
    load();
    EXPECT_EQ(bankNames(), c.banks) << c.sounds;
  }
}

// A vrn file of second-generation sounds is rewritten under its own name:
// the source is moved away first, so the written bank never replaces it.
TEST_F(LibraryFolderTest, ConvertedBankReplacesItsSourceSafely) {
  std::vector<Bytes> sounds;
  // The sounds are named Old 0 to Old 59.
  for (int i = 0; i < 60; ++i) sounds.push_back(secondGenerationSound("Old " + std::to_string(i)));
  const Bytes source = join(sounds);
  writeBytes(patches() / "Old.vrn", source);
  load();
  EXPECT_EQ(bankNames(), (std::vector<std::string>{"Old.vrn"}));
  EXPECT_EQ(readBytes(converted() / "Old.vrn"), source);
  const Bytes written = readBytes(patches() / "Old.vrn");
  // The rewritten bank is 99 records of 92 bytes: 60 converted sounds and 39 fillers.
  EXPECT_EQ(written.size(), 9108u);
  const PatchFile* bank = library().fileBanks[0];
  EXPECT_EQ(bank->patches[0].name, "OLD 0         ");
  // The converted record carries model byte 0x0B where the source had 0x16.
  EXPECT_EQ(bank->patches[0].messages[0][2], 0x0B);
  // Slot 61 is the first filler after the 60 converted sounds.
  EXPECT_EQ(bank->patches[60].name, "SOUND       61");

  // Loading again changes nothing: the converted bank needs no rewriting.
  library().initBankFilesOnDiscard(patches().string());
  EXPECT_EQ(bankNames(), (std::vector<std::string>{"Old.vrn"}));
  EXPECT_EQ(readBytes(patches() / "Old.vrn"), written);
}

TEST_F(LibraryFolderTest, SplitFileOfConvertedSoundsKeepsEveryPiece) {
  std::vector<Bytes> sounds;
  // 120 sounds split into pieces of 99 and 21.
  for (int i = 0; i < 120; ++i) sounds.push_back(secondGenerationSound("New " + std::to_string(i)));
  writeBytes(patches() / "Mixed.syx", join(sounds));
  load();
  EXPECT_EQ(bankNames(), (std::vector<std::string>{"Mixed Singles 1.vrn", "Mixed Singles 2.vrn"}));
  // Index 20 of the second piece is sound 99 + 20 = 119.
  EXPECT_EQ(library().fileBanks[1]->patches[20].name, "NEW 119       ");
}

TEST_F(LibraryFolderTest, MovedFileNeverReplacesAnEarlierOne) {
  // A file of the same name already waits in Converted Banks.
  writeBytes(converted() / "Big.syx", Bytes{1, 2, 3});
  writeBytes(patches() / "Big.syx", dumps(120));
  load();
  EXPECT_EQ(readBytes(converted() / "Big.syx"), (Bytes{1, 2, 3}));
  // The source is moved under the first free name, Big 2.syx.
  EXPECT_EQ(readBytes(converted() / "Big 2.syx"), dumps(120));
}

TEST_F(LibraryFolderTest, FailedMoveIsLoggedAndSkipped) {
  // "Converted Banks" cannot be created: a file stands in its place.
  writeBytes(converted(), Bytes{1});
  // Big.syx holds 120 sounds and so must be moved before it is split; fine.syx shows that the load
  // goes on after the failed move.
  writeBytes(patches() / "Big.syx", dumps(120));
  writeBytes(patches() / "fine.syx", dumps(30));
  load();
  EXPECT_EQ(bankNames(), (std::vector<std::string>{"fine.syx"})) << logText();
  EXPECT_EQ(readBytes(patches() / "Big.syx"), dumps(120)) << "the source stays untouched";
  EXPECT_FALSE(std::filesystem::exists(patches() / "Big Singles 1.vrn")) << "nothing written beside it";
  EXPECT_NE(logText().find("could not move file Big.syx"), std::string::npos);
}

TEST_F(LibraryFolderTest, UnreadableEntriesAreSkipped) {
  writeBytes(patches() / "fine.syx", dumps(30));
  std::filesystem::create_directories(patches() / "folder.syx");  // a folder with a bank's name
  std::filesystem::create_symlink(patches() / "missing.syx", patches() / "dangling.syx");
  // Loop leads back to Patches itself, yet fine.syx must be listed once.
  std::filesystem::create_directory_symlink(patches(), patches() / "Loop");
  load();
  EXPECT_EQ(bankNames(), (std::vector<std::string>{"fine.syx"})) << logText();
}

// Folders reached through links are loaded like any other, under the
// link's name; a link leading back to a folder above it is not followed.
TEST_F(LibraryFolderTest, LinkedFoldersAreLoadedAndLoopsAreCaught) {
  writeBytes(m_dir / "Elsewhere" / "shared.syx", dumps(30));
  std::filesystem::create_directory_symlink(m_dir / "Elsewhere", patches() / "Shared");
  writeBytes(patches() / "A" / "a.syx", dumps(30));
  // Up leads to the library folder above A and is skipped with a log line.
  std::filesystem::create_directory_symlink(patches(), patches() / "A" / "Up");
  // Resolved from inside A, "../A" is A itself, and a.syx is still expected only once.
  std::filesystem::create_directory_symlink("../A", patches() / "A" / "Again");
  load();
  EXPECT_EQ(bankNames(), (std::vector<std::string>{"a.syx", "shared.syx"})) << logText();
  ASSERT_EQ(library().fileBanks.size(), 2u);
  // The linked folder is named by the link, Shared, and not by its target, Elsewhere.
  EXPECT_EQ(library().fileBanks[1]->folderLevels, (std::vector<std::string>{"Patches", "Shared"}));
  EXPECT_NE(logText().find("skipped folder " + (patches() / "A" / "Up").string()), std::string::npos);
}

// A file above the limit is refused unread, with a log line, and stays
// where it is; memory does not grow with it. The large file is sparse, so
// it costs no disk space; read, it would cost its whole size in memory.
TEST_F(LibraryFolderTest, OversizedFilesAreRefusedUnreadWithALogLine) {
  writeBytes(patches() / "fine.syx", dumps(30));
  Bytes atLimit = dumps(40, 7);
  // A file of exactly the limit is still read and loaded.
  atLimit.resize(static_cast<size_t>(kMaximumPatchFileSize), 0x00);
  writeBytes(patches() / "limit.syx", atLimit);
  const std::filesystem::path huge = patches() / "huge.syx";
  writeBytes(huge, dumps(30));
  // 256 << 20 is 268435456 bytes.
  constexpr uintmax_t kHugeSize = 256u << 20;
  std::filesystem::resize_file(huge, kHugeSize);

  // getrusage reports the peak resident size, which only rises, so the difference measures what
  // the load adds above the earlier peak.
  const auto peakKilobytes = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
  };
  const long before = peakKilobytes();
  load();
  const long grown = peakKilobytes() - before;

  EXPECT_EQ(bankNames(), (std::vector<std::string>{"fine.syx", "limit.syx"}));
  // 32 * 1024 kilobytes is 32 MiB, well below the 256 MiB a full read would need.
  EXPECT_LT(grown, 32 * 1024) << "peak memory grew by " << grown << " KB";
  EXPECT_EQ(std::filesystem::file_size(huge), kHugeSize) << "the file stays";
  EXPECT_NE(logText().find("skipped file " + huge.string()), std::string::npos);
}

TEST_F(LibraryFolderTest, MissingRootIsLogged) {
  // The loader is called directly with a folder that does not exist.
  library().loadPatchesFromFilesystem((m_dir / "Nowhere").string());
  EXPECT_TRUE(library().fileBanks.empty());
  EXPECT_TRUE(library().categoryTree.empty()) << "no category banks either";
  EXPECT_NE(logText().find("PLUGIN IS NOT ABLE TO FIND PATCHES FOLDER..."), std::string::npos);
}

TEST_F(LibraryFolderTest, FileWithoutPatchesStaysAndGivesNoBank) {
  // The 3000 bytes pass the size filter, yet the reader finds no patch in them.
  writeBytes(patches() / "junk.syx", Bytes(3000, 0x3E));
  load();
  EXPECT_TRUE(library().fileBanks.empty());
  // Having given no bank, the file is neither moved nor removed.
  EXPECT_TRUE(std::filesystem::exists(patches() / "junk.syx"));
}
