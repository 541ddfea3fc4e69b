// The librarian keeps a musician's work, in the editor's X window from a
// freshly installed data folder, driven by real input through the X server
// and read from the server's pixels and the bank files' bytes: DISCARD EDIT
// gives back the edited bank as saved with both columns on their banks; a
// bulk request asks before it replaces the edited bank's slots, and a Save
// after it leaves the bank's file as it was unless the musician agreed;
// Refresh Folders, Import and a project closed and reopened keep unsaved
// edits; EDITED BANK asks what to do with them before another bank opens.
#include <sys/stat.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/x_alert.h"
#include "tests/e2e/x_file_dialog.h"
#include "tests/e2e/x_librarian.h"

namespace e2e {
namespace {

constexpr int kFromRow = 2, kToRow = 4;  // the drag copy: a source slot onto an edited one
const char* const kMyBank = "My Bank.vrn";
const std::string kFirst40 = "Request Patch Data>First 40 from Memory";

class LibrarianKeepsWorkEndToEnd : public XLibrarianEndToEnd {
 protected:
  std::string MyBankPath() { return DataFolder() + "/Patches/" + kMyBank; }

  // The musician's own bank in the library folder; its bytes.
  std::string WriteMyBank() {
    WriteLibraryBank(MyBankPath(), 5);
    return ReadWholeFile(MyBankPath());
  }

  // The edited bank's row the drag copy lands on, its name part.
  static std::vector<uint32_t> EditedName(const Picture& picture) {
    return NameArea(picture, ListRow(0, kToRow));
  }

  // A source slot dragged onto a slot of the edited bank for real: DISCARD
  // EDIT lights up and the slot shows another name. What the window shows
  // then.
  Picture DragCopy(Host& host, const Picture& before) {
    m_x.Drag(m_window, ListRow(1, kFromRow).X(), ListRow(1, kFromRow).Y(), ListRow(0, kToRow).X(),
             ListRow(0, kToRow).Y());
    Picture edited = Screen(host, "edited");
    EXPECT_GT(Differences(edited, before, kDiscardKeyArea), 0) << "DISCARD EDIT did not light up";
    EXPECT_NE(EditedName(edited), EditedName(before)) << "the slot does not show the copied patch";
    return edited;
  }

  std::string AnswerAlert(Host& host, const std::function<void()>& ask, const std::vector<KeySym>& keys) {
    return e2e::AnswerAlert(host, m_x, ask, keys, m_dir + "/alert.png");
  }

  // A real click on the edited bank's field while its changes are unsaved,
  // its alert answered with keys. The host answers once the click is
  // handled, or as the bank menu it opened opens.
  void ClickEditedBankAndAnswer(Host& host, const std::vector<KeySym>& keys) {
    const auto click = [&] {
      m_x.Click(m_window, librarian::kUpperBankMenuX, librarian::kUpperBankMenuY);
      host.Send("sync");
    };
    EXPECT_EQ(AnswerAlert(host, click, keys).rfind("synced", 0), 0u);
  }

  // Chooses a main-menu entry that shows an alert and answers it.
  void ChooseAndAnswer(Host& host, const std::string& item, const std::vector<KeySym>& keys) {
    ASSERT_TRUE(OpenMenuWith(host, "click " + kLibrarianMainMenu.Text())) << "the main menu did not open";
    EXPECT_EQ(AnswerAlert(
                  host, [&] { host.Send("menu " + item); }, keys),
              "chose " + item);
  }

  // DISCARD EDIT clicked for real until the lines say it discarded.
  void Discard(Host& host) {
    const int x = (kDiscardKeyArea.l + kDiscardKeyArea.r) / 2,
              y = (kDiscardKeyArea.t + kDiscardKeyArea.b) / 2;
    for (const auto deadline = steady_clock::now() + kDeadline; steady_clock::now() < deadline;) {
      m_x.Click(m_window, x, y);
      ASSERT_EQ(host.Command("sync"), "synced");
      if (ReadLines(host).status == "Changes discarded") return;
      host.Command("wait 200");
    }
    ADD_FAILURE() << "DISCARD EDIT did not discard";
  }

