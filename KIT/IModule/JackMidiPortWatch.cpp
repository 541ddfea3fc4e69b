#include "KIT/IModule/JackMidiPortWatch.h"

#include <errno.h>
#include <time.h>

#include <algorithm>
#include <cctype>

#include "KIT/IModule/JackClients.h"
#include "KIT/IModule/JackMidiPort.h"

namespace {

// The watch's client has no ports: other programs' port lists never show it.
constexpr const char* kClientName = "MIDI port watch";
// How often the thread looks whether it should stop.
constexpr long kStopPollNs = 200 * 1000000L;

// The client of a full port name, without the number the server adds to
// tell apart clients of one name ("varno-01" is of "varno").
std::string ProgramOf(const std::string& port) {
  std::string client = port.substr(0, port.find(':'));
  const size_t n = client.size();
  if (n > 3 && client[n - 3] == '-' && isdigit(static_cast<unsigned char>(client[n - 2])) &&
      isdigit(static_cast<unsigned char>(client[n - 1])))
    client.resize(n - 3);
  return client;
}

}  // namespace

JackMidiPortWatch::JackMidiPortWatch(Notice notice) : mNotice(std::move(notice)) {
  sem_init(&mWake, 0, 0);
  mThread = std::thread([this] { Run(); });
}

JackMidiPortWatch::~JackMidiPortWatch() {
  Stop();
  sem_destroy(&mWake);
}

bool JackMidiPortWatch::Stop() {
  mStop = true;
  sem_post(&mWake);
  if (mThread.joinable()) mThread.join();
  std::lock_guard<RankedMutex> lock(mClientMutex);
  Disconnect();
  return !mLeftClosing;
}

bool JackMidiPortWatch::Connect() {
  std::lock_guard<RankedMutex> lock(mClientMutex);
  if (mStop) return false;
  if (mClient && !mShutdownSeen && !mTakenForGone) {
    mServer = EMidiServer::kRunning;
    return true;
  }
  Disconnect();  // a client of a server that went away
  mEnd.Reset();
  jack_status_t status{};
  const uint64_t taken = JackServerTakenForGone();
  EMidiServer server = EMidiServer::kUnknown;
  jack_client_t* client = OpenJackClient(kClientName, &status, mQuiet, &server);
  mServer = server;
  mQuiet = client == nullptr;
  if (!client) return false;
  mConnections.push_back(std::unique_ptr<Connection>(new Connection{this, mGeneration.load() + 1, client}));
  Connection* told = mConnections.back().get();
  jack_set_process_callback(client, &JackMidiPortWatch::Process, this);
  jack_on_info_shutdown(client, &JackMidiPortWatch::Shutdown, told);
  jack_set_port_registration_callback(client, &JackMidiPortWatch::PortRegistered, told);
  jack_set_client_registration_callback(client, &JackMidiPortWatch::ClientRegistered, told);
  auto activated = std::make_shared<int>(-1);
  if (!CallJack([client, activated] { *activated = jack_activate(client); }) || *activated != 0) {
    if (!CloseJackClient(client)) mLeftClosing = true;
    mQuiet = true;
    mServer = EMidiServer::kNotAnswering;
    return false;
  }
  mBytesPerCycle = jack_port_type_get_buffer_size(client, JACK_DEFAULT_MIDI_TYPE);
  mClient = client;
  {
    std::lock_guard<RankedMutex> gone(mGoneMutex);
    mGone.clear();  // of the server before
    mRegistrations.clear();
  }
  mTakenSeen = taken;
  mShutdownSeen = false;
  mTakenForGone = false;
  mConnected = true;
  ++mGeneration;
  ReadLists();
  return true;
}

void JackMidiPortWatch::Disconnect() {
  if (!mClient) return;
  mConnected = false;
  // After a shutdown the client only needs its resources freed; the server
  // is not asked anything, once that is safe.
  if (mShutdownSeen) mEnd.AwaitEnd();
  if (!CloseJackClient(mClient)) mLeftClosing = true;
  mClient = nullptr;
  std::lock_guard<RankedMutex> gone(mGoneMutex);
  mLists = MIDIPortLists();
}

void JackMidiPortWatch::ReadLists() {
  if (!mClient || mShutdownSeen || mTakenForGone) return;
  MIDIPortLists lists = JackMidiPortLists(mClient);
  std::lock_guard<RankedMutex> gone(mGoneMutex);
  mLists = std::move(lists);
}

