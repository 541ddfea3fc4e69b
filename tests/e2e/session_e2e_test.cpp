// The editor comes back as the musician left it: the host keeps the session.
// In the editor's X window from a freshly installed data folder, against the
// simulated Varno, driven by real input through the X server: a sound
// dragged into the edited bank and a slot renamed, unsaved; then the host
// ends by quit, by its window closed, by SIGTERM, or killed outright once the
// session was written while it ran. Started again with the same home and no
// restore action, the editor shows the edits with DISCARD EDIT lit, EDITED
// BANK and SOURCE as they were and both ports chosen by name, on the page it
// was left on, and the Varno gets the recalled sound and nothing more. A
// damaged session file is set aside under a name that says so, and the
// editor starts fresh and says so.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "KIT/base64encdec.h"
#include "tests/e2e/x_librarian.h"

namespace e2e {
namespace {

constexpr int kFromRow = 2, kToRow = 4, kRenamedRow = 6, kAwayRow = 90;
const char* const kMyBank = "My Bank.vrn";
const char* const kSourceBank = "Factory 2.vrn";
const std::string kNewName = "KEPT NAME";

enum class Ending { kQuit, kWindowClosed, kTerminated, kKilledAfterAWrite };

std::string NameOf(Ending ending) {
  switch (ending) {
    case Ending::kQuit:
      return "Quit";
    case Ending::kWindowClosed:
      return "WindowClosed";
    case Ending::kTerminated:
      return "Terminated";
    case Ending::kKilledAfterAWrite:
      return "KilledAfterAWrite";
  }
  return "";
}

class SessionEndToEnd : public XLibrarianEndToEnd {
 protected:
  std::string SessionFolder() const { return m_dir + "/state/vivivi-host"; }
  std::string SessionFile() const { return SessionFolder() + "/VivivI.session"; }

  // The host keeping its session in the test's folder; with untilClosed it
  // runs its window on after the commands until the window is closed, as
  // the README's run command does.
  std::unique_ptr<Host> StartHost(bool untilClosed = false) {
    std::vector<std::string> actions = kWindowCommands;
    if (untilClosed) actions.insert(actions.end(), {"run-editor", "0"});
    return std::make_unique<Host>(m_dir, EDITOR_BUNDLE, actions, true, std::vector<std::string>{}, true);
  }

  // The state chunk the session file holds now; empty when there is none.
  std::vector<uint8_t> SessionChunk() const {
    const std::string text = ReadWholeFile(SessionFile());
    const size_t open = text.find("<data>"), close = text.find("</data>");
    std::vector<uint8_t> chunk;
    if (open == std::string::npos || close == std::string::npos || close < open) return chunk;
    if (!KIT_Base64Decode(text.data() + open + 6, close - open - 6, &chunk)) chunk.clear();
    return chunk;
  }
  bool SessionHolds(const std::string& text) const {
    const std::vector<uint8_t> chunk = SessionChunk();
    return std::search(chunk.begin(), chunk.end(), text.begin(), text.end()) != chunk.end();
  }

  // The slot rows the journeys look at, the selection moved away first so
  // that both pictures show them alike.
  void MoveSelectionAway() { m_x.Click(m_window, ListRow(0, kAwayRow).X(), ListRow(0, kAwayRow).Y()); }

  // On the librarian page with My Bank edited and Factory 2 as the source: a
  // source sound dragged onto a slot and another slot renamed, by hand. What
  // the window shows then.
  Picture MakeUnsavedEdits(Host& host) {
    ShowLibrarianByClick(host);
    ChooseEditedBank(host, kMyBank);
    ChooseSourceBank(host, std::string("Factory>") + kSourceBank);
    MoveSelectionAway();
    const Picture before = Screen(host, "before");
    m_x.Drag(m_window, ListRow(1, kFromRow).X(), ListRow(1, kFromRow).Y(), ListRow(0, kToRow).X(),
             ListRow(0, kToRow).Y());
    EXPECT_TRUE(host.WaitForParam(kBankEditUnsaved, 1)) << "the drag left nothing unsaved";
    const SlotRow renamed = ListRow(0, kRenamedRow);
    EXPECT_TRUE(e2e::ChooseByHand(m_x, host, m_window, renamed.X(), renamed.Y(), {"Rename"}, 3));
    host.Command("sync");
    m_x.Type(kNewName);
    m_x.Key(XK_Return);
    MoveSelectionAway();
    Picture edited = Screen(host, "edited");
    EXPECT_GT(Differences(edited, before, kDiscardKeyArea), 0) << "DISCARD EDIT did not light up";
    EXPECT_NE(NameArea(edited, ListRow(0, kToRow)), NameArea(before, ListRow(0, kToRow)));
    EXPECT_NE(NameArea(edited, renamed), NameArea(before, renamed)) << "the new name is not shown";
    EXPECT_EQ(host.ParamText(kPatchSelectionListUpper), kMyBank);
    EXPECT_EQ(host.ParamText(kPatchSelectionListLower), kSourceBank);
    return edited;
  }

