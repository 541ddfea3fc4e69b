// File panels and alerts as real X windows on the test display: a file is
// chosen, a name typed and a button clicked with events sent through the X
// server, while the panel runs its own modal loop. Skipped without a
// display.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "KIT/winl/winl-dlg.h"
#include "KIT/winl/winl-handles.h"
#include "KIT/winl/winl-misc.h"
#include "KIT/winl/winl-miscdlg.h"
#include "KIT/winl/winl-wnd-view.h"
#include "platform/window/WindowPanels.h"
#include "platform/window/WindowPresenter.h"
#include "tests/support/temp_folder.h"

// Xlib last: its macros would clash with the names above.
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

}  // namespace
