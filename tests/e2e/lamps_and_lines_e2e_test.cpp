// The header's lamps, lines and port menus as a musician meets them, in the
// editor's X window from a freshly installed data folder, against the
// simulated Varno over JACK, with real input through the X server:
// - run as tools/run-editor.sh runs it (the ports chosen by commands that
//   end with quit, then the window until it is closed), REQUEST lights RX
//   and TX and both go dark after the last byte; the window closed, the
//   host ends with nothing said about threads;
// - a start that restores the session says so, and keeps saying it beside
//   the port lines (the Varno off: its ports not found; the Varno on: the
//   recalled sound sent) until the musician acts; the lines are read from
//   the X server's pixels;
// - neither port menu lists a port of the editor's own, and a port chosen
//   from its menu ends the gesture the host heard begin.
#include <jack/jack.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/drawn_lines.h"
#include "tests/e2e/midi_ports_e2e.h"
#include "tests/e2e/x_librarian.h"

namespace e2e {
namespace {

using Seconds = std::chrono::duration<double>;

// The lamps right of the port fields: RX beside MIDI IN, TX beside MIDI OUT.
constexpr Box kRxLampArea{584, 11, 606, 33}, kTxLampArea{584, 51, 606, 73};

// The host as tools/run-editor.sh runs it: its commands, then its window
// until it is closed, keeping its session.
const std::vector<std::string> kReadmeActions = {"open-editor", "window", "editor-commands", "run-editor",
                                                 "0"};

// The full JACK name ("client:port") of a port of that name; "" when none.
std::string FullPortName(const std::string& port) {
  std::string full;
  const std::string name = "e2e-probe-" + std::to_string(getpid());
  jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, nullptr);
  if (!client) return full;
  if (const char** found = jack_get_ports(client, (":" + port + "$").c_str(), JACK_DEFAULT_MIDI_TYPE, 0)) {
    if (found[0]) full = found[0];
    jack_free(found);
  }
  jack_client_close(client);
  return full;
}

class LampsAndLinesEndToEnd : public XLibrarianEndToEnd {
 protected:
  std::string SessionFile() const { return m_dir + "/state/vivivi-host/VivivI.session"; }
  std::string ErrorStream() const { return ReadWholeFile(m_dir + "/host-err.txt"); }

  // Both lamps show as in dark, the window before any byte passed a port.
  bool LampsDark(const Picture& dark) {
    const Picture now = m_x.Capture(m_window);
    return now.Loaded() && Differences(now, dark, kRxLampArea) == 0 &&
           Differences(now, dark, kTxLampArea) == 0;
  }

  // The lines the host reads and what the X server shows, taken while the
  // lines stay as they are: the picture is of the lines read. The host
  // reads a line's first 55 characters: a line that begins a text of
  // wholeTexts is that text.
  Lines SteadyLines(Host& host, const std::string& name, Picture* shown,
                    const std::vector<std::string>& wholeTexts = {}) {
    Lines before = ReadLines(host);
    for (const auto deadline = steady_clock::now() + kDeadline; steady_clock::now() < deadline;) {
      *shown = Screen(host, name);
      const Lines after = ReadLines(host);
      if (after.status == before.status && after.value == before.value && after.cc == before.cc) break;
      before = after;
    }
    for (std::string* line : {&before.status, &before.value, &before.cc})
      for (const std::string& whole : wholeTexts)
        if (!line->empty() && whole.rfind(*line, 0) == 0) *line = whole;
    return before;
  }

  // Each of the three lines on the screen is the editor's drawing of the
  // line's text: the words are those.
  void ExpectTheScreenShows(const Picture& shown, const Lines& lines, const std::string& name) {
    const Picture drawn = m_drawn.Draw(lines.status, lines.value, lines.cc);
    ASSERT_TRUE(drawn.Loaded()) << "the editor of the test drew no window";
    const struct {
      const char* line;
      Box box;
      const std::string& text;
    } kLines[] = {
        {"status", kStatusBox, lines.status}, {"value", kValueBox, lines.value}, {"CC", kCCBox, lines.cc}};
    for (const auto& l : kLines)
      EXPECT_EQ(Differences(shown, drawn, l.box), 0)
          << "the " << l.line << " line does not show \"" << l.text << "\" (" << name << ".png)";
  }