  // Saves the edited bank over its file and waits until the lines say so.
  void SaveOverItsFile(Host& host) {
    ASSERT_TRUE(MainMenu(host, "Save (Overwrite current bank)"));
    EXPECT_EQ(WaitForText(host, kStatusLine, "Bank saved"),
              "parameter " + std::to_string(kStatusLine) + " shows: Bank saved");
    EXPECT_EQ(ReadLines(host).value, "Patches/" + std::string(kMyBank));
  }
};

TEST_F(LibrarianKeepsWorkEndToEnd, DiscardGivesBackTheEditedBankAsSavedWithBothColumnsOnTheirBanks) {
  const std::string saved = WriteMyBank();
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host));
  ShowLibrarianByClick(host);
  ChooseEditedBank(host, kMyBank);
  ChooseSourceBank(host, "Factory>Factory 2.vrn");
  ASSERT_EQ(host.ParamText(kPatchSelectionListUpper), kMyBank);
  ASSERT_EQ(host.ParamText(kPatchSelectionListLower), "Factory 2.vrn");
  const Picture chosen = Screen(host, "chosen");
  const Picture edited = DragCopy(host, chosen);

  Discard(host);
  const Picture discarded = Screen(host, "discarded");
  EXPECT_EQ(host.ParamText(kPatchSelectionListUpper), kMyBank);
  EXPECT_EQ(host.ParamText(kPatchSelectionListLower), "Factory 2.vrn");
  EXPECT_EQ(Differences(discarded, chosen, kEditedBankLabelArea), 0) << "the edited bank's field changed";
  EXPECT_EQ(Differences(discarded, chosen, kSourceBankLabelArea), 0) << "the source bank's field changed";
  EXPECT_EQ(Differences(discarded, chosen, kDiscardKeyArea), 0) << "DISCARD EDIT is still lit";
  EXPECT_NE(EditedName(discarded), EditedName(edited)) << "the slot still shows the copied patch";
  for (int row = 0; row < 16; ++row)
    EXPECT_EQ(NameArea(discarded, ListRow(1, row)), NameArea(chosen, ListRow(1, row)))
        << "the source column's row " << row + 1 << " shows another bank";
  const Lines lines = ReadLines(host);
  EXPECT_EQ(lines.status, "Changes discarded");
  EXPECT_EQ(lines.value, std::string(kMyBank) + " as saved");
  EXPECT_GT(Differences(discarded, edited, kStatusBox), 0) << "the status line was not repainted";

  // The bank is as its file holds it: saved, the file stays byte for byte.
  SaveOverItsFile(host);
  EXPECT_EQ(ReadWholeFile(MyBankPath()), saved);
  EXPECT_EQ(host.Quit(), 0);
}

