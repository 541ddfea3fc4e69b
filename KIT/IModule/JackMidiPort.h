// A MIDI port of our own on a JACK server, on a client of its own: the base
// of the external MIDI input and output (JackMidiIn.h, JackMidiOut.h).
//
// - The client is opened by the constructor and started by the subclass
//   (Start) once what its process thread reads exists; it is closed by
//   Close (the subclass's destructor calls it before freeing anything a
//   cycle reads), and a client whose server went away only once that is
//   safe (JackClientEnd). A close left to finish on its own (JackClients.h)
//   leaves the cycles running: the object is then kept, not deleted.
// - The port is registered once, connected by number to a port of the
//   other direction, and taken away from the process thread (EnterCycle and
//   LeaveCycle around each cycle's use) before it is disconnected. It is
//   never unregistered while the client runs (libjack's notification thread
//   walks the client's ports unlocked): it goes with the client.
// - It offers the MIDI library's port interface (listing, opening by number,
//   closing), so that the look-ups by name of MidiPortNames.h serve it as well.
//
// Threads: openPort, openVirtualPort and closePort from one thread at a
// time (the caller's); the process thread never waits.
#pragma once

#include <jack/jack.h>
#include <rtmidi/RtMidi.h>

#include <atomic>
#include <string>
#include <vector>

#include "KIT/IModule/JackClientEnd.h"
#include "KIT/IModule/MidiPortNames.h"

// The names of the MIDI ports with the flag (JackPortIsOutput: the ports an
// input listens to), in the order JACK lists them.
std::vector<std::string> JackMidiPortNames(jack_client_t* client, unsigned long flag);
// The MIDI ports of other programs of both directions (inputs: those an
// input listens to), read until two readings agree: other programs add and
// remove ports meanwhile. The ports of the plug-in's own input and output
// clients (MidiBackEnd.h) are left out. Both empty for a null client.
MIDIPortLists JackMidiPortLists(jack_client_t* client);

class JackMidiPort : public RtMidi {
 public:
  ~JackMidiPort() override;  // Close

  // The ports of the other direction, in the order JACK lists them.
  unsigned int getPortCount() override;
  std::string getPortName(unsigned int portNumber = 0) override;
  // Registers the port (once for each name) and connects it with port
  // number portNumber.
  void openPort(unsigned int portNumber = 0, const std::string& portName = "RtMidi") override;
  // Registers the port, connected to nothing: other programs connect to it.
  void openVirtualPort(const std::string& portName = "RtMidi") override;
  // Takes the port from the process thread and disconnects it, once the
  // cycle under way (if any) has ended, waiting kCycleEndWaitMs at most.
  void closePort() override;
  static constexpr int kCycleEndWaitMs = 2000;
  bool isPortOpen() const override { return mConnected; }
  void setErrorCallback(RtMidiErrorCallback errorCallback = nullptr, void* userData = nullptr) override;

  // The server went away: waits until the client may be closed.
  void AwaitServerEnd() const { mEnd.AwaitEnd(); }
  // Closes the client, and with it its port: no cycle runs after this. True
  // when it is closed (again: nothing); false when the close was left to
  // finish on its own, and cycles may still run: the object must then be
  // kept for the rest of the process.
  bool Close();
  // Whether the client may open a port again after its port closed: its
  // server did not go away, and no cycle was left inside the port.
  bool Reusable() const { return mClient && !mStuck && !mEnd.Seen(); }

 protected:
  // Opens the client; name says which kind in errors ("JackMidiIn"). Throws
  // MidiClientRefused when no client can be opened, saying why (no server
  // runs, it is full, it did not answer).
  JackMidiPort(const std::string& clientName, bool input, const char* name);
  // Starts the client's cycles with process (given arg). When it cannot
  // (or the server does not answer), every port open throws RtMidiError and
  // the client is closed by its owner, as after any failed open.
  void Start(JackProcessCallback process, void* arg);
  // A new port was registered (before any cycle uses it).
  virtual void PortRegistered() {}
  bool HasPort() const { return mPort.load() != nullptr; }
  // The process thread: the port this cycle may use (null: none), and the
  // end of the cycle's use.
  jack_port_t* EnterCycle();
  void LeaveCycle() { mInCycle.store(false); }
  [[noreturn]] void Fail(const std::string& text, RtMidiError::Type type = RtMidiError::DRIVER_ERROR);

  jack_client_t* mClient = nullptr;

 private:
  void RegisterPort(const std::string& portName);
  // Clears the port the cycles use and waits until none is inside it (up to
  // kCycleEndWaitMs); the port, or null when there was none or a cycle did
  // not end.
  jack_port_t* TakePortFromCycles();

  const bool mInput;
  const std::string mName;
  JackClientEnd mEnd;
  // The port the process thread uses (null: none). The process thread
  // raises mInCycle before it reads the port and lowers it when done; a
  // closer clears the port, then waits for mInCycle to fall, after which no
  // cycle holds the old port.
  std::atomic<jack_port_t*> mPort{nullptr};
  std::atomic<bool> mInCycle{false};
  bool mConnected = false;
  bool mStuck = false;       // a cycle did not end when the port closed
  bool mNotStarted = false;  // the activation failed or was left running
  // Every port registered on the client, by the name it was asked for.
  struct Registered {
    std::string name;
    jack_port_t* port;
  };
  std::vector<Registered> mRegistered;
};
