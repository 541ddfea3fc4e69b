// The face of the drag-and-drop tests' dialog (and the benchmark's): a list
// whose one row ("Init") is dragged out, and beside it a view that takes
// files.
#pragma once

#include "KIT/winl/winl-creators.h"
#include "KIT/winl/winl-listview.h"
#include "KIT/winl/winl-wnd.h"

// Builds them in dialog (the list with the identifier listId, 150 x 100 at
// 10, 10); the view, whose procedure is dropProc.
inline HWND BuildListAndDropView(HWND dialog, int listId, DLGPROC dropProc) {
  WINL_MakeSetCurParms(1, 1, 0, 0, dialog, false, false);
  HWND list = WINL_MakeControl("", listId, "SysListView32", LVS_REPORT | LVS_SINGLESEL, 10, 10, 150, 100, 0);
  LVCOLUMN column{};
  column.mask = LVCF_WIDTH | LVCF_TEXT;
  column.cx = 140;
  column.pszText = const_cast<char*>("Patch");
  ListView_InsertColumn(list, 0, &column);
  LVITEM item{};
  item.mask = LVIF_TEXT;
  item.pszText = const_cast<char*>("Init");
  ListView_InsertItem(list, &item);
  HWND view = WINL_CreateWindowView(nullptr, dialog, dropProc, 0);
  SetWindowPos(view, nullptr, 180, 10, 120, 100, SWP_NOZORDER);
  SetWindowLong(view, GWL_EXSTYLE, 0x10);
  ShowWindow(view, 1);
  return view;
}
