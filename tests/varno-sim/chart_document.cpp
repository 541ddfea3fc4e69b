/*
 * Reads a Markdown chart file line by line and returns the table rows of one "## " section as
 * trimmed cells. It also parses single cells into a leading number, a lo..hi range or a quoted
 * list name. Only tableRows keeps state, the current section and whether the previous line was a
 * table line. The other helpers each work on one cell string alone.
 */
#include "tests/varno-sim/chart_document.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace chart_document {
namespace {

// Strips blanks and backquotes at both ends. A cell made only of these becomes empty.
std::string trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" `");
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" `");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::vector<std::vector<std::string>> tableRows(const std::string& path, const std::string& heading) {
  std::ifstream file(path);
  std::vector<std::vector<std::string>> rows;
  bool inSection = false;
  bool inTable = false;
  for (std::string line; std::getline(file, line);) {
    // Only a "## " line changes the section, so sub-headings and text stay inside it.
    if (line.rfind("## ", 0) == 0) inSection = line.rfind(heading, 0) == 0;
    const bool tableLine = line.rfind("|", 0) == 0;
    // The first "|" line after any other line is a header and is skipped.
    const bool header = tableLine && !inTable;
    inTable = tableLine;
    if (!inSection || !tableLine || header) continue;
    std::vector<std::string> cells;
    std::stringstream stream(line.substr(1));
    for (std::string cell; std::getline(stream, cell, '|');) cells.push_back(trim(cell));
    if (cells.empty() || cells[0].rfind("---", 0) == 0) continue;  // the rule under the header
    rows.push_back(cells);
  }
  return rows;
}

int leadingNumber(const std::string& cell) {
  // atoi reads just the leading digits, so "38 (fine)" gives 38.
  return cell.empty() || !std::isdigit(static_cast<unsigned char>(cell[0])) ? -1 : std::atoi(cell.c_str());
}

void readRange(const std::string& cell, int& minimum, int& maximum) {
  const size_t dots = cell.find("..");
  minimum = std::atoi(cell.substr(0, dots).c_str());
  // "0..127" gives 0 and 127. Without "..", maximum is −1.
  maximum = dots == std::string::npos ? -1 : std::atoi(cell.substr(dots + 2).c_str());
}

std::string listName(const std::string& cell) {
  const size_t list = cell.find("list \"");
  if (list == std::string::npos) return std::string();
  // 6 is the length of list followed by a space and a quote. An unclosed quote gives "".
  const size_t first = list + 6;
  const size_t end = cell.find('"', first);
  return end == std::string::npos ? std::string() : cell.substr(first, end - first);
}

}  // namespace chart_document
