// Ports kept by the name the musician chose, through what a studio does: in
// the editor's X window from a freshly installed data folder, against the
// simulated Varno over JACK, the ports chosen with real clicks through the X
// server and the host keeping its session.
// - A Varno switched on after the editor: both ports named as missing, then
//   opened by their names as soon as it is there, without a restart, and a
//   request answered.
// - A Varno killed during a run and the host quit; the Varno started, then
//   the host: the ports are back by their names.
// - On a JACK server of the journey's own, filled by another program's
//   clients until it refuses: a restored project's ports are shown as
//   failed and nothing is taken as sent; a port chosen then is refused and
//   said so, while the output that worked goes on; once the other program
//   closes its clients, the ports open, and the host quits within its
//   bound. A start on the full server says that the server is full; with
//   room again the ports open by themselves, and a sound turned while the
//   output was away reaches the Varno as the editor shows it.
// - On a JACK server of the journey's own that stops answering (held by
//   SIGSTOP): the editor's window is drawn and answers at once, the line
//   says that the server does not answer, the ports open by their names
//   once it answers again, and the host quits within its bound either
//   way.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/midi_ports_e2e.h"
#include "tests/e2e/own_jack_server.h"
#include "tests/e2e/x_librarian.h"

namespace e2e {
namespace {

using Seconds = std::chrono::duration<double>;

// The MIDI In and MIDI Out fields as the window design lays them out.
constexpr Box kMidiInBox{kMidiInLeft, kMidiInTop, kMidiInRight, kMidiInBottom};
// The sound page below the header (whose lines and lamps change).
constexpr Box kSoundPageBox{0, 100, 1500, 667};

class PortsKeptEndToEnd : public XLibrarianEndToEnd {
 protected:
  void SetUp() override {
    XLibrarianEndToEnd::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    std::ofstream file(LogPath());  // the editor writes its log when the file exists
  }

  std::string LogPath() const { return m_dir + "/data/VivivI Editor LOG.txt"; }
  std::string Log() const { return ReadWholeFile(LogPath()); }

  // A host with its window, keeping its session in the test's folder
  // unless told not to.
  std::unique_ptr<Host> StartHost(const std::vector<std::string>& environment = {},
                                  const std::vector<std::string>& actions = kWindowCommands,
                                  bool keepSession = true) {
    return std::make_unique<Host>(m_dir, EDITOR_BUNDLE, actions, true, environment, keepSession);
  }

  // How often the log holds text.
  size_t Logged(const std::string& text) const {
    const std::string log = Log();
    size_t found = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++found;
    return found;
  }
  // Waits until the log holds text times times; whether it came to.
  bool WaitForLogged(const std::string& text, size_t times) const {
    return XServer::WaitFor([&] { return Logged(text) >= times; });
  }

  // The window of a host that opened with its welcome note closed before.
  void TakeWindow(Host& host) {
    ASSERT_TRUE(host.Open());
    m_window = host.EditorWindow();
    ASSERT_NE(m_window, 0u) << host.OpenLine();
  }

  // Opens the port menu of a field with a real click and clicks the entry
  // of the port (its full name ends with ":" and the port's name; "OFF"
  // itself). Whether it was chosen.
  bool ChoosePortByHand(Host& host, const Point& field, const std::string& port) {
    // A menu closed a moment ago may still be on the screen.
    XServer::WaitFor([&] { return m_x.ShownPopups().empty(); });
    const size_t before = m_x.ShownPopups().size();
    m_x.Click(m_window, field.x, field.y);
    if (!XServer::WaitFor([&] { return m_x.ShownPopups().size() > before; })) {
      ADD_FAILURE() << "no port menu showed";
      return false;
    }
    std::string title;
    const auto listed = [&] {
      const std::string entries = host.Command("menu-entries");
      std::istringstream stream(entries.rfind("entries:", 0) == 0 ? entries.substr(8) : "");
      for (std::string part; std::getline(stream, part, '|');) {
        std::istringstream fields(part);
        int level = 0, l = 0, t = 0, r = 0, b = 0;
        std::string text;
        if (!(fields >> level >> l >> t >> r >> b)) continue;
        std::getline(fields >> std::ws, text);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        const std::string end = port == "OFF" ? "OFF" : ":" + port;
        if (text == port ||
            (text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0)) {
          title = text;
          return true;
        }
      }
      return false;
    };
    if (!XServer::WaitFor(listed)) {
      ADD_FAILURE() << "the port menu lists no " << port << ": " << host.Command("menu-entries");
      m_x.Key(XK_Escape);
      return false;
    }
    return WalkMenuByHand(m_x, host, {title}, before);
  }

