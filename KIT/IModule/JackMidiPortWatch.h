// Watches the JACK server that carries the external MIDI ports, with a client
// of its own: the MIDI library's clients say nothing when the server goes
// away or a port they are connected to disappears. The watch learns both
// from the server (its shutdown, port-registration and client-registration
// callbacks), and tells its owner on a thread of its own, where the owner
// may look ports up and close its own: of ports that came and went, of
// other programs' clients that went (room for a client the full server
// refused), and of the server's end, or libjack taking the server for gone
// (JackServerTakenForGone), after which the process's clients are all
// made anew. Its client also reads the port lists (PortLists), so that no
// client is opened and closed for that, and keeps the last reading for
// those who may not wait (LastPortLists). It also counts the server's
// cycles, the clock by which the output pacer (IMidiOutPacer) keeps pace
// with what a port carries.
//
// Threads: the JACK callbacks only set flags and wake the watch's thread,
// which calls the notice; Connect, PortExists, PortLists and the cycle
// readers may be called from any thread.
#pragma once

#include <jack/jack.h>
#include <semaphore.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "KIT/IModule/JackClientEnd.h"
#include "KIT/IModule/MidiBackEnd.h"
#include "KIT/lockrank.h"

class JackMidiPortWatch final : public MidiPortWatch {
 public:
  // The notice is called on the watch's thread after the server went away
  // or ports came or went (possibly once for several changes).

  explicit JackMidiPortWatch(Notice notice);
  JackMidiPortWatch(const JackMidiPortWatch&) = delete;
  JackMidiPortWatch& operator=(const JackMidiPortWatch&) = delete;
  ~JackMidiPortWatch() override;  // Stop

  // Ends the thread (a running notice ends first) and closes the client;
  // the watch then tells nothing more. Stopping again does nothing. False
  // when the close of a client of the watch was left to finish on its own
  // (JackClients.h): its callbacks may still reach the watch, which must
  // then be kept for the rest of the process.
  bool Stop() override;

  // Opens a client on the server (the one JACK_DEFAULT_SERVER names) unless
  // one is open; true when the watch is connected. A server that went away
  // is followed to a new one by calling Connect again. After a failure the
  // next tries write none of libjack's messages of theirs.
  bool Connect() override;
  EMidiServer Server() const override { return mServer.load(); }
  bool Connected() const override { return mConnected.load(); }
  // Counts the servers the watch connected to: a MIDI library client made
  // under another count belongs to a server that went away (or to none the
  // watch saw) and must be made anew before it is used.
  uint64_t Generation() const { return mGeneration.load(); }
  int64_t ClientGeneration() const override { return static_cast<int64_t>(Generation()); }
  // True once for each time the server went away.
  bool TakeServerGone() override { return mServerGone.exchange(false); }
  // Whether a port of that full name ("client:port") exists on the server
  // now; false without a connection. A port the server said it is taking
  // away counts as gone at once: a program that died is taken away a client
  // at a time, seconds apart, while the server's cycles stand still. For the
  // same reason a port counts as gone with a port of its program: of a
  // client of the same name, or of one the server named apart from it by a
  // number ("varno" and "varno-01").
  bool PortExists(const std::string& name) override;
  // How often a port of that name was registered since the watch connected.
  uint64_t PortIncarnation(const std::string& name) override;
  // The MIDI ports of both directions now (JackMidiPortLists), read on the
  // watch's own client, which is connected first if need be: no client is
  // opened and closed for a reading. Both empty when none can be connected.
  MIDIPortLists PortLists() override;
  // The last reading: of PortLists, or of the watch's thread after each
  // change it heard.
  MIDIPortLists LastPortLists() override;

  // The cycle clock (IMidiOutPacer::Cycles): cycles run since the watch was
  // made, and bytes of events a MIDI port carries per cycle (0 while not
  // connected).
  uint64_t CyclesRun() const override { return mCycles.load(std::memory_order_acquire); }
  size_t BytesPerCycle() const override { return mConnected.load() ? mBytesPerCycle.load() : 0; }
  // The server went away (or libjack took it for gone) and no new one was
  // connected since.
  bool Lost() const override { return mShutdownSeen.load() || mTakenForGone.load(); }

 private:
  // What the callbacks of one client are given: the watch, and which of its
  // connections the client is (a client of a server that went away may be
  // told of it more than once, even after a new one was opened).
  struct Connection {
    JackMidiPortWatch* watch;
    uint64_t generation;
    jack_client_t* client;  // set before the client is activated
  };
  static int Process(jack_nframes_t frames, void* self);
  static void Shutdown(jack_status_t code, const char* reason, void* connection);
  static void PortRegistered(jack_port_id_t port, int registered, void* connection);
  static void ClientRegistered(const char* name, int registered, void* connection);
  void Run();
  void Disconnect();  // closes the client; mClientMutex held
  void ReadLists();   // into mLists; mClientMutex held

  Notice mNotice;
  // Taken under the plug-in's lock; the gone list and the JACK clients' lock
  // come below it (KIT/lockrank.h).
  RankedMutex mClientMutex{kLockRankMidiPortWatch};
  // One for each client opened, kept for the watch's life: a callback of
  // a client long closed still finds its own.
  std::vector<std::unique_ptr<Connection>> mConnections;
  jack_client_t* mClient = nullptr;
  bool mLeftClosing = false;  // guarded by mClientMutex
  bool mQuiet = false;        // the last Connect failed; guarded by mClientMutex
  std::atomic<bool> mConnected{false};
  std::atomic<EMidiServer> mServer{EMidiServer::kUnknown};  // at the last Connect
  // libjack took the server for gone (JackServerTakenForGone moved past
  // mTakenSeen): the client must be closed by the thread, and every other.
  std::atomic<bool> mTakenForGone{false};
  std::atomic<uint64_t> mTakenSeen{0};
  std::atomic<bool> mServerGone{false};
  std::atomic<bool> mShutdownSeen{false};  // the client must be closed by the thread
  JackClientEnd mEnd;                      // of the client open now
  std::atomic<uint64_t> mCycles{0};
  std::atomic<uint64_t> mGeneration{0};
  std::atomic<size_t> mBytesPerCycle{0};
  // The full names of the ports the server said it is taking away, until a
  // port of the name comes again (JACK's notification thread writes).
  // The registrations of each name seen, and the last lists read; guarded
  // by the same lock.
  RankedMutex mGoneMutex{kLockRankLeaf};
  std::vector<std::string> mGone;
  std::vector<std::pair<std::string, uint64_t>> mRegistrations;
  MIDIPortLists mLists;
  std::atomic<bool> mStop{false};
  sem_t mWake;
  std::thread mThread;  // last: starts when everything above exists
};
