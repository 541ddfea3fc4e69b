// Cuts what the MIDI input delivers into whole MIDI messages, by their status
// bytes. A real stream is not always one message per delivery: an interface
// or a merger puts timing clock and active sensing (any real-time byte,
// 0xF8-0xFF) anywhere, also inside a SysEx message or between the pieces a
// long SysEx arrives in, and the MIDI library hands such a byte over inside
// whatever it was stitching together. Here each real-time byte becomes a
// message of its own, at the place it stood, and the SysEx around it stays
// whole.
//
// The rules:
//   - a real-time byte is a message of one byte wherever it stands;
//   - a SysEx runs from F0 to F7 and may span deliveries; another status
//     byte ends it unfinished (it is dropped); one that grows past the limit
//     is dropped whole and told as too big once its F7 comes;
//   - a channel or system common message takes as many bytes as its status
//     says; channel messages keep their status for data bytes that follow
//     (running status); a short message cut off by the next status byte or
//     by the end of a delivery goes as far as it came;
//   - data bytes without a status, and a stray F7, are dropped.
//
// Threads: one (the input's); it keeps the SysEx between deliveries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class IMidiInSplit {
 public:
  using Message = std::function<void(const uint8_t* bytes, size_t size)>;
  // A SysEx of bytes bytes (at least) was dropped for its size.
  using TooBig = std::function<void(size_t bytes)>;

  explicit IMidiInSplit(size_t maxSysEx) : mMaxSysEx(maxSysEx) {}

  // Cuts one delivery; message is called for each whole message, in order.
  void Feed(const uint8_t* bytes, size_t size, const Message& message, const TooBig& tooBig);
  // Forgets a SysEx begun and the running status (a port change).
  void Reset();

 private:
  void Status(uint8_t status, const Message& message);
  void FlushShort(const Message& message);

  const size_t mMaxSysEx;
  std::vector<uint8_t> mSysEx;  // the SysEx begun, while mInSysEx
  bool mInSysEx = false;
  size_t mSysExSize = 0;  // its bytes so far, also those dropped for its size
  uint8_t mShort[3] = {};
  size_t mShortSize = 0, mShortNeeds = 0;
  uint8_t mRunning = 0;  // the running status (0: none)
};
