// Banks built in memory (categories, search results), the received patch in
// the selected slot, the reload, and saving the edited bank.
#include "tests/library/library_editor.h"

namespace {

// A library whose one file bank holds the given patches.
void addBank(PatchLibrarian& library, std::vector<LibrarianPatch> patches,
             const std::string& name = "b.vrn") {
  // Each call appends, so a second call (as in LongBankIsCutToNinetyNine) becomes bank index 1.
  // The library takes ownership of the bank through the unique_ptr.
  auto bank = std::make_unique<PatchFile>();
  bank->fileName = name;
  bank->patches = std::move(patches);
  library.fileBanks.push_back(std::move(bank));
}

// Builds count records numbered 0 to count-1, all with the same name and category number, so tests
// can sit on bank-size boundaries such as 99 and 100.
std::vector<LibrarianPatch> many(int count, const std::string& name, int category) {
  std::vector<LibrarianPatch> patches;
  for (int i = 0; i < count; ++i) patches.push_back(recordPatch(i, name, category));
  return patches;
}

// Lets a whole list of banks be compared, in order, with one expected vector of file names.
std::vector<std::string> fileNames(const std::vector<PatchFile*>& banks) {
  std::vector<std::string> names;
  for (const PatchFile* bank : banks) names.push_back(bank->fileName);
  return names;
}

}  // namespace

// ---- Category banks ----

TEST(CategoryBanks, BanksPerCategoryAndTheirTree) {
  PatchLibrarian library;
  std::vector<LibrarianPatch> patches = many(99, "Lead", 7);
  // 99 patches of category 7 and 100 of category 9 sit on either side of the 99-slot bank size.
  for (LibrarianPatch& p : many(100, "pad", 9)) patches.push_back(p);
  LibrarianPatch twoMessages = recordPatch(1, "Arp", 1);
  // A second message and a changed in-memory name let the test show which message the category
  // bank keeps and where its name comes from.
  twoMessages.messages.push_back({0xF0, 0xF7});
  twoMessages.name = "renamed in memory";
  patches.push_back(twoMessages);
  LibrarianPatch lowerCase = recordPatch(2, "Odd", 9);
  // Category text in lower case with a trailing space does not match "PAD ", so this patch goes
  // into no PAD bank. The 100 PAD patches still split into 99 and 1.
  lowerCase.category = "pad ";
  patches.push_back(lowerCase);
  // These three category-20 patches appear in no listed bank.
  for (LibrarianPatch& p : many(3, "Filler", 20)) patches.push_back(p);
  addBank(library, patches);
  library.createNewCategoryPatchFiles();

  // Each file name is the four-character folder name, a space and the bank number, so "ARP " gives
  // "ARP  1". Banks come in category order, and only banks that hold patches are listed.
  EXPECT_EQ(fileNames(library.categoryBanks),
            (std::vector<std::string>{"ARP  1", "LEAD 1", "PAD  1", "PAD  2"}));
  const PatchFile* arp = library.categoryBanks[0];
  ASSERT_EQ(arp->patches.size(), 1u);
  EXPECT_EQ(arp->patches[0].messages.size(), 1u) << "only the first message";
  EXPECT_EQ(arp->patches[0].name, "ARP           ") << "the name is re-read from the record";
  EXPECT_EQ(arp->folderName, "ARP ");
  EXPECT_EQ(arp->numberTag, 1);
  EXPECT_EQ(library.categoryBanks[3]->patches.size(), 1u) << "100 PAD patches: 99 and 1, not padded";

  ASSERT_EQ(library.categoryTree.size(), 20u) << "one entry per category, INIT excluded";
  // Index 6 is KEYS, which has no patches, yet the tree still holds a folder for it with one empty
  // bank.
  const FolderFiles* keys = library.categoryTree[6].get();
  EXPECT_EQ(keys->name, "KEYS 1");
  ASSERT_EQ(keys->subfolders.size(), 1u);
  EXPECT_EQ(keys->subfolders[0].name, "KEYS");
  ASSERT_EQ(keys->subfolders[0].banks.size(), 1u);
  EXPECT_TRUE(keys->subfolders[0].banks[0]->patches.empty()) << "an empty bank lives only in the tree";
  // 99 LEAD patches fill LEAD 1 exactly, yet the tree also holds an empty LEAD 2, which the bank
  // list above leaves out.
  const FolderFiles* lead = library.categoryTree[7].get();
  EXPECT_EQ(fileNames(lead->subfolders[0].banks), (std::vector<std::string>{"LEAD 1", "LEAD 2"}));
  EXPECT_EQ(library.categoryTree[5]->name, "FX   1");
}