  // Both of the Varno's ports chosen by hand, the input first, and the
  // enquiry that an output opened sends answered.
  void ChooseBothByHand(Host& host, Simulator& sim) {
    ASSERT_TRUE(ChoosePortByHand(host, kMidiInField, sim.outPort));
    ASSERT_TRUE(ChoosePortByHand(host, kMidiOutField, sim.inPort));
    ASSERT_TRUE(VarnoGreeted(sim)) << "the Varno was not asked who it is";
    EXPECT_EQ(StatusShows(host, {"Plug-in is ready to go!"}), "Plug-in is ready to go!");
  }

  // A run of a host keeping its session that chooses both of the Varno's
  // ports by hand and quits: the next start restores them. What the window
  // showed once they were chosen. Use it inside ASSERT_NO_FATAL_FAILURE.
  Picture RunChoosingBoth(Simulator& sim, const std::vector<std::string>& environment) {
    std::unique_ptr<Host> host = StartHost(environment);
    Picture chosen;
    OpenWindow(*host);
    if (HasFatalFailure()) return chosen;
    ChooseBothByHand(*host, sim);
    if (HasFatalFailure()) return chosen;
    chosen = Screen(*host, "chosen");
    EXPECT_EQ(host->Quit(), 0);
    return chosen;
  }

  // Runs the editor until the status line shows one of texts; what it
  // showed last.
  static std::string StatusShows(Host& host, const std::vector<std::string>& texts) {
    return host.WaitForText(kStatusLine, texts);
  }

  // Turns the cutoff knob with a real drag; the value it came to.
  double TurnCutoff(Host& host) {
    m_turnUp = !m_turnUp;
    const double before = host.Param(kFilterCutoff);
    for (const auto deadline = steady_clock::now() + kDeadline; steady_clock::now() < deadline;) {
      m_x.Drag(m_window, kCutoffKnob.x, kCutoffKnob.y, kCutoffKnob.x, kCutoffKnob.y + (m_turnUp ? -37 : 37),
               7);
      EXPECT_EQ(host.Command("sync"), "synced");
      if (host.Param(kFilterCutoff) != before) break;
      host.Command("wait 200");
    }
    return host.Param(kFilterCutoff);
  }

  // The Varno gets the cutoff the knob came to.
  void CutoffReaches(Host& host, Simulator& sim) {
    const double value = TurnCutoff(host);
    // The knob may stop between steps; the Varno gets the step's number.
    const auto got = [&] { return std::abs(sim.EditValue(kFilterCutoff) - value) < 1; };
    for (const auto until = steady_clock::now() + kDeadline; !got() && steady_clock::now() < until;)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(got()) << "the Varno did not get the cutoff " << value << ": "
                       << sim.EditValue(kFilterCutoff);
  }

  // A control change of the Varno's moves the editor's cutoff.
  static void VarnoReaches(Host& host, Simulator& sim, int value) {
    double shown = -1;
    for (const auto until = steady_clock::now() + kDeadline; shown != value && steady_clock::now() < until;) {
      sim.Command("send-cc " + std::to_string(kCutoffController) + " " + std::to_string(value));
      for (int poll = 0; poll < 5 && shown != value; ++poll) {
        host.Command("wait 50");
        shown = host.Param(kFilterCutoff);
      }
    }
    EXPECT_EQ(shown, value) << "the editor did not get the Varno's cutoff";
  }

