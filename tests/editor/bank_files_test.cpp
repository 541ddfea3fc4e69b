// The edited bank's file changed by another program (another editor's save,
// a file manager's copy) in the real editor with its headless window: Save,
// Save As over it and EDITED BANK's Yes ask first, with three answers that
// each do what their words say; a bank chosen with no unsaved changes is
// read from its file as it is now; a bank cut inside a sound says so when
// chosen.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "KIT/IModule/IModuleStructs.h"
#include "KIT/IModule/IParam.h"
#include "platform/window/WindowPanels.h"
#include "src/LibrarianPatch.h"
#include "src/PatchLibrarian.h"
#include "src/VivivIChangeSteps.h"
#include "tests/editor/librarian_menus_fixture.h"

namespace {

constexpr int kEditedSlot = 4, kTheirSlot = 19;
const char* const kBank = "My Bank.vrn";

// A bank file's record names, each trimmed.
std::vector<std::string> NamesIn(const std::string& bytes) {
  std::vector<std::string> names;
  for (size_t at = 0; at + 92 <= bytes.size(); at += 92) {
    std::string name = bytes.substr(at + 76, 14);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    names.push_back(name);
  }
  return names;
}

// One alert as the musician saw it.
struct Asked {
  std::string title, message;
  std::vector<std::string> buttons;
};

class BankFilesTest : public LibrarianMenusTest {
 protected:
  void TearDown() override {
    WmApplication::Shared().modalHook = nullptr;
    LibrarianMenusTest::TearDown();
  }
  std::filesystem::path BankPath() const { return PatchesFolder() / kBank; }
  PatchFile& Edited() { return *Library().fileBanks.at(static_cast<size_t>(Library().upperBankIndex)); }
  BankEditPopupMenu* Main() { return Menu<BankEditPopupMenu>(kMenuBankEdit); }
  int Unsaved() const { return static_cast<int>(Value(kBankEditUnsaved)); }
  std::vector<std::string> Lines() const {
    return {DisplayText(kControlDisplayName), DisplayText(kControlDisplayValue),
            DisplayText(kControlDisplayCC)};
  }

  // The editor on My Bank.vrn with slot 5 renamed, unsaved.
  void OpenWithAnEdit() {
    WriteBank("A.vrn", 99, 1);
    WriteBank(kBank, 99, 2);
    OpenWithWindow();
    ParamChangeSteps::selectBank(*m_plug, true, FileBankIndex(kBank));
    LibrarianPatch renamed = Edited().patches[kEditedSlot];
    renamed.name = "MINE          ";
    std::copy(renamed.name.begin(), renamed.name.end(), renamed.messages[0].begin() + 76);
    Edited().patches[kEditedSlot] = renamed;
    m_plug->SetLibrarianStatusUnsaved(true);
  }

  // Another program saves slot 20 of the bank as "FROM SECOND": the same
  // size, and the same time of last change, so only the bytes tell.
  void AnotherProgramSaves(std::string name = "FROM SECOND") {
    struct stat before {};
    ASSERT_EQ(::stat(BankPath().c_str(), &before), 0);
    std::string bytes = ReadFile(BankPath());
    name.resize(14, ' ');
    bytes.replace(kTheirSlot * 92 + 76, 14, name);
    WriteFile(BankPath(), bytes);
    const timespec times[2] = {before.st_mtim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, BankPath().c_str(), times, 0), 0);
  }

  // Alerts are answered by the button of that text (a missing one fails
  // the test and cancels) and noted; a save panel takes saveName.
  void Answer(std::function<std::string(const Asked&)> answer) {
    WmApplication::Shared().modalHook = [this, answer](WmWindow* window) {
      if (auto* alert = dynamic_cast<WmAlert*>(window)) {
        asked.push_back({alert->title, alert->message(), alert->buttons()});
        const std::string text = answer(asked.back());
        const std::vector<std::string>& buttons = alert->buttons();
        const auto at = std::find(buttons.begin(), buttons.end(), text);
        if (at == buttons.end()) {
          ADD_FAILURE() << "no button \"" << text << "\" in \"" << alert->message() << "\"";
          WmApplication::Shared().AbortModal();
          return;
        }
        alert->Press(static_cast<int>(at - buttons.begin()));
      } else if (auto* panel = dynamic_cast<WmFilePanel*>(window)) {
        panel->nameText = saveName;
        if (!panel->Confirm()) panel->Cancel();
      } else {
        WmApplication::Shared().AbortModal();
      }
    };
  }

  std::vector<Asked> asked;
  std::string saveName;
};

const char* const kQuestion = "Bank File Changed";
const std::vector<std::string> kAnswers = {"Cancel", "Take the File's", "Write Mine Over It"};

