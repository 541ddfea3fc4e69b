// The Varno behind an interface or a merger that adds timing clock and active
// sensing to what it passes on: a sound request is answered by a dump with
// those bytes inside it, or by a dump in two pieces with a clock between
// them. The sound arrives in the editor all the same, at the first request,
// and nothing is asked of other device IDs.
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/e2e_fixture.h"

namespace e2e {
namespace {

constexpr int kRequestX = 1356, kRequestY = 16;  // the header's REQUEST button
constexpr int kFilterCutoff = 39, kFilterResonance = 40;

struct RealTimeCase {
  const char* name;
  const char* mix;  // the simulator's "realtime" setting
};

class RealTimeInAnswers : public EditorEndToEnd, public ::testing::WithParamInterface<RealTimeCase> {};

TEST_P(RealTimeInAnswers, ASoundRequestIsAnsweredAndTheSoundArrives) {
  Simulator sim(m_dir);
  ASSERT_TRUE(sim.Ready());
  ASSERT_EQ(sim.Command(std::string("realtime ") + GetParam().mix).back(), "ok");
  const std::vector<std::pair<int, int>> sound = {
      {kFilterCutoff, 17}, {kFilterResonance, 99}, {46, 33}, {19, 121}};
  for (const auto& setting : sound)
    ASSERT_EQ(
        sim.Command("set " + std::to_string(setting.first) + " " + std::to_string(setting.second)).back(),
        "ok");
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands);
  ASSERT_TRUE(host.Open());
  OpenPorts(host, sim);

  // REQUEST is pressed until the request goes out (the overlay of the
  // start-up enquiry may still take the first clicks).
  auto requested = [](const std::vector<Record>& r) { return !Received(r, "edit-buffer-request").empty(); };
  const std::string at = std::to_string(kRequestX) + " " + std::to_string(kRequestY);
  for (const auto deadline = steady_clock::now() + kDeadline;
       !requested(sim.Records()) && steady_clock::now() < deadline;) {
    EXPECT_EQ(host.Command("click " + at), "clicked " + at);
    host.Command("wait 300");
  }
  ASSERT_TRUE(requested(sim.WaitFor(requested)));

  for (const auto& setting : sound) {
    double value = -1;
    for (auto until = steady_clock::now() + kDeadline; steady_clock::now() < until;) {
      value = host.Param(setting.first);
      if (value == setting.second) break;
      host.Command("wait 100");
    }
    EXPECT_EQ(value, setting.second) << "parameter " << setting.first;
  }
  // The first request was answered: no request went to another device ID.
  const std::vector<Record> requests = Received(sim.Records(), "edit-buffer-request");
  ASSERT_FALSE(requests.empty());
  for (const Record& request : requests)
    EXPECT_EQ(request.bytes, requests.front().bytes) << "a request went to another device ID";
  EXPECT_EQ(host.Quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Mixes, RealTimeInAnswers,
                         ::testing::Values(RealTimeCase{"ClockAndSensingInsideTheDump", "inside"},
                                           RealTimeCase{"DumpInTwoPiecesWithAClockBetween", "between"}),
                         [](const ::testing::TestParamInfo<RealTimeCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace e2e