  DrawnLines m_drawn;
};

// ---- The lamps, the README's way ------------------------------------------------

TEST_F(LampsAndLinesEndToEnd, RunTheReadmesWayRxAndTxGoDarkAfterTheLastByteAndTheEndSaysNothingOfThreads) {
  Simulator sim(m_dir);
  ASSERT_TRUE(sim.Ready());
  Host host(m_dir, EDITOR_BUNDLE, kReadmeActions, true, {}, /*keepSession*/ true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host));
  const Picture dark = Screen(host, "dark");
  // The script's ports, then its quit: the window runs on until it is closed.
  ASSERT_TRUE(ChooseThePorts(host, sim));
  ASSERT_TRUE(VarnoGreeted(sim)) << "the Varno was not asked who it is";
  EXPECT_EQ(host.WaitForText(kStatusLine, {"Plug-in is ready to go!"}), "Plug-in is ready to go!");
  host.Send("quit");
  ASSERT_EQ(host.Answer(), "bye");
  EXPECT_TRUE(XServer::WaitFor([&] { return LampsDark(dark); })) << "the greeting left a lamp lit";

  // REQUEST by hand (again while a click finds the Varno's answer under way).
  sim.Command("records clear");
  const auto requested = [](const std::vector<Record>& r) {
    return !Received(r, "edit-buffer-request").empty();
  };
  for (const auto deadline = steady_clock::now() + kDeadline;
       !requested(sim.Records()) && steady_clock::now() < deadline;) {
    m_x.Click(m_window, kRequestKey.x, kRequestKey.y);
    for (int look = 0; look < 40 && !requested(sim.Records()); ++look)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(requested(sim.Records())) << "REQUEST sent no request";

  // The lamps go dark once the bytes stop: the time from the last record
  // of the Varno's to the lamps seen dark.
  size_t seen = 0;
  auto lastByte = steady_clock::now();
  bool litSeen = false, darkNow = false;
  for (const auto deadline = steady_clock::now() + kDeadline; steady_clock::now() < deadline;) {
    const size_t records = sim.Records().size();
    darkNow = LampsDark(dark);
    litSeen = litSeen || !darkNow;
    if (records != seen) {
      seen = records;
      lastByte = steady_clock::now();
      continue;
    }
    if (darkNow) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const double after = Seconds(steady_clock::now() - lastByte).count();
  m_x.Capture(m_window, m_dir + "/after.png");
  EXPECT_TRUE(darkNow) << "RX or TX still lit " << after << " s after the last byte (after.png)";
  if (darkNow) {
    printf("RX and TX dark %.3f s after the last byte (lit seen: %s)\n", after, litSeen ? "yes" : "no");
    RecordProperty("lamps_dark_seconds", std::to_string(after));
  }

  // The window closed: the host ends, with nothing to say about threads.
  m_x.CloseWindow(host.HostWindow());
  std::string said;
  EXPECT_EQ(host.Wait(&said), 0) << said;
  const std::string errors = ErrorStream();
  EXPECT_EQ(errors.find("thread"), std::string::npos) << errors;
}

// ---- The restored line beside the port lines -----------------------------------

// A start that restores the session names it on the CC line while the port
// lines take the status and value lines: the Varno off (its ports not
// found) or on (the recalled sound sent to it). The musician's first action
// ends it.
TEST_F(LampsAndLinesEndToEnd, TheRestoredLineStandsBesideThePortLinesUntilTheMusicianActs) {
  const SimulatorSetup names{UniqueName("varno"), UniqueName("in"), UniqueName("out"), {}};
  std::string missing;  // the value line naming both ports as missing
  {
    Simulator sim(m_dir, {}, names);
    Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true, {}, /*keepSession*/ true);
    ASSERT_NO_FATAL_FAILURE(OpenWindow(host, &sim));
    missing = "In: " + FullPortName(sim.outPort) + " | Out: " + FullPortName(sim.inPort);
    ASSERT_EQ(host.Quit(), 0);
  }
  const struct {
    const char* what;
    bool varnoOn;
  } kCases[] = {{"the Varno off", false}, {"the Varno on", true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<Simulator> sim;
    if (c.varnoOn) {
      sim = std::make_unique<Simulator>(m_dir, std::vector<std::string>{}, names);
      ASSERT_TRUE(sim->Ready());
    }
    struct stat file {};
    ASSERT_EQ(stat(SessionFile().c_str(), &file), 0);
    const std::string restored = "Session of " + HourAndMinute(file.st_mtime) + " restored";
    Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true, {}, /*keepSession*/ true);
    ASSERT_TRUE(host.Open());
    m_window = host.EditorWindow();
    ASSERT_NE(m_window, 0u) << host.OpenLine();
    const std::string name = c.varnoOn ? "restored-varno-on" : "restored-varno-off";
    if (c.varnoOn)
      EXPECT_EQ(host.WaitForText(kValueLine, {"Sound sent to the Varno"}), "Sound sent to the Varno");
    else
      EXPECT_EQ(host.WaitForText(kStatusLine, {"MIDI ports not found"}), "MIDI ports not found");

    Picture shown;
    const Lines lines = SteadyLines(host, name, &shown, {missing});
    if (!c.varnoOn) {
      EXPECT_EQ(lines.status, "MIDI ports not found");
      EXPECT_EQ(lines.value, missing);
    }
    EXPECT_EQ(lines.cc, restored);
    ExpectTheScreenShows(shown, lines, name);

    // The musician's first action, a click on nothing: the line goes, and
    // the others stay.
    m_x.Click(m_window, kHeaderGap.x, kHeaderGap.y);
    const Lines acted = SteadyLines(host, name + "-acted", &shown, {missing});
    EXPECT_EQ(acted.status, lines.status);
    EXPECT_EQ(acted.value, lines.value);
    EXPECT_EQ(acted.cc, "");
    ExpectTheScreenShows(shown, acted, name + "-acted");
    EXPECT_EQ(host.Quit(), 0);
  }
}

// ---- The port menus ----------------------------------------------------------------

// The editor's own JACK ports: those connected to the Varno's ports.
std::vector<std::string> EditorsPorts(const Simulator& sim) {
  std::vector<std::string> ports;
  const std::string name = "e2e-probe-" + std::to_string(getpid());
  jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, nullptr);
  if (!client) return ports;
  for (const std::string& varno : {sim.inPort, sim.outPort}) {
    const char** found = jack_get_ports(client, (":" + varno + "$").c_str(), JACK_DEFAULT_MIDI_TYPE, 0);
    if (!found) continue;
    if (found[0])
      if (const char** connected =
              jack_port_get_all_connections(client, jack_port_by_name(client, found[0]))) {
        for (const char** port = connected; *port; ++port) ports.push_back(*port);
        jack_free(connected);
      }
    jack_free(found);
  }
  jack_client_close(client);
  return ports;
}

