// The JACK server restarted under a running editor, end to end. Each test
// starts a JACK server of its own (never the shared one), runs the host and
// the simulated Varno on it, stops the server under them and starts it
// again: the editor says that the server went away, keeps the ports chosen
// by name, and they open again by themselves (or reopened by a project
// recalled then) and carry MIDI again.
#include <unistd.h>

#include "tests/e2e/midi_ports_e2e.h"
#include "tests/e2e/own_jack_server.h"

namespace e2e {
namespace {

class MidiRestartEndToEnd : public OnAJackServerOfItsOwn<MidiPortsEndToEnd> {
 protected:
  void SetUp() override {
    OnAJackServerOfItsOwn::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    std::ofstream file(LogPath());  // the editor writes its log when the file exists
    m_setup = {"restart-varno", "varno-in", "varno-out", {m_server->Environment()}};
  }

  SimulatorSetup m_setup;
};

TEST_F(MidiRestartEndToEnd, PortsOpenAgainByNameAfterTheServerRestarts) {
  auto sim = std::make_unique<Simulator>(m_dir, std::vector<std::string>{}, m_setup);
  ASSERT_TRUE(sim->Ready());
  Host host(m_dir, EDITOR_BUNDLE, {"open-editor", "window", "editor-commands"}, false, m_setup.environment);
  ASSERT_TRUE(host.Open());
  OpenPorts(host, *sim);
  SendsAndReceives(host, *sim, 77);

  // The server goes away with every port on it.
  m_server->Stop();
  const std::string status = WaitForStatus(host, {"MIDI server stopped"});
  EXPECT_EQ(status, "MIDI server stopped");
  EXPECT_TRUE(WaitForLogged("MIDI: the MIDI server went away")) << Log();
  WaitForPortsLost(host, m_setup);
  sim.reset();

  // The server runs again with the Varno's ports: by their names, the
  // editor's ports open on the new server by themselves.
  ASSERT_TRUE(m_server->Start(m_dir + "/jackd-again.log"));
  sim = std::make_unique<Simulator>(m_dir, std::vector<std::string>{}, m_setup);
  ASSERT_TRUE(sim->Ready());
  EXPECT_TRUE(VarnoGreeted(*sim)) << "the ports did not open again";
  EXPECT_NE(host.Command("get-param-text " + std::to_string(kDeviceInSelection)).find(m_setup.outPort),
            std::string::npos);
  EXPECT_NE(host.Command("get-param-text " + std::to_string(kDeviceOutSelection)).find(m_setup.inPort),
            std::string::npos);
  SendsAndReceives(host, *sim, 33);
  EXPECT_EQ(host.Quit(), 0);
}

TEST_F(MidiRestartEndToEnd, AProjectRecalledAfterTheServerRestartsFindsItsPorts) {
  const std::string project = m_dir + "/project.plist";
  auto sim = std::make_unique<Simulator>(m_dir, std::vector<std::string>{}, m_setup);
  ASSERT_TRUE(sim->Ready());
  Host host(m_dir, EDITOR_BUNDLE,
            {"open-editor", "window", "editor-commands", "save-state", project, "editor-commands",
             "restore-state", project, "editor-commands"},
            false, m_setup.environment);
  ASSERT_TRUE(host.Open());
  OpenPorts(host, *sim);
  SendsAndReceives(host, *sim, 77);
  ASSERT_EQ(host.EndCommands("state saved to"), "state saved to " + project);

  m_server->Stop();
  WaitForPortsLost(host, m_setup);
  sim.reset();
  ASSERT_TRUE(m_server->Start(m_dir + "/jackd-again.log"));
  sim = std::make_unique<Simulator>(m_dir, std::vector<std::string>{}, m_setup);
  ASSERT_TRUE(sim->Ready());
  ASSERT_EQ(sim->Command("set " + std::to_string(kFilterCutoff) + " 5").back(), "ok");

  // The project recalled now reopens both ports by their names and sends
  // its sound to the Varno.
  ASSERT_EQ(host.EndCommands("state restored from"), "state restored from " + project);
  EXPECT_NE(host.Command("get-param-text " + std::to_string(kDeviceInSelection)).find(m_setup.outPort),
            std::string::npos);
  EXPECT_NE(host.Command("get-param-text " + std::to_string(kDeviceOutSelection)).find(m_setup.inPort),
            std::string::npos);
  const auto dumps =
      Received(sim->WaitFor([](const std::vector<Record>& r) { return !Received(r, "sound-dump").empty(); }),
               "sound-dump");
  ASSERT_FALSE(dumps.empty()) << "the recalled sound was not sent";
  EXPECT_EQ(sim->EditValue(kFilterCutoff), 78);  // the value the Varno sent last before the save
  EXPECT_EQ(host.Quit(), 0);
}

}  // namespace
}  // namespace e2e
