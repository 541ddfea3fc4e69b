// The edited bank's unsaved changes in the real editor: what reads the
// library again from disk (Refresh Folders, a project closed and reopened)
// keeps them, marked unsaved, on the bank they belong to; DISCARD EDIT gives
// back that bank as its file holds it, both columns staying on their banks.
// A project written before edits were kept in it still opens, and a kept
// block cut short keeps the rest of the project.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "KIT/IModule/IModuleStructs.h"
#include "KIT/IModule/IParam.h"
#include "src/LibrarianPatch.h"
#include "src/PatchLibrarian.h"
#include "src/VivivIChangeSteps.h"
#include "tests/editor/editor_fixture.h"

namespace {

constexpr int kEditedSlot = 3, kCopiedSlot = 7;

class LibrarianKeepTest : public EditorFixture {
 protected:
  // Three banks; the editor edits "B.vrn" and shows "C.vrn" below; slot 3
  // of B takes slot 7 of A, as a drag copy does, and is marked unsaved.
  VivivI* OpenWithAnEdit() {
    WriteBank("A.vrn", 99, 1);
    WriteBank("B.vrn", 99, 2);
    WriteBank("C.vrn", 99, 3);
    VivivI* plug = Open();
    EXPECT_EQ(inside(plug).patchLibrarian->fileBanks.size(), 3u);
    ParamChangeSteps::selectBank(*plug, true, Index(plug, "B.vrn"));
    ParamChangeSteps::selectBank(*plug, false, Index(plug, "C.vrn"));
    PatchLibrarian& library = *inside(plug).patchLibrarian;
    library.fileBanks[static_cast<size_t>(Index(plug, "B.vrn"))]->patches[kEditedSlot] =
        library.fileBanks[static_cast<size_t>(Index(plug, "A.vrn"))]->patches[kCopiedSlot];
    plug->SetLibrarianStatusUnsaved(true);
    return plug;
  }

