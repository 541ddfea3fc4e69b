#include "tests/resources/varno_chart.h"

#include <set>
#include <string>

#include "src/EditorParams.h"
#include "tests/varno-sim/chart_document.h"
#include "tools/varno-sim/VarnoParameterTable.h"

namespace {

// Text kept for the life of the test program (the rows point into it).
const char* kept(const std::string& text) {
  static std::set<std::string> texts;
  return texts.insert(text).first->c_str();
}

// The value list the document's display column (the last) names for the
// parameter of that name in the section; null for none.
const char* displayList(const char* heading, const char* name) {
  for (const auto& cells : chart_document::tableRows(VARNO_CHART_PATH, heading)) {
    if (cells.size() < 2 || cells[1] != name) continue;
    const std::string list = chart_document::listName(cells.back());
    return list.empty() ? nullptr : kept(list);
  }
  return nullptr;
}

// The number the document's display column shows for the lowest value
// ("value + 1"), 0 when it shows the value itself.
int displayedFirst(const char* name) {
  for (const auto& cells : chart_document::tableRows(VARNO_CHART_PATH, "## 5.")) {
    if (cells.size() < 2 || cells[1] != name) continue;
    const size_t plus = cells.back().find("value + ");
    return plus == std::string::npos ? 0 : chart_document::leadingNumber(cells.back().substr(plus + 8));
  }
  return 0;
}

// The controller coding the Varno reads, and what the editor sends
// otherwise: the tunes at even values only, the sustain switch as 0 / 127.
CCCoding codingOf(const varno::SoundParameter& parameter) {
  switch (parameter.coding) {
    case varno::Coding::PlusSixteen:
      return CCCoding::kPlus16;
    case varno::Coding::ClockCode:
      return CCCoding::kClockCode;
    case varno::Coding::Plain:
      break;
  }
  if (parameter.index == kOscillator1Tune || parameter.index == kOscillator2Tune ||
      parameter.index == kOscillator3Tune)
    return CCCoding::kEvenOnly;
  if (parameter.index == kSustainSwitch) return CCCoding::kSwitch127;
  return CCCoding::kValue;
}

}  // namespace

const std::vector<ChartRow>& chartRows() {
  static const std::vector<ChartRow> rows = [] {
    std::vector<ChartRow> made;
    for (int index = 0; index < varno::kSoundParameterCount; ++index) {
      const varno::SoundParameter& p = *varno::soundParameter(index);
      made.push_back({p.index, p.name, p.minimum, p.maximum, p.controller, codingOf(p), p.addressLow,
                      p.addressHigh, displayList("## 4.", p.name)});
    }
    return made;
  }();
  return rows;
}

std::vector<int> probeValues(const ChartRow& row) {
  int middle = (row.lo + row.hi + 1) / 2;
  int top = row.hi;
  if (row.coding == CCCoding::kEvenOnly) {
    middle -= middle % 2;
    top -= top % 2;
  }
  return {row.lo, middle, top};
}

int chartControllerData(const ChartRow& row, int value) {
  switch (row.coding) {
    case CCCoding::kPlus16:
      return value + 16;
    case CCCoding::kClockCode:
      return value + 1;
    case CCCoding::kSwitch127:
      return value ? 127 : 0;
    case CCCoding::kValue:
    case CCCoding::kEvenOnly:
      break;
  }
  return value;
}

std::vector<uint8_t> chartSysEx(const ChartRow& row, int value, int deviceId) {
  return {0x3E,
          0x0B,
          static_cast<uint8_t>(deviceId),
          0x41,
          static_cast<uint8_t>(row.addressC),
          static_cast<uint8_t>(row.addressD),
          static_cast<uint8_t>(value),
          0x00};
}

const std::vector<GlobalChartRow>& globalChartRows() {
  // The settings sent as parameter numbers (local control is a controller).
  static const std::vector<GlobalChartRow> rows = [] {
    std::vector<GlobalChartRow> made;
    for (int i = 0; i < varno::kGlobalSettingCount; ++i) {
      const varno::GlobalSetting& g = varno::globalSettings()[i];
      if (g.numberMsb < 0) continue;
      made.push_back({g.index, g.name, g.minimum, g.maximum, g.numberLsb, g.offset,
                      displayList("## 5.", g.name), displayedFirst(g.name)});
    }
    return made;
  }();
  return rows;
}

const std::vector<ChartList>& chartLists() {
  static const std::vector<ChartList> lists = [] {
    std::vector<ChartList> made;
    for (const auto& cells : chart_document::tableRows(VARNO_CHART_PATH, "## 6.")) {
      if (cells.size() < 2 || cells[0].size() < 2) continue;
      made.push_back({kept(cells[0].substr(1, cells[0].size() - 2)),
                      static_cast<size_t>(chart_document::leadingNumber(cells[1]))});
    }
    return made;
  }();
  return lists;
}
