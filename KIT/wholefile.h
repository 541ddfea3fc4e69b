// Writing a file whole or not at all. The bytes go to a temporary file in
// the target's folder (written on when a signal interrupts it), synced and
// renamed over the target, then the folder is synced: a failed, killed or
// cut-off write leaves the old file as it was. The new file keeps the old
// one's permission bits and, where allowed, its owner. A temporary is
// locked for as long as its write runs, so that removing the temporaries
// of killed writes never takes one a running write holds.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

struct KIT_WholeFileWrite {
  // Over what is there, or only where nothing is: a name taken before or
  // during the write (a link to nothing included) fails it with "a file of
  // that name exists".
  bool replace = true;
  // A target that is a link is written at the link's final target (the
  // link stays); else the link itself gives way to the file.
  bool followLinks = false;
  // The permission bits of a file that is new (the umask applies).
  unsigned newFileMode = 0666;
  // The temporary's name in the folder: empty for KIT_WholeFileTemporaryName's
  // form, a new one for each write; else this one name, which a second
  // write at the same time cannot have.
  std::string fixedTemporary;
};

// Writes size bytes to path as how says. A target that is not a regular
// file, or that nobody may write (no write bit at all, or no right to),
// is refused untouched. Temporaries of the target that killed writes left
// are removed first. False with the reason when the old file stays.
bool KIT_WriteFileWhole(const std::string& path, const void* bytes, size_t size,
                        const KIT_WholeFileWrite& how, std::string* reason);

// The form of the temporaries: "." + the target's name + ".saving-" + six
// letters or digits.
constexpr size_t kKIT_WholeFileSuffixLength = 6;
// Whether name has that form; the target's name in *target when given.
bool KIT_IsWholeFileTemporary(const std::string& name, std::string* target = nullptr);

// What became of an entry taken for a killed write's temporary.
enum class KIT_StaleTemporary {
  kRemoved,
  kGone,    // nothing was there (any more)
  kHeld,    // a write holds it, or it is a folder: it stays
  kFailed,  // it could not be removed
};
// Removes the entry at path when no write holds it: a regular file nobody
// holds locked; any other entry but a folder (a link, a pipe) as a name,
// never opened through.
KIT_StaleTemporary KIT_RemoveStaleTemporary(const std::string& path);
// Removes the stale temporaries in folder (not below it) whose names
// isTemporary takes; told(path, outcome) hears of each one looked at.
void KIT_RemoveStaleTemporaries(const std::string& folder,
                                const std::function<bool(const std::string&)>& isTemporary,
                                const std::function<void(const std::string&, KIT_StaleTemporary)>& told = {});
