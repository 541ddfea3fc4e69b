#include "KIT/IModule/JackMidiPort.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "KIT/IModule/JackClients.h"
#include "KIT/IModule/MidiBackEnd.h"

std::vector<std::string> JackMidiPortNames(jack_client_t* client, unsigned long flag) {
  std::vector<std::string> names;
  const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, flag);
  if (!ports) return names;
  for (const char** port = ports; *port; ++port) names.push_back(*port);
  jack_free(ports);
  return names;
}

namespace {

// The names without the ports of the given clients.
std::vector<std::string> OthersPorts(std::vector<std::string> names, const std::vector<std::string>& own) {
  names.erase(std::remove_if(names.begin(), names.end(),
                             [&own](const std::string& port) {
                               const std::string client = port.substr(0, port.find(':'));
                               return std::find(own.begin(), own.end(), client) != own.end();
                             }),
              names.end());
  return names;
}

}  // namespace

MIDIPortLists JackMidiPortLists(jack_client_t* client) {
  MIDIPortLists previous;
  if (!client) return previous;
  // The plug-in's own ports: its output is no port for its input, nor the
  // other way round.
  const std::vector<std::string> own = OwnJackClientNames({kMidiInClientName, kMidiOutClientName});
  for (int reading = 0; reading < 8; ++reading) {
    MIDIPortLists lists;
    lists.inputs = OthersPorts(JackMidiPortNames(client, JackPortIsOutput), own);
    lists.outputs = OthersPorts(JackMidiPortNames(client, JackPortIsInput), own);
    const bool agree = lists.inputs == previous.inputs && lists.outputs == previous.outputs;
    previous = std::move(lists);
    if (reading > 0 && agree) break;
  }
  return previous;
}

namespace {
// The direction of the ports a port of ours is connected with.
unsigned long Partners(bool input) { return input ? JackPortIsOutput : JackPortIsInput; }
}  // namespace

JackMidiPort::JackMidiPort(const std::string& clientName, bool input, const char* name)
    : mInput(input), mName(name) {
  EMidiServer server = EMidiServer::kUnknown;
  mClient = OpenJackClient(clientName, nullptr, false, &server);
  if (mClient) return;
  const char* why = server == EMidiServer::kNone   ? ": no JACK server to open a client on"
                    : server == EMidiServer::kFull ? ": the JACK server refused a client (full)"
                                                   : ": the JACK server did not answer";
  throw MidiClientRefused(mName + why, server);
}

JackMidiPort::~JackMidiPort() { Close(); }

void JackMidiPort::Start(JackProcessCallback process, void* arg) {
  jack_set_process_callback(mClient, process, arg);
  mEnd.Watch(mClient);
  auto activated = std::make_shared<int>(-1);
  jack_client_t* client = mClient;
  // Not started: no port is opened on it. An activation left running may
  // still start the cycles, which read this object: it is not thrown away
  // here but closed, and kept if need be, by its owner.
  if (!CallJack([client, activated] { *activated = jack_activate(client); }) || *activated != 0) {
    mStuck = true;
    mNotStarted = true;
  }
}

bool JackMidiPort::Close() {
  if (!mClient) return true;
  // The port goes with the client: the server is asked nothing but the
  // close.
  TakePortFromCycles();
  mEnd.BeforeClose();
  const bool closed = CloseJackClient(mClient);
  mClient = nullptr;
  return closed;
}

void JackMidiPort::Fail(const std::string& text, RtMidiError::Type type) { throw RtMidiError(text, type); }

unsigned int JackMidiPort::getPortCount() {
  return static_cast<unsigned int>(JackMidiPortNames(mClient, Partners(mInput)).size());
}

std::string JackMidiPort::getPortName(unsigned int portNumber) {
  const std::vector<std::string> names = JackMidiPortNames(mClient, Partners(mInput));
  if (portNumber >= names.size()) Fail(mName + ": no port of that number", RtMidiError::INVALID_PARAMETER);
  return names[portNumber];
}

void JackMidiPort::RegisterPort(const std::string& portName) {
  if (mNotStarted) Fail(mName + ": the client could not be started");
  if (mPort.load()) closePort();
  jack_port_t* port = nullptr;
  for (const Registered& registered : mRegistered)
    if (registered.name == portName) port = registered.port;
  if (!port) {
    auto made = std::make_shared<jack_port_t*>(nullptr);
    jack_client_t* client = mClient;
    const unsigned long flags = mInput ? JackPortIsInput : JackPortIsOutput;
    if (!CallJack([client, portName, flags, made] {
          *made = jack_port_register(client, portName.c_str(), JACK_DEFAULT_MIDI_TYPE, flags, 0);
        })) {
      mStuck = true;  // a port it makes later goes with the client
      Fail(mName + ": the server did not answer");
    }
    port = *made;
    if (!port) Fail(mName + ": the port could not be made");
    mRegistered.push_back(Registered{portName, port});
  }
  PortRegistered();
  mPort.store(port);
}

void JackMidiPort::openPort(unsigned int portNumber, const std::string& portName) {
  const std::vector<std::string> names = JackMidiPortNames(mClient, Partners(mInput));
  if (portNumber >= names.size()) Fail(mName + ": no port of that number", RtMidiError::INVALID_PARAMETER);
  RegisterPort(portName);
  const std::string ours = jack_port_name(mPort.load());
  const std::string& theirs = names[portNumber];
  auto connected = std::make_shared<int>(-1);
  jack_client_t* client = mClient;
  const std::string source = mInput ? theirs : ours, destination = mInput ? ours : theirs;
  const bool back = CallJack([client, source, destination, connected] {
    *connected = jack_connect(client, source.c_str(), destination.c_str());
  });
  if (!back) mStuck = true;  // connected later, if at all: the client is not used again
  if (!back || *connected != 0) {
    closePort();
    Fail(mName + ": could not connect " + (mInput ? "from " : "to ") + theirs);
  }
  mConnected = true;
}

void JackMidiPort::openVirtualPort(const std::string& portName) { RegisterPort(portName); }

jack_port_t* JackMidiPort::TakePortFromCycles() {
  jack_port_t* port = mPort.exchange(nullptr);
  mConnected = false;
  if (!port) return nullptr;
  // A cycle that read the port before it was cleared ends within its own
  // few steps; it never waits on anything. One that does not end (its
  // thread stopped inside it) is waited for no longer than the bound: the
  // port is then left to go with its client.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCycleEndWaitMs);
  while (mInCycle.load()) {
    if (std::chrono::steady_clock::now() >= until) {
      fprintf(stderr, "%s: a cycle did not end; the port goes with its client\n", mName.c_str());
      mStuck = true;
      return nullptr;
    }
    std::this_thread::yield();
  }
  return port;
}

void JackMidiPort::closePort() {
  jack_port_t* port = TakePortFromCycles();
  if (!port) return;
  // Disconnected, not unregistered: libjack's notification thread walks the
  // client's ports while it takes in a latency notice (others' connections
  // coming and going), and an unregistration takes the port out of that
  // walk under it. The port is used again at the next open and goes with
  // the client.
  jack_client_t* client = mClient;
  if (!CallJack([client, port] { jack_port_disconnect(client, port); })) mStuck = true;
}

void JackMidiPort::setErrorCallback(RtMidiErrorCallback, void*) {}

jack_port_t* JackMidiPort::EnterCycle() {
  mInCycle.store(true);
  return mPort.load();
}
