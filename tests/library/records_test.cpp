// Patch records, categories, the folder-tree entries, the bank lists and the
// snapshot block.
#include "src/BankList.h"
#include "src/FolderFiles.h"
#include "src/MIDIMessageSysEx.h"
#include "src/PatchLibrarianRecords.h"
#include "src/PatchManager.h"
#include "tests/library/library_editor.h"

TEST(PatchRecords, CategoryCodeOfEveryByte) {
  const struct {
    int byte;
    const char* code;
  } kCases[] = {
      {0, "NONE"},  {1, "ARP "},  {5, "FX  "},    {9, "PAD "},    {19, "EXFX"},
      {20, "INIT"}, {21, "INIT"}, {0x7F, "INIT"}, {0xFF, "INIT"},
  };
  for (const auto& c : kCases) {
    LibrarianPatch patch;
    patch.messages.push_back(libraryRecord(1, "X", 0));
    // Index 90 is the byte parseCategory reads; every case past 19 expects "INIT", so values out
    // of the named range all fall to that one code.
    patch.messages[0][90] = static_cast<unsigned char>(c.byte);
    patch.parseCategory();
    EXPECT_EQ(patch.category, c.code) << "byte " << c.byte;
  }
}

// Every byte value at every name position: a to z upper-cased, the rest,
// bytes above 0x7F among them, as they are.
TEST(PatchRecords, NameOfEveryByteAtEveryPosition) {
  for (int position = 0; position < VarnoSysEx::kNameLength; ++position)
    for (int byte = 0; byte < 256; ++byte) {
      // Filling the record with 'q' makes every other name position read back as 'Q', so each pass
      // also checks that the neighbours are upper-cased and the changed byte does not spill into
      // them.
      PatchSysexMessage record(VarnoSysEx::kLibraryRecordSize, 'q');
      record[static_cast<size_t>(VarnoSysEx::kNameByte + position)] = static_cast<unsigned char>(byte);
      std::string expected(static_cast<size_t>(VarnoSysEx::kNameLength), 'Q');
      expected[static_cast<size_t>(position)] =
          static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte);
      ASSERT_EQ(recordPatchName(record), expected) << "byte " << byte << " at " << position;
    }
}

TEST(PatchRecords, PatchWithoutCategoryByteKeepsItsCategory) {
  LibrarianPatch none;
  none.parseCategory();
  EXPECT_EQ(none.category, "");
  LibrarianPatch shortMessage;
  // Ninety bytes end just before index 90, so there is no category byte and the category keeps its
  // empty value, as it does with no message at all.
  shortMessage.messages.push_back(Bytes(90, 0x01));
  shortMessage.parseCategory();
  EXPECT_EQ(shortMessage.category, "");
}

TEST(PatchRecords, CopiedPatchSharesNoStorage) {
  LibrarianPatch source = recordPatch(3, "Bass", 3);
  LibrarianPatch copy(source);
  // XOR with 0x7F changes every byte value, so the inequality can only fail if the copy shares the
  // source's storage.
  copy.messages[0][10] ^= 0x7F;
  EXPECT_NE(copy.messages[0][10], source.messages[0][10]);
  PatchFile bank;
  bank.patches.push_back(source);
  bank.secondFlag = 7;
  bank.folderName = "A";
  bank.numberTag = 4;
  // The clone copies the patches deeply but not the bank's own fields: flag 7, folder "A" and tag
  // 4 come back as 1, "" and 0.
  std::unique_ptr<PatchFile> clone(bank.clone());
  clone->patches[0].messages[0][11] ^= 0x7F;
  EXPECT_NE(clone->patches[0].messages[0][11], bank.patches[0].messages[0][11]);
  EXPECT_EQ(clone->secondFlag, 1);
  EXPECT_EQ(clone->folderName, "");
  EXPECT_EQ(clone->numberTag, 0);
}

TEST(PatchRecords, RawAndMidiSaveOfAPatch) {
  LibrarianPatch patch;
  patch.messages = {{0xF0, 1, 2, 0xF7}, {0xF0, 3, 0xF7}};
  const struct {
    bool smf;
    int slot;
    Bytes expected;
  } kCases[] = {
      {false, 5, {0xF0, 1, 2, 0xF7, 0xF0, 3, 0xF7}},
      {true, 0, {1, 2, 0xF7, 3, 0xF7}},
      {true, 1, {0x83, 0x74, 0xF0, 0x81, 0x0A, 1, 2, 0xF7, 0x83, 0x74, 0xF0, 0x81, 0x0A, 3, 0xF7}},
  };
  // A raw save writes the messages back to back whatever the slot. A MIDI-file save drops each
  // leading 0xF0, and with a nonzero slot it puts the same five bytes before each message body.
  for (const auto& c : kCases) {
    ByteChunk chunk;
    patch.save(&chunk, c.smf, c.slot);
    EXPECT_EQ(bytesOf(chunk), c.expected) << "smf " << c.smf << " slot " << c.slot;
  }
  ByteChunk empty;
  // A patch with no messages writes nothing, even as a MIDI file with a slot.
  LibrarianPatch().save(&empty, true, 3);
  EXPECT_EQ(empty.Size(), 0);
}

