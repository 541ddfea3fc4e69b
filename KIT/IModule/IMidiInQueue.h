// The road of incoming MIDI off the MIDI library's thread. That thread is the
// JACK process thread (or the ALSA input thread): it must never wait, so it
// only copies each message into this queue and goes back; a thread of ours
// takes the messages out, in the order they arrived, and hands them to the
// plug-in.
//
// Threads: producers (the MIDI library's threads: Push) and one consumer
// (ours: Wait, Take). While a port change lets one client go and opens
// another, both clients' threads may push: they take turns on a flag held
// only while a message is copied in. Each message carries its source (the
// client that pushed it), so that the consumer takes only the messages of
// the client open now. Push never sleeps and never allocates: a message that
// finds no room is dropped and counted, and the consumer reports the count.
//
// Contents:
//   IMidiInQueue                  the byte ring between the two threads
//   CoalesceRepeatedChanges       thins a backlog of one controller's changes
#pragma once

#include <semaphore.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class IMidiInQueue {
 public:
  // Room for messages totalling about capacityBytes (each takes its bytes
  // and eight more); rounded up to a power of two.
  explicit IMidiInQueue(size_t capacityBytes = kDefaultCapacity);
  IMidiInQueue(const IMidiInQueue&) = delete;
  IMidiInQueue& operator=(const IMidiInQueue&) = delete;
  ~IMidiInQueue();

  // Two megabytes: 190,000 short messages (eleven bytes each), 19 s of a
  // flood of 10,000 messages a second while the consumer is held up.
  static constexpr size_t kDefaultCapacity = 1 << 21;

  // Tags of the messages' sources; kAnySource takes every one.
  static constexpr uint32_t kAnySource = 0;

  // Producer. Copies the message in, tagged with its source, and wakes the
  // consumer; false when it is empty or there is no room (then it is
  // dropped and counted).
  bool Push(const uint8_t* bytes, size_t size, uint32_t source = kAnySource);

  // Consumer. Waits until a message is waiting, Wake is called, or
  // timeoutMs pass; true when a message waits.
  bool Wait(int timeoutMs);
  // Wakes a waiting consumer (to let it see that it should stop).
  void Wake();
  // Appends up to maxMessages waiting messages of source (of any source
  // with kAnySource) to messages, oldest first; the messages of other
  // sources met on the way are passed over for good. Returns how many were
  // taken.
  size_t Take(std::vector<std::vector<uint8_t>>& messages, size_t maxMessages, uint32_t source = kAnySource);
  // Whether a message of size bytes could ever find room (an empty queue).
  bool Fits(size_t size) const { return size <= UINT32_MAX && size + kHeaderBytes <= mRing.size(); }
  // Messages dropped since the last call.
  uint64_t TakeDropped() { return mDropped.exchange(0); }
  // Forgets every waiting message (the consumer's side; nothing is pushed
  // meanwhile).
  void Clear();

 private:
  // Each message's header: its size and its source, little-endian.
  static constexpr size_t kHeaderBytes = 8;

  // Copies size bytes at position (modulo the capacity) in or out.
  void CopyIn(size_t position, const uint8_t* bytes, size_t size);
  void CopyOut(size_t position, uint8_t* bytes, size_t size) const;

  std::vector<uint8_t> mRing;
  size_t mMask = 0;
  // Written by the producer, read by the consumer (and the reverse).
  std::atomic<size_t> mWritten{0};
  std::atomic<size_t> mRead{0};
  std::atomic<uint64_t> mDropped{0};
  std::atomic_flag mPushing = ATOMIC_FLAG_INIT;  // a producer copies a message in
  sem_t mWaiting;
};

// Thins a backlog: of the control changes of one channel and controller in
// messages, only the last stays, in its place; everything else keeps its
// place and order. Controllers that make up a sequence with others (bank
// select, data entry, increment, decrement, parameter numbers) and the
// channel mode messages (120 to 127) are kept whole.
void CoalesceRepeatedChanges(std::vector<std::vector<uint8_t>>& messages);
