// What a bank file held when the library read or wrote it: its size, the
// time of its last change and a digest of its bytes. Compared with the file
// as it is now, it tells a file that another program changed since (another
// editor's save, a copy from a file manager) from one that was only touched
// or copied over with the same bytes: the digest sees a change of the same
// size made within the same second.
#pragma once

#include <time.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

struct BankFileState {
  // The state of size bytes at bytes, of a file last changed at modified.
  static BankFileState Of(const void* bytes, size_t size, const timespec& modified);

  bool known = false;  // false: no file was read (a bank kept after its file went)
  int64_t size = 0;
  timespec modified{};
  std::array<unsigned char, 20> digest{};
};

enum class BankFileChange {
  kUnchanged,   // the same bytes (its time alone may differ)
  kChanged,     // other bytes, or a file where none was read
  kGone,        // nothing at the path
  kUnreadable,  // it cannot be read (not a regular file, no right to): nothing can be told
};

// Compares the file at path with what known says it held. The file is opened
// without waiting on it and read only when its size is known's.
BankFileChange CompareBankFile(const BankFileState& known, const std::string& path);
