#include "src/SettingsFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kLines = 5;
// Bytes of a line kept while reading: enough to tell any valid line, and
// that a longer one is none.
constexpr size_t kKept = kSettingsSpareLineLimit + 1;
// Bytes of a dropped line shown in the log.
constexpr size_t kShown = 32;

const char* const kWhat[kLines] = {"colour scheme", "size", "first-run state", "spare line", "spare line"};

bool IsBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

std::string TrimEnd(std::string line) {
  size_t end = line.size();
  while (end > 0 && IsBlank(line[end - 1])) --end;
  line.erase(end);
  return line;
}

// Text as a user writes it in any language: UTF-8 in its shortest form, of
// characters only (no surrogate halves, nothing past U+10FFFF), and no
// control character but the tab (C0, DEL and C1 are none).
bool PlainText(const std::string& line) {
  for (size_t i = 0; i < line.size();) {
    const unsigned char lead = static_cast<unsigned char>(line[i]);
    if (lead < 0x80) {
      if ((lead < 0x20 && lead != '\t') || lead == 0x7F) return false;
      ++i;
      continue;
    }
    // The sequence's length, and the least code point it may carry.
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || i + length > line.size()) return false;
    uint32_t code = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(line[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    static const uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    if (code <= 0x9F) return false;  // C1
    i += length;
  }
  return true;
}

bool ValidLine(size_t index, const std::string& line) {
  static const std::vector<std::string> kValues[3] = {
      {"normal", "black"}, {"small", "normal", "large"}, {"no", "yes"}};
  if (line.empty()) return true;  // no setting given: the one in effect stays
  if (index < 3) return std::find(kValues[index].begin(), kValues[index].end(), line) != kValues[index].end();
  return line.size() <= kSettingsSpareLineLimit && PlainText(line);
}

// The start of a line for the log: printable bytes as they are, the others
// as \xNN, cut after kShown bytes.
std::string Shown(const std::string& line, uint64_t length) {
  std::string shown = "\"";
  for (size_t i = 0; i < std::min(line.size(), kShown); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
    }
  }
  shown += length > kShown ? "...\"" : "\"";
  if (length > kShown) shown += " (" + std::to_string(length) + " bytes)";
  return shown;
}

}  // namespace

SettingsFileLines ReadSettingsFileLines(int fd) {
  SettingsFileLines read;
  std::array<uint64_t, kLines> length{};  // each line's whole length
  std::array<bool, kLines> overlong{};    // more than blanks past what is kept
  size_t line = 0;
  uint64_t linesBeyond = 0, bytesBeyond = 0;
  bool beyondLineHolds = false;  // the line beyond the fifth being read holds more than blanks
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) read.error = std::strerror(errno);
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      const char c = buffer[i];
      if (!IsBlank(c)) read.empty = false;
      if (line < kLines) {
        if (c == '\n') {
          ++line;
        } else {
          if (read.lines[line].size() < kKept)
            read.lines[line] += c;
          else if (!IsBlank(c))
            overlong[line] = true;
          ++length[line];
        }
      } else {
        ++bytesBeyond;
        if (c == '\n') {
          beyondLineHolds = false;
        } else if (!IsBlank(c) && !beyondLineHolds) {
          ++linesBeyond;
          beyondLineHolds = true;
        }
      }
    }
  }
  for (size_t i = 0; i < kLines; ++i) {
    std::string& held = read.lines[i];
    held = TrimEnd(held);
    if (!overlong[i] && ValidLine(i, held)) continue;
    read.dropped.push_back("line " + std::to_string(i + 1) + " " + Shown(held, length[i]) + " is no " +
                           kWhat[i]);
    held.clear();
  }
  if (linesBeyond > 0)
    read.dropped.push_back(std::to_string(linesBeyond) + (linesBeyond == 1 ? " line" : " lines") +
                           " beyond the fifth (" + std::to_string(bytesBeyond) + " bytes)");
  return read;
}
