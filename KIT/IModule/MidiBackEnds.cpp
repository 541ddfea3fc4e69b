/*
 * Lists the three back ends and picks the one whose Name() exactly equals VIVIVI_MIDI_API;
 * otherwise ALSA when /dev/snd/seq opens for reading and writing, else JACK.
 */
#include "KIT/IModule/MidiBackEnds.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

std::vector<const MidiBackEnd*> MidiBackEndList() {
  return {
      &AlsaMidiBackEnd(),
      &JackMidiBackEnd(),
      &LoopbackMidiBackEnd(),
  };
}

const MidiBackEnd& ChosenMidiBackEnd() {
  if (const char* chosen = getenv("VIVIVI_MIDI_API"))
    for (const MidiBackEnd* backEnd : MidiBackEndList())
      if (strcmp(chosen, backEnd->Name()) == 0) return *backEnd;
  return access("/dev/snd/seq", R_OK | W_OK) == 0 ? AlsaMidiBackEnd() : JackMidiBackEnd();
}
