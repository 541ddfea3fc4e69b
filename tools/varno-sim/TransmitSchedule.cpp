/*
 * Works out when each message finishes on the single output line and how long answers wait. It
 * also mixes the real-time bytes into SysEx answers.
 */
#include "tools/varno-sim/TransmitSchedule.h"

namespace varno {

int64_t TransmitSchedule::schedule(size_t byteCount, int64_t readyAt, Pace pace) {
  // With the line free at 1000, readyAt 400 and 10 bytes at cable pace, the message starts at 1000
  // and finishes at 4200.
  const int64_t start = readyAt > m_lineFreeAt ? readyAt : m_lineFreeAt;
  const int64_t duration =
      pace == Pace::Cable ? static_cast<int64_t>(byteCount) * kCableMicrosecondsPerByte : 0;
  m_lineFreeAt = start + duration;
  return m_lineFreeAt;
}

int64_t TransmitSchedule::answerDelay(const OutputPolicy& policy) {
  if (policy.answerMode != AnswerMode::Late || policy.lateMicroseconds < 0) return 0;
  return policy.lateMicroseconds;
}

std::vector<std::vector<uint8_t>> mixRealTime(const std::vector<uint8_t>& answer, RealTimeMix mix) {
  // For a 6-byte answer the middle is at index 3. Between gives bytes 0–2, F8, then 3–5. Inside
  // gives bytes 0–1, F8, byte 2, FE, then 3–5.
  if (mix == RealTimeMix::None || answer.size() < 4 || answer.front() != 0xF0) return {answer};
  const auto middle = answer.begin() + static_cast<std::ptrdiff_t>(answer.size() / 2);
  if (mix == RealTimeMix::Between) return {{answer.begin(), middle}, {0xF8}, {middle, answer.end()}};
  std::vector<uint8_t> mixed(answer.begin(), answer.begin() + 2);
  mixed.push_back(0xF8);
  mixed.insert(mixed.end(), answer.begin() + 2, middle);
  mixed.push_back(0xFE);
  mixed.insert(mixed.end(), middle, answer.end());
  return {mixed};
}

}  // namespace varno
