// The input's cutter: deliveries as a real MIDI stream brings them (clock and
// active sensing inside SysEx and between its pieces, several messages in
// one delivery, running status) come out as whole messages in stream order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KIT/IModule/IMidiInSplit.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Cuts the deliveries one after another; the messages, and the sizes of
// the SysEx dropped as too big.
struct Cut {
  // Each whole message the splitter handed on, in the order it handed them on, copied out of the
  // callback's bytes.
  std::vector<Bytes> messages;
  // The byte sizes reported for SysEx dropped as over the limit, one entry for each SysEx dropped.
  std::vector<size_t> tooBig;
};

// Feeds every delivery to the same splitter in turn, so a SysEx left unfinished or a running
// status set by one delivery carries into the next.
Cut CutAll(IMidiInSplit& split, const std::vector<Bytes>& deliveries) {
  Cut cut;
  for (const Bytes& d : deliveries)
    split.Feed(
        d.data(), d.size(),
        [&](const uint8_t* bytes, size_t size) { cut.messages.emplace_back(bytes, bytes + size); },
        [&](size_t bytes) { cut.tooBig.push_back(bytes); });
  return cut;
}

// A ten-byte SysEx from F0 to F7, used whole and cut into pieces by the cases; in
// AtTheLimitIsWhole it sits exactly at the limit.
const Bytes kDump = {0xF0, 0x3E, 0x0B, 0x00, 0x10, 0x05, 0x20, 0x7F, 0x00, 0xF7};

// One stream: the name becomes the test's suffix, the deliveries are fed in order, and expected
// lists the messages in the order they must come out.
struct SplitCase {
  const char* name;
  std::vector<Bytes> deliveries;
  std::vector<Bytes> expected;
};

class SplitStreams : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitStreams, ComeOutAsWholeMessagesInStreamOrder) {
  // The limit is far above any case's SysEx, so no case may report one as too big.
  IMidiInSplit split(1 << 20);
  const Cut cut = CutAll(split, GetParam().deliveries);
  EXPECT_EQ(cut.messages, GetParam().expected);
  EXPECT_TRUE(cut.tooBig.empty());
}

