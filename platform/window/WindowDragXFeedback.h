// What the user sees of a drag of ours: the dragged area's picture beside
// the pointer, a cursor that tells whether the window under it takes the
// drop, and the picture sliding back when nothing took it.
#pragma once

#include "platform/window/WindowDrag.h"

// Xlib last: its macros would clash with the names above.
#include <X11/Xlib.h>

namespace WmXdnd {

// What the user sees of a drag of ours: the dragged area's picture beside
// the pointer (never under it, where the target is looked for), a cursor
// that tells whether the window under the pointer takes the drop, and the
// picture sliding back to where it came from when nothing took it.
class DragFeedback {
 public:
  DragFeedback(Display* d, const WmDragSource& source);
  ~DragFeedback() { Close(); }
  // Before the connection may close.
  void Close();
  Cursor cursor() const { return m_refused; }
  // The pointer is at the root point (x, y): the picture goes beside it.
  void MoveTo(int x, int y);
  // The window under the pointer takes the drop or not: the cursor tells,
  // through the drag's grab of the pointer (grabbed) or else the grab of the
  // press that started the drag, which the presenter's connection holds.
  void Taken(bool taken, bool grabbed);
  // Nothing took the drop: the picture slides back to the dragged area,
  // and goes; the program's loop moves it once the drag ended, taking
  // input and drawing meanwhile.
  void SlideBack();
  void Hide();

 private:
  static const int kBeside = 12;  // the picture's offset from the pointer
  static const int kLargest = 256;

  // A window of the dragged area's pixels, over the area at first.
  void ShowPicture(const WmDragSource& source);
  void PressCursor(Cursor cursor);

  Display* m_display;
  WmWindow* m_window = nullptr;  // the drag's, whose press may hold the pointer
  Cursor m_refused = 0, m_taken = 0;
  Window m_picture = 0;
  int m_homeX = 0, m_homeY = 0;  // the dragged area's root point
  int m_x = -1, m_y = -1;        // the pointer's
  bool m_shown = false, m_showsTaken = false;
  bool m_onPress = false;  // the cursor was set on the press's grab
};

}  // namespace WmXdnd
