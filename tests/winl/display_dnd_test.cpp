// Drag and drop between a dialog of the layer on the test display and
// another X program: xdnd_peer, a small Xlib client of the tests, or
// layer_dnd_peer, a second program of the layer. Files the other program
// drops onto a view arrive as WM_DROPFILES, a view that takes no files
// refuses them, a list of any size arrives, each action proposed is
// answered with the copy the view made, and a promise over a file of the
// view's folder is asked about first. A list row dragged out of the dialog
// gives the other program the promised file (or the files, with the
// actions they may take, in pieces when large), also with the button
// really held (XTest) while the drag hovers over the other window, leaves
// it and comes back, and with the "Copy" alert answered by a click, at
// once or after a while, when the file exists there already; the other
// program giving up or ending meanwhile ends the drag at once and nothing
// is written. The dragged row's picture follows the pointer, and slides
// back while the dialog takes input. Skipped without a display.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "KIT/winl/winl-controls-view.h"
#include "KIT/winl/winl-creators.h"
#include "display_fixture.h"
#include "dnd_dialog.h"
#include "platform/window/WindowDragX.h"
#include "platform/window/WindowPanels.h"
#include "tests/support/child_process.h"
#include "tests/support/read_file.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xtest_input.h"

// After the layer's headers: Xlib's macros clash with names used there.
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

