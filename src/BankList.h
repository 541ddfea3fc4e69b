// BankList: a list of banks that owns them. A bank added is deleted once,
// when the list is cleared, assigned over or destroyed; readers see the
// banks as plain pointers in list order, and may take the whole list as a
// const std::vector<PatchFile*>& (the folder trees and the bank menus point
// at the same banks without owning them).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "src/LibrarianPatch.h"

class BankList {
 public:
  using value_type = PatchFile*;
  using const_iterator = std::vector<PatchFile*>::const_iterator;
  using iterator = const_iterator;

  BankList() = default;
  BankList(const BankList&) = delete;
  BankList& operator=(const BankList&) = delete;
  // A list moved from is empty: its banks belong to the new list alone.
  BankList(BankList&& other) noexcept : mOwned(std::move(other.mOwned)), mView(std::move(other.mView)) {
    other.mOwned.clear();
    other.mView.clear();
  }
  BankList& operator=(BankList&& other) noexcept {
    if (this != &other) {
      mOwned = std::move(other.mOwned);
      mView = std::move(other.mView);
      other.mOwned.clear();
      other.mView.clear();
    }
    return *this;
  }

  // Appends bank, owned by the list from now on; returns it.
  PatchFile* push_back(std::unique_ptr<PatchFile> bank) {
    PatchFile* added = bank.get();
    mView.push_back(added);
    try {
      mOwned.push_back(std::move(bank));
    } catch (...) {
      mView.pop_back();
      throw;
    }
    return added;
  }
  // Deletes every bank: no pointer handed out before stays valid.
  void clear() {
    mView.clear();
    mOwned.clear();
  }

  size_t size() const { return mView.size(); }
  bool empty() const { return mView.empty(); }
  PatchFile* operator[](size_t i) const { return mView[i]; }
  PatchFile* at(size_t i) const { return mView.at(i); }
  PatchFile* front() const { return mView.front(); }
  PatchFile* back() const { return mView.back(); }
  const_iterator begin() const { return mView.begin(); }
  const_iterator end() const { return mView.end(); }
  PatchFile* const* data() const { return mView.data(); }

  // The banks as plain pointers, for readers of a bank vector.
  const std::vector<PatchFile*>& view() const { return mView; }
  operator const std::vector<PatchFile*>&() const { return mView; }

 private:
  std::vector<std::unique_ptr<PatchFile>> mOwned;
  std::vector<PatchFile*> mView;  // mOwned's pointers, in the same order
};