bool JackMidiPortWatch::PortExists(const std::string& name) {
  std::lock_guard<RankedMutex> lock(mClientMutex);
  if (!mClient || mShutdownSeen || name.empty()) return false;
  std::lock_guard<RankedMutex> goneLock(mGoneMutex);
  // A port taken away for good is no longer told by its program's others.
  mGone.erase(std::remove_if(mGone.begin(), mGone.end(),
                             [this](const std::string& gone) {
                               return jack_port_by_name(mClient, gone.c_str()) == nullptr;
                             }),
              mGone.end());
  const std::string program = ProgramOf(name);
  for (const std::string& gone : mGone)
    if (gone == name || ProgramOf(gone) == program) return false;
  return jack_port_by_name(mClient, name.c_str()) != nullptr;
}

uint64_t JackMidiPortWatch::PortIncarnation(const std::string& name) {
  std::lock_guard<RankedMutex> gone(mGoneMutex);
  for (const auto& registered : mRegistrations)
    if (registered.first == name) return registered.second;
  return 0;
}

MIDIPortLists JackMidiPortWatch::PortLists() {
  if (!Connect()) return MIDIPortLists();
  std::lock_guard<RankedMutex> lock(mClientMutex);
  if (!mClient || mShutdownSeen || mTakenForGone) return MIDIPortLists();
  ReadLists();
  return LastPortLists();
}

MIDIPortLists JackMidiPortWatch::LastPortLists() {
  std::lock_guard<RankedMutex> gone(mGoneMutex);
  return mLists;
}

// ---- JACK's threads: flags and a wake-up only --------------------------------------

int JackMidiPortWatch::Process(jack_nframes_t, void* self) {
  static_cast<JackMidiPortWatch*>(self)->mCycles.fetch_add(1, std::memory_order_acq_rel);
  return 0;
}

void JackMidiPortWatch::Shutdown(jack_status_t, const char*, void* connection) {
  const Connection* told = static_cast<const Connection*>(connection);
  JackMidiPortWatch* watch = told->watch;
  if (told->generation != watch->mGeneration.load()) return;  // of a client closed before
  watch->mEnd.Heard();
  watch->mShutdownSeen = true;
  watch->mConnected = false;
  sem_post(&watch->mWake);
}

// JACK's notification thread (not the process thread): the port is still
// found by its number while it is taken away.
void JackMidiPortWatch::PortRegistered(jack_port_id_t id, int registered, void* connection) {
  const Connection* told = static_cast<const Connection*>(connection);
  JackMidiPortWatch* watch = told->watch;
  const jack_port_t* port = jack_port_by_id(told->client, id);
  const char* name = port ? jack_port_name(port) : nullptr;
  if (name && told->generation == watch->mGeneration.load()) {
    std::lock_guard<RankedMutex> lock(watch->mGoneMutex);
    auto& gone = watch->mGone;
    gone.erase(std::remove(gone.begin(), gone.end(), name), gone.end());
    if (!registered) gone.push_back(name);
    if (registered) {
      auto& seen = watch->mRegistrations;
      auto at = std::find_if(seen.begin(), seen.end(), [name](const auto& r) { return r.first == name; });
      if (at == seen.end())
        seen.emplace_back(name, 1);
      else
        ++at->second;
    }
  }
  sem_post(&watch->mWake);
}

// Another program's client came or went: a server that refused an open
// may have room again.
void JackMidiPortWatch::ClientRegistered(const char*, int, void* connection) {
  sem_post(&static_cast<const Connection*>(connection)->watch->mWake);
}

// ---- The watch's thread ----------------------------------------------------------------

void JackMidiPortWatch::Run() {
  while (!mStop) {
    timespec until{};
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_nsec += kStopPollNs;
    if (until.tv_nsec >= 1000000000L) {
      until.tv_nsec -= 1000000000L;
      ++until.tv_sec;
    }
    int waited = sem_timedwait(&mWake, &until);
    while (waited != 0 && errno == EINTR) waited = sem_timedwait(&mWake, &until);
    if (mStop) continue;
    while (sem_trywait(&mWake) == 0) {  // several changes, one look
    }
    // libjack took the server for gone after an open it refused: this
    // client goes, as after the server's end, and the owner's with it.
    const uint64_t taken = JackServerTakenForGone();
    const bool takenForGone = taken != mTakenSeen.exchange(taken);
    if (waited != 0 && !takenForGone) continue;
    if (takenForGone) {
      std::lock_guard<RankedMutex> lock(mClientMutex);
      mTakenForGone = true;
      mConnected = false;
      Disconnect();
      mServerGone = true;
    } else if (mShutdownSeen) {
      std::lock_guard<RankedMutex> lock(mClientMutex);
      if (mClient && mShutdownSeen) {
        Disconnect();  // the server is gone: stays lost until a new Connect
        mServerGone = true;
      }
    } else {
      // The lists as they are now, unless a Connect holds the client (it
      // reads them itself).
      std::unique_lock<RankedMutex> lock(mClientMutex, std::try_to_lock);
      if (lock.owns_lock()) ReadLists();
    }
    if (mNotice) mNotice(*this);
  }
}
