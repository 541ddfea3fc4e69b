// The UI description names a SysEx template by its place in the SysEx
// description (a control's sysexIndex), which the reader numbers in document
// order: an entry put in or taken out shifts every later one. Read from both
// description sources, each control's entry must address the control's own
// parameter (by the simulated Varno's table of addresses), and each entry's
// note must name the parameter its bytes address.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "src/UIConfigManager.h"
#include "tools/varno-sim/VarnoParameterTable.h"

namespace {

struct SysExEntry {
  std::string note;  // the comment in front of it
  std::vector<int> bytes;
};

// The entries in the reader's order: the first "sysex" element of the list
// and every element after it.
std::vector<SysExEntry> sysexEntries() {
  tinyxml2::XMLDocument doc;
  EXPECT_EQ(tinyxml2::XML_SUCCESS, doc.LoadFile(SYSEX_SOURCE));
  std::vector<SysExEntry> entries;
  const tinyxml2::XMLElement* list = doc.FirstChildElement("sysexlist");
  if (!list || !list->FirstChildElement("sysex")) return entries;
  std::string note;
  for (const tinyxml2::XMLNode* node = list->FirstChildElement("sysex"); node; node = node->NextSibling()) {
    // The note belongs to the entry after it; the first entry's is in front.
    if (const tinyxml2::XMLComment* comment = node->ToComment()) note = comment->Value();
    const tinyxml2::XMLElement* element = node->ToElement();
    if (!element) continue;
    SysExEntry entry{note, {}};
    const tinyxml2::XMLElement* values = element->FirstChildElement("values");
    const tinyxml2::XMLElement* value = values ? values->FirstChildElement("value") : nullptr;
    if (value && value->GetText())
      entry.bytes = UIConfigManager::convertStringSysextoVector(value->GetText());
    entries.push_back(entry);
    note.clear();
  }
  if (!entries.empty() && entries[0].note.empty()) {
    const tinyxml2::XMLNode* before = list->FirstChildElement("sysex")->PreviousSibling();
    if (before && before->ToComment()) entries[0].note = before->Value();
  }
  return entries;
}

// The parameter the template's address (bytes 4 and 5) names; null for none.
const varno::SoundParameter* addressed(const SysExEntry& entry) {
  if (entry.bytes.size() < 6) return nullptr;
  return varno::soundParameterByAddress(entry.bytes[4], entry.bytes[5]);
}

TEST(SysExIndex, EveryControlsEntryAddressesTheControlsParameter) {
  const std::vector<SysExEntry> entries = sysexEntries();
  ASSERT_FALSE(entries.empty()) << SYSEX_SOURCE;
  tinyxml2::XMLDocument doc;
  ASSERT_EQ(tinyxml2::XML_SUCCESS, doc.LoadFile(DESCRIPTION_SOURCE));
  int controls = 0;
  std::function<void(const tinyxml2::XMLElement*)> walk = [&](const tinyxml2::XMLElement* element) {
    for (; element; element = element->NextSiblingElement()) {
      if (const char* index = element->Attribute("sysexIndex")) {
        ++controls;
        const char* name = element->Attribute("name");
        const std::string param = element->Attribute("paramId") ? element->Attribute("paramId") : "";
        SCOPED_TRACE(std::string("control \"") + (name ? name : "") + "\" of " + param + ", sysexIndex " +
                     index);
        const int entry = std::atoi(index);
        ASSERT_GE(entry, 0);
        ASSERT_LT(static_cast<size_t>(entry), entries.size()) << "no such entry";
        const varno::SoundParameter* target = addressed(entries[static_cast<size_t>(entry)]);
        ASSERT_NE(target, nullptr) << "the entry addresses no parameter";
        EXPECT_EQ(param, target->name) << "the entry is another parameter's";
      }
      walk(element->FirstChildElement());
    }
  };
  walk(doc.RootElement());
  EXPECT_GT(controls, 0);
}

TEST(SysExIndex, EveryEntrysNoteNamesTheParameterItAddresses) {
  const std::vector<SysExEntry> entries = sysexEntries();
  ASSERT_FALSE(entries.empty()) << SYSEX_SOURCE;
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i) + ", note \"" + entries[i].note + "\"");
    const varno::SoundParameter* target = addressed(entries[i]);
    ASSERT_NE(target, nullptr) << "the entry addresses no parameter";
    std::istringstream note(entries[i].note);
    int number = -1;
    std::string name;
    note >> number >> name;
    EXPECT_EQ(number, target->index);
    EXPECT_EQ(name, target->name);
  }
}

}  // namespace
