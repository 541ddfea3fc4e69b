// The in-process loop-back ports (LoopbackMidi.h), for tests.
#include "KIT/IModule/LoopbackMidi.h"
#include "KIT/IModule/MidiBackEnds.h"

namespace {

class LoopbackBackEnd final : public MidiBackEnd {
 public:
  const char* Name() const override { return "loopback"; }
  std::unique_ptr<MIDIInClient> MakeInput(const std::string& clientName, unsigned) const override {
    return std::make_unique<MidiInOver<LoopbackMidiIn>>(std::make_unique<LoopbackMidiIn>(clientName));
  }
  std::unique_ptr<MIDIOutClient> MakeOutput(const std::string& clientName) const override {
    return std::make_unique<MidiOutOver<LoopbackMidiOut>>(std::make_unique<LoopbackMidiOut>(clientName));
  }
  // Read at once, under the registry's lock.
  MIDIPortLists PortLists(IMidiPortWatch*) const override {
    MIDIPortLists lists;
    ListLoopbackMidiPorts(&lists.inputs, &lists.outputs);
    return lists;
  }
};

}  // namespace

const MidiBackEnd& LoopbackMidiBackEnd() {
  static const LoopbackBackEnd backEnd;
  return backEnd;
}
