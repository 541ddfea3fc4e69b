#include "host/session_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

std::string HomeFolder() {
  const char* home = getenv("HOME");
  if (home && *home) return home;
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

// Makes the folder and the ones above it that are missing.
bool MakeFolders(const std::string& folder, std::string* error) {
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
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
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
  name = name.substr(name.rfind('/') + 1);
  const std::string extension = ".bundle";
  if (name.size() > extension.size() &&
      name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
    name.resize(name.size() - extension.size());
  if (name.empty() || name[0] == '.') name = "plug-in" + name;
  return folder + "/" + name + ".session";
}

SessionLock::~SessionLock() {
  if (m_fd >= 0) close(m_fd);
}

SessionLock::Outcome SessionLock::Take(const std::string& path, std::string* why) {
  if (!MakeFolders(FolderOf(path), why)) return kFailed;
  const std::string lockPath = path + ".lock";
  const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    *why = "cannot open \"" + lockPath + "\": " + strerror(errno);
    return kFailed;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    char holder[32] = {0};
    const ssize_t got = pread(fd, holder, sizeof holder - 1, 0);
    close(fd);
    if (error != EWOULDBLOCK) {
      *why = "cannot lock \"" + lockPath + "\": " + strerror(error);
      return kFailed;
    }
    const long pid = got > 0 ? strtol(holder, nullptr, 10) : 0;
    *why = pid > 0 ? "process " + std::to_string(pid) : "another process";
    return kHeldElsewhere;
  }
  const std::string self = std::to_string(static_cast<long>(getpid())) + "\n";
  if (ftruncate(fd, 0) != 0 || pwrite(fd, self.data(), self.size(), 0) != static_cast<ssize_t>(self.size())) {
    // The lock holds without the name in it.
  }
  m_fd = fd;
  return kTaken;
}

bool WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  const std::string folder = FolderOf(path);
  std::string temporary = path + ".XXXXXX";
  const int fd = mkostemp(&temporary[0], O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot write in \"" + folder + "\": " + strerror(errno);
    return false;
  }
  bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
  int failure = errno;
  if (close(fd) != 0 && ok) ok = false, failure = errno;
  if (ok && rename(temporary.c_str(), path.c_str()) != 0) ok = false, failure = errno;
  if (!ok) {
    unlink(temporary.c_str());
    *error = "cannot write \"" + path + "\": " + strerror(failure);
    return false;
  }
  // The rename itself lasts only once the folder is on disk.
  const int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    fsync(directory);
    close(directory);
  }
  return true;
}

std::string SetSessionAside(const std::string& path, const std::string& why, std::string* error) {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char stamp[32] = {0};
  strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = path + "." + why + "-" + stamp;
  for (int n = 1; n < 1000; ++n) {
    const std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
    if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) break;
    // A file system without that rename: a second name, never made over an
    // existing one, then the first goes.
    if (link(path.c_str(), aside.c_str()) == 0) {
      unlink(path.c_str());
      return aside;
    }
    if (errno != EEXIST) break;
  }
  *error = "cannot set \"" + path + "\" aside: " + strerror(errno);
  return "";
}
