// The clients of the external MIDI ports, one per direction, on the back
// end chosen (MidiApi.h): the in-process loop-back ones (LoopbackMidi.h), on
// JACK an input and an output of our own (JackMidiIn.h, JackMidiOut.h),
// which free nothing a cycle can still read and close safely after their
// server went away, and the MIDI library's own clients elsewhere. Both
// list, open and close ports through Ports(), so that the look-ups by name
// of MidiApi.h serve either.
#pragma once

#include <rtmidi/RtMidi.h>

#include <memory>
#include <string>

#include "KIT/IModule/JackMidiIn.h"
#include "KIT/IModule/JackMidiOut.h"
#include "KIT/IModule/LoopbackMidi.h"

class MIDIInClient {
 public:
  // Throws RtMidiError when the MIDI library's client cannot be made.
  MIDIInClient(RtMidi::Api api, const std::string& clientName, unsigned int queueSizeLimit = 100);
  // Closes the client with its port. A JACK client whose close was left to
  // finish on its own is kept for the rest of the process (its cycles may
  // still run); no callback comes after this either way.
  ~MIDIInClient();

  RtMidi* Ports() { return mPorts; }
  void openVirtualPort(const std::string& portName) { mPorts->openVirtualPort(portName); }
  void closePort() { mPorts->closePort(); }
  bool isPortOpen() const { return mPorts->isPortOpen(); }
  void setCallback(RtMidiIn::RtMidiCallback callback, void* userData);
  void ignoreTypes(bool midiSysex, bool midiTime, bool midiSense);
  // The server went away: waits until the client may be closed (at once
  // but on JACK).
  void AwaitServerEnd() const;
  // A JACK client that may open another port once its port closed
  // (JackMidiPort::Reusable); the other back ends' clients are not kept.
  bool Reusable() const { return mJack && mJack->Reusable(); }

 private:
  std::unique_ptr<RtMidiIn> mLibrary;
  std::unique_ptr<JackMidiIn> mJack;
  std::unique_ptr<LoopbackMidiIn> mLoopback;
  RtMidi* mPorts;  // whichever of the two there is
};

class MIDIOutClient {
 public:
  // Throws RtMidiError when the MIDI library's client cannot be made.
  MIDIOutClient(RtMidi::Api api, const std::string& clientName);
  // As ~MIDIInClient.
  ~MIDIOutClient();

  RtMidi* Ports() { return mPorts; }
  void openVirtualPort(const std::string& portName) { mPorts->openVirtualPort(portName); }
  void closePort() { mPorts->closePort(); }
  bool isPortOpen() const { return mPorts->isPortOpen(); }
  // Throws RtMidiError as the MIDI library does.
  void sendMessage(const unsigned char* message, size_t size);
  // The server went away: waits until the client may be closed (at once
  // but on JACK).
  void AwaitServerEnd() const;
  bool Reusable() const { return mJack && mJack->Reusable(); }

 private:
  std::unique_ptr<RtMidiOut> mLibrary;
  std::unique_ptr<JackMidiOut> mJack;
  std::unique_ptr<LoopbackMidiOut> mLoopback;
  RtMidi* mPorts;
};
