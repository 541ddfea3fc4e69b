#include "KIT/wholefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

namespace {

const char kMarker[] = ".saving-";
constexpr size_t kMarkerLength = sizeof kMarker - 1;

std::string Failure(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

// The file a write to path lands in when links are followed: path itself,
// or the final target of the links it names. A link that names no file yet
// leads to the file it would name.
bool FinalTarget(const std::string& path, std::string* target, std::string* reason) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      *target = current;
      return true;
    }
    std::vector<char> link(static_cast<size_t>(PATH_MAX) + 1);
    const ssize_t n = ::readlink(current.c_str(), link.data(), link.size() - 1);
    if (n <= 0) {
      *reason = Failure("cannot read the link", errno);
      return false;
    }
    const std::string next(link.data(), static_cast<size_t>(n));
    const size_t separator = current.find_last_of('/');
    current =
        next[0] == '/' || separator == std::string::npos ? next : current.substr(0, separator + 1) + next;
  }
  *reason = "too many levels of links";
  return false;
}

std::string RandomTemporaryName(const std::string& name) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::atomic<unsigned> counter{0};
  std::random_device device;
  std::mt19937 random(device() ^ (static_cast<unsigned>(getpid()) << 16) ^ counter.fetch_add(1));
  std::string suffix(kKIT_WholeFileSuffixLength, 'A');
  for (char& c : suffix) c = kLetters[random() % (sizeof kLetters - 1)];
  return "." + name + kMarker + suffix;
}

// Whether fd is still the entry named path (not removed or replaced since).
bool SameEntry(int fd, const std::string& path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

// Makes the temporary exclusively (O_EXCL never follows a link) and locks
// it for as long as the write runs. One removed as stale between its
// creation and the lock is made again.
int OpenLockedTemporary(const std::string& directory, const std::string& name, const KIT_WholeFileWrite& how,
                        std::string* temporary, std::string* reason) {
  const bool fixed = !how.fixedTemporary.empty();
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temporary = directory + (fixed ? how.fixedTemporary : RandomTemporaryName(name));
    const int fd = ::open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          static_cast<mode_t>(how.newFileMode));
    if (fd < 0) {
      const int error = errno;
      if (error == EEXIST && !fixed) continue;
      // The one name is taken: by a killed write's temporary, which goes,
      // or by a running write's, which stays.
      if (error == EEXIST) {
        const KIT_StaleTemporary stale = KIT_RemoveStaleTemporary(*temporary);
        if (stale == KIT_StaleTemporary::kRemoved || stale == KIT_StaleTemporary::kGone) continue;
      }
      *reason = Failure("cannot create a temporary file", error);
      return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && SameEntry(fd, *temporary)) return fd;
    ::close(fd);
  }
  *reason = "cannot create a temporary file";
  return -1;
}

// Writes all bytes to fd, on after an interrupted write. A file-size limit
// must fail the write, not end the program: SIGXFSZ is held back in this
// thread (the signal goes to the writing thread) and a signal the write
// raised is taken before the old mask comes back.
bool WriteAll(int fd, const uint8_t* bytes, size_t size, std::string* reason) {
  sigset_t fileSize, previous;
  sigemptyset(&fileSize);
  sigaddset(&fileSize, SIGXFSZ);
  pthread_sigmask(SIG_BLOCK, &fileSize, &previous);
  bool ok = true;
  bool tooLarge = false;
  for (size_t written = 0; ok && written < size;) {
    const ssize_t n = ::write(fd, bytes + written, size - written);
    if (n > 0) {
      written += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      ok = false;
      tooLarge = n < 0 && errno == EFBIG;
      *reason = n < 0 ? std::strerror(errno) : "nothing written";
    }
  }
  if (tooLarge && !sigismember(&previous, SIGXFSZ)) {
    const timespec now = {0, 0};
    while (sigtimedwait(&fileSize, nullptr, &now) == SIGXFSZ) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return ok;
}

// Puts the finished temporary in place under target, which must not exist:
// nothing that appears there meanwhile is ever replaced.
bool RenameWithoutReplacing(const std::string& temporary, const std::string& target, std::string* reason) {
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) {
    *reason = errno == EEXIST ? "a file of that name exists" : Failure("cannot name the file", errno);
    return false;
  }
  // A file system without that rename: a second name, which is never made
  // over an existing one, then the temporary name goes.
  if (::link(temporary.c_str(), target.c_str()) != 0) {
    *reason = errno == EEXIST ? "a file of that name exists" : Failure("cannot name the file", errno);
    return false;
  }
  ::unlink(temporary.c_str());
  return true;
}

}  // namespace

