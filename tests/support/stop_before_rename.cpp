// Preloaded into a program under test (LD_PRELOAD), it holds the program
// between a whole-file write and the rename that puts the file in place, so
// that a test can kill it there: when a file is renamed to a name (the last
// part of the new path) equal to $STOP_BEFORE_RENAME_OF, the path of the
// file renamed is written to the file $STOP_BEFORE_RENAME_MARKER (whole:
// through a name of its own, renamed) and the thread waits for ever.
// Every other rename runs as it would.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Rename = int (*)(const char*, const char*);

Rename RealRename() {
  static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
  return real;
}

void StopWhenNamed(const char* from, const char* to) {
  const char* name = getenv("STOP_BEFORE_RENAME_OF");
  const char* marker = getenv("STOP_BEFORE_RENAME_MARKER");
  if (!name || !marker || !from || !to) return;
  const char* slash = strrchr(to, '/');
  if (strcmp(slash ? slash + 1 : to, name) != 0) return;
  const std::string part = std::string(marker) + ".part";
  const int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const size_t length = strlen(from);
  const bool written = write(fd, from, length) == static_cast<ssize_t>(length);
  close(fd);
  if (!written || RealRename()(part.c_str(), marker) != 0) return;
  for (;;) pause();
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
  StopWhenNamed(from, to);
  return RealRename()(from, to);
}
