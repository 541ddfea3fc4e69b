#include "KIT/mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
#endif

}  // namespace
