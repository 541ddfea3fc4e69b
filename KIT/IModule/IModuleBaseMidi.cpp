// External MIDI ports: the clients that open them (on the port thread,
// IModuleBaseMidiPorts.cpp), delivering incoming messages to the plug-in,
// sending through the output port, and closing them for good.
#include <algorithm>
#include <cstdint>
#include <cstdio>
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

// Messages the input's thread takes in one go, and the backlog above which
// it thins out repeated changes of one controller (a flood): below it every
// message is handled as it came.
constexpr size_t kInputBatch = 65536;
constexpr size_t kCoalesceAbove = 32;

}  // namespace

// ---- Clients let go ---------------------------------------------------------------------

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
// the server, and the port thread goes on with the next port meanwhile. Its
// callbacks find the port closed (the input no longer accepting, the output
// taken from the pacer) meanwhile.
void IModuleBase::LetMidiInGo(bool alive) {
  mMidiInOpenTag.store(0, std::memory_order_release);
  HeldMidiIn held(std::move(mMidiIn));
  const int64_t generation = mMidiInGeneration;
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

void IModuleBase::MakeMidiOutPacer() {
  mMidiOutPacer.MakeOnce(
      [this](const uint8_t* bytes, size_t size) {
        RankedLockGuard hold(mMidiOutMutex, kLockRankMidiOut);
        // The first client let go still waiting had the port the message was
        // posted for; with none, the client open now (its port open: a
        // client is kept here only then).
        MIDIOutClient* client =
            !mMidiOutRetiring.empty() ? mMidiOutRetiring.front().client.get() : mMidiOut.get();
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
}

// ---- Opening, on the port thread ----------------------------------------------------------

// A client kept for the watch's generation, else one made: the server is
// asked, under no lock. The port the direction had open is let go first.
int IModuleBase::OpenMidiOut(const std::string& name, int64_t generation, EMidiServer* server) {
  *server = EMidiServer::kRunning;
  {
    RankedLockGuard lock(mMidiOutMutex, kLockRankMidiOut);
    LetMidiOutGo();
  }
  std::vector<std::unique_ptr<MIDIOutClient>> dead;
  std::unique_ptr<MIDIOutClient> client = generation >= 0 ? mSpareMidiOuts.Take(generation, &dead) : nullptr;
  DeleteDeadClients(mMidiCloser, std::move(dead));
  if (!client) {
    try {
      client = ChosenMidiBackEnd().MakeOutput(kMidiOutClientName);
    } catch (MidiClientRefused& refused) {
      *server = refused.why;
      if (!mMidiPortsAbandon.load()) refused.printMessage();  // an end cut it short: nothing failed
      return -1;
    } catch (RtMidiError& error) {
      error.printMessage();
      return -1;
    }
  }
  MakeMidiOutPacer();
  const int opened = OpenMIDIPortByName(client->Ports(), name, "RtMidi Output");
  if (opened <= 0) {
    mMidiCloser.Close([this, client = std::move(client), generation]() mutable {
      CloseMidiOutKeepingClient(std::move(client), generation);
    });
    return opened;
  }
  {
    RankedLockGuard lock(mMidiOutMutex, kLockRankMidiOut);
    mMidiOut = std::move(client);
    mMidiOutGeneration = generation;
  }
  PaceMidiOut();
  return 1;
}

int IModuleBase::OpenMidiIn(const std::string& name, int64_t generation, EMidiServer* server) {
  *server = EMidiServer::kRunning;
  LetMidiInGo();
  std::vector<std::unique_ptr<MIDIInClient>> dead;
  std::unique_ptr<MIDIInClient> client = generation >= 0 ? mSpareMidiIns.Take(generation, &dead) : nullptr;
  DeleteDeadClients(mMidiCloser, std::move(dead));
  HeldMidiIn held;
  if (++mMidiInTags == 0) ++mMidiInTags;  // 0 stands for none
  held.source = std::make_unique<MidiInSource>(MidiInSource{this, mMidiInTags});
  int opened = -1;
  try {
    held.client = client ? std::move(client) : ChosenMidiBackEnd().MakeInput(kMidiInClientName, 100);
    held.client->setCallback(MIDICallback, held.source.get());
    // SysEx is delivered; timing clock, time-code quarter frames and
    // active sensing are dropped.
    held.client->ignoreTypes(false, true, true);
    opened = OpenMIDIPortByName(held.client->Ports(), name, "RtMidi Input");
  } catch (MidiClientRefused& refused) {
    *server = refused.why;
    if (!mMidiPortsAbandon.load()) refused.printMessage();  // an end cut it short: nothing failed
  } catch (RtMidiError& error) {
    error.printMessage();
  }
  if (opened <= 0) {
    // The source goes after its client's port: the client's thread reads
    // it until then.
    if (held.client)
      mMidiCloser.Close([this, held = std::move(held), generation]() mutable {
        CloseMidiInKeepingClient(std::move(held.client), generation);
        held.source.reset();
      });
    return opened;
  }
  mMidiIn.client = std::move(held.client);
  mMidiIn.source = std::move(held.source);
  mMidiInGeneration = generation;
  mMidiInSplitReset.store(true);  // nothing begun on the port before goes on
  mMidiInOpenTag.store(mMidiIn.source->tag, std::memory_order_release);
  StartMidiInput();
  return 1;
}

void IModuleBase::StartMidiInput() {
  if (mMidiInThread.joinable()) return;
  mMidiInStop = false;
  try {
    mMidiInThread = std::thread([this] { RunMidiInput(); });
  } catch (const std::system_error&) {
    // No thread to be had: nothing is taken from the queue.
  }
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
    // The port thread waits for a server that does not answer: told here.
    if (mMidiServerNews.exchange(false) && !mMidiEnding.load()) OnExternalMIDIPortEvent(kMidiServerState, "");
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
  // The output's status is the answer: a port chosen a moment ago (or
  // "OFF") takes nothing before it is open, and the port let go for it
  // nothing more.
  if (!bytes || size < 1 || !IsExternalMIDIOutOpen()) return false;
  IMidiOutPacer* pacer = mMidiOutPacer.Get();
  const bool realTime = mRealTimeThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
  return pacer && pacer->Post(bytes, static_cast<size_t>(size), realTime);
}

// ---- The watch and the server -------------------------------------------------------------

MidiPortWatch* IModuleBase::MidiWatch() {
  // Its notices wake the port thread, which looks at the ports again.
  if (!mMidiWatch)
    mMidiWatch = ChosenMidiBackEnd().MakeWatch([this](MidiPortWatch&) {
      std::lock_guard<RankedMutex> lock(mMidiPortMutex);
      mMidiPortNews = true;
      mMidiPortWake.notify_all();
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

void IModuleBase::PaceMidiOut() {
  IMidiOutPacer* pacer = mMidiOutPacer.Get();
  if (pacer && mMidiWatch && mMidiWatch->Connected()) pacer->SetCycles(mMidiWatch);
}

// ---- Closing -------------------------------------------------------------------------------------

// The server and the JACK library may keep a call waiting for ever
// (JackClients.h): all the calls of the end (the port thread's last, then
// the closes of the input and of the output) together are waited for
// until the time MidiEndBy sets at the first, no longer, and the end makes
// no thread. A client whose close was left to finish on its own keeps what
// its callbacks read.

namespace {

// The end's calls together: a second short of the host's 10-s bound on its
// end, which also closes the window and writes the session.
constexpr std::chrono::seconds kMidiEndLimit{9};

}  // namespace

std::chrono::steady_clock::time_point IModuleBase::MidiEndBy() {
  if (!mMidiEnding.exchange(true)) mMidiEndBy = std::chrono::steady_clock::now() + kMidiEndLimit;
  return mMidiEndBy;
}

void IModuleBase::CloseExternalMIDIIn() {
  // It waits for the port thread, the watch's, the closer's and the
  // input's, which may take the plug-in's lock.
  LockRankNoneHeld("closing the MIDI input for good");
  EndExternalMIDIOutSends();  // the ports close for good: nothing is sent from here on
  const JackWaitDeadline endBy(MidiEndBy());
  // The port thread first: it opens and closes, and tells the plug-in.
  StopMidiPorts();
  // Then the watch: its notices reach into the plug-in.
  if (mMidiWatch && !mMidiWatch->Stop()) KeepForJackClientsLeftClosing(mMidiWatch);
  // The closer runs what it was handed and closes at once what comes after.
  mMidiCloser.Finish();
  mMidiInOpenTag.store(0, std::memory_order_release);
  // Deleted with its port: the library's thread stops, and no callback
  // comes after this.
  mMidiIn.Reset();
  mSpareMidiIns.TakeAll();  // the clients kept close as they go
  // Then our own: no message reaches the plug-in after this.
  mMidiInStop = true;
  mMidiInQueue.Wake();
  if (mMidiInThread.joinable()) mMidiInThread.join();
  mMidiInQueue.Clear();
}

void IModuleBase::CloseExternalMIDIOut() {
  LockRankNoneHeld("closing the MIDI output for good");
  EndExternalMIDIOutSends();
  const JackWaitDeadline endBy(MidiEndBy());
  StopMidiPorts();  // if the input's end did not
  mMidiCloser.Finish();
  // The pacer sends what waits, then stops; the clients let go are closed
  // here, and what is posted after this is dropped.
  if (IMidiOutPacer* pacer = mMidiOutPacer.Get()) pacer->Stop();
  {
    RankedLockGuard lock(mMidiOutMutex, kLockRankMidiOut);
    for (RetiringMidiOut& retiring : mMidiOutRetiring)  // without a pacer to send for them
      mMidiCloser.Close(
          [old = std::move(retiring.client)]() mutable { CloseAndDelete(std::move(old), true); });
    mMidiOutRetiring.clear();
    mMidiOut.reset();  // its client is closed before what its cycles read is freed
  }
  mSpareMidiOuts.TakeAll();  // the clients kept close as they go
  mMidiEnding = false;       // ports opened again close in an end of their own
}

void IModuleBase::CloseExternalMIDIPorts() {
  CloseExternalMIDIIn();
  CloseExternalMIDIOut();
}
