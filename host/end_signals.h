// The host's end by SIGTERM, SIGINT or SIGHUP. The first such signal asks
// the run to end as quit ends it: the actions stop where they stand, the
// session is written, the editor and the unit close (the unit's JACK
// clients with it, within their own bound), and only then does the signal
// end the host, as it would have at once. A second signal meanwhile ends
// the host at once; so does the first when the run has not come to its end
// within kEndLimit (the main thread held by a dialog of the editor's, or by
// an action waiting on the server).
//
// The main thread's waits (the editor's window, the editor commands'
// input, rendering) look at EndSignalHeard and poll EndSignalDescriptor.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

// The signal that asked the run to end; 0 while none did.
int EndSignalHeard();
// A descriptor that becomes readable once a signal asked the run to end
// (and stays so); -1 while no EndSignals lives.
int EndSignalDescriptor();

class EndSignals {
 public:
  // As long as a quit's JACK clients are waited for.
  static constexpr std::chrono::seconds kEndLimit{10};
  // Work done at once on the signal, on a thread of its own, while the run
  // comes to its end: it finishes by the deadline given.
  using Work = std::function<void(int signal, std::chrono::steady_clock::time_point deadline)>;

  // Takes the three signals (one the host was started to ignore stays
  // ignored) and starts watching; what a signal starts is said in out,
  // faults in err. One at a time.
  EndSignals(FILE* out, FILE* err);
  // Stop, and the signals' default handling back.
  ~EndSignals();
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  // Sets the work done on the signal (null: none); waits for a work under
  // way to finish before it is replaced.
  void OnSignal(Work work);
  // The run has come to its end: the watching stops (a second signal still
  // ends the host at once). Without a signal heard, the signals end the
  // host at once from now on.
  void Stop();
  // Ends the process by the signal heard, as its default handling does;
  // returns when none was heard.
  void EndByTheSignal();

 private:
  void Watch();

  FILE* m_out;
  FILE* m_err;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_stopped = false;
  Work m_work;
  std::thread m_watcher;
};