  // Ends the host as ending says; what it said on the way.
  std::string End(Host& host, Ending ending) {
    std::string said;
    switch (ending) {
      case Ending::kQuit:
        EXPECT_EQ(host.Quit(&said), 0);
        break;
      case Ending::kWindowClosed:
        EXPECT_EQ(host.EndCommands("bye"), "bye");  // the window goes on until it is closed
        m_x.CloseWindow(host.HostWindow());
        EXPECT_EQ(host.Wait(&said), 0) << said;
        break;
      case Ending::kTerminated:
        kill(host.Pid(), SIGTERM);
        EXPECT_EQ(host.Wait(&said), 128 + SIGTERM) << said;
        break;
      case Ending::kKilledAfterAWrite:
        // The session is written while the host runs: the file comes to hold
        // the renamed slot, the last edit.
        EXPECT_TRUE(XServer::WaitFor([&] { return SessionHolds(kNewName); }))
            << "no session was written while the host ran";
        kill(host.Pid(), SIGKILL);
        EXPECT_EQ(host.Wait(&said), 128 + SIGKILL);
        break;
    }
    return said;
  }
};

class SessionEnding : public SessionEndToEnd, public ::testing::WithParamInterface<Ending> {};

TEST_P(SessionEnding, TheEditorComesBackAsTheMusicianLeftIt) {
  WriteLibraryBank(DataFolder() + "/Patches/" + kMyBank, 5);
  const std::string bankFile = ReadWholeFile(DataFolder() + "/Patches/" + kMyBank);
  Simulator sim(m_dir);
  Picture left;
  {
    std::unique_ptr<Host> host = StartHost(GetParam() == Ending::kWindowClosed);
    ASSERT_NO_FATAL_FAILURE(OpenWindow(*host, &sim));
    left = MakeUnsavedEdits(*host);
    const std::string said = End(*host, GetParam());
    if (GetParam() != Ending::kKilledAfterAWrite) {
      EXPECT_NE(said.find("session saved to " + SessionFile()), std::string::npos) << said;
    }
  }
  EXPECT_EQ(ReadWholeFile(DataFolder() + "/Patches/" + kMyBank), bankFile) << "the bank's file was written";
  ASSERT_TRUE(SessionHolds(kNewName)) << "the session does not hold the renamed slot";

  sim.Command("records clear");
  std::unique_ptr<Host> host = StartHost();
  ASSERT_TRUE(host->Open());
  m_window = host->EditorWindow();
  ASSERT_NE(m_window, 0u) << host->OpenLine();
  // Both ports by name, the page, both banks and the unsaved mark.
  EXPECT_NE(host->WaitForText(kDeviceInSelection, {sim.outPort}).find(sim.outPort), std::string::npos);
  EXPECT_NE(host->WaitForText(kDeviceOutSelection, {sim.inPort}).find(sim.inPort), std::string::npos);
  EXPECT_EQ(host->Param(kMainTab), 1) << "the librarian page is not shown";
  EXPECT_EQ(host->ParamText(kPatchSelectionListUpper), kMyBank);
  EXPECT_EQ(host->ParamText(kPatchSelectionListLower), kSourceBank);
  EXPECT_EQ(host->Param(kBankEditUnsaved), 1);
  // The Varno gets what a reopened project sends: the sound, nothing stored.
  const auto sent = [](const std::vector<Record>& r) { return !Received(r, "sound-dump").empty(); };
  EXPECT_TRUE(sent(sim.WaitFor(sent))) << "the recalled sound was not sent";
  EXPECT_EQ(
      host->WaitForText(kValueLine, {"Sound sent to the Varno", "Sound sent without them"}).substr(0, 10),
      "Sound sent");
  EXPECT_TRUE(Received(ReceivedBeforeMarker(*host, sim), "sound-store").empty()) << "a program was stored";
  // What the screen shows of them once the send's overlay is gone.
  Screen(*host, "sent");
  MoveSelectionAway();
  const Picture back = Screen(*host, "back");
  EXPECT_EQ(Differences(back, left, kDiscardKeyArea), 0) << "DISCARD EDIT is not lit";
  EXPECT_EQ(Differences(back, left, kEditedBankLabelArea), 0) << "EDITED BANK names another bank";
  EXPECT_EQ(Differences(back, left, kSourceBankLabelArea), 0) << "SOURCE names another bank";
  for (int row : {kToRow, kRenamedRow})
    EXPECT_EQ(NameArea(back, ListRow(0, row)), NameArea(left, ListRow(0, row))) << "row " << row + 1;
  EXPECT_EQ(host->Quit(), 0);
  EXPECT_EQ(ReadWholeFile(DataFolder() + "/Patches/" + kMyBank), bankFile);
}

INSTANTIATE_TEST_SUITE_P(Endings, SessionEnding,
                         ::testing::Values(Ending::kQuit, Ending::kWindowClosed, Ending::kTerminated,
                                           Ending::kKilledAfterAWrite),
                         [](const ::testing::TestParamInfo<Ending>& info) { return NameOf(info.param); });

// The files of the session's folder whose names begin with prefix.
std::vector<std::string> FilesStartingWith(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> found;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir))
      if (std::string(entry->d_name).rfind(prefix, 0) == 0) found.push_back(entry->d_name);
    closedir(dir);
  }
  return found;
}

