#include "KIT/IModule/JackClients.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

struct Entry {
  jack_client_t* client;
  unsigned long long number;  // told apart from a later client at the same address
  std::string name;
};

struct OpenClients {
  std::mutex mutex;
  std::vector<Entry> clients;  // guarded by mutex
  unsigned long long opened = 0;
};

// Never destroyed: a client may still be closed while the process ends.
OpenClients& Open() {
  static OpenClients* open = new OpenClients;
  return *open;
}

}  // namespace

jack_client_t* OpenJackClient(const std::string& name, jack_status_t* status) {
  // A server busy with other programs' clients coming and going now and
  // then refuses an open it takes a moment later; only a server that is not
  // there is told at once.
  jack_status_t said{};
  jack_client_t* client = nullptr;
  for (int attempt = 0; attempt < kJackOpenAttempts && !client; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50 * attempt));
    said = jack_status_t{};
    client = jack_client_open(name.c_str(), JackNoStartServer, &said);
    if (!client && (said & JackServerFailed)) break;
  }
  if (status) *status = said;
  if (!client) return nullptr;
  OpenClients& open = Open();
  std::lock_guard<std::mutex> lock(open.mutex);
  open.clients.push_back(Entry{client, ++open.opened, name});
  return client;
}

// The client counts as open until its close returned: one being closed
// while the process ends is open still.
int CloseJackClient(jack_client_t* client) {
  if (!client) return 0;
  OpenClients& open = Open();
  unsigned long long number = 0;
  {
    std::lock_guard<std::mutex> lock(open.mutex);
    for (const Entry& entry : open.clients)
      if (entry.client == client) number = entry.number;
  }
  const int closed = jack_client_close(client);
  std::lock_guard<std::mutex> lock(open.mutex);
  auto& clients = open.clients;
  clients.erase(std::remove_if(clients.begin(), clients.end(),
                               [number](const Entry& entry) { return entry.number == number; }),
                clients.end());
  return closed;
}

std::vector<std::string> OpenJackClientNames() {
  OpenClients& open = Open();
  std::lock_guard<std::mutex> lock(open.mutex);
  std::vector<std::string> names;
  for (const Entry& entry : open.clients) names.push_back(entry.name);
  return names;
}

unsigned long long JackClientsOpened() {
  OpenClients& open = Open();
  std::lock_guard<std::mutex> lock(open.mutex);
  return open.opened;
}
