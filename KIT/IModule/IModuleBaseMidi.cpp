// External MIDI ports: the name lists, opening ports by name, delivering
// incoming messages to the plug-in, sending through the output port, and
// the watch of the JACK server (or of the loop-back ports).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "KIT/IModule/IMidiOutPacer.h"
#include "KIT/IModule/IModuleBase.h"
#include "KIT/IModule/JackClients.h"
#include "KIT/IModule/MidiBackEnds.h"

namespace {

const char* const kOff = "OFF";
// Messages the input's thread takes in one go, and the backlog above which
// it thins out repeated changes of one controller (a flood): below it every
// message is handled as it came.
constexpr size_t kInputBatch = 65536;
constexpr size_t kCoalesceAbove = 32;

// Entry number of name in list, or -1.
int EntryOf(const std::vector<std::string>& list, const std::string& name, size_t limit) {
  const size_t n = std::min(limit, list.size());
  for (size_t i = 0; i < n; ++i)
    if (list[i] == name) return static_cast<int>(i);
  return -1;
}

// Appends one entry per port, so that entry p + 1 stays port p's. A port
// whose name cannot be read gets a placeholder no other entry carries, so a
// selection by name can never mistake it for another port.
void AppendPortNames(const std::vector<std::string>& ports, std::vector<std::string>* list) {
  for (size_t p = 0; p < ports.size(); ++p) {
    std::string name = ports[p];
    if (name.empty()) {
      name = "MIDI port " + std::to_string(p + 1) + " (name unreadable)";
      while (EntryOf(*list, name, list->size()) >= 0) name += "'";
    }
    list->push_back(name);
  }
}

// The number of the port that carries name now, or -1: ports come and go,
// so a port is found by its name at the moment it is opened.
int PortNow(RtMidi* midi, const std::string& name) {
  if (!midi || name.empty()) return -1;
  return EntryOf(GetMIDIPortNames(midi), name, SIZE_MAX);
}

}  // namespace

// ---- Name lists ----------------------------------------------------------------------

namespace {

// Closes a client's port; the MIDI library's errors are printed.
template <class Client>
void ClosePortOf(Client* client) {
  try {
    client->closePort();
  } catch (RtMidiError& error) {
    error.printMessage();
  }
}

// Deletes a client, which closes its port: its thread ends with the
// client, so no callback comes after this. A client of a server that went
// away is deleted once that is safe.
template <class Client>
void CloseAndDelete(std::unique_ptr<Client> client, bool alive) {
  if (!alive) client->AwaitServerEnd();
}

// Clients of a server that went away go to the closer, to be deleted.
template <class Client>
void DeleteDeadClients(IMidiClientCloser& closer, std::vector<std::unique_ptr<Client>> clients) {
  for (std::unique_ptr<Client>& client : clients)
    closer.Close([old = std::move(client)]() mutable { CloseAndDelete(std::move(old), false); });
}

}  // namespace

void IModuleBase::HeldMidiIn::Reset() {
  client.reset();
  source.reset();
}

// A client let go is closed and deleted on the closer's thread: closing asks
// the server, and the thread letting it go may be the GUI's or hold the
// plug-in's lock. Its callbacks find the port closed (the input no longer
// accepting, the output taken from the pacer) meanwhile.
void IModuleBase::LetMidiInGo(bool alive) {
  mMidiInOpenTag.store(0, std::memory_order_release);
  HeldMidiIn held(std::move(mMidiIn));
  const int64_t generation = mMidiInGeneration;
  mMidiInCallbackSet = false;
  mMidiInGeneration = -1;
  if (!held.client) return;  // its source, if any, goes here
  // The source goes after its client's port: the client's thread reads it
  // until then.
  if (alive)
    mMidiCloser.Close([this, held = std::move(held), generation]() mutable {
      CloseMidiInKeepingClient(std::move(held.client), generation);
      held.source.reset();
    });
  else
    mMidiCloser.Close([held = std::move(held)]() mutable {
      CloseAndDelete(std::move(held.client), false);
      held.source.reset();
    });
}

