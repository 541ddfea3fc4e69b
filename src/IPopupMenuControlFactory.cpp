/*
 * Builds one librarian menu control for a menu id, handing the shared parts and rectangle to the
 * constructor of the matching menu class.
 */
#include "src/EditorUIServices.h"
#include "src/IPopupMenuControl.h"
#include "src/IPopupMenuProgSelector.h"
#include "src/LibrarianScreen.h"

// The eight permanent librarian menus, one per ELibrarianMenu.

IControl* MakeLibrarianMenu(const LibrarianParts* parts, int menu, IRECT rect) {
  // Without parts or their editor no control is made, so callers must handle a null result.
  if (!parts || !parts->editor) return nullptr;
  switch (menu) {
    case kMenuLeftPatch:
      return new LeftPatchPopupMenu(parts, rect);
    case kMenuRightPatch:
      return new RightPatchPopupMenu(parts, rect);
    case kMenuBankEdit:
      return new BankEditPopupMenu(parts, rect);
    case kMenuRightCategory:
      return new RightCategoryPopupMenu(parts, rect);
    case kMenuProgramNumber:
      return new ProgramNumberPopupMenu(parts, rect);
    case kMenuBankNumber:
      return new BankNumberPopupMenu(parts, rect);
    case kMenuRightSearch:
      return new RightSearchPopupMenu(parts, rect);
    case kMenuProgBankName:
      return new ProgBankNamePopupMenu(parts, rect);
    // An id matching none of the eight cases also yields null.
    default:
      return nullptr;
  }
}