namespace {

HWND g_dropView = nullptr;
std::vector<std::string> g_dropped;
POINT g_dropPoint{0, 0};
int g_enters = 0;
int g_clicks = 0;  // presses the view took
// Runs as the view takes a press, when set.
std::function<void()> g_onClick;

long DropViewProc(HWND hwnd, unsigned int msg, unsigned long wParam, long lParam) {
  if (msg == WM_LBUTTONDOWN) {
    ++g_clicks;
    if (g_onClick) g_onClick();
  }
  if (msg == WM_DROPFILES) {
    HDROP drop = reinterpret_cast<HDROP>(wParam);
    const unsigned count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    for (unsigned i = 0; i < count; ++i) {
      char name[1024];
      DragQueryFile(drop, i, name, sizeof name);
      g_dropped.push_back(name);
    }
    DragQueryPoint(drop, &g_dropPoint);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

enum { kPatches = 30 };
std::string g_folderWritten;
// When not empty, a dragged row offers these files instead of a promise.
std::vector<std::string> g_dragFiles;
// The drag of the row began, and ended (the dialog takes input again).
std::atomic<bool> g_dragBegan{false}, g_dragEnded{false};
// Runs as the drag of the row begins, when set.
std::function<void()> g_onDragBegin;

// When set, the promise's writer fails: it writes nothing.
bool g_writerFails = false;

// The row the user drags out becomes a file: the promise's writer.
void WritePatch(const char* path) {
  g_folderWritten = path;
  if (!g_writerFails) std::ofstream(path) << "F0 3E 01 F7 from the dragged row";
}

long DndDialogProc(HWND hwnd, unsigned int msg, unsigned long wParam, long lParam) {
  if (msg == WM_NOTIFY && lParam) {
    const auto* record = reinterpret_cast<const NMLISTVIEW*>(lParam);
    if (record->hdr.code == LVN_BEGINDRAG) {
      // The drag starts from the dialog, a window view of the layer.
      RECT rect{10, 10, 110, 26};
      g_dragBegan = true;
      if (g_onDragBegin) g_onDragBegin();
      if (g_dragFiles.empty()) {
        WINL_InitiateDragDrop(hwnd, &rect, "Init Bank.syx", WritePatch);
      } else {
        std::vector<const char*> names;
        for (const std::string& file : g_dragFiles) names.push_back(file.c_str());
        WINL_InitiateDragDropOfFileList(hwnd, &rect, names.data(), static_cast<int>(names.size()), nullptr);
      }
      g_dragEnded = true;
    }
  }
  (void)wParam;
  return msg == WM_INITDIALOG ? 1 : 0;
}

void BuildDndDialog(HWND hwnd, int) {
  g_dropView = BuildListAndDropView(hwnd, kPatches, reinterpret_cast<DLGPROC>(DropViewProc));
}

// The "Copy" alert's title and text when the row's file is there already.
const char kCopyQuestion[] =
    "Copy: An item named \"Init Bank.syx\" already exists in this location. Do you want to replace it with "
    "the one you're moving?";

// Whether the running drag answers another program that asks for its
// types (within 10 s, a long time for an answer given at once).
bool DragAnswersARequest() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  const Window requestor = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XConvertSelection(d, XInternAtom(d, "XdndSelection", False), XInternAtom(d, "TARGETS", False),
                    XInternAtom(d, "PROBE", False), requestor, CurrentTime);
  XFlush(d);
  XEvent answer;
  bool came = false;
  for (int i = 0; i < 1000 && !came; ++i) {
    came = XCheckTypedWindowEvent(d, requestor, SelectionNotify, &answer);
    if (!came) usleep(10000);
  }
  XCloseDisplay(d);
  return came && answer.xselection.property != None;
}

// The largest list of names taken unless a test says otherwise.
const size_t kListBytes = size_t{64} << 20;

char kDndDialog[] = "dnd dialog";
WINL_DialogResourceIndex g_dndRecord{kDndDialog, "Patches", 0x4 | 0x10, BuildDndDialog, 320, 130, nullptr};

class DisplayDndTest : public XDisplayTest {
 protected:
  void SetUp() override {
    XDisplayTest::SetUp();
    if (IsSkipped()) return;
    g_dropped.clear();
    g_folderWritten.clear();
    g_dragFiles.clear();
    g_dragBegan = g_dragEnded = false;
    g_enters = 0;
    g_clicks = 0;
    g_onClick = nullptr;
    g_onDragBegin = nullptr;
    g_writerFails = false;
    // However busy the machine, lists are given the time they take (their
    // bound has a test of its own).
    WmXdndSetListBounds(kListBytes, 600000);
    ASSERT_TRUE(m_temp.Made());
    m_dir = m_temp.Name();
    m_dialog = ShowDialog(&g_dndRecord, reinterpret_cast<DLGPROC>(DndDialogProc), &m_xwindow);
    ASSERT_NE(m_dialog, nullptr);
  }
  void TearDown() override {
    g_onClick = nullptr;
    g_onDragBegin = nullptr;
    WmXdndSetListBounds(kListBytes, 10000);
    WmApplication::Shared().stepHook = nullptr;
    WINL_DDrop_onDragEnter = nullptr;
    WINL_DDrop_getDroppedFileTargetPath = nullptr;
    EXPECT_TRUE(m_temp.Remove());
    XDisplayTest::TearDown();
  }
  // The root point of p in view (from its top left).
  void RootPoint(WmView* view, WmPoint p, int* x, int* y) {
    int wx, wy;
    WindowPoint(view, p, &wx, &wy);
    Window child;
    XTranslateCoordinates(m_display, m_xwindow, DefaultRootWindow(m_display), wx, wy, x, y, &child);
  }
  // Runs the peer, stepping the application until it ends; its exit code.
  // What it printed goes to the test's record.
  int RunPeer(ChildProcess& peer) {
    StepUntil([&] { return !peer.Running(); });
    std::string line;
    while (peer.ReadLine(line, std::chrono::milliseconds(100))) RecordProperty("peer", line);
    return peer.Running() ? -1 : peer.ExitCode();
  }

  // The other program's next line that is not about a drag coming or
  // going; false after a generous guard.
  static bool ReadResult(ChildProcess& peer, std::string* line) {
    while (peer.ReadLine(*line, std::chrono::seconds(20)))
      if (*line != "entered" && *line != "left") return true;
    return false;
  }
  // Reads the other program's lines into heard until what; false when it
  // does not come within a generous guard.
  static bool Hear(ChildProcess& peer, const char* what, std::vector<std::string>* heard) {
    std::string line;
    while (peer.ReadLine(line, std::chrono::seconds(20))) {
      heard->push_back(line);
      if (line == what) return true;
    }
    return false;
  }
  // Waits until the drag of the row has ended; false when it does not
  // within 10 s.
  static bool DragEnds() {
    for (int i = 0; i < 1000 && !g_dragEnded; ++i) usleep(10000);
    return g_dragEnded;
  }
  // Starts the other program taking drops in a window at (700, 100) of
  // 200 x 150, with the environment given; false when it did not come up.
  bool StartReceiver(std::unique_ptr<ChildProcess>* peer, const std::vector<std::string>& environment = {}) {
    peer->reset(new ChildProcess(XDND_PEER, {"receive", m_dir, "700", "100", "200", "150"}, environment,
                                 ChildStreams{true, true, "", ""}));
    std::string line;
    return (*peer)->Started() && (*peer)->ReadLine(line, std::chrono::seconds(10)) &&
           line.rfind("ready ", 0) == 0;
  }
  // The user presses on the list's row and drags it out of the dialog onto
  // the other program's window, where the button comes up: the list counts
  // four drag steps before it begins a drag, and by the fourth the pointer
  // is over the other window.
  void DragRowOut() { ::DragRowOut(m_display, m_xwindow, m_dialog, kPatches, 800, 170, false); }

  // The user holds the button on the list's row and drags it with real
  // input of the server (XTest, on a connection of their own while this
  // thread runs the application): a few small steps on the row (the list
  // begins a drag after four), then across to the root point (toX, toY);
  // travel() moves on from there (false: something went wrong) before the
  // button comes up. When the "Copy" alert shows, beforeAnswer() runs and
  // the user clicks the alert's button (a drag that ends without one
  // waits for none); then after() runs (false: the test
  // failed, and an alert still up is answered "Stop"). The alert's title
  // and text, empty when none showed.
  std::string HeldDrag(int toX, int toY, const std::function<bool(XTestInput&)>& travel, int button,
                       const std::function<void()>& beforeAnswer, const std::function<bool()>& after) {
    // The alert, once it shows: its X window and the button's centre.
    std::atomic<unsigned long> alertWindow{0};
    std::atomic<int> buttonX{0}, buttonY{0};
    std::atomic<bool> gaveUp{false}, done{false};
    std::string alertText;
    g_dragEnded = false;
    WmApplication::Shared().stepHook = [&] {
      WmApplication& app = WmApplication::Shared();
      auto* alert = app.windows().empty() ? nullptr : dynamic_cast<WmAlert*>(app.windows().front());
      if (!alert || !alert->presenter() || !alert->presenter()->NativeWindow()) return;
      if (gaveUp) {
        alert->Press(1);  // "Stop": the test failed, end the drag
        return;
      }
      alertText = alert->title + ": " + alert->message();
      const WmRect r = alert->ButtonRect(button);
      buttonX = static_cast<int>(r.x + r.width / 2);
      buttonY = static_cast<int>(r.y + r.height / 2);
      alertWindow = alert->presenter()->NativeWindow();
    };
    Winl_vVivivI_listview* list = WINL_AsListView(GetDlgItem(m_dialog, kPatches));
    const WmRect row = list->FrameOfCell(0, 0);
    int rowX, rowY;
    RootPoint(list, WmPoint{row.x + 20, row.y + row.height / 2}, &rowX, &rowY);
    std::thread user([&] {
      Display* own = XOpenDisplay(nullptr);
      XTestInput input(own);
      bool ok = own != nullptr;
      if (ok) {
        input.MoveTo(rowX, rowY);
        input.Button(true);
        for (int step = 1; step <= 6; ++step) {
          input.MoveTo(rowX + 4 * step, rowY);
          usleep(30000);  // a hand's pace
        }
        for (int step = 1; step <= 8; ++step) {
          input.MoveTo(rowX + 24 + (toX - rowX - 24) * step / 8, rowY + (toY - rowY) * step / 8);
          usleep(30000);
        }
        ok = travel(input);
        input.Button(false);
      }
      for (int i = 0; ok && i < 2000 && !alertWindow && !g_dragEnded; ++i) usleep(10000);
      if (ok && alertWindow) {
        beforeAnswer();
        input.Click(alertWindow, buttonX, buttonY);
      }
      if (!ok || !after()) gaveUp = true;
      if (own) XCloseDisplay(own);
      done = true;
    });
    const auto started = std::chrono::steady_clock::now();
    while (!done && std::chrono::steady_clock::now() - started < std::chrono::seconds(120))
      WmApplication::Shared().Step(10);
    gaveUp = true;
    user.join();
    WmApplication::Shared().stepHook = nullptr;
    return alertText;
  }
  // Starts a second program of the layer taking drops in a dialog at
  // (700, 100) of 200 x 150, its promised files going into this test's
  // folder (waiting patienceMs for one, when given); false when it did not
  // come up there.
  bool StartLayerTarget(std::unique_ptr<ChildProcess>* peer, const std::string& patienceMs = "") {
    std::vector<std::string> arguments{m_dir, "700", "100"};
    if (!patienceMs.empty()) arguments.push_back(patienceMs);
    peer->reset(new ChildProcess(LAYER_DND_PEER, arguments, {}, ChildStreams{true, true, "", ""}));
    std::string line;
    if (!(*peer)->Started() || !(*peer)->ReadLine(line, std::chrono::seconds(20)) ||
        line.rfind("ready ", 0) != 0)
      return false;
    const Window window = strtoul(line.c_str() + 6, nullptr, 10);
    return StepUntil([&] {
      XWindowAttributes attributes;
      int x = 0, y = 0;
      Window child;
      return XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable &&
             XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child) &&
             x == 700 && y == 100;
    });
  }
  // The files of this test's folder and what each holds.
  std::map<std::string, std::string> FolderContents() {
    std::map<std::string, std::string> files;
    if (DIR* dir = opendir(m_dir.c_str())) {
      while (dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') files[entry->d_name] = Contents(m_dir + "/" + entry->d_name);
      closedir(dir);
    }
    return files;
  }
  static std::string Contents(const std::string& path) {
    std::ifstream file(path);
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
  }

  // The cursor the server shows now (size, hot spot, pixels).
  static std::vector<unsigned long> ShownCursor(Display* d) {
    std::vector<unsigned long> looks;
    XFixesCursorImage* image = XFixesGetCursorImage(d);
    if (!image) return looks;
    looks = {image->width, image->height, image->xhot, image->yhot};
    looks.insert(looks.end(), image->pixels, image->pixels + image->width * image->height);
    XFree(image);
    return looks;
  }
  // Waits (on a connection of the caller's) until the server shows a cursor
  // that looks as wanted; false after a generous guard.
  static bool Shows(Display* d, const std::vector<unsigned long>& wanted) {
    for (int i = 0; i < 1000; ++i) {
      if (ShownCursor(d) == wanted) return true;
      usleep(10000);
    }
    return false;
  }
  // How the server shows a cursor of the standard font: shown on a window
  // of the test's own under the pointer.
  std::vector<unsigned long> CursorLooks(unsigned shape) {
    const Window root = DefaultRootWindow(m_display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window window = XCreateWindow(m_display, root, 1800, 950, 40, 40, 0, CopyFromParent, InputOnly,
                                        CopyFromParent, CWOverrideRedirect, &attributes);
    const Cursor cursor = XCreateFontCursor(m_display, shape);
    XDefineCursor(m_display, window, cursor);
    XMapRaised(m_display, window);
    XWarpPointer(m_display, None, root, 0, 0, 0, 0, 1820, 970);
    XSync(m_display, False);
    const std::vector<unsigned long> looks = ShownCursor(m_display);
    XDestroyWindow(m_display, window);
    XFreeCursor(m_display, cursor);
    XSync(m_display, False);
    return looks;
  }

  TempFolder m_temp{"winl-dnd-"};
  std::string m_dir;
  HWND m_dialog = nullptr;
  Window m_xwindow = 0;
};

TEST_F(DisplayDndTest, FilesDroppedByAnotherProgramArriveAtTheView) {
  const std::string first = m_dir + "/Bass 1.syx", second = m_dir + "/100% Pads.mid";
  std::ofstream(first) << "x";
  std::ofstream(second) << "y";
  WINL_DDrop_onDragEnter = [](HGLOBAL drop, int, int) {
    if (drop) ++g_enters;
  };
  int x, y;
  RootPoint(WINL_AsView(g_dropView), WmPoint{30, 40}, &x, &y);

  ChildProcess peer(XDND_PEER,
                    {"drop", std::to_string(m_xwindow), std::to_string(x), std::to_string(y), first, second},
                    {}, ChildStreams{false, true, "", ""});
  ASSERT_TRUE(peer.Started());
  EXPECT_EQ(RunPeer(peer), 0) << "the other program saw its drop taken";
  EXPECT_EQ(g_dropped, (std::vector<std::string>{first, second}))
      << "names with a blank and a % arrive whole";
  EXPECT_EQ(g_dropPoint.x, 30);
  EXPECT_EQ(g_dropPoint.y, 40) << "in the view's own coordinates";
  EXPECT_EQ(g_enters, 1) << "the enter hook saw the files";

  // Over the list, which takes no files, the drop is refused.
  g_dropped.clear();
  RootPoint(WINL_AsView(GetDlgItem(m_dialog, kPatches)), WmPoint{20, 20}, &x, &y);
  ChildProcess refused(XDND_PEER,
                       {"drop", std::to_string(m_xwindow), std::to_string(x), std::to_string(y), first}, {},
                       ChildStreams{false, true, "", ""});
  EXPECT_EQ(RunPeer(refused), 2);
  EXPECT_TRUE(g_dropped.empty());
}

TEST_F(DisplayDndTest, AFilePromisedByAnotherProgramIsWrittenWhereTheViewSays) {
  static std::string folder;
  folder = m_dir;
  WINL_DDrop_getDroppedFileTargetPath = [](const char* type) {
    EXPECT_STREQ(type, "syx") << "the promised file's type";
    return folder.c_str();
  };
  int x, y;
  RootPoint(WINL_AsView(g_dropView), WmPoint{10, 10}, &x, &y);
  ChildProcess peer(XDND_PEER,
                    {"promise", std::to_string(m_xwindow), std::to_string(x), std::to_string(y), "Lead 2.syx",
                     "promised bytes"},
                    {}, ChildStreams{false, true, "", ""});
  ASSERT_TRUE(peer.Started());
  EXPECT_EQ(RunPeer(peer), 0);
  const std::string path = m_dir + "/Lead 2.syx";
  EXPECT_EQ(g_dropped, std::vector<std::string>{path}) << "the written file arrives as the drop";
  std::ifstream written(path);
  std::stringstream contents;
  contents << written.rdbuf();
  EXPECT_EQ(contents.str(), "promised bytes");
}

// A promised file arrives only as a plain file written into the view's
// folder: a source that says it wrote the folder itself, the one above it,
// a folder or a link inside it, or a file elsewhere, drops nothing; nor
// does one that gives the drag up when asked for the file (the view does
// not wait for it).
TEST_F(DisplayDndTest, APromiseTheSourceDoesNotKeepDropsNothing) {
  static std::string folder;
  folder = m_dir;
  WINL_DDrop_getDroppedFileTargetPath = [](const char*) { return folder.c_str(); };
  ASSERT_EQ(mkdir((m_dir + "/Sub").c_str(), 0700), 0);
  std::ofstream(m_dir + "/Sub/Real.syx") << "elsewhere";
  ASSERT_EQ(symlink((m_dir + "/Sub/Real.syx").c_str(), (m_dir + "/Link.syx").c_str()), 0);
  int x, y;
  RootPoint(WINL_AsView(g_dropView), WmPoint{10, 10}, &x, &y);
  const std::string kept = m_dir + "/Lead 2.syx";
  const struct {
    std::string environment;
    bool dropped;
  } cases[] = {
      {"PEER_REPORTS=" + kept, true},  // as promised
      {"PEER_REPORTS=" + m_dir + "/..", false},
      {"PEER_REPORTS=" + m_dir + "/.", false},
      {"PEER_REPORTS=" + m_dir + "/Sub", false},
      {"PEER_REPORTS=" + m_dir + "/Link.syx", false},
      {"PEER_REPORTS=" + m_dir + "/Sub/Real.syx", false},
      {"PEER_GIVES_UP=1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.environment);
    g_dropped.clear();
    remove(kept.c_str());  // no question whether to write over it
    ChildProcess peer(XDND_PEER,
                      {"promise", std::to_string(m_xwindow), std::to_string(x), std::to_string(y),
                       "Lead 2.syx", "promised bytes"},
                      {c.environment}, ChildStreams{false, true, "", ""});
    ASSERT_TRUE(peer.Started());
    EXPECT_EQ(RunPeer(peer), c.dropped ? 0 : 3) << "the other program hears whether the drop was taken";
    EXPECT_EQ(g_dropped, c.dropped ? std::vector<std::string>{kept} : std::vector<std::string>{});
  }
}

TEST_F(DisplayDndTest, ARowDraggedOutGivesTheOtherProgramThePromisedFile) {
  std::unique_ptr<ChildProcess> peer;
  ASSERT_TRUE(StartReceiver(&peer));
  DragRowOut();
  std::string line;
  ASSERT_TRUE(ReadResult(*peer, &line));
  EXPECT_EQ(line, "offers XdndActionCopy XdndActionMove, proposed XdndActionCopy")
      << "a file written anew is copied or moved";
  ASSERT_TRUE(ReadResult(*peer, &line));
  EXPECT_EQ(line, "saved " + m_dir + "/Init Bank.syx S");
  EXPECT_EQ(peer->Wait(), 0);
  EXPECT_EQ(g_folderWritten, m_dir + "/Init Bank.syx");
  std::ifstream written(m_dir + "/Init Bank.syx");
  std::stringstream contents;
  contents << written.rdbuf();
  EXPECT_EQ(contents.str(), "F0 3E 01 F7 from the dragged row") << "the promised file's contents arrived";
}

// Files dragged out of the dialog: the other program hears which actions
// are offered and which is proposed (Shift moves, Shift and Control link)
// and gets the names, also a list larger than the largest request this
// server takes (it goes in pieces, and the other program says so).
TEST_F(DisplayDndTest, FilesDraggedOutReachTheOtherProgramAsTheirNames) {
  const long words =
      XExtendedMaxRequestSize(m_display) ? XExtendedMaxRequestSize(m_display) : XMaxRequestSize(m_display);
  std::vector<std::string> many;
  for (size_t bytes = 0; bytes <= static_cast<size_t>(words) * 4;) {
    many.push_back(m_dir + "/" + std::string(200, 'p') + std::to_string(many.size()) + ".syx");
    bytes += many.back().size() + 9;  // "file://" and CR LF
  }
  const std::vector<std::string> two = {m_dir + "/a b.syx", m_dir + "/c.mid"};
  const struct {
    const std::vector<std::string>& files;
    std::vector<KeySym> held;
    const char* proposed;
  } cases[] = {
      {two, {}, "XdndActionCopy"},
      {two, {XK_Shift_L}, "XdndActionMove"},
      {two, {XK_Shift_L, XK_Control_L}, "XdndActionLink"},
      {many, {}, "XdndActionCopy"},
  };
  const bool keys = XTestInput(m_display).Available();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.files.size()) + " files, proposed " + c.proposed);
    if (!c.held.empty() && !keys) continue;  // keys are held through XTest
    g_dragFiles = c.files;
    std::unique_ptr<ChildProcess> peer;
    ASSERT_TRUE(StartReceiver(&peer));
    for (KeySym key : c.held)
      XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), True, CurrentTime);
    XSync(m_display, False);
    DragRowOut();
    for (KeySym key : c.held)
      XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), False, CurrentTime);
    XSync(m_display, False);
    std::string line;
    ASSERT_TRUE(ReadResult(*peer, &line));
    EXPECT_EQ(line,
              std::string("offers XdndActionCopy XdndActionMove XdndActionLink, proposed ") + c.proposed);
    if (c.files.size() > 2) {
      ASSERT_TRUE(ReadResult(*peer, &line));
      EXPECT_EQ(line, "in pieces");
    }
    std::vector<std::string> uris;
    while (uris.size() < c.files.size() && ReadResult(*peer, &line)) uris.push_back(line);
    ASSERT_EQ(uris.size(), c.files.size());
    if (c.files.size() == 2) {
      EXPECT_EQ(uris, (std::vector<std::string>{"uri file://" + m_dir + "/a%20b.syx",
                                                "uri file://" + m_dir + "/c.mid"}));
    } else {
      EXPECT_EQ(uris.front(), "uri file://" + c.files.front());
      EXPECT_EQ(uris.back(), "uri file://" + c.files.back());
    }
    EXPECT_EQ(peer->Wait(), 0);
  }
}

