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
//
// SIGTERM ends the host as quit does: twice in a row, each followed by a
// start, no port of the host is left on the server once it has ended, and
// the next start opens the Varno's ports by name. A start that restores a
// session says so, with the time it was written and the unsaved bank. A
// second host beside the one that keeps the session says in its title that
// it keeps none, and asks before it ends with unsaved bank edits, by its
// window or by quit: Save writes the bank, Discard leaves its file as it
// was, Cancel keeps the window and the edits. A signal while it asks ends
// it after the bound, a second one at once.
#include <dirent.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <utime.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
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
  std::string MyBankPath() const { return DataFolder() + "/Patches/" + kMyBank; }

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

  // The editor's edits of MakeUnsavedEdits as a bank file holds them: the
  // copied and the renamed slot.
  void ExpectTheEditsIn(const std::string& path) {
    const std::vector<std::vector<int>> saved = RawBankMessages(path);
    ASSERT_EQ(saved.size(), static_cast<size_t>(kSlots)) << path;
    const std::vector<int> copied =
        RawBankMessages(DataFolder() + "/Patches/Factory/" + kSourceBank)[static_cast<size_t>(kFromRow)];
    EXPECT_EQ(e2e::NameOf(saved[kToRow]), e2e::NameOf(copied));
    EXPECT_EQ(SoundPart(saved[kToRow]), SoundPart(copied));
    EXPECT_EQ(e2e::NameOf(saved[kRenamedRow]), "KEPT NAME     ");
  }

  // The title the window carries on the server.
  std::string TitleOf(Window window) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(m_x.display(), window, &name) && name) title = name;
    if (name) XFree(name);
    return title;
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

// ---- Ends by signal ---------------------------------------------------------

// A client of the test's own on the server: it reads which ports are
// connected with the simulator's from the server's graph, which it shares,
// without asking the server (that may stall for long after a client
// vanished without closing). Opened before the host ends, it reads the
// graph as it stands the moment the host has ended.
class ServerLook {
 public:
  ServerLook() {
    jack_status_t status{};
    m_client = jack_client_open(UniqueName("look").c_str(), JackNoStartServer, &status);
  }
  ~ServerLook() {
    if (m_client) jack_client_close(m_client);
  }
  ServerLook(const ServerLook&) = delete;
  ServerLook& operator=(const ServerLook&) = delete;
  bool Open() const { return m_client != nullptr; }

  // The ports connected with the simulator's.
  std::vector<std::string> PartnersOf(const Simulator& sim) const {
    std::vector<std::string> partners;
    for (const std::string& port : {sim.inPort, sim.outPort})
      if (const char** names = jack_get_ports(m_client, (":" + port + "$").c_str(), nullptr, 0)) {
        for (const char** name = names; *name; ++name)
          if (jack_port_t* own = jack_port_by_name(m_client, *name))
            if (const char** connected = jack_port_get_all_connections(m_client, own)) {
              for (const char** other = connected; *other; ++other) partners.push_back(*other);
              jack_free(connected);
            }
        jack_free(names);
      }
    return partners;
  }

 private:
  jack_client_t* m_client = nullptr;
};

// Ended by SIGTERM, the host has closed its JACK clients (none of its ports
// is left connected with the Varno's) and written the session; the next
// start opens the Varno's ports by name and sends it the recalled sound.
// Twice in a row, each end followed by a start. How long after each start
// the sound arrived is written to the test's output.
TEST_F(SessionEndToEnd, TwoEndsBySigtermInARowEachLeaveNoClientBehindAndTheNextStartOpensThePorts) {
  Simulator sim(m_dir);
  const ServerLook server;
  ASSERT_TRUE(server.Open());
  std::unique_ptr<Host> host = StartHost();
  ASSERT_NO_FATAL_FAILURE(OpenWindow(*host, &sim));
  for (int end = 1; end <= 2; ++end) {
    SCOPED_TRACE("end " + std::to_string(end));
    ASSERT_TRUE(XServer::WaitFor([&] { return server.PartnersOf(sim).size() == 2; }))
        << "the editor's ports were never connected with the Varno's";
    std::string said;
    kill(host->Pid(), SIGTERM);
    EXPECT_EQ(host->Wait(&said), 128 + SIGTERM) << said;
    EXPECT_NE(said.find("session saved to " + SessionFile() + " on "), std::string::npos) << said;
    const std::vector<std::string> left = server.PartnersOf(sim);
    EXPECT_TRUE(left.empty()) << "still connected with the Varno after the end: " << left.front();

    sim.Command("records clear");
    const auto started = steady_clock::now();
    host = StartHost();
    ASSERT_TRUE(host->Open());
    const auto sent = [](const std::vector<Record>& r) { return !Received(r, "sound-dump").empty(); };
    EXPECT_TRUE(sent(sim.WaitFor(sent))) << "the recalled sound did not reach the Varno";
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - started).count();
    std::cout << "start " << end + 1 << ": the recalled sound reached the Varno " << ms
              << " ms after the host started\n";
    EXPECT_NE(host->ParamText(kDeviceInSelection).find(sim.outPort), std::string::npos);
    EXPECT_NE(host->ParamText(kDeviceOutSelection).find(sim.inPort), std::string::npos);
  }
  EXPECT_EQ(host->Quit(), 0);
}

