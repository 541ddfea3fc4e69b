// The port thread: the one owner of where the two MIDI ports chosen by name
// stand. A choice is recorded at once, under a lock of its own that is held
// for no call into the server; the port thread then reads the ports, opens
// the port of the name chosen, keeps it while it is there, closes it when
// another is chosen or it went away, and opens it again when it is back,
// under no lock of the plug-in's while the server answers. What became of a
// choice goes to the plug-in as an event, after its status was written.
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "KIT/IModule/IGraphics.h"
#include "KIT/IModule/IModuleBase.h"
#include "KIT/IModule/IParam.h"
#include "KIT/IModule/JackClients.h"
#include "KIT/IModule/MidiBackEnds.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kOff = "OFF";
// How soon a port that would not open is tried again (sooner when another
// program's client goes: the watch tells), and how often the ports are
// read when nothing tells of them (a back end without a watch, or a watch
// with no server to follow).
constexpr auto kRetryFailed = std::chrono::seconds(1);
constexpr auto kLookAgain = std::chrono::seconds(1);
// How long the port thread waits for news at most when nothing is due (a
// wait until the end of time would overflow the clock's conversions).
constexpr auto kIdleLook = std::chrono::hours(1);
// How often the first reading tries a watch that a running server refused,
// and how far apart (no server, or one that does not answer, is not asked
// again before the next look).
constexpr int kFirstReadingTries = 5;
constexpr auto kFirstReadingRetry = std::chrono::milliseconds(100);
// How long a first list waits for the first reading at most.
constexpr auto kFirstReadingLimit = kJackOpenLimit + kJackCallLimit;
// How long a caller of setExternalMIDIOut or -In waits for its choice at
// most: an open and the requests after it.
constexpr auto kChoiceLimit = kJackOpenLimit + 4 * kJackCallLimit;

bool Contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

int EntryOf(const std::vector<std::string>& list, const std::string& name) {
  const auto at = std::find(list.begin(), list.end(), name);
  return at == list.end() ? -1 : static_cast<int>(at - list.begin());
}

}  // namespace

// ---- Choosing -------------------------------------------------------------------------

void IModuleBase::StartMidiPorts() {
  if (mMidiPortThread.joinable() || mMidiPortsStop) return;
  try {
    mMidiPortThread = std::thread([this] { RunMidiPorts(); });
  } catch (const std::system_error&) {
    // No thread to be had: the ports stay as they are chosen, unopened.
  }
}

void IModuleBase::ReadMidiPortsAhead() {
  std::lock_guard<RankedMutex> lock(mMidiPortMutex);
  StartMidiPorts();
  mMidiPortNews = true;
  mMidiPortWake.notify_all();
}

bool IModuleBase::ChooseMidiPort(MidiPortSide& side, const std::string& name, uint64_t* choice) {
  const std::string chosen = name == kOff ? std::string() : name;
  std::lock_guard<RankedMutex> lock(mMidiPortMutex);
  StartMidiPorts();
  if (!chosen.empty() && side.chosen == chosen && side.settled == side.choice &&
      side.status.state == EMidiPortState::kOpen) {
    *choice = side.choice;
    return true;
  }
  side.chosen = chosen;
  side.offered = false;
  *choice = ++side.choice;
  side.status.name = chosen;
  // Nothing is sent from here on until the port chosen is open.
  SetMidiPortState(side, chosen.empty() ? EMidiPortState::kClosed : EMidiPortState::kOpening);
  mMidiPortNews = true;
  mMidiPortWake.notify_all();
  return false;
}

bool IModuleBase::ChooseExternalMIDIOut(const std::string& name) {
  uint64_t choice = 0;
  return ChooseMidiPort(mMidiOutSide, name, &choice);
}

bool IModuleBase::ChooseExternalMIDIIn(const std::string& name) {
  uint64_t choice = 0;
  return ChooseMidiPort(mMidiInSide, name, &choice);
}

MidiPortStatus IModuleBase::ExternalMIDIOutStatus() {
  std::lock_guard<RankedMutex> lock(mMidiPortMutex);
  return mMidiOutSide.status;
}

MidiPortStatus IModuleBase::ExternalMIDIInStatus() {
  std::lock_guard<RankedMutex> lock(mMidiPortMutex);
  return mMidiInSide.status;
}

