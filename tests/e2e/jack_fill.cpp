// Another program that fills the JACK server JACK_DEFAULT_SERVER names with
// clients until the server refuses one, and holds them: it says "full N"
// (N clients held) once refused. A line "free" closes them all ("freed");
// its input closed, or "quit", ends it (closing what it holds).
#include <jack/jack.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

void CloseAll(std::vector<jack_client_t*>* clients) {
  for (jack_client_t* client : *clients) jack_client_close(client);
  clients->clear();
}

}  // namespace

int main() {
  std::vector<jack_client_t*> clients;
  for (;;) {
    jack_status_t status{};
    const std::string name = "fill-" + std::to_string(clients.size());
    jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (!client) break;
    clients.push_back(client);
  }
  printf("full %zu\n", clients.size());
  fflush(stdout);
  for (std::string line; std::getline(std::cin, line) && line != "quit";) {
    if (line != "free") continue;
    CloseAll(&clients);
    printf("freed\n");
    fflush(stdout);
  }
  CloseAll(&clients);
  return 0;
}