  static SimulatorSetup Partner(const std::vector<std::string>& environment = {}) {
    return {UniqueName("varno"), UniqueName("in"), UniqueName("out"), environment};
  }
};

TEST_F(PortsKeptEndToEnd, AVarnoSwitchedOnAfterTheEditorIsOpenedByNameAndAnswers) {
  const SimulatorSetup names = Partner();
  Picture chosen;
  {
    Simulator sim(m_dir, {}, names);
    ASSERT_TRUE(sim.Ready());
    std::unique_ptr<Host> host = StartHost();
    ASSERT_NO_FATAL_FAILURE(OpenWindow(*host));
    ASSERT_NO_FATAL_FAILURE(ChooseBothByHand(*host, sim));
    chosen = Screen(*host, "chosen");
    EXPECT_EQ(host->Quit(), 0);
  }

  // The Varno is off: the editor starts naming both ports as missing, and
  // its fields show the names chosen.
  std::unique_ptr<Host> host = StartHost();
  ASSERT_NO_FATAL_FAILURE(TakeWindow(*host));
  EXPECT_EQ(StatusShows(*host, {"MIDI ports not found"}), "MIDI ports not found");
  // The value line names both (cut to its width: the journey's port names
  // are long), and the log names each whole.
  const Lines missing = ReadLines(*host);
  EXPECT_EQ(missing.value.rfind("In: ", 0), 0u) << missing.value;
  EXPECT_NE(missing.value.find(names.outPort + " | Out: "), std::string::npos) << missing.value;
  EXPECT_NE(Log().find(names.outPort + "; it opens once it appears"), std::string::npos) << Log();
  EXPECT_NE(Log().find(names.inPort + "; it opens once it appears"), std::string::npos) << Log();
  EXPECT_EQ(Differences(Screen(*host, "missing"), chosen, kMidiInBox), 0)
      << "MIDI In no longer names the port";
  EXPECT_NE(host->ParamText(kDeviceOutSelection).find(names.inPort), std::string::npos);

  // Switched on: both ports open by their names, and the sound the session
  // restored goes to the Varno, whose answers come in.
  const size_t inOpened = Logged(names.outPort + " is open"), outOpened = Logged(names.inPort + " is open");
  Simulator sim(m_dir, {}, names);
  ASSERT_TRUE(sim.Ready());
  const auto on = steady_clock::now();
  ASSERT_TRUE(WaitForLogged(names.outPort + " is open", inOpened + 1)) << "MIDI In did not open";
  ASSERT_TRUE(WaitForLogged(names.inPort + " is open", outOpened + 1)) << "MIDI Out did not open";
  const double opened = Seconds(steady_clock::now() - on).count();
  printf("both ports open %.3f s after the Varno started\n", opened);
  RecordProperty("ports_open_seconds", std::to_string(opened));
  EXPECT_EQ(host->WaitForText(kValueLine, {"Sound sent"}), "Sound sent to the Varno");

  // A request by hand is answered.
  SetVarnoSound(sim, kSoundUnlikeTheStart);
  for (const auto deadline = steady_clock::now() + kDeadline;
       Received(sim.Records(), "edit-buffer-request").empty() && steady_clock::now() < deadline;) {
    m_x.Click(m_window, kRequestKey.x, kRequestKey.y);
    host->Command("wait 300");
  }
  EXPECT_FALSE(Received(sim.Records(), "edit-buffer-request").empty()) << "REQUEST sent no request";
  ExpectSoundArrived(*host, kSoundUnlikeTheStart);
  EXPECT_EQ(host->Quit(), 0);
}

TEST_F(PortsKeptEndToEnd, PortsLostBeforeTheQuitAreBackByNameAtTheNextStart) {
  const SimulatorSetup names = Partner();
  {
    auto sim = std::make_unique<Simulator>(m_dir, std::vector<std::string>{}, names);
    ASSERT_TRUE(sim->Ready());
    std::unique_ptr<Host> host = StartHost();
    ASSERT_NO_FATAL_FAILURE(OpenWindow(*host));
    ASSERT_NO_FATAL_FAILURE(ChooseBothByHand(*host, *sim));
    // Killed, as a synthesizer whose cable is pulled.
    ASSERT_EQ(kill(sim->Pid(), SIGKILL), 0);  // the simulator this test started
    sim.reset();
    const std::string lost = StatusShows(*host, {"MIDI ports lost"});
    EXPECT_EQ(lost, "MIDI ports lost");
    EXPECT_NE(host->ParamText(kDeviceInSelection).find(names.outPort), std::string::npos);
    EXPECT_EQ(host->Quit(), 0);
  }
  Simulator sim(m_dir, {}, names);
  ASSERT_TRUE(sim.Ready());
  std::unique_ptr<Host> host = StartHost();
  ASSERT_NO_FATAL_FAILURE(TakeWindow(*host));
  EXPECT_NE(host->WaitForText(kDeviceInSelection, {names.outPort}).find(names.outPort), std::string::npos);
  EXPECT_NE(host->WaitForText(kDeviceOutSelection, {names.inPort}).find(names.inPort), std::string::npos);
  // Back: the restored sound goes out, and MIDI goes both ways.
  const auto sent = [](const std::vector<Record>& r) { return !Received(r, "sound-dump").empty(); };
  EXPECT_TRUE(sent(sim.WaitFor(sent))) << "the restored sound was not sent";
  CutoffReaches(*host, sim);
  VarnoReaches(*host, sim, 9);
  EXPECT_EQ(host->Quit(), 0);
}

// On a server of the journey's own, filled by another program's clients.
class PortsOnAFullServer : public OnAJackServerOfItsOwn<PortsKeptEndToEnd> {
 protected:
  void SetUp() override {
    if (!m_x.Open()) GTEST_SKIP() << "no X display with input through the server";
    OnAJackServerOfItsOwn::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    std::ofstream file(LogPath());
    if (!m_ownRegistry)
      GTEST_SKIP() << "no JACK registry of the journey's own: filling the server would fill every server's";
  }
  std::vector<std::string> Server() const { return {m_server->Environment()}; }

