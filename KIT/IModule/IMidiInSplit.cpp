#include "KIT/IModule/IMidiInSplit.h"

namespace {

// The length of the message a status byte begins.
size_t LengthOf(uint8_t status) {
  if (status < 0xF0) return (status & 0xE0) == 0xC0 ? 2 : 3;  // program change, channel pressure: 2
  switch (status) {
    case 0xF1:  // time-code quarter frame
    case 0xF3:  // song select
      return 2;
    case 0xF2:  // song position
      return 3;
    default:
      return 1;
  }
}

}  // namespace

void IMidiInSplit::Reset() {
  mSysEx.clear();
  mInSysEx = false;
  mSysExSize = 0;
  mShortSize = mShortNeeds = 0;
  mRunning = 0;
}

void IMidiInSplit::FlushShort(const Message& message) {
  if (mShortSize > 0) message(mShort, mShortSize);
  mShortSize = mShortNeeds = 0;
}

void IMidiInSplit::Status(uint8_t status, const Message& message) {
  FlushShort(message);
  if (status == 0xF0) {
    mRunning = 0;
    mInSysEx = true;
    mSysEx.assign(1, status);
    mSysExSize = 1;
    return;
  }
  if (status == 0xF7) return;  // an end without a beginning
  mRunning = status < 0xF0 ? status : 0;
  mShort[0] = status;
  mShortSize = 1;
  mShortNeeds = LengthOf(status);
  if (mShortNeeds == 1) FlushShort(message);
}

void IMidiInSplit::Feed(const uint8_t* bytes, size_t size, const Message& message, const TooBig& tooBig) {
  for (size_t i = 0; bytes && i < size; ++i) {
    const uint8_t byte = bytes[i];
    if (byte >= 0xF8) {
      message(&byte, 1);
      continue;
    }
    if (mInSysEx) {
      if (byte < 0x80 || byte == 0xF7) {
        ++mSysExSize;
        if (mSysExSize <= mMaxSysEx) mSysEx.push_back(byte);
        if (byte == 0xF7) {
          mInSysEx = false;
          if (mSysExSize <= mMaxSysEx)
            message(mSysEx.data(), mSysEx.size());
          else if (tooBig)
            tooBig(mSysExSize);
          mSysEx.clear();
          mSysEx.shrink_to_fit();  // a big one's room goes back
          mSysExSize = 0;
        }
        continue;
      }
      // Another status ends the SysEx unfinished.
      mInSysEx = false;
      mSysEx.clear();
      mSysExSize = 0;
    }
    if (byte >= 0x80) {
      Status(byte, message);
      continue;
    }
    if (mShortSize == 0) {  // data after a whole message: running status
      if (mRunning == 0) continue;
      mShort[0] = mRunning;
      mShortSize = 1;
      mShortNeeds = LengthOf(mRunning);
    }
    mShort[mShortSize++] = byte;
    if (mShortSize == mShortNeeds) FlushShort(message);
  }
  FlushShort(message);  // cut off by the end of the delivery
}
