/*
 * Picks the MIDI API, reads both directions' port lists as each API needs, and opens a port by
 * name while other programs change theirs. PortCount and PortName print a library error and answer
 * 0 or "", so a failed read gives a shorter or blank list rather than an exception.
 */
#include "KIT/IModule/MidiApi.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "KIT/IModule/IMidiPortWatch.h"
#include "KIT/IModule/LoopbackMidi.h"

RtMidi::Api GetExternalMIDIApi() {
  // Only the exact names alsa, jack and loopback count; any other value falls through to the
  // device test.
  const char* chosen = getenv("VIVIVI_MIDI_API");
  if (chosen && strcmp(chosen, "alsa") == 0) return RtMidi::LINUX_ALSA;
  if (chosen && strcmp(chosen, "jack") == 0) return RtMidi::UNIX_JACK;
  if (chosen && strcmp(chosen, "loopback") == 0) return kLoopbackMIDIApi;
  // Read and write access to the sequencer device picks ALSA; without it, JACK.
  return access("/dev/snd/seq", R_OK | W_OK) == 0 ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

namespace {

unsigned PortCount(RtMidi* midi) {
  try {
    return midi->getPortCount();
  } catch (RtMidiError& error) {
    error.printMessage();
    return 0;
  }
}

std::string PortName(RtMidi* midi, unsigned p) {
  try {
    return midi->getPortName(p);
  } catch (RtMidiError& error) {
    error.printMessage();
    return std::string();
  }
}

// ALSA's clients are local and cheap: each direction's own reads its ports.
template <class Client>
std::vector<std::string> ClientPortNames(RtMidi::Api api, const char* clientName) {
  try {
    Client client(api, clientName);
    return GetMIDIPortNames(&client);
  } catch (RtMidiError& error) {
    error.printMessage();
    return std::vector<std::string>();
  }
}

}  // namespace

MIDIPortLists GetMIDIPortLists(RtMidi::Api api, IMidiPortWatch* watch) {
  MIDIPortLists lists;
  // JACK's lists come only from the watch; with no watch both lists are empty.
  if (api == RtMidi::UNIX_JACK) return watch ? watch->PortLists() : lists;
  if (api == kLoopbackMIDIApi) {
    ListLoopbackMidiPorts(&lists.inputs, &lists.outputs);
    return lists;
  }
  // Each direction makes a short-lived client of its own; one that cannot be made gives an empty
  // list.
  lists.inputs = ClientPortNames<RtMidiIn>(api, "RtMidi Input Client");
  lists.outputs = ClientPortNames<RtMidiOut>(api, "RtMidi Output Client");
  return lists;
}

std::vector<std::string> GetMIDIPortNames(RtMidi* midi) {
  std::vector<std::string> previous;
  if (!midi) return previous;
  // At most 8 readings. When no reading matches the one before it, the eighth is returned as it
  // stands; counts 3, 4, 4 with equal names stop at the third.
  for (int reading = 0; reading < 8; ++reading) {
    std::vector<std::string> names;
    const unsigned count = PortCount(midi);
    for (unsigned p = 0; p < count; ++p) names.push_back(PortName(midi, p));
    if (reading > 0 && names == previous) break;
    previous.swap(names);
  }
  return previous;
}

int OpenMIDIPortByName(RtMidi* midi, const std::string& name, const std::string& portName) {
  if (!midi || name.empty()) return 0;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const std::vector<std::string> before = GetMIDIPortNames(midi);
    const auto at = std::find(before.begin(), before.end(), name);
    if (at == before.end()) return 0;
    try {
      midi->openPort(static_cast<unsigned>(at - before.begin()), portName);
      // An unchanged list means the number still named the found port, so the open counts;
      // otherwise it is closed and tried again.
      if (GetMIDIPortNames(midi) == before) return 1;
      midi->closePort();
    } catch (RtMidiError& error) {
      // Another program's port went away after the reading: the number
      // names no port now. The list is read again, as for any change.
      if (error.getType() != RtMidiError::INVALID_PARAMETER) {
        error.printMessage();
        return -1;
      }
    }
    // Waits 20, 40, 60, then 80 ms, the last one before -1 is returned.
    std::this_thread::sleep_for(std::chrono::milliseconds(20 * (attempt + 1)));
  }
  return -1;
}

bool MidiInputIgnores(unsigned char status, bool sysex, bool time, bool sense) {
  return (sysex && status == 0xF0) || (time && (status == 0xF1 || status == 0xF8)) ||
         (sense && status == 0xFE);
}