TEST_F(LibrarianKeepsWorkEndToEnd, ABulkRequestAsksAndASaveAfterItLeavesTheBanksFileUnlessTheMusicianAgreed) {
  const std::string saved = WriteMyBank();
  Simulator sim(m_dir);
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenLibrarianOnPorts(host, sim));
  ChooseEditedBank(host, kMyBank);
  const Picture chosen = Screen(host, "chosen");

  // Declined: nothing is asked of the Varno, the bank stays, and a Save
  // writes the file as it was.
  ASSERT_NO_FATAL_FAILURE(ChooseAndAnswer(host, kFirst40, {XK_Escape}));
  const Lines lines = ReadLines(host);
  EXPECT_EQ(lines.status, "Data request cancelled");
  EXPECT_EQ(lines.value, std::string(kMyBank) + " unchanged");
  EXPECT_EQ(Differences(Screen(host, "declined"), chosen, kDiscardKeyArea), 0) << "DISCARD EDIT lit";
  EXPECT_TRUE(Received(ReceivedBeforeMarker(host, sim), "program-request").empty())
      << "programs were requested after the musician declined";
  SaveOverItsFile(host);
  EXPECT_EQ(ReadWholeFile(MyBankPath()), saved);

  // Agreed: the 40 programs arrive in the edited bank, unsaved; DISCARD
  // EDIT gives the bank back, and a Save leaves its file as it was.
  sim.Command("records clear");
  ASSERT_NO_FATAL_FAILURE(ChooseAndAnswer(host, kFirst40, {XK_Return}));
  const auto answered = [](const std::vector<Record>& r) {
    int count = 0;
    for (const Record& x : r)
      if (x.direction == "in" && x.kind == "program-request" && x.outcome == "answered") ++count;
    return count >= 40;
  };
  ASSERT_TRUE(answered(sim.WaitFor(answered))) << "the agreed request did not run";
  EXPECT_EQ(WaitForText(host, kStatusLine, "Data request completed!"),
            "parameter " + std::to_string(kStatusLine) + " shows: Data request completed!");
  const Picture received = Screen(host, "received");
  EXPECT_GT(Differences(received, chosen, kDiscardKeyArea), 0) << "DISCARD EDIT is not lit";
  EXPECT_EQ(host.ParamText(kPatchSelectionListUpper), kMyBank);
  EXPECT_EQ(ReadWholeFile(MyBankPath()), saved) << "the request wrote the file";

  Discard(host);
  EXPECT_EQ(EditedName(Screen(host, "discarded")), EditedName(chosen)) << "the bank did not come back";
  SaveOverItsFile(host);
  EXPECT_EQ(ReadWholeFile(MyBankPath()), saved);
  EXPECT_EQ(host.Quit(), 0);
}