// The client of a full port name.
std::string ClientOf(const std::string& port) { return port.substr(0, port.find(':')); }

TEST_F(LampsAndLinesEndToEnd, NeitherPortMenuListsAPortOfTheEditorsOwnAndAChoiceEndsItsGesture) {
  Simulator sim(m_dir);
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host, &sim));
  // The greeting's overlay gone: the fields take clicks.
  ASSERT_EQ(host.WaitForText(kStatusLine, {"Plug-in is ready to go!"}), "Plug-in is ready to go!");
  const std::vector<std::string> own = EditorsPorts(sim);
  ASSERT_EQ(own.size(), 2u) << "the editor's ports are not both connected to the Varno's";

  const struct {
    const char* field;
    Point at;
    int param;
    std::string varno;  // the Varno's port the menu lists
  } kFields[] = {{"MIDI IN", kMidiInField, kDeviceInSelection, sim.outPort},
                 {"MIDI OUT", kMidiOutField, kDeviceOutSelection, sim.inPort}};
  for (const auto& f : kFields) {
    SCOPED_TRACE(f.field);
    const size_t before = m_x.ShownPopups().size();
    m_x.Click(m_window, f.at.x, f.at.y);
    ASSERT_TRUE(XServer::WaitFor([&] { return m_x.ShownPopups().size() > before; })) << "no menu showed";
    std::vector<ShownEntry> entries;
    std::string varnoEntry;
    XServer::WaitFor([&] {
      entries = ShownEntries(host);
      for (const ShownEntry& entry : entries)
        if (entry.title.size() > f.varno.size() &&
            entry.title.compare(entry.title.size() - f.varno.size() - 1, std::string::npos, ":" + f.varno) ==
                0)
          varnoEntry = entry.title;
      return !varnoEntry.empty();
    });
    ASSERT_FALSE(varnoEntry.empty()) << "the menu lists no " << f.varno << ": "
                                     << host.Command("menu-entries");
    for (const ShownEntry& entry : entries)
      for (const std::string& port : own)
        EXPECT_NE(ClientOf(entry.title), ClientOf(port)) << "the menu lists the editor's own " << entry.title;

    // The Varno's port chosen by hand: the host hears the gesture begin and end.
    ASSERT_TRUE(WalkMenuByHand(m_x, host, {varnoEntry}, before));
    ASSERT_EQ(host.Command("sync"), "synced");
    const std::string begin = "host heard: gesture begin of parameter " + std::to_string(f.param);
    const std::string end = "host heard: gesture end of parameter " + std::to_string(f.param);
    const std::vector<std::string>& heard = host.Heard();
    size_t began = heard.size();
    for (size_t i = 0; i < heard.size(); ++i)
      if (heard[i] == begin) began = i;
    ASSERT_LT(began, heard.size()) << "the host heard no gesture begin";
    bool ended = false;
    for (size_t i = began + 1; i < heard.size(); ++i) ended = ended || heard[i] == end;
    EXPECT_TRUE(ended) << "the host heard the gesture begin and never end";
  }
  EXPECT_EQ(host.Quit(), 0);
}

}  // namespace
}  // namespace e2e