// ---- A restored start ----------------------------------------------------------

// A start that restores a session says so in the header's lines, with the
// time the session was written and, below it, the edited bank when it has
// unsaved changes; nothing there otherwise.
TEST_F(SessionEndToEnd, ARestoredStartSaysWhenTheSessionWasWrittenAndNamesTheUnsavedBank) {
  WriteLibraryBank(MyBankPath(), 5);
  const struct {
    const char* what;
    bool unsaved;
    std::string value;
  } kCases[] = {{"with an unsaved bank", true, std::string(kMyBank) + " has unsaved changes"},
                {"with nothing unsaved", false, ""}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    unlink(SessionFile().c_str());  // each case from a fresh start
    {
      std::unique_ptr<Host> host = StartHost();
      ASSERT_NO_FATAL_FAILURE(OpenWindow(*host));
      if (c.unsaved) {
        MakeUnsavedEdits(*host);
      } else {
        ShowLibrarianByClick(*host);
        ChooseEditedBank(*host, kMyBank);
        ASSERT_EQ(host->Param(kBankEditUnsaved), 0);
      }
      ASSERT_EQ(host->Quit(), 0);
    }
    struct stat file {};
    ASSERT_EQ(stat(SessionFile().c_str(), &file), 0);
    std::unique_ptr<Host> host = StartHost();
    ASSERT_TRUE(host->Open());
    m_window = host->EditorWindow();
    const Lines lines = ReadLines(*host);
    EXPECT_EQ(lines.status, "Session of " + HourAndMinute(file.st_mtime) + " restored");
    EXPECT_EQ(lines.value, c.value);
    const Picture shown = Screen(*host, std::string("restored-") + (c.unsaved ? "unsaved" : "saved"));
    EXPECT_GT(InkIn(shown, kStatusBox), 0) << "the status line shows nothing";
    EXPECT_EQ(InkIn(shown, kValueBox) > 0, c.unsaved) << "the line below it";
    EXPECT_EQ(host->Quit(), 0);
  }
  EXPECT_EQ(ReadWholeFile(MyBankPath()).size(), static_cast<size_t>(kSlots) * 92) << "the bank's file";
}

// ---- A second host -------------------------------------------------------------

struct SecondHostCase {
  Ending ending;  // kQuit or kWindowClosed
  bool save;      // the last answer: Save, else Discard
};

std::string NameOf(const SecondHostCase& c) { return NameOf(c.ending) + (c.save ? "Save" : "Discard"); }
void PrintTo(const SecondHostCase& c, std::ostream* out) { *out << NameOf(c); }

class SecondHostEnding : public SessionEndToEnd, public ::testing::WithParamInterface<SecondHostCase> {};

