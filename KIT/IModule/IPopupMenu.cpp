/*
 * Keeps a menu's items in one owning list, and every other AddItem overload and AddSeparator
 * passes through the pointer form of AddItem. Placement, and deletion when the list cannot grow,
 * therefore happen in one place. Lookups by index go through GetItem, which gives null for a
 * missing item, and each caller turns that null into a neutral answer. Each item keeps its flags
 * as bits in one int. The platform writes the chosen index, and RunChosenItem reads it.
 */
#include "KIT/IModule/IPopupMenu.h"

#include <utility>

// ---- IPopupMenuItem ----------------------------------------------------------

IPopupMenuItem::IPopupMenuItem(const char* text, int flags) : mFlags(flags) {
  if (text && *text) mText.Set(text);
}

IPopupMenuItem::IPopupMenuItem(const char* text, IPopupMenu* submenu) : mSubmenu(submenu) {
  if (text && *text) mText.Set(text);
}

void IPopupMenuItem::SetChecked(bool state) {
  // Only the kChecked bit changes: clearing it turns kDisabled|kChecked (5) into kDisabled (1).
  if (state)
    mFlags |= kChecked;
  else
    mFlags &= ~kChecked;
}

bool IPopupMenuItem::Run() const {
  if (!GetEnabled() || !mAction) return false;
  const std::function<void()> action = mAction;
  action();
  return true;
}

// ---- IPopupMenu --------------------------------------------------------------

IPopupMenu::~IPopupMenu() { mMenuItems.Empty(true); }

IPopupMenuItem* IPopupMenu::AddItem(IPopupMenuItem* item, int index) {
  // A null item places nothing and returns null, so a caller can pass the result of a failed
  // allocation straight through.
  if (!item) return nullptr;
  // KIT_PtrList::Insert limits the position to 0..count itself.
  if (!mMenuItems.Insert(index == -1 ? mMenuItems.GetSize() : index, item)) {
    delete item;
    return nullptr;
  }
  return item;
}

IPopupMenuItem* IPopupMenu::AddItem(const char* text, int index, int itemFlags) {
  return AddItem(new IPopupMenuItem(text, itemFlags), index);
}

IPopupMenuItem* IPopupMenu::AddItem(const char* text, int index, IPopupMenu* submenu) {
  return AddItem(new IPopupMenuItem(text, submenu), index);
}

IPopupMenuItem* IPopupMenu::AddItem(const char* text, IPopupMenu* submenu) {
  return AddItem(text, -1, submenu);
}

IPopupMenuItem* IPopupMenu::AddItem(const char* text, std::function<void()> action, int itemFlags) {
  // The action is set only after placement succeeds; on failure the item is already deleted, and
  // the action is dropped along with the null result.
  IPopupMenuItem* item = AddItem(new IPopupMenuItem(text, itemFlags), -1);
  if (item) item->SetAction(std::move(action));
  return item;
}

IPopupMenuItem* IPopupMenu::AddSeparator(int index) {
  return AddItem(new IPopupMenuItem("", IPopupMenuItem::kSeparator), index);
}

void IPopupMenu::SetPrefix(int count) {
  if (count >= 0 && count <= 3) mPrefix = count;
}

const char* IPopupMenu::GetItemText(int index) const {
  const IPopupMenuItem* item = GetItem(index);
  return item ? item->GetText() : "";
}

bool IPopupMenu::CheckItem(int index, bool state) {
  IPopupMenuItem* item = GetItem(index);
  if (!item) return false;
  item->SetChecked(state);
  return true;
}

void IPopupMenu::CheckItemAlone(int index) {
  // Every item, titles and separators included, is rewritten, so with four items CheckItemAlone(2)
  // leaves only item 2's check bit set.
  for (int i = 0; i < mMenuItems.GetSize(); ++i) mMenuItems.Get(i)->SetChecked(i == index);
}

bool IPopupMenu::IsItemChecked(int index) const {
  const IPopupMenuItem* item = GetItem(index);
  return item && item->GetChecked();
}

bool IPopupMenu::RunChosenItem() const {
  // Until the platform writes a choice, the index is -1, so GetItem yields null and nothing runs.
  const IPopupMenuItem* item = GetItem(mChosenItemIdx);
  return item && item->Run();
}
