// The Varno's MIDI implementation chart (docs/midi-implementation.md) read at
// test time, for the tests that check a table against it: the cells of a
// section's table, and the numbers, ranges and value lists its cells give.
#pragma once

#include <string>
#include <vector>

namespace chart_document {

// The cells of the data rows of the tables in the section of the chart at
// path whose heading starts with heading (as "## 4."): not the header rows
// nor the rules under them. Cells lose their blanks and backquotes at both
// ends. Empty when the file or the section is missing.
std::vector<std::vector<std::string>> tableRows(const std::string& path, const std::string& heading);

// The number a cell starts with, or -1 ("—", text).
int leadingNumber(const std::string& cell);

// The range "lo..hi" of a cell.
void readRange(const std::string& cell, int& minimum, int& maximum);

// The value list a cell names (list "name"), or "" when it names none.
std::string listName(const std::string& cell);

}  // namespace chart_document
