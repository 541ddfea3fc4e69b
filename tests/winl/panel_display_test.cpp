// File panels and alerts as real X windows on the test display: a file is
// chosen, a name typed and a button clicked with events sent through the X
// server, while the panel runs its own modal loop. Skipped without a
// display.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "KIT/winl/winl-dlg.h"
#include "KIT/winl/winl-handles.h"
#include "KIT/winl/winl-misc.h"
#include "KIT/winl/winl-miscdlg.h"
#include "KIT/winl/winl-wnd-view.h"
#include "platform/window/WindowPanels.h"
#include "platform/window/WindowPasteboard.h"
#include "platform/window/WindowPresenter.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

// Xlib last: its macros would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "tests/support/xtest_input.h"

namespace {

class PanelDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* name = getenv("DISPLAY");
    if (!name || !*name) GTEST_SKIP() << "no X display";
    for (int attempt = 0; attempt < 50 && !m_display; ++attempt) {
      m_display = XOpenDisplay(nullptr);
      if (!m_display) usleep(20000);
    }
    if (!m_display) GTEST_SKIP() << "the X display cannot be opened";
    WmApplication::Shared().presenterFactory = [](WmWindow* window) {
      std::unique_ptr<WmPresenter> presenter;
      for (int attempt = 0; attempt < 50 && !presenter; ++attempt) {
        presenter = WmMakeXlibPresenter(window);
        if (!presenter) usleep(20000);
      }
      return presenter;
    };
    ASSERT_TRUE(m_temp.Made());
    m_dir = m_temp.Name();
    for (const char* file : {"a.syx", "b.syx", "notes.txt"}) std::ofstream(m_dir + "/" + file) << "x";
    ASSERT_EQ(mkdir((m_dir + "/sub").c_str(), 0755), 0);
  }
  void TearDown() override {
    WmApplication::Shared().stepHook = nullptr;
    WmStopClipboardBridge();
    WINL_ShutdownLayer();
    WmApplication::Shared().presenterFactory = nullptr;
    if (m_display) XCloseDisplay(m_display);
    EXPECT_TRUE(m_temp.Remove());
  }

  // Runs user once the front window of kind T shows on the display (with
  // its X window), then waits; a run that has not ended after ten seconds
  // is closed (cancelled) so that the test fails instead of waiting on.
  template <class T>
  void WhenShown(std::function<void(T*, Window)> user) {
    auto started = std::chrono::steady_clock::now();
    auto done = std::make_shared<bool>(false);
    WmApplication::Shared().stepHook = [this, user, started, done] {
      WmApplication& app = WmApplication::Shared();
      T* window = app.windows().empty() ? nullptr : dynamic_cast<T*>(app.windows().front());
      if (std::chrono::steady_clock::now() - started > std::chrono::seconds(10)) {
        ADD_FAILURE() << "the panel did not end";
        app.stepHook = nullptr;
        if (window) window->PerformClose();
        return;
      }
      if (*done || !window || !window->presenter() || !window->presenter()->NativeWindow()) return;
      const Window xwindow = window->presenter()->NativeWindow();
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(m_display, xwindow, &attributes) || attributes.map_state != IsViewable)
        return;
      *done = true;
      user(window, xwindow);
      XSync(m_display, False);
    };
  }

  void Send(Window window, XEvent event) {
    event.xany.display = m_display;
    event.xany.window = window;
    XSendEvent(m_display, window, True, NoEventMask, &event);
  }
  void Key(Window window, KeySym sym) {
    XEvent key{};
    key.xkey.type = KeyPress;
    key.xkey.keycode = XKeysymToKeycode(m_display, sym);
    key.xkey.same_screen = True;
    Send(window, key);
  }
  // A click at a point of the window's content (top-left origin).
  void Click(Window window, const WmRect& r) {
    XEvent press{};
    press.xbutton.type = ButtonPress;
    press.xbutton.button = Button1;
    press.xbutton.x = static_cast<int>(r.x + r.width / 2);
    press.xbutton.y = static_cast<int>(r.y + r.height / 2);
    press.xbutton.same_screen = True;
    Send(window, press);
    XEvent release = press;
    release.xbutton.type = ButtonRelease;
    release.xbutton.state = Button1Mask;
    Send(window, release);
  }

  Display* m_display = nullptr;
  TempFolder m_temp{"winl-panel-"};
  std::string m_dir;
};