// A patch whose category text names a category but whose record has become
// too short to rebuild still takes its slot: the bank it falls in holds one
// patch fewer and the banks split where they would have.
TEST(CategoryBanks, APatchThatCannotBeRebuiltKeepsItsSlot) {
  PatchLibrarian library;
  std::vector<LibrarianPatch> patches = many(100, "Bass", 3);
  // Cut to 40 bytes, the record is too short to rebuild, but its category text still places it.
  patches[5].messages.front().resize(40);
  addBank(library, patches);
  library.createNewCategoryPatchFiles();
  EXPECT_EQ(fileNames(library.categoryBanks), (std::vector<std::string>{"BASS 1", "BASS 2"}));
  // 99 slots minus the one patch that could not be rebuilt gives 98, and the 100th BASS patch
  // still starts BASS 2.
  EXPECT_EQ(library.categoryBanks[0]->patches.size(), 98u);
  EXPECT_EQ(library.categoryBanks[1]->patches.size(), 1u);
}

// ---- Search-result banks ----

TEST(SearchBanks, TermsAndBankBoundaries) {
  PatchLibrarian library;
  std::vector<LibrarianPatch> patches;
  // Only the in-memory name is searched. "PAD ONE", "BIG PAD" and "XPADX" contain PAD, and "BASS"
  // does not. "Pad" is left in mixed case below, so it misses.
  for (const char* name : {"PAD ONE", "BIG PAD", "XPADX", "BASS", "Pad"})
    patches.push_back(recordPatch(1, name, 9));
  // Three messages in all, so the result shows that only the first two are copied.
  patches[0].messages.push_back({0xF0, 1, 0xF7});
  patches[0].messages.push_back({0xF0, 2, 0xF7});
  patches[4].name = "Pad";  // as held in memory, not upper-cased
  addBank(library, patches);

  library.createNewSearchPatchFiles("PAD");
  ASSERT_EQ(fileNames(library.searchBanks), (std::vector<std::string>{"Search Results 1"}));
  const PatchFile* results = library.searchBanks[0];
  ASSERT_EQ(results->patches.size(), 3u);
  EXPECT_EQ(results->patches[0].messages.size(), 2u) << "the first two messages";
  EXPECT_EQ(results->folderName, "Patches");
  ASSERT_EQ(library.searchTree.size(), 1u);
  EXPECT_EQ(library.searchTree[0]->name, "Patches");
  // The tree's one folder holds the same bank pointers as searchBanks.
  EXPECT_EQ(library.searchTree[0]->banks, library.searchBanks.view());

  // A new search leaves none of the first search's results. No in-memory name contains "pad", so
  // the list ends up empty.
  library.createNewSearchPatchFiles("pad");
  EXPECT_TRUE(library.searchBanks.empty()) << "case matters";
}

TEST(SearchBanks, NinetyNineMatchesGiveAnEmptySecondBank) {
  // 99 matches fill the first bank exactly yet still give a second, empty bank, and 100 put the
  // last match into that second bank. Both counts must show two banks in the tree as well.
  for (int count : {99, 100}) {
    PatchLibrarian library;
    addBank(library, many(count, "Match", 3));
    library.createNewSearchPatchFiles("MATCH");
    ASSERT_EQ(library.searchBanks.size(), 2u) << count;
    EXPECT_EQ(library.searchBanks[0]->patches.size(), 99u);
    EXPECT_EQ(library.searchBanks[1]->patches.size(), static_cast<size_t>(count - 99));
    // In both cases the second bank's number tag is 1.
    EXPECT_EQ(library.searchBanks[1]->numberTag, 1);
    EXPECT_EQ(library.searchTree[0]->banks.size(), 2u);
  }
}

