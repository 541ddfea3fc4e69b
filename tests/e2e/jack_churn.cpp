// Another program whose JACK clients come and go on the server that
// JACK_DEFAULT_SERVER names, until it is stopped: each client is opened
// with a MIDI port, started, runs a moment (up to 20 ms) and is closed, in
// a process of its own. With --half-gone MS each client, once started, is
// for MS ms what a client is while it goes away: its wake-up file (the
// futex libjack names after the server and the client) is already gone
// while the server still lists it, so that a client opened meanwhile
// cannot take it in, and the server refuses that open.
#include <jack/jack.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

volatile sig_atomic_t gStop = 0;

int Process(jack_nframes_t, void*) { return 0; }

// One client's life, in a process of its own.
[[noreturn]] void Client(long halfGoneMs) {
  jack_status_t status{};
  jack_client_t* client = jack_client_open("churn", JackNoStartServer, &status);
  if (client) {
    jack_port_register(client, "midi", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client, &Process, nullptr);
    jack_activate(client);
    if (halfGoneMs > 0) {
      const char* server = getenv("JACK_DEFAULT_SERVER");
      const std::string futex = "/dev/shm/jack_sem." + std::to_string(getuid()) + "_" +
                                (server ? server : "default") + "_" + jack_get_client_name(client);
      unlink(futex.c_str());
      usleep(static_cast<useconds_t>(halfGoneMs * 1000));
    } else {
      usleep(static_cast<useconds_t>(rand() % 20000));
    }
    jack_client_close(client);
  }
  _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  long halfGoneMs = 0;
  if (argc == 3 && strcmp(argv[1], "--half-gone") == 0) {
    halfGoneMs = strtol(argv[2], nullptr, 10);
  } else if (argc != 1) {
    fprintf(stderr, "usage: jack-churn [--half-gone MS]\n");
    return 2;
  }
  signal(SIGTERM, [](int) { gStop = 1; });
  for (long n = 1; !gStop; ++n) {
    const pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
      srand(static_cast<unsigned>(n));
      Client(halfGoneMs);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && !gStop) {
    }
  }
  return 0;
}
