#include <string>

#include "KIT/IModule/IGraphics.h"
#include "src/EditorFlags.h"
#include "src/EditorParams.h"
#include "src/EditorUIServices.h"
#include "src/FolderFiles.h"
#include "src/IPopupMenuControl.h"
#include "src/LibrarianPatch.h"
#include "src/LibrarianScreen.h"
#include "src/PatchLibrarian.h"

// The lower list's menus over the category banks and the search results.

namespace {
// Search-result banks carry the library folder's name.
const char* const kSearchFolderName = "Patches";
}  // namespace

RightCategoryPopupMenu::RightCategoryPopupMenu(const LibrarianParts* parts, IRECT rect)
    : BankMenuControl(parts, rect, BankMenuKind::kCategories) {}

FindCategoryPopupMenu::FindCategoryPopupMenu(const LibrarianParts* parts, IRECT rect, const IText& style)
    : BankMenuControl(parts, rect, BankMenuKind::kCategories), mStyle(style) {}

// A category bank's folder is its category's code, which may end in a blank.
std::string FindCategoryPopupMenu::ShownCategory() const {
  if (!library || !parts || !parts->flags->lowerShowsCategories) return "";
  const std::vector<PatchFile*>& banks = library->categoryBanks;
  const int index = library->lowerBankIndex;
  if (index < 0 || static_cast<size_t>(index) >= banks.size() || !banks[static_cast<size_t>(index)])
    return "";
  std::string category = banks[static_cast<size_t>(index)]->folderName;
  while (!category.empty() && category.back() == ' ') category.pop_back();
  return category;
}

bool FindCategoryPopupMenu::IsDirty() { return ShownCategory() != mDrawn || BankMenuControl::IsDirty(); }

bool FindCategoryPopupMenu::Draw(IGraphics* graphics) {
  mDrawn = ShownCategory();
  if (!graphics || mDrawn.empty()) return DrawNothing(graphics, mRECT);
  IRECT area = mRECT;
  return graphics->DrawIText(&mStyle, const_cast<char*>(mDrawn.c_str()), &area);
}

bool FindCategoryPopupMenu::Popup(int, int) {
  IGraphics* gui = editor ? mPlug->GetGUI() : nullptr;
  if (!library || !gui) return false;
  // The categories as the library holds them now; no bank is selected by
  // the rebuild (the lower list may show another kind of bank).
  refreshFolderStructure(library, editor, -1, "", "");
  IPopupMenu* chosen = ShowPopup(mTree.Root());
  std::string bankName, folderName;
  if (!chosen || mTree.Pick(chosen, Banks(), &bankName, &folderName) < 0) return false;
  // The switch's own road: the lower list shows the category banks and
  // selects the one named by the lower pair.
  parts->screen->lowerFirstName = bankName;
  parts->screen->lowerBankName = folderName;
  gui->SetParameterFromPlug(kCategorySelection, 1, false);
  editor->OnParamChange(kCategorySelection);
  SetDirty(false);
  return false;
}

RightSearchPopupMenu::RightSearchPopupMenu(const LibrarianParts* parts, IRECT rect)
    : BankMenuControl(parts, rect, BankMenuKind::kSearch) {}

// One submenu per category that holds banks, labelled with the category; the
// root holds no bank, so it is listed without a folder name.
void BankMenuControl::BuildCategoryTree() {
  IPopupMenu* root = mTree.Root();
  if (library) {
    for (const std::unique_ptr<FolderFiles>& record : library->categoryTree) {
      if (!record) continue;
      for (const SubFolderFiles& sub : record->subfolders) {
        if (sub.banks.empty()) continue;
        IPopupMenu* menu = mTree.NewMenu();
        for (const PatchFile* bank : sub.banks)
          if (bank) mTree.AddBank(menu, bank, bank->folderName);
        root->AddItem(sub.name.c_str(), menu);
        mTree.List(menu, sub.name);
      }
    }
  }
  mTree.ListWithoutFolder(root);
}

// One flat menu of every result bank, record after record. The root is
// listed (and so owned and freed) also when there are no results.
void BankMenuControl::BuildSearchTree() {
  IPopupMenu* root = mTree.Root();
  if (library) {
    for (const std::unique_ptr<FolderFiles>& record : library->searchTree) {
      if (!record) continue;
      for (const PatchFile* bank : record->banks)
        if (bank) mTree.AddBank(root, bank, kSearchFolderName);
    }
  }
  mTree.List(root, kSearchFolderName);
}
