#include "KIT/mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

TEST(KitMutex, OwnerReentersAndDepthCounts) {
  KIT_Mutex m;
  EXPECT_EQ(m.GetDepth(), -1);
  m.Enter();
  m.Enter();
  EXPECT_EQ(m.GetDepth(), 1);
  m.Leave();
  EXPECT_EQ(m.GetDepth(), 0);
  m.Leave();
  EXPECT_EQ(m.GetDepth(), -1);
}

// The other thread gets in only after the owner's last Leave: it finds
// what the owner wrote just before that Leave, whenever it came to the lock.
// (The owner gives it a moment at the lock while still holding it once, so
// that a lock letting it in early has the chance to show.)
TEST(KitMutex, OtherThreadWaitsUntilLastLeave) {
  using namespace std::chrono_literals;
  KIT_Mutex m;
  std::atomic<bool> atTheLock{false}, lastLeaveNext{false}, foundLastLeaveNext{false};
  m.Enter();
  m.Enter();
  std::thread other([&] {
    atTheLock = true;
    KIT_MutexLock lock(&m);
    foundLastLeaveNext = lastLeaveNext.load();
  });
  for (const auto bound = std::chrono::steady_clock::now() + 10s;
       !atTheLock && std::chrono::steady_clock::now() < bound;)
    std::this_thread::yield();
  EXPECT_TRUE(atTheLock) << "the other thread never started";
  m.Leave();
  std::this_thread::sleep_for(20ms);
  lastLeaveNext = true;
  m.Leave();
  other.join();
  EXPECT_TRUE(foundLastLeaveNext) << "the other thread got in while the lock was still held once";
}

TEST(KitMutex, ManyThreadsCountUnderTheLock) {
  KIT_Mutex m;
  long count = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        KIT_MutexLock outer(&m);
        KIT_MutexLock inner(&m);
        ++count;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(count, 40000);
}

// The plug-in's lock, then the MIDI output's, never the other way round, and
// closing for good under neither: kept in order, nothing happens; out of
// order, a debug build stops at once with what broke it.
#ifndef NDEBUG
TEST(LockRank, TheOrderHoldsAndABreachStopsADebugBuild) {
  KIT_Mutex plug(kLockRankPlug);
  std::mutex midiOut;
  {
    KIT_MutexLock outer(&plug);
    KIT_MutexLock again(&plug);  // re-entered by its holder: counted once
    RankedLockGuard inner(midiOut, kLockRankMidiOut);
  }
  LockRankNoneHeld("nothing held");
  const struct {
    const char* name;
    std::function<void()> breach;
  } kBreaches[] = {
      {"the plug-in's lock under the output's",
       [&] {
         RankedLockGuard out(midiOut, kLockRankMidiOut);
         KIT_MutexLock in(&plug);
       }},
      {"closing for good under the plug-in's lock",
       [&] {
         KIT_MutexLock held(&plug);
         LockRankNoneHeld("closing the MIDI input for good");
       }},
      {"closing for good under the output's lock",
       [&] {
         RankedLockGuard held(midiOut, kLockRankMidiOut);
         LockRankNoneHeld("closing the MIDI output for good");
       }},
  };
  for (const auto& c : kBreaches) EXPECT_DEATH(c.breach(), "lock order broken") << c.name;
}

// The ranks between and below: each pair taken in rising rank passes, the
// same pair the other way round stops a debug build, a try_lock included
// (the order must hold whether or not it gets in).
TEST(LockRank, RankedMutexesKeepTheOrder) {
  const struct {
    const char* name;
    ELockRank outer, inner;
  } kPairs[] = {
      {"the plug-in's lock and a leaf", kLockRankPlug, kLockRankLeaf},
      {"the output's lock and the report lock", kLockRankMidiOut, kLockRankMidiOutReport},
      {"a librarian send and the port watch", kLockRankLibrarianSend, kLockRankMidiPortWatch},
      {"the report lock and a text", kLockRankMidiOutReport, kLockRankText},
  };
  for (const auto& c : kPairs) {
    RankedMutex outer(c.outer), inner(c.inner);
    {
      std::lock_guard<RankedMutex> o(outer);
      std::lock_guard<RankedMutex> i(inner);
    }
    LockRankNoneHeld(c.name);
    EXPECT_DEATH(
        {
          std::lock_guard<RankedMutex> i(inner);
          std::lock_guard<RankedMutex> o(outer);
        },
        "lock order broken")
        << c.name << ", the other way round";
    EXPECT_DEATH(
        {
          std::lock_guard<RankedMutex> i(inner);
          if (outer.try_lock()) outer.unlock();
        },
        "lock order broken")
        << c.name << ", the other way round by try_lock";
  }
  KIT_Mutex plug(kLockRankPlug);
  RankedMutex leaf(kLockRankLeaf);
  EXPECT_DEATH(
      {
        std::lock_guard<RankedMutex> held(leaf);
        KIT_MutexLock in(&plug);
      },
      "lock order broken");
}

// A try_lock that finds the lock taken (as the real-time thread's may) leaves
// nothing counted: the thread that tried holds none afterwards.
TEST(LockRank, AFailedTryLockCountsNothing) {
  RankedMutex leaf(kLockRankLeaf);
  std::lock_guard<RankedMutex> held(leaf);
  bool got = true;
  std::thread other([&] {
    got = leaf.try_lock();
    LockRankNoneHeld("after a failed try_lock");
  });
  other.join();
  EXPECT_FALSE(got);
}

// A wait lets the lock go and takes it again, counted both times: after the
// wait a higher rank may still be taken, and once all is let go the thread
// holds none.
TEST(LockRank, AConditionWaitKeepsTheCount) {
  RankedMutex out(kLockRankMidiOut);
  RankedMutex leaf(kLockRankLeaf);
  std::condition_variable_any changed;
  bool ready = false;
  std::thread waiter([&] {
    {
      std::unique_lock<RankedMutex> lock(out);
      changed.wait(lock, [&] { return ready; });
      std::lock_guard<RankedMutex> inner(leaf);
    }
    LockRankNoneHeld("after the wait");
  });
  {
    std::lock_guard<RankedMutex> lock(out);
    ready = true;
  }
  changed.notify_all();
  waiter.join();
  LockRankNoneHeld("the notifier after the wait");
}
#endif

}  // namespace
