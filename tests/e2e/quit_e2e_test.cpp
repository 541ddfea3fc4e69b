// Quitting the host while the editor's ports are open and messages are on
// their way to the Varno, on a machine busy with other work: the host says
// "bye" and ends cleanly every time, a hundred times in a row. The output's
// client must be closed before anything its server's cycles read is freed;
// a fault there shows only now and then, so the quit is repeated. So is the
// quit after a project was saved, the unit closed, opened again and the
// project restored, while another program opens and closes clients on the
// same server all the while. Whatever the editor was doing when the host
// quit, no JACK client of it is left open when the process ends (the host
// fails when one is).
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/clients_coming_and_going.h"
#include "tests/e2e/e2e_fixture.h"

// After the test framework: Xlib defines names (None, Bool) it uses.
#include "tests/e2e/x_alert.h"

namespace e2e {
namespace {

constexpr int kQuits = 100;
constexpr int kBusyProcesses = 8;

// Processes that keep every core busy while the object lives.
class BusyMachine {
 public:
  explicit BusyMachine(int processes) {
    ChildProcess::Streams quiet;
    quiet.outputFile = quiet.errorFile = "/dev/null";
    for (int i = 0; i < processes; ++i)
      m_busy.emplace_back(
          new ChildProcess("/usr/bin/nice", {"-n", "19", "/usr/bin/sha1sum", "/dev/zero"}, {}, quiet));
  }
  ~BusyMachine() {
    for (auto& busy : m_busy) busy->Stop("", std::chrono::milliseconds(0));  // each by its own id
  }
  bool Started() const {
    for (const auto& busy : m_busy)
      if (!busy->Started()) return false;
    return true;
  }

 private:
  std::vector<std::unique_ptr<ChildProcess>> m_busy;
};

// 200 rounds ran clean by hand; the test keeps fewer, for its time.
constexpr int kRecallRounds = 15;

TEST_F(EditorEndToEnd, QuittingAfterAProjectWasSavedReopenedAndRestoredEndsCleanlyWhileClientsComeAndGo) {
  Simulator sim(m_dir, {"--device-id", "5"});
  ASSERT_TRUE(sim.Ready());
  ClientsComingAndGoing others;
  ASSERT_TRUE(others.Started());
  const std::string state = m_dir + "/project.plist";
  for (int round = 0; round < kRecallRounds; ++round) {
    Host host(
        m_dir, EDITOR_BUNDLE,
        {"open-editor", "view", "editor-commands", "save-state", state, "reopen", "restore-state", state});
    ASSERT_TRUE(host.Open()) << "round " << round;
    ASSERT_TRUE(ChooseThePorts(host, sim));
    std::string said;
    const int code = host.Quit(&said);
    ASSERT_EQ(code, 0) << "round " << round << " ended with " << code;
    ASSERT_NE(said.find("state restored from " + state), std::string::npos)
        << "round " << round << ": " << said;
  }
}

// What the editor is doing when the host quits: each case starts from the
// editor open in its window with the welcome note closed.
constexpr int kRoundsPerCase = 4;

// Clicks (x, y) until a menu is open (a panel over the window takes clicks
// meanwhile); whether one is.
bool OpenMenuAt(Host& host, int x, int y) {
  const std::string click = "click " + std::to_string(x) + " " + std::to_string(y);
  for (const auto deadline = steady_clock::now() + kDeadline; steady_clock::now() < deadline;) {
    if (host.Command(click).find("a menu is open") != std::string::npos) return true;
    host.Command("wait 100");
  }
  return false;
}

struct QuitCase {
  const char* what;
  std::vector<std::string> actions;  // of the host
  std::function<void(Host&, Simulator&)> before;
};

TEST_F(EditorEndToEnd, NoJackClientIsLeftOpenWhateverTheEditorWasDoingWhenTheHostQuit) {
  Simulator sim(m_dir, {"--device-id", "5"});
  ASSERT_TRUE(sim.Ready());
  ClientsComingAndGoing others;
  ASSERT_TRUE(others.Started());
  XServer x;
  const std::string state = m_dir + "/project.plist";
  const std::vector<QuitCase> cases = {
      {"the port menu open before a port was chosen", kWindowCommands,
       [](Host& host, Simulator&) { EXPECT_TRUE(OpenMenuAt(host, kMidiInField.x, kMidiInField.y)); }},
      {"the unit's ports chosen", kWindowCommands,
       [this](Host& host, Simulator& sim) { OpenPorts(host, sim); }},
      {"the port menu open with the ports chosen", kWindowCommands,
       [this](Host& host, Simulator& sim) {
         OpenPorts(host, sim);
         EXPECT_TRUE(OpenMenuAt(host, kMidiInField.x, kMidiInField.y));
       }},
      {"a request of every program in flight", kWindowCommands,
       [this, &x](Host& host, Simulator& sim) {
         OpenPorts(host, sim);
         host.Command("set-param " + std::to_string(kMainTab) + " 1");
         // The request asks before it replaces the edited bank's slots.
         EXPECT_TRUE(ChooseAndAnswer(host, x.display(), kLibrarianMainMenu.x, kLibrarianMainMenu.y,
                                     "Request Patch Data>All Patches from Memory", XK_Return));
       }},
      {"the project saved, the unit closed, opened again and the project restored",
       {"open-editor", "window", "editor-commands", "save-state", state, "reopen", "restore-state", state},
       [this](Host& host, Simulator& sim) { OpenPorts(host, sim); }},
  };
  for (const QuitCase& c : cases)
    for (int round = 0; round < kRoundsPerCase; ++round) {
      SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round));
      Host host(m_dir, EDITOR_BUNDLE, c.actions, true);
      ASSERT_TRUE(host.Open());
      CloseWelcomeNote(host);
      ASSERT_NO_FATAL_FAILURE(c.before(host, sim));
      EXPECT_EQ(host.Quit(), 0);
      const std::string errors = ReadWholeFile(m_dir + "/host-err.txt");
      EXPECT_EQ(errors.find("left open at exit"), std::string::npos) << errors;
      EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
    }
}

TEST_F(EditorEndToEnd, QuittingWithPortsOpenOnABusyMachineEndsCleanlyEveryTime) {
  Simulator sim(m_dir, {"--device-id", "5"});
  ASSERT_TRUE(sim.Ready());
  BusyMachine busy(kBusyProcesses);
  ASSERT_TRUE(busy.Started());
  const auto start = steady_clock::now();
  for (int quit = 0; quit < kQuits; ++quit) {
    Host host(m_dir, EDITOR_BUNDLE, kWindowCommands);
    ASSERT_TRUE(host.Open()) << "quit " << quit;
    // Both ports open when the choices are taken (the output sends its
    // enquiry at once); the messages below are still on their way when the
    // quit comes.
    ASSERT_TRUE(ChooseThePorts(host, sim));
    for (int value = 0; value < 8; ++value)
      host.Command("set-param " + std::to_string(kFilterCutoff) + " " +
                   std::to_string(10 + quit % 50 + value));
    std::string said;
    const int code = host.Quit(&said);
    ASSERT_EQ(code, 0) << "quit " << quit << " ended with " << code;
    ASSERT_NE(said.find("bye"), std::string::npos) << "quit " << quit << ": " << said;
  }
  const double seconds = std::chrono::duration<double>(steady_clock::now() - start).count();
  RecordProperty("seconds_for_all_quits", std::to_string(seconds));
  printf("%d quits in %.1f s\n", kQuits, seconds);
}

}  // namespace
}  // namespace e2e