// The user drags the list's row, which offers two names, onto the view
// beside it in the same dialog: the view sees the names as the drag enters
// and takes them where the button came up.
TEST_F(DisplayDndTest, FilesDraggedOntoTheDialogsOwnViewArriveThere) {
  g_dragFiles = {m_dir + "/a b.syx", m_dir + "/100% Pads.mid"};
  WINL_DDrop_onDragEnter = [](HGLOBAL drop, int, int) {
    if (drop && DragQueryFile(static_cast<HDROP>(drop), 0xFFFFFFFF, nullptr, 0) == 2) ++g_enters;
  };
  int x, y;
  RootPoint(WINL_AsView(g_dropView), WmPoint{30, 40}, &x, &y);
  ::DragRowOut(m_display, m_xwindow, m_dialog, kPatches, x, y, false);
  ASSERT_TRUE(StepUntil([] { return g_dragEnded.load(); }));
  EXPECT_EQ(g_enters, 1) << "the enter hook saw both names";
  EXPECT_EQ(g_dropped, g_dragFiles);
  EXPECT_EQ(g_dropPoint.x, 30);
  EXPECT_EQ(g_dropPoint.y, 40) << "in the view's own coordinates";
}

TEST_F(DisplayDndTest, AListTooLargeForOneRequestArrivesWholeWithTheProposedAction) {
  // Over a megabyte of names: the other program sends them in pieces.
  const std::string listFile = m_dir + "/list.txt";
  std::vector<std::string> names;
  {
    std::ofstream list(listFile);
    for (int i = 0; i < 6000; ++i) {
      names.push_back(m_dir + "/" + std::string(180, 'p') + std::to_string(i) + ".syx");
      list << names.back() << "\n";
      std::ofstream(names.back()) << "x";  // names of files that are there
    }
  }
  int x, y;
  RootPoint(WINL_AsView(g_dropView), WmPoint{30, 40}, &x, &y);
  ChildProcess peer(XDND_PEER,
                    {"drop", std::to_string(m_xwindow), std::to_string(x), std::to_string(y), "@" + listFile},
                    {"PEER_ACTION=XdndActionMove"}, ChildStreams{false, true, "", ""});
  ASSERT_TRUE(peer.Started());
  StepUntil([&] { return !peer.Running(); });
  std::vector<std::string> lines;
  std::string line;
  while (peer.ReadLine(line, std::chrono::milliseconds(100))) lines.push_back(line);
  EXPECT_EQ(peer.Running() ? -1 : peer.ExitCode(), 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"status XdndActionCopy", "finished 1 XdndActionCopy"}))
      << "the view took the names and moved nothing: the other program keeps its files";
  ASSERT_EQ(g_dropped.size(), names.size());
  EXPECT_EQ(g_dropped.front(), names.front());
  EXPECT_EQ(g_dropped.back(), names.back());
}