// Each case's name becomes its test name, so names must stay valid identifiers. In
// SystemCommonEndsRunningStatus, after F3 02 the bytes 41 7F have no running status and produce
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Streams, SplitStreams,
    ::testing::Values(
        SplitCase{"SysExAlone", {kDump}, {kDump}},
        SplitCase{"ClockAndSensingInsideSysEx",
                  {{0xF0, 0x3E, 0xF8, 0x0B, 0x00, 0x10, 0x05, 0xFE, 0x20, 0x7F, 0x00, 0xF7}},
                  {{0xF8}, {0xFE}, kDump}},
        SplitCase{"EveryRealTimeByteInsideSysEx",
                  {{0xF0, 0xF8, 0x3E, 0xF9, 0x0B, 0xFA, 0x00, 0xFB, 0x10, 0xFC, 0x05, 0xFD, 0x20, 0xFE, 0x7F,
                    0xFF, 0x00, 0xF7}},
                  {{0xF8}, {0xF9}, {0xFA}, {0xFB}, {0xFC}, {0xFD}, {0xFE}, {0xFF}, kDump}},
        SplitCase{"SysExInTwoPiecesWithClockBetween",
                  {{0xF0, 0x3E, 0x0B, 0x00, 0x10}, {0xF8}, {0x05, 0x20, 0x7F, 0x00, 0xF7}},
                  {{0xF8}, kDump}},
        SplitCase{"SysExInThreePiecesWithClockInsideOne",
                  {{0xF0, 0x3E, 0x0B}, {0x00, 0xF8, 0x10, 0x05}, {0xFE}, {0x20, 0x7F, 0x00, 0xF7}},
                  {{0xF8}, {0xFE}, kDump}},
        SplitCase{"ClockRightAfterTheEnd", {{0xF0, 0x3E, 0xF7, 0xF8}}, {{0xF0, 0x3E, 0xF7}, {0xF8}}},
        SplitCase{"ShortSysExIsStillSysEx", {{0xF0, 0x7E, 0xF7}}, {{0xF0, 0x7E, 0xF7}}},
        SplitCase{"TwoSysExInOneDelivery",
                  {{0xF0, 0x01, 0xF7, 0xF0, 0x02, 0xF7}},
                  {{0xF0, 0x01, 0xF7}, {0xF0, 0x02, 0xF7}}},
        SplitCase{"ClockInsideANoteOn", {{0x90, 0xF8, 0x40, 0x7F}}, {{0xF8}, {0x90, 0x40, 0x7F}}},
        SplitCase{"ClockBeforeANoteInOneDelivery", {{0xF8, 0x90, 0x40, 0x7F}}, {{0xF8}, {0x90, 0x40, 0x7F}}},
        SplitCase{"SeveralMessagesInOneDelivery",
                  {{0x90, 0x40, 0x7F, 0xC0, 0x05, 0xB0, 0x07, 0x64}},
                  {{0x90, 0x40, 0x7F}, {0xC0, 0x05}, {0xB0, 0x07, 0x64}}},
        SplitCase{"RunningStatus",
                  {{0x90, 0x40, 0x7F, 0x41, 0x7F}, {0x42, 0x00}},
                  {{0x90, 0x40, 0x7F}, {0x90, 0x41, 0x7F}, {0x90, 0x42, 0x00}}},
        SplitCase{"RunningStatusOfATwoByteMessage", {{0xD0, 0x10, 0x20}}, {{0xD0, 0x10}, {0xD0, 0x20}}},
        SplitCase{"SystemCommonEndsRunningStatus",
                  {{0x90, 0x40, 0x7F, 0xF3, 0x02, 0x41, 0x7F}},
                  {{0x90, 0x40, 0x7F}, {0xF3, 0x02}}},
        SplitCase{"SongPositionAndTuneRequest", {{0xF2, 0x10, 0x20, 0xF6}}, {{0xF2, 0x10, 0x20}, {0xF6}}},
        SplitCase{"ShortFormsGoAsFarAsTheyCame", {{0x90, 0x40}, {0xC2}}, {{0x90, 0x40}, {0xC2}}},
        SplitCase{"StatusEndsAnUnfinishedSysEx",
                  {{0xF0, 0x3E, 0x0B}, {0x90, 0x40, 0x7F}, {0x05, 0xF7}},
                  {{0x90, 0x40, 0x7F}, {0x90, 0x05}}},
        SplitCase{"StrayEndAndStrayDataAreDropped", {{0xF7}, {0x40, 0x7F}, {0xFA}}, {{0xFA}}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(SplitSysEx, TooBigIsToldWithItsSizeAndTheStreamGoesOn) {
  // With a limit of 8, the first SysEx counts F0 1 2 3, then 4 5, then 6 7 8 9, then F7: eleven
  // bytes, without the clock inside it. kDump's ten bytes are over the limit too, so only the
  // clock and the note on come out.
  IMidiInSplit split(8);
  const Cut cut = CutAll(split, {{0xF0, 1, 2, 3}, {4, 5, 0xF8, 6, 7, 8, 9}, {0xF7, 0x90, 0x40, 0x7F}, kDump});
  EXPECT_EQ(cut.tooBig, (std::vector<size_t>{11, kDump.size()}));
  EXPECT_EQ(cut.messages, (std::vector<Bytes>{{0xF8}, {0x90, 0x40, 0x7F}}));
}

TEST(SplitSysEx, AtTheLimitIsWhole) {
  // The limit equals kDump's ten bytes, and a SysEx of exactly that size passes, so the limit is
  // inclusive.
  IMidiInSplit split(kDump.size());
  const Cut cut = CutAll(split, {kDump});
  EXPECT_EQ(cut.messages, (std::vector<Bytes>{kDump}));
  EXPECT_TRUE(cut.tooBig.empty());
}

TEST(SplitSysEx, ResetForgetsASysExBegun) {
  IMidiInSplit split(1 << 20);
  // Leaves a SysEx begun and then a note on, so 0x90 is the running status when Reset comes.
  CutAll(split, {{0xF0, 0x3E, 0x0B}, {0x90, 0x40, 0x7F}});
  split.Reset();
  // Neither the SysEx begun nor the running status reach past the reset.
  const Cut cut = CutAll(split, {{0x00, 0xF7}, {0x41, 0x7F}, kDump});
  // After the reset, 00 F7 are stray data and a stray end, and 41 7F has no status to run on, so
  // kDump is the only message.
  EXPECT_EQ(cut.messages, (std::vector<Bytes>{kDump}));
}

}  // namespace
