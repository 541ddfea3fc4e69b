// The file in which the host keeps a plug-in's session from one run to the
// next: where it lies, the lock that gives it to one host at a time, writing
// it (and a saved state) whole or not at all, and setting a bad one aside
// under a name that says why.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// $XDG_STATE_HOME/vivivi-host when $XDG_STATE_HOME is an absolute path, else
// ~/.local/state/vivivi-host.
std::string SessionFolder();

// The session file in folder of the plug-in in the bundle folder bundle:
// "<bundle's name without .bundle>.session" (VivivI.session).
std::string SessionPath(const std::string& folder, const std::string& bundle);

// The session's lock: a file beside it ("<path>.lock") that one process at a
// time holds while it keeps the session, naming that process. A process
// that ends, even killed, lets it go. A link, or anything but a file of that
// one name, standing there is refused, never written through.
class SessionLock {
 public:
  SessionLock() = default;
  ~SessionLock();
  SessionLock(const SessionLock&) = delete;
  SessionLock& operator=(const SessionLock&) = delete;

  enum Outcome { kTaken, kHeldElsewhere, kFailed };
  // Takes the lock of the session at path, making the folder when it is
  // missing. kHeldElsewhere names the process that holds it in *why;
  // kFailed tells why the lock could not be made, or why the session could
  // not be written (a folder that cannot be written).
  Outcome Take(const std::string& path, std::string* why);
  // Lets it go: a run that keeps no session holds none.
  void Release();

 private:
  int m_fd = -1;
};

// Writes bytes to path whole (KIT/wholefile.h), a new file for the user
// alone: a failed or killed write leaves the file as it was.
bool WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

// Removes the temporaries that killed writes of the session at path left
// beside it, but one a running write holds; told(temporary, removed) hears
// of each one removed or left for a fault. For the run that holds the
// session's lock: no other host writes it then.
void RemoveStaleSessionTemporaries(const std::string& path,
                                   const std::function<void(const std::string&, bool)>& told);

// Moves the file at path beside itself, to "<path>.<why>-<date>-<time>"
// ("-2", "-3" ... behind it when that name is taken): never over another
// file, and nothing is deleted. The new path, or "" with a message.
std::string SetSessionAside(const std::string& path, const std::string& why, std::string* error);