// However the other program sends its list, the view gets every name, in
// order, and the enter hook saw them all first: whole in one property (more
// than is read at once), in pieces of an odd size (lines and their escapes
// cut anywhere), in more bytes than it said, its last line unended.
TEST_F(DisplayDndTest, AListArrivesWholeHoweverTheOtherProgramSendsIt) {
  const std::string listFile = m_dir + "/list.txt";
  std::vector<std::string> names;
  {
    std::ofstream list(listFile);
    for (int i = 0; i < 3000; ++i) {
      names.push_back(m_dir + "/" + std::string(120, 'p') + " 100% " + std::to_string(i) + ".syx");
      list << names.back() << "\n";
      std::ofstream(names.back()) << "x";
    }
  }
  static size_t entered;
  WINL_DDrop_onDragEnter = [](HGLOBAL drop, int, int) {
    entered = DragQueryFile(static_cast<HDROP>(drop), 0xFFFFFFFF, nullptr, 0);
  };
  int x, y;
  RootPoint(WINL_AsView(g_dropView), WmPoint{30, 40}, &x, &y);
  const char* const cases[] = {"PEER_PIECE_BYTES=16000000", "PEER_PIECE_BYTES=997", "PEER_INCR_SIZE=70000",
                               "PEER_LAST_LINE_UNENDED=1"};
  for (const char* how : cases) {
    SCOPED_TRACE(how);
    g_dropped.clear();
    entered = 0;
    ChildProcess peer(
        XDND_PEER, {"drop", std::to_string(m_xwindow), std::to_string(x), std::to_string(y), "@" + listFile},
        {how}, ChildStreams{false, true, "", ""});
    ASSERT_TRUE(peer.Started());
    EXPECT_EQ(RunPeer(peer), 0) << "the other program saw its drop taken";
    EXPECT_EQ(entered, names.size());
    ASSERT_EQ(g_dropped.size(), names.size());
    EXPECT_TRUE(g_dropped == names) << "each name whole, in order";
  }
}

// The user holds the button on the list's row and drags it, with real input
// of the server, over the other program's window, away from it and back,
// and lets go there. The file is there already: the "Copy" alert asks and
// the user clicks one of its buttons.
TEST_F(DisplayDndTest, AHeldDragHoversLeavesComesBackAndTheCopyAlertIsAnswered) {
  if (!XTestInput(m_display).Available()) GTEST_SKIP() << "the X server has no XTest";
  struct Case {
    int button;
    const char* written;   // where the other program hears the file went
    const char* original;  // what the file there holds afterwards
  };
  const Case cases[] = {
      {2, "Init Bank.syx", "F0 3E 01 F7 from the dragged row"},      // "Replace"
      {0, "Init Bank 001.syx", "a bank the user had saved before"},  // "Keep Both Files"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    std::ofstream(m_dir + "/Init Bank.syx") << "a bank the user had saved before";
    remove((m_dir + "/Init Bank 001.syx").c_str());
    std::unique_ptr<ChildProcess> peer;
    ASSERT_TRUE(StartReceiver(&peer));
    std::vector<std::string> heard;
    auto hear = [&](const char* what) { return Hear(*peer, what, &heard); };
    std::string result;
    const std::string alertText = HeldDrag(
        800, 175,
        [&](XTestInput& input) {
          bool ok = hear("entered");
          if (ok) input.MoveTo(1500, 900);  // off the other window
          ok = ok && hear("left");
          if (ok) input.MoveTo(790, 170);
          return ok && hear("entered");
        },
        c.button, [] {},
        [&] {
          std::string line;
          while (peer->ReadLine(line, std::chrono::seconds(20)))
            if (line.rfind("saved ", 0) == 0) {
              result = line;
              return true;
            }
          return false;
        });
    StepUntil([&] { return !peer->Running(); });

    EXPECT_EQ(heard, (std::vector<std::string>{"entered", "left", "entered"}))
        << "the drag came, left and came back while the button was held";
    EXPECT_EQ(alertText, kCopyQuestion);
    EXPECT_EQ(result, "saved " + m_dir + "/" + c.written + " S")
        << "the click reached the alert and the other program hears where the file went";
    EXPECT_EQ(Contents(m_dir + "/Init Bank.syx"), c.original);
    EXPECT_EQ(Contents(m_dir + "/" + c.written), "F0 3E 01 F7 from the dragged row");
  }
}

// Whatever the other program proposes, the view answers and finishes the
// action it carried out: it took the names and moved, linked or deleted
// nothing, so a program that deletes what it was told was moved keeps its
// files.
TEST_F(DisplayDndTest, EachProposedActionIsAnsweredWithTheOneTheViewCarriedOut) {
  const std::string file = m_dir + "/Bass 1.syx";
  std::ofstream(file) << "x";
  int x, y;
  RootPoint(WINL_AsView(g_dropView), WmPoint{30, 40}, &x, &y);
  const struct {
    const char* proposed;
    const char* answered;
  } cases[] = {
      {"XdndActionCopy", "XdndActionCopy"},       {"XdndActionMove", "XdndActionCopy"},
      {"XdndActionLink", "XdndActionCopy"},       {"XdndActionAsk", "XdndActionCopy"},
      {"XdndActionPrivate", "XdndActionPrivate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.proposed);
    g_dropped.clear();
    ChildProcess peer(XDND_PEER,
                      {"drop", std::to_string(m_xwindow), std::to_string(x), std::to_string(y), file},
                      {std::string("PEER_ACTION=") + c.proposed}, ChildStreams{false, true, "", ""});
    ASSERT_TRUE(peer.Started());
    StepUntil([&] { return !peer.Running(); });
    std::vector<std::string> lines;
    std::string line;
    while (peer.ReadLine(line, std::chrono::milliseconds(100))) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{std::string("status ") + c.answered,
                                               std::string("finished 1 ") + c.answered}));
    EXPECT_EQ(g_dropped, std::vector<std::string>{file});
    EXPECT_EQ(Contents(file), "x");
  }
}

