// The file in which the host keeps a plug-in's session from one run to the
// next: where it lies, the lock that gives it to one host at a time, writing
// it (and a saved state) whole or not at all, and setting a bad one aside
// under a name that says why.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// $XDG_STATE_HOME/vivivi-host when $XDG_STATE_HOME is an absolute path, else
// ~/.local/state/vivivi-host.
std::string SessionFolder();

// The session file in folder of the plug-in in the bundle folder bundle:
// "<bundle's name without .bundle>.session" (VivivI.session).
std::string SessionPath(const std::string& folder, const std::string& bundle);

// The session's lock: a file beside it ("<path>.lock") that one process at a
// time holds while it lives, naming that process. A process that ends, even
// killed, lets it go.
class SessionLock {
 public:
  SessionLock() = default;
  ~SessionLock();
  SessionLock(const SessionLock&) = delete;
  SessionLock& operator=(const SessionLock&) = delete;

  enum Outcome { kTaken, kHeldElsewhere, kFailed };
  // Takes the lock of the session at path, making the folder when it is
  // missing. kHeldElsewhere names the process that holds it in *why;
  // kFailed tells why the lock could not be made.
  Outcome Take(const std::string& path, std::string* why);

 private:
  int m_fd = -1;
};

// Writes bytes to path through a temporary file of its folder, synced and
// renamed over it: a failed or killed write leaves the file as it was.
bool WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

// Moves the file at path beside itself, to "<path>.<why>-<date>-<time>"
// ("-2", "-3" ... behind it when that name is taken): never over another
// file, and nothing is deleted. The new path, or "" with a message.
std::string SetSessionAside(const std::string& path, const std::string& why, std::string* error);
