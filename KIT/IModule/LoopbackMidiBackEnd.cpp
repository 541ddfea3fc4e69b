// The in-process loop-back ports (LoopbackMidi.h), for tests.
#include <mutex>
#include <utility>

#include "KIT/IModule/LoopbackMidi.h"
#include "KIT/IModule/MidiBackEnds.h"

namespace {

// Tells of loop-back ports that came and went, on the thread that made or
// closed them, from the first Connect until Stop, and again from the next
// Connect. No server: clients never go stale, and no pace is kept.
class LoopbackWatch final : public MidiPortWatch {
 public:
  explicit LoopbackWatch(Notice notice) : mNotice(std::move(notice)) {}
  ~LoopbackWatch() override { Stop(); }
  bool Connect() override {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mWatch == 0) mWatch = WatchLoopbackMidiPorts([this] { mNotice(*this); });
    return true;
  }
  EMidiServer Server() const override { return EMidiServer::kRunning; }
  int64_t ClientGeneration() const override { return -1; }
  bool Connected() const override { return false; }
  bool TakeServerGone() override { return false; }
  bool PortExists(const std::string& name) override { return LoopbackMidiPortExists(name); }
  uint64_t PortIncarnation(const std::string& name) override { return LoopbackMidiPortId(name); }
  MIDIPortLists PortLists() override { return LoopbackMidiBackEnd().PortLists(nullptr); }
  MIDIPortLists LastPortLists() override { return PortLists(); }
  bool Stop() override {
    uint64_t watch = 0;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      std::swap(watch, mWatch);
    }
    if (watch != 0) StopWatchingLoopbackMidiPorts(watch);
    return true;
  }
  uint64_t CyclesRun() const override { return 0; }
  size_t BytesPerCycle() const override { return 0; }

 private:
  const Notice mNotice;
  std::mutex mMutex;
  uint64_t mWatch = 0;  // the registry's (0: none); guarded by mMutex
};

class LoopbackBackEnd final : public MidiBackEnd {
  // Throws as a full server refuses a client, while that is asked for.
  static void Admit(const std::string& clientName) {
    if (LoopbackMidiClientsRefused())
      throw MidiClientRefused("loopback: no room for the client " + clientName, EMidiServer::kFull);
  }

 public:
  const char* Name() const override { return "loopback"; }
  std::unique_ptr<MIDIInClient> MakeInput(const std::string& clientName, unsigned) const override {
    Admit(clientName);
    return std::make_unique<MidiInOver<LoopbackMidiIn>>(std::make_unique<LoopbackMidiIn>(clientName));
  }
  std::unique_ptr<MIDIOutClient> MakeOutput(const std::string& clientName) const override {
    Admit(clientName);
    return std::make_unique<MidiOutOver<LoopbackMidiOut>>(std::make_unique<LoopbackMidiOut>(clientName));
  }
  // Read at once, under the registry's lock.
  MIDIPortLists PortLists(MidiPortWatch*) const override {
    MIDIPortLists lists;
    ListLoopbackMidiPorts(&lists.inputs, &lists.outputs);
    return lists;
  }
  std::shared_ptr<MidiPortWatch> MakeWatch(MidiPortWatch::Notice notice) const override {
    return std::make_shared<LoopbackWatch>(std::move(notice));
  }
};

}  // namespace

const MidiBackEnd& LoopbackMidiBackEnd() {
  static const LoopbackBackEnd backEnd;
  return backEnd;
}
