// The external MIDI output on a JACK server, a port of our own
// (JackMidiPort.h): the process thread takes the queued messages out of a
// ring buffer and writes them into the port's buffer. The client is closed
// (no cycle can run any more) before the ring buffer is freed, so that a
// quit cannot leave a cycle reading what was freed.
//
// Threads: sendMessage, openPort, openVirtualPort and closePort from one
// thread at a time (the caller's lock); the process thread never waits.
#pragma once

#include <jack/jack.h>
#include <jack/ringbuffer.h>

#include <string>

#include "KIT/IModule/JackMidiPort.h"

class JackMidiOut : public JackMidiPort {
 public:
  // Throws RtMidiError when no client can be opened (no server running).
  explicit JackMidiOut(const std::string& clientName);
  ~JackMidiOut() override;

  // Queues one message for the next cycle. Throws RtMidiError for an empty
  // message, without a port, or when the ring buffer has no room.
  void sendMessage(const unsigned char* message, size_t size);

  // Bytes the ring buffer holds.
  static constexpr size_t kRingBytes = 1 << 16;

 private:
  static int Process(jack_nframes_t frames, void* self);
  // Nothing meant for another port goes to a new one.
  void PortRegistered() override { jack_ringbuffer_reset(mRing); }

  jack_ringbuffer_t* mRing = nullptr;
};
