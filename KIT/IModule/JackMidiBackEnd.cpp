// JACK through ports of our own (JackMidiIn, JackMidiOut), which free
// nothing a cycle can still read and close safely after their server went
// away; the port watch's client reads the lists.
#include "KIT/IModule/JackClients.h"
#include "KIT/IModule/JackMidiIn.h"
#include "KIT/IModule/JackMidiOut.h"
#include "KIT/IModule/JackMidiPortWatch.h"
#include "KIT/IModule/MidiBackEnds.h"

namespace {

// A JACK port closes with its client; one whose close was left running is
// kept for the rest of the process (its cycles may still read it).
template <class Over>
class JackClient final : public Over {
 public:
  using Over::Over;
  ~JackClient() override {
    if (this->mPort && !this->mPort->Close())
      KeepForJackClientsLeftClosing(
          std::shared_ptr<typename decltype(this->mPort)::element_type>(this->mPort.release()));
  }
  void AwaitServerEnd() const override { this->mPort->AwaitServerEnd(); }
  bool Reusable() const override { return this->mPort->Reusable(); }
};

class JackBackEnd final : public MidiBackEnd {
 public:
  const char* Name() const override { return "jack"; }
  std::unique_ptr<MIDIInClient> MakeInput(const std::string& clientName, unsigned) const override {
    return std::make_unique<JackClient<MidiInOver<JackMidiIn>>>(std::make_unique<JackMidiIn>(clientName));
  }
  std::unique_ptr<MIDIOutClient> MakeOutput(const std::string& clientName) const override {
    return std::make_unique<JackClient<MidiOutOver<JackMidiOut>>>(std::make_unique<JackMidiOut>(clientName));
  }
  // Read by the watch's client (connected first, if need be), without a
  // client opened for the reading: closing clients is what must stay rare
  // (JackClientEnd.h). Nothing without a watch.
  MIDIPortLists PortLists(MidiPortWatch* watch) const override {
    return watch ? watch->PortLists() : MIDIPortLists();
  }
  std::shared_ptr<MidiPortWatch> MakeWatch(MidiPortWatch::Notice notice) const override {
    return std::make_shared<JackMidiPortWatch>(std::move(notice));
  }
};

}  // namespace

const MidiBackEnd& JackMidiBackEnd() {
  static const JackBackEnd backEnd;
  return backEnd;
}
