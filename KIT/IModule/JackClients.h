// Every JACK client of the process's MIDI code is opened and closed here, so
// that those still open can be told: libjack runs threads for an open client
// (its notices, its cycles), and a process that ends with one open lets them
// run on into what the exit frees. A host checks, once it let every unit go,
// that none is open (JackClientsOpenAtExit).
//
// Threads: any.
#pragma once

#include <jack/jack.h>

#include <string>
#include <vector>

// jack_client_open with JackNoStartServer: a client is never started a
// server for. Null when none could be opened (status tells why).
jack_client_t* OpenJackClient(const std::string& name, jack_status_t* status);
// jack_client_close; a null client is no client.
int CloseJackClient(jack_client_t* client);

// The names of the clients open now, in the order they were opened.
std::vector<std::string> OpenJackClientNames();