// Another program promises a file whose name the view's folder holds
// already: the view asks the user with the "Copy" alert before the other
// program writes anything, and it writes (or not) as the user answered.
TEST_F(DisplayDndTest, AFilePromisedOverAnExistingOneIsWrittenOnlyAsTheUserAnswers) {
  static std::string folder;
  folder = m_dir;
  WINL_DDrop_getDroppedFileTargetPath = [](const char*) { return folder.c_str(); };
  int x, y;
  RootPoint(WINL_AsView(g_dropView), WmPoint{10, 10}, &x, &y);
  const struct {
    int button;
    const char* dropped;  // the file the view gets, "" for none
    std::map<std::string, std::string> after;
  } cases[] = {
      {0, "Lead 003.syx", {{"Lead 2.syx", "the user's own"}, {"Lead 003.syx", "promised bytes"}}},
      {2, "Lead 2.syx", {{"Lead 2.syx", "promised bytes"}}},
      {1, "", {{"Lead 2.syx", "the user's own"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    remove((m_dir + "/Lead 003.syx").c_str());
    std::ofstream(m_dir + "/Lead 2.syx") << "the user's own";
    g_dropped.clear();
    std::string alertText;
    WmApplication::Shared().stepHook = [&] {
      WmApplication& app = WmApplication::Shared();
      auto* alert = app.windows().empty() ? nullptr : dynamic_cast<WmAlert*>(app.windows().front());
      if (!alert) return;
      alertText = alert->title + ": " + alert->message();
      alert->Press(c.button);
    };
    ChildProcess peer(XDND_PEER,
                      {"promise", std::to_string(m_xwindow), std::to_string(x), std::to_string(y),
                       "Lead 2.syx", "promised bytes"},
                      {}, ChildStreams{false, true, "", ""});
    ASSERT_TRUE(peer.Started());
    const int exitCode = RunPeer(peer);
    WmApplication::Shared().stepHook = nullptr;
    EXPECT_EQ(alertText,
              "Copy: An item named \"Lead 2.syx\" already exists in this location. Do you want to replace it "
              "with the one you're moving?");
    EXPECT_EQ(exitCode, *c.dropped ? 0 : 3) << "the other program hears whether the drop was taken";
    EXPECT_EQ(g_dropped,
              *c.dropped ? std::vector<std::string>{m_dir + "/" + c.dropped} : std::vector<std::string>{});
    EXPECT_EQ(FolderContents(), c.after);
  }
}

// Two programs of the layer: the list's row dragged onto the other
// program's view, whose folder holds "Init Bank.syx" already. The user
// answers the "Copy" alert at once or after a while, the other program
// waiting meanwhile: its view gets the file that was written, and no file
// is written that it does not get.
TEST_F(DisplayDndTest, APromisedFileBetweenTwoProgramsOfTheLayerArrivesAsTheUserAnswers) {
  if (!XTestInput(m_display).Available()) GTEST_SKIP() << "the X server has no XTest";
  const std::string old = "a bank the user had saved before", row = "F0 3E 01 F7 from the dragged row";
  const struct {
    int button;
    int afterMs;          // the user thinks this long before answering
    const char* dropped;  // the file the other program's view gets, "" for none
    std::map<std::string, std::string> after;
  } cases[] = {
      {0, 0, "Init Bank 001.syx", {{"Init Bank.syx", old}, {"Init Bank 001.syx", row}}},
      {2, 0, "Init Bank.syx", {{"Init Bank.syx", row}}},
      {1, 0, "", {{"Init Bank.syx", old}}},
      {0, 3000, "Init Bank 001.syx", {{"Init Bank.syx", old}, {"Init Bank 001.syx", row}}},
      {2, 3000, "Init Bank.syx", {{"Init Bank.syx", row}}},
      {1, 3000, "", {{"Init Bank.syx", old}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("button " + std::to_string(c.button) + " after " + std::to_string(c.afterMs) + " ms");
    remove((m_dir + "/Init Bank 001.syx").c_str());
    std::ofstream(m_dir + "/Init Bank.syx") << old;
    std::unique_ptr<ChildProcess> peer;
    ASSERT_TRUE(StartLayerTarget(&peer));
    std::string result;
    bool answered = true;
    const std::string alertText = HeldDrag(
        800, 175, [](XTestInput&) { return true; }, c.button,
        [&] {
          if (!c.afterMs) return;
          answered = DragAnswersARequest();
          usleep(c.afterMs * 1000);
        },
        [&] { return peer->ReadLine(result, std::chrono::seconds(30)); });
    peer->Stop();
    EXPECT_EQ(alertText, kCopyQuestion);
    EXPECT_TRUE(answered) << "the drag answered a request while the alert asked";
    EXPECT_EQ(result, *c.dropped ? "dropped " + m_dir + "/" + c.dropped : "no drop");
    EXPECT_EQ(FolderContents(), c.after);
  }
}

// While the "Copy" alert asks the user, the other program gives up waiting
// for the file, or ends: the answer writes nothing that nobody would hear
// of, and the drag ends at once, leaving the dialog to the user again
// (long before the minute a drop's end is waited for).
TEST_F(DisplayDndTest, ATargetGivingUpOrEndingDuringTheAlertEndsTheDragAndNothingIsWritten) {
  if (!XTestInput(m_display).Available()) GTEST_SKIP() << "the X server has no XTest";
  const std::string old = "a bank the user had saved before";
  const struct {
    const char* what;
    const char* patienceMs;  // the other program's, "" for its own
  } cases[] = {{"gives up", "300"}, {"ends", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    remove((m_dir + "/Init Bank 001.syx").c_str());
    std::ofstream(m_dir + "/Init Bank.syx") << old;
    std::unique_ptr<ChildProcess> peer;
    ASSERT_TRUE(StartLayerTarget(&peer, c.patienceMs));
    std::string heard;
    bool endedSoon = false;
    HeldDrag(
        800, 175, [](XTestInput&) { return true; }, 0,
        [&] {
          if (*c.patienceMs) {
            peer->ReadLine(heard, std::chrono::seconds(30));
          } else {
            peer->Stop("", std::chrono::milliseconds(0));  // the program ends without a word
          }
        },
        [&] {
          endedSoon = DragEnds();
          return endedSoon;
        });
    peer->Stop();
    if (*c.patienceMs) {
      EXPECT_EQ(heard, "no drop") << "it gave up and said so while the alert asked";
    }
    EXPECT_TRUE(endedSoon) << "the drag ended within 10 s of the answer";
    EXPECT_EQ(FolderContents(), (std::map<std::string, std::string>{{"Init Bank.syx", old}}));
  }
}

// Whether the dragged row's picture is shown.
bool RowPictureShown(Display* d, Window picture) {
  const std::vector<Window> shown = ShownRowPictures(d);
  return std::find(shown.begin(), shown.end(), picture) != shown.end();
}

// While the row is dragged its picture goes beside the pointer (not under
// it, where the target is looked for); let go where nothing takes it, the
// picture slides back, step by step, to where it came from and goes.
TEST_F(DisplayDndTest, TheDraggedRowsPictureFollowsThePointerAndGoesWhenNothingTakesIt) {
  if (!XTestInput(m_display).Available()) GTEST_SKIP() << "the X server has no XTest";
  Window picture = 0;
  std::vector<unsigned long> shown, dragged;
  // The mapped window of the root whose top left is at (x, y), or 0.
  auto windowAt = [](Display* d, int x, int y) {
    Window root, parent, *children = nullptr, found = 0;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return found;
    for (unsigned i = 0; i < count && !found; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && a.x == x && a.y == y)
        found = children[i];
    }
    if (children) XFree(children);
    return found;
  };
  auto pixels = [](Display* d, Window w, int x, int y, int width, int height) {
    std::vector<unsigned long> out;
    XImage* image = XGetImage(d, w, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    for (int row = 0; image && row < height; ++row)
      for (int col = 0; col < width; ++col) out.push_back(XGetPixel(image, col, row));
    if (image) XDestroyImage(image);
    return out;
  };
  // Where each window of the screen was made and moved to, in order.
  Display* watcher = XOpenDisplay(nullptr);
  ASSERT_NE(watcher, nullptr);
  XSelectInput(watcher, DefaultRootWindow(watcher), SubstructureNotifyMask);
  XSync(watcher, False);
  bool gone = false;
  HeldDrag(
      1500, 900,
      [&](XTestInput&) {
        Display* own = XOpenDisplay(nullptr);
        if (!own) return false;
        for (int i = 0; i < 500 && !picture; ++i) {
          picture = windowAt(own, 1500 + 12, 900 + 12);
          if (!picture) usleep(10000);
        }
        if (picture) {
          shown = pixels(own, picture, 0, 0, 100, 16);
          dragged = pixels(own, m_xwindow, 10, 10, 100, 16);  // the drag's area of the dialog
        }
        XCloseDisplay(own);
        return true;
      },
      0, [] {},
      [&] {
        const bool ended = DragEnds();
        Display* own = XOpenDisplay(nullptr);
        if (!own) return false;
        // The program's loop moves it on once the drag ended.
        for (int i = 0; i < 1000 && !gone; ++i)
          if (!(gone = !RowPictureShown(own, picture))) usleep(10000);
        XCloseDisplay(own);
        return ended;
      });
  std::vector<std::pair<int, int>> places;  // the picture's
  bool destroyed = false;
  XSync(watcher, False);
  while (XPending(watcher) > 0) {
    XEvent e;
    XNextEvent(watcher, &e);
    if (e.type == CreateNotify && e.xcreatewindow.window == picture)
      places.emplace_back(e.xcreatewindow.x, e.xcreatewindow.y);
    else if (e.type == ConfigureNotify && e.xconfigure.window == picture)
      places.emplace_back(e.xconfigure.x, e.xconfigure.y);
    else if (e.type == DestroyNotify && e.xdestroywindow.window == picture)
      destroyed = true;
  }
  XCloseDisplay(watcher);
  ASSERT_NE(picture, 0u) << "a picture beside the pointer";
  EXPECT_EQ(shown.size(), 100u * 16u);
  EXPECT_EQ(shown, dragged) << "it shows the dragged area";
  EXPECT_TRUE(g_dragEnded);
  EXPECT_TRUE(gone) << "nothing took the drop: the picture went";
  EXPECT_TRUE(destroyed);
  // Made over the dragged area; beside the pointer where the button came
  // up; then back, each step nearer, to the dragged area.
  ASSERT_FALSE(places.empty());
  const std::pair<int, int> home = places.front(), released{1512, 912};
  const auto at = std::find(places.rbegin(), places.rend(), released);
  ASSERT_NE(at, places.rend()) << "beside the pointer where the button came up";
  const std::vector<std::pair<int, int>> back(at.base() - 1, places.end());
  auto distance = [&](const std::pair<int, int>& p) {
    return std::abs(p.first - home.first) + std::abs(p.second - home.second);
  };
  EXPECT_GE(back.size(), 4u) << "at least two steps between the pointer and home";
  for (size_t i = 1; i < back.size(); ++i) EXPECT_LT(distance(back[i]), distance(back[i - 1])) << i;
  EXPECT_EQ(back.back(), home) << "it ends where it came from";
}

// Let go where nothing takes it, the row's picture slides back while the
// program goes on: a click on the view, sent as the drag began, is taken
// while the picture is still shown; the picture then goes.
TEST_F(DisplayDndTest, TheDialogTakesInputWhileTheDraggedRowsPictureSlidesBack) {
  int x, y;
  WindowPoint(WINL_AsView(g_dropView), WmPoint{30, 40}, &x, &y);
  Window picture = 0;
  bool shownAtClick = false;
  g_onDragBegin = [&] {
    SendClick(m_xwindow, x, y, 9000);  // the marker
    XSync(m_display, False);
  };
  g_onClick = [&] {
    const std::vector<Window> shown = ShownRowPictures(m_display);
    shownAtClick = shown.size() == 1;
    if (shownAtClick) picture = shown[0];
  };
  ::DragRowOut(m_display, m_xwindow, m_dialog, kPatches, 1500, 900, false);
  EXPECT_TRUE(g_dragEnded);
  ASSERT_TRUE(StepUntil([] { return g_clicks > 0; }));
  EXPECT_TRUE(shownAtClick) << "the click was taken while the picture was on its way back";
  EXPECT_TRUE(StepUntil([&] { return !RowPictureShown(m_display, picture); })) << "and then it went";
  EXPECT_TRUE(g_folderWritten.empty()) << "nothing took the drop";
}

// The cursor of a row dragged with the button really held tells whether
// the window under it takes the drop: refused over nothing, taken over the
// other program's window (which takes every drop), refused again away
// from it.
TEST_F(DisplayDndTest, TheCursorOfAHeldDragTellsWhetherTheWindowUnderItTakesTheDrop) {
  if (!XTestInput(m_display).Available()) GTEST_SKIP() << "the X server has no XTest";
  int event = 0, error = 0;
  if (!XFixesQueryExtension(m_display, &event, &error)) GTEST_SKIP() << "the X server has no XFixes";
  const std::vector<unsigned long> refused = CursorLooks(XC_X_cursor), taken = CursorLooks(XC_plus);
  ASSERT_NE(refused, taken);
  std::unique_ptr<ChildProcess> peer;
  ASSERT_TRUE(StartReceiver(&peer));
  bool overNothing = false, overTarget = false, awayAgain = false;
  HeldDrag(
      1500, 900,
      [&](XTestInput& input) {
        Display* own = XOpenDisplay(nullptr);
        if (!own) return false;
        overNothing = Shows(own, refused);
        input.MoveTo(800, 175);
        overTarget = Shows(own, taken);
        input.MoveTo(1500, 900);
        awayAgain = Shows(own, refused);
        XCloseDisplay(own);
        return true;
      },
      0, [] {}, [] { return DragEnds(); });
  peer->Stop("", std::chrono::milliseconds(0));
  EXPECT_TRUE(overNothing) << "refused over nothing";
  EXPECT_TRUE(overTarget) << "taken over the other program's window";
  EXPECT_TRUE(awayAgain) << "refused away from it again";
  EXPECT_TRUE(g_dragEnded);
}

// Escape pressed while a row is dragged over the other program's window
// ends the drag there, the button still held: the other program sees it
// leave, the cursor no longer says the drop would be taken, and letting
// the button go over its window afterwards drops nothing.
TEST_F(DisplayDndTest, EscapeEndsAHeldDragAndNothingIsDropped) {
  if (!XTestInput(m_display).Available()) GTEST_SKIP() << "the X server has no XTest";
  int event = 0, error = 0;
  const bool cursors = XFixesQueryExtension(m_display, &event, &error);
  const std::vector<unsigned long> taken = cursors ? CursorLooks(XC_plus) : std::vector<unsigned long>();
  std::unique_ptr<ChildProcess> peer;
  ASSERT_TRUE(StartReceiver(&peer));
  std::vector<std::string> heard;
  auto hear = [&](const char* what) { return Hear(*peer, what, &heard); };
  bool endedHeld = false, tookBefore = !cursors, takesAfter = false;
  HeldDrag(
      800, 175,
      [&](XTestInput& input) {
        if (!hear("entered")) return false;
        Display* own = XOpenDisplay(nullptr);
        if (cursors && own) tookBefore = Shows(own, taken);
        input.Key(XK_Escape);
        const bool left = hear("left");
        endedHeld = DragEnds();  // before the button comes up
        if (cursors && own) {
          takesAfter = true;
          for (int i = 0; i < 1000 && takesAfter; ++i)
            if ((takesAfter = ShownCursor(own) == taken)) usleep(10000);
        }
        if (own) XCloseDisplay(own);
        return left;
      },
      0, [] {}, [] { return DragEnds(); });
  EXPECT_TRUE(endedHeld) << "the drag ended at Escape, the button still held";
  EXPECT_TRUE(tookBefore) << "the cursor said the drop would be taken";
  EXPECT_FALSE(takesAfter) << "and no longer does after Escape";
  // The other program would have printed what it got by now.
  peer->Stop("", std::chrono::milliseconds(0));
  std::string line;
  while (peer->ReadLine(line, std::chrono::milliseconds(100))) heard.push_back(line);
  EXPECT_EQ(heard, (std::vector<std::string>{"entered", "left"})) << "it left at Escape and never dropped";
  EXPECT_TRUE(g_dragEnded);
  EXPECT_TRUE(g_folderWritten.empty());
  EXPECT_TRUE(FolderContents().empty()) << "no file written";
}

// The other program answers for its list only once the view answered its
// position (as a program busy elsewhere may): the view answers at once,
// whatever the list's size, and takes the drop once the list is here.
TEST_F(DisplayDndTest, ADropIsAnsweredBeforeItsListIsRead) {
  std::vector<std::string> few = {m_dir + "/Bass 1.syx", m_dir + "/Pad.mid"}, many;
  for (const std::string& file : few) std::ofstream(file) << "x";
  const std::string listFile = m_dir + "/list.txt";
  {
    std::ofstream list(listFile);
    for (int i = 0; i < 10000; ++i) {
      many.push_back(few[i % 2]);
      list << many.back() << "\n";
    }
  }
  WINL_DDrop_onDragEnter = [](HGLOBAL drop, int, int) {
    if (drop) ++g_enters;
  };
  int x, y;
  RootPoint(WINL_AsView(g_dropView), WmPoint{30, 40}, &x, &y);
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    const std::vector<std::string>& dropped;
  } cases[] = {
      {"two names", few, few},
      {"ten thousand names, in pieces", {"@" + listFile}, many},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_dropped.clear();
    g_enters = 0;
    std::vector<std::string> arguments = {"drop", std::to_string(m_xwindow), std::to_string(x),
                                          std::to_string(y)};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    ChildProcess peer(XDND_PEER, arguments, {"PEER_HOLDS_LIST=1"}, ChildStreams{false, true, "", ""});
    ASSERT_TRUE(peer.Started());
    EXPECT_EQ(RunPeer(peer), 0) << "the other program saw its drop taken";
    EXPECT_EQ(g_dropped, c.dropped);
    EXPECT_EQ(g_enters, 1) << "the enter hook saw the names once they came";
  }
}

// A list is bounded as a whole, in size and in time: one larger than the
// bound, or one whose pieces come too slowly all told (each of them soon
// enough), is refused at the bound and nothing is dropped; the view takes
// the next drop.
TEST_F(DisplayDndTest, AListBeyondItsBoundsIsRefused) {
  const std::string file = m_dir + "/Bass 1.syx";
  std::ofstream(file) << "x";
  const std::string listFile = m_dir + "/list.txt";
  {
    std::ofstream list(listFile);
    for (int i = 0; i < 20000; ++i) list << file << "\n";  // in pieces of 64 KiB
  }
  int x, y;
  RootPoint(WINL_AsView(g_dropView), WmPoint{30, 40}, &x, &y);
  const struct {
    const char* what;
    size_t bytes;
    int ms;
    const char* pause;
  } cases[] = {
      {"larger than the bound", 64 * 1024, 10000, "PEER_PIECE_PAUSE_MS=0"},
      {"too slow as a whole", kListBytes, 1500, "PEER_PIECE_PAUSE_MS=300"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_dropped.clear();
    WmXdndSetListBounds(c.bytes, c.ms);
    ChildProcess peer(
        XDND_PEER, {"drop", std::to_string(m_xwindow), std::to_string(x), std::to_string(y), "@" + listFile},
        {c.pause}, ChildStreams{false, true, "", ""});
    ASSERT_TRUE(peer.Started());
    const int code = RunPeer(peer);
    EXPECT_TRUE(code == 2 || code == 3) << "refused, not " << code;
    EXPECT_TRUE(g_dropped.empty());
    WmXdndSetListBounds(kListBytes, 600000);
    ChildProcess next(XDND_PEER,
                      {"drop", std::to_string(m_xwindow), std::to_string(x), std::to_string(y), file}, {},
                      ChildStreams{false, true, "", ""});
    EXPECT_EQ(RunPeer(next), 0);
    EXPECT_EQ(g_dropped, std::vector<std::string>{file}) << "the next drop is taken";
  }
}

// Files dropped by name reach the view only when they are plain files or
// folders (also through a link), named without "." or ".." steps: not a
// FIFO, a device, a link to a device, or a link to nothing. A drop of none
// of them is refused.
TEST_F(DisplayDndTest, OnlyPlainFilesAndFoldersDroppedByNameReachTheView) {
  const std::string file = m_dir + "/Bass 1.syx", folder = m_dir + "/Banks", fifo = m_dir + "/pipe.syx";
  std::ofstream(file) << "x";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(symlink(file.c_str(), (m_dir + "/to file.syx").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", (m_dir + "/to device.syx").c_str()), 0);
  ASSERT_EQ(symlink((m_dir + "/nothing").c_str(), (m_dir + "/to nothing.syx").c_str()), 0);
  int x, y;
  RootPoint(WINL_AsView(g_dropView), WmPoint{30, 40}, &x, &y);
  const struct {
    std::vector<std::string> offered, dropped;
  } cases[] = {
      {{file, fifo, "/dev/zero", m_dir + "/to device.syx", folder, m_dir + "/to nothing.syx",
        m_dir + "/to file.syx", folder + "/..", m_dir + "/./Bass 1.syx"},
       {file, folder, m_dir + "/to file.syx"}},
      {{fifo, "/dev/zero", folder + "/.."}, {}},
  };
  for (const auto& c : cases) {
    g_dropped.clear();
    std::vector<std::string> arguments = {"drop", std::to_string(m_xwindow), std::to_string(x),
                                          std::to_string(y)};
    arguments.insert(arguments.end(), c.offered.begin(), c.offered.end());
    ChildProcess peer(XDND_PEER, arguments, {}, ChildStreams{false, true, "", ""});
    ASSERT_TRUE(peer.Started());
    const int code = RunPeer(peer);
    EXPECT_EQ(code == 0, !c.dropped.empty()) << "taken only with names to give: " << code;
    EXPECT_EQ(g_dropped, c.dropped);
  }
}

// The row's promised file goes into the other program's folder only as a
// plain file. Where that folder holds a link of its name (to nothing, or
// to a file elsewhere), a FIFO or a folder, the "Copy" alert asks;
// "Replace" then writes nothing, through the link or into the FIFO or
// folder, the user is told so, and the other program hears it failed;
// "Keep Both Files" writes a new file. Over a plain file, a writer that
// writes nothing is a failure too, the user's file as it was.
TEST_F(DisplayDndTest, ReplaceWritesOnlyAPlainFileAndSaysWhenItCannot) {
  TempFolder elsewhere("winl-dnd-elsewhere-");
  ASSERT_TRUE(elsewhere.Made());
  const std::string name = m_dir + "/Init Bank.syx", outside = elsewhere.Name("outside.syx");
  const std::string own = "a bank the user had saved before";
  const struct {
    const char* what;
    std::function<int()> make;
    int button;
    const char* heard;
    const char* kind;  // told to the user, "" for nothing told
    bool writerFails;
  } cases[] = {
      {"a link to nothing", [&] { return symlink(outside.c_str(), name.c_str()); }, 2, "E", "a link", false},
      {"a link to a file",
       [&] {
         std::ofstream(outside) << "the user's own";
         return symlink(outside.c_str(), name.c_str());
       },
       2, "E", "a link", false},
      {"a FIFO", [&] { return mkfifo(name.c_str(), 0600); }, 2, "E", "a special file", false},
      {"a folder", [&] { return mkdir(name.c_str(), 0700); }, 2, "E", "a folder", false},
      {"a file, the writer failing",
       [&] {
         std::ofstream(name) << own;
         return 0;
       },
       2, "E", "", true},
      {"a link to nothing, both kept", [&] { return symlink(outside.c_str(), name.c_str()); }, 0, "S", "",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    remove(name.c_str());
    rmdir(name.c_str());
    remove(outside.c_str());
    remove((m_dir + "/Init Bank 001.syx").c_str());
    ASSERT_EQ(c.make(), 0);
    g_writerFails = c.writerFails;
    const std::string outsideBefore = EntryAt(outside), nameBefore = EntryAt(name);
    // The user answers the question, and then the only button of what is
    // told.
    std::vector<std::string> alerts;
    WmApplication::Shared().stepHook = [&] {
      WmApplication& app = WmApplication::Shared();
      auto* alert = app.windows().empty() ? nullptr : dynamic_cast<WmAlert*>(app.windows().front());
      if (!alert || alert->answer() >= 0) return;
      alerts.push_back(alert->title + ": " + alert->message());
      alert->Press(alert->buttons().size() == 3 ? c.button : 0);
    };
    std::unique_ptr<ChildProcess> peer;
    ASSERT_TRUE(StartReceiver(&peer));
    DragRowOut();
    std::string line;
    ASSERT_TRUE(ReadResult(*peer, &line));  // what it offers
    ASSERT_TRUE(ReadResult(*peer, &line));
    WmApplication::Shared().stepHook = nullptr;
    std::vector<std::string> expected = {kCopyQuestion};
    if (*c.kind)
      expected.push_back(std::string("Copy: \"Init Bank.syx\" was not copied: the item of that name in this "
                                     "location is ") +
                         c.kind + ", and only a file is replaced.");
    EXPECT_EQ(alerts, expected) << "the name is taken";
    EXPECT_EQ(line.substr(line.size() - 1), c.heard) << line;
    EXPECT_EQ(EntryAt(outside), outsideBefore) << "nothing written through the link";
    if (c.button == 0) {
      EXPECT_EQ(Contents(m_dir + "/Init Bank 001.syx"), "F0 3E 01 F7 from the dragged row");
    } else {
      EXPECT_EQ(EntryAt(name), nameBefore) << "nothing written";
    }
    peer->Stop("", std::chrono::milliseconds(0));
  }
}

// A target that never says the drop finished: the program goes on meanwhile
// (its steps run, its windows answer), and the drag ends once the target
// goes away.
TEST_F(DisplayDndTest, ATargetThatNeverFinishesHoldsNothingStill) {
  std::unique_ptr<ChildProcess> peer;
  peer.reset(new ChildProcess(XDND_PEER, {"receive", m_dir, "700", "100", "200", "150"}, {"PEER_NO_FINISH=1"},
                              ChildStreams{false, true, "", ""}));
  std::string line;
  ASSERT_TRUE(peer->Started() && peer->ReadLine(line, std::chrono::seconds(10)) &&
              line.rfind("ready ", 0) == 0);
  int steps = 0;
  WmApplication::Shared().stepHook = [&] {
    // Steps after the drop, while the drag waits for its end: the target
    // goes after a few.
    if (g_dragBegan && !g_dragEnded && ++steps == 20) peer->Stop("", std::chrono::milliseconds(0));
  };
  DragRowOut();
  WmApplication::Shared().stepHook = nullptr;
  EXPECT_GE(steps, 20) << "the program stepped while the drag waited";
  EXPECT_TRUE(g_dragEnded);
}

// Names enough for a list in pieces: count names of about 200 bytes each.
std::vector<std::string> ManyNames(const std::string& dir, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i)
    names.push_back(dir + "/" + std::string(170, 'p') + std::to_string(i) + ".syx");
  return names;
}

// 50,000 names dragged out (9.85 MB, in pieces) to another program that
// holds the list back once it asked for it: the program goes on meanwhile,
// taking a click on the dialog before the other program reads a piece;
// told then, the other program reads the list whole and takes the drop.
TEST_F(DisplayDndTest, AListTheOtherProgramHoldsBackHoldsNothingStill) {
  g_dragFiles = ManyNames(m_dir, 50000);
  // A program held while the list waits shows as a failure, not a hang.
  WmXdndSetListBounds(kListBytes, 60000);
  std::unique_ptr<ChildProcess> peer;
  ASSERT_TRUE(StartReceiver(&peer, {"PEER_READS_WHEN_TOLD=1"}));
  int x, y;
  WindowPoint(WINL_AsView(g_dropView), WmPoint{30, 40}, &x, &y);
  std::vector<std::string> heard;
  bool holding = false, told = false;
  WmApplication::Shared().stepHook = [&] {
    if (!g_dragBegan || g_dragEnded || told) return;
    std::string line;
    while (!holding && peer->ReadLine(line, std::chrono::milliseconds(2))) {
      heard.push_back(line);
      if ((holding = line == "holding")) SendClick(m_xwindow, x, y, 9000);  // the marker
    }
    if (holding && g_clicks > 0) told = peer->Send("read");
  };
  DragRowOut();
  WmApplication::Shared().stepHook = nullptr;
  EXPECT_TRUE(told) << "the click was taken while the other program held the list back";
  std::string line;
  std::vector<std::string> uris;
  while (ReadResult(*peer, &line)) uris.push_back(line);
  ASSERT_EQ(uris.size(), g_dragFiles.size()) << (heard.empty() ? "" : heard.back());
  EXPECT_EQ(uris.front(), "uri file://" + g_dragFiles.front());
  EXPECT_EQ(uris.back(), "uri file://" + g_dragFiles.back());
  EXPECT_EQ(peer->Wait(), 0) << "the drop was taken";
}

// A list given out is bounded as a whole: to another program that never
// reads its pieces it is given up at the bound and the drag ends there,
// the other program still waiting; one larger than the bound is refused
// and the other program hears the drop failed.
TEST_F(DisplayDndTest, AListGivenOutEndsAtItsBound) {
  g_dragFiles = ManyNames(m_dir, 2000);  // in pieces
  const struct {
    const char* what;
    size_t bytes;
    int ms;
    const char* heard;  // the other program's last line
    int exitCode;       // -1: it still waits once the drag ended
  } cases[] = {
      {"never read", kListBytes, 1500, "holding", -1},
      {"larger than the bound", 64 * 1024, 600000,
       "offers XdndActionCopy XdndActionMove XdndActionLink, proposed XdndActionCopy", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WmXdndSetListBounds(c.bytes, c.ms);
    g_dragEnded = false;
    std::unique_ptr<ChildProcess> peer;
    ASSERT_TRUE(StartReceiver(&peer, {"PEER_READS_WHEN_TOLD=1"}));
    DragRowOut();
    EXPECT_TRUE(g_dragEnded);
    if (c.exitCode < 0) {
      EXPECT_TRUE(peer->Running()) << "the drag ended at the bound, before the other program gave up";
    } else {
      EXPECT_EQ(peer->Wait(), c.exitCode) << "it heard the drop failed";
    }
    std::string line, last;
    while (peer->ReadLine(line, std::chrono::milliseconds(c.exitCode < 0 ? 100 : 20000))) last = line;
    EXPECT_EQ(last, c.heard);
    peer->Stop("", std::chrono::milliseconds(0));
  }
}

// A program of the layer takes drops again after the X server it speaks to
// reset (as a server does when its last client leaves): the server forgot
// the names the program's first connection interned, and its next
// connection interns them anew, also when it got the same address in memory
// as the last one (the program sees to that; the address checker is told
// to reuse freed memory at once, as a build without it does).
TEST(XdndAfterAServerReset, AProgramOfTheLayerTakesDropsAgain) {
  const char* xvfb = "/usr/bin/Xvfb";
  if (access(xvfb, X_OK) != 0) GTEST_SKIP() << "no Xvfb to run a server of the test's own";
  int number = 400 + getpid() % 400;
  while (access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0) ++number;
  const std::string name = ":" + std::to_string(number);
  ChildProcess server(xvfb, {name, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {},
                      ChildStreams{false, false, "", "/dev/null"});
  ASSERT_TRUE(server.Started());
  // The server is up once it takes a connection.
  Display* probe = nullptr;
  for (int i = 0; i < 200 && !probe && server.Running(); ++i)
    if (!(probe = XOpenDisplay(name.c_str()))) usleep(50000);
  ASSERT_NE(probe, nullptr) << "the server came up";
  XCloseDisplay(probe);

  TempFolder temp("winl-dnd-reset-");
  ASSERT_TRUE(temp.Made());
  const std::string file = temp.Name("Bass 1.syx");
  std::ofstream(file) << "x";
  const std::vector<std::string> environment = {"DISPLAY=" + name};
  const char* checker = getenv("ASAN_OPTIONS");
  ChildProcess layer(LAYER_DND_PEER, {temp.Name(), "100", "100"},
                     {"DISPLAY=" + name, std::string("ASAN_OPTIONS=") + (checker ? checker : "") +
                                             ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0"},
                     ChildStreams{true, true, "", ""});
  // Another program drops the file on the dialog the layer program showed
  // (its "ready" line); what the layer program said.
  auto dropOn = [&](const std::string& ready) {
    if (ready.rfind("ready ", 0) != 0) return "not shown: " + ready;
    ChildProcess peer(XDND_PEER, {"drop", ready.substr(6), "150", "150", file}, environment,
                      ChildStreams{false, true, "", ""});
    const int code = peer.Wait();
    std::string line;
    if (code != 0) return "the other program ended with " + std::to_string(code);
    return layer.ReadLine(line, std::chrono::seconds(20)) ? line : std::string("nothing");
  };
  std::string line;
  ASSERT_TRUE(layer.ReadLine(line, std::chrono::seconds(20)));
  EXPECT_EQ(dropOn(line), "dropped " + file) << "before the reset";

  // The layer program closes its connections: the server resets; a
  // connection of the test's own then interns names first, so that the
  // protocol's names get other numbers than before.
  ASSERT_TRUE(layer.Send("again"));
  ASSERT_TRUE(layer.ReadLine(line, std::chrono::seconds(20)));
  ASSERT_EQ(line, "closed");
  Display* keeper = nullptr;
  for (int i = 0; i < 200; ++i) {
    keeper = XOpenDisplay(name.c_str());
    // The server reset once it forgot the protocol's names.
    if (keeper && XInternAtom(keeper, "XdndAware", True) == None) break;
    if (keeper) XCloseDisplay(keeper);
    keeper = nullptr;
    usleep(50000);
  }
  ASSERT_NE(keeper, nullptr) << "the server reset";
  for (int i = 0; i < 64; ++i) XInternAtom(keeper, ("WINL_TEST_NAME_" + std::to_string(i)).c_str(), False);
  XSync(keeper, False);

  ASSERT_TRUE(layer.Send("show"));
  ASSERT_TRUE(layer.ReadLine(line, std::chrono::seconds(20)));
  EXPECT_EQ(line, "same address") << "the new connection where the last one was";
  ASSERT_TRUE(layer.ReadLine(line, std::chrono::seconds(20)));
  EXPECT_EQ(dropOn(line), "dropped " + file) << "after the reset";
  layer.Stop();
  XCloseDisplay(keeper);
  kill(server.Pid(), SIGTERM);  // the server this test started, by its id
  server.Wait();
}

}  // namespace
