// Port look-ups by name that hold while other programs add and remove
// ports, shared by the MIDI back ends (MidiBackEnds.h).
#pragma once

#include <rtmidi/RtMidi.h>

#include <string>
#include <vector>

// The names of the ports present, in the MIDI library's numbering ("" for a
// name that cannot be read; empty for a null client). The library answers
// the count and each name in separate calls while other programs add and
// remove ports, so the ports are read until two readings agree.
std::vector<std::string> GetMIDIPortNames(RtMidi* midi);

// The ports of both directions at one moment, in the MIDI library's
// numbering ("" for a name that cannot be read): inputs are the ports a
// MIDI input can listen to, outputs those an output can send to. Each back
// end reads them its own way (MidiBackEnd::PortLists).
struct MIDIPortLists {
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
};

// Opens the port that carries name now, under portName: 1 when opened, 0
// when no port carries the name, -1 when it could not be opened (the MIDI
// library's message is printed). The library opens a port by number and
// looks the number up again inside; an opening counts only when the ports
// read the same before and after it, else it is undone and tried again a
// few times, as when the number names no port by then. (A port that comes and goes within the opening itself
// can still take the number: the library offers no opening by name.)
int OpenMIDIPortByName(RtMidi* midi, const std::string& name, const std::string& portName);

// Whether an input told to ignore these types (as the MIDI library's
// ignoreTypes) drops a message that begins with status: SysEx; time code
// quarter frames and timing clock; active sensing.
bool MidiInputIgnores(unsigned char status, bool sysex, bool time, bool sense);
