/*
 * Records what a bank file held (size, change time and SHA-1 digest) and later tells whether the
 * file at a path still holds it. Of builds the record from bytes in memory; CompareBankFile checks
 * the size from fstat first, and only when it matches reads the file and digests it with Of.
 */
#include "src/BankFileState.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "KIT/regularfile.h"
#include "src/sha1.h"

BankFileState BankFileState::Of(const void* bytes, size_t size, const timespec& modified) {
  BankFileState state;
  state.known = true;
  state.size = static_cast<int64_t>(size);
  state.modified = modified;
  sha1::calc(bytes, size > INT_MAX ? 0 : static_cast<int>(size), state.digest.data());
  return state;
}

BankFileChange CompareBankFile(const BankFileState& known, const std::string& path) {
  const int fd = KIT_OpenRegularFile(path.c_str(), O_RDONLY);
  // A path with nothing at it reads as kGone; any other failure to open reads as kUnreadable.
  if (fd < 0) return errno == ENOENT ? BankFileChange::kGone : BankFileChange::kUnreadable;
  struct stat info {};
  BankFileChange change = BankFileChange::kUnreadable;
  if (::fstat(fd, &info) == 0) {
    // A record with no file read, or a size that differs, is kChanged without reading a byte.
    if (!known.known || static_cast<int64_t>(info.st_size) != known.size) {
      change = BankFileChange::kChanged;
    } else {
      // One byte more than known's size: a file that grew since its status
      // was taken reads as changed.
      std::vector<unsigned char> bytes(static_cast<size_t>(known.size) + 1);
      size_t filled = 0;
      bool failed = false;
      while (filled < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        // A read broken by a signal is retried rather than counted as a failure.
        if (got < 0 && errno == EINTR) continue;
        // Zero means end of file and ends the loop; a negative count leaves the result
        // kUnreadable.
        if (got <= 0) {
          failed = got < 0;
          break;
        }
        filled += static_cast<size_t>(got);
      }
      if (!failed) {
        const BankFileState now = BankFileState::Of(bytes.data(), filled, info.st_mtim);
        // Known size 100: the buffer holds 101, so a file grown to 101 bytes gives filled 101 and
        // kChanged.
        change = now.size == known.size && now.digest == known.digest ? BankFileChange::kUnchanged
                                                                      : BankFileChange::kChanged;
      }
    }
  }
  ::close(fd);
  return change;
}