EMidiServer IModuleBase::MidiServerState() {
  std::lock_guard<RankedMutex> lock(mMidiPortMutex);
  return mMidiServer;
}

void IModuleBase::SetMidiPortState(MidiPortSide& side, EMidiPortState state) {
  side.status.state = state;
  if (!side.input) mMidiOutOpen = state == EMidiPortState::kOpen && !mMidiOutEnded;
}

void IModuleBase::EndExternalMIDIOutSends() {
  std::lock_guard<RankedMutex> lock(mMidiPortMutex);
  mMidiOutEnded = true;
  mMidiOutOpen = false;
}

void IModuleBase::SetMidiServerState(EMidiServer server) {
  {
    std::lock_guard<RankedMutex> lock(mMidiPortMutex);
    if (mMidiServer == server) return;
    mMidiServer = server;
  }
  if (!mMidiEnding.load()) OnExternalMIDIPortEvent(kMidiServerState, "");
}

MidiPortStatus IModuleBase::AwaitMidiPort(MidiPortSide& side, uint64_t choice) {
  std::unique_lock<RankedMutex> lock(mMidiPortMutex);
  mMidiPortSettled.wait_until(lock, Clock::now() + kChoiceLimit,
                              [&] { return side.settled >= choice || mMidiPortsStop; });
  return side.status;
}

void IModuleBase::RunOnMidiPortThread(std::function<void()> task) {
  auto done = std::make_shared<bool>(false);
  std::unique_lock<RankedMutex> lock(mMidiPortMutex);
  StartMidiPorts();
  if (!mMidiPortThread.joinable()) return;
  mMidiPortTasks.push_back([this, task = std::move(task), done] {
    task();
    std::lock_guard<RankedMutex> held(mMidiPortMutex);
    *done = true;
    mMidiPortSettled.notify_all();
  });
  mMidiPortNews = true;
  mMidiPortWake.notify_all();
  mMidiPortSettled.wait(lock, [&] { return *done || mMidiPortsStop; });
}

// ---- Name lists ------------------------------------------------------------------------

namespace {

// Appends one entry per port, so that entry p + 1 stays port p's. A port
// whose name cannot be read gets a placeholder no other entry carries, so a
// selection by name can never mistake it for another port.
void AppendPortNames(const std::vector<std::string>& ports, std::vector<std::string>* list) {
  for (size_t p = 0; p < ports.size(); ++p) {
    std::string name = ports[p];
    if (name.empty()) {
      name = "MIDI port " + std::to_string(p + 1) + " (name unreadable)";
      while (Contains(*list, name)) name += "'";
    }
    list->push_back(name);
  }
}

}  // namespace

std::vector<std::string> IModuleBase::MidiPortNames(bool input) {
  std::vector<std::string> names{kOff};
  AppendPortNames(input ? mMidiPortInputs : mMidiPortOutputs, &names);
  const std::string& chosen = (input ? mMidiInSide : mMidiOutSide).chosen;
  if (!chosen.empty() && !Contains(names, chosen)) names.push_back(chosen);
  return names;
}

std::vector<std::string> IModuleBase::getExternalMIDIOutNames() {
  std::unique_lock<RankedMutex> lock(mMidiPortMutex);
  StartMidiPorts();
  if (mMidiPortThread.joinable() && std::this_thread::get_id() != mMidiPortThread.get_id()) {
    mMidiPortWake.notify_all();
    mMidiPortSettled.wait_until(lock, Clock::now() + kFirstReadingLimit,
                                [this] { return mMidiPortsRead || mMidiPortsStop; });
  }
  return MidiPortNames(false);
}

std::vector<std::string> IModuleBase::getExternalMIDIInNames() {
  getExternalMIDIOutNames();  // the first reading, if need be
  std::lock_guard<RankedMutex> lock(mMidiPortMutex);
  return MidiPortNames(true);
}

