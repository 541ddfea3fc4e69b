/*
 * Each client holds one of three port objects, chosen by the API at construction, and mPorts
 * points at it. Every call then goes to whichever unique_ptr is set, testing loop-back, then JACK,
 * then the library's. Only JACK needs care at destruction: CloseOrKeep hands a client whose close
 * did not finish to KeepForJackClientsLeftClosing.
 */
#include "KIT/IModule/MidiClients.h"

#include "KIT/IModule/JackClients.h"
#include "KIT/IModule/MidiApi.h"

namespace {

// Closes a JACK port's client; one whose close was left running is kept.
template <class Port>
void CloseOrKeep(std::unique_ptr<Port>& port) {
  // False from Close means the close is still running; release moves ownership into the
  // shared_ptr, so the unique_ptr no longer deletes a client whose cycles may still run.
  if (port && !port->Close()) KeepForJackClientsLeftClosing(std::shared_ptr<Port>(port.release()));
}

}  // namespace

MIDIInClient::MIDIInClient(RtMidi::Api api, const std::string& clientName, unsigned int queueSizeLimit) {
  if (api == kLoopbackMIDIApi) {
    mLoopback = std::make_unique<LoopbackMidiIn>(clientName);
    mPorts = mLoopback.get();
  } else if (api == RtMidi::UNIX_JACK) {
    mJack = std::make_unique<JackMidiIn>(clientName);
    mPorts = mJack.get();
  } else {
    // Only the library's input takes queueSizeLimit; the loop-back and JACK inputs are made
    // without it.
    mLibrary = std::make_unique<RtMidiIn>(api, clientName, queueSizeLimit);
    mPorts = mLibrary.get();
  }
}

// The library's and loop-back clients are freed by their own unique_ptrs after this; only a JACK
// one may outlive the object.
MIDIInClient::~MIDIInClient() { CloseOrKeep(mJack); }

void MIDIInClient::setCallback(RtMidiIn::RtMidiCallback callback, void* userData) {
  if (mLoopback)
    mLoopback->setCallback(callback, userData);
  else if (mJack)
    mJack->setCallback(callback, userData);
  else
    mLibrary->setCallback(callback, userData);
}

void MIDIInClient::ignoreTypes(bool midiSysex, bool midiTime, bool midiSense) {
  if (mLoopback)
    mLoopback->ignoreTypes(midiSysex, midiTime, midiSense);
  else if (mJack)
    mJack->ignoreTypes(midiSysex, midiTime, midiSense);
  else
    mLibrary->ignoreTypes(midiSysex, midiTime, midiSense);
}

// Returns at once for the library's and loop-back clients.
void MIDIInClient::AwaitServerEnd() const {
  if (mJack) mJack->AwaitServerEnd();
}

MIDIOutClient::MIDIOutClient(RtMidi::Api api, const std::string& clientName) {
  if (api == kLoopbackMIDIApi) {
    mLoopback = std::make_unique<LoopbackMidiOut>(clientName);
    mPorts = mLoopback.get();
  } else if (api == RtMidi::UNIX_JACK) {
    mJack = std::make_unique<JackMidiOut>(clientName);
    mPorts = mJack.get();
  } else {
    mLibrary = std::make_unique<RtMidiOut>(api, clientName);
    mPorts = mLibrary.get();
  }
}

MIDIOutClient::~MIDIOutClient() { CloseOrKeep(mJack); }

void MIDIOutClient::sendMessage(const unsigned char* message, size_t size) {
  if (mLoopback)
    mLoopback->sendMessage(message, size);
  else if (mJack)
    mJack->sendMessage(message, size);
  else
    mLibrary->sendMessage(message, size);
}

void MIDIOutClient::AwaitServerEnd() const {
  if (mJack) mJack->AwaitServerEnd();
}
