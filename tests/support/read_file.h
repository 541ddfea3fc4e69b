// The whole contents of a file as text (empty when it cannot be read), and
// what a name holds.
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What a name holds, a link not followed: "link", "folder", "special" (a
// FIFO, a device: never opened), "nothing", or "file: " and its contents.
inline std::string EntryAt(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return "nothing";
  if (S_ISLNK(st.st_mode)) return "link";
  if (S_ISDIR(st.st_mode)) return "folder";
  if (!S_ISREG(st.st_mode)) return "special";
  return "file: " + ReadWholeFile(path);
}
