#include "KIT/IModule/LoopbackMidi.h"

#include <atomic>
#include <iostream>
#include <map>
#include <mutex>

#include "KIT/IModule/MidiPortNames.h"
#include "KIT/mutex.h"

namespace {

// A virtual port of a client. Sources are outputs' ports (inputs listen to
// them); the others are inputs' ports (outputs send to them), with the
// input that takes what arrives.
struct Port {
  uint64_t id;
  std::string name;
  bool source;
  LoopbackMidiIn* taker;
};

struct Registry {
  // Ports, connections and deliveries. Re-entrant: a sender reached again
  // from a callback on its own thread does not lock itself out. A leaf
  // (KIT/lockrank.h): the callbacks it delivers to take no ranked lock.
  KIT_Mutex mutex{kLockRankLeaf};
  std::vector<Port> ports;                        // in the order they were made
  std::map<LoopbackMidiIn*, uint64_t> listening;  // input -> source it opened
  uint64_t nextId = 1;
  // Watchers, guarded by watchMutex alone: a watch starts under its
  // owner's lock (the plug-in's), which a notice may be waiting for, so a
  // start never waits for a notice.
  RankedMutex watchMutex{kLockRankLeaf};
  std::map<uint64_t, std::function<void()>> watchers;
  uint64_t nextWatch = 1;
  // Held while notices run (in turn, on the closing thread), never under
  // mutex or watchMutex; a stop takes it to wait out a running notice.
  // Unranked (KIT/lockrank.h): the notices call into the plug-in, which
  // takes its own lock under this one.
  std::mutex noticeMutex;
};

// Never destroyed: clients deleted during exit still find it.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

std::vector<const Port*> PortsOf(Registry& r, bool source) {
  std::vector<const Port*> found;
  for (const Port& port : r.ports)
    if (port.source == source) found.push_back(&port);
  return found;
}

// The id of the number-th port of the kind; throws when there is none.
uint64_t PortNumbered(Registry& r, bool source, unsigned int number, const char* who) {
  const std::vector<const Port*> ports = PortsOf(r, source);
  if (number >= ports.size())
    throw RtMidiError(std::string(who) + ": the port number is out of range.",
                      RtMidiError::INVALID_PARAMETER);
  return ports[number]->id;
}

std::string PortName(bool source, unsigned int number) {
  Registry& r = TheRegistry();
  KIT_MutexLock lock(&r.mutex);
  const std::vector<const Port*> ports = PortsOf(r, source);
  return number < ports.size() ? ports[number]->name : std::string();
}

unsigned int PortCount(bool source) {
  Registry& r = TheRegistry();
  KIT_MutexLock lock(&r.mutex);
  return static_cast<unsigned int>(PortsOf(r, source).size());
}

// Makes a virtual port; a full name already taken is refused.
uint64_t AddPort(const std::string& name, bool source, LoopbackMidiIn* taker, const char* who) {
  Registry& r = TheRegistry();
  KIT_MutexLock lock(&r.mutex);
  for (const Port& port : r.ports)
    if (port.name == name)
      throw RtMidiError(std::string(who) + ": a port named \"" + name + "\" exists already.",
                        RtMidiError::DRIVER_ERROR);
  r.ports.push_back(Port{r.nextId, name, source, taker});
  return r.nextId++;
}

// Each watcher in the order of its start; one stopped meanwhile is skipped,
// and its stop waits until a notice of it that began has ended.
void TellWatchers() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.noticeMutex);
  uint64_t next = 0;
  for (;;) {
    std::function<void()> notice;
    {
      std::lock_guard<RankedMutex> watching(r.watchMutex);
      const auto watcher = r.watchers.upper_bound(next);
      if (watcher == r.watchers.end()) return;
      next = watcher->first;
      notice = watcher->second;
    }
    notice();
  }
}