// ---- Received patch ----

class ReceivedPatch : public testing::Test {
 protected:
  // A single 40-patch bank at index 0, shorter than the 99-slot size, so storing into it shows the
  // padding.
  void SetUp() override { addBank(library, many(40, "Old", 3)); }
  PatchLibrarian library;
};

TEST_F(ReceivedPatch, StoredIntoTheSelectedSlotOfA99SlotBank) {
  LibrarianPatch received = recordPatch(7, "Received", 7);
  received.messages.push_back({0xF0, 0x3E, 0xF7});
  // upperBankIndex keeps its default, which points at the fixture's only bank.
  library.selectedUpperSlot = 12;
  library.setSysexDatatoSelectedSlot(&received);
  const PatchFile* bank = library.fileBanks[0];
  // Storing pads the 40-patch bank to 99 slots. Slots 40 to 98 are empty, with no messages and no
  // name, as the last check shows.
  ASSERT_EQ(bank->patches.size(), 99u);
  EXPECT_EQ(bank->patches[12].name, received.name);
  EXPECT_EQ(bank->patches[12].messages, received.messages) << "both messages";
  // The category text comes from the received record's category number 7, the number the category
  // test files under LEAD.
  EXPECT_EQ(bank->patches[12].category, "LEAD");
  EXPECT_EQ(bank->patches[11].name, "OLD           ");
  EXPECT_TRUE(bank->patches[40].messages.empty() && bank->patches[98].name.empty());
}

TEST_F(ReceivedPatch, NothingHappensWithoutABankOrSlot) {
  LibrarianPatch received = recordPatch(7, "Received", 7);
  // Bank 1 is past the one bank and -1 is before it; slot 99 is one past the last of 99 slots, and
  // -1 means no slot is selected. No case may change the bank, so it stays at 40 patches and is
  // never padded.
  const struct {
    const char* why;
    int32_t bank;
    int32_t slot;
  } kCases[] = {
      {"no slot selected", 0, -1},
      {"slot past the bank", 0, 99},
      {"bank index past the list", 1, 0},
      {"negative bank index", -1, 0},
  };
  for (const auto& c : kCases) {
    library.upperBankIndex = c.bank;
    library.selectedUpperSlot = c.slot;
    library.setSysexDatatoSelectedSlot(&received);
    EXPECT_EQ(library.fileBanks[0]->patches.size(), 40u) << c.why;
  }
}

TEST_F(ReceivedPatch, LongBankIsCutToNinetyNine) {
  // The second bank has 120 patches. With slot 0 selected by default, the received patch goes into
  // bank 1's first slot, and the bank is cut to 99 slots.
  addBank(library, many(120, "Long", 3), "long.vrn");
  library.upperBankIndex = 1;
  LibrarianPatch received = recordPatch(7, "Received", 7);
  library.setSysexDatatoSelectedSlot(&received);
  EXPECT_EQ(library.fileBanks[1]->patches.size(), 99u);
  EXPECT_EQ(library.fileBanks[1]->patches[0].name, received.name);
}

