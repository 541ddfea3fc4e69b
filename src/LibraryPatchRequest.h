// Collects the SysEx messages of one librarian transfer into a patch. While a
// transfer is active, the receive dispatcher hands every accepted message to
// addMessageData, which turns it into the 92-byte library record and appends
// it to the patch being collected; a record of exactly 92 bytes completes the
// patch, which the dispatcher then stores into the selected library slot.
//
// Idle (requestActive clear) -> armed by arm() -> collecting -> complete (a
// 92-byte record: requestActive cleared, true returned) -> idle.
#pragma once

#include <atomic>
#include <string>

#include "src/LibrarianPatch.h"

// A bank of the library by where its file lies: its folder's path and its
// file's name, which find it again after the library was read anew. Empty
// names no bank.
struct BankAddress {
  std::string folderPath;
  std::string fileName;

  static BankAddress of(const PatchFile& bank) { return {bank.folderPath, bank.fileName}; }
  bool empty() const { return folderPath.empty() && fileName.empty(); }
  bool operator==(const BankAddress& other) const {
    return folderPath == other.folderPath && fileName == other.fileName;
  }
  bool operator!=(const BankAddress& other) const { return !(*this == other); }
};

class LibraryPatchRequest {
 public:
  // Most records one transfer collects; further messages are dropped (the
  // request stays active), so a flood of foreign messages cannot grow memory
  // without end. A patch normally has one or two messages.
  static constexpr int kMaxMessages = 16;

  // Empties the collected patch (name, category, messages), names the bank
  // a completed patch may go into (empty: the edited bank, whichever it is
  // then) and its slot there (-1: the one selected then), clears bankLost
  // and sets requestActive. Armed and ended under the plug-in's lock, which
  // the receive side holds.
  void arm(const BankAddress& into = BankAddress(), int intoSlot = -1);

  // Takes one accepted message (bytes, size in bytes) and returns true when
  // it completed a patch.
  // - size 78 or more: the record is a copy of the message with byte 75 set to
  //   0x00 (a 92-byte record arrives unchanged except for byte 75);
  // - size 75 to 77: bytes 0 to 74, then 0x00, "Requested     ", category 20
  //   and F7 (92 bytes);
  // - shorter, null or over the message budget: ignored, false, the request
  //   stays as it was.
  // When the record is 92 bytes: the patch name becomes characters 76 to 89 of
  // the FIRST collected record upper-cased (only those it holds), the category
  // comes from its byte 90 (LibrarianPatch::parseCategory), requestActive is
  // cleared and the result is true. Otherwise the request keeps collecting.
  bool addMessageData(const unsigned char* bytes, int size);

  // 1 after construction and again whenever a record completes a patch.
  int status = 1;
  // A transfer is collecting. Armed and cleared on the host's main thread and
  // the data thread, read on the MIDI input thread.
  std::atomic<bool> requestActive{false};
  // The patch being collected.
  LibrarianPatch patch;
  // The bank the request was armed for: a completed patch goes into the
  // edited bank only while it is this one.
  BankAddress bank;
  // The slot of that bank a completed patch goes into; -1: the selected one.
  int slot = -1;
  // A completed patch found that bank no longer edited and went nowhere.
  std::atomic<bool> bankLost{false};
};
