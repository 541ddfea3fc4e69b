// SysEx templates of controls: expanding one template into a message per
// value, the second timbre's address shift, the refusals, and the lookup
// key taken from the first message.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "src/ControlActionSysEx.h"

namespace {

using Message = ControlActionSysExMessage::Message;

// A Varno parameter message as the SysEx description holds it: no frame,
// the device place holding 58, the value at byte 7 (counted from 1).
const std::vector<int> kVarnoTemplate = {0x3E, 0x0B, 0x58, 0x41, 0x20, 0x01, 0x00, 0x00};
// A framed template with its value at byte 8.
const std::vector<int> kFramedTemplate = {0xF0, 0x3E, 0x16, 0x00, 0x20, 0x01, 0x05, 0x00, 0xF7};

// One expansion's outcome: whether expandSysExTemplate accepted the template, the messages it
// left, and every line it logged.
struct Expansion {
  bool accepted;
  std::vector<Message> messages;
  std::vector<std::string> log;
};

// The messages start as the single sentinel 0x7E so the refusal tests can prove a refused call
// leaves them alone. An accepted call replaces them: count 0 from start 0 leaves them empty. Each
// log line is collected in order.
Expansion Expand(const std::vector<int>& base, int changingByte, int count, int start, int instance) {
  Expansion e;
  e.messages = {{0x7E}};  // a sentinel: a refusal must leave it
  e.accepted = expandSysExTemplate(base, changingByte, count, start, instance, &e.messages,
                                   [&](const std::string& line) { e.log.push_back(line); });
  return e;
}

// The template is taken by value and the pairs are 0-based indexes, while the changing byte handed
// to Expand counts from 1. So changing byte 7 is index 6 here.
Message With(std::vector<int> base, std::initializer_list<std::pair<int, int>> bytes) {
  for (const auto& b : bytes) base[static_cast<size_t>(b.first)] = b.second;
  return Message(base.begin(), base.end());
}

// 201 values from start 0 put value k mod 128 at index 6. For example, entry 200 holds 200 − 128 =
// 72.
TEST(SysExTemplate, Values0To200WrapModulo128) {
  const Expansion e = Expand(kVarnoTemplate, 7, 201, 0, 0);
  ASSERT_TRUE(e.accepted);
  ASSERT_EQ(e.messages.size(), 201u);
  const int kEntries[][2] = {{0, 0}, {1, 1}, {126, 126}, {127, 127}, {128, 0}, {129, 1}, {200, 72}};
  for (const auto& entry : kEntries)
    EXPECT_EQ(e.messages[static_cast<size_t>(entry[0])][6], entry[1]) << "entry " << entry[0];
  // Every message equals the template with index 6 alone replaced, so no other byte moves with the
  // value.
  for (size_t k = 0; k < e.messages.size(); ++k) {
    EXPECT_EQ(e.messages[k], With(kVarnoTemplate, {{6, static_cast<int>(k % 128)}})) << "entry " << k;
  }
  EXPECT_TRUE(e.log.empty());
}

// Changing byte 8 of the framed template is index 7. The F0 and F7 frame bytes are copied
// untouched.
TEST(SysExTemplate, TheValueGoesIntoTheChangingByteAndNothingElseChanges) {
  const Expansion e = Expand(kFramedTemplate, 8, 2, 0, 0);
  ASSERT_TRUE(e.accepted);
  ASSERT_EQ(e.messages.size(), 2u);
  EXPECT_EQ(e.messages[0], With(kFramedTemplate, {{7, 0x00}}));
  EXPECT_EQ(e.messages[1], With(kFramedTemplate, {{7, 0x01}}));
  EXPECT_EQ(e.messages[1][8], 0xF7);
}

// Instance 1 adds 16 to index 4 (0x20 → 0x30) and 1 to index 5 (0x01 → 0x02). These are the same
// indexes in the framed and the unframed template.
TEST(SysExTemplate, TheSecondTimbreLies16AddressesOn) {
  const Expansion e = Expand(kFramedTemplate, 8, 2, 0, 1);
  ASSERT_TRUE(e.accepted);
  for (size_t k = 0; k < 2; ++k)
    EXPECT_EQ(e.messages[k], With(kFramedTemplate, {{4, 0x30}, {5, 0x02}, {7, static_cast<int>(k)}})) << k;

  // 0x70 + 16 wraps to 0x00; 0x7F + 1 wraps to 0x00 (every byte stays 7-bit).
  const Expansion wrapped = Expand(With(kVarnoTemplate, {{4, 0x70}, {5, 0x7F}}), 7, 1, 0, 1);
  // The two bytes wrap independently. Index 5's overflow adds nothing to index 4, which stays
  // 0x00.
  ASSERT_TRUE(wrapped.accepted);
  EXPECT_EQ(wrapped.messages[0][4], 0x00);
  EXPECT_EQ(wrapped.messages[0][5], 0x00);
}

// Instances −1, 0, 2 and 3 all give the plain template with start 5 at index 6.
TEST(SysExTemplate, OnlyTheSecondTimbreIsShifted) {
  for (int instance : {-1, 0, 2, 3}) {
    const Expansion e = Expand(kVarnoTemplate, 7, 1, 5, instance);
    ASSERT_TRUE(e.accepted) << instance;
    EXPECT_EQ(e.messages[0], With(kVarnoTemplate, {{6, 5}})) << instance;
  }
}

// Changing byte 5 is index 4, the byte the shift would raise. It holds the value 9 instead of
// 0x30, while index 5 is still shifted to 0x02.
TEST(SysExTemplate, AChangingByteAtAnAddressByteHoldsTheValueNotTheShift) {
  const Expansion e = Expand(kVarnoTemplate, 5, 1, 9, 1);
  ASSERT_TRUE(e.accepted);
  EXPECT_EQ(e.messages[0], With(kVarnoTemplate, {{4, 9}, {5, 0x02}}));
}

// Each start is reduced modulo 128 before counting. For example, 130 → 2, 3 and 255 → 127, 0.
TEST(SysExTemplate, CountingRunsThroughTheWrap) {
  const struct {
    int start, count;
    std::vector<int> values;
  } kCases[] = {
      {127, 3, {127, 0, 1}},
      {126, 4, {126, 127, 0, 1}},
      {130, 2, {2, 3}},  // a start of 128 or more wraps too
      {255, 2, {127, 0}},
  };
  for (const auto& c : kCases) {
    const Expansion e = Expand(kVarnoTemplate, 7, c.count, c.start, 0);
    ASSERT_TRUE(e.accepted) << c.start;
    std::vector<int> values;
    for (const auto& m : e.messages) values.push_back(m[6]);
    EXPECT_EQ(values, c.values) << "start " << c.start;
  }
}

// With start −1 and instance 1, the first message is the unshifted template. The later ones are
// shifted, and their values run on from the template's own value byte: 5, then 6.
TEST(SysExTemplate, StartMinusOneKeepsTheTemplateFirstAndCountsFromItsByte) {
  const Expansion e = Expand(With(kVarnoTemplate, {{6, 0x05}}), 7, 3, -1, 1);
  ASSERT_TRUE(e.accepted);
  ASSERT_EQ(e.messages.size(), 3u);
  // The first is the template itself, not shifted for the second timbre.
  EXPECT_EQ(e.messages[0], With(kVarnoTemplate, {{6, 0x05}}));
  EXPECT_EQ(e.messages[1], With(kVarnoTemplate, {{4, 0x30}, {5, 0x02}, {6, 0x05}}));
  EXPECT_EQ(e.messages[2], With(kVarnoTemplate, {{4, 0x30}, {5, 0x02}, {6, 0x06}}));

  // A template byte of 128 or more counts from its 7-bit remainder.
  const Expansion framed = Expand(kFramedTemplate, 9, 2, -1, 0);
  ASSERT_TRUE(framed.accepted);
  EXPECT_EQ(framed.messages[0][8], 0xF7);
  // 0xF7 % 128 = 0x77. The first message keeps 0xF7 because it is the template itself.
  EXPECT_EQ(framed.messages[1][8], 0xF7 % 128);
}

// Count 0 is accepted. From start 0 it gives no message, and from start −1 it gives the template
// alone.
TEST(SysExTemplate, CountZeroGivesNoComputedMessage) {
  const Expansion counted = Expand(kVarnoTemplate, 7, 0, 0, 0);
  ASSERT_TRUE(counted.accepted);
  EXPECT_TRUE(counted.messages.empty());
  const Expansion templated = Expand(kVarnoTemplate, 7, 0, -1, 0);
  ASSERT_TRUE(templated.accepted);
  ASSERT_EQ(templated.messages.size(), 1u);
  EXPECT_EQ(templated.messages[0], Message(kVarnoTemplate.begin(), kVarnoTemplate.end()));
}

// The changing byte counts from 1, so 0 and −1 are refused, and 9 lies past an 8-byte template.
// The 5-byte case is refused only for the shift, which needs index 5. Every refusal keeps the
// sentinel and logs exactly one line with the reader's prefix.
TEST(SysExTemplate, RefusalsLeaveTheMessagesAndSayWhy) {
  const struct {
    const char* why;
    std::vector<int> base;
    int changingByte, start, instance;
  } kCases[] = {
      {"changing byte 0", kVarnoTemplate, 0, 0, 0},
      {"changing byte past the end", kVarnoTemplate, 9, 0, 0},
      {"negative changing byte", kVarnoTemplate, -1, 0, 0},
      {"empty template", {}, 1, 0, 0},
      {"negative start", kVarnoTemplate, 7, -2, 0},
      {"second timbre of a 5-byte template", {0x3E, 0x0B, 0x58, 0x41, 0x00}, 5, 0, 1},
  };
  for (const auto& c : kCases) {
    const Expansion e = Expand(c.base, c.changingByte, 2, c.start, c.instance);
    EXPECT_FALSE(e.accepted) << c.why;
    ASSERT_EQ(e.messages.size(), 1u) << c.why;
    EXPECT_EQ(e.messages[0], Message{0x7E}) << c.why;
    ASSERT_EQ(e.log.size(), 1u) << c.why;
    // rfind from position 0 returning 0 means the line starts with the prefix.
    EXPECT_EQ(e.log[0].rfind("CONFIG READER: ", 0), 0u) << e.log[0];
  }
}

// A default UIConfigLog has nowhere to write, yet byte 12 of an 8-byte template is still refused
// and the vector stays empty.
TEST(SysExTemplate, ARefusalWithoutALogSinkIsStillRefused) {
  std::vector<Message> messages;
  EXPECT_FALSE(expandSysExTemplate(kVarnoTemplate, 12, 2, 0, 0, &messages, UIConfigLog()));
  EXPECT_TRUE(messages.empty());
}

// The key is the four bytes just before the value byte. Changing byte 7 gives indexes 2 to 5, and
// changing byte 8 gives indexes 3 to 6.
TEST(SysExLookupKey, SkipsTheValueByte) {
  unsigned char key[4] = {};
  const Message varno = {0x3E, 0x0B, 0x58, 0x41, 0x20, 0x01, 0x33, 0x00};
  ASSERT_TRUE(sysExLookupKey(varno, 7, key));
  EXPECT_EQ(std::vector<int>(key, key + 4), (std::vector<int>{0x58, 0x41, 0x20, 0x01}));
  ASSERT_TRUE(sysExLookupKey(varno, 8, key));
  EXPECT_EQ(std::vector<int>(key, key + 4), (std::vector<int>{0x41, 0x20, 0x01, 0x33}));
  const Message wide = {0, 0, 0, 0x1F3, 1, 2, 3};
  ASSERT_TRUE(sysExLookupKey(wide, 8, key));
  EXPECT_EQ(key[0], 0xF3);  // cut to the low byte
  // Both calls are refused because the value byte lies past the message's end: index 7 of six
  // bytes, and index 6 of five.
  EXPECT_FALSE(sysExLookupKey(Message{0x3E, 0x0B, 0x58, 0x41, 0x20, 0x01}, 8, key));
  EXPECT_FALSE(sysExLookupKey(Message{0x3E, 0x0B, 0x58, 0x41, 0x20}, 7, key));
}

}  // namespace