// A session file that is damaged, or that the host cannot read (too large
// for a saved state), is set aside whole under a name that says so; the
// window's status line names it and the editor starts fresh.
struct BadSession {
  const char* name;
  off_t size;  // the file's: the damaged text, zeros behind it
  const char* said;
};

class BadSessionEndToEnd : public SessionEndToEnd, public ::testing::WithParamInterface<BadSession> {};

TEST_P(BadSessionEndToEnd, IsSetAsideAndNamedAndTheEditorStartsFresh) {
  mkdir((m_dir + "/state").c_str(), 0755);
  mkdir(SessionFolder().c_str(), 0755);
  const std::string damaged = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>data</key><da";
  std::ofstream(SessionFile(), std::ios::binary) << damaged;
  ASSERT_EQ(truncate(SessionFile().c_str(), GetParam().size > 0 ? GetParam().size : damaged.size()), 0);
  struct stat made {};
  ASSERT_EQ(stat(SessionFile().c_str(), &made), 0);

  std::unique_ptr<Host> host = StartHost();
  ASSERT_TRUE(host->Open());
  const Lines lines = ReadLines(*host);
  const std::vector<std::string> aside = FilesStartingWith(SessionFolder(), "VivivI.session.damaged-");
  ASSERT_EQ(aside.size(), 1u) << "the damaged file was not set aside";
  const auto setAside = [&] {
    struct stat moved {};
    return stat((SessionFolder() + "/" + aside[0]).c_str(), &moved) == 0 && moved.st_ino == made.st_ino &&
           moved.st_size == made.st_size;
  };
  EXPECT_TRUE(setAside()) << "the file set aside is not the damaged one";
  EXPECT_EQ(lines.status, "Damaged session set aside");
  EXPECT_EQ(lines.value, aside[0]);
  EXPECT_NE(ReadWholeFile(m_dir + "/host-err.txt").find(GetParam().said), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(*host));
  EXPECT_GT(InkIn(Screen(*host, "fresh"), kStatusBox), 0) << "the status line shows nothing";

  // Fresh: the sound page, the first bank, no port.
  EXPECT_EQ(host->Param(kMainTab), 2);
  EXPECT_EQ(host->ParamText(kPatchSelectionListUpper), "Factory 1.vrn");
  EXPECT_EQ(host->ParamText(kDeviceInSelection), "OFF");
  EXPECT_EQ(host->ParamText(kDeviceOutSelection), "OFF");
  EXPECT_EQ(host->Param(kBankEditUnsaved), 0);

  // The run keeps a session of its own again; the damaged file stays.
  EXPECT_EQ(host->Quit(), 0);
  EXPECT_NE(ReadWholeFile(SessionFile()).find("<plist"), std::string::npos);
  EXPECT_TRUE(setAside());
}

INSTANTIATE_TEST_SUITE_P(Sessions, BadSessionEndToEnd,
                         ::testing::Values(BadSession{"Damaged", 0, "is damaged"},
                                           BadSession{"TooLarge", (65 << 20) + 1, "cannot be read"}),
                         [](const ::testing::TestParamInfo<BadSession>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