// What was posted for the output's port goes there before it closes: the
// client waits (mMidiOutRetiring) until the pacer has handed on everything
// posted before, and the pacer's thread then gives it to the closer. Nobody
// waits for that. A client of a server that went away goes at once, with
// those still waiting: nothing can be sent to them any more.
void IModuleBase::LetMidiOutGo(bool alive) {
  std::unique_ptr<MIDIOutClient> client = std::move(mMidiOut);
  const int64_t generation = mMidiOutGeneration;
  mMidiOutPortOpen = false;
  mMidiOutGeneration = -1;
  if (!alive) {
    for (RetiringMidiOut& retiring : mMidiOutRetiring)
      mMidiCloser.Close(
          [old = std::move(retiring.client)]() mutable { CloseAndDelete(std::move(old), false); });
    mMidiOutRetiring.clear();
  }
  if (!client) return;
  IMidiOutPacer* pacer = mMidiOutPacer.Get();
  const uint64_t id = ++mMidiOutRetired;
  if (alive && pacer) {
    mMidiOutRetiring.push_back({id, std::move(client), generation});
    if (pacer->After([this, id] { RetireMidiOut(id); })) return;
    client = std::move(mMidiOutRetiring.back().client);  // the pacer stopped: nothing waits
    mMidiOutRetiring.pop_back();
  }
  if (alive)
    mMidiCloser.Close([this, client = std::move(client), generation]() mutable {
      CloseMidiOutKeepingClient(std::move(client), generation);
    });
  else
    mMidiCloser.Close([client = std::move(client)]() mutable { CloseAndDelete(std::move(client), false); });
}

void IModuleBase::RetireMidiOut(uint64_t id) {
  RetiringMidiOut retiring{};
  {
    RankedLockGuard lock(mMidiOutMutex, kLockRankMidiOut);
    // Gone already when its server went away meanwhile.
    if (mMidiOutRetiring.empty() || mMidiOutRetiring.front().id != id) return;
    retiring = std::move(mMidiOutRetiring.front());
    mMidiOutRetiring.pop_front();
  }
  // Closed here once the closer has finished (at teardown): under no lock.
  mMidiCloser.Close([this, retiring = std::move(retiring)]() mutable {
    CloseMidiOutKeepingClient(std::move(retiring.client), retiring.generation);
  });
}

void IModuleBase::CloseMidiOutKeepingClient(std::unique_ptr<MIDIOutClient> owned, int64_t generation) {
  if (mMidiEnding.load()) return;  // deleted: the port goes with the client
  ClosePortOf(owned.get());
  if (generation >= 0 && owned->Reusable()) owned = mSpareMidiOuts.Keep(std::move(owned), generation);
  // Deleted here when not kept: its client closes.
}

void IModuleBase::CloseMidiInKeepingClient(std::unique_ptr<MIDIInClient> owned, int64_t generation) {
  if (mMidiEnding.load()) return;
  ClosePortOf(owned.get());
  if (generation < 0 || !owned->Reusable()) return;  // a cycle may still read its source: deleted
  owned->setCallback(nullptr, nullptr);              // its source goes; the next owner gives its own
  owned = mSpareMidiIns.Keep(std::move(owned), generation);
}

bool IModuleBase::MakeMidiOutClient(int64_t generation) {
  LetMidiOutGo();
  std::vector<std::unique_ptr<MIDIOutClient>> dead;
  std::unique_ptr<MIDIOutClient> kept = generation >= 0 ? mSpareMidiOuts.Take(generation, &dead) : nullptr;
  DeleteDeadClients(mMidiCloser, std::move(dead));
  try {
    mMidiOut = kept ? std::move(kept) : ChosenMidiBackEnd().MakeOutput("RtMidi Output Client");
  } catch (RtMidiError& error) {
    error.printMessage();
    mMidiOut.reset();
    return false;
  }
  mMidiOutPacer.MakeOnce(
      [this](const uint8_t* bytes, size_t size) {
        RankedLockGuard hold(mMidiOutMutex, kLockRankMidiOut);
        // The first client let go still waiting had the port the message was
        // posted for; with none, the client open now.
        MIDIOutClient* client = !mMidiOutRetiring.empty() ? mMidiOutRetiring.front().client.get()
                                : mMidiOutPortOpen        ? mMidiOut.get()
                                                          : nullptr;
        if (!client) return true;  // closed meanwhile: nowhere to send
        try {
          client->sendMessage(bytes, size);
        } catch (RtMidiError& error) {
          error.printMessage();
          return false;
        }
        return true;
      },
      [this](uint64_t dropped) { OnExternalMIDIPortEvent(kMidiOutDropped, std::to_string(dropped)); });
  return true;
}

