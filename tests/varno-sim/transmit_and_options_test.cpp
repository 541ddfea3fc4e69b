// Output timing (late answers, cable pace) and the program's options.
#include <gtest/gtest.h>

#include <vector>

#include "tools/varno-sim/SimOptions.h"
#include "tools/varno-sim/TransmitSchedule.h"

namespace varno {
namespace {

TEST(VarnoSimTransmitSchedule, InstantPaceSendsWhenReadyInOrder) {
  TransmitSchedule schedule;
  // Instant pace adds no transfer time, so the returned time is the later of the ready time and
  // the previous message's time.
  EXPECT_EQ(schedule.schedule(76, 1000, Pace::Instant), 1000);
  // Ready at 900, before the 1000 already scheduled, so it is held to 1000 and order is kept.
  EXPECT_EQ(schedule.schedule(3, 900, Pace::Instant), 1000) << "never before an earlier message";
  EXPECT_EQ(schedule.schedule(3, 2000, Pace::Instant), 2000);
}

// Cable pace charges 320 µs per byte and returns the time the last byte leaves, with a message
// starting only when both it is ready and the line is free.
TEST(VarnoSimTransmitSchedule, CablePaceTakes320MicrosecondsAByteAndQueuesOnTheLine) {
  TransmitSchedule schedule;
  // 76 bytes × 320 µs = 24320, starting at 0.
  EXPECT_EQ(schedule.schedule(76, 0, Pace::Cable), 24320);           // a sound dump
  // Ready at 100, but the line is busy until 24320, so 24320 + 12 × 320 = 28160.
  EXPECT_EQ(schedule.schedule(12, 100, Pace::Cable), 24320 + 3840);  // waits for the line
  // The line freed at 28160, before 100000, so the send starts when ready: 100000 + 3 × 320 =
  // 100960.
  EXPECT_EQ(schedule.schedule(3, 100000, Pace::Cable), 100960);      // the line was free
}

TEST(VarnoSimTransmitSchedule, AnswerDelayOnlyWhenLate) {
  OutputPolicy policy;
  policy.lateMicroseconds = 250000;
  // The late time is ignored until the mode is Late.
  EXPECT_EQ(TransmitSchedule::answerDelay(policy), 0);
  policy.answerMode = AnswerMode::Late;
  EXPECT_EQ(TransmitSchedule::answerDelay(policy), 250000);
  // A negative late time gives no delay instead of a negative one.
  policy.lateMicroseconds = -5;
  EXPECT_EQ(TransmitSchedule::answerDelay(policy), 0);
}

// What an interface or a merger on the line makes of an answer.
TEST(VarnoSimTransmitSchedule, RealTimeMixPutsClockAndSensingIntoSysExAnswersOnly) {
  // A short SysEx message is used so the inserted real-time bytes are easy to place in each
  // expected result.
  const std::vector<uint8_t> dump = {0xF0, 0x3E, 0x0B, 0x00, 0x10, 0x05, 0xF7};
  const struct {
    RealTimeMix mix;
    std::vector<uint8_t> answer;
    std::vector<std::vector<uint8_t>> carried;
  } kCases[] = {
      {RealTimeMix::None, dump, {dump}},
      {RealTimeMix::Inside, dump, {{0xF0, 0x3E, 0xF8, 0x0B, 0xFE, 0x00, 0x10, 0x05, 0xF7}}},
      {RealTimeMix::Between, dump, {{0xF0, 0x3E, 0x0B}, {0xF8}, {0x00, 0x10, 0x05, 0xF7}}},
      {RealTimeMix::Inside, {0xB0, 74, 9}, {{0xB0, 74, 9}}},  // no SysEx: as it is
      {RealTimeMix::Between, {0xF0, 0x7E, 0xF7}, {{0xF0, 0x7E, 0xF7}}},
  };
  // The mix is printed as a number and the answer by its size, so a failure names its case.
  for (const auto& c : kCases)
    EXPECT_EQ(mixRealTime(c.answer, c.mix), c.carried) << static_cast<int>(c.mix) << " " << c.answer.size();
}

TEST(VarnoSimOptions, ReadsEveryOption) {
  SimOptions options;
  std::string error;
  ASSERT_TRUE(parseOptions(
      {"--client", "c", "--in-port", "i", "--out-port", "o", "--api", "jack", "--device-id", "15", "--answer",
       "late:250", "--pace", "cable", "--strict-checksum", "--script", "s.txt", "--no-stdin"},
      options, error))
      << error;
  EXPECT_EQ(options.clientName, "c");
  EXPECT_EQ(options.inPortName, "i");
  EXPECT_EQ(options.outPortName, "o");
  EXPECT_EQ(options.api, "jack");
  EXPECT_EQ(options.deviceId, 15);
  EXPECT_EQ(options.policy.answerMode, AnswerMode::Late);
  // "late:250" is read as 250 and stored ×1000, so the option's value becomes 250000 microseconds.
  EXPECT_EQ(options.policy.lateMicroseconds, 250000);
  EXPECT_EQ(options.policy.pace, Pace::Cable);
  EXPECT_TRUE(options.strictChecksum);
  EXPECT_EQ(options.scriptPath, "s.txt");
  EXPECT_FALSE(options.readStandardInput);
  EXPECT_FALSE(options.showHelp);
}

TEST(VarnoSimOptions, RefusesBadInputWithAReason) {
  const struct {
    const char* why;
    std::vector<std::string> arguments;
  } kCases[] = {
      {"device ID above 15", {"--device-id", "16"}},
      {"device ID not a number", {"--device-id", "3x"}},
      {"negative device ID", {"--device-id", "-1"}},
      {"missing value", {"--client"}},
      {"empty name", {"--in-port", ""}},
      {"unknown answer mode", {"--answer", "sometimes"}},
      {"late without time", {"--answer", "late:"}},
      {"unknown pace", {"--pace", "fast"}},
      {"unknown system", {"--api", "coremidi"}},
      {"unknown option", {"--verbose"}},
      {"stray argument", {"extra"}},
  };
  for (const auto& c : kCases) {
    SimOptions options;
    std::string error;
    // Each refusal must return false and also leave a reason in error.
    EXPECT_FALSE(parseOptions(c.arguments, options, error)) << c.why;
    EXPECT_FALSE(error.empty()) << c.why;
  }
}

TEST(VarnoSimOptions, UsageNamesEveryOptionAndCommand) {
  const std::string usage = usageText();
  // Commands such as "records" are checked as well as options, because usageText serves both.
  for (const char* word :
       {"--client", "--in-port", "--out-port", "--api", "--device-id", "--answer", "--pace",
        "--strict-checksum", "--script", "--no-stdin", "send-param", "records", "quit"})
    EXPECT_NE(usage.find(word), std::string::npos) << word;
}

// An explicit request wins; otherwise an environment value of "jack" or "alsa" is used; with any
// other value, or none, the third argument picks "alsa" when true and "jack" when false.
TEST(VarnoSimOptions, MidiSystemIsRequestedElseEnvironmentElseBySequencer) {
  EXPECT_EQ(chooseMidiSystem("jack", "alsa", true), "jack");
  EXPECT_EQ(chooseMidiSystem("", "jack", true), "jack");
  EXPECT_EQ(chooseMidiSystem("", "alsa", false), "alsa");
  EXPECT_EQ(chooseMidiSystem("", "pulse", true), "alsa");
  EXPECT_EQ(chooseMidiSystem("", nullptr, true), "alsa");
  EXPECT_EQ(chooseMidiSystem("", nullptr, false), "jack");
}

}  // namespace
}  // namespace varno