// Removes the port (0: none); the watchers are told outside the lock.
void RemovePort(uint64_t id) {
  if (id == 0) return;
  Registry& r = TheRegistry();
  {
    KIT_MutexLock lock(&r.mutex);
    for (auto port = r.ports.begin(); port != r.ports.end(); ++port) {
      if (port->id == id) {
        r.ports.erase(port);
        break;
      }
    }
  }
  TellWatchers();
}

void Warn(const std::string& text) { std::cerr << '\n' << text << "\n\n"; }

}  // namespace

// ---- Both directions ----------------------------------------------------------------------

LoopbackMidiPort::LoopbackMidiPort(const std::string& clientName, bool input)
    : mClient(clientName), mInput(input) {}

unsigned int LoopbackMidiPort::getPortCount() { return PortCount(mInput); }

std::string LoopbackMidiPort::getPortName(unsigned int portNumber) { return PortName(mInput, portNumber); }

void LoopbackMidiPort::openPort(unsigned int portNumber, const std::string&) {
  Registry& r = TheRegistry();
  KIT_MutexLock lock(&r.mutex);
  const std::string who = mInput ? "LoopbackMidiIn::openPort" : "LoopbackMidiOut::openPort";
  if (mOpened != 0) {
    Warn(who + ": a port is open already.");
    return;
  }
  mOpened = PortNumbered(r, mInput, portNumber, who.c_str());
}

void LoopbackMidiPort::openVirtualPort(const std::string& portName) {
  const std::string who = mInput ? "LoopbackMidiIn::openVirtualPort" : "LoopbackMidiOut::openVirtualPort";
  Registry& r = TheRegistry();
  {
    KIT_MutexLock lock(&r.mutex);
    if (mVirtual != 0) {
      Warn(who + ": a virtual port is open already.");
      return;
    }
    // An input's virtual port takes what arrives; an output's is a source.
    LoopbackMidiIn* taker = mInput ? static_cast<LoopbackMidiIn*>(this) : nullptr;
    mVirtual = AddPort(mClient + ":" + portName, !mInput, taker, who.c_str());
  }
  TellWatchers();  // outside the lock, as for a port gone
}

bool LoopbackMidiPort::isPortOpen() const {
  KIT_MutexLock lock(&TheRegistry().mutex);
  return mOpened != 0;
}

void LoopbackMidiPort::setErrorCallback(RtMidiErrorCallback, void*) {}

uint64_t LoopbackMidiPort::Forget() {
  const uint64_t gone = mVirtual;
  mOpened = 0;
  mVirtual = 0;
  return gone;
}

// ---- Input -----------------------------------------------------------------------------

LoopbackMidiIn::LoopbackMidiIn(const std::string& clientName) : LoopbackMidiPort(clientName, true) {}

LoopbackMidiIn::~LoopbackMidiIn() { closePort(); }

void LoopbackMidiIn::openPort(unsigned int portNumber, const std::string& portName) {
  Registry& r = TheRegistry();
  KIT_MutexLock lock(&r.mutex);
  const bool wasOpen = mOpened != 0;
  LoopbackMidiPort::openPort(portNumber, portName);
  if (wasOpen) return;
  r.listening[this] = mOpened;
  mFirst = true;
}

void LoopbackMidiIn::closePort() {
  uint64_t gone = 0;
  {
    Registry& r = TheRegistry();
    KIT_MutexLock lock(&r.mutex);
    r.listening.erase(this);
    gone = Forget();
    for (Port& port : r.ports)
      if (port.id == gone) port.taker = nullptr;  // takes nothing from now on
  }
  RemovePort(gone);
}

void LoopbackMidiIn::setCallback(RtMidiIn::RtMidiCallback callback, void* userData) {
  KIT_MutexLock lock(&TheRegistry().mutex);
  mCallback = callback;
  mUserData = userData;
}