TEST_F(LibraryFolderTest, ReceivedPatchIsGoneAfterAReload) {
  std::vector<Bytes> records;
  // 99 records of category 9 on disk give one full bank, PAD category banks and a search that
  // finds them.
  for (int i = 0; i < 99; ++i) records.push_back(libraryRecord(i, "Pad " + std::to_string(i), 9, i));
  writeBytes(patches() / "bank.vrn", join(records));
  load();
  // The category bank names are kept so the test can check that the reload rebuilds the same list.
  const std::vector<std::string> categories = {library().categoryBanks[0]->fileName};
  library().createNewSearchPatchFiles("PAD");
  ASSERT_FALSE(library().searchBanks.empty());

  LibrarianPatch received = recordPatch(1, "Fresh", 3);
  library().selectedUpperSlot = 5;
  library().setSysexDatatoSelectedSlot(&received);
  EXPECT_EQ(library().fileBanks[0]->patches[5].name, received.name);

  // Discarding rereads the folder. The in-memory change at slot 5 is lost, the record on disk
  // gives back its name upper-cased and padded to 14, search banks and tree are cleared, and the
  // category banks are rebuilt.
  library().initBankFilesOnDiscard(patches().string());
  ASSERT_EQ(library().fileBanks.size(), 1u);
  EXPECT_EQ(library().fileBanks[0]->patches[5].name, "PAD 5         ");
  EXPECT_TRUE(library().searchBanks.empty() && library().searchTree.empty());
  EXPECT_EQ(std::vector<std::string>{library().categoryBanks[0]->fileName}, categories);
  EXPECT_EQ(library().fileTree.size(), 1u);
}

// ---- Saving ----

class SavingBanks : public LibraryFolderTest {
 protected:
  void SetUp() override {
    LibraryFolderTest::SetUp();
    std::vector<LibrarianPatch> patches;
    for (int i = 0; i < 120; ++i) {
      patches.push_back(recordPatch(i, "Saved " + std::to_string(i), 3));
      // Byte 5 is the program byte. Taking i % 99 keeps it within 0 to 98, so slot 98 carries 98,
      // which the MIDI save test compares.
      patches.back().messages[0][5] = static_cast<unsigned char>(i % 99);
    }
    addBank(library(), patches, "edited.vrn");
  }
};

TEST_F(SavingBanks, SaveAsRawImageRecordsTheChosenFile) {
  // The chosen file's folder must exist: the cancelled-save test shows that a missing folder makes
  // the write fail.
  std::filesystem::create_directories(m_dir / "Banks");
  // The panel returns this path as the chosen file and records the name, folder and extension it
  // was offered, for the checks below.
  editor->panel()->answer = (m_dir / "Banks" / "My Bank.vrn").string();
  EXPECT_TRUE(library().savePatchAs("proposed.vrn", "/start", false));
  EXPECT_EQ(editor->panel()->offeredName, "proposed.vrn");
  EXPECT_EQ(editor->panel()->offeredFolder, "/start");
  EXPECT_EQ(editor->panel()->offeredExtensions, "vrn");
  // The current folder is recorded as the bare folder name, and the file as its name without the
  // folder.
  EXPECT_EQ(inside(editor).patchLibrarian->currentBankFolderName, "Banks");
  EXPECT_EQ(inside(editor).patchLibrarian->currentBankFileName, "My Bank.vrn");
  const Bytes written = readBytes(m_dir / "Banks" / "My Bank.vrn");
  // 99 records of 92 bytes are written. The file holds the 120-patch bank's first 99 slots, while
  // the bank in memory keeps all 120.
  ASSERT_EQ(written.size(), 9108u);
  EXPECT_EQ(library().fileBanks[0]->patches.size(), 120u) << "the edited bank keeps every patch";
  // Other users must be able to read the written file.
  EXPECT_EQ((std::filesystem::status(m_dir / "Banks" / "My Bank.vrn").permissions() &
             std::filesystem::perms::others_read),
            std::filesystem::perms::others_read);
}

