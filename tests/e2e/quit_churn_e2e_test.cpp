// Quitting while other programs' JACK clients come and go, on a JACK server
// of the journey's own: loops of `jack_lsp -c`, and a program whose clients
// each run a moment with a port and are, for a while before they close,
// what a client is while it goes away (jack_churn.cpp, --half-gone): the
// server then refuses the opens of others, and the JACK library may take
// the server for gone. The musician has chosen the ports and saved the
// project beforehand. Each host restores the project, and the unit is
// closed and opened again with the project restored, over and over (each
// close of the unit closes its clients as a quit does, and each restore
// opens the ports again, or tries to), then the host quits. However the
// JACK library takes this (an open refused, a close it keeps waiting for
// good), every host ends after "bye", with exit status 0, having restored
// the project each time, with no sanitizer's report and no client of the
// editor left open; a host that does not end fails the journey
// (Host::Quit).
#include <string>
#include <vector>

#include "tests/e2e/clients_coming_and_going.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/own_jack_server.h"

namespace e2e {
namespace {

constexpr int kHosts = 4;
// Unit closes and opens in each host's life.
constexpr int kReopens = 8;
constexpr int kListers = 2;
// How long each of the churn program's clients looks half gone.
constexpr const char* kHalfGoneMs = "200";

using QuitUnderChurnEndToEnd = OnAJackServerOfItsOwn<EditorEndToEnd>;

TEST_F(QuitUnderChurnEndToEnd, EveryQuitEndsCleanlyWhileOtherProgramsClientsComeAndGo) {
  const std::vector<std::string> server = {m_server->Environment()};
  Simulator sim(m_dir, {"--device-id", "5"}, {"", "", "", server});
  ASSERT_TRUE(sim.Ready());
  const std::string state = m_dir + "/project.plist";
  {
    Host host(m_dir, EDITOR_BUNDLE, {"open-editor", "view", "editor-commands", "save-state", state}, false,
              server);
    ASSERT_TRUE(host.Open());
    ASSERT_TRUE(ChooseThePorts(host, sim));
    ASSERT_EQ(host.Quit(), 0);
  }
  ClientsComingAndGoing others(server, kListers, {JACK_CHURN_PROGRAM, "--half-gone", kHalfGoneMs});
  ASSERT_TRUE(others.Started());
  std::vector<std::string> actions = {"open-editor", "view", "editor-commands", "restore-state", state};
  for (int reopen = 0; reopen < kReopens; ++reopen)
    actions.insert(actions.end(), {"reopen", "restore-state", state});
  for (int round = 0; round < kHosts; ++round) {
    SCOPED_TRACE("host " + std::to_string(round));
    Host host(m_dir, EDITOR_BUNDLE, actions, false, server);
    ASSERT_TRUE(host.Open());
    std::string said;
    EXPECT_EQ(host.Quit(&said), 0) << said;
    EXPECT_NE(said.find("bye\n"), std::string::npos) << said;
    size_t restored = 0;
    for (size_t at = said.find("state restored from " + state); at != std::string::npos;
         at = said.find("state restored from " + state, at + 1))
      ++restored;
    EXPECT_EQ(restored, static_cast<size_t>(kReopens + 1)) << said;
    const std::string errors = ReadWholeFile(m_dir + "/host-err.txt");
    EXPECT_EQ(errors.find("left open at exit"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
  }
}

}  // namespace
}  // namespace e2e
