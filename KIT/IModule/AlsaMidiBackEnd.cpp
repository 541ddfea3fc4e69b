// The MIDI library's own ALSA clients.
#include <vector>

#include "KIT/IModule/MidiBackEnds.h"

namespace {

// ALSA's clients are local and cheap: each direction's own reads its ports.
template <class Client>
std::vector<std::string> ClientPortNames(const char* clientName) {
  // A short-lived client of the given direction lists that direction's ports. If ALSA raises an
  // RtMidiError, its message is printed and the list comes back empty, so PortLists never throws
  // because of one direction.
  try {
    Client client(RtMidi::LINUX_ALSA, clientName);
    return GetMIDIPortNames(&client);
  } catch (RtMidiError& error) {
    error.printMessage();
    return std::vector<std::string>();
  }
}

class AlsaBackEnd final : public MidiBackEnd {
 public:
  const char* Name() const override { return "alsa"; }
  std::unique_ptr<MIDIInClient> MakeInput(const std::string& clientName,
                                          unsigned queueSizeLimit) const override {
    // The wrapper takes ownership of the RtMidiIn through unique_ptr. queueSizeLimit goes straight
    // to the RtMidiIn constructor.
    return std::make_unique<MidiInOver<RtMidiIn>>(
        std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, clientName, queueSizeLimit));
  }
  std::unique_ptr<MIDIOutClient> MakeOutput(const std::string& clientName) const override {
    return std::make_unique<MidiOutOver<RtMidiOut>>(
        std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, clientName));
  }
  // The port watch is not used. Each call lists the ports afresh with two throwaway clients, an
  // input one and an output one.
  MIDIPortLists PortLists(MidiPortWatch*) const override {
    MIDIPortLists lists;
    lists.inputs = ClientPortNames<RtMidiIn>(kMidiInClientName);
    lists.outputs = ClientPortNames<RtMidiOut>(kMidiOutClientName);
    return lists;
  }
};

}  // namespace

const MidiBackEnd& AlsaMidiBackEnd() {
  // A function-local static: the one back end is built on the first call and lives until the
  // program ends.
  static const AlsaBackEnd backEnd;
  return backEnd;
}