TEST_F(PanelDisplayTest, AFileIsChosenByKeysAndAClick) {
  WhenShown<WmFilePanel>([this](WmFilePanel* panel, Window xwindow) {
    Key(xwindow, XK_Down);
    Key(xwindow, XK_Down);  // the second file: b.syx
    Click(xwindow, panel->OkButtonRect());
  });
  char* chosen = BrowseForFiles("Import", m_dir.c_str(), nullptr, false, "Banks\0*.syx\0\0");
  ASSERT_NE(chosen, nullptr);
  EXPECT_STREQ(chosen, (m_dir + "/b.syx").c_str());
  free(chosen);
}

TEST_F(PanelDisplayTest, ANameIsTypedIntoTheSavePanel) {
  WhenShown<WmFilePanel>([this](WmFilePanel*, Window xwindow) {
    for (KeySym sym : {XK_BackSpace, XK_BackSpace, XK_BackSpace, XK_BackSpace, XK_p, XK_a, XK_d, XK_s})
      Key(xwindow, sym);
    Key(xwindow, XK_Return);
  });
  char path[4096];
  ASSERT_TRUE(BrowseForSaveFile("Save As", m_dir.c_str(), "Bank", "Banks\0*.vrn\0\0", path, sizeof path));
  EXPECT_EQ(std::string(path), m_dir + "/pads.vrn");
}

TEST_F(PanelDisplayTest, AMessageBoxButtonIsClicked) {
  WhenShown<WmAlert>([this](WmAlert* alert, Window xwindow) { Click(xwindow, alert->ButtonRect(1)); });
  EXPECT_EQ(MessageBox(nullptr, "Save the changes to the bank?", "Librarian", MB_YESNO), IDNO);
}

// A large window of the layer the panels are opened from.
void BuildNothing(HWND, int) {}
long EditorProc(HWND, unsigned int msg, unsigned long, long) { return msg == WM_INITDIALOG ? 1 : 0; }
char kEditor[] = "editor";
WINL_DialogResourceIndex g_editorRecord{kEditor, "Editor", 0x4 | 0x10, BuildNothing, 1000, 700, nullptr};

// Where a window shows on the screen, asked of the X server: its centre.
bool CentreOnScreen(Display* display, Window window, int* x, int* y) {
  XWindowAttributes attributes;
  Window child;
  int left, top;
  if (!XGetWindowAttributes(display, window, &attributes) ||
      !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top, &child))
    return false;
  *x = left + attributes.width / 2;
  *y = top + attributes.height / 2;
  return true;
}