bool KIT_IsWholeFileTemporary(const std::string& name, std::string* target) {
  const size_t n = name.size();
  if (n < 2 + kMarkerLength + kKIT_WholeFileSuffixLength || name[0] != '.') return false;
  const size_t marker = n - kKIT_WholeFileSuffixLength - kMarkerLength;
  if (name.compare(marker, kMarkerLength, kMarker) != 0) return false;
  for (size_t i = n - kKIT_WholeFileSuffixLength; i < n; ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  if (target) *target = name.substr(1, marker - 1);
  return true;
}

KIT_StaleTemporary KIT_RemoveStaleTemporary(const std::string& path) {
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0)
    return errno == ENOENT ? KIT_StaleTemporary::kGone : KIT_StaleTemporary::kFailed;
  if (S_ISDIR(named.st_mode)) return KIT_StaleTemporary::kHeld;
  if (!S_ISREG(named.st_mode))
    return ::unlink(path.c_str()) == 0 || errno == ENOENT ? KIT_StaleTemporary::kRemoved
                                                          : KIT_StaleTemporary::kFailed;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? KIT_StaleTemporary::kGone : KIT_StaleTemporary::kFailed;
  KIT_StaleTemporary outcome = KIT_StaleTemporary::kHeld;
  // Locked, it stays locked until it is gone: no write takes it meanwhile.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && SameEntry(fd, path))
    outcome = ::unlink(path.c_str()) == 0 || errno == ENOENT ? KIT_StaleTemporary::kRemoved
                                                             : KIT_StaleTemporary::kFailed;
  ::close(fd);
  return outcome;
}

void KIT_RemoveStaleTemporaries(const std::string& folder,
                                const std::function<bool(const std::string&)>& isTemporary,
                                const std::function<void(const std::string&, KIT_StaleTemporary)>& told) {
  DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!listing) return;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(listing))
    if (isTemporary(entry->d_name)) names.push_back(entry->d_name);
  ::closedir(listing);
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  for (const std::string& name : names) {
    const KIT_StaleTemporary outcome = KIT_RemoveStaleTemporary(prefix + name);
    if (told) told(prefix + name, outcome);
  }
}

bool KIT_WriteFileWhole(const std::string& path, const void* bytes, size_t size,
                        const KIT_WholeFileWrite& how, std::string* reason) {
  std::string ignored;
  if (!reason) reason = &ignored;
  if (path.empty() || (size > 0 && !bytes)) {
    *reason = "nothing to write";
    return false;
  }
  std::string target = path;
  struct stat old {};
  bool exists = false;
  if (!how.replace) {
    if (::lstat(path.c_str(), &old) == 0) {
      *reason = "a file of that name exists";  // a link to nothing included
      return false;
    }
  } else if (how.followLinks) {
    if (!FinalTarget(path, &target, reason)) return false;
    exists = ::stat(target.c_str(), &old) == 0;
  } else {
    // A link gives way to the file, as a new one.
    exists = ::lstat(target.c_str(), &old) == 0 && !S_ISLNK(old.st_mode);
  }
  if (exists) {
    if (!S_ISREG(old.st_mode)) {
      *reason = "not a file";
      return false;
    }
    // No write bit for anyone marks a file kept read-only, even for the
    // superuser, who would pass the access test.
    if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0) {
      *reason = "the file is read-only";
      return false;
    }
  }
  const size_t separator = target.find_last_of('/');
  const std::string directory =
      separator == std::string::npos ? std::string() : target.substr(0, separator + 1);
  const std::string name = separator == std::string::npos ? target : target.substr(separator + 1);

  // Killed writes' temporaries of this target go first.
  if (how.fixedTemporary.empty())
    KIT_RemoveStaleTemporaries(directory, [&name](const std::string& entry) {
      std::string of;
      return KIT_IsWholeFileTemporary(entry, &of) && of == name;
    });
  std::string temporary;
  const int fd = OpenLockedTemporary(directory, name, how, &temporary, reason);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, static_cast<const uint8_t*>(bytes), size, reason);
  if (ok && exists) {
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Not allowed to give it away: it stays ours.
      }
    }
    ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    if (!ok) *reason = Failure("cannot keep the permissions", errno);
  }
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    *reason = Failure("cannot sync", errno);
  }
  if (ok && how.replace && ::rename(temporary.c_str(), target.c_str()) != 0) {
    ok = false;
    *reason = Failure("cannot replace the file", errno);
  }
  if (ok && !how.replace) ok = RenameWithoutReplacing(temporary, target, reason);
  if (!ok) ::unlink(temporary.c_str());
  // Closing drops the lock: only after the temporary is gone or renamed.
  ::close(fd);
  if (ok) {
    // The rename itself lasts only once the folder is on disk.
    const int folder =
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      ::fsync(folder);
      ::close(folder);
    }
  }
  return ok;
}