// Beside a host that keeps the session, a second host keeps none and says
// so: in its lines at the start, and in its window's title for the whole
// run. Asked to end with unsaved bank edits (its window closed, or quit),
// it asks EDITED BANK's question first: Cancel keeps the window and the
// edits; Save then writes them into the bank's file, Discard leaves the
// file as it was, and the host ends.
TEST_P(SecondHostEnding, AsksBeforeItEndsWithUnsavedEditsAndKeepsNoSession) {
  const SecondHostCase c = GetParam();
  WriteLibraryBank(MyBankPath(), 5);
  const std::string bankFile = ReadWholeFile(MyBankPath());
  Host keeping(m_dir, EDITOR_BUNDLE, kWindowCommands, false, {}, true);
  ASSERT_TRUE(keeping.Open());

  std::unique_ptr<Host> host = StartHost(c.ending == Ending::kWindowClosed);
  ASSERT_TRUE(host->Open());
  const Lines notice = ReadLines(*host);
  EXPECT_EQ(notice.status, "Session in use by another host");
  EXPECT_EQ(notice.value, "This run keeps no session");
  ASSERT_NO_FATAL_FAILURE(OpenWindow(*host));
  const Picture edited = MakeUnsavedEdits(*host);
  const std::string title = "Harrow Creek Sound: VivivI Editor (This run keeps no session)";
  EXPECT_NE(ReadLines(*host).status, notice.status) << "no action's line took the notice's place";
  EXPECT_EQ(TitleOf(host->HostWindow()), title) << "after the edits";

  // Cancel: the host runs on with the edits.
  if (c.ending == Ending::kQuit) {
    EXPECT_TRUE(AnswerTheQuestion([&] { host->Send("quit"); }, {XK_Escape}, "question-cancelled"));
    EXPECT_EQ(host->Answer(), "quit cancelled: the editor stays open");
    EXPECT_EQ(host->Param(kBankEditUnsaved), 1);
  } else {
    ASSERT_EQ(host->EndCommands("bye"), "bye");  // its window goes on until it is closed
    EXPECT_TRUE(
        AnswerTheQuestion([&] { m_x.CloseWindow(host->HostWindow()); }, {XK_Escape}, "question-cancelled"));
  }
  EXPECT_TRUE(ShownWindows(m_x.display()).count(host->HostWindow())) << "the window went";
  MoveSelectionAway();
  const Picture kept = m_x.Capture(m_window, m_dir + "/kept.png");
  EXPECT_EQ(Differences(kept, edited, kDiscardKeyArea), 0) << "DISCARD EDIT is not lit";
  EXPECT_EQ(NameArea(kept, ListRow(0, kRenamedRow)), NameArea(edited, ListRow(0, kRenamedRow)));
  EXPECT_EQ(TitleOf(host->HostWindow()), title);
  EXPECT_EQ(ReadWholeFile(MyBankPath()), bankFile) << "Cancel wrote the bank";

  // Then Save (Return, the first button) or Discard (the third).
  const std::vector<KeySym> keys =
      c.save ? std::vector<KeySym>{XK_Return} : std::vector<KeySym>{XK_Tab, XK_Tab, XK_Return};
  std::string said;
  if (c.ending == Ending::kQuit) {
    EXPECT_TRUE(AnswerTheQuestion([&] { host->Send("quit"); }, keys, "question-answered"));
    EXPECT_EQ(host->Answer(), "bye");
  } else {
    EXPECT_TRUE(AnswerTheQuestion([&] { m_x.CloseWindow(host->HostWindow()); }, keys, "question-answered"));
  }
  EXPECT_EQ(host->Wait(&said), 0) << said;
  if (c.save)
    ExpectTheEditsIn(MyBankPath());
  else
    EXPECT_EQ(ReadWholeFile(MyBankPath()), bankFile) << "Discard wrote the bank";
  EXPECT_EQ(keeping.Quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, SecondHostEnding,
                         ::testing::Values(SecondHostCase{Ending::kQuit, true},
                                           SecondHostCase{Ending::kQuit, false},
                                           SecondHostCase{Ending::kWindowClosed, true},
                                           SecondHostCase{Ending::kWindowClosed, false}),
                         [](const ::testing::TestParamInfo<SecondHostCase>& info) {
                           return NameOf(info.param);
                         });

// A signal while the question is open (the host's main thread waits for
// the musician there): the host ends by the signal once the bound has
// passed, and at once on a second signal, which the bound never comes to.
TEST_F(SessionEndToEnd, ASignalWhileTheHostAsksEndsItAfterTheBoundOrASecondOneAtOnce) {
  WriteLibraryBank(MyBankPath(), 5);
  for (const bool twice : {false, true}) {
    SCOPED_TRACE(twice ? "two signals" : "one signal");
    Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);  // it keeps no session
    ASSERT_NO_FATAL_FAILURE(OpenWindow(host));
    MakeUnsavedEdits(host);
    const Window alert = NewWindowAfter([&] { host.Send("quit"); });
    ASSERT_NE(alert, 0u) << "no question showed";
    kill(host.Pid(), SIGTERM);
    // Once the host heard the first: two signals sent at once are one.
    EXPECT_EQ(host.Answer(), "Terminated: the run ends as quit ends it");
    if (twice) kill(host.Pid(), SIGTERM);
    std::string said;
    EXPECT_EQ(host.Wait(&said), 128 + SIGTERM) << said;
    const std::string err = ReadWholeFile(m_dir + "/host-err.txt");
    EXPECT_EQ(err.find("did not come to its end") == std::string::npos, twice) << err;
  }
}

}  // namespace
}  // namespace e2e