TEST_F(BankFilesTest, SaveOverAFileAnotherProgramChangedAsksAndEachAnswerDoesWhatItSays) {
  const struct {
    const char* answer;
    const char* slot5OnDisk;   // after the answer
    const char* slot20OnDisk;  // "FROM SECOND" is the other program's
    const char* slot5Shown;
    int unsaved;
    std::vector<std::string> lines;
  } kCases[] = {
      {"Cancel",
       "P2 4",
       "FROM SECOND",
       "MINE",
       1,
       {"Bank not saved: its file changed", kBank, "Your changes are still unsaved"}},
      {"Take the File's",
       "P2 4",
       "FROM SECOND",
       "P2 4",
       0,
       {"Bank read again from its file", kBank, "Your unsaved changes were discarded"}},
      {"Write Mine Over It",
       "MINE",
       "P2 19",
       "MINE",
       0,
       {"Bank saved", std::string("Patches/") + kBank, "Patches"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.answer);
    OpenWithAnEdit();
    AnotherProgramSaves();
    asked.clear();
    Answer([&c](const Asked&) { return std::string(c.answer); });
    ASSERT_TRUE(Main()->RunItem({"Save (Overwrite current bank)"}));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, kQuestion);
    EXPECT_EQ(asked[0].buttons, kAnswers);
    EXPECT_NE(asked[0].message.find(std::string("\"") + kBank + "\" was changed on disk"), std::string::npos)
        << asked[0].message;
    const std::vector<std::string> onDisk = NamesIn(ReadFile(BankPath()));
    ASSERT_EQ(onDisk.size(), 99u);
    EXPECT_EQ(onDisk[kEditedSlot], c.slot5OnDisk);
    EXPECT_EQ(onDisk[kTheirSlot], c.slot20OnDisk);
    std::string shown = Edited().patches[kEditedSlot].name;
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    EXPECT_EQ(Edited().fileName, kBank);
    EXPECT_EQ(shown, c.slot5Shown);
    EXPECT_EQ(Unsaved(), c.unsaved);
    EXPECT_EQ(Lines(), c.lines);
    // Kept or taken, the editor knows the file as it is now: Save asks no more.
    if (c.unsaved == 0) {
      ASSERT_TRUE(Main()->RunItem({"Save (Overwrite current bank)"}));
      EXPECT_EQ(asked.size(), 1u) << "asked again about the editor's own file";
    }
    Close();
    std::filesystem::remove_all(PatchesFolder());
  }
}

TEST_F(BankFilesTest, OnlyAChangeByAnotherProgramIsAsked) {
  OpenWithAnEdit();
  Answer([](const Asked&) { return std::string("Cancel"); });
  // Touched only, and copied over with its own bytes: no change.
  const std::string bytes = ReadFile(BankPath());
  WriteFile(BankPath(), bytes);
  ASSERT_TRUE(Main()->RunItem({"Save (Overwrite current bank)"}));
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(NamesIn(ReadFile(BankPath()))[kEditedSlot], "MINE");
  // The edits go on; saved again, the file is the editor's own.
  Edited().patches[kTheirSlot].name = "AGAIN         ";
  m_plug->SetLibrarianStatusUnsaved(true);
  ASSERT_TRUE(Main()->RunItem({"Save (Overwrite current bank)"}));
  EXPECT_TRUE(asked.empty());
  // A file gone is written again without a word.
  std::filesystem::remove(BankPath());
  ASSERT_TRUE(Main()->RunItem({"Save (Overwrite current bank)"}));
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(NamesIn(ReadFile(BankPath())).size(), 99u);
}

// Save As onto the bank's own file asks as Save does; onto another file it
// asks only what the panel asks.
TEST_F(BankFilesTest, SaveAsOverTheChangedFileAsks) {
  OpenWithAnEdit();
  AnotherProgramSaves();
  saveName = kBank;
  Answer([](const Asked& a) { return std::string(a.title == kQuestion ? "Cancel" : "Replace"); });
  ASSERT_TRUE(Main()->RunItem({"Save As...", "VivivI Format (*.vrn)"}));
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].title, kQuestion);
  EXPECT_EQ(NamesIn(ReadFile(BankPath()))[kTheirSlot], "FROM SECOND") << "Cancel wrote the bank";
  EXPECT_EQ(Unsaved(), 1);

  asked.clear();
  saveName = "Elsewhere.vrn";
  ASSERT_TRUE(Main()->RunItem({"Save As...", "VivivI Format (*.vrn)"}));
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(NamesIn(ReadFile(PatchesFolder() / "Elsewhere.vrn"))[kEditedSlot], "MINE");
  EXPECT_EQ(NamesIn(ReadFile(BankPath()))[kTheirSlot], "FROM SECOND");
}

// EDITED BANK's Yes saves: over a changed file it asks first, and taking the
// file's lets the edits go so that the other bank is chosen.
TEST_F(BankFilesTest, EditedBanksYesAsksAboutTheChangedFileToo) {
  OpenWithAnEdit();
  AnotherProgramSaves();
  Answer([](const Asked& a) { return std::string(a.title == kQuestion ? "Take the File's" : "Yes"); });
  EXPECT_TRUE(SettleUnsavedBankEdits(&inside(m_plug).librarianParts));
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].title, kQuestion);
  EXPECT_EQ(Unsaved(), 0);
  EXPECT_EQ(NamesIn(ReadFile(BankPath()))[kTheirSlot], "FROM SECOND");
}

