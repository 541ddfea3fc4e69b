// The order of the plug-in's locks, checked on each thread in debug builds.
// A thread takes them in rising rank only; locks of one rank may nest (the
// host's units each have a plug-in lock, and one unit's output feeds another's
// input under its own). A lock taken again by its holder (the plug-in's is
// re-entrant) is not counted again. In release builds the checks are empty.
//
//   rank                    the lock(s)                        why here
//   kLockRankPlug           IParamStore's KIT_Mutex            every parameter change and port
//                                                              selection; everything below is
//                                                              taken under it
//   kLockRankLibrarianSend  VivivI::librarianSendMutex         a step's send, under the plug-in's;
//                                                              posts jobs, writes the status
//   kLockRankMidiPortWatch  the JACK watch's client lock       opens and closes the watch's JACK
//                                                              client under it
//   kLockRankMidiOut        IModuleBase::mMidiOutMutex         serialises sends with opening and
//                                                              closing the output
//   kLockRankMidiOutReport  the pacer's drop-report lock       held while the report writes the
//                                                              status line
//   kLockRankText           ITextControl's text lock           held while the text draws (the
//                                                              caches below)
//   kLockRankLeaf           TimedSteps, the manager's posts,   take no ranked lock
//                           the GUI's tasks and waiting texts,
//                           the port names, the closer, the
//                           spare clients, the pacer's marks
//                           and cycles, the JACK clients, the
//                           watch's gone list, the loop-back
//                           registry, the MIDI queue, the
//                           bitmap and font caches, the log,
//                           the patch lists
//
// So the output's lock is never held while the plug-in's is taken. Closing
// the MIDI clients for good (teardown) waits for threads that take the
// plug-in's lock: it runs under none (LockRankNoneHeld). Nor does the
// plug-in's lock wait for messages to leave: an output port let go is closed
// once what was posted for it has been sent, on the pacer's thread and then
// the closer's (IModuleBase::LetMidiOutGo), so a port selection holds the lock
// only while it opens the new port.
//
// Unranked, each for its reason (given again at its declaration):
//   the loop-back registry's notice lock   notices run under it and call into the
//                                          plug-in; only the loop-back back end
//                                          takes it
//   MIDIMessageSender::sleepMutex          never held with another lock
//   MakePlug's creation lock               outermost, taken by one caller under no
//                                          lock; a rank would make a constructor
//                                          that throws trip LockRankNoneHeld
//   the host's unit lock (m_instance)      outermost; the plug-in is destroyed
//                                          under it, which asserts LockRankNoneHeld
//   the windowing, drawing and platform    take no plug-in lock and are never held
//   floors' locks, the simulator's         while one is taken; their order is
//                                          noted at their declarations
//
// Contents:
//   ELockRank          the ranks
//   LockRankTaking     before a ranked lock is taken; aborts when the order breaks
//   LockRankReleased   after it is let go
//   LockRankNoneHeld   aborts when the thread holds a ranked lock
//   RankedLockGuard    a std::mutex held for a scope, with its rank checked
//   RankedMutex        a std::mutex with its rank, for lock_guard, unique_lock and
//                      condition_variable_any
#pragma once

#include <mutex>

enum ELockRank {
  kLockRankNone = 0,
  kLockRankPlug,
  kLockRankLibrarianSend,
  kLockRankMidiPortWatch,
  kLockRankMidiOut,
  kLockRankMidiOutReport,
  kLockRankText,
  kLockRankLeaf,
  kNumLockRanks
};

#ifndef NDEBUG
#include <cstdio>
#include <cstdlib>

namespace lockrank_detail {
// How often the calling thread holds a lock of each rank. Initial-exec puts
// the block of a module loaded at run time (the plug-in) in the threads'
// static room at load, as the program's own: a block the first use allocates
// on the heap can start 16 bytes past a page, and the leak checker's thread
// walk then takes the allocator's header for the block's bounds and crashes.
inline thread_local int tHeld[kNumLockRanks] __attribute__((tls_model("initial-exec"))) = {};

inline const char* RankName(int rank) {
  static const char* const kNames[kNumLockRanks] = {
      "none", "plug-in", "librarian send", "port watch", "MIDI output", "output report", "text", "leaf"};
  return rank >= 0 && rank < kNumLockRanks ? kNames[rank] : "?";
}

[[noreturn]] inline void Broken(const char* what, int rank, int held) {
  fprintf(stderr, "lock order broken: %s (rank %d, %s) while a lock of rank %d (%s) is held\n", what, rank,
          RankName(rank), held, RankName(held));
  abort();
}
}  // namespace lockrank_detail

inline void LockRankTaking(int rank) {
  if (rank <= kLockRankNone || rank >= kNumLockRanks) return;
  for (int r = kNumLockRanks - 1; r > rank; --r)
    if (lockrank_detail::tHeld[r] > 0) lockrank_detail::Broken("taking a lock", rank, r);
  ++lockrank_detail::tHeld[rank];
}

inline void LockRankReleased(int rank) {
  if (rank <= kLockRankNone || rank >= kNumLockRanks) return;
  --lockrank_detail::tHeld[rank];
}

inline void LockRankNoneHeld(const char* what) {
  for (int r = kNumLockRanks - 1; r > kLockRankNone; --r)
    if (lockrank_detail::tHeld[r] > 0) lockrank_detail::Broken(what, kLockRankNone, r);
}
#else
inline void LockRankTaking(int) {}
inline void LockRankReleased(int) {}
inline void LockRankNoneHeld(const char*) {}
#endif

class RankedLockGuard {
 public:
  RankedLockGuard(std::mutex& mutex, ELockRank rank) : mMutex(mutex), mRank(rank) {
    LockRankTaking(mRank);
    mMutex.lock();
  }
  ~RankedLockGuard() {
    mMutex.unlock();
    LockRankReleased(mRank);
  }
  RankedLockGuard(const RankedLockGuard&) = delete;
  RankedLockGuard& operator=(const RankedLockGuard&) = delete;

 private:
  std::mutex& mMutex;
  const ELockRank mRank;
};

// Taken with std::lock_guard or std::unique_lock like any mutex, waited on with
// std::condition_variable_any; every lock, the one after a wait too, is checked.
// A try_lock is checked as a lock: the order must hold whether or not it gets in.
class RankedMutex {
 public:
  explicit RankedMutex(ELockRank rank) : mRank(rank) {}
  RankedMutex(const RankedMutex&) = delete;
  RankedMutex& operator=(const RankedMutex&) = delete;

  void lock() {
    LockRankTaking(mRank);
    mMutex.lock();
  }
  bool try_lock() {
    LockRankTaking(mRank);
    if (mMutex.try_lock()) return true;
    LockRankReleased(mRank);
    return false;
  }
  void unlock() {
    mMutex.unlock();
    LockRankReleased(mRank);
  }

 private:
  std::mutex mMutex;
  const ELockRank mRank;
};
