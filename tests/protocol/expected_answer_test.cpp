// What the editor expects from the Varno: a message is the answer only while
// it is expected, of its kind and carrying the program asked for; the answer
// is marked once, and a mark for a request that ended, or for an earlier
// one, answers nothing.
#include <gtest/gtest.h>

#include "src/ExpectedAnswer.h"

namespace {

using Kind = ExpectedAnswer::Kind;
constexpr int kAny = ExpectedAnswer::kAnyProgram;

TEST(ExpectedAnswer, AMessageIsTheAnswerOnlyWhenItIsOfTheKindAndProgramAsked) {
  const struct {
    const char* why;
    Kind expected;
    int asked;
    Kind kind;
    int carried;
    bool answers;
  } kCases[] = {
      {"nothing expected", Kind::kNothing, kAny, Kind::kSound, 4, false},
      {"a sound of any program", Kind::kSound, kAny, Kind::kSound, 4, true},
      {"the program asked for", Kind::kSound, 4, Kind::kSound, 4, true},
      {"another program", Kind::kSound, 4, Kind::kSound, 3, false},
      {"program 0 asked for", Kind::kSound, 0, Kind::kSound, 0, true},
      {"program 0 asked, 127 came", Kind::kSound, 0, Kind::kSound, 127, false},
      {"a library patch while a sound is expected", Kind::kSound, kAny, Kind::kLibraryPatch, 4, false},
      {"a sound while a library patch is expected", Kind::kLibraryPatch, 4, Kind::kSound, 4, false},
      {"the library patch asked for", Kind::kLibraryPatch, 98, Kind::kLibraryPatch, 98, true},
      {"a library patch of any program", Kind::kLibraryPatch, kAny, Kind::kLibraryPatch, 98, true},
      {"a message of no kind", Kind::kSound, kAny, Kind::kNothing, 4, false},
  };
  for (const auto& c : kCases) {
    ExpectedAnswer expected;
    if (c.expected != Kind::kNothing) expected.expect(c.expected, c.asked);
    EXPECT_EQ(expected.answers(c.kind, c.carried) != 0, c.answers) << c.why;
    EXPECT_EQ(expected.soundAwaited(), c.expected == Kind::kSound) << c.why;
  }
}

TEST(ExpectedAnswer, TheAnswerIsMarkedOnceAndEndsTheWaitForIt) {
  ExpectedAnswer expected;
  expected.expect(Kind::kSound, 7);
  const uint32_t token = expected.answers(Kind::kSound, 7);
  ASSERT_NE(token, 0u);
  expected.markAnswered(token);
  EXPECT_TRUE(expected.answered());
  EXPECT_FALSE(expected.soundAwaited()) << "the sound is in: the Varno's messages pass again";
  EXPECT_EQ(expected.answers(Kind::kSound, 7), 0u) << "a second dump is no answer";
  EXPECT_TRUE(expected.clear()) << "the wait learns that the answer came";
  EXPECT_EQ(expected.kind(), Kind::kNothing);
  EXPECT_FALSE(expected.answered());
  EXPECT_FALSE(expected.clear());
}

TEST(ExpectedAnswer, AMarkForARequestThatEndedAnswersNoOther) {
  ExpectedAnswer expected;
  expected.expect(Kind::kLibraryPatch, 3);
  const uint32_t late = expected.answers(Kind::kLibraryPatch, 3);
  ASSERT_NE(late, 0u);
  // The wait for program 3 ends before the answer is handled; the next
  // request asks for program 3 again (a second run of the same slot).
  expected.clear();
  expected.markAnswered(late);
  EXPECT_FALSE(expected.answered()) << "an ended request was answered";
  expected.expect(Kind::kLibraryPatch, 3);
  expected.markAnswered(late);
  EXPECT_FALSE(expected.answered()) << "the mark of the earlier request answered the next one";
  expected.markAnswered(expected.answers(Kind::kLibraryPatch, 3));
  EXPECT_TRUE(expected.answered());
}

}  // namespace
