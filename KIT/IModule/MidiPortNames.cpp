/*
 * Reads port names until two readings agree and opens a port by name with a check that its number
 * did not shift. PortCount and PortName print the library's error and answer 0 or "", so reads
 * never throw.
 */
#include "KIT/IModule/MidiPortNames.h"

#include <algorithm>
#include <chrono>
#include <thread>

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

}  // namespace

std::vector<std::string> GetMIDIPortNames(RtMidi* midi) {
  std::vector<std::string> previous;
  if (!midi) return previous;
  // Eight readings at most; without two agreeing in a row, the last is returned.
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
  // Four attempts; an absent name returns 0 at once, with no wait.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const std::vector<std::string> before = GetMIDIPortNames(midi);
    const auto at = std::find(before.begin(), before.end(), name);
    if (at == before.end()) return 0;
    try {
      midi->openPort(static_cast<unsigned>(at - before.begin()), portName);
      // The same list after opening shows the number still named the port found; otherwise the
      // port is closed and the loop reads again.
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
    // Waits 20, 40, 60, 80 ms in turn, the last before -1.
    std::this_thread::sleep_for(std::chrono::milliseconds(20 * (attempt + 1)));
  }
  return -1;
}

bool MidiInputIgnores(unsigned char status, bool sysex, bool time, bool sense) {
  return (sysex && status == 0xF0) || (time && (status == 0xF1 || status == 0xF8)) ||
         (sense && status == 0xFE);
}