TEST(PatchRecords, DestroyingFolderEntriesLeavesTheBanks) {
  PatchLibrarian library;
  PatchFile* bank = library.fileBanks.push_back(std::make_unique<PatchFile>());
  bank->fileName = "kept.vrn";
  for (FolderTree* tree : {&library.fileTree, &library.categoryTree, &library.searchTree})
    tree->emplace_back(std::make_unique<FolderFiles>())->banks.push_back(bank);
  // Argument 1 leaves all three trees in place: their sizes still add up to one entry each.
  library.clearDataStructures(1);
  EXPECT_EQ(library.fileTree.size() + library.categoryTree.size() + library.searchTree.size(), 3u);
  // Arguments 0, 2 and 3 together empty the trees, yet the bank they pointed at survives in
  // fileBanks with its name, so the trees never own their banks.
  for (int tree : {0, 2, 3}) library.clearDataStructures(tree);
  EXPECT_TRUE(library.fileTree.empty() && library.categoryTree.empty() && library.searchTree.empty());
  ASSERT_EQ(library.fileBanks.size(), 1u);
  EXPECT_EQ(library.fileBanks[0]->fileName, "kept.vrn");
}

// A bank list owns its banks: a list moved from is left empty (so no bank is
// deleted twice), a list assigned over lets its own banks go, and the plain
// view the readers take follows every change. Leaks show under the sanitizer.
TEST(PatchRecords, BankListsHandTheirBanksOverWhole) {
  BankList list;
  PatchFile* first = list.push_back(std::make_unique<PatchFile>());
  PatchFile* second = list.push_back(std::make_unique<PatchFile>());
  EXPECT_EQ(list.view(), (std::vector<PatchFile*>{first, second}));

  // Moving hands over the pointers in their order and leaves the source and its view empty, so no
  // bank has two owners.
  BankList taken = std::move(list);
  EXPECT_TRUE(list.empty() && list.view().empty());
  EXPECT_EQ(taken.view(), (std::vector<PatchFile*>{first, second}));

  BankList other;
  other.push_back(std::make_unique<PatchFile>());
  // Move-assignment replaces the bank that other held with the two taken ones; operator[] then
  // yields the same raw pointer push_back returned.
  other = std::move(taken);
  EXPECT_TRUE(taken.empty());
  EXPECT_EQ(other.view(), (std::vector<PatchFile*>{first, second}));
  EXPECT_EQ(other[1], second);

  other.clear();
  EXPECT_TRUE(other.empty() && other.view().empty());
}

TEST(PatchRecords, RemoveCharsFromString) {
  std::string text = "/Ba\\nks/";
  // Every character in the set is removed wherever it stands, inside the text too; an empty set
  // leaves the string unchanged.
  removeCharsFromString(text, "/\\");
  EXPECT_EQ(text, "Banks");
  std::string same = "/Banks";
  removeCharsFromString(same, "");
  EXPECT_EQ(same, "/Banks");
}

// A name as the lines give it: the padding and the runs of blanks inside go.
TEST(PatchRecords, NameInWords) {
  const struct {
    const char* name;
    const char* words;
  } kCases[] = {
      {"SOUND       50", "SOUND 50"},
      {"NIGHT DRIVE   ", "NIGHT DRIVE"},
      {"  LEAD", "LEAD"},
      {"              ", ""},
      {"", ""},
      {"A B", "A B"},
  };
  for (const auto& c : kCases) EXPECT_EQ(nameInWords(c.name), c.words) << '"' << c.name << '"';
}

// ---- Snapshot block ----

TEST(SnapshotBlock, NewManagerWritesTheSeventyTwoByteBlock) {
  PatchManager manager;
  EXPECT_EQ(manager.snapshot.GetSize(), 0);
  ByteChunk chunk;
  manager.saveAllToChunk(&chunk);
  // The header is two big-endian ones and a big-endian snapshot length of 0. Each of the five
  // names is a little-endian length 8 followed by "- INIT -", so 12 + 5 × 12 = 72 bytes.
  Bytes expected = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0};
  for (int i = 0; i < 5; ++i) {
    expected.insert(expected.end(), {8, 0, 0, 0});
    const std::string init = "- INIT -";
    expected.insert(expected.end(), init.begin(), init.end());
  }
  EXPECT_EQ(bytesOf(chunk), expected);
}