TEST_F(LibrarianKeepsWorkEndToEnd, RefreshImportAndTheEditedBanksFieldKeepUnsavedEditsOrAsk) {
  const std::string saved = WriteMyBank();
  mkdir((m_dir + "/incoming").c_str(), 0755);
  const std::string imported = m_dir + "/incoming/Found-Sounds.vrn";
  WriteLibraryBank(imported, 4);
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host));
  ShowLibrarianByClick(host);
  ChooseEditedBank(host, kMyBank);
  const Picture edited = DragCopy(host, Screen(host, "chosen"));
  const std::vector<int> copied = RawBankMessages(DataFolder() + "/Patches/Factory/Factory 1.vrn")[kFromRow];

  const std::string mainMenu = "click " + kLibrarianMainMenu.Text();
  struct Step {
    const char* name;
    std::function<void()> run;
  };
  const std::vector<Step> steps = {
      {"refresh folders", [&] { ASSERT_TRUE(MainMenu(host, "Refresh Folders")); }},
      {"import",
       [&] {
         ASSERT_TRUE(OpenMenuWith(host, mainMenu));
         XFileDialog dialog(m_x.display());
         const std::string item = "Import...>SysEx (*.syx / *.vrn)";
         ASSERT_NE(dialog.Open(host, "menu " + item), 0u) << "no dialog window showed";
         ASSERT_TRUE(dialog.Answer(imported, 0)) << "the dialog stayed open";
         ASSERT_EQ(host.Answer(), "chose " + item);
       }},
      {"edited bank's field, kept",
       [&] {
         ClickEditedBankAndAnswer(host, {XK_Escape});
         const Lines lines = ReadLines(host);
         EXPECT_EQ(lines.status, "Save bank or Discard changes!");
         EXPECT_EQ(lines.value, std::string(kMyBank) + " has unsaved changes");
         EXPECT_TRUE(m_x.ShownPopups().empty()) << "a bank menu opened";
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.run();
    const Picture after = Screen(host, std::string("after-") + step.name);
    EXPECT_EQ(host.ParamText(kPatchSelectionListUpper), kMyBank);
    EXPECT_EQ(Differences(after, edited, kDiscardKeyArea), 0) << "DISCARD EDIT went out";
    EXPECT_EQ(EditedName(after), EditedName(edited)) << "the edit is gone from the list";
    EXPECT_EQ(ReadWholeFile(MyBankPath()), saved) << "the file was written";
  }

  // The field's question answered Yes: the edits go into the bank's file,
  // and the bank menu the click was for opens; it is closed unchosen.
  ClickEditedBankAndAnswer(host, {XK_Return});
  ASSERT_TRUE(XServer::WaitFor([&] { return !m_x.ShownPopups().empty(); })) << "no bank menu opened";
  m_x.Key(XK_Escape);
  EXPECT_TRUE(XServer::WaitFor([&] { return m_x.ShownPopups().empty(); })) << "the bank menu stayed open";
  const std::vector<std::vector<int>> written = RawBankMessages(MyBankPath());
  ASSERT_EQ(written.size(), static_cast<size_t>(kSlots));
  EXPECT_EQ(NameOf(written[kToRow]), NameOf(copied));
  EXPECT_EQ(SoundPart(written[kToRow]), SoundPart(copied));
  EXPECT_GT(Differences(Screen(host, "saved"), edited, kDiscardKeyArea), 0) << "DISCARD EDIT is still lit";
  EXPECT_EQ(host.Quit(), 0);
}

TEST_F(LibrarianKeepsWorkEndToEnd, AProjectReopenedBringsBackItsUnsavedEditsWithDiscardLit) {
  const std::string saved = WriteMyBank();
  const std::string state = m_dir + "/project.plist";
  Picture edited;
  {
    Host host(m_dir, EDITOR_BUNDLE, {"open-editor", "window", "editor-commands", "save-state", state}, true);
    ASSERT_NO_FATAL_FAILURE(OpenWindow(host));
    ShowLibrarianByClick(host);
    ChooseEditedBank(host, kMyBank);
    edited = DragCopy(host, Screen(host, "chosen"));
    std::string rest;
    EXPECT_EQ(host.Quit(&rest), 0);
    EXPECT_NE(rest.find("state saved to " + state), std::string::npos) << rest;
  }
  EXPECT_EQ(ReadWholeFile(MyBankPath()), saved) << "closing the project wrote the bank";

  Host host(m_dir, EDITOR_BUNDLE, {"restore-state", state, "open-editor", "window", "editor-commands"}, true);
  ASSERT_TRUE(host.Open());
  m_window = host.EditorWindow();
  ASSERT_NE(m_window, 0u) << host.OpenLine();
  ShowLibrarianByClick(host);
  // The slot selected as the drag left it, so that both pictures show it
  // alike.
  m_x.Click(m_window, ListRow(0, kToRow).X(), ListRow(0, kToRow).Y());
  const Picture reopened = Screen(host, "reopened");
  EXPECT_EQ(host.ParamText(kPatchSelectionListUpper), kMyBank);
  EXPECT_EQ(Differences(reopened, edited, kEditedBankLabelArea), 0);
  EXPECT_EQ(Differences(reopened, edited, kDiscardKeyArea), 0) << "DISCARD EDIT is not lit";
  EXPECT_EQ(EditedName(reopened), EditedName(edited)) << "the edit did not come back";

  // Saved now, the edit reaches the file.
  SaveOverItsFile(host);
  const std::vector<std::vector<int>> written = RawBankMessages(MyBankPath());
  ASSERT_EQ(written.size(), static_cast<size_t>(kSlots));
  EXPECT_NE(ReadWholeFile(MyBankPath()), saved);
  EXPECT_EQ(NameOf(written[kToRow]),
            NameOf(RawBankMessages(DataFolder() + "/Patches/Factory/Factory 1.vrn")[kFromRow]));
  EXPECT_EQ(host.Quit(), 0);
}

}  // namespace
}  // namespace e2e
