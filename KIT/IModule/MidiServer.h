// What the MIDI server did when the external ports last asked it for a
// client, and the MIDI library's error of a client the server would not
// take, which carries it.
#pragma once

#include <rtmidi/RtMidi.h>

#include <string>

enum class EMidiServer {
  kUnknown,       // not asked yet
  kRunning,       // it took the client
  kNone,          // none runs
  kFull,          // it runs and refused the client (no room for another)
  kNotAnswering,  // it did not answer in time (stopped, or stalled)
};

// Thrown by a back end that could not make a client, as any RtMidiError:
// caught as one, it still says why.
class MidiClientRefused : public RtMidiError {
 public:
  MidiClientRefused(const std::string& message, EMidiServer why) throw()
      : RtMidiError(message, RtMidiError::DRIVER_ERROR), why(why) {}
  const EMidiServer why;
};