bool IModuleBase::MakeMidiInClient(int64_t generation) {
  LetMidiInGo();
  std::vector<std::unique_ptr<MIDIInClient>> dead;
  std::unique_ptr<MIDIInClient> kept = generation >= 0 ? mSpareMidiIns.Take(generation, &dead) : nullptr;
  DeleteDeadClients(mMidiCloser, std::move(dead));
  try {
    if (++mMidiInTags == 0) ++mMidiInTags;  // 0 stands for none
    mMidiIn.source = std::make_unique<MidiInSource>(MidiInSource{this, mMidiInTags});
    mMidiIn.client = kept ? std::move(kept) : ChosenMidiBackEnd().MakeInput("RtMidi Input Client", 100);
    mMidiIn.client->setCallback(MIDICallback, mMidiIn.source.get());
    mMidiInCallbackSet = true;
    // SysEx is delivered; timing clock, time-code quarter frames and
    // active sensing are dropped.
    mMidiIn.client->ignoreTypes(false, true, true);
  } catch (RtMidiError& error) {
    error.printMessage();
    mMidiIn.Reset();
    mMidiInCallbackSet = false;
    return false;
  }
  if (!mMidiInThread.joinable()) {
    mMidiInStop = false;
    mMidiInThread = std::thread([this] { RunMidiInput(); });
  }
  return true;
}

const std::vector<std::string>& IModuleBase::getExternalMIDIOutNames() {
  ListMidiPorts();
  return mMidiOutNames;
}

const std::vector<std::string>& IModuleBase::getExternalMIDIInNames() {
  ListMidiPorts();
  return mMidiInNames;
}

// The thread hands the lists over; it is joined when the object goes.
struct IModuleBase::MidiPortReading {
  std::promise<MIDIPortLists> promise;
  std::future<MIDIPortLists> lists = promise.get_future();
  std::thread thread;
  ~MidiPortReading() {
    if (thread.joinable()) thread.join();
  }
};

void IModuleBase::ReadMidiPortsAhead() {
  if (!mMidiOutNames.empty() || mMidiPortsAhead) return;
  auto reading = std::make_shared<MidiPortReading>();
  std::promise<MIDIPortLists>* promise = &reading->promise;  // lives as long as the thread
  const MidiBackEnd* backEnd = &ChosenMidiBackEnd();
  MidiWatch();
  std::shared_ptr<MidiPortWatch> watch = mMidiWatch;  // stopped, not deleted, with the input
  try {
    reading->thread = std::thread([promise, backEnd, watch] {
      try {
        promise->set_value(backEnd->PortLists(watch.get()));
      } catch (...) {
        promise->set_exception(std::current_exception());
      }
    });
  } catch (const std::system_error&) {
    return;  // no thread to be had: the lists read the ports themselves
  }
  mMidiPortsAhead = std::move(reading);
}

void IModuleBase::ListMidiPorts() {
  if (!mMidiOutNames.empty()) return;  // both lists are built together
  // One reading serves both directions; the clients that open ports are
  // made when a port is chosen.
  MIDIPortLists ports;
  if (mMidiPortsAhead) {
    try {
      ports = mMidiPortsAhead->lists.get();
    } catch (...) {
      // Only "OFF" then, as when no client can be made.
    }
  } else {
    ports = ChosenMidiBackEnd().PortLists(MidiWatch());
  }
  RankedLockGuard lock(mMidiOutMutex, kLockRankMidiOut);
  mMidiOutSelection = 0;
  mMidiInSelection = 0;
  mMidiOutNames.push_back(kOff);
  AppendPortNames(ports.outputs, &mMidiOutNames);
  mMidiInNames.push_back(kOff);
  AppendPortNames(ports.inputs, &mMidiInNames);
}

// ---- Selecting ports by name ------------------------------------------------------------

