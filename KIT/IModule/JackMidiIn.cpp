/*
 * Hands each MIDI event on an input port of its own JACK client to a callback on the process
 * thread. The callback, its user data and the ignored types are atomics set from the caller's
 * thread, and the last event's time and the message bytes belong to the process thread alone.
 */
#include "KIT/IModule/JackMidiIn.h"

#include <jack/midiport.h>

#include "KIT/IModule/MidiPortNames.h"

namespace {
// Bits of mIgnored, all set at construction: SysEx, timing and sensing events are dropped until
// ignoreTypes clears them.
enum : unsigned { kIgnoreSysex = 1, kIgnoreTime = 2, kIgnoreSense = 4 };
}  // namespace

JackMidiIn::JackMidiIn(const std::string& clientName)
    : JackMidiPort(clientName, true, "JackMidiIn"), mIgnored(kIgnoreSysex | kIgnoreTime | kIgnoreSense) {
  // A message never outgrows a cycle's buffer: the process thread keeps its
  // bytes without allocating.
  mMessage.reserve(jack_port_type_get_buffer_size(mClient, JACK_DEFAULT_MIDI_TYPE));
  // Last: Process reads mMessage and the atomics from its first cycle on.
  Start(&JackMidiIn::Process, this);
}

JackMidiIn::~JackMidiIn() { Close(); }  // no cycle runs after this

void JackMidiIn::setCallback(RtMidiIn::RtMidiCallback callback, void* userData) {
  // User data before the callback: a cycle loads the callback first, so one that sees the new
  // callback sees its data too.
  mUserData.store(userData);
  mCallback.store(callback);
}

void JackMidiIn::ignoreTypes(bool midiSysex, bool midiTime, bool midiSense) {
  mIgnored.store((midiSysex ? kIgnoreSysex : 0u) | (midiTime ? kIgnoreTime : 0u) |
                 (midiSense ? kIgnoreSense : 0u));
}

// ---- The process thread --------------------------------------------------------------

int JackMidiIn::Process(jack_nframes_t frames, void* self) {
  JackMidiIn* in = static_cast<JackMidiIn*>(self);
  jack_port_t* port = in->EnterCycle();
  const RtMidiIn::RtMidiCallback callback = in->mCallback.load();
  if (port && callback) {
    void* buffer = jack_port_get_buffer(port, frames);
    const unsigned ignored = in->mIgnored.load();
    void* userData = in->mUserData.load();
    const uint32_t count = jack_midi_get_event_count(buffer);
    for (uint32_t e = 0; e < count; ++e) {
      jack_midi_event_t event;
      if (jack_midi_event_get(&event, buffer, e) != 0 || event.size == 0) continue;
      if (MidiInputIgnores(event.buffer[0], ignored & kIgnoreSysex, ignored & kIgnoreTime,
                           ignored & kIgnoreSense))
        continue;
      const jack_time_t now = jack_get_time();
      // jack_get_time counts microseconds: events 1500 µs apart give 0.0015 s, and the first event
      // gives 0.
      const double delta = in->mLast == 0 ? 0.0 : static_cast<double>(now - in->mLast) * 1e-6;
      in->mLast = now;
      in->mMessage.assign(event.buffer, event.buffer + event.size);
      callback(delta, &in->mMessage, userData);
    }
  }
  // Lowered on every path, with or without a port or callback: closePort waits for it to fall.
  in->LeaveCycle();
  return 0;
}
