// A MIDI back end of the external ports: the clients of its input and
// output, and its port lists (MidiBackEnds.h lists the back ends). Errors
// are RtMidiError throughout, as the MIDI library's.
//
// Contents:
//   MIDIInClient             the input
//   MIDIOutClient            the output
//   MidiInOver, MidiOutOver  the clients over a port class of the library's shape
//   MidiPortWatch            news of ports and servers that went away (optional)
//   MidiBackEnd              one back end: its factories, lists and watch
#pragma once

#include <rtmidi/RtMidi.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "KIT/IModule/IMidiOutPacer.h"
#include "KIT/IModule/MidiPortNames.h"
#include "KIT/IModule/MidiServer.h"

// The client names the plug-in's own input and output are opened under:
// their ports are never offered to the plug-in as ports to choose.
constexpr const char* kMidiInClientName = "RtMidi Input Client";
constexpr const char* kMidiOutClientName = "RtMidi Output Client";

// Both clients list, open and close ports through Ports(), so that the
// look-ups by name of MidiPortNames.h serve every back end.
class MIDIInClient {
 public:
  // Closes the client with its port; no callback comes after this. (A JACK
  // client whose close was left running is kept for the rest of the process.)
  virtual ~MIDIInClient() = default;
  virtual RtMidi* Ports() const = 0;
  void openVirtualPort(const std::string& portName) { Ports()->openVirtualPort(portName); }
  void closePort() { Ports()->closePort(); }
  bool isPortOpen() const { return Ports()->isPortOpen(); }
  virtual void setCallback(RtMidiIn::RtMidiCallback callback, void* userData) = 0;
  virtual void ignoreTypes(bool midiSysex, bool midiTime, bool midiSense) = 0;
  // The server went away: waits until the client may be closed (at once
  // but on JACK).
  virtual void AwaitServerEnd() const {}
  // May open another port once its port closed (JackMidiPort::Reusable);
  // the other back ends' clients are not kept.
  virtual bool Reusable() const { return false; }
};

class MIDIOutClient {
 public:
  // As ~MIDIInClient.
  virtual ~MIDIOutClient() = default;
  virtual RtMidi* Ports() const = 0;
  void openVirtualPort(const std::string& portName) { Ports()->openVirtualPort(portName); }
  void closePort() { Ports()->closePort(); }
  bool isPortOpen() const { return Ports()->isPortOpen(); }
  virtual void sendMessage(const unsigned char* message, size_t size) = 0;
  virtual void AwaitServerEnd() const {}
  virtual bool Reusable() const { return false; }
};

// The clients over a port class with the MIDI library's calls (its own,
// JackMidiIn/Out, LoopbackMidiIn/Out).
template <class Port>
class MidiInOver : public MIDIInClient {
 public:
  explicit MidiInOver(std::unique_ptr<Port> port) : mPort(std::move(port)) {}
  RtMidi* Ports() const override { return mPort.get(); }
  void setCallback(RtMidiIn::RtMidiCallback callback, void* userData) override {
    mPort->setCallback(callback, userData);
  }
  void ignoreTypes(bool midiSysex, bool midiTime, bool midiSense) override {
    mPort->ignoreTypes(midiSysex, midiTime, midiSense);
  }

 protected:
  std::unique_ptr<Port> mPort;
};

template <class Port>
class MidiOutOver : public MIDIOutClient {
 public:
  explicit MidiOutOver(std::unique_ptr<Port> port) : mPort(std::move(port)) {}
  RtMidi* Ports() const override { return mPort.get(); }
  void sendMessage(const unsigned char* message, size_t size) override { mPort->sendMessage(message, size); }

 protected:
  std::unique_ptr<Port> mPort;
};

// A watch of a back end's ports: it tells its owner (the notice) when a
// port came or went, another program's client went (room on a full
// server) or the server went away, on a thread of its own or on the thread
// that made or closed the port. The cycles (IMidiOutPacer::Cycles) are those of a
// server whose pace the output keeps; none where Connected is false.
class MidiPortWatch : public IMidiOutPacer::Cycles {
 public:
  using Notice = std::function<void(MidiPortWatch& watch)>;
  // Before a port is opened: follows the server that runs now (starts
  // telling, for a back end without a server); false when it cannot.
  virtual bool Connect() = 0;
  // What the server did at the last Connect (kRunning: connected).
  virtual EMidiServer Server() const = 0;
  // The generation clients must be made under to be used
  // (IMidiSpareClients), or -1: the back end's clients never go stale.
  virtual int64_t ClientGeneration() const = 0;
  // Connected to a server whose cycles the output keeps pace with.
  virtual bool Connected() const = 0;
  // True once for each time the server went away.
  virtual bool TakeServerGone() = 0;
  // Whether a port of that full name ("client:port") exists now.
  virtual bool PortExists(const std::string& name) = 0;
  // A number that changes each time a port of that name is made again (a
  // partner that ended and started anew): a connection made to it before
  // is gone although the name is there.
  virtual uint64_t PortIncarnation(const std::string& name) = 0;
  // The ports of both directions now (MidiBackEnd::PortLists).
  virtual MIDIPortLists PortLists() = 0;
  // The ports of both directions as last read, at once: the server is not
  // asked (empty while never connected).
  virtual MIDIPortLists LastPortLists() = 0;
  // Ends the notices (a running one ends first); nothing is told after.
  // False: what the watch's callbacks reach must be kept for the rest of
  // the process (KeepForJackClientsLeftClosing).
  virtual bool Stop() = 0;
};

class MidiBackEnd {
 public:
  virtual ~MidiBackEnd() = default;
  // What VIVIVI_MIDI_API says to choose it.
  virtual const char* Name() const = 0;
  // Throw RtMidiError when no client can be made (MidiClientRefused when
  // the server took none: why it did not). queueSizeLimit: messages the library's input may hold (where it
  // has one).
  virtual std::unique_ptr<MIDIInClient> MakeInput(const std::string& clientName,
                                                  unsigned queueSizeLimit) const = 0;
  virtual std::unique_ptr<MIDIOutClient> MakeOutput(const std::string& clientName) const = 0;
  // Both directions at one moment, read until two readings agree. Both
  // empty when no client can be made (no server running). watch: this back
  // end's own (MakeWatch), or null.
  virtual MIDIPortLists PortLists(MidiPortWatch* watch) const = 0;
  // A watch of its ports, or null: it has none (ALSA), so nothing is told
  // and no pace kept.
  virtual std::shared_ptr<MidiPortWatch> MakeWatch(MidiPortWatch::Notice) const { return nullptr; }
};
