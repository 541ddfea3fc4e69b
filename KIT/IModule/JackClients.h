// Every JACK client of the process's MIDI code is opened and closed here, so
// that those still open can be told: libjack runs threads for an open client
// (its notices, its cycles), and a process that ends with one open lets them
// run on into what the exit frees. A host checks, once it let every unit go,
// that none is open (KIT_OpenJackClients, the bundle's export).
//
// Threads: any.
#pragma once

#include <jack/jack.h>

#include <string>
#include <vector>

// How often an open the server refused is tried, with a pause growing by
// 50 ms before each further try (0.75 s in all at most).
constexpr int kJackOpenAttempts = 6;

// jack_client_open with JackNoStartServer: a client is never started a
// server for. An open the server refused is tried again; one that found no
// server is not. Null when none could be opened (status tells why, of the
// last try).
jack_client_t* OpenJackClient(const std::string& name, jack_status_t* status);
// jack_client_close; a null client is no client.
int CloseJackClient(jack_client_t* client);

// The names of the clients open now, in the order they were opened.
std::vector<std::string> OpenJackClientNames();
// How many clients were opened in all since the process began.
unsigned long long JackClientsOpened();
