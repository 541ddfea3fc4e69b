// The simulator's parameter table against the chart it was written from
// (docs/midi-implementation.md, read at test time): every row of the sound and
// global tables must agree field by field, so the two cannot drift apart; and
// every value list the chart shows a parameter through holds one text per
// value of the parameter's range. The shipped descriptions are checked
// against this same table (tests/resources/varno_chart.h).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/varno-sim/chart_document.h"
#include "tools/varno-sim/VarnoParameterTable.h"

namespace varno {
namespace {

using chart_document::leadingNumber;
using chart_document::readRange;

// Every lookup reads the chart at VARNO_CHART_PATH.
std::vector<std::vector<std::string>> tableRows(const std::string& heading) {
  return chart_document::tableRows(VARNO_CHART_PATH, heading);
}

TEST(VarnoSimChartTable, EverySoundParameterRowMatchesTheSimulatorTable) {
  const auto rows = tableRows("## 4.");
  // A missing file gives zero rows, so a count mismatch is reported as a missing chart or a
  // changed table.
  ASSERT_EQ(rows.size(), static_cast<size_t>(kSoundParameterCount)) << "chart not found or table changed";
  for (const auto& cells : rows) {
    // The seven columns are index, name, dump byte, range, initial, controller and address.
    ASSERT_GE(cells.size(), 7u);
    const int index = leadingNumber(cells[0]);
    const SoundParameter* parameter = soundParameter(index);
    ASSERT_NE(parameter, nullptr) << cells[0];
    const std::string where = "row " + cells[0] + " " + cells[1];
    EXPECT_EQ(cells[1], parameter->name) << where;
    EXPECT_EQ(leadingNumber(cells[2]), parameter->dumpByte) << where;
    // "value + 16" is tested before "clock code"; a dump cell naming neither is Plain.
    const Coding dumpCoding = cells[2].find("value + 16") != std::string::npos   ? Coding::PlusSixteen
                              : cells[2].find("clock code") != std::string::npos ? Coding::ClockCode
                                                                                 : Coding::Plain;
    // Parameters without a dump byte (dumpByte −1) have no dump coding to compare.
    if (parameter->dumpByte >= 0) {
      EXPECT_EQ(dumpCoding, parameter->coding) << where;
    }
    int minimum = 0;
    int maximum = 0;
    readRange(cells[3], minimum, maximum);
    EXPECT_EQ(minimum, parameter->minimum) << where;
    EXPECT_EQ(maximum, parameter->maximum) << where;
    EXPECT_EQ(leadingNumber(cells[4]), parameter->initial) << where;
    EXPECT_EQ(leadingNumber(cells[5]), parameter->controller) << where;
    // "—" keeps both halves at −1. Otherwise two hex numbers are read, so "7B 01" gives 0x7B and
    // 0x01.
    int low = -1;
    int high = -1;
    if (cells[6] != "—") {
      std::istringstream address(cells[6]);
      address >> std::hex >> low >> high;
    }
    EXPECT_EQ(low, parameter->addressLow) << where;
    EXPECT_EQ(high, parameter->addressHigh) << where;
  }
}

TEST(VarnoSimChartTable, EveryGlobalSettingRowMatchesTheSimulatorTable) {
  const auto rows = tableRows("## 5.");
  int matched = 0;
  for (const auto& cells : rows) {
    ASSERT_GE(cells.size(), 7u);
    const GlobalSetting* setting = globalSetting(leadingNumber(cells[0]));
    // Rows without a setting are skipped. The final count still demands a row for every setting.
    if (setting == nullptr) continue;  // kCurrentPatch: a program number, not a setting
    ++matched;
    const std::string where = "row " + cells[0] + " " + cells[1];
    EXPECT_EQ(cells[1], setting->name) << where;
    EXPECT_EQ(leadingNumber(cells[2]), setting->dumpByte) << where;
    int minimum = 0;
    int maximum = 0;
    readRange(cells[3], minimum, maximum);
    EXPECT_EQ(minimum, setting->minimum) << where;
    EXPECT_EQ(maximum, setting->maximum) << where;
    EXPECT_EQ(leadingNumber(cells[4]), setting->initial) << where;
    int msb = -1;
    int lsb = -1;
    int offset = 0;
    // The cell reads "msb lsb offset". A missing offset leaves 0, and "—" leaves −1, −1, 0.
    if (cells[5] != "—") std::istringstream(cells[5]) >> msb >> lsb >> offset;
    EXPECT_EQ(msb, setting->numberMsb) << where;
    EXPECT_EQ(lsb, setting->numberLsb) << where;
    EXPECT_EQ(offset, setting->offset) << where;
    EXPECT_EQ(leadingNumber(cells[6]), setting->controller) << where;
  }
  EXPECT_EQ(matched, kGlobalSettingCount);
}

// These checks use the simulator table alone, with no chart involved.
TEST(VarnoSimChartTable, DumpBytesControllersAndAddressesAreEachUsedOnce) {
  std::set<int> dumpBytes;
  std::set<int> controllers;
  std::set<std::pair<int, int>> addresses;
  for (int index = 0; index < kSoundParameterCount; ++index) {
    const SoundParameter* parameter = soundParameter(index);
    ASSERT_EQ(parameter->index, index);
    EXPECT_LE(parameter->minimum, parameter->initial) << parameter->name;
    EXPECT_LE(parameter->initial, parameter->maximum) << parameter->name;
    if (parameter->dumpByte >= 0) {
      // insert().second is false for a dump byte already seen.
      EXPECT_TRUE(dumpBytes.insert(parameter->dumpByte).second) << parameter->name;
      EXPECT_EQ(soundParameterByDumpByte(parameter->dumpByte), parameter);
      EXPECT_GE(parameter->addressLow, 0) << parameter->name << ": every dump parameter has an address";
    }
    EXPECT_TRUE(controllers.insert(parameter->controller).second) << parameter->name;
    EXPECT_EQ(soundParameterByController(parameter->controller), parameter);
    // Controllers that mean something else to the Varno carry no parameter.
    for (int reserved : {0, 6, 96, 97, 98, 99, 100, 101, 120, 121, 122, 123, 124, 125, 126, 127})
      EXPECT_NE(parameter->controller, reserved) << parameter->name;
    // The largest code must stay a data byte.
    EXPECT_LE(parameter->coding == Coding::PlusSixteen ? parameter->maximum + 16 : parameter->maximum, 127);
    if (parameter->addressLow >= 0) {
      EXPECT_TRUE(addresses.insert({parameter->addressLow, parameter->addressHigh}).second)
          << parameter->name;
      EXPECT_EQ(soundParameterByAddress(parameter->addressLow, parameter->addressHigh), parameter);
    }
  }
  // The distinct dump bytes must be as many as the span from kFirstSoundByte to kLastSoundByte
  // holds.
  EXPECT_EQ(dumpBytes.size(), static_cast<size_t>(kLastSoundByte - kFirstSoundByte + 1));
  // Addresses the table lacks must give nullptr and not a nearby parameter.
  EXPECT_EQ(soundParameterByAddress(0x43, 0x00), nullptr);
  EXPECT_EQ(soundParameterByAddress(0x53, 0x01), nullptr);
}

TEST(VarnoSimChartTable, AddressesTheEditorTreatsSpeciallyNameTheChartParameters) {
  // Each address is mapped to the parameter index it must resolve to.
  const std::map<std::pair<int, int>, int> kSpecial = {
      {{0x29, 0x00}, 0}, {{0x6B, 0x00}, 1},  {{0x70, 0x00}, 2},
      {{0x7B, 0x01}, 7}, {{0x00, 0x02}, 38}, {{0x10, 0x00}, 50},
  };
  for (const auto& entry : kSpecial) {
    const SoundParameter* parameter = soundParameterByAddress(entry.first.first, entry.first.second);
    ASSERT_NE(parameter, nullptr);
    EXPECT_EQ(parameter->index, entry.second);
  }
  EXPECT_EQ(soundParameterByController(105)->index, kIndexArpClock);
  EXPECT_EQ(soundParameterByController(104)->index, kIndexArpTempo);
  EXPECT_EQ(soundParameterByController(38)->index, 7);
  EXPECT_EQ(soundParameterByController(41)->index, 38);
}

// A display column's list (sections 4 and 5) is a list of section 6 with as
// many texts as the parameter has values.
TEST(VarnoSimChartTable, EveryListADisplayNamesCountsTheParametersValues) {
  std::map<std::string, int> counts;
  for (const auto& cells : tableRows("## 6.")) {
    ASSERT_GE(cells.size(), 2u);
    ASSERT_GE(cells[0].size(), 2u);
    // One character is stripped from each end of the trimmed name, so the key matches what
    // listName returns from between the quotes.
    counts[cells[0].substr(1, cells[0].size() - 2)] = leadingNumber(cells[1]);
  }
  ASSERT_FALSE(counts.empty()) << "chart not found or table changed";
  int named = 0;
  for (const char* heading : {"## 4.", "## 5."}) {
    for (const auto& cells : tableRows(heading)) {
      // The display column is the row's last cell.
      const std::string list = chart_document::listName(cells.back());
      if (list.empty()) continue;
      ++named;
      SCOPED_TRACE("row " + cells[0] + " " + cells[1] + ", list " + list);
      ASSERT_EQ(counts.count(list), 1u) << "not a list of section 6";
      int minimum = 0;
      int maximum = 0;
      readRange(cells[3], minimum, maximum);
      // A range of 0..127 needs 128 texts.
      EXPECT_EQ(counts[list], maximum - minimum + 1);
    }
  }
  // At least one list must be named, or the loop above would have checked nothing.
  EXPECT_GT(named, 0);
}

}  // namespace
}  // namespace varno