TEST_F(SavingBanks, SaveAsStandardMidiFile) {
  editor->panel()->answer = (m_dir / "bank.mid").string();
  // Passing true selects a Standard MIDI file. 14209 bytes is the 99-slot layout worked out in
  // file_formats_test.cpp.
  EXPECT_TRUE(library().savePatchAs("x.mid", "", true));
  EXPECT_EQ(editor->panel()->offeredExtensions, "mid");
  EXPECT_EQ(std::filesystem::file_size(m_dir / "bank.mid"), 14209u);
  PatchFile read;
  auto chunk = chunkOf(readBytes(m_dir / "bank.mid"));
  // Read back with program 1, the file gives 99 patches, and the last slot's record matches slot
  // 98 of the edited bank.
  library().loadFromChunk(chunk.get(), chunk->Size(), &read, 1);
  ASSERT_EQ(read.patches.size(), 99u);
  EXPECT_EQ(read.patches[98].messages[0], library().fileBanks[0]->patches[98].messages[0]);
}

TEST_F(SavingBanks, CancelledOrFailedSaveAsChangesNothing) {
  inside(editor).patchLibrarian->currentBankFileName = "before.vrn";
  // An empty answer is a cancelled dialog: nothing is written and the call returns false.
  editor->panel()->answer = "";
  EXPECT_FALSE(library().savePatchAs("x.vrn", "", false));
  // A path in a folder that does not exist makes the write fail, and the failure is logged as
  // "could not write file".
  editor->panel()->answer = (m_dir / "No Folder" / "x.vrn").string();
  EXPECT_FALSE(library().savePatchAs("x.vrn", "", false));
  EXPECT_EQ(inside(editor).patchLibrarian->currentBankFileName, "before.vrn");
  EXPECT_NE(logText().find("could not write file"), std::string::npos);
}

TEST_F(SavingBanks, OverwriteKeepsTheOldFileWhenTheWriteFails) {
  const std::filesystem::path target = m_dir / "current.vrn";
  writeBytes(target, Bytes{1, 2, 3});
  // The 3-byte file is replaced by the full 9108-byte raw image, and its name becomes the current
  // one.
  ASSERT_TRUE(library().saveEditedPatch(target.string(), "current.vrn"));
  EXPECT_EQ(std::filesystem::file_size(target), 9108u);
  EXPECT_EQ(inside(editor).patchLibrarian->currentBankFileName, "current.vrn");

  // A folder the temporary file cannot be made in: the old file stays.
  const Bytes before = readBytes(target);
  // The write fails before the earlier target is touched, so both the current name and
  // current.vrn's bytes stay as they were.
  EXPECT_FALSE(library().saveEditedPatch((m_dir / "missing" / "current.vrn").string(), "other.vrn"));
  EXPECT_EQ(inside(editor).patchLibrarian->currentBankFileName, "current.vrn");
  EXPECT_EQ(readBytes(target), before);
  // Temporary files would carry ".current.vrn" in their names, and none may remain after the
  // failed write.
  for (const auto& entry : std::filesystem::directory_iterator(m_dir))
    EXPECT_EQ(entry.path().filename().string().find(".current.vrn"), std::string::npos)
        << "no temporary left";
}

// "Save (Overwrite current bank)" of a bank opened from a raw SysEx file
// writes that file, as raw SysEx, and records its name: after a reload the
// library lists the edited bank once, under the name it had.
TEST_F(SavingBanks, BankOpenedFromSyxIsOverwrittenInItsOwnFile) {
  std::vector<Bytes> sounds;
  // Thirty plain dumps in one .syx file load as a single bank named old.syx, padded to 99 slots.
  for (int i = 0; i < 30; ++i) sounds.push_back(plainDump(i));
  writeBytes(patches() / "old.syx", join(sounds));
  library().initBankFilesOnDiscard(patches().string());
  ASSERT_EQ(bankNames(), std::vector<std::string>{"old.syx"});
  library().upperBankIndex = 0;
  // Replacing slot 3 in memory is the edit the overwrite must write out.
  library().fileBanks[0]->patches[3] = recordPatch(77, "Edited", 2);

  const std::filesystem::path file = patches() / "old.syx";
  // Saving to the .syx path writes raw SysEx: 99 records of 92 bytes, starting with F0 and ending
  // with F7. No .vrn file appears next to it.
  ASSERT_TRUE(library().saveEditedPatch(file.string(), "old.syx"));
  EXPECT_EQ(inside(editor).patchLibrarian->currentBankFileName, "old.syx");
  EXPECT_EQ(std::filesystem::file_size(file), 9108u) << "99 records of 92 bytes, raw";
  EXPECT_FALSE(std::filesystem::exists(patches() / "old.vrn"));
  const Bytes written = readBytes(file);
  EXPECT_EQ(written.front(), 0xF0);
  EXPECT_EQ(written.back(), 0xF7);

  // After the folder is reread there is still one bank, old.syx, and slot 3 holds the edited name
  // upper-cased and padded to 14.
  library().initBankFilesOnDiscard(patches().string());
  ASSERT_EQ(bankNames(), std::vector<std::string>{"old.syx"});
  EXPECT_EQ(library().fileBanks[0]->patches[3].name, "EDITED        ");

  // The same call with a .mid path writes a Standard MIDI file of the usual 14209 bytes, so the
  // extension chooses the format.
  ASSERT_TRUE(library().saveEditedPatch((m_dir / "song.mid").string(), "song.mid"));
  EXPECT_EQ(std::filesystem::file_size(m_dir / "song.mid"), 14209u);
}