void IModuleBase::ShowExternalMIDIPorts(int paramIdx, bool input, bool readNow) {
  // The lists as they stand: the first reading is not waited for (the
  // window is built meanwhile, and the port thread's news of it, or of the
  // server not answering, follows).
  std::vector<std::string> names;
  {
    std::unique_lock<RankedMutex> lock(mMidiPortMutex);
    StartMidiPorts();  // the first reading, if need be
    if (readNow && mMidiPortThread.joinable() && std::this_thread::get_id() != mMidiPortThread.get_id()) {
      const uint64_t asked = ++mMidiPortReadAsked;
      mMidiPortNews = true;
      mMidiPortWake.notify_all();
      mMidiPortSettled.wait_until(lock, Clock::now() + std::chrono::milliseconds(kMenuReadingMs),
                                  [&] { return mMidiPortReadDone >= asked || mMidiPortsStop; });
    }
  }
  // The plug-in's lock over both, so that the list kept is the one shown.
  KIT_MutexLock lock(&mMutex);
  std::string chosen;
  {
    std::lock_guard<RankedMutex> held(mMidiPortMutex);
    names = MidiPortNames(input);
    chosen = (input ? mMidiInSide : mMidiOutSide).chosen;
    (input ? mMidiInListed : mMidiOutListed) = names;
  }
  const int value = chosen.empty() ? 0 : std::max(0, EntryOf(names, chosen));
  IParam* param = GetParam(paramIdx);
  if (!param) return;
  const std::string name = param->GetNameForHost(), group = param->GetParamGroupForHost();
  param->InitEnum(name.c_str(), 0, static_cast<int>(names.size()), "", group.c_str());
  param->ResetDisplayTexts();
  for (size_t k = 0; k < names.size(); ++k) param->SetDisplayText(static_cast<int>(k), names[k].c_str());
  param->Set(value);
  if (IGraphics* gui = GetGUI()) gui->SetParameterFromPlug(paramIdx, value, false);
}

std::string IModuleBase::ExternalMIDIPortListed(bool input, int value) {
  std::lock_guard<RankedMutex> lock(mMidiPortMutex);
  const std::vector<std::string>& listed = input ? mMidiInListed : mMidiOutListed;
  return value > 0 && static_cast<size_t>(value) < listed.size() ? listed[static_cast<size_t>(value)]
                                                                 : std::string();
}

int IModuleBase::getExternalMIDIOutDevice(const std::string& name) {
  const std::vector<std::string> names = getExternalMIDIOutNames();
  std::lock_guard<RankedMutex> lock(mMidiPortMutex);
  const int entry = EntryOf(names, name);
  return entry <= static_cast<int>(mMidiPortOutputs.size()) ? entry : -1;
}

int IModuleBase::getExternalMIDIInDevice(const std::string& name) {
  const std::vector<std::string> names = getExternalMIDIInNames();
  std::lock_guard<RankedMutex> lock(mMidiPortMutex);
  const int entry = EntryOf(names, name);
  return entry <= static_cast<int>(mMidiPortInputs.size()) ? entry : -1;
}

int IModuleBase::GetMIDIOutPortNumber(const std::string& name) {
  if (name == kOff) return 0;
  if (name == "virtual output") return 1;
  getExternalMIDIOutNames();
  std::lock_guard<RankedMutex> lock(mMidiPortMutex);
  const int port = EntryOf(mMidiPortOutputs, name);
  return port < 0 ? -1 : port + 1;
}

int IModuleBase::GetMIDIInPortNumber(const std::string& name) {
  if (name == kOff) return 0;
  if (name == "virtual input") return 1;
  getExternalMIDIInNames();
  std::lock_guard<RankedMutex> lock(mMidiPortMutex);
  const int port = EntryOf(mMidiPortInputs, name);
  return port < 0 ? -1 : port + 1;
}

// ---- Choosing and waiting ----------------------------------------------------------------

namespace {

// The entry of a settled choice, as the callers of the waiting choice have
// it: the entry when the port opened, else 0; index 0 when no port of the
// name is there.
int SettledEntry(const MidiPortStatus& status, const std::vector<std::string>& names, int& index) {
  const int entry = status.name.empty() ? -1 : EntryOf(names, status.name);
  switch (status.state) {
    case EMidiPortState::kOpen:
      index = entry;
      return entry;
    case EMidiPortState::kFailed:
    case EMidiPortState::kOpening:
      index = std::max(0, entry);
      return 0;
    default:
      index = 0;
      return 0;
  }
}

}  // namespace

