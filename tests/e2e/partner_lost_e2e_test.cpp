// A partner killed outright (a synthesizer whose USB link is pulled): the
// simulated Varno ends by SIGKILL with both ports open. The editor notices
// both ports gone, shows it in its port choices and its status line, and
// keeps answering the host's commands all the while.
#include <signal.h>

#include <algorithm>
#include <cstdio>

#include "tests/e2e/midi_ports_e2e.h"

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

  // Commands go on meanwhile; each is timed, and each port's loss.
  double longest = 0, inLost = -1, outLost = -1;
  std::string in, out;
  while ((inLost < 0 || outLost < 0) && steady_clock::now() < killed + kDeadline) {
    auto timed = [&](const std::string& command) {
      const auto asked = steady_clock::now();
      const std::string answer = host.Command(command);
      longest = std::max(longest, Seconds(steady_clock::now() - asked).count());
      return answer;
    };
    in = timed("get-param-text 165");
    out = timed("get-param-text 166");
    const double since = Seconds(steady_clock::now() - killed).count();
    if (inLost < 0 && in == "parameter 165 shows: OFF") inLost = since;
    if (outLost < 0 && out == "parameter 166 shows: OFF") outLost = since;
  }
  ASSERT_GE(inLost, 0) << "the input still shows the lost port: " << in;
  ASSERT_GE(outLost, 0) << "the output still shows the lost port: " << out;
  const std::string status = WaitForStatus(host, {"port lost - reselect!"});
  EXPECT_NE(status.find("port lost - reselect!"), std::string::npos) << status;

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

}  // namespace
}  // namespace e2e