// Without a window manager, a file panel opens in the middle of the window
// it was opened from and takes the keyboard: what the user types goes into
// its name field.
TEST_F(PanelDisplayTest, AFilePanelOpensOverItsWindowWithTheKeyboard) {
  XTestInput input(m_display);
  if (!input.Available()) GTEST_SKIP() << "the X server has no XTest";
  HWND editor = WINL_CreateDialog(&g_editorRecord, g_editorRecord.resid, nullptr,
                                  reinterpret_cast<DLGPROC>(EditorProc), 0);
  ASSERT_NE(editor, nullptr);
  ShowWindow(editor, 2);
  WmWindow* window = WINL_AsView(editor)->window();
  const Window xeditor = window->presenter() ? window->presenter()->NativeWindow() : 0;
  ASSERT_NE(xeditor, 0u);
  // Away from the screen's corner, so that the middle of the editor is
  // nowhere a window would land by chance.
  XMoveWindow(m_display, xeditor, 350, 250);
  XSync(m_display, False);
  int editorX = 0, editorY = 0, panelX = -1, panelY = -1;
  Window focus = 0, panelWindow = 0;
  WhenShown<WmFilePanel>([&](WmFilePanel*, Window xpanel) {
    panelWindow = xpanel;
    CentreOnScreen(m_display, xeditor, &editorX, &editorY);
    CentreOnScreen(m_display, xpanel, &panelX, &panelY);
    int revert;
    XGetInputFocus(m_display, &focus, &revert);
    input.Type("pads");
    input.Key(XK_Return);
  });
  char path[4096] = "";
  const bool saved = BrowseForSaveFile("Save As", m_dir.c_str(), "", "Banks\0*.vrn\0\0", path, sizeof path);
  EXPECT_EQ(editorX, 350 + 500);
  EXPECT_NEAR(panelX, editorX, 1) << "centred over the editor";
  EXPECT_NEAR(panelY, editorY, 1);
  EXPECT_EQ(focus, panelWindow) << "the panel has the keyboard";
  ASSERT_TRUE(saved) << "Return typed on the keyboard confirmed the panel";
  EXPECT_EQ(std::string(path), m_dir + "/pads.vrn") << "the typed name reached the panel's name field";
}

// ---- The clipboard's text as the X CLIPBOARD selection ---------------------------------

// Waits up to three seconds for an event of a type on a connection.
bool WaitFor(Display* display, int type, XEvent* event) {
  for (int i = 0; i < 300; ++i) {
    while (XPending(display)) {
      XNextEvent(display, event);
      if (event->type == type) return true;
    }
    usleep(10000);
  }
  return false;
}

TEST_F(PanelDisplayTest, TextSetOnTheClipboardIsTheXClipboard) {
  ASSERT_TRUE(WmStartClipboardBridge());
  const unsigned text = RegisterClipboardFormat("WINL__CF_TEXT");
  const char copied[] = "Bank \xE2\x80\x9CPads\xE2\x80\x9D";
  OpenClipboard(nullptr);
  HGLOBAL block = GlobalAlloc(0, sizeof copied);
  memcpy(GlobalLock(block), copied, sizeof copied);
  GlobalUnlock(block);
  SetClipboardData(text, block);
  CloseClipboard();

  // Another client asks for the CLIPBOARD as UTF-8.
  const Window requestor = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(m_display, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
  const Atom property = XInternAtom(m_display, "TEST_PASTE", False);
  std::string pasted;
  for (int attempt = 0; attempt < 100 && pasted.empty(); ++attempt) {
    XConvertSelection(m_display, clipboard, utf8, property, requestor, CurrentTime);
    XEvent event;
    ASSERT_TRUE(WaitFor(m_display, SelectionNotify, &event));
    if (event.xselection.property == None) {  // the bridge has not claimed it yet
      usleep(20000);
      continue;
    }
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(m_display, requestor, property, 0, 1024, True, AnyPropertyType, &type,
                                 &format, &count, &after, &data),
              Success);
    if (data) {
      pasted.assign(reinterpret_cast<char*>(data), count);
      XFree(data);
    }
  }
  EXPECT_EQ(pasted, copied);
  XDestroyWindow(m_display, requestor);
}

TEST_F(PanelDisplayTest, TextCopiedByAnotherProgramIsRead) {
  ASSERT_TRUE(WmStartClipboardBridge());
  // Another program owns the CLIPBOARD and serves it from its own thread.
  std::atomic<bool> owning{false}, stop{false};
  std::thread other([&] {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    XSync(display, False);
    owning = XGetSelectionOwner(display, clipboard) == window;
    const std::string text = "from another program";
    while (!stop) {
      while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != SelectionRequest) continue;
        const XSelectionRequestEvent& request = event.xselectionrequest;
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = None;
        if (request.target == utf8) {
          XChangeProperty(display, request.requestor, request.property, utf8, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
          reply.property = request.property;
        }
        XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(display);
      }
      usleep(5000);
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
  });
  for (int i = 0; i < 300 && !owning; ++i) usleep(10000);
  ASSERT_TRUE(owning);
  const unsigned text = RegisterClipboardFormat("WINL__CF_TEXT");
  std::string read;
  for (int attempt = 0; attempt < 20 && read.empty(); ++attempt) {
    OpenClipboard(nullptr);
    if (void* data = GetClipboardData(text)) read = static_cast<const char*>(data);
    CloseClipboard();
  }
  stop = true;
  other.join();
  EXPECT_EQ(read, "from another program");
}