int IModuleBase::setExternalMIDIOut(int& index, const std::string& name) {
  uint64_t choice = 0;
  ChooseMidiPort(mMidiOutSide, index == 0 ? std::string() : name, &choice);
  const MidiPortStatus status = AwaitMidiPort(mMidiOutSide, choice);
  return SettledEntry(status, getExternalMIDIOutNames(), index);
}

int IModuleBase::setExternalMIDIIn(int& index, const std::string& name) {
  uint64_t choice = 0;
  ChooseMidiPort(mMidiInSide, index == 0 ? std::string() : name, &choice);
  const MidiPortStatus status = AwaitMidiPort(mMidiInSide, choice);
  return SettledEntry(status, getExternalMIDIInNames(), index);
}

bool IModuleBase::initializeVirtualOutput(const std::string& name) {
  // No port of a name is kept open beside it.
  uint64_t choice = 0;
  ChooseMidiPort(mMidiOutSide, std::string(), &choice);
  AwaitMidiPort(mMidiOutSide, choice);
  bool made = false;
  RunOnMidiPortThread([this, name, choice, &made] {
    std::unique_ptr<MIDIOutClient> client;
    try {
      client = ChosenMidiBackEnd().MakeOutput(kMidiOutClientName);
      client->openVirtualPort("From " + name);
    } catch (RtMidiError& error) {
      error.printMessage();
      if (client) mMidiCloser.Close([old = std::move(client)]() mutable { old.reset(); });
      return;
    }
    MakeMidiOutPacer();
    {
      RankedLockGuard lock(mMidiOutMutex, kLockRankMidiOut);
      LetMidiOutGo();
      mMidiOut = std::move(client);
      mMidiOutGeneration = -1;
    }
    std::lock_guard<RankedMutex> lock(mMidiPortMutex);
    if (mMidiOutSide.choice != choice) return;  // another choice came: it closes the port
    // Offered until the next choice; the port thread keeps it meanwhile.
    mMidiOutSide.offered = true;
    mMidiOutSide.open = "From " + name;
    mMidiOutSide.status.name = mMidiOutSide.open;
    SetMidiPortState(mMidiOutSide, EMidiPortState::kOpen);
    made = true;
  });
  return made;
}

// ---- The port thread ---------------------------------------------------------------------

void IModuleBase::RunMidiPorts() {
  // The threads the ports need are made now, not when a quit may come.
  mMidiCloser.Start();
  MakeMidiOutPacer();
  StartMidiInput();
  // A server that keeps an open or a request waiting is said not to answer
  // meanwhile (by the input's thread: this one waits), and keeps no end
  // waiting.
  const JackWaitScope waits(mMidiPortsAbandon, [this] {
    {
      std::lock_guard<RankedMutex> lock(mMidiPortMutex);
      if (mMidiServer == EMidiServer::kNotAnswering) return;
      mMidiServer = EMidiServer::kNotAnswering;
    }
    mMidiServerNews = true;
    mMidiInQueue.Wake();
  });
  std::unique_lock<RankedMutex> lock(mMidiPortMutex);
  Clock::time_point lookAgain = Clock::now();
  while (!mMidiPortsStop) {
    mMidiPortWake.wait_until(lock, lookAgain, [this] { return mMidiPortNews || mMidiPortsStop; });
    if (mMidiPortsStop) break;
    mMidiPortNews = false;
    mMidiPortReadLooking = mMidiPortReadAsked;  // the look reads after every ask made so far
    std::vector<std::function<void()>> tasks = std::move(mMidiPortTasks);
    mMidiPortTasks.clear();
    lock.unlock();
    for (std::function<void()>& task : tasks) task();
    lookAgain = LookAtMidiPorts();
    lock.lock();
  }
  // Those who wait for a choice or a task wait no longer.
  mMidiPortSettled.notify_all();
}

