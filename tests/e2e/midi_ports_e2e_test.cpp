// MIDI ports that go away and come back, end to end: the partner program
// (the simulated Varno) ends and a new one makes ports of the same names on
// the shared JACK server; the editor says so in its window and its log,
// keeps both ports chosen by their names, and opens them again by itself:
// they carry MIDI both ways.
#include "tests/e2e/midi_ports_e2e.h"

#include <fstream>

namespace e2e {
namespace {

TEST_F(MidiPortsEndToEnd, PortsOfAPartnerThatEndedOpenAgainByNameWhenItIsBack) {
  const SimulatorSetup names = NamedPartner();
  auto sim = std::make_unique<Simulator>(m_dir, std::vector<std::string>{}, names);
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands);
  ASSERT_NO_FATAL_FAILURE(OpenOnPartner(host, *sim, 77));
  const Picture open = Snapshot(host, "open");

  // The partner ends: both its ports go, and the editor says so, its port
  // fields still naming them.
  sim.reset();
  WaitForPortsLost(host, names);
  const std::string status = WaitForStatus(host, {"MIDI ports lost"});
  EXPECT_EQ(status, "MIDI ports lost");
  const Picture lost = Snapshot(host, "lost");
  EXPECT_EQ(open.Differences(lost, kMidiInLeft, kMidiInTop, kMidiInRight, kMidiInBottom), 0)
      << "MIDI In no longer names the port";
  EXPECT_NE(Log().find("MIDI: MIDI In port "), std::string::npos) << Log();

  // A new partner makes ports of the same names: they open by themselves,
  // the partner is asked who it is, and they work.
  sim = std::make_unique<Simulator>(m_dir, std::vector<std::string>{}, names);
  ASSERT_TRUE(sim->Ready());
  EXPECT_TRUE(VarnoGreeted(*sim)) << "the ports did not open again";
  SendsAndReceives(host, *sim, 33);
  EXPECT_EQ(host.Quit(), 0);
}

}  // namespace
}  // namespace e2e