// ---- Transfers with other programs: xclip, and requestors and owners of the test's own -------

const char kXclip[] = "/usr/bin/xclip";

// The clipboard's text as the program reads it; "<none>" for no text.
std::string Paste() {
  const unsigned text = RegisterClipboardFormat("WINL__CF_TEXT");
  OpenClipboard(nullptr);
  void* data = GetClipboardData(text);
  const std::string read = data ? static_cast<const char*>(data) : "<none>";
  CloseClipboard();
  return read;
}

void Copy(const std::string& text) {
  OpenClipboard(nullptr);
  HGLOBAL block = GlobalAlloc(0, static_cast<long>(text.size() + 1));
  memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  SetClipboardData(RegisterClipboardFormat("WINL__CF_TEXT"), block);
  CloseClipboard();
}

// A text of n bytes that shows where a piece went missing.
std::string LongText(size_t n) {
  std::string text;
  for (size_t line = 0; text.size() < n; ++line) text += "line " + std::to_string(line) + " of a long copy\n";
  text.resize(n);
  return text;
}

class ClipboardTransferTest : public PanelDisplayTest {
 protected:
  void SetUp() override {
    PanelDisplayTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(WmStartClipboardBridge());
  }
  void TearDown() override {
    if (m_xclip) m_xclip->Stop("", std::chrono::milliseconds(0));  // it holds the clipboard until then
    m_xclip.reset();
    WmSetClipboardBounds(size_t{64} << 20, 5000);
    PanelDisplayTest::TearDown();
  }
  // xclip holds the clipboard with text (from a file: any size), serving
  // it in the foreground until another program takes the clipboard.
  void OtherProgramCopies(const std::string& text) {
    const std::string file = m_dir + "/copied.txt";
    std::ofstream(file, std::ios::binary) << text;
    if (m_xclip) m_xclip->Stop("", std::chrono::milliseconds(0));
    m_xclip.reset(new ChildProcess(kXclip, {"-quiet", "-selection", "clipboard", "-i", file}, {},
                                   ChildStreams{false, false, "/dev/null", "/dev/null"}));
    ASSERT_TRUE(m_xclip->Started());
    // It holds the clipboard once a paste of another program gets its text.
    bool holds = false;
    for (int attempt = 0; attempt < 100 && !holds; ++attempt)
      if (!(holds = OtherProgramPastes() == text)) usleep(20000);
    ASSERT_TRUE(holds) << "xclip holds the clipboard";
  }
  // What xclip, as another program, pastes from the clipboard.
  std::string OtherProgramPastes() {
    const std::string file = m_dir + "/pasted.txt";
    std::string pasted;
    for (int attempt = 0; attempt < 50; ++attempt) {
      ChildProcess paste(kXclip, {"-o", "-selection", "clipboard"}, {},
                         ChildStreams{false, false, file, "/dev/null"});
      if (paste.Wait() == 0) break;
      usleep(20000);
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream contents;
    contents << in.rdbuf();
    return contents.str();
  }
  std::unique_ptr<ChildProcess> m_xclip;
};

#define NEEDS_XCLIP() \
  if (access(kXclip, X_OK) != 0) GTEST_SKIP() << "no xclip (tools/setup-debian.sh installs it)"

// Other programs asking for the clipboard and destroying their window
// before the answer (a program that gives up, or ends) leave the program
// running and serving the clipboard.
TEST_F(ClipboardTransferTest, RequestorsThatGoAwayBeforeTheAnswerHarmNothing) {
  Copy("Bank A");
  ASSERT_EQ(OtherProgramPastes(), "Bank A");
  const Atom clipboard = XInternAtom(m_display, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
  for (int i = 0; i < 20; ++i) {
    const Window gone = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(m_display, clipboard, utf8, XInternAtom(m_display, "TEST_GONE", False), gone,
                      CurrentTime);
    XDestroyWindow(m_display, gone);
    XSync(m_display, False);
  }
  EXPECT_EQ(OtherProgramPastes(), "Bank A") << "still serving";
  EXPECT_EQ(Paste(), "Bank A");
}

// Texts of any size go both ways whole: copied in another program (in
// pieces when larger than a request) and pasted here, or copied here and
// pasted there; pasted twice, also after a small one.
TEST_F(ClipboardTransferTest, TextsOfAnySizeGoBothWaysWhole) {
  NEEDS_XCLIP();
  for (size_t size : {size_t{100}, size_t{300} * 1024, size_t{2} << 20}) {
    SCOPED_TRACE(size);
    const std::string theirs = LongText(size);
    OtherProgramCopies(theirs);
    EXPECT_EQ(Paste(), theirs) << "pasted whole";
    EXPECT_EQ(Paste(), theirs) << "and again";
    const std::string ours = LongText(size + 7);
    Copy(ours);
    EXPECT_EQ(OtherProgramPastes(), ours) << "offered whole";
  }
}

// The clipboard recovers after a transfer that failed: an owner that ends
// when asked, one that never answers, or a text larger than the bound
// (which is not pasted cut); or there is no transfer, the owner having
// ended before the paste. The paste gives nothing (not this program's own
// older text), and the next copy of another program is pasted.
TEST_F(ClipboardTransferTest, AFailedTransferLeavesNothingBehind) {
  NEEDS_XCLIP();
  WmSetClipboardBounds(200 * 1024, 1500);
  enum Owner { kEndsWhenAsked, kNeverAnswers, kTooLarge, kEndedBefore };
  for (Owner owner : {kEndsWhenAsked, kNeverAnswers, kTooLarge, kEndedBefore}) {
    SCOPED_TRACE(owner);
    Copy("older text of ours");
    if (owner == kTooLarge) {
      OtherProgramCopies(LongText(300 * 1024));
      EXPECT_EQ(Paste(), "<none>") << "not a part of it";
    } else {
      std::atomic<bool> owning{false}, asked{false};
      std::thread other([&] {
        Display* display = XOpenDisplay(nullptr);
        if (!display) return;
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False), window, CurrentTime);
        XSync(display, False);
        if (owner == kEndedBefore) {
          XCloseDisplay(display);
          asked = owning = true;
          return;
        }
        owning = true;
        XEvent event;
        do {
          XNextEvent(display, &event);
        } while (event.type != SelectionRequest);
        asked = true;
        if (owner == kNeverAnswers)
          while (owning) usleep(10000);
        XCloseDisplay(display);  // its window and ownership go
      });
      for (int i = 0; i < 300 && !owning; ++i) usleep(10000);
      if (owner == kEndedBefore) other.join();
      EXPECT_EQ(Paste(), "<none>");
      EXPECT_TRUE(asked);
      owning = false;
      if (other.joinable()) other.join();
    }
    const std::string next = "copied after " + std::to_string(owner);
    OtherProgramCopies(next);
    EXPECT_EQ(Paste(), next) << "the next copy is pasted";
  }
}

// Another program takes the clipboard from this one: its text is pasted
// from then on, not this program's own.
TEST_F(ClipboardTransferTest, AnotherProgramTakingTheClipboardIsPastedFrom) {
  NEEDS_XCLIP();
  Copy("ours");
  ASSERT_EQ(OtherProgramPastes(), "ours");
  OtherProgramCopies("theirs");
  EXPECT_EQ(Paste(), "theirs");
  Copy("ours again");
  EXPECT_EQ(Paste(), "ours again");
  EXPECT_EQ(OtherProgramPastes(), "ours again");
}

}  // namespace