int IModuleBase::setExternalMIDIOut(int& index, const std::string& name) {
  // The callers hold it already (the watch drops dead clients under it).
  // What was posted for the port open now still goes there, on the pacer's
  // thread: nothing here waits for it (LetMidiOutGo).
  KIT_MutexLock hold(&mMutex);
  RememberMidiPort(false, "");
  // The list is built once, before any selection: read without the lock.
  const int entry = index != 0 ? EntryOf(mMidiOutNames, name, mMidiOutNames.size()) : -1;
  const int64_t generation = entry > 0 ? ConnectMidiWatch() : -1;  // may drop dead clients
  RankedLockGuard lock(mMidiOutMutex, kLockRankMidiOut);
  if (mMidiOut && mMidiOutPortOpen) LetMidiOutGo();
  mMidiOutSelection = index;
  if (index == 0 || mMidiOutNames.empty()) return 0;

  if (entry > 0) FreshMidiOut(generation);
  if (entry > 0 && !mMidiOut) MakeMidiOutClient();
  const int opened = entry > 0 && mMidiOut ? OpenMIDIPortByName(mMidiOut->Ports(), name, "RtMidi Output") : 0;
  if (opened == 0) {  // "OFF", not listed, or no such port at present
    index = 0;
    return 0;
  }
  index = entry;
  mMidiOutPortOpen = opened > 0;
  if (opened < 0) return 0;
  RememberMidiPort(false, name);
  PaceMidiOut();
  return entry;
}

int IModuleBase::setExternalMIDIIn(int& index, const std::string& name) {
  KIT_MutexLock hold(&mMutex);
  mMidiInOpenTag.store(0, std::memory_order_release);
  RememberMidiPort(true, "");
  if (mMidiIn.client && mMidiIn.client->isPortOpen()) LetMidiInGo();
  mMidiInSelection = index;
  if (index == 0) return 0;

  const int entry = EntryOf(mMidiInNames, name, mMidiInNames.size());
  if (entry > 0) FreshMidiIn(ConnectMidiWatch());
  if (entry > 0 && !mMidiIn.client) MakeMidiInClient();
  const int opened =
      entry > 0 && mMidiIn.client ? OpenMIDIPortByName(mMidiIn.client->Ports(), name, "RtMidi Input") : 0;
  if (opened == 0) {
    index = 0;
    return 0;
  }
  index = entry;
  if (opened < 0) return 0;
  try {
    if (!mMidiInCallbackSet) {  // installed with the client, and it stays
      mMidiIn.client->setCallback(MIDICallback, mMidiIn.source.get());
      mMidiInCallbackSet = true;
    }
    mMidiIn.client->ignoreTypes(false, true, true);
  } catch (RtMidiError& error) {
    error.printMessage();
    return 0;
  }
  mMidiInSplitReset.store(true);  // nothing begun on the port before goes on
  mMidiInOpenTag.store(mMidiIn.source->tag, std::memory_order_release);
  RememberMidiPort(true, name);
  return entry;
}

bool IModuleBase::initializeVirtualOutput(const std::string& name) {
  KIT_MutexLock hold(&mMutex);
  RememberMidiPort(false, "");
  RankedLockGuard lock(mMidiOutMutex, kLockRankMidiOut);
  if (!MakeMidiOutClient()) return false;
  try {
    mMidiOut->openVirtualPort("From " + name);
    mMidiOutPortOpen = true;
  } catch (RtMidiError& error) {
    error.printMessage();
    return false;
  }
  return true;
}

// ---- Look-ups by name -------------------------------------------------------------------------

// These ask the clients for the ports present now: a client not made yet
// is made here.

int IModuleBase::getExternalMIDIOutDevice(const std::string& name) {
  RankedLockGuard lock(mMidiOutMutex, kLockRankMidiOut);
  if (!mMidiOut) MakeMidiOutClient();
  return EntryOf(mMidiOutNames, name, GetMIDIPortNames(mMidiOut ? mMidiOut->Ports() : nullptr).size() + 1);
}