  static int Index(VivivI* plug, const std::string& file) {
    const std::vector<PatchFile*>& banks = inside(plug).patchLibrarian->fileBanks;
    for (size_t i = 0; i < banks.size(); ++i)
      if (banks[i]->fileName == file) return static_cast<int>(i);
    return -1;
  }
  static const PatchFile& Bank(VivivI* plug, bool upper) {
    const PatchLibrarian& library = *inside(plug).patchLibrarian;
    return *library.fileBanks[static_cast<size_t>(upper ? library.upperBankIndex : library.lowerBankIndex)];
  }
  // A slot's name without the blanks that fill it to 14 characters.
  static std::string SlotName(VivivI* plug, bool upper, int slot) {
    std::string name = Bank(plug, upper).patches[static_cast<size_t>(slot)].name;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
  }
  static std::vector<uint8_t> Save(VivivI* plug) {
    ByteChunk chunk;
    EXPECT_TRUE(Store(plug, &chunk));
    return std::vector<uint8_t>(chunk.GetData(), chunk.GetData() + chunk.Size());
  }
  // Reads the first size bytes of a chunk into the editor; its answer.
  static int Load(VivivI* plug, const std::vector<uint8_t>& bytes, size_t size) {
    ByteChunk chunk;
    chunk.PutBytes(bytes.data(), static_cast<int>(size));
    return Recall(plug, &chunk);
  }
};

TEST_F(LibrarianKeepTest, UnsavedEditsOutliveARescanAndAProjectReopenedOnTheirBank) {
  struct Case {
    const char* name;
    // Does the action and gives the editor that then shows the library.
    std::function<VivivI*(VivivI*)> action;
  };
  const Case cases[] = {
      {"Refresh Folders",
       [](VivivI* plug) {
         plug->OnParamChange(kRefreshFolders);
         return plug;
       }},
      {"project reopened",
       [this](VivivI* plug) {
         const std::vector<uint8_t> project = Save(plug);
         Close();
         VivivI* fresh = Open();
         EXPECT_EQ(Load(fresh, project, project.size()), static_cast<int>(project.size()));
         return fresh;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VivivI* plug = OpenWithAnEdit();
    const std::string copied = SlotName(plug, true, kEditedSlot);
    const std::string onDisk = ReadFile(PatchesFolder() / "B.vrn");
    plug = c.action(plug);
    EXPECT_EQ(Bank(plug, true).fileName, "B.vrn");
    EXPECT_EQ(SlotName(plug, true, kEditedSlot), copied) << "the edit was dropped";
    EXPECT_EQ(SlotName(plug, true, kEditedSlot + 1), "P2 4") << "a slot not edited changed";
    EXPECT_EQ(Value(kBankEditUnsaved), 1.0) << "the kept edit is not marked unsaved";
    EXPECT_STREQ(plug->GetParam(kPatchSelectionListUpper)
                     ->GetDisplayText(plug->GetParam(kPatchSelectionListUpper)->Int()),
                 "B.vrn");
    EXPECT_EQ(ReadFile(PatchesFolder() / "B.vrn"), onDisk) << "the file was written";
    Close();
  }
}

TEST_F(LibrarianKeepTest, DiscardGivesBackTheEditedBankAsSavedAndLeavesBothColumnsOnTheirBanks) {
  VivivI* plug = OpenWithAnEdit();
  ASSERT_EQ(SlotName(plug, true, kEditedSlot), "P1 7");
  plug->GetParam(kDiscardBankData)->Set(1.0);
  plug->OnParamChange(kDiscardBankData);
  EXPECT_EQ(Bank(plug, true).fileName, "B.vrn");
  EXPECT_EQ(Bank(plug, false).fileName, "C.vrn");
  EXPECT_EQ(SlotName(plug, true, kEditedSlot), "P2 3") << "the bank is not as its file holds it";
  EXPECT_EQ(Value(kBankEditUnsaved), 0.0);
  Tick();
  EXPECT_EQ(DisplayText(kControlDisplayName), "Changes discarded");
  EXPECT_EQ(DisplayText(kControlDisplayValue), "B.vrn as saved");
}

TEST_F(LibrarianKeepTest, DiscardOfABankWhoseFileIsGoneOpensTheFirstBankAndSaysSo) {
  VivivI* plug = OpenWithAnEdit();
  std::filesystem::remove(PatchesFolder() / "B.vrn");
  plug->GetParam(kDiscardBankData)->Set(1.0);
  plug->OnParamChange(kDiscardBankData);
  EXPECT_EQ(Bank(plug, true).fileName, inside(plug).patchLibrarian->fileBanks.front()->fileName);
  EXPECT_EQ(Bank(plug, false).fileName, "C.vrn");
  Tick();
  EXPECT_EQ(DisplayText(kControlDisplayValue), "B.vrn");
  EXPECT_EQ(DisplayText(kControlDisplayCC), "No longer in the library");
}

TEST_F(LibrarianKeepTest, EditsOfABankWhoseFileWentAwayStayABankThatSaveWritesBack) {
  VivivI* plug = OpenWithAnEdit();
  const std::string copied = SlotName(plug, true, kEditedSlot);
  std::filesystem::remove(PatchesFolder() / "B.vrn");
  plug->OnParamChange(kRefreshFolders);
  EXPECT_EQ(Bank(plug, true).fileName, "B.vrn");
  EXPECT_EQ(SlotName(plug, true, kEditedSlot), copied);
  EXPECT_EQ(Value(kBankEditUnsaved), 1.0);
  const PatchFile& bank = Bank(plug, true);
  ASSERT_TRUE(
      inside(plug).patchLibrarian->saveEditedPatch(bank.folderPath + "/" + bank.fileName, bank.fileName));
  EXPECT_EQ(ReadFile(PatchesFolder() / "B.vrn").size(), 99u * 92u);
}

// A project written before edits were kept (nothing behind the parameters),
// and projects whose kept block was cut anywhere: each leaves the bank as
// its file holds it and DISCARD EDIT off. Bytes too few to name a block
// read up to the parameters' end, where an older reader stops as well; a
// block cut after its name fails the read, which stops short of the state.
// (The view behind the kept block, a block of its own, is left out of the
// cut projects.)
TEST_F(LibrarianKeepTest, AProjectWithoutOrWithACutBlockOpensWithTheBankAsSaved) {
  VivivI* plug = OpenWithAnEdit();
  const std::vector<uint8_t> withEdits = Save(plug);
  plug->GetParam(kDiscardBankData)->Set(1.0);
  plug->OnParamChange(kDiscardBankData);
  const std::vector<uint8_t> without = Save(plug);
  ASSERT_LT(without.size(), withEdits.size()) << "the edits are not in the project";
  // Where a block's tag (a 4-byte length, then its text) starts; the end
  // when there is none.
  const auto blockAt = [](const std::vector<uint8_t>& bytes, const std::string& tag) {
    const auto at = std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end());
    return at == bytes.end() ? bytes.size() : static_cast<size_t>(at - bytes.begin()) - 4;
  };
  const size_t paramsEnd = blockAt(without, "VivivI view 1");
  const size_t keptEnd = blockAt(withEdits, "VivivI view 1");
  ASSERT_LT(paramsEnd, keptEnd);
  Close();

  const struct {
    size_t size;
    int read;
  } kCuts[] = {{paramsEnd, static_cast<int>(paramsEnd)},
               {paramsEnd + 2, static_cast<int>(paramsEnd)},
               {paramsEnd + 30, -1},
               {keptEnd - 1, -1}};
  for (const auto& cut : kCuts) {
    SCOPED_TRACE(cut.size);
    VivivI* fresh = Open();
    EXPECT_EQ(Load(fresh, withEdits, cut.size), cut.read);
    EXPECT_EQ(Value(kBankEditUnsaved), 0.0) << "DISCARD EDIT lit without edits";
    for (const PatchFile* bank : inside(fresh).patchLibrarian->fileBanks) {
      if (bank->fileName == "B.vrn") {
        EXPECT_EQ(bank->patches[kEditedSlot].name.substr(0, 5), "P2 3 ");
      }
    }
    Close();
  }
}

// A kept block whose bank image holds no sound (a damaged one, as a fuzzed
// project held) fails the read: taken as a bank of nothing, it was written
// back as a block that its reading then skipped, and that read still
// counted as whole. What the editor writes after it reads back to its end.
TEST_F(LibrarianKeepTest, AKeptBlockOfNoSoundFailsTheReadAndWhatTheEditorWritesReadsBackWhole) {
  VivivI* plug = OpenWithAnEdit();
  const std::vector<uint8_t> withEdits = Save(plug);
  Close();
  // The block: its tag, three names, the number of levels and the levels,
  // then the image's size and the image; the view follows.
  const auto int32At = [&withEdits](size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | withEdits[at + static_cast<size_t>(i)];
    return static_cast<int32_t>(value);
  };
  const std::string tag = "VivivI unsaved bank 1";
  size_t at = static_cast<size_t>(std::search(withEdits.begin(), withEdits.end(), tag.begin(), tag.end()) -
                                  withEdits.begin()) -
              4;
  ASSERT_LT(at, withEdits.size()) << "no kept block";
  for (int text = 0; text < 4; ++text) at += 4 + static_cast<size_t>(int32At(at));
  const int32_t levels = int32At(at);
  at += 4;
  for (int32_t level = 0; level < levels; ++level) at += 4 + static_cast<size_t>(int32At(at));
  const size_t imageSize = static_cast<size_t>(int32At(at));
  std::vector<uint8_t> damaged(withEdits.begin(), withEdits.begin() + static_cast<std::ptrdiff_t>(at));
  const std::vector<uint8_t> noSound = {40, 0, 0, 0};  // 40 bytes of no record
  damaged.insert(damaged.end(), noSound.begin(), noSound.end());
  damaged.insert(damaged.end(), 40, 0x00);
  damaged.insert(damaged.end(), withEdits.begin() + static_cast<std::ptrdiff_t>(at + 4 + imageSize),
                 withEdits.end());

  VivivI* fresh = Open();
  EXPECT_EQ(Load(fresh, damaged, damaged.size()), -1) << "a read that stopped short counted as whole";
  EXPECT_EQ(Value(kBankEditUnsaved), 0.0) << "DISCARD EDIT lit without edits";
  const std::vector<uint8_t> written = Save(fresh);
  Close();
  VivivI* again = Open();
  EXPECT_EQ(Load(again, written, written.size()), static_cast<int>(written.size()));
  Close();
}

}  // namespace
