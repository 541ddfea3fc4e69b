// The MIDI back ends of the external ports, one row each (MidiBackEnds.cpp),
// and the one chosen. A new back end is written in files of its own (its
// MidiBackEnd, and its ports if the MIDI library has none); besides those
// it adds one declaration here, one row in MidiBackEnds.cpp and its sources
// in CMakeLists.txt. Nothing else names it.
#pragma once

#include <vector>

#include "KIT/IModule/MidiBackEnd.h"

const MidiBackEnd& AlsaMidiBackEnd();      // AlsaMidiBackEnd.cpp: the MIDI library's ALSA clients
const MidiBackEnd& JackMidiBackEnd();      // JackMidiBackEnd.cpp: JackMidiIn/Out, the port watch
const MidiBackEnd& LoopbackMidiBackEnd();  // LoopbackMidiBackEnd.cpp: in-process ports, tests only

// Every back end, in the table's order.
std::vector<const MidiBackEnd*> MidiBackEndList();

// VIVIVI_MIDI_API names the back end; with no name, or a name of none, ALSA
// when the ALSA sequencer device opens for reading and writing, else JACK.
// Read at every call, as tests set it before they make a plug-in.
const MidiBackEnd& ChosenMidiBackEnd();