int IModuleBase::getExternalMIDIInDevice(const std::string& name) {
  if (!mMidiIn.client) MakeMidiInClient();
  return EntryOf(mMidiInNames, name,
                 GetMIDIPortNames(mMidiIn.client ? mMidiIn.client->Ports() : nullptr).size() + 1);
}

int IModuleBase::GetMIDIOutPortNumber(const std::string& name) {
  if (name == kOff) return 0;
  if (name == "virtual output") return 1;
  RankedLockGuard lock(mMidiOutMutex, kLockRankMidiOut);
  if (!mMidiOut) MakeMidiOutClient();
  const int port = PortNow(mMidiOut ? mMidiOut->Ports() : nullptr, name);
  return port < 0 ? -1 : port + 1;
}

int IModuleBase::GetMIDIInPortNumber(const std::string& name) {
  if (name == kOff) return 0;
  if (name == "virtual input") return 1;
  if (!mMidiIn.client) MakeMidiInClient();
  const int port = PortNow(mMidiIn.client ? mMidiIn.client->Ports() : nullptr, name);
  return port < 0 ? -1 : port + 1;
}

// ---- Receiving -----------------------------------------------------------------------------------

void IModuleBase::MIDICallback(double, std::vector<unsigned char>* message, void* userData) {
  const MidiInSource* source = static_cast<const MidiInSource*>(userData);
  if (!source || !source->plug || !message || message->empty()) return;
  IModuleBase* plug = source->plug;
  // No port open now, or this client was let go.
  if (plug->mMidiInOpenTag.load(std::memory_order_acquire) != source->tag) return;
  if (!plug->mMidiInQueue.Fits(message->size())) {
    // No backlog is to blame: the queue could never hold it.
    plug->mMidiInTooBig.store(message->size(), std::memory_order_relaxed);
    return;
  }
  // Dropped (and counted) when full.
  plug->mMidiInQueue.Push(message->data(), message->size(), source->tag);
}

void IModuleBase::RunMidiInput() {
  std::vector<std::vector<unsigned char>> batch;
  while (!mMidiInStop.load()) {
    if (mMidiInQueue.Wait(100)) {
      batch.clear();
      // Only the open client's messages; with none open (0) none is taken.
      const uint32_t open = mMidiInOpenTag.load(std::memory_order_acquire);
      mMidiInQueue.Take(batch, kInputBatch, open);
      // A backlog this long is a flood: of one controller's changes only the
      // last is still worth handling.
      if (batch.size() > kCoalesceAbove) CoalesceRepeatedChanges(batch);
      for (std::vector<unsigned char>& message : batch) {
        // The port changed meanwhile: the rest came from the one let go.
        if (mMidiInStop.load() || mMidiInOpenTag.load(std::memory_order_acquire) != open) break;
        processMIDIInput(0.0, &message, this);
      }
    }
    if (const uint64_t dropped = mMidiInQueue.TakeDropped())
      OnExternalMIDIPortEvent(kMidiInDropped, std::to_string(dropped));
    if (const size_t tooBig = mMidiInTooBig.exchange(0, std::memory_order_relaxed))
      OnExternalMIDIPortEvent(kMidiInTooBig, std::to_string(tooBig));
  }
}

void IModuleBase::processMIDIInput(double, std::vector<unsigned char>* message, void* userData) {
  IModuleBase* plug = static_cast<IModuleBase*>(userData);
  if (!plug || !message || message->empty()) return;
  if (plug->mMidiInOpenTag.load(std::memory_order_acquire) == 0) return;    // no port open now
  if (plug->mMidiInSplitReset.exchange(false)) plug->mMidiInSplit.Reset();  // a port opened since
  try {
    plug->mMidiInSplit.Feed(
        message->data(), message->size(),
        [plug](const uint8_t* bytes, size_t size) { plug->HandleMidiIn(bytes, size); },
        [plug](size_t bytes) { plug->OnExternalMIDIPortEvent(kMidiInTooBig, std::to_string(bytes)); });
  } catch (...) {
    // No exception may leave for the input's thread; the message is dropped.
  }
}

