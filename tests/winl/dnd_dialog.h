// The face of the drag-and-drop tests' dialog (and the benchmark's): a list
// whose one row ("Init") is dragged out, and beside it a view that takes
// files; the user's drag of that row, and its picture on the screen.
#pragma once

#include <vector>

#include "KIT/winl/winl-controls-view.h"
#include "KIT/winl/winl-creators.h"
#include "KIT/winl/winl-listview.h"
#include "KIT/winl/winl-wnd-view.h"
#include "KIT/winl/winl-wnd.h"
#include "platform/window/WindowModel.h"

// Xlib last: its macros would clash with the names above.
#include <X11/Xlib.h>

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

// The user presses on the row of the list (listId) of the dialog shown in
// xwindow and drags it (the list begins a drag after four steps) onto the
// root point (toX, toY), where the button comes up (the list hears it when
// release is set); events sent on display. The drag runs within these steps,
// until it ends.
inline void DragRowOut(Display* display, Window xwindow, HWND dialog, int listId, int toX, int toY,
                       bool release) {
  auto send = [&](XEvent event) {
    event.xany.display = display;
    event.xany.window = xwindow;
    XSendEvent(display, xwindow, True, NoEventMask, &event);
    XFlush(display);
  };
  Winl_vVivivI_listview* list = WINL_AsListView(GetDlgItem(dialog, listId));
  const WmRect row = list->FrameOfCell(0, 0);
  WmPoint p{row.x + 20, row.y + row.height / 2};
  if (!list->IsFlipped()) p.y = list->frame().height - p.y;
  const WmPoint base = list->ConvertTo(p, nullptr);
  const int x = static_cast<int>(base.x), y = static_cast<int>(list->window()->frame().height - base.y);
  XEvent press{};
  press.xbutton.type = ButtonPress;
  press.xbutton.button = Button1;
  press.xbutton.x = x;
  press.xbutton.y = y;
  press.xbutton.time = 5000;
  press.xbutton.same_screen = True;
  send(press);
  for (int step = 1; step <= 4; ++step) {
    if (step == 4) {
      XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, toX, toY);
      XSync(display, False);
    }
    XEvent motion{};
    motion.xmotion.type = MotionNotify;
    motion.xmotion.x = x + 5 * step;
    motion.xmotion.y = y;
    motion.xmotion.state = Button1Mask;
    motion.xmotion.time = 5000 + 20 * step;
    motion.xmotion.same_screen = True;
    send(motion);
    if (step == 4 && release) {
      XEvent up = press;
      up.xbutton.type = ButtonRelease;
      up.xbutton.state = Button1Mask;
      up.xbutton.time = 5100;
      send(up);
    }
    WmApplication::Shared().Step(0);
    XSync(display, False);
    WmApplication::Shared().Step(20);
  }
}

// While one lives, errors on its connection are passed over (a window of
// the root may go between the query and the look at it); the others' go
// to the handler before it.
class ErrorsPassedOver {
 public:
  explicit ErrorsPassedOver(Display* display) : m_display(display) {
    Passing() = display;
    Before() = XSetErrorHandler(Handle);
  }
  ~ErrorsPassedOver() {
    XSync(m_display, False);  // its errors come while it lives
    XSetErrorHandler(Before());
    Passing() = nullptr;
  }
  ErrorsPassedOver(const ErrorsPassedOver&) = delete;
  ErrorsPassedOver& operator=(const ErrorsPassedOver&) = delete;

 private:
  using Handler = int (*)(Display*, XErrorEvent*);
  static Display*& Passing() {
    static Display* display = nullptr;
    return display;
  }
  static Handler& Before() {
    static Handler before = nullptr;
    return before;
  }
  static int Handle(Display* display, XErrorEvent* error) {
    if (display == Passing()) return 0;
    return Before() ? Before()(display, error) : 0;
  }
  Display* m_display;
};

// The dragged row's pictures the server shows: the mapped windows of the
// root as large as the dragged area (100 x 16).
inline std::vector<Window> ShownRowPictures(Display* display) {
  std::vector<Window> shown;
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return shown;
  {
    ErrorsPassedOver gone(display);
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && a.width == 100 &&
          a.height == 16)
        shown.push_back(children[i]);
    }
  }
  if (children) XFree(children);
  return shown;
}
