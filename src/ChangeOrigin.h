// Where the change a thread is making comes from. The MIDI input's thread
// applies the synthesizer's values, the host's thread passes the host's MIDI
// on, the GUI's thread applies the user's turns, the hardware change path
// (OnParamChange2) shows a value without sending it, and each asks, for the
// change it makes, whether it must be held back (HoldsBack). So the origin belongs to
// the thread that makes the change and goes with it down the call chain:
// a change never reads another thread's origin, as it would from a flag
// that all of them share.
//
// Contents:
//   ChangeOrigin        what the calling thread is applying now
//   ChangeOriginScope   sets it for a stretch of the call chain
#pragma once

struct ChangeOrigin {
  bool valueFromHardware = false;   // a value from the synthesizer is being applied
  bool messageFromHost = false;     // the channel message being handled came from the host
  bool changeFromHardware = false;  // OnParamChange2 carries the change: shown, never sent

  // The sending rule: nothing goes out on the hardware change path; a value
  // received from the synthesizer and being applied with local control on is
  // not echoed unless the host sent the message.
  bool HoldsBack(bool localControl) const {
    return changeFromHardware || (valueFromHardware && localControl && !messageFromHost);
  }

  // The calling thread's origin (nothing set: the user's own change).
  static const ChangeOrigin& Current() { return sCurrent; }

 private:
  friend class ChangeOriginScope;
  static thread_local ChangeOrigin sCurrent;
};

inline thread_local ChangeOrigin ChangeOrigin::sCurrent;

// Sets the calling thread's origin for its life and puts back the one
// before: a change nested in another keeps what it does not set.
class ChangeOriginScope {
 public:
  explicit ChangeOriginScope(ChangeOrigin origin) : mBefore(ChangeOrigin::sCurrent) {
    ChangeOrigin::sCurrent = origin;
  }
  ~ChangeOriginScope() { ChangeOrigin::sCurrent = mBefore; }
  ChangeOriginScope(const ChangeOriginScope&) = delete;
  ChangeOriginScope& operator=(const ChangeOriginScope&) = delete;

  // The origin now with valueFromHardware, or messageFromHost, as given;
  // or with changeFromHardware set (OnParamChange2's call).
  static ChangeOrigin Applying(bool valueFromHardware) {
    ChangeOrigin origin = ChangeOrigin::Current();
    origin.valueFromHardware = valueFromHardware;
    return origin;
  }
  static ChangeOrigin Message(bool fromHost) {
    ChangeOrigin origin = ChangeOrigin::Current();
    origin.messageFromHost = fromHost;
    return origin;
  }
  static ChangeOrigin HardwareChange() {
    ChangeOrigin origin = ChangeOrigin::Current();
    origin.changeFromHardware = true;
    return origin;
  }

 private:
  const ChangeOrigin mBefore;
};
