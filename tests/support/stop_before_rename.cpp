// Preloaded into a program under test (LD_PRELOAD), it holds the program
// between a whole-file write and the rename that puts the file in place, so
// that a test can kill it there: when a file is renamed to a name (the last
// part of the new path) equal to $STOP_BEFORE_RENAME_OF, a marker file
// $STOP_BEFORE_RENAME_MARKER is written (whole: through a name of its own,
// renamed) and the thread waits for ever. The marker's first line is the
// path of the file renamed, its second "synced" when that file was synced
// (fsync or fdatasync) before the rename, else "not synced".
// With $INTERRUPT_WRITES_OF set to a name, every other write to a file
// whose name holds that name (its temporaries) fails as a signal would
// interrupt it (EINTR), the first one included.
// Every other rename and write runs as it would.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Rename = int (*)(const char*, const char*);
using Write = ssize_t (*)(int, const void*, size_t);
using Sync = int (*)(int);

Rename RealRename() {
  static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
  return real;
}
Write RealWrite() {
  static const Write real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
  return real;
}
Sync RealSync(bool dataOnly) {
  static const Sync sync = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, "fsync"));
  static const Sync dataSync = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, "fdatasync"));
  return dataOnly ? dataSync : sync;
}

// The files synced so far, by device and inode.
struct Synced {
  dev_t device;
  ino_t inode;
};
Synced g_synced[64];
std::atomic<unsigned> g_syncedCount{0};

void NoteSynced(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return;
  const unsigned at = g_syncedCount.fetch_add(1);
  if (at < sizeof g_synced / sizeof g_synced[0]) g_synced[at] = {info.st_dev, info.st_ino};
}

bool WasSynced(const char* path) {
  struct stat info {};
  if (stat(path, &info) != 0) return false;
  const unsigned count = g_syncedCount.load();
  for (unsigned i = 0; i < count && i < sizeof g_synced / sizeof g_synced[0]; ++i)
    if (g_synced[i].device == info.st_dev && g_synced[i].inode == info.st_ino) return true;
  return false;
}

void StopWhenNamed(const char* from, const char* to) {
  const char* name = getenv("STOP_BEFORE_RENAME_OF");
  const char* marker = getenv("STOP_BEFORE_RENAME_MARKER");
  if (!name || !marker || !from || !to) return;
  const char* slash = strrchr(to, '/');
  if (strcmp(slash ? slash + 1 : to, name) != 0) return;
  const std::string text = std::string(from) + "\n" + (WasSynced(from) ? "synced" : "not synced") + "\n";
  const std::string part = std::string(marker) + ".part";
  const int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const bool written = RealWrite()(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  if (!written || RealRename()(part.c_str(), marker) != 0) return;
  for (;;) pause();
}

// Whether this write to fd is one to interrupt.
bool Interrupted(int fd) {
  static std::atomic<unsigned> calls{0};
  const char* name = getenv("INTERRUPT_WRITES_OF");
  if (!name || !*name) return false;
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[PATH_MAX];
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = '\0';
  const char* slash = strrchr(path, '/');
  if (!strstr(slash ? slash + 1 : path, name)) return false;
  return calls.fetch_add(1) % 2 == 0;
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
  StopWhenNamed(from, to);
  return RealRename()(from, to);
}

extern "C" ssize_t write(int fd, const void* bytes, size_t size) {
  if (Interrupted(fd)) {
    errno = EINTR;
    return -1;
  }
  return RealWrite()(fd, bytes, size);
}

extern "C" int fsync(int fd) {
  const int result = RealSync(false)(fd);
  if (result == 0) NoteSynced(fd);
  return result;
}

extern "C" int fdatasync(int fd) {
  const int result = RealSync(true)(fd);
  if (result == 0) NoteSynced(fd);
  return result;
}
