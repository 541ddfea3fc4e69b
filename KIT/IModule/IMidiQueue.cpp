/*
 * Implements the sorted MIDI queue on one block of raw `realloc` memory, freed in the destructor.
 * `Add` inserts each message under the lock, first moving the records to the buffer's start or
 * growing the buffer when the back index reaches capacity. `TakeDue` drains the due prefix,
 * compacts and shifts the offsets that remain. `Compact` and `Reallocate` run only under a lock
 * their callers hold. `Resize` resets the growth step and capacity to whole pages of records.
 */
#include "KIT/IModule/IMidiQueue.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Records per 4096-byte page of the buffer.
constexpr int kRecordsPerPage = 4096 / static_cast<int>(sizeof(IMidiMsg));

// Rounds a record count up to whole pages. At 512 records per page, 1000 gives 1024 and 0 gives
// 512.
int roundUpToPages(int records) {
  if (records < 1) records = 1;
  // Near INT_MAX the added page would overflow `int`, so such a count comes back unrounded.
  if (records > std::numeric_limits<int>::max() - kRecordsPerPage) return records;
  return (records + kRecordsPerPage - 1) / kRecordsPerPage * kRecordsPerPage;
}

}  // namespace

IMidiQueue::IMidiQueue(int size) {
  // With size 0, `mBuf` stays null and the capacity 0, and the growth step of 0 makes every `Add`
  // return false.
  if (size < 0) size = 0;
  mGrowthStep = size;
  if (size > 0) Reallocate(size);
}

IMidiQueue::~IMidiQueue() { std::free(mBuf); }

bool IMidiQueue::Reallocate(int capacity) {
  // Refuses counts whose byte size would overflow `size_t`.
  if (capacity < 1 || static_cast<size_t>(capacity) > std::numeric_limits<size_t>::max() / sizeof(IMidiMsg))
    return false;
  void* grown = std::realloc(mBuf, static_cast<size_t>(capacity) * sizeof(IMidiMsg));
  // A failed `realloc` leaves the old block valid, so `mBuf` and `mCapacity` keep their values.
  if (!grown) return false;
  mBuf = static_cast<IMidiMsg*>(grown);
  mCapacity = capacity;
  return true;
}

void IMidiQueue::Compact() {
  if (mFront == 0) return;
  const int count = mBack - mFront;
  if (count > 0)
    std::memmove(static_cast<void*>(mBuf), mBuf + mFront, static_cast<size_t>(count) * sizeof(IMidiMsg));
  mBack = count;
  mFront = 0;
}

bool IMidiQueue::Add(const IMidiMsg& msg) {
  std::lock_guard<RankedMutex> lock(mMutex);
  if (mBack >= mCapacity) {
    // Free slots lie before the front, so moving the records down leaves room without allocating.
    if (mFront > 0) {
      Compact();
    } else {
      if (mGrowthStep <= 0 || mCapacity > std::numeric_limits<int>::max() - mGrowthStep) return false;
      // Rounds up to the next multiple of the step above the capacity. Capacity 1000 with step 300
      // gives (3 + 1) * 300 = 1200.
      const int grown = (mCapacity / mGrowthStep + 1) * mGrowthStep;
      if (!Reallocate(grown)) return false;
    }
  }
  // Walk back past every record with a larger offset; equal offsets stay in
  // the order they arrived.
  int at = mBack;
  while (at > mFront && msg.mOffset < mBuf[at - 1].mOffset) --at;
  // The branch above leaves `mBack` below `mCapacity`, so the tail has one free slot to shift
  // into.
  if (at < mBack)
    std::memmove(static_cast<void*>(mBuf + at + 1), mBuf + at,
                 static_cast<size_t>(mBack - at) * sizeof(IMidiMsg));
  mBuf[at] = msg;
  ++mBack;
  return true;
}

void IMidiQueue::Resize(int blockSize) {
  std::lock_guard<RankedMutex> lock(mMutex);
  // Compacting first makes `mBack` the waiting count, so a shrinking `Reallocate` keeps every
  // record.
  Compact();
  mGrowthStep = roundUpToPages(blockSize);
  int capacity = mGrowthStep;
  if (mBack > capacity) capacity = roundUpToPages(mBack);
  // On failure the old buffer stays, though `mGrowthStep` has already changed.
  if (capacity != mCapacity) Reallocate(capacity);
}

bool IMidiQueue::TakeDue(int nFrames, std::vector<IMidiMsg>& due) {
  std::unique_lock<RankedMutex> lock(mMutex, std::try_to_lock);
  if (!lock.owns_lock()) return false;
  if (nFrames < 0) nFrames = 0;
  while (mFront < mBack && mBuf[mFront].mOffset < nFrames) due.push_back(mBuf[mFront++]);
  Compact();
  // Records left lie at nFrames or later, so none goes below zero.
  for (int i = 0; i < mBack; ++i) mBuf[i].mOffset -= nFrames;
  return true;
}

int IMidiQueue::ToDo() const {
  std::lock_guard<RankedMutex> lock(mMutex);
  return mBack - mFront;
}

int IMidiQueue::Capacity() const {
  std::lock_guard<RankedMutex> lock(mMutex);
  return mCapacity;
}

int IMidiQueue::GrowthStep() const {
  std::lock_guard<RankedMutex> lock(mMutex);
  return mGrowthStep;
}