void IModuleBase::HandleMidiIn(const uint8_t* bytes, size_t size) {
  // Timing (clock, tick, time-code quarter frames) and active sensing are not
  // the plug-in's: the input drops them when they come alone, and they are
  // dropped here alike when they stood inside another message.
  const uint8_t status = bytes[0];
  if (status == 0xF8 || status == 0xF9 || status == 0xFE || status == 0xF1) return;
  if (status == 0xF0) {
    ISysEx sysex(0, bytes, static_cast<int32_t>(size));  // valid for the call only
    ProcessSysEx(&sysex, true);
    return;
  }
  IMidiMsg msg(0, status, size > 1 ? bytes[1] : 0, size > 2 ? bytes[2] : 0);
  ProcessMidiMsg(&msg, true);
}

// ---- Sending -------------------------------------------------------------------------------------

bool IModuleBase::SendMidiMsgs(const KIT_TypedBuf<IMidiMsg>* messages) {
  bool ok = true;
  for (int i = 0; messages && i < messages->GetSize(); ++i) {
    IMidiMsg msg = messages->Get()[i];
    ok = SendMidiMsg(&msg) && ok;
  }
  return ok;
}

bool IModuleBase::SendToExternalMIDIOut(const uint8_t* bytes, int size) {
  if (!bytes || size < 1 || !mMidiOutPortOpen.load()) return false;
  IMidiOutPacer* pacer = mMidiOutPacer.Get();
  const bool realTime = mRealTimeThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
  return pacer && pacer->Post(bytes, static_cast<size_t>(size), realTime);
}

bool IModuleBase::IsExternalMIDIOutOpen() { return mMidiOutPortOpen.load(); }

// ---- Ports that go away ----------------------------------------------------------------

void IModuleBase::RememberMidiPort(bool input, const std::string& name) {
  std::lock_guard<RankedMutex> lock(mMidiPortNamesMutex);
  (input ? mMidiInPortName : mMidiOutPortName) = name;
}

int64_t IModuleBase::ConnectMidiWatch() {
  MidiPortWatch* watch = MidiWatch();
  if (!watch) return -1;
  // What it saw while no port was chosen is nobody's news.
  if (!mMidiWatchHeard.exchange(true)) watch->TakeServerGone();
  // The watch's thread may not have dropped them yet.
  if (watch->Lost()) DropDeadMidiClients();
  return watch->Connect() ? watch->ClientGeneration() : -1;
}

MidiPortWatch* IModuleBase::MidiWatch() {
  // Its notices reach into the plug-in: heard only once a port was chosen,
  // when the object is whole (the lists are read while it is being made).
  if (!mMidiWatch)
    mMidiWatch = ChosenMidiBackEnd().MakeWatch([this](MidiPortWatch& watch) {
      if (mMidiWatchHeard.load()) OnMidiPortsChanged(&watch);
    });
  return mMidiWatch.get();
}

void IModuleBase::DropDeadMidiClients() {
  LetMidiInGo(false);  // of a server that went away: only deleted
  RankedLockGuard lock(mMidiOutMutex, kLockRankMidiOut);
  LetMidiOutGo(false);
  DeleteDeadClients(mMidiCloser, mSpareMidiIns.TakeAll());
  DeleteDeadClients(mMidiCloser, mSpareMidiOuts.TakeAll());
}

// A client that the watch did not see made on the server running now may
// belong to one that went away: any call on it but closing could crash or
// hang. It is made anew, once per server.
void IModuleBase::FreshMidiIn(int64_t generation) {
  if (generation < 0 || generation == mMidiInGeneration) return;
  if (MakeMidiInClient(generation)) mMidiInGeneration = generation;
}

void IModuleBase::FreshMidiOut(int64_t generation) {
  if (generation < 0 || generation == mMidiOutGeneration) return;
  if (MakeMidiOutClient(generation)) mMidiOutGeneration = generation;
}

void IModuleBase::PaceMidiOut() {
  IMidiOutPacer* pacer = mMidiOutPacer.Get();
  if (pacer && mMidiWatch && mMidiWatch->Connected()) pacer->SetCycles(mMidiWatch);
}

void IModuleBase::OnMidiPortsChanged(MidiPortWatch* watch) {
  if (!watch) return;
  const bool serverGone = watch->TakeServerGone();
  if (serverGone) {
    KIT_MutexLock lock(&mMutex);  // as every selection holds it
    if (watch->Lost()) DropDeadMidiClients();
  }
  // Looked up without the names' lock: the server is asked.
  TellLostMidiPorts(serverGone, [watch](const std::string& name) { return watch->PortExists(name); });
}

