#include "KIT/IModule/JackMidiOut.h"

#include <jack/midiport.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Each queued message: its length, then its bytes.
using Length = uint32_t;

std::vector<std::string> InputPorts(jack_client_t* client) {
  std::vector<std::string> names;
  const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
  if (!ports) return names;
  for (const char** port = ports; *port; ++port) names.push_back(*port);
  jack_free(ports);
  return names;
}

}  // namespace

JackMidiOut::JackMidiOut(const std::string& clientName) {
  jack_status_t status{};
  mClient = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
  if (!mClient) Fail("JackMidiOut: no JACK server to open a client on");
  mRing = jack_ringbuffer_create(kRingBytes);
  jack_set_process_callback(mClient, &JackMidiOut::Process, this);
  if (!mRing || jack_activate(mClient) != 0) {
    jack_client_close(mClient);
    if (mRing) jack_ringbuffer_free(mRing);
    Fail("JackMidiOut: the client could not be started");
  }
}

JackMidiOut::~JackMidiOut() {
  closePort();
  // Once closed, the client runs no cycle: only then does the ring go.
  jack_client_close(mClient);
  jack_ringbuffer_free(mRing);
}

void JackMidiOut::Fail(const std::string& text, RtMidiError::Type type) { throw RtMidiError(text, type); }

unsigned int JackMidiOut::getPortCount() { return static_cast<unsigned int>(InputPorts(mClient).size()); }

std::string JackMidiOut::getPortName(unsigned int portNumber) {
  const std::vector<std::string> names = InputPorts(mClient);
  if (portNumber >= names.size()) Fail("JackMidiOut: no port of that number", RtMidiError::INVALID_PARAMETER);
  return names[portNumber];
}

void JackMidiOut::RegisterPort(const std::string& portName) {
  if (mPort.load()) closePort();
  jack_port_t* port =
      jack_port_register(mClient, portName.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  if (!port) Fail("JackMidiOut: the port could not be made");
  jack_ringbuffer_reset(mRing);  // nothing meant for another port goes here
  mPort.store(port);
}

void JackMidiOut::openPort(unsigned int portNumber, const std::string& portName) {
  const std::vector<std::string> names = InputPorts(mClient);
  if (portNumber >= names.size()) Fail("JackMidiOut: no port of that number", RtMidiError::INVALID_PARAMETER);
  RegisterPort(portName);
  if (jack_connect(mClient, jack_port_name(mPort.load()), names[portNumber].c_str()) != 0) {
    closePort();
    Fail("JackMidiOut: could not connect to " + names[portNumber]);
  }
  mConnected = true;
}

void JackMidiOut::openVirtualPort(const std::string& portName) { RegisterPort(portName); }

void JackMidiOut::closePort() {
  jack_port_t* port = mPort.exchange(nullptr);
  mConnected = false;
  if (!port) return;
  // A cycle that read the port before it was cleared ends within its own
  // few steps; it never waits on anything.
  while (mInCycle.load()) std::this_thread::yield();
  jack_port_unregister(mClient, port);
}

void JackMidiOut::setErrorCallback(RtMidiErrorCallback, void*) {}

void JackMidiOut::sendMessage(const unsigned char* message, size_t size) {
  if (!message || size == 0) Fail("JackMidiOut: an empty message", RtMidiError::WARNING);
  if (!mPort.load()) Fail("JackMidiOut: no port open", RtMidiError::WARNING);
  if (jack_ringbuffer_write_space(mRing) < sizeof(Length) + size)
    Fail("JackMidiOut: no room for the message", RtMidiError::WARNING);
  const Length length = static_cast<Length>(size);
  jack_ringbuffer_write(mRing, reinterpret_cast<const char*>(&length), sizeof length);
  jack_ringbuffer_write(mRing, reinterpret_cast<const char*>(message), size);
}

// ---- The process thread --------------------------------------------------------------

int JackMidiOut::Process(jack_nframes_t frames, void* self) {
  JackMidiOut* out = static_cast<JackMidiOut*>(self);
  out->mInCycle.store(true);
  jack_port_t* port = out->mPort.load();
  if (port) {
    void* buffer = jack_port_get_buffer(port, frames);
    jack_midi_clear_buffer(buffer);
    Length length = 0;
    while (jack_ringbuffer_peek(out->mRing, reinterpret_cast<char*>(&length), sizeof length) ==
               sizeof length &&
           jack_ringbuffer_read_space(out->mRing) >= sizeof length + length) {
      jack_midi_data_t* event = jack_midi_event_reserve(buffer, 0, length);
      if (!event && jack_midi_get_event_count(buffer) > 0) break;  // full: the rest next cycle
      jack_ringbuffer_read_advance(out->mRing, sizeof length);
      if (event) {
        jack_ringbuffer_read(out->mRing, reinterpret_cast<char*>(event), length);
      } else {
        jack_ringbuffer_read_advance(out->mRing, length);  // larger than a whole cycle: cannot go
      }
    }
  }
  out->mInCycle.store(false);
  return 0;
}