  // The other program, filling the server until it refuses a client.
  void Fill() {
    ChildProcess::Streams streams = Pipes(m_dir + "/fill-err.txt");
    m_fill.reset(new ChildProcess(JACK_FILL_PROGRAM, {}, Server(), streams));
    std::string line;
    ASSERT_TRUE(m_fill->ReadLine(line, kDeadline)) << "the other program did not fill the server";
    ASSERT_EQ(line.rfind("full ", 0), 0u) << line;
    ASSERT_GT(std::stoi(line.substr(5)), 0) << line;
  }
  // It closes its clients.
  void Free() {
    m_fill->Send("free");
    std::string line;
    ASSERT_TRUE(m_fill->ReadLine(line, kDeadline));
    ASSERT_EQ(line, "freed");
  }
  void TearDown() override {
    if (m_fill) m_fill->Stop("quit");
    OnAJackServerOfItsOwn::TearDown();
  }

  std::unique_ptr<ChildProcess> m_fill;
};

TEST_F(PortsOnAFullServer, ARestoredProjectsPortsThatWouldNotOpenAreShownFailedAndNothingIsTakenAsSent) {
  const SimulatorSetup names = Partner(Server());
  Simulator sim(m_dir, {}, names);
  ASSERT_TRUE(sim.Ready());
  const std::string project = m_dir + "/project.plist";
  {
    std::unique_ptr<Host> host =
        StartHost(Server(), {"open-editor", "window", "editor-commands", "save-state", project}, false);
    ASSERT_NO_FATAL_FAILURE(OpenWindow(*host));
    ASSERT_NO_FATAL_FAILURE(ChooseBothByHand(*host, sim));
    std::string said;
    EXPECT_EQ(host->Quit(&said), 0);
    ASSERT_NE(said.find("state saved to " + project), std::string::npos) << said;
  }
  std::unique_ptr<Host> host = StartHost(
      Server(), {"open-editor", "window", "editor-commands", "restore-state", project, "editor-commands"},
      false);
  ASSERT_NO_FATAL_FAILURE(TakeWindow(*host));
  ASSERT_EQ(host->Command("sync"), "synced");  // its watch of the ports is on the server
  ASSERT_NO_FATAL_FAILURE(Fill());
  sim.Command("records clear");
  ASSERT_EQ(host->EndCommands("state restored from"), "state restored from " + project);

  // Both refused: said so, the names kept, and nothing taken as sent.
  EXPECT_NE(StatusShows(*host, {": cannot open"}).find(": cannot open"), std::string::npos);
  EXPECT_NE(host->ParamText(kDeviceOutSelection).find(names.inPort), std::string::npos);
  EXPECT_NE(host->ParamText(kDeviceInSelection).find(names.outPort), std::string::npos);
  EXPECT_NE(Log().find("could not be opened (the MIDI server is full); it is tried again"), std::string::npos)
      << Log();
  const double turned = TurnCutoff(*host);
  EXPECT_EQ(ReadLines(*host).status, "Set MIDI I/O First!") << "a send was taken as sent";

  // Room again: both open, the restored sound goes out, and the cutoff
  // turned while nothing was open did not.
  ASSERT_NO_FATAL_FAILURE(Free());
  const auto sent = [](const std::vector<Record>& r) { return !Received(r, "sound-dump").empty(); };
  EXPECT_TRUE(sent(sim.WaitFor(sent))) << "the restored sound was not sent once the ports opened";
  for (const std::vector<int>& change : ControlChangesReceived(ReceivedBeforeMarker(*host, sim)))
    EXPECT_FALSE(change.size() == 3 && change[1] == kCutoffController &&
                 change[2] == static_cast<int>(turned))
        << "the cutoff turned while no port was open was sent";
  EXPECT_EQ(host->Quit(), 0);
}

TEST_F(PortsOnAFullServer, AChoiceRefusedByAFullServerOpensOnceThereIsRoomAndTheOutputGoesOn) {
  const SimulatorSetup names = Partner(Server());
  Simulator sim(m_dir, {}, names);
  ASSERT_TRUE(sim.Ready());
  // A run with the output alone chosen at its end (the input set OFF).
  {
    std::unique_ptr<Host> host = StartHost(Server());
    ASSERT_NO_FATAL_FAILURE(OpenWindow(*host));
    ASSERT_NO_FATAL_FAILURE(ChooseBothByHand(*host, sim));
    ASSERT_TRUE(ChoosePortByHand(*host, kMidiInField, "OFF"));
    EXPECT_EQ(host->Quit(), 0);
  }
  std::unique_ptr<Host> host = StartHost(Server());
  ASSERT_NO_FATAL_FAILURE(TakeWindow(*host));
  const auto sent = [](const std::vector<Record>& r) { return !Received(r, "sound-dump").empty(); };
  ASSERT_TRUE(sent(sim.WaitFor(sent))) << "the output did not open";
  EXPECT_EQ(host->WaitForText(kValueLine, {"Sound sent"}).substr(0, 10), "Sound sent");

  // The server full: MIDI In chosen by hand is refused, and said so; the
  // output that worked goes on.
  ASSERT_NO_FATAL_FAILURE(Fill());
  ASSERT_TRUE(ChoosePortByHand(*host, kMidiInField, names.outPort));
  EXPECT_EQ(StatusShows(*host, {"MIDI In: cannot open"}), "MIDI In: cannot open");
  const Lines refused = ReadLines(*host);
  EXPECT_EQ(refused.value, "JACK server full");
  EXPECT_NE(refused.cc.find(names.outPort), std::string::npos) << refused.cc;
  CutoffReaches(*host, sim);

  // The other program closes its clients: the same choice opens by itself,
  // and MIDI goes both ways.
  const size_t opened = Logged(names.outPort + " is open");
  ASSERT_NO_FATAL_FAILURE(Free());
  EXPECT_TRUE(WaitForLogged(names.outPort + " is open", opened + 1)) << Log();
  VarnoReaches(*host, sim, 11);
  CutoffReaches(*host, sim);
  const auto quitting = steady_clock::now();
  std::string said;
  EXPECT_EQ(host->Quit(&said), 0);
  const double quit = Seconds(steady_clock::now() - quitting).count();
  EXPECT_NE(said.find("bye"), std::string::npos) << said;
  printf("the host quit in %.3f s\n", quit);
  RecordProperty("quit_seconds", std::to_string(quit));
}

// The Varno's sound as the simulator holds it equals the editor's, every
// parameter the simulator shows ("show edit").
void ExpectTheVarnosSoundIsTheEditors(Host& host, Simulator& sim) {
  std::string shown;
  for (const std::string& line : sim.Command("show edit"))
    if (line.rfind("edit ", 0) == 0) shown = line;
  std::istringstream values(shown);
  int compared = 0;
  for (std::string pair; values >> pair;) {
    const size_t equals = pair.find('=');
    if (equals == std::string::npos || pair.find_first_not_of("0123456789") != equals) continue;
    const int index = std::stoi(pair.substr(0, equals));
    // A knob may stop between steps: the Varno gets the step's number.
    EXPECT_EQ(sim.EditValue(index), static_cast<int>(host.Param(index))) << "parameter " << index;
    ++compared;
  }
  EXPECT_GT(compared, 0) << "the simulator shows no sound: " << shown;
}

TEST_F(PortsOnAFullServer, AStartOnAFullServerSaysSoAndThePortsOpenByThemselvesOnceThereIsRoom) {
  const SimulatorSetup names = Partner(Server());
  Simulator sim(m_dir, {}, names);
  ASSERT_TRUE(sim.Ready());
  ASSERT_NO_FATAL_FAILURE(RunChoosingBoth(sim, Server()));
  ASSERT_NO_FATAL_FAILURE(Fill());
  std::unique_ptr<Host> host = StartHost(Server());
  ASSERT_NO_FATAL_FAILURE(TakeWindow(*host));
  // Refused by the full server: said so, the names kept, the restored
  // session's line beside the port lines until the musician acts; then the
  // CC line names both ports.
  EXPECT_EQ(StatusShows(*host, {"MIDI ports: cannot open"}), "MIDI ports: cannot open");
  const Lines refused = ReadLines(*host);
  EXPECT_EQ(refused.value, "JACK server full");
  EXPECT_EQ(refused.cc.rfind("Session of ", 0), 0u) << refused.cc;
  m_x.Click(m_window, kHeaderGap.x, kHeaderGap.y);
  const std::string named = host->WaitForText(kCCLine, {"In: "});
  EXPECT_EQ(named.rfind("In: ", 0), 0u) << named;  // both named, cut to the line's width
  EXPECT_EQ(ReadLines(*host).value, "JACK server full");
  EXPECT_NE(host->ParamText(kDeviceOutSelection).find(names.inPort), std::string::npos);
  EXPECT_NE(host->ParamText(kDeviceInSelection).find(names.outPort), std::string::npos);
  EXPECT_NE(Log().find("could not be opened (the MIDI server is full)"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("MIDI server went away"), std::string::npos) << "a full server is no server gone";
  const std::string err = ReadWholeFile(m_dir + "/host-err.txt");
  EXPECT_EQ(err.find("no JACK server"), std::string::npos) << err;

  // Room again: both open by themselves, and the restored sound goes out.
  const size_t inOpened = Logged(names.outPort + " is open"), outOpened = Logged(names.inPort + " is open");
  sim.Command("records clear");
  ASSERT_NO_FATAL_FAILURE(Free());
  EXPECT_TRUE(WaitForLogged(names.outPort + " is open", inOpened + 1)) << Log();
  EXPECT_TRUE(WaitForLogged(names.inPort + " is open", outOpened + 1)) << Log();
  const auto sent = [](const std::vector<Record>& r) { return !Received(r, "sound-dump").empty(); };
  EXPECT_TRUE(sent(sim.WaitFor(sent))) << "the restored sound was not sent once the ports opened";
  EXPECT_EQ(host->Quit(), 0);
}

// The output goes away and the server is full when the editor comes to it
// again (the server started anew and filled while the host was held, so
// that the host finds it full first): said so; a sound turned meanwhile
// goes nowhere; with room again the output opens by itself and the Varno
// gets the sound as the editor shows it.
TEST_F(PortsOnAFullServer, AnOutputThatOpensAgainAfterAFullServerSendsTheSoundAsItStands) {
  const SimulatorSetup names = Partner(Server());
  auto sim = std::make_unique<Simulator>(m_dir, std::vector<std::string>{}, names);
  ASSERT_TRUE(sim->Ready());
  std::unique_ptr<Host> host = StartHost(Server());
  ASSERT_NO_FATAL_FAILURE(OpenWindow(*host));
  ASSERT_NO_FATAL_FAILURE(ChooseBothByHand(*host, *sim));

  ASSERT_EQ(kill(host->Pid(), SIGSTOP), 0);  // the host this test started
  sim.reset();
  m_server->Stop();
  ASSERT_TRUE(m_server->Start(m_dir + "/jackd-again.log"));
  sim = std::make_unique<Simulator>(m_dir, std::vector<std::string>{}, names);
  ASSERT_TRUE(sim->Ready());
  ASSERT_NO_FATAL_FAILURE(Fill());
  ASSERT_EQ(kill(host->Pid(), SIGCONT), 0);
  EXPECT_NE(StatusShows(*host, {": cannot open"}).find(": cannot open"), std::string::npos);
  EXPECT_EQ(ReadLines(*host).value, "JACK server full");
  const double turned = TurnCutoff(*host);
  EXPECT_EQ(ReadLines(*host).status, "Set MIDI I/O First!") << "a send was taken as sent";

  const size_t outOpened = Logged(names.inPort + " is open");
  ASSERT_NO_FATAL_FAILURE(Free());
  EXPECT_TRUE(WaitForLogged(names.inPort + " is open", outOpened + 1)) << Log();
  const auto got = [&] { return sim->EditValue(kFilterCutoff) == static_cast<int>(turned); };
  for (const auto until = steady_clock::now() + kDeadline; !got() && steady_clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(got()) << "the Varno did not get the cutoff " << turned << ": "
                     << sim->EditValue(kFilterCutoff);
  EXPECT_EQ(host->WaitForText(kValueLine, {"Sound sent"}).substr(0, 10), "Sound sent");
  ExpectTheVarnosSoundIsTheEditors(*host, *sim);
  EXPECT_EQ(host->Quit(), 0);
}

// On a server of the journey's own that stops answering: held by SIGSTOP
// from before the host starts; let go again (the parameter) or held to the
// quit.
class PortsOnAHeldServer : public OnAJackServerOfItsOwn<PortsKeptEndToEnd>,
                           public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    if (!m_x.Open()) GTEST_SKIP() << "no X display with input through the server";
    OnAJackServerOfItsOwn::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    std::ofstream file(LogPath());
  }
  void TearDown() override {
    if (m_server) m_server->Hold(false);
    OnAJackServerOfItsOwn::TearDown();
  }
  std::vector<std::string> Server() const { return {m_server->Environment()}; }
};

TEST_P(PortsOnAHeldServer, TheWindowIsDrawnAndAnswersTheLineSaysSoAndTheHostQuitsInTime) {
  const bool answersAgain = GetParam();
  const SimulatorSetup names = Partner(Server());
  Simulator sim(m_dir, {}, names);
  ASSERT_TRUE(sim.Ready());
  Picture before;
  ASSERT_NO_FATAL_FAILURE(before = RunChoosingBoth(sim, Server()));

  ASSERT_TRUE(m_server->Hold(true));
  std::unique_ptr<Host> host = StartHost(Server());
  ASSERT_NO_FATAL_FAILURE(TakeWindow(*host));
  // Drawn: the X server shows the sound page as it was left.
  EXPECT_EQ(Differences(Screen(*host, "held"), before, kSoundPageBox), 0)
      << "the window does not show the sound page as it was left";
  EXPECT_EQ(StatusShows(*host, {"JACK server not answering"}), "JACK server not answering");
  EXPECT_NE(host->ParamText(kDeviceOutSelection).find(names.inPort), std::string::npos);
  // Answering: a real drag turns the cutoff knob.
  const double was = host->Param(kFilterCutoff);
  const double turned = TurnCutoff(*host);
  EXPECT_NE(turned, was) << "the window did not take the drag";

  if (answersAgain) {
    const size_t inOpened = Logged(names.outPort + " is open"), outOpened = Logged(names.inPort + " is open");
    ASSERT_TRUE(m_server->Hold(false));
    EXPECT_TRUE(WaitForLogged(names.outPort + " is open", inOpened + 1)) << Log();
    EXPECT_TRUE(WaitForLogged(names.inPort + " is open", outOpened + 1)) << Log();
    // The Varno gets the sound as the editor shows it, the cutoff turned
    // meanwhile among it.
    const auto got = [&] { return sim.EditValue(kFilterCutoff) == static_cast<int>(turned); };
    for (const auto until = steady_clock::now() + kDeadline; !got() && steady_clock::now() < until;)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(got()) << "the Varno did not get the cutoff " << turned << ": "
                       << sim.EditValue(kFilterCutoff);
  }
  // Bounded by the host's own deadline (Quit): the README's 10 s are
  // printed, not asserted.
  const auto quitting = steady_clock::now();
  std::string said;
  EXPECT_EQ(host->Quit(&said), 0);
  const double quit = Seconds(steady_clock::now() - quitting).count();
  EXPECT_NE(said.find("bye"), std::string::npos) << said;
  printf("the host quit in %.3f s (the server %s)\n", quit, answersAgain ? "answering again" : "held");
  RecordProperty("quit_seconds", std::to_string(quit));
}

INSTANTIATE_TEST_SUITE_P(Server, PortsOnAHeldServer, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "AnswersAgain" : "NeverAnswers");
                         });

}  // namespace
}  // namespace e2e
