/*
 * Gives every librarian menu its click path, where the subclass's Popup step decides whether to
 * repaint. It also gives command menus a fixed root plus a pool of owned submenus. ClearMenus
 * empties these in place and NewSubmenu hands them back in order, so items that open a submenu
 * keep valid pointers across rebuilds.
 */
#include "src/IPopupMenuControl.h"

#include <cstring>
#include <new>

#include "KIT/IModule/IGraphics.h"
#include "src/LibrarianScreen.h"

// What every librarian menu shares, and the command menus whose items carry
// their actions.

namespace {

// Deletes every item of a menu held in place; its place stays, so the items
// that open it keep pointing at it.
void EmptyPopupMenu(IPopupMenu* menu) {
  if (!menu || menu->GetNItems() == 0) return;
  // Destroying and rebuilding in the same storage drops every item but keeps the address that
  // opener items point at.
  menu->~IPopupMenu();
  new (menu) IPopupMenu();
}

}  // namespace

bool DrawNothing(IGraphics* graphics, IRECT rect) {
  if (!graphics) return false;
  return graphics->FillIRect(&COLOR_TRANSPARENT, &rect, nullptr);
}

// ==== PopupMenuControl ========================================================

PopupMenuControl::PopupMenuControl(const LibrarianParts* parts, IRECT rect)
    : IControl(parts ? parts->plug : nullptr, rect, -1),
      editor(parts ? parts->editor : nullptr),
      library(parts ? parts->library : nullptr),
      parts(parts) {}

bool PopupMenuControl::Draw(IGraphics* graphics) { return DrawNothing(graphics, mRECT); }

void PopupMenuControl::OnMouseDown(int x, int y, IMouseMod*) {
  // When Popup returns false the control is not marked for redraw.
  if (!Popup(x, y)) return;
  SetRedraw();
  SetDirty(true);
}

IPopupMenu* PopupMenuControl::ShowPopup(IPopupMenu* root) {
  IGraphics* gui = editor && mPlug ? mPlug->GetGUI() : nullptr;
  IRECT area = mRECT;
  return gui && root ? gui->CreateIPopupMenu(root, &area) : nullptr;
}

// ==== CommandMenuControl ======================================================

CommandMenuControl::CommandMenuControl(const LibrarianParts* parts, IRECT rect)
    : PopupMenuControl(parts, rect) {}

IPopupMenuItem* CommandMenuControl::Item(std::initializer_list<const char*> texts) {
  IPopupMenu* menu = &mRoot;
  IPopupMenuItem* found = nullptr;
  for (const char* text : texts) {
    if (!menu) return nullptr;
    found = nullptr;
    // Takes the first item whose text matches, and a null text matches an empty item text; e.g.
    // {"Bank", "Save"} finds Bank in the root, then Save in Bank's submenu. A further text after
    // an item without a submenu gives null.
    for (int i = 0; i < menu->GetNItems() && !found; ++i)
      if (std::strcmp(menu->GetItemText(i), text ? text : "") == 0) found = menu->GetItem(i);
    if (!found) return nullptr;
    menu = found->GetSubmenu();
  }
  return found;
}

bool CommandMenuControl::RunItem(std::initializer_list<const char*> texts) {
  const IPopupMenuItem* item = editor ? Item(texts) : nullptr;
  return item && item->Run();
}

void CommandMenuControl::ClearMenus() {
  EmptyPopupMenu(&mRoot);
  for (const std::unique_ptr<IPopupMenu>& menu : mSubmenus) EmptyPopupMenu(menu.get());
  mSubmenusUsed = 0;
}

IPopupMenu* CommandMenuControl::NewSubmenu() {
  // Emptied submenus are reused before a new one is made, so the k-th call after ClearMenus
  // returns the same menu on each rebuild.
  if (mSubmenusUsed == mSubmenus.size()) mSubmenus.push_back(std::make_unique<IPopupMenu>());
  return mSubmenus[mSubmenusUsed++].get();
}

void CommandMenuControl::ClearMarks() {
  mRoot.CheckItemAlone(-1);
  for (const std::unique_ptr<IPopupMenu>& menu : mSubmenus) menu->CheckItemAlone(-1);
}

// Without an editor no popup shows, so no action runs.
IPopupMenu* CommandMenuControl::PopupAndRun() {
  IPopupMenu* chosen = ShowPopup(&mRoot);
  if (!chosen) return nullptr;
  // Marks are cleared before the action runs, so an action that marks its own item keeps that
  // mark.
  ClearMarks();
  BeforeChosenItemRuns();
  chosen->RunChosenItem();
  return chosen;
}
