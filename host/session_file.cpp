/*
 * Keeps each plug-in's session under a per-user state folder, guarded by a lock file beside it.
 * SessionFolder and SessionPath derive the file's path from the environment and the bundle's name.
 * SessionLock::Take makes the missing folders, opens "<path>.lock", holds an exclusive flock on it
 * and writes the process ID into it; the descriptor stays open until Release or destruction. The
 * other functions write a file whole with mode 0600, remove leftover temporaries of the session,
 * and rename a session aside under a unique stamped name.
 */
#include "host/session_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "KIT/regularfile.h"
#include "KIT/wholefile.h"

namespace {

std::string HomeFolder() {
  // HOME wins when it is set and not empty; otherwise the password entry's folder is used, and if
  // there is none the result is empty text.
  const char* home = getenv("HOME");
  if (home && *home) return home;
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

// Makes the folder and the ones above it that are missing.
bool MakeFolders(const std::string& folder, std::string* error) {
  // Each prefix that ends just before a slash is made, then the whole path, so "/a/b" makes "/a"
  // and then "/a/b". A folder that already exists is passed over, and new folders get mode 0700.
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at < folder.size() && folder[at] != '/') continue;
    const std::string part = folder.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = "cannot make the folder \"" + part + "\": " + strerror(errno);
      return false;
    }
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // "x" gives ".", "/x" gives "/" and "/a/b" gives "/a".
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string SessionFolder() {
  const char* state = getenv("XDG_STATE_HOME");
  // A relative $XDG_STATE_HOME is invalid and ignored.
  const std::string base = state && *state == '/' ? std::string(state) : HomeFolder() + "/.local/state";
  return base + "/vivivi-host";
}

std::string SessionPath(const std::string& folder, const std::string& bundle) {
  std::string name = bundle;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  // With no slash, rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
  name = name.substr(name.rfind('/') + 1);
  const std::string extension = ".bundle";
  if (name.size() > extension.size() &&
      name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
    name.resize(name.size() - extension.size());
  // For example "/p/Synth.bundle/" becomes "Synth". ".bundle" is not longer than the extension, so
  // it stays ".bundle" and becomes "plug-in.bundle".
  if (name.empty() || name[0] == '.') name = "plug-in" + name;
  return folder + "/" + name + ".session";
}

SessionLock::~SessionLock() { Release(); }

SessionLock::Outcome SessionLock::Take(const std::string& path, std::string* why) {
  // Releasing first means a second Take never leaves an earlier descriptor, and its lock, open.
  Release();
  const std::string folder = FolderOf(path);
  if (!MakeFolders(folder, why)) return kFailed;
  // A session that cannot be written is not kept, and its lock not taken.
  if (access(folder.c_str(), W_OK) != 0) {
    *why = "cannot write in the folder \"" + folder + "\": " + strerror(errno);
    return kFailed;
  }
  const std::string lockPath = path + ".lock";
  // Never through a link, and never anything but a file of its own: the
  // lock is written to, and that must not reach another file.
  const int fd = KIT_OpenRegularFile(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
  struct stat opened {};
  // A link count other than 1 means the file has other names, so writes through this lock would
  // reach them too.
  if (fd < 0 || fstat(fd, &opened) != 0 || opened.st_nlink != 1) {
    const int error = errno;
    if (fd >= 0) close(fd);
    *why = "\"" + lockPath + "\" " +
           (fd >= 0           ? std::string("is a file of other names too, not a lock of its own")
            : error == ELOOP  ? std::string("is a link, not a lock file")
            : error == EISDIR ? std::string("is a folder, not a lock file")
            : error == ENXIO  ? std::string("is not a lock file")
                              : std::string("cannot be opened: ") + strerror(error));
    return kFailed;
  }
  // Non-blocking: a lock held by another process fails with EWOULDBLOCK at once instead of
  // waiting.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    char holder[32] = {0};
    const ssize_t got = pread(fd, holder, sizeof holder - 1, 0);
    close(fd);
    if (error != EWOULDBLOCK) {
      *why = "cannot lock \"" + lockPath + "\": " + strerror(error);
      return kFailed;
    }
    // The holder's text is read as a decimal process ID; an empty file or unreadable text reports
    // "another process".
    const long pid = got > 0 ? strtol(holder, nullptr, 10) : 0;
    *why = pid > 0 ? "process " + std::to_string(pid) : "another process";
    return kHeldElsewhere;
  }
  const std::string self = std::to_string(static_cast<long>(getpid())) + "\n";
  // The file is truncated before writing, so a longer ID left by an earlier holder cannot trail
  // the new one.
  if (ftruncate(fd, 0) != 0 || pwrite(fd, self.data(), self.size(), 0) != static_cast<ssize_t>(self.size())) {
    // The lock holds without the name in it.
  }
  // The flock lasts only while this descriptor stays open; Release closes it and so frees the
  // lock.
  m_fd = fd;
  return kTaken;
}

void SessionLock::Release() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
}

bool WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  KIT_WholeFileWrite how;
  how.newFileMode = 0600;  // the user's alone, as the folder
  std::string reason;
  if (KIT_WriteFileWhole(path, bytes.data(), bytes.size(), how, &reason)) return true;
  *error = "cannot write \"" + path + "\": " + reason;
  return false;
}

void RemoveStaleSessionTemporaries(const std::string& path,
                                   const std::function<void(const std::string&, bool)>& told) {
  const std::string folder = FolderOf(path);
  const std::string name = path.substr(path.rfind('/') + 1);
  // Ours: the temporaries of whole-file writes of the session, and those
  // earlier runs made as "<name>." + six letters or digits.
  const auto ours = [&name](const std::string& entry) {
    std::string of;
    if (KIT_IsWholeFileTemporary(entry, &of)) return of == name;
    // A name of "x.session" matches "x.session.ab12CD": the name, a dot and exactly six letters or
    // digits.
    if (entry.size() != name.size() + 7 || entry.compare(0, name.size() + 1, name + ".") != 0) return false;
    for (size_t at = name.size() + 1; at < entry.size(); ++at)
      if (!isalnum(static_cast<unsigned char>(entry[at]))) return false;
    return true;
  };
  KIT_RemoveStaleTemporaries(folder, ours, [&told](const std::string& temporary, KIT_StaleTemporary outcome) {
    // Only removals and failures reach told, which may be empty.
    if (told && (outcome == KIT_StaleTemporary::kRemoved || outcome == KIT_StaleTemporary::kFailed))
      told(temporary, outcome == KIT_StaleTemporary::kRemoved);
  });
}

std::string SetSessionAside(const std::string& path, const std::string& why, std::string* error) {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char stamp[32] = {0};
  strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  // The aside name is "<path>.<why>-<stamp>"; further tries append "-2" and so on, up to 999.
  const std::string base = path + "." + why + "-" + stamp;
  for (int n = 1; n < 1000; ++n) {
    const std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
    // RENAME_NOREPLACE never overwrites, so an existing name fails with EEXIST and the next suffix
    // is tried.
    if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
    if (errno == EEXIST) continue;
    // Only a file system that lacks that rename goes on to the link route; any other error stops
    // the search.
    if (errno != EINVAL && errno != ENOSYS) break;
    // A file system without that rename: a second name, never made over an
    // existing one, then the first goes.
    if (link(path.c_str(), aside.c_str()) == 0) {
      unlink(path.c_str());
      return aside;
    }
    // Only a taken name leads to another try; any other link error stops the search.
    if (errno != EEXIST) break;
  }
  *error = "cannot set \"" + path + "\" aside: " + strerror(errno);
  return "";
}
