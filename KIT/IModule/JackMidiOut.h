// The external MIDI output on a JACK server, with a client of our own: the
// process thread takes the queued messages out of a ring buffer and writes
// them into the port's buffer. The client is closed (no cycle can run any
// more) before the ring buffer is freed, and a port is taken away from the
// process thread before it is unregistered, so that neither a quit nor a
// port change can leave a cycle reading what was freed.
//
// It offers the MIDI library's port interface (listing, opening by number,
// closing), so that the look-ups by name of MidiApi.h serve it as well.
//
// Threads: sendMessage, openPort, openVirtualPort and closePort from one
// thread at a time (the caller's lock); the process thread never waits.
#pragma once

#include <jack/jack.h>
#include <jack/ringbuffer.h>
#include <rtmidi/RtMidi.h>

#include <atomic>
#include <string>

class JackMidiOut : public RtMidi {
 public:
  // Throws RtMidiError when no client can be opened (no server running).
  explicit JackMidiOut(const std::string& clientName);
  ~JackMidiOut() override;

  // The MIDI ports other clients take input on, in the order JACK lists them.
  unsigned int getPortCount() override;
  std::string getPortName(unsigned int portNumber = 0) override;
  // Registers the port (once) and connects it to port number portNumber.
  void openPort(unsigned int portNumber = 0, const std::string& portName = "RtMidi") override;
  // Registers the port, connected to nothing: other programs connect to it.
  void openVirtualPort(const std::string& portName = "RtMidi") override;
  // Takes the port from the process thread and unregisters it.
  void closePort() override;
  bool isPortOpen() const override { return mConnected; }
  void setErrorCallback(RtMidiErrorCallback errorCallback = nullptr, void* userData = nullptr) override;

  // Queues one message for the next cycle. Throws RtMidiError for an empty
  // message, without a port, or when the ring buffer has no room.
  void sendMessage(const unsigned char* message, size_t size);

  // Bytes the ring buffer holds.
  static constexpr size_t kRingBytes = 1 << 16;

 private:
  static int Process(jack_nframes_t frames, void* self);
  void RegisterPort(const std::string& portName);
  [[noreturn]] void Fail(const std::string& text, RtMidiError::Type type = RtMidiError::DRIVER_ERROR);

  jack_client_t* mClient = nullptr;
  jack_ringbuffer_t* mRing = nullptr;
  // The port the process thread writes to (null: none). The process thread
  // raises mInCycle before it reads the port and lowers it when done; a
  // closer clears the port, then waits for mInCycle to fall, after which no
  // cycle holds the old port.
  std::atomic<jack_port_t*> mPort{nullptr};
  std::atomic<bool> mInCycle{false};
  bool mConnected = false;
};
