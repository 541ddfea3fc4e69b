/*
 * Builds a librarian patch from the messages of one transfer. arm empties the patch and names its
 * target; addMessageData then turns each message into a library record and appends it, until a
 * record of kLibraryRecordSize completes the patch and ends the request.
 */
#include "src/LibraryPatchRequest.h"

#include <algorithm>
#include <cctype>

#include "src/MIDIMessageSysEx.h"

namespace {

// Messages of this size and more are kept whole.
constexpr int kWholeMessageSize = 78;
// The sound part of a record: dump bytes 0 to 74.
constexpr int kSoundPartSize = VarnoSysEx::kRecordPadByte;

}  // namespace

void LibraryPatchRequest::arm(const BankAddress& into, int intoSlot) {
  patch.name.clear();
  patch.category.clear();
  patch.messages.clear();
  bank = into;
  slot = intoSlot;
  bankLost = false;
  requestActive = true;
}

bool LibraryPatchRequest::addMessageData(const unsigned char* bytes, int size) {
  using namespace VarnoSysEx;
  if (!bytes || size < kSoundPartSize) return false;
  if (static_cast<int>(patch.messages.size()) >= kMaxMessages) return false;

  PatchSysexMessage record;
  if (size >= kWholeMessageSize) {
    record.assign(bytes, bytes + size);
    // A whole message keeps its own name and category bytes; only the pad byte is zeroed.
    record[kRecordPadByte] = 0x00;
  } else {
    record.assign(bytes, bytes + kSoundPartSize);
    // A 75-byte message gains 1 pad, 14 name, 1 category and 1 end byte: 92 bytes.
    record.push_back(0x00);
    record.insert(record.end(), kRequestedName, kRequestedName + kNameLength);
    record.push_back(kRequestedCategory);
    record.push_back(kSysExEnd);
  }
  const bool complete = record.size() == static_cast<size_t>(kLibraryRecordSize);
  patch.messages.push_back(std::move(record));
  // A record of any other size is kept, but the request goes on collecting.
  if (!complete) return false;

  status = 1;
  const PatchSysexMessage& first = patch.messages.front();
  const size_t nameEnd = std::min(first.size(), static_cast<size_t>(kNameByte + kNameLength));
  // The name comes from the first record, not the one that completed the patch.
  for (size_t i = kNameByte; i < nameEnd; ++i) patch.name += static_cast<char>(std::toupper(first[i]));
  patch.parseCategory();
  requestActive = false;
  return true;
}
