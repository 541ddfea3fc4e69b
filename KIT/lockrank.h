// The order of the plug-in's locks, checked on each thread in debug builds.
// A thread takes them in rising rank only:
//   kLockRankPlug      the plug-in's lock (IParamStore's KIT_Mutex): every
//                      parameter change, every port selection
//   kLockRankMidiOut   the MIDI output's lock (IModuleBase::mMidiOutMutex):
//                      serialises sends with opening and closing the output
// so the output's lock is never held while the plug-in's is taken. Closing
// the MIDI clients for good (teardown) waits for threads that take the
// plug-in's lock: it runs under neither. Nor does the plug-in's lock wait
// for messages to leave: an output port let go is closed once what was
// posted for it has been sent, on the pacer's thread and then the closer's
// (IModuleBase::LetMidiOutGo), so a port selection holds the lock only while
// it opens the new port. A lock taken again by its holder
// (the plug-in's is re-entrant) is not counted again. Locks of one rank may
// nest: the host's units each have a plug-in lock, and one unit's output
// feeds another's input under its own. In release builds the checks are
// empty.
//
// Contents:
//   ELockRank          the ranks
//   LockRankTaking     before a ranked lock is taken; aborts when the order breaks
//   LockRankReleased   after it is let go
//   LockRankNoneHeld   aborts when the thread holds a ranked lock
//   RankedLockGuard    a std::mutex held for a scope, with its rank checked
#pragma once

#include <mutex>

enum ELockRank { kLockRankNone = 0, kLockRankPlug = 1, kLockRankMidiOut = 2, kNumLockRanks };

#ifndef NDEBUG
#include <cstdio>
#include <cstdlib>

namespace lockrank_detail {
// How often the calling thread holds a lock of each rank.
inline thread_local int tHeld[kNumLockRanks] = {};

[[noreturn]] inline void Broken(const char* what, int rank) {
  fprintf(stderr, "lock order broken: %s (rank %d) while a lock of a higher rank is held\n", what, rank);
  abort();
}
}  // namespace lockrank_detail

inline void LockRankTaking(int rank) {
  if (rank <= kLockRankNone || rank >= kNumLockRanks) return;
  for (int r = rank + 1; r < kNumLockRanks; ++r)
    if (lockrank_detail::tHeld[r] > 0) lockrank_detail::Broken("taking a lock", rank);
  ++lockrank_detail::tHeld[rank];
}

inline void LockRankReleased(int rank) {
  if (rank <= kLockRankNone || rank >= kNumLockRanks) return;
  --lockrank_detail::tHeld[rank];
}

inline void LockRankNoneHeld(const char* what) {
  for (int r = kLockRankNone + 1; r < kNumLockRanks; ++r)
    if (lockrank_detail::tHeld[r] > 0) lockrank_detail::Broken(what, kLockRankNone);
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
