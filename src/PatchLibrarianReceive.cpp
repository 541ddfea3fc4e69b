// The store of a patch received from the synthesizer (or fed through the
// receive path by the editor) into a slot of the edited bank: the one its
// request asked for, or the selected one.
#include "src/PatchLibrarian.h"

PatchFile* PatchLibrarian::editedBank() const {
  if (editBlocked != 0 || upperBankIndex < 0 || static_cast<size_t>(upperBankIndex) >= fileBanks.size())
    return nullptr;
  return fileBanks[static_cast<size_t>(upperBankIndex)];
}

void PatchLibrarian::setSysexDatatoSelectedSlot(LibrarianPatch* received) {
  setSysexDataToSlot(received, selectedUpperSlot.load());
}

void PatchLibrarian::setSysexDataToSlot(const LibrarianPatch* received, int slot) {
  PatchFile* bank = received ? editedBank() : nullptr;
  if (!bank) return;
  // No row selected (-1) or a slot outside the bank: the patch has no place.
  if (slot < 0 || slot >= PatchFile::kSlots) return;
  const LibrarianPatch copy = *received;
  bank->patches.resize(PatchFile::kSlots);
  LibrarianPatch& target = bank->patches[static_cast<size_t>(slot)];
  target.name = copy.name;
  target.messages = copy.messages;
  // The slot shows the received category at once, as a reload would.
  target.category = copy.category;
}
