// The road of outgoing MIDI to the external output port. Whatever thread
// sends (the GUI, the jobs, our MIDI input thread, the render thread) posts
// the message here and goes on; a thread of ours hands the messages to the
// MIDI library in the order they were posted, no more per cycle of the MIDI
// server than its port can carry. A message that cannot be sent is counted,
// never lost without a word.
//
// Threads: any number of posters and the pacer's own thread. Post never
// blocks for a real-time poster (it drops and counts when the queue is
// full); any other poster waits for room. After never waits: what is to
// happen once the messages posted so far are sent (a port let go closed)
// runs on the pacer's thread, so that nobody waits for a slow port.
//
// Contents:
//   IMidiOutPacer::Cycles         the clock the pacer keeps pace with
//   IMidiOutPacer                 the queue and its thread
//   IMidiOutPacerSlot             the pacer of one output, made once
#pragma once

#include <semaphore.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "KIT/lockrank.h"

class IMidiOutPacer {
 public:
  // The cycles of the MIDI server: how many have run, and how many bytes of
  // events one cycle of a port carries. Null (or zero bytes) for a MIDI
  // system without cycles: then nothing is held back. Lost: the server went
  // away, and the library's client with it; a message handed to that client
  // could hang its sender, so it is dropped (and counted) instead.
  struct Cycles {
    virtual ~Cycles() = default;
    virtual uint64_t CyclesRun() const = 0;
    virtual size_t BytesPerCycle() const = 0;
    virtual bool Lost() const { return false; }
  };
  // Hands one message to the MIDI library; false when it could not.
  using Sender = std::function<bool(const uint8_t* bytes, size_t size)>;

  // Told how many messages were dropped, on the pacer's thread, at most
  // twice a second.
  using DropReport = std::function<void(uint64_t dropped)>;

  // capacity: messages that may wait (rounded up to a power of two).
  explicit IMidiOutPacer(Sender sender, size_t capacity = kDefaultCapacity);
  IMidiOutPacer(const IMidiOutPacer&) = delete;
  IMidiOutPacer& operator=(const IMidiOutPacer&) = delete;
  ~IMidiOutPacer();  // Stop

  // Sends what waits (see Drain), then ends the thread; a message posted
  // afterwards is dropped. What After set and the pacer did not reach runs
  // on the caller's thread before it returns. Stopping again does nothing.
  void Stop();
  void SetDropReport(DropReport report);

  static constexpr size_t kDefaultCapacity = 4096;
  // The share of a cycle's room the pacer fills: the server's cycle and our
  // clock are not in step, so up to two of our cycles can meet in one of its.
  static constexpr size_t kShareOfCycle = 4;
  // What an event costs in a port's buffer besides its bytes.
  static constexpr size_t kEventOverhead = 16;

  // The clock to keep pace with; null lets every message go at once. Set
  // while nothing is posted (the owner's lock serialises it with sends).
  void SetCycles(std::shared_ptr<const Cycles> cycles);

  // Queues a copy of the message. realTime: the caller may not wait, so a
  // full queue drops it (counted) instead of waiting for room. False when
  // it was dropped or empty.
  bool Post(const uint8_t* bytes, size_t size, bool realTime);

  // Waits until every message posted before the call has been handed on,
  // or timeoutMs passed; true when nothing is left.
  bool Drain(int timeoutMs);

  // Runs then on the pacer's thread once every message posted before the
  // call has been handed on (or dropped), in the order the calls came;
  // returns at once. False, and then is not run, once the pacer stopped.
  bool After(std::function<void()> then);

  // Messages handed to the library so far, and dropped so far (the queue
  // was full, or the library refused them).
  uint64_t Sent() const { return mSent.load(); }
  uint64_t Dropped() const { return mDroppedTotal.load(); }

 private:
  struct Cell;
  bool TryPush(const uint8_t* bytes, size_t size);
  bool TryPop(std::vector<uint8_t>& message);
  void Run();
  // Holds the message back until the current cycle has room for cost;
  // false when the server is lost (the message must not be sent).
  bool WaitForRoom(size_t cost);
  // After the hand-over: a cycle that began meanwhile takes the message's
  // cost, so that it and what follows never overfill the cycle that
  // carries them.
  void ChargeToCycleAfterSend(size_t cost);
  // Runs the marks whose messages have all been handled (the pacer's thread).
  void RunDueMarks();

  Sender mSender;
  std::unique_ptr<Cell[]> mCells;
  size_t mMask;
  std::atomic<size_t> mEnqueue{0};
  std::atomic<size_t> mDequeue{0};
  std::shared_ptr<const Cycles> mCycles;
  RankedMutex mCyclesMutex{kLockRankLeaf};  // guards mCycles (the pacer thread copies it)

  // The budget of the cycle in which the pacer sends now.
  uint64_t mCycle = 0;
  size_t mUsed = 0;

  DropReport mDropReport;  // set before anything is dropped
  // Held while the report runs: it writes the status line (KIT/lockrank.h).
  RankedMutex mDropReportMutex{kLockRankMidiOutReport};
  std::atomic<uint64_t> mDropped{0};  // not reported yet
  std::atomic<uint64_t> mDroppedTotal{0};
  std::atomic<uint64_t> mSent{0};
  std::atomic<uint64_t> mPosted{0};
  std::atomic<uint64_t> mHandled{0};

  // What After set: the queue position up to which the messages must be
  // handled, and what runs then; in rising position.
  struct Mark {
    size_t position;
    std::function<void()> then;
  };
  RankedMutex mMarksMutex{kLockRankLeaf};
  std::deque<Mark> mMarks;               // guarded by mMarksMutex
  bool mMarksClosed = false;             // guarded by mMarksMutex: stopped
  std::atomic<size_t> mMarksWaiting{0};  // mMarks.size(), read unlocked

  sem_t mWake;  // posted for every message: posting never blocks
  std::atomic<bool> mStop{false};
  std::thread mThread;  // last: starts when everything above exists
};

// ---- IMidiOutPacerSlot -------------------------------------------------------------------

// The pacer of one output, made once and kept until its owner goes. Posters
// read it without a lock (a real-time poster must never wait) while it is
// made under the owner's lock.
class IMidiOutPacerSlot {
 public:
  IMidiOutPacer* Get() const { return mPublished.load(); }
  // Makes the pacer unless it is made (the owner's lock held); the pacer.
  IMidiOutPacer* MakeOnce(IMidiOutPacer::Sender sender, IMidiOutPacer::DropReport report);

 private:
  std::unique_ptr<IMidiOutPacer> mOwned;            // written once, under the owner's lock
  std::atomic<IMidiOutPacer*> mPublished{nullptr};  // published once it is whole
};