// A project closed with unsaved edits and opened again keeps what the file
// held when the edits began: a change another program made meanwhile is
// still asked about. A project without that block opens with its edits.
TEST_F(BankFilesTest, AReopenedProjectStillSeesAChangeMadeWhileItWasClosed) {
  OpenWithAnEdit();
  ByteChunk project;
  ASSERT_TRUE(Store(m_plug, &project));
  Close();
  AnotherProgramSaves();
  OpenWithWindow();
  ASSERT_EQ(Recall(m_plug, &project), project.Size());
  ASSERT_EQ(Unsaved(), 1);
  EXPECT_EQ(Edited().fileName, kBank);
  Answer([](const Asked&) { return std::string("Cancel"); });
  ASSERT_TRUE(Main()->RunItem({"Save (Overwrite current bank)"}));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, kQuestion);
  EXPECT_EQ(NamesIn(ReadFile(BankPath()))[kTheirSlot], "FROM SECOND");

  // The project as an editor without the block wrote it: the edits come back.
  const std::string tag = "VivivI unsaved bank file 1";
  const uint8_t* bytes = project.GetData();
  const auto at = std::search(bytes, bytes + project.Size(), tag.begin(), tag.end());
  ASSERT_NE(at, bytes + project.Size());
  ByteChunk older;
  older.PutBytes(bytes, static_cast<int>(at - bytes) - 4);  // up to the block's length word
  Close();
  OpenWithWindow();
  EXPECT_EQ(Recall(m_plug, &older), older.Size());
  EXPECT_EQ(Unsaved(), 1);
  EXPECT_EQ(Edited().patches[kEditedSlot].name, "MINE          ");
}

// Without a window to ask in nothing is written over the changed file.
TEST_F(BankFilesTest, WithoutAWindowTheChangedFileIsNotWritten) {
  WriteBank(kBank, 99, 2);
  Open();
  ParamChangeSteps::selectBank(*Plug(), true, 0);
  inside(Plug()).patchLibrarian->fileBanks[0]->patches[kEditedSlot].name = "MINE          ";
  Plug()->SetLibrarianStatusUnsaved(true);
  AnotherProgramSaves();
  const std::string theirs = ReadFile(BankPath());
  EXPECT_FALSE(SaveEditedBankOverItsFile(&inside(Plug()).librarianParts));
  EXPECT_EQ(ReadFile(BankPath()), theirs);
  EXPECT_EQ(Unsaved(), 1);
}

// A bank chosen with no unsaved changes shows its file as it is now, in
// either list; the menus follow (the changed bank is found again by name).
TEST_F(BankFilesTest, ABankChosenIsReadFromItsFileAsItIsNow) {
  WriteBank("A.vrn", 99, 1);
  WriteBank(kBank, 99, 2);
  OpenWithWindow();
  for (const bool upper : {true, false}) {
    SCOPED_TRACE(upper ? "edited bank" : "source bank");
    const std::string theirs = upper ? "FROM SECOND" : "FROM THIRD";
    AnotherProgramSaves(theirs);
    WriteBank("New.vrn", 99, 3);  // a bank put beside it meanwhile
    Choose({kBank});
    Menu<BankMenuControl>(upper ? kMenuLeftPatch : kMenuRightPatch)->OnMouseDown(0, 0, nullptr);
    const int index = upper ? Library().upperBankIndex : Library().lowerBankIndex;
    ASSERT_EQ(index, FileBankIndex(kBank));
    EXPECT_EQ(
        Library().fileBanks[static_cast<size_t>(index)]->patches[kTheirSlot].name.substr(0, theirs.size()),
        theirs);
    EXPECT_GE(FileBankIndex("New.vrn"), 0) << "the menus do not follow the folder";
    EXPECT_EQ(Lines(), (std::vector<std::string>{upper ? "Edited bank chosen" : "Source bank chosen", kBank,
                                                 "Read again: its file changed on disk"}));
    std::filesystem::remove(PatchesFolder() / "New.vrn");
  }
}

// A bank cut inside a sound says, when chosen, how many whole sounds it
// holds and that the rest are initial sounds.
TEST_F(BankFilesTest, ABankCutInsideASoundSaysSoWhenChosen) {
  WriteBank("A.vrn", 99, 1);
  WriteBank("Cut.vrn", 99, 2);
  std::filesystem::resize_file(PatchesFolder() / "Cut.vrn", 92 * 54 + 30);
  OpenWithWindow();
  for (const bool upper : {true, false}) {
    Choose({"Cut.vrn"});
    Menu<BankMenuControl>(upper ? kMenuLeftPatch : kMenuRightPatch)->OnMouseDown(0, 0, nullptr);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Bank cut short: 54 whole sounds", "Cut.vrn",
                                                 "Slots 55 to 99 hold initial sounds"}));
  }
}

}  // namespace
