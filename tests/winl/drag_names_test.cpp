// The names a drag of file names offers: on the drag pasteboard, one a
// line, while the drag runs, and handed to a view of this process that
// takes the drop; once the drag ended the caller's names may go, and
// nothing refers to them any more.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "KIT/winl/winl-handles.h"
#include "KIT/winl/winl-wnd-view.h"
#include "platform/window/WindowDrag.h"
#include "platform/window/WindowPasteboard.h"
#include "wnd_fixture.h"

namespace {

const char kFileType[] = "public.file-url";

std::string g_dropped;  // the names of the last drop, each with its NUL

long DropProc(HWND hwnd, unsigned int msg, unsigned long wParam, long lParam) {
  if (msg == WM_DROPFILES) {
    const auto* block = static_cast<const char*>(GlobalLock(reinterpret_cast<HGLOBAL>(wParam)));
    g_dropped.assign(block + 16, static_cast<size_t>(GlobalSize(reinterpret_cast<HGLOBAL>(wParam))) - 16);
    GlobalUnlock(reinterpret_cast<HGLOBAL>(wParam));
  }
  return LoggingProc(hwnd, msg, wParam, lParam);
}

// What a pasteboard holds: its types, and the data of the file type.
std::string Held(const WmPasteboard& board) {
  std::string held;
  for (const std::string& type : board.Types()) held += type + ";";
  std::vector<uint8_t> data;
  if (board.DataForType(kFileType, &data)) held += std::string(data.begin(), data.end());
  return held;
}

class DragNamesTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    WmPasteboard::ResetAll();
    g_dropped.clear();
  }
  void TearDown() override {
    WmApplication::Shared().dragHook = nullptr;
    WmPasteboard::ResetAll();
    WndTest::TearDown();
  }
};

TEST_F(DragNamesTest, TheNamesAreOfferedWhileTheDragRunsAndLetGoWhenItEnds) {
  struct Case {
    const char* what;
    std::vector<const char*> names;  // null: a hole in the caller's list
    bool declaredAnew;               // the drag pasteboard is declared again during the drag
    int drags;
    const char* during;  // the drag pasteboard while the drag runs
    std::string dropped;
    const char* after;  // the drag pasteboard once the drag ended
  };
  const Case cases[] = {
      {"two names",
       {"/banks/a.syx", "/banks/b c.syx"},
       false,
       1,
       "public.file-url;/banks/a.syx\n/banks/b c.syx\n",
       std::string("/banks/a.syx\0/banks/b c.syx\0\0", 29),
       ""},
      {"a hole among them",
       {"/banks/a.syx", nullptr, "/banks/b.syx"},
       false,
       1,
       "public.file-url;/banks/a.syx\n/banks/b.syx\n",
       std::string("/banks/a.syx\0/banks/b.syx\0\0", 27),
       ""},
      {"only holes", {nullptr, nullptr}, false, 0, "", "", "earlier;"},
      {"the pasteboard declared anew meanwhile",
       {"/banks/a.syx"},
       true,
       1,
       "public.file-url;/banks/a.syx\n",
       std::string("/banks/a.syx\0\0", 14),
       "another drag's;"},
  };
  auto* sourceWindow = new WmWindow(WmRect{500, 100, 200, 100}, kWmTitled);
  HWND source = MakeView(sourceWindow);
  auto* targetWindow = new WmWindow(WmRect{100, 100, 300, 200}, kWmTitled);
  HWND target = WINL_CreateWindowView(nullptr, targetWindow, reinterpret_cast<DLGPROC>(DropProc), 0);
  SetWindowLong(target, GWL_EXSTYLE, 0x10);
  ShowWindow(target, 2);
  WmPasteboard& board = WmPasteboard::Named("drag");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    board.DeclareTypes({"earlier"});
    g_dropped.clear();
    int drags = 0;
    std::string during;
    WmApplication::Shared().dragHook = [&](const WmDragSource& drag) {
      ++drags;
      during = Held(board);
      const bool dropped = WmDeliverDrop(targetWindow, WmPoint{20, 150}, drag);
      if (c.declaredAnew) board.DeclareTypes({"another drag's"});
      return dropped;
    };
    // The caller's names live in memory of their own, freed once the drag
    // ended: a pasteboard still referring to them would read freed memory.
    std::vector<char*> names;
    for (const char* name : c.names) names.push_back(name ? strdup(name) : nullptr);
    WINL_InitiateDragDropOfFileList(source, nullptr, const_cast<const char**>(names.data()),
                                    static_cast<int>(names.size()), nullptr);
    for (char* name : names) free(name);
    EXPECT_EQ(drags, c.drags);
    EXPECT_EQ(during, c.during);
    EXPECT_EQ(g_dropped, c.dropped);
    EXPECT_EQ(Held(board), c.after);
  }
}

// Data made when it is read: not before, again at each read, and no more
// once other data or types replace it.
TEST_F(DragNamesTest, APasteboardMakesItsDataWhenItIsRead) {
  WmPasteboard& board = WmPasteboard::Named("made");
  board.DeclareTypes({kFileType});
  int made = 0;
  const std::function<std::vector<uint8_t>()> maker = [&made] {
    ++made;
    return std::vector<uint8_t>{'a', '\n'};
  };
  EXPECT_FALSE(board.SetDataMaker("undeclared", maker));
  ASSERT_TRUE(board.SetDataMaker(kFileType, maker));
  EXPECT_EQ(made, 0) << "nothing made before it is read";
  EXPECT_EQ(Held(board), "public.file-url;a\n");
  EXPECT_EQ(Held(board), "public.file-url;a\n");
  EXPECT_EQ(made, 2);

  const struct {
    const char* what;
    std::function<void()> replace;
    const char* held;
  } replacements[] = {
      {"data set", [&] { board.SetString(kFileType, "b\n"); }, "public.file-url;b\n"},
      {"types declared", [&] { board.DeclareTypes({kFileType}); }, "public.file-url;"},
  };
  for (const auto& r : replacements) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(board.SetDataMaker(kFileType, maker));
    made = 0;
    r.replace();
    EXPECT_EQ(Held(board), r.held);
    EXPECT_EQ(made, 0);
  }
}

}  // namespace