Clock::time_point IModuleBase::LookAtMidiPorts() {
  MidiPortWatch* watch = MidiWatch();
  // The clients of a server that went away go before any new one is made.
  const bool serverGone = watch && watch->TakeServerGone();
  const bool lost = serverGone || (watch && watch->Lost());
  if (lost) DropDeadMidiClients();
  bool connected = !watch || watch->Connect();
  // The first reading, refused by a server that is there (another program's
  // client closing that moment), is tried a few times before the lists are
  // taken as empty: the first lists shown, and a host's choice of a port by
  // its name, read them. No server, or one that does not answer, is not
  // asked again now.
  for (int tries = 1; !connected && watch->Server() == EMidiServer::kFull && tries < kFirstReadingTries;
       ++tries) {
    {
      std::unique_lock<RankedMutex> lock(mMidiPortMutex);
      if (mMidiPortsRead ||
          mMidiPortWake.wait_for(lock, kFirstReadingRetry, [this] { return mMidiPortsStop; }))
        break;
    }
    connected = watch->Connect();
  }
  MIDIPortLists lists;
  if (connected) lists = watch ? watch->PortLists() : ChosenMidiBackEnd().PortLists(nullptr);
  const EMidiServer server = watch ? watch->Server() : EMidiServer::kRunning;
  // Told before the ports' news, which say more.
  SetMidiServerState(server);
  // A running server that refused the watch, or one that does not answer:
  // the ports chosen are refused with it (no server: they are missing).
  const EMidiServer refused =
      !connected && (server == EMidiServer::kFull || server == EMidiServer::kNotAnswering)
          ? server
          : EMidiServer::kRunning;

  bool listed = false;
  {
    std::lock_guard<RankedMutex> lock(mMidiPortMutex);
    // The first reading too: the lists shown before it hold no port.
    listed = lists.inputs != mMidiPortInputs || lists.outputs != mMidiPortOutputs;
    mMidiPortInputs = lists.inputs;
    mMidiPortOutputs = lists.outputs;
    mMidiPortsRead = true;
    mMidiPortReadDone = mMidiPortReadLooking;
  }
  mMidiPortSettled.notify_all();
  if (listed && !mMidiEnding.load()) OnExternalMIDIPortEvent(kMidiPortsListed, "");

  SettleMidiPort(mMidiInSide, lists.inputs, watch, lost, refused);
  SettleMidiPort(mMidiOutSide, lists.outputs, watch, lost, refused);
  // A server that went away and is not back is told once per loss,
  // whichever thread let the dead client go first (the watch's, which says
  // so, or this one's Connect, which does not). One that runs and refused
  // the watch (libjack took it for gone after a refusal) did not go away.
  const bool tellGone = lost && !connected && refused == EMidiServer::kRunning && !mMidiServerLossTold;
  if (tellGone) mMidiServerLossTold = true;
  if (watch && connected && !watch->Lost()) mMidiServerLossTold = false;
  if (tellGone && !mMidiEnding.load()) OnExternalMIDIPortEvent(kMidiServerGone, "");

  // When to look again without news: a failed port when it may be tried
  // again; the ports read again while nothing would tell of them.
  Clock::time_point next = Clock::now() + kIdleLook;
  std::lock_guard<RankedMutex> lock(mMidiPortMutex);
  for (const MidiPortSide* side : {&mMidiInSide, &mMidiOutSide}) {
    if (side->retrying) next = std::min(next, side->retryAt);
    const bool waiting = !side->chosen.empty() && side->status.state != EMidiPortState::kOpen;
    if (waiting && !watch) next = std::min(next, Clock::now() + kLookAgain);
  }
  if (watch && !connected) next = std::min(next, Clock::now() + kLookAgain);
  return next;
}