TEST(SavingWithoutABank, SaversRefuse) {
  // A fresh editor has no bank to save. Neither saver writes, and savePatchAs does not even use
  // the panel.
  LibraryEditor editor;
  editor.panel()->answer = "/tmp/never-written.vrn";
  EXPECT_FALSE(inside(editor).patchLibrarian->savePatchAs("x", "", false));
  EXPECT_EQ(editor.panel()->actions, 0);
  EXPECT_FALSE(inside(editor).patchLibrarian->saveEditedPatch("/tmp/never-written.vrn", "x.vrn"));
}

// An outside reader of Standard MIDI files: Debian's python3-mido. Skipped
// where it is not installed. Each event carries its record's own F7 inside
// its data (the bank format keeps it), which the reader accepts clipped.
TEST_F(SavingBanks, StandardMidiFileReadsInAnOutsideReader) {
  // std::system returns non-zero when python3 or mido is missing, so the test is skipped rather
  // than failed.
  if (std::system("/usr/bin/python3 -c 'import mido' > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-mido missing";
  const std::filesystem::path file = m_dir / "outside.mid";
  ASSERT_TRUE(library().saveEditedPatch(file.string(), "outside.mid"));
  // The script expects a type 1 file at 480 ticks per beat with two tracks. Track 1 must hold 99
  // SysEx events, 500 ticks apart, each of 137 data bytes: the record's 90 bytes between F0 and
  // F7, its own F7 clipped to 127, and 46 zeros. The slot number sits at data[4], and the tempo is
  // 500000 microseconds per beat.
  const std::string script =
      "import mido, sys\n"
      "f = mido.MidiFile(sys.argv[1], clip=True)\n"
      "assert f.type == 1 and f.ticks_per_beat == 480 and len(f.tracks) == 2\n"
      "events = [m for m in f.tracks[1] if m.type == 'sysex']\n"
      "assert len(events) == 99, len(events)\n"
      "for slot, m in enumerate(events):\n"
      "    assert len(m.data) == 137 and m.data[:4] == (0x3E, 0x0B, 0x00, 0x01) and m.data[4] == slot\n"
      "    assert m.data[90] == 127 and m.data[91:] == (0,) * 46\n"
      "    assert m.time == (0 if slot == 0 else 500)\n"
      "tempo = [m for m in f.tracks[0] if m.type == 'set_tempo']\n"
      "assert tempo[0].tempo == 500000\n";
  writeFile(m_dir / "check.py", script);
  // Both paths are put in single quotes so that a path containing spaces stays one argument to the
  // shell.
  const std::string command =
      "/usr/bin/python3 '" + (m_dir / "check.py").string() + "' '" + file.string() + "'";
  // Any failed assert makes python exit with a non-zero status, which fails the test.
  EXPECT_EQ(std::system(command.c_str()), 0);
}
