/*
 * Provides the patch helpers: category codes read from byte 90 of a patch's first message, names
 * with their blanks collapsed, a patch written as raw SysEx or as Standard MIDI events, a bank
 * clone, and the folder prefixes that tell banks of one name apart. The category codes sit in a
 * table of four blank-padded characters per code. That table is built once in a function-local
 * static, and patchCategoryCode and parseCategory both read it.
 */
#include "src/LibrarianPatch.h"

#include <array>
#include <unordered_map>

#include "KIT/IModule/IModuleStructs.h"
#include "src/MIDIMessageSysEx.h"

namespace {

// The four characters of each category code, padded with blanks; made once.
using CategoryCode = std::array<char, 4>;

const std::array<CategoryCode, kNumPatchCategories>& categoryCodes() {
  static const std::array<CategoryCode, kNumPatchCategories> codes = [] {
    std::array<CategoryCode, kNumPatchCategories> made{};
    for (int code = 0; code < kNumPatchCategories; ++code) {
      const char* text = VarnoSysEx::categoryText(code);
      made[static_cast<size_t>(code)].fill(' ');
      // Copies at most four characters and stops at the text's end or at a null text, so "ARP"
      // keeps a blank fourth character.
      for (size_t i = 0; i < 4 && text && text[i]; ++i) made[static_cast<size_t>(code)][i] = text[i];
    }
    return made;
  }();
  return codes;
}

const CategoryCode& codeOf(unsigned char categoryByte) {
  // Any byte of 21 or more maps to the INIT code.
  return categoryCodes()[categoryByte < kNumPatchCategories ? categoryByte : kInitCategory];
}

}  // namespace

std::string nameInWords(const std::string& name) {
  std::string words;
  for (char c : name) {
    // Leading blanks and each blank after another are skipped: "  SOUND   50 " becomes "SOUND 50
    // ", and the step below drops the trailing blank.
    if (c == ' ' && (words.empty() || words.back() == ' ')) continue;
    words += c;
  }
  if (!words.empty() && words.back() == ' ') words.pop_back();
  return words;
}

std::string patchCategoryCode(unsigned char categoryByte) {
  const CategoryCode& code = codeOf(categoryByte);
  return std::string(code.data(), code.size());
}

void LibrarianPatch::parseCategory() {
  if (messages.empty()) return;
  const PatchSysexMessage& first = messages.front();
  if (first.size() <= static_cast<size_t>(VarnoSysEx::kCategoryByte)) return;
  const CategoryCode& code = codeOf(first[VarnoSysEx::kCategoryByte]);
  category.append(code.data(), code.size());
}

void LibrarianPatch::save(ByteChunk* chunk, bool smf, int slot) const {
  if (!chunk) return;
  static const unsigned char kEventPrefix[] = {0x83, 0x74, 0xF0, 0x81, 0x0A};
  for (const PatchSysexMessage& message : messages) {
    if (!smf) {
      if (!message.empty()) chunk->PutBytes(message.data(), static_cast<int>(message.size()));
      continue;
    }
    if (slot != 0) chunk->PutBytes(kEventPrefix, sizeof kEventPrefix);
    // The prefix already ends in F0 81 0A, so the message is written from byte 1 on, past its own
    // 0xF0.
    if (message.size() > 1) chunk->PutBytes(message.data() + 1, static_cast<int>(message.size() - 1));
  }
}

PatchFile* PatchFile::clone() const {
  PatchFile* copy = new PatchFile();
  copy->patches = patches;
  copy->fileName = fileName;
  copy->secondFlag = secondFlag != 0 ? 1 : 0;
  return copy;
}

std::vector<std::string> namesakePrefixes(const std::vector<PatchFile*>& banks) {
  std::unordered_map<std::string, int> named;
  for (const PatchFile* bank : banks)
    if (bank) ++named[bank->fileName];
  std::vector<std::string> prefixes(banks.size());
  for (size_t i = 0; i < banks.size(); ++i) {
    const PatchFile* bank = banks[i];
    // Null entries and banks whose file name is unique keep an empty prefix.
    if (!bank || named[bank->fileName] < 2) continue;
    // The folders below the library's own; the library's own name for a
    // bank that lies in it.
    const std::vector<std::string>& levels = bank->folderLevels;
    std::string place;
    for (size_t level = 1; level < levels.size(); ++level)
      place += (place.empty() ? "" : "/") + levels[level];
    // Levels {"Patches", "Factory"} give "Factory/"; {"Patches"} alone gives "Patches/"; no levels
    // fall back to folderName.
    if (place.empty()) place = levels.empty() ? bank->folderName : levels.front();
    prefixes[i] = place + "/";
  }
  return prefixes;
}