void IModuleBase::TellLostMidiPorts(bool serverGone, const std::function<bool(const std::string&)>& exists) {
  std::string input, output;
  {
    std::lock_guard<RankedMutex> lock(mMidiPortNamesMutex);
    input = mMidiInPortName;
    output = mMidiOutPortName;
  }
  const bool inputGone = !input.empty() && (serverGone || !exists(input));
  const bool outputGone = !output.empty() && (serverGone || !exists(output));
  {
    // Each loss is told once: a port chosen again meanwhile is not forgotten.
    std::lock_guard<RankedMutex> lock(mMidiPortNamesMutex);
    if (inputGone && mMidiInPortName == input) mMidiInPortName.clear();
    if (outputGone && mMidiOutPortName == output) mMidiOutPortName.clear();
  }
  if (inputGone) OnExternalMIDIPortEvent(kMidiInPortGone, input);
  if (outputGone) OnExternalMIDIPortEvent(kMidiOutPortGone, output);
  if (serverGone) OnExternalMIDIPortEvent(kMidiServerGone, "");
}

// ---- Closing -------------------------------------------------------------------------------------

// The server and the JACK library may keep a close waiting for ever
// (JackClients.h): all the closes of the end (of the input, then of the
// output) together are waited for until the time MidiEndBy sets at the
// first, no longer. A client whose close was left to finish on its own
// keeps what its callbacks read.

std::chrono::steady_clock::time_point IModuleBase::MidiEndBy() {
  if (!mMidiEnding.exchange(true)) mMidiEndBy = std::chrono::steady_clock::now() + kJackCallLimit;
  return mMidiEndBy;
}

void IModuleBase::CloseExternalMIDIIn() {
  // It waits for the watch's, the closer's and the input's threads, which
  // take the plug-in's lock.
  LockRankNoneHeld("closing the MIDI input for good");
  const JackWaitDeadline endBy(MidiEndBy());
  // The watch first: its notices reach into the plug-in and both ports.
  if (mMidiWatch && !mMidiWatch->Stop()) KeepForJackClientsLeftClosing(mMidiWatch);
  mMidiInOpenTag.store(0, std::memory_order_release);
  RememberMidiPort(true, "");
  // Deleted with its port: the library's thread stops, and no callback
  // comes after this.
  mMidiIn.Reset();
  mMidiInCallbackSet = false;
  mMidiCloser.Finish();     // the clients let go before are closed too
  mSpareMidiIns.TakeAll();  // the clients kept close as they go
  // Then our own: no message reaches the plug-in after this.
  mMidiInStop = true;
  mMidiInQueue.Wake();
  if (mMidiInThread.joinable()) mMidiInThread.join();
  mMidiInQueue.Clear();
}

void IModuleBase::CloseExternalMIDIOut() {
  LockRankNoneHeld("closing the MIDI output for good");
  const JackWaitDeadline endBy(MidiEndBy());
  RememberMidiPort(false, "");
  // The pacer sends what waits, then stops, and the clients let go reach
  // the closer; what is posted after this is dropped.
  if (IMidiOutPacer* pacer = mMidiOutPacer.Get()) pacer->Stop();
  {
    RankedLockGuard lock(mMidiOutMutex, kLockRankMidiOut);
    for (RetiringMidiOut& retiring : mMidiOutRetiring)  // without a pacer to send for them
      mMidiCloser.Close(
          [old = std::move(retiring.client)]() mutable { CloseAndDelete(std::move(old), true); });
    mMidiOutRetiring.clear();
    mMidiOut.reset();  // its client is closed before what its cycles read is freed
    mMidiOutPortOpen = false;
  }
  mMidiCloser.Finish();
  mSpareMidiOuts.TakeAll();  // the clients kept close as they go
  mMidiEnding = false;       // ports opened again close in an end of their own
}

void IModuleBase::CloseExternalMIDIPorts() {
  CloseExternalMIDIIn();
  CloseExternalMIDIOut();
}
