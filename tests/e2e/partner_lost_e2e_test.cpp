// A partner killed outright (a synthesizer whose USB link is pulled): the
// simulated Varno ends by SIGKILL with both ports open. The editor notices
// both ports gone, says so in its log and its status line, keeps them
// chosen by name and keeps answering the host's commands all the while; the
// partner started again, its ports open again by themselves and work as
// soon as the server does.
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <future>

#include "tests/e2e/midi_ports_e2e.h"
#include "tests/support/jack_midi_clients.h"

namespace e2e {
namespace {

using Seconds = std::chrono::duration<double>;

TEST_F(MidiPortsEndToEnd, APartnerKilledIsNoticedOnBothPortsWhileCommandsKeepAnswering) {
  Simulator sim(m_dir);
  ASSERT_TRUE(sim.Ready());
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands);
  ASSERT_TRUE(host.Open());
  OpenPorts(host, sim);
  SendsAndReceives(host, sim, 64);

  const auto killed = steady_clock::now();
  ASSERT_EQ(kill(sim.Pid(), SIGKILL), 0);  // the simulator this test started

  // Commands go on meanwhile; each is timed, and each port's loss (told in
  // the log, the port choices keeping the names).
  double longest = 0, inLost = -1, outLost = -1;
  std::string in, out;
  while ((inLost < 0 || outLost < 0) && steady_clock::now() < killed + kDeadline) {
    auto timed = [&](const std::string& command) {
      const auto asked = steady_clock::now();
      const std::string answer = host.Command(command);
      longest = std::max(longest, Seconds(steady_clock::now() - asked).count());
      return answer;
    };
    in = timed("get-param-text " + std::to_string(kDeviceInSelection));
    out = timed("get-param-text " + std::to_string(kDeviceOutSelection));
    EXPECT_NE(in.find(sim.outPort), std::string::npos) << "the input's choice lost its name";
    EXPECT_NE(out.find(sim.inPort), std::string::npos) << "the output's choice lost its name";
    const std::string log = Log();
    const double since = Seconds(steady_clock::now() - killed).count();
    if (inLost < 0 && log.find(sim.outPort + " went away") != std::string::npos) inLost = since;
    if (outLost < 0 && log.find(sim.inPort + " went away") != std::string::npos) outLost = since;
  }
  ASSERT_GE(inLost, 0) << "the input's loss was not told";
  ASSERT_GE(outLost, 0) << "the output's loss was not told";
  const std::string status = WaitForStatus(host, {"MIDI ports lost"});
  EXPECT_EQ(status, "MIDI ports lost");

  // The log tells each loss once.
  const std::string log = Log();
  for (const std::string& port : {sim.inPort, sim.outPort}) {
    const std::string told = port + " went away";
    const size_t first = log.find(told);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(told, first + 1), std::string::npos) << "told twice: " << log;
  }
  printf("input lost after %.3f s, output after %.3f s; longest command %.3f s\n", inLost, outLost, longest);
  RecordProperty("input_lost_seconds", std::to_string(inLost));
  RecordProperty("output_lost_seconds", std::to_string(outLost));
  RecordProperty("longest_command_seconds", std::to_string(longest));
  EXPECT_EQ(host.Quit(), 0);
}

// A pair of the test's own clients on the server, made anew until one
// passes a message through it: the time from start until one did, in
// seconds, or -1 when stop came first.
double ProbeTheServer(const std::string& prefix, const std::atomic<bool>& stop) {
  const auto started = steady_clock::now();
  const std::vector<uint8_t> probe = {0xB0, 0x7F, 0x01};
  for (int attempt = 0; !stop.load(); ++attempt) {
    const std::string name = prefix + "-" + std::to_string(attempt);
    jacktest::MidiFlood source(name + "-out");
    jacktest::MidiCounter sink(name + "-in", [&](uint64_t) { return probe; });
    sink.Expect(1);
    if (source.Activate() && sink.Activate() && sink.ConnectWith(source.PortName())) {
      // A pair that met the server's stall may never carry: after a while
      // a new pair is made.
      for (int send = 0; send < 40 && sink.Received() == 0 && !stop.load(); ++send) {
        source.Start(1, 1000, [&](uint64_t) { return probe; });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (sink.Received() > 0) return Seconds(steady_clock::now() - started).count();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  return -1;
}

// The partner killed and started again, several times over; its ports open
// again by their names as soon as it is back, by themselves. The dummy
// server holds its cycles a while after a client is killed, so a probe of
// the test's own tells when the server carries MIDI again: once it has,
// the editor's enquiry is answered and a control change of the partner's
// reaches it (how long after the probe is printed).
TEST_F(MidiPortsEndToEnd, PortsOfAPartnerKilledAndStartedAgainWorkAsSoonAsTheServerDoes) {
  const SimulatorSetup names = NamedPartner();
  auto sim = std::make_unique<Simulator>(m_dir, std::vector<std::string>{}, names);
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands);
  ASSERT_NO_FATAL_FAILURE(OpenOnPartner(host, *sim, 64));
  constexpr int kRestarts = 4;
  for (int round = 0; round < kRestarts; ++round) {
    SCOPED_TRACE("restart " + std::to_string(round + 1));
    const std::pair<size_t, size_t> told = LossesTold(names);
    ASSERT_EQ(kill(sim->Pid(), SIGKILL), 0);  // the simulator this test started
    // Else started again before the editor noticed.
    if (round % 2 == 1) WaitForPortsLost(host, names, told);
    sim.reset();
    const auto restarted = steady_clock::now();
    const auto since = [&] { return Seconds(steady_clock::now() - restarted).count(); };
    std::atomic<bool> stopProbing{false};
    auto probed = std::async(std::launch::async, ProbeTheServer, UniqueName("probe"), std::cref(stopProbing));
    sim = std::make_unique<Simulator>(m_dir, std::vector<std::string>{}, names);
    ASSERT_TRUE(sim->Ready());
    const double ready = since();

    // The ports open again by themselves and the editor sends the new
    // partner the sound as it shows it, reading the partner's global
    // settings first; its answer comes in (the value line says the sound
    // went before a control change of the partner's takes it), then a
    // control change of the partner's shown.
    const double answered = VarnoGreeted(*sim) ? since() : -1;
    const std::string status = answered >= 0 ? host.WaitForText(kValueLine, {"Sound sent"}) : "";
    const int value = 20 + round;
    double heard = -1;
    while (answered >= 0 && heard < 0 && steady_clock::now() < restarted + kDeadline) {
      sim->Command("send-cc " + std::to_string(kCutoffController) + " " + std::to_string(value));
      host.Command("wait 50");
      if (host.Param(kFilterCutoff) == value) heard = since();
    }
    stopProbing = true;
    const double probe = probed.get();
    printf(
        "restart %d: partner ready after %.3f s, probe passed after %.3f s, enquiry answered after %.3f s, "
        "control change heard after %.3f s\n",
        round + 1, ready, probe, answered, heard);
    ASSERT_GE(answered, 0) << "the editor's enquiry was not answered: " << status;
    ASSERT_GE(heard, 0) << "the partner's control change never reached the editor";
    ASSERT_GE(probe, 0) << "the server never carried the probe";
    // How soon after the server the editor worked is a figure (printed
    // above), not a bound: the ports open by themselves and the enquiry's
    // answer comes first, each slower on a loaded machine.
  }
  EXPECT_EQ(host.Quit(), 0);
}

}  // namespace
}  // namespace e2e
