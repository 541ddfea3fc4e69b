#include "host/kept_session.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "host/host_unit.h"

namespace {

std::string FileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

KeptSession::KeptSession(const std::string& path, FILE* out, FILE* err)
    : m_path(path), m_out(out), m_err(err) {}

KeptSession::~KeptSession() { Finish(); }

void KeptSession::Tell(const std::string& log, const std::string& status, const std::string& detail) {
  fprintf(m_err, "vivivi-host: %s\n", log.c_str());
  fflush(m_err);
  m_unit->Notify(status, detail);
}

void KeptSession::Begin(HostUnit* unit, const std::function<bool()>& reopen) {
  m_unit = unit;
  std::string why;
  const SessionLock::Outcome claimed = m_lock.Take(m_path, &why);
  if (claimed == SessionLock::kHeldElsewhere) {
    Tell("the session " + m_path + " is held by another host (" + why +
             "): this run restores none and keeps none",
         "Session in use by another host", "This run keeps no session");
    return;
  }
  if (claimed == SessionLock::kFailed) {
    // The session there is still restored when it reads (a folder of the
    // user's kept read-only); nothing is set aside or written.
    Restore(reopen, /*keeping*/ false);
    Tell(why + ": this run keeps no session", "Session not kept", "See the host's log");
    return;
  }
  RemoveStaleSessionTemporaries(m_path, [this](const std::string& temporary, bool removed) {
    fprintf(m_err, "vivivi-host: %s the temporary %s of a session write that did not end\n",
            removed ? "removed" : "could not remove", temporary.c_str());
  });
  if (Restore(reopen, /*keeping*/ true) == Restored::kNotKept) {
    m_lock.Release();  // another host may keep it
    return;
  }
  m_keeping = true;
  m_writer = std::thread([this] { WriterLoop(); });
}

KeptSession::Restored KeptSession::Restore(const std::function<bool()>& reopen, bool keeping) {
  struct stat file {};
  if (stat(m_path.c_str(), &file) != 0 && errno == ENOENT) {
    fprintf(m_out, "session: none kept yet in %s: the editor starts fresh\n", m_path.c_str());
    return Restored::kNothing;
  }
  std::vector<uint8_t> bytes;
  std::string why;
  // A file that cannot be read (too large, not the user's to read) is set
  // aside as a damaged one is.
  const bool read = ReadStateFile(m_path, &bytes, &why);
  const HostUnit::StateFault fault = read ? m_unit->GiveState(bytes, &why) : HostUnit::StateFault::kRefused;
  if (fault == HostUnit::StateFault::kNone) {
    m_written = bytes;
    const std::string written = WrittenAt(file.st_mtime, time(nullptr));
    fprintf(m_out, "session restored from %s, written %s\n", m_path.c_str(), written.c_str());
    // Once, after whatever the restore itself said.
    m_unit->NotifyRestored("Session of " + written + " restored");
    return Restored::kRestored;
  }
  // The unit took what it read before the fault: it starts again, fresh.
  if (fault == HostUnit::StateFault::kRefused && read && !reopen())
    fprintf(m_err, "vivivi-host: the unit did not open again after the damaged session\n");
  const bool foreign = fault == HostUnit::StateFault::kNotThisUnits;
  const std::string what = "the session file " + m_path +
                           (foreign ? " is foreign"
                            : read  ? " is damaged"
                                    : " cannot be read") +
                           " (" + why + ")";
  if (!keeping) {
    fprintf(m_err, "vivivi-host: %s: the editor starts fresh\n", what.c_str());
    return Restored::kNotKept;
  }
  std::string error;
  const std::string aside = SetSessionAside(m_path, foreign ? "foreign" : "damaged", &error);
  if (aside.empty()) {
    Tell(what + ", and " + error + ": this run keeps no session", "Session file damaged",
         "This run keeps no session");
    return Restored::kNotKept;
  }
  Tell(what + ": set aside as " + aside + "; the editor starts fresh",
       foreign ? "Foreign session set aside" : "Damaged session set aside", FileName(aside));
  return Restored::kSetAside;
}

bool KeptSession::WriteIfChanged(std::string* error) {
  std::vector<uint8_t> state;
  if (!m_unit->TakeState(&state, error)) return false;
  if (state == m_written) return true;
  if (!WriteFileWhole(m_path, state, error)) return false;
  m_written.swap(state);
  return true;
}

void KeptSession::WriterLoop() {
  std::string reported;
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_changed.wait_for(lock, std::chrono::seconds(kWriteEverySeconds), [this] { return m_endAsked; });
    const bool last = m_endAsked;
    lock.unlock();
    std::string error;
    // The same fault is said once, not every round.
    if (!WriteIfChanged(&error) && error != reported)
      fprintf(m_err, "vivivi-host: the session was not written: %s\n", error.c_str());
    reported = error;
    lock.lock();
    if (last) {
      m_ended = true;
      m_lastWritten = error.empty();
      m_changed.notify_all();
      return;
    }
  }
}

bool KeptSession::EndWriting(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_endAsked = true;
  m_changed.notify_all();
  return m_changed.wait_until(lock, deadline, [this] { return m_ended; }) && m_lastWritten;
}

void KeptSession::WriteBeforeSignalEnd(int signal, std::chrono::steady_clock::time_point deadline) {
  if (!m_writer.joinable()) return;
  // The unit's lock may be held long (a dialog of the editor's open): the
  // write is not waited for past the deadline.
  if (EndWriting(deadline)) {
    fprintf(m_out, "session saved to %s on %s\n", m_path.c_str(), strsignal(signal));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_savedSaid = true;
  } else {
    fprintf(m_err, "vivivi-host: on %s the session could not be written; %s holds it as last written\n",
            strsignal(signal), m_path.c_str());
  }
  fflush(m_out);
  fflush(m_err);
}

void KeptSession::Finish(int signal) {
  if (!m_writer.joinable()) return;
  // The end was asked for with no limit: the main thread holds no lock of
  // the unit's now.
  const bool written = EndWriting(std::chrono::steady_clock::now() + std::chrono::hours(24));
  m_writer.join();
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!written || m_savedSaid) return;
  // The run may have come to its end before the signal's own write began.
  if (signal)
    fprintf(m_out, "session saved to %s on %s\n", m_path.c_str(), strsignal(signal));
  else
    fprintf(m_out, "session saved to %s\n", m_path.c_str());
}

std::string KeptSession::WrittenAt(time_t written, time_t now) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  tm at{}, today{};
  if (!localtime_r(&written, &at) || !localtime_r(&now, &today)) return "?";
  char text[64];
  if (at.tm_year == today.tm_year && at.tm_yday == today.tm_yday)
    snprintf(text, sizeof text, "%02d:%02d", at.tm_hour, at.tm_min);
  else if (at.tm_year == today.tm_year)
    snprintf(text, sizeof text, "%d %s %02d:%02d", at.tm_mday, kMonths[at.tm_mon], at.tm_hour, at.tm_min);
  else
    snprintf(text, sizeof text, "%d %s %d %02d:%02d", at.tm_mday, kMonths[at.tm_mon], at.tm_year + 1900,
             at.tm_hour, at.tm_min);
  return text;
}
