/*
 * Queues MIDI messages from the sender's thread in a ring buffer, each as a 32-bit length and then
 * its bytes. Each cycle the process thread moves as many whole messages as fit into the port's
 * buffer, all at frame 0.
 */
#include "KIT/IModule/JackMidiOut.h"

#include <jack/midiport.h>

#include <cstdint>
#include <cstring>

namespace {

// Each queued message: its length, then its bytes.
using Length = uint32_t;

}  // namespace

JackMidiOut::JackMidiOut(const std::string& clientName) : JackMidiPort(clientName, false, "JackMidiOut") {
  mRing = jack_ringbuffer_create(kRingBytes);
  // Fail throws, and the base's destructor then closes the client already opened.
  if (!mRing) Fail("JackMidiOut: the client could not be started");
  try {
    Start(&JackMidiOut::Process, this);
  } catch (...) {
    jack_ringbuffer_free(mRing);
    throw;
  }
}

JackMidiOut::~JackMidiOut() {
  // Once closed, the client runs no cycle: only then does the ring go.
  Close();
  jack_ringbuffer_free(mRing);
}

void JackMidiOut::sendMessage(const unsigned char* message, size_t size) {
  if (!message || size == 0) Fail("JackMidiOut: an empty message", RtMidiError::WARNING);
  if (!HasPort()) Fail("JackMidiOut: no port open", RtMidiError::WARNING);
  // Length and bytes are checked together, so no message is queued in part: a 3-byte note needs 7
  // free bytes.
  if (jack_ringbuffer_write_space(mRing) < sizeof(Length) + size)
    Fail("JackMidiOut: no room for the message", RtMidiError::WARNING);
  const Length length = static_cast<Length>(size);
  jack_ringbuffer_write(mRing, reinterpret_cast<const char*>(&length), sizeof length);
  jack_ringbuffer_write(mRing, reinterpret_cast<const char*>(message), size);
}

// ---- The process thread --------------------------------------------------------------

int JackMidiOut::Process(jack_nframes_t frames, void* self) {
  JackMidiOut* out = static_cast<JackMidiOut*>(self);
  if (jack_port_t* port = out->EnterCycle()) {
    void* buffer = jack_port_get_buffer(port, frames);
    jack_midi_clear_buffer(buffer);
    Length length = 0;
    // Peeked, not read: a message stays queued until it is whole in the ring and there is room for
    // it.
    while (jack_ringbuffer_peek(out->mRing, reinterpret_cast<char*>(&length), sizeof length) ==
               sizeof length &&
           jack_ringbuffer_read_space(out->mRing) >= sizeof length + length) {
      jack_midi_data_t* event = jack_midi_event_reserve(buffer, 0, length);
      // No room in an empty buffer means the message can never fit, so it is dropped below instead
      // of holding up the ring.
      if (!event && jack_midi_get_event_count(buffer) > 0) break;  // full: the rest next cycle
      jack_ringbuffer_read_advance(out->mRing, sizeof length);
      if (event) {
        jack_ringbuffer_read(out->mRing, reinterpret_cast<char*>(event), length);
      } else {
        jack_ringbuffer_read_advance(out->mRing, length);  // larger than a whole cycle: cannot go
      }
    }
  }
  out->LeaveCycle();
  return 0;
}
