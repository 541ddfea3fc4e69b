// The session a run of the host keeps, as an audio workstation keeps its
// project: the unit's state as save-state writes it, in a file of the
// user's (host/session_file.h). It is restored before the editor opens (the
// editor's lines say so, with the time it was written), written on a
// thread of its own while the run goes on whenever it changed (looked at
// every kWriteEverySeconds), and written once more when the run ends: at
// the end of the actions (quit, the window closed), or at once on a signal
// that ends the host (host/end_signals.h). Taking the state holds the
// unit's lock only while the unit writes its chunk; the file is written
// after it.
//
// What went wrong with the file is said in the log (the host's error
// stream) and in the editor's status lines (HostUnit::Notify): a damaged
// or foreign file is set aside under a name that says so and the editor
// starts fresh; a session another host holds is left to it, and this run
// neither restores nor keeps one.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/session_file.h"

class HostUnit;

class KeptSession {
 public:
  static constexpr int kWriteEverySeconds = 30;

  // The session of the file at path; lines for the user go to out, faults
  // to err.
  KeptSession(const std::string& path, FILE* out, FILE* err);
  ~KeptSession();  // Finish
  KeptSession(const KeptSession&) = delete;
  KeptSession& operator=(const KeptSession&) = delete;

  // Takes the session for this run, restores it into unit and starts
  // keeping it. reopen makes the unit fresh again (a new instance set up as
  // the first) after it refused a damaged state part of which it had taken.
  void Begin(HostUnit* unit, const std::function<bool()>& reopen);
  // Whether this run keeps the session (it took it, and it was readable).
  bool Keeping() const { return m_keeping; }
  // On a signal that ends the host: the last write, at once, done or given
  // up by deadline; its outcome in the log.
  void WriteBeforeSignalEnd(int signal, std::chrono::steady_clock::time_point deadline);
  // Writes the session when it changed and stops keeping it; before the
  // unit closes. signal: the one that ended the run, named in the log.
  void Finish(int signal = 0);

  // "14:02" for a session written on the day of now, "13 Dec 14:02" on
  // another day of its year, "13 Dec 2023 14:02" before: local times.
  static std::string WrittenAt(time_t written, time_t now);

 private:
  enum class Restored { kNothing, kRestored, kSetAside, kNotKept };
  // keeping: the run keeps the session, and sets a bad file aside.
  Restored Restore(const std::function<bool()>& reopen, bool keeping);
  // Says what went wrong: the log, and the status lines of the unit.
  void Tell(const std::string& log, const std::string& status, const std::string& detail);
  // Takes the state and writes it when it differs from the file's.
  bool WriteIfChanged(std::string* error);
  void WriterLoop();
  // Asks the writer for its last write and waits until deadline at most for
  // it; whether it was done.
  bool EndWriting(std::chrono::steady_clock::time_point deadline);

  const std::string m_path;
  FILE* m_out;
  FILE* m_err;
  HostUnit* m_unit = nullptr;
  SessionLock m_lock;
  bool m_keeping = false;
  std::vector<uint8_t> m_written;  // what the file holds, as this run knows it

  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_endAsked = false;     // the writer's last round is asked for
  bool m_ended = false;        // and done
  bool m_lastWritten = false;  // and the file holds the state it took
  bool m_savedSaid = false;    // the last write was said in the log already
  std::thread m_writer;
};
