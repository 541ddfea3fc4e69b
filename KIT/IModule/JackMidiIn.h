// The external MIDI input on a JACK server, a port of our own
// (JackMidiPort.h): the process thread hands each event of the port to the
// callback as it came (a SysEx in pieces or with real-time bytes inside is
// put together by the reader, IMidiInSplit).
//
// It offers the MIDI library input's callback and ignored types, so that
// the plug-in's reader serves it as well.
//
// Threads: openPort, openVirtualPort, closePort and the settings from one
// thread at a time (the caller's); the callback runs on the process thread,
// which never waits.
#pragma once

#include <jack/jack.h>
#include <rtmidi/RtMidi.h>

#include <atomic>
#include <string>
#include <vector>

#include "KIT/IModule/JackMidiPort.h"

class JackMidiIn : public JackMidiPort {
 public:
  // Throws RtMidiError when no client can be opened (no server running).
  explicit JackMidiIn(const std::string& clientName);
  ~JackMidiIn() override;

  // As the MIDI library's input: the callback gets each event with the
  // seconds since the one before. The ignored types (all by default): SysEx;
  // time code quarter frames and timing clock; active sensing, each when an
  // event begins with it.
  void setCallback(RtMidiIn::RtMidiCallback callback, void* userData = nullptr);
  void ignoreTypes(bool midiSysex = true, bool midiTime = true, bool midiSense = true);

 private:
  static int Process(jack_nframes_t frames, void* self);

  std::atomic<RtMidiIn::RtMidiCallback> mCallback{nullptr};
  std::atomic<void*> mUserData{nullptr};
  std::atomic<unsigned> mIgnored;  // kIgnoreSysex | kIgnoreTime | kIgnoreSense
  // The process thread's own: the last event's time and one message's bytes.
  jack_time_t mLast = 0;
  std::vector<unsigned char> mMessage;
};
