// A dropped-files block read while the layer hands it out (WM_DROPFILES,
// the enter hook), its names found from an index rather than counted from
// the first, answers as any block does: the count, each name in any order,
// nothing past the last, a name cut to the buffer, its full length without
// one.
#include <cstring>
#include <string>
#include <vector>

#include "KIT/winl/winl-handles.h"
#include "KIT/winl/winl-wnd-view.h"
#include "platform/window/WindowDrag.h"
#include "wnd_fixture.h"

namespace {

const std::vector<std::string> kNames = {"/banks/one.syx", "/banks/two three.mid", "/banks/4.syx"};

// The answers to a table of queries of a block.
std::vector<std::string> Queries(HDROP drop) {
  const struct {
    unsigned index;
    unsigned size;  // of the buffer, 0: none given
  } queries[] = {{0xFFFFFFFFu, 0}, {2, 64}, {0, 64}, {1, 64}, {3, 64}, {1, 4}, {1, 0}, {0xFFFFFFFFu, 64}};
  std::vector<std::string> answers;
  for (const auto& q : queries) {
    char buffer[64] = "untouched";
    const unsigned result = DragQueryFile(drop, q.index, q.size ? buffer : nullptr, q.size);
    answers.push_back(std::to_string(result) + (q.size ? " " + std::string(buffer) : ""));
  }
  return answers;
}

std::vector<std::string> g_handedOut, g_ownCopy, g_entered;

long DropProc(HWND hwnd, unsigned int msg, unsigned long wParam, long lParam) {
  if (msg == WM_DROPFILES) {
    HDROP drop = reinterpret_cast<HDROP>(wParam);
    g_handedOut = Queries(drop);
    // The same bytes in a block of their own, which nobody hands out.
    HGLOBAL copy = GlobalAlloc(0, GlobalSize(drop));
    memcpy(copy, drop, static_cast<size_t>(GlobalSize(drop)));
    g_ownCopy = Queries(copy);
    GlobalFree(copy);
    return 0;
  }
  return LoggingProc(hwnd, msg, wParam, lParam);
}

// The same names handed out to the enter hook, then with the drop, and
// returned to a caller who frees them.
TEST_F(WndTest, DroppedNamesReadWhileHandedOutAnswerAsAnyBlock) {
  auto* window = new WmWindow(WmRect{100, 100, 300, 200}, kWmTitled);
  HWND view = WINL_CreateWindowView(nullptr, window, reinterpret_cast<DLGPROC>(DropProc), 0);
  SetWindowLong(view, GWL_EXSTYLE, 0x10);
  WmDragInfo drag;
  drag.files = kNames;
  drag.window = window;
  drag.location = WmPoint{20, 150};
  WINL_DDrop_onDragEnter = [](HGLOBAL drop, int, int) { g_entered = Queries(drop); };
  EXPECT_EQ(WINL_DragEntered(view, drag), 4);
  WINL_DDrop_onDragEnter = nullptr;
  ASSERT_TRUE(WINL_PerformDragOperation(view, drag));
  const std::vector<std::string> expected = {
      "3",  "12 /banks/4.syx", "14 /banks/one.syx", "20 /banks/two three.mid", "0 untouched", "3 /ba",
      "20", "3 untouched"};
  EXPECT_EQ(g_entered, expected);
  EXPECT_EQ(g_handedOut, expected);
  EXPECT_EQ(g_ownCopy, g_handedOut);
  HGLOBAL returned = WINL_ExtendedDragOp(view, drag, true);
  ASSERT_NE(returned, nullptr);
  EXPECT_EQ(Queries(returned), expected);
  GlobalFree(returned);  // the caller's
}

}  // namespace
