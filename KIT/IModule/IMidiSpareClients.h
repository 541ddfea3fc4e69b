// Clients of one direction whose port closed, kept for the next port
// chosen. On JACK a client's close can leave libjack locked for good while
// other programs' clients come and go (JackClientEnd.h), so a switch of
// ports takes a kept client rather than opening a new one and closing the
// old.
//
// Each is kept with the watch's generation it was made under
// (MidiPortWatch::ClientGeneration): one of a server that went away is never
// given out again.
//
// Threads: any; its lock is taken under every other and holds none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "KIT/lockrank.h"

template <class Client>
class IMidiSpareClients {
 public:
  // A client let go on its way here, and one ready.
  static constexpr size_t kKept = 2;

  // Keeps client unless kKept are kept already: then it is handed back.
  std::unique_ptr<Client> Keep(std::unique_ptr<Client> client, int64_t generation) {
    std::lock_guard<RankedMutex> lock(mMutex);
    if (!client || mSpares.size() >= kKept) return client;
    mSpares.push_back(Spare{std::move(client), generation});
    return nullptr;
  }

  // A client kept under generation (null: none). Those kept under another
  // generation are of a server that went away: they are handed to dead.
  std::unique_ptr<Client> Take(int64_t generation, std::vector<std::unique_ptr<Client>>* dead) {
    std::lock_guard<RankedMutex> lock(mMutex);
    std::unique_ptr<Client> taken;
    std::vector<Spare> kept;
    for (Spare& spare : mSpares) {
      if (spare.generation != generation)
        dead->push_back(std::move(spare.client));
      else if (!taken)
        taken = std::move(spare.client);
      else
        kept.push_back(std::move(spare));
    }
    mSpares = std::move(kept);
    return taken;
  }

  // Every client kept.
  std::vector<std::unique_ptr<Client>> TakeAll() {
    std::lock_guard<RankedMutex> lock(mMutex);
    std::vector<std::unique_ptr<Client>> all;
    for (Spare& spare : mSpares) all.push_back(std::move(spare.client));
    mSpares.clear();
    return all;
  }

  size_t Count() {
    std::lock_guard<RankedMutex> lock(mMutex);
    return mSpares.size();
  }

 private:
  struct Spare {
    std::unique_ptr<Client> client;
    int64_t generation;
  };
  RankedMutex mMutex{kLockRankLeaf};
  std::vector<Spare> mSpares;  // guarded by mMutex
};
