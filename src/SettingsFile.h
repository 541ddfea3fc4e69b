// The settings file's five lines as read from an open file: the colour, the
// size, the first-run state and two spare lines. The whole file is read (a
// large one costs no memory: only what a line may hold is kept), and what is
// no setting is dropped and named, so that the next rewrite keeps only the
// user's valid settings and the log says what went.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

struct SettingsFileLines {
  // The lines, each without the blanks, tabs and carriage returns at its
  // end; a line dropped or not in the file is empty.
  std::array<std::string, 5> lines;
  // One text per thing dropped: "line 2 \"huge\" is no size", "...".
  std::vector<std::string> dropped;
  // Why the file could not be read to its end (empty: it was).
  std::string error;
  // The file holds nothing but blanks and line ends (or nothing at all).
  bool empty = true;
};

// What a spare line may hold: plain text (UTF-8 without control characters
// but the tab) of at most this many bytes.
constexpr size_t kSettingsSpareLineLimit = 256;

// Reads the file open on fd to its end.
SettingsFileLines ReadSettingsFileLines(int fd);