void LoopbackMidiIn::ignoreTypes(bool midiSysex, bool midiTime, bool midiSense) {
  KIT_MutexLock lock(&TheRegistry().mutex);
  mIgnoreSysex = midiSysex;
  mIgnoreTime = midiTime;
  mIgnoreSense = midiSense;
}

void LoopbackMidiIn::Deliver(const unsigned char* bytes, size_t size) {
  if (!mCallback || size == 0) return;
  if (MidiInputIgnores(bytes[0], mIgnoreSysex, mIgnoreTime, mIgnoreSense)) return;
  const auto now = std::chrono::steady_clock::now();
  const double delta = mFirst ? 0.0 : std::chrono::duration<double>(now - mLast).count();
  mFirst = false;
  mLast = now;
  std::vector<unsigned char> message(bytes, bytes + size);
  mCallback(delta, &message, mUserData);
}

// ---- Output ----------------------------------------------------------------------------

LoopbackMidiOut::LoopbackMidiOut(const std::string& clientName) : LoopbackMidiPort(clientName, false) {}

LoopbackMidiOut::~LoopbackMidiOut() { closePort(); }

void LoopbackMidiOut::closePort() {
  uint64_t gone = 0;
  {
    Registry& r = TheRegistry();
    KIT_MutexLock lock(&r.mutex);
    gone = Forget();
    // Inputs that listened to it hear nothing more.
    for (auto input = r.listening.begin(); input != r.listening.end(); ++input)
      if (input->second == gone) input->second = 0;
  }
  RemovePort(gone);
}

void LoopbackMidiOut::sendMessage(const unsigned char* message, size_t size) {
  if (!message || size == 0)
    throw RtMidiError("LoopbackMidiOut::sendMessage: no data in message argument!", RtMidiError::WARNING);
  Registry& r = TheRegistry();
  KIT_MutexLock lock(&r.mutex);
  std::vector<LoopbackMidiIn*> takers;
  for (const Port& port : r.ports)
    if (port.id == mOpened && port.taker) takers.push_back(port.taker);
  if (mVirtual != 0)
    for (const auto& input : r.listening)
      if (input.second == mVirtual) takers.push_back(input.first);
  for (LoopbackMidiIn* taker : takers) taker->Deliver(message, size);
}

// ---- Lists and watchers ------------------------------------------------------------------

namespace {
std::atomic<bool> gRefused{false};
}  // namespace

void RefuseLoopbackMidiClients(bool refused) {
  if (gRefused.exchange(refused) && !refused) TellWatchers();
}

bool LoopbackMidiClientsRefused() { return gRefused.load(); }

void ListLoopbackMidiPorts(std::vector<std::string>* inputs, std::vector<std::string>* outputs) {
  Registry& r = TheRegistry();
  KIT_MutexLock lock(&r.mutex);
  for (const Port& port : r.ports) {
    std::vector<std::string>* list = port.source ? inputs : outputs;
    if (list) list->push_back(port.name);
  }
}

bool LoopbackMidiPortExists(const std::string& name) { return LoopbackMidiPortId(name) != 0; }

uint64_t LoopbackMidiPortId(const std::string& name) {
  Registry& r = TheRegistry();
  KIT_MutexLock lock(&r.mutex);
  for (const Port& port : r.ports)
    if (port.name == name) return port.id;
  return 0;
}

uint64_t WatchLoopbackMidiPorts(std::function<void()> notice) {
  Registry& r = TheRegistry();
  std::lock_guard<RankedMutex> lock(r.watchMutex);
  r.watchers[r.nextWatch] = std::move(notice);
  return r.nextWatch++;
}

void StopWatchingLoopbackMidiPorts(uint64_t watch) {
  Registry& r = TheRegistry();
  {
    std::lock_guard<RankedMutex> lock(r.watchMutex);
    r.watchers.erase(watch);
  }
  // A notice of it that began ends first.
  std::lock_guard<std::mutex> running(r.noticeMutex);
}
