// The Varno behind an interface or a merger that adds timing clock and active
// sensing to what it passes on: a sound request is answered by a dump with
// those bytes inside it, or by a dump in two pieces with a clock between
// them. The sound arrives in the editor all the same, at the first request,
// and nothing is asked of other device IDs.
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"

namespace e2e {
namespace {

struct RealTimeCase {
  const char* name;
  const char* mix;  // the simulator's "realtime" setting
};

class RealTimeInAnswers : public EditorEndToEnd, public ::testing::WithParamInterface<RealTimeCase> {};

TEST_P(RealTimeInAnswers, ASoundRequestIsAnsweredAndTheSoundArrives) {
  Simulator sim(m_dir);
  ASSERT_TRUE(sim.Ready());
  ASSERT_EQ(sim.Command(std::string("realtime ") + GetParam().mix).back(), "ok");
  const Sound& sound = kSoundUnlikeTheStart;
  ASSERT_NO_FATAL_FAILURE(SetVarnoSound(sim, sound));
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands);
  ASSERT_TRUE(host.Open());
  OpenPorts(host, sim);

  RequestTheSound(host, sim);
  ExpectSoundArrived(host, sound);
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
