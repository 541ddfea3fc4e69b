// The settings file's reader: any bytes read as the file give the colour,
// size and first-run lines as one of their words or empty, and spare lines
// of plain text (UTF-8 of characters without control characters but the
// tab, as the C library decodes it) within their limit. Every line kept is
// the file's line as it stands, less its blanks at the end, and what the
// editor writes back from them reads back the same with nothing dropped.
#include <sys/mman.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "src/SettingsFile.h"

namespace {

SettingsFileLines Read(const std::string& bytes) {
  const int fd = memfd_create("settings", 0);
  if (fd < 0) abort();
  if (!bytes.empty() && write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) abort();
  if (lseek(fd, 0, SEEK_SET) != 0) abort();
  SettingsFileLines read = ReadSettingsFileLines(fd);
  close(fd);
  return read;
}

// Each character the C library decodes from the line in its UTF-8 locale is
// one: no byte left over, nothing past U+10FFFF, and no control character
// (C0 but the tab, DEL, C1).
bool DecodesToText(const std::string& line) {
  static const bool kLocale = setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  if (!kLocale) abort();
  mbstate_t state{};
  for (size_t at = 0; at < line.size();) {
    wchar_t c = 0;
    const size_t used = mbrtowc(&c, line.data() + at, line.size() - at, &state);
    if (used == 0 || used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2)) return false;
    const uint32_t code = static_cast<uint32_t>(c);
    if (code > 0x10FFFF || (code < 0x20 && code != '\t') || (code >= 0x7F && code <= 0x9F)) return false;
    at += used;
  }
  return true;
}

// The file's lines (split at line feeds), each less its blanks at the end.
std::vector<std::string> LinesOf(const std::string& bytes) {
  std::vector<std::string> lines(1);
  for (char c : bytes) {
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back().push_back(c);
  }
  for (std::string& line : lines)
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
      line.pop_back();
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const SettingsFileLines read = Read(bytes);
  const std::vector<std::string> file = LinesOf(bytes);
  static const std::vector<std::string> kWords[3] = {
      {"normal", "black"}, {"small", "normal", "large"}, {"no", "yes"}};
  for (size_t i = 0; i < read.lines.size(); ++i) {
    const std::string& line = read.lines[i];
    if (line.empty()) continue;
    if (i >= file.size() || line != file[i]) abort();
    if (i < 3) {
      bool word = false;
      for (const std::string& w : kWords[i]) word = word || line == w;
      if (!word) abort();
    } else if (line.size() > kSettingsSpareLineLimit || !DecodesToText(line)) {
      abort();
    }
  }
  // The rewrite: the five lines joined by line feeds.
  std::string rewritten;
  for (size_t i = 0; i < read.lines.size(); ++i) rewritten += (i ? "\n" : "") + read.lines[i];
  const SettingsFileLines again = Read(rewritten);
  if (again.lines != read.lines || !again.dropped.empty() || !again.error.empty()) abort();
  return 0;
}