void IModuleBase::SettleMidiPort(MidiPortSide& side, const std::vector<std::string>& present,
                                 MidiPortWatch* watch, bool serverGone, EMidiServer refused) {
  std::string chosen;
  uint64_t choice = 0;
  bool again = false;  // the choice was settled before: its port was there, or was waited for
  MidiPortStatus was;
  {
    std::lock_guard<RankedMutex> lock(mMidiPortMutex);
    if (side.offered) return;  // a virtual port, kept until the next choice
    chosen = side.chosen;
    choice = side.choice;
    again = side.settled == side.choice;
    was = side.status;
  }
  if (!again) side.wentAway = side.retrying = false;  // a new choice starts afresh
  bool lostNow = false, kept = false;
  // The port open now is kept while it is the one chosen and still there:
  // a partner that ended and started anew under the same name is another
  // port, which this one is no longer connected to.
  if (serverGone) {
    lostNow = !side.open.empty();
    side.open.clear();  // its client went with the server's
  } else if (!side.open.empty()) {
    const bool there =
        !watch || (watch->PortExists(side.open) && watch->PortIncarnation(side.open) == side.incarnation);
    kept = side.open == chosen && there;
    lostNow = side.open == chosen && !there;
    if (!kept) CloseMidiPort(side, true);
  }
  if (lostNow) side.wentAway = true;
  const bool wasThere = again && (was.state == EMidiPortState::kOpen || was.state == EMidiPortState::kLost);
  const EMidiPortState absent = side.wentAway || wasThere ? EMidiPortState::kLost : EMidiPortState::kMissing;
  EMidiPortState state = EMidiPortState::kClosed;
  EMidiServer server = EMidiServer::kRunning;  // what the server did, for a port that failed
  bool opened = false, failed = false;         // failed: tried again at side.retryAt
  if (kept) {
    state = EMidiPortState::kOpen;
  } else if (chosen.empty()) {
    state = EMidiPortState::kClosed;
  } else if (refused != EMidiServer::kRunning) {
    // The server took no client: tried again once it takes the watch's.
    state = EMidiPortState::kFailed;
    server = refused;
  } else if (!Contains(present, chosen)) {
    state = absent;
  } else if (again && side.retrying && Clock::now() < side.retryAt) {
    state = was.state;  // tried again once its time comes
    server = was.server;
    failed = true;
  } else {
    const int64_t generation = watch ? watch->ClientGeneration() : -1;
    const uint64_t incarnation = watch ? watch->PortIncarnation(chosen) : 0;
    const int result =
        side.input ? OpenMidiIn(chosen, generation, &server) : OpenMidiOut(chosen, generation, &server);
    if (result > 0) {
      side.open = chosen;
      side.incarnation = incarnation;
      state = EMidiPortState::kOpen;
      opened = true;
    } else if (result == 0) {
      state = absent;  // gone while it was being opened
    } else {
      // A port that went away and is still listed (its program killed, the
      // server not done with it yet) is lost until it opens again; the
      // server's refusal is said as such.
      state =
          side.wentAway && server == EMidiServer::kRunning ? EMidiPortState::kLost : EMidiPortState::kFailed;
      side.retryAt = Clock::now() + kRetryFailed;
      failed = true;
    }
  }
  side.retrying = failed;
  if (opened || kept || chosen.empty()) side.wentAway = false;
  bool changed = false;
  {
    std::lock_guard<RankedMutex> lock(mMidiPortMutex);
    // An opening counts though a newer choice came meanwhile: a choice of
    // the same name keeps the port, which is then open anew.
    if (opened) ++side.status.openings;
    // A newer choice is settled by the next look (the port opened for this
    // one is closed then, unless it is of the same name).
    if (side.choice != choice) return;
    const EMidiServer why = state == EMidiPortState::kFailed ? server : EMidiServer::kUnknown;
    changed = opened || side.status.state != state || side.status.name != chosen || side.status.server != why;
    side.status.name = chosen;
    side.status.server = why;
    SetMidiPortState(side, state);
    side.settled = choice;
  }
  mMidiPortSettled.notify_all();
  if (changed && !mMidiEnding.load())
    OnExternalMIDIPortEvent(side.input ? kMidiInPortState : kMidiOutPortState, chosen);
}

void IModuleBase::CloseMidiPort(MidiPortSide& side, bool alive) {
  side.open.clear();
  if (side.input) {
    LetMidiInGo(alive);
    return;
  }
  RankedLockGuard lock(mMidiOutMutex, kLockRankMidiOut);
  LetMidiOutGo(alive);
}

void IModuleBase::StopMidiPorts() {
  // A call the server keeps waiting ends now.
  mMidiPortsAbandon = true;
  JackWakeWaits();
  std::thread thread;
  {
    std::lock_guard<RankedMutex> lock(mMidiPortMutex);
    mMidiPortsStop = true;
    mMidiPortWake.notify_all();
    mMidiPortSettled.notify_all();
    thread = std::move(mMidiPortThread);
  }
  if (thread.joinable()) thread.join();
}