TEST(SnapshotBlock, RoundTripPadsShortNamesAndKeepsLongOnes) {
  PatchManager manager;
  manager.snapshot.Resize(3);
  uint8_t* snapshot = static_cast<uint8_t*>(manager.snapshot.Get());
  snapshot[0] = 0;
  snapshot[1] = 0xAB;
  snapshot[2] = 0;
  // The first three names come back in fixed 14-character slots: short ones are zero-padded and 20
  // 'n' are cut to 14. The last two keep their own length, and the embedded NUL ends name 4 when
  // it is written.
  manager.names = {"Bass", std::string(20, 'n'), "", std::string(20, 'p'), std::string("Cat\0egory", 9)};
  ByteChunk chunk;
  chunk.PutInt32(77);  // something in front of the block
  manager.saveAllToChunk(&chunk);

  PatchManager read;
  // Reading starts at byte 4, past the int32 put in front, and the result is the position just
  // after the block, which here is the chunk's end.
  EXPECT_EQ(read.loadAllFromChunk(&chunk, 4), chunk.Size());
  EXPECT_EQ(Bytes(static_cast<uint8_t*>(read.snapshot.Get()), static_cast<uint8_t*>(read.snapshot.Get()) + 3),
            (Bytes{0, 0xAB, 0}));
  EXPECT_EQ(read.names[0], std::string("Bass") + std::string(10, '\0'));
  EXPECT_EQ(read.names[1], std::string(14, 'n'));
  EXPECT_EQ(read.names[2], std::string(14, '\0'));
  EXPECT_EQ(read.names[3], std::string(20, 'p'));
  EXPECT_EQ(read.names[4], "Cat") << "written only up to its zero character";

  // Names padded with zeros are written up to the zeros: the same block again.
  ByteChunk again;
  again.PutInt32(77);
  read.names[1] = "nnnnnnnnnnnnnn";
  read.saveAllToChunk(&again);
  PatchManager third;
  EXPECT_EQ(third.loadAllFromChunk(&again, 4), again.Size());
  EXPECT_EQ(third.names, read.names);
}

// Every damaged block is refused: the result is -1 and nothing is read or
// allocated beyond the chunk.
TEST(SnapshotBlock, DamagedBlocksAreRefused) {
  // The same layout as the written block: two big-endian ones, then the snapshot length as
  // big-endian bytes. header(0x80000000u) is negative once read as a signed int32.
  auto header = [](uint32_t length) {
    return Bytes{0,
                 0,
                 0,
                 1,
                 0,
                 0,
                 0,
                 1,
                 static_cast<unsigned char>(length >> 24),
                 static_cast<unsigned char>(length >> 16),
                 static_cast<unsigned char>(length >> 8),
                 static_cast<unsigned char>(length)};
  };
  // A name field is a little-endian int32 length followed by the raw text; the length need not
  // match the text, which lets the cases forge overruns.
  auto name = [](int32_t length, const std::string& text) {
    Bytes b = {static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
               static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24)};
    b.insert(b.end(), text.begin(), text.end());
    return b;
  };
  const struct {
    const char* why;
    Bytes block;
    int position;
    int namesRead;
  } kCases[] = {
      {"fewer than 12 bytes", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, 0, 0},
      {"negative position", header(0), -4, 0},
      {"negative snapshot length", join({header(0x80000000u), name(0, "")}), 0, 0},
      {"snapshot longer than the chunk", join({header(0x7FFFFFF0u), Bytes(64, 1)}), 0, 0},
      {"snapshot one byte too long", join({header(5), Bytes(4, 1)}), 0, 0},
      {"name runs past the end", join({header(0), name(5, "abcd")}), 0, 0},
      {"negative name length", join({header(0), name(3, "abc"), name(-2, "")}), 0, 1},
      {"only two names", join({header(0), name(1, "a"), name(1, "b")}), 0, 2},
  };
  // namesRead counts the names read before the damage. Every name from there on must keep the
  // manager's defaults: 14 zero characters for the first three and an empty string for the last
  // two. The snapshot must stay empty in every case.
  for (const auto& c : kCases) {
    PatchManager manager;
    auto chunk = chunkOf(c.block);
    EXPECT_EQ(manager.loadAllFromChunk(chunk.get(), c.position), -1) << c.why;
    EXPECT_EQ(manager.snapshot.GetSize(), 0) << c.why;
    for (int i = c.namesRead; i < 5; ++i)
      EXPECT_EQ(manager.names[i], i < 3 ? std::string(14, '\0') : std::string())
          << c.why << " name " << i + 1;
  }
}

TEST(SnapshotBlock, InitTakesTheOwnersShortState) {
  LibraryEditor editor;
  // A value away from its default, so that the captured state is not simply the editor's initial
  // one.
  editor.GetParam(kFilterCutoff)->Set(77);
  ByteChunk state;
  ASSERT_TRUE(editor.SerializeState2(&state, false));
  // init must store exactly the bytes SerializeState2 produced, with the same length and content.
  inside(editor).patchManager->init();
  ASSERT_EQ(inside(editor).patchManager->snapshot.GetSize(), state.Size());
  const uint8_t* snapshot = static_cast<const uint8_t*>(inside(editor).patchManager->snapshot.Get());
  EXPECT_EQ(Bytes(snapshot, snapshot + state.Size()), bytesOf(state));
}
