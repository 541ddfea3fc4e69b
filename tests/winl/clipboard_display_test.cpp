// The clipboard's text as the X CLIPBOARD selection, with other programs on
// the test display: xclip as the program that copies and pastes, xkill, and
// owners and requestors of the test's own (Xlib alone, each on a thread of
// the test whose every wait ends by a deadline). Skipped without a display.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "KIT/winl/winl-handles.h"
#include "KIT/winl/winl-menu.h"
#include "KIT/winl/winl-wnd-input.h"
#include "KIT/winl/winl-wnd.h"
#include "display_fixture.h"
#include "platform/window/WindowPasteboard.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

// Xlib last: its macros would clash with the names above.
#include <X11/Xatom.h>

#include "tests/support/xtest_input.h"

namespace {

using Clock = std::chrono::steady_clock;

const char kXclip[] = "/usr/bin/xclip";
const char kXkill[] = "/usr/bin/xkill";

// Whether done() held within the time given (checked every few
// milliseconds).
template <typename Done>
bool Within(std::chrono::seconds time, Done done) {
  const auto deadline = Clock::now() + time;
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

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

// Another program holding the clipboard: a connection and a window of its
// own on a thread of the test. Told to copy a text, it takes the clipboard
// as of the server's time then; in its manner it serves the text as UTF-8
// until another program takes the clipboard, ends when asked for it, never
// answers, or ends as soon as it holds the clipboard. Its thread ends by
// its deadline whatever happens.
class OtherOwner {
 public:
  enum Manner { kServes, kEndsWhenAsked, kNeverAnswers, kEndsAtOnce };

  explicit OtherOwner(Manner manner, std::chrono::seconds life = std::chrono::seconds(60))
      : m_manner(manner), m_deadline(Clock::now() + life), m_thread([this] { Run(); }) {}
  ~OtherOwner() {
    m_stop = true;
    m_thread.join();
  }

  // Its next copy, taken on its thread; Copied tells when it was made.
  void Copy(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_next = text;
    ++m_wanted;
  }
  // Whether its n-th copy (from 1) held the clipboard within ten seconds.
  bool Copied(int n) {
    return Within(std::chrono::seconds(10), [&] { return m_copied >= n || m_ended; }) && m_copied >= n &&
           m_held;
  }
  bool Asked() const { return m_asked; }
  bool Ended() const { return m_ended; }
  Window window() const { return m_window; }
  Clock::time_point EndedAt() const { return m_endedAt; }

 private:
  void Run() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
      m_ended = true;
      return;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    m_window = window;
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom stamp = XInternAtom(display, "TEST_OWNER_TIME", False);
    std::string text;
    int stamped = 0;
    while (!m_stop && Clock::now() < m_deadline) {
      if (m_wanted > stamped) {
        // The server's time now comes with the change of a property.
        ++stamped;
        XChangeProperty(display, window, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
      }
      XFlush(display);
      while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == PropertyNotify && event.xproperty.atom == stamp) {
          {
            std::lock_guard<std::mutex> lock(m_mutex);
            text = m_next;
          }
          XSetSelectionOwner(display, clipboard, window, event.xproperty.time);
          m_held = XGetSelectionOwner(display, clipboard) == window;
          m_copied = stamped;
          if (m_manner == kEndsAtOnce) return End(display);
        } else if (event.type == SelectionRequest) {
          m_asked = true;
          if (m_manner == kEndsWhenAsked) return End(display);
          if (m_manner == kServes) Serve(display, event.xselectionrequest, utf8, text);
        } else if (event.type == SelectionClear) {
          m_held = false;
        }
      }
      pollfd fd = {XConnectionNumber(display), POLLIN, 0};
      poll(&fd, 1, 1);
    }
    End(display);
  }
  void End(Display* display) {
    m_endedAt = Clock::now();  // from here on a paste may see it gone
    XCloseDisplay(display);    // its window and the clipboard go with it
    m_ended = true;
  }
  static void Serve(Display* display, const XSelectionRequestEvent& request, Atom utf8,
                    const std::string& text) {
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
  }

  const Manner m_manner;
  const Clock::time_point m_deadline;
  std::mutex m_mutex;
  std::string m_next;  // guarded by m_mutex
  std::atomic<int> m_wanted{0}, m_copied{0};
  std::atomic<bool> m_held{false}, m_asked{false}, m_ended{false}, m_stop{false};
  std::atomic<Window> m_window{0};
  Clock::time_point m_endedAt;  // set before m_ended
  std::thread m_thread;
};

// A window of the program: clicks on its child copy a text, as a program's
// Copy command would.
int g_copies = 0;
HWND g_copier = nullptr;

long CopierProc(HWND hwnd, unsigned int msg, unsigned long wParam, long lParam) {
  if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) Copy("copied by click " + std::to_string(++g_copies));
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
void BuildCopierDialog(HWND hwnd, int) {
  g_copier = WINL_CreateWindowView(nullptr, hwnd, reinterpret_cast<DLGPROC>(CopierProc), 0);
  SetWindowPos(g_copier, nullptr, 20, 20, 200, 60, SWP_NOZORDER);
  ShowWindow(g_copier, 1);
}
// M opens a menu whose one item copies.
long CopierDialogProc(HWND hwnd, unsigned int msg, unsigned long wParam, long) {
  if (msg == WM_KEYDOWN && wParam == 'M') {
    HMENU menu = CreatePopupMenu();
    WINL_Menu_AddMenuItem(menu, "Copy", 1, 0);
    POINT at{20, 20};
    ClientToScreen(hwnd, &at);
    if (TrackPopupMenu(menu, TPM_RETURNCMD, at.x, at.y, 0, hwnd, nullptr) == 1)
      Copy("copied from the menu " + std::to_string(++g_copies));
    DestroyMenu(menu);
  }
  return msg == WM_INITDIALOG ? 1 : 0;
}
char kCopierDialog[] = "copier dialog";
WINL_DialogResourceIndex g_copierRecord{kCopierDialog, "Copier", 0x4 | 0x10, BuildCopierDialog,
                                        240,           100,      nullptr};

class ClipboardDisplayTest : public XDisplayTest {
 protected:
  void SetUp() override {
    XDisplayTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(m_temp.Made());
    m_dir = m_temp.Name();
    m_input = XTestInput(m_display);
    g_copies = 0;
    ASSERT_TRUE(WmStartClipboardBridge());
  }
  void TearDown() override {
    if (m_xclip) m_xclip->Stop("", std::chrono::milliseconds(0));  // it holds the clipboard until then
    m_xclip.reset();
    WmStopClipboardBridge();
    WmSetClipboardBounds(size_t{64} << 20, 5000);
    XDisplayTest::TearDown();
    EXPECT_TRUE(m_temp.Remove());
  }

  // xclip holds the clipboard with text (from a file: any size) as the
  // type given, serving it in the foreground until another program takes
  // the clipboard.
  void OtherProgramCopies(const std::string& text, const std::string& type = "UTF8_STRING") {
    const std::string file = m_dir + "/copied.txt";
    std::ofstream(file, std::ios::binary) << text;
    if (m_xclip) m_xclip->Stop("", std::chrono::milliseconds(0));
    m_xclip.reset(new ChildProcess(kXclip, {"-quiet", "-selection", "clipboard", "-t", type, "-i", file}, {},
                                   ChildStreams{false, false, "/dev/null", "/dev/null"}));
    ASSERT_TRUE(m_xclip->Started());
    // It holds the clipboard once a paste of another program gets its text.
    bool holds = false;
    for (int attempt = 0; attempt < 100 && !holds; ++attempt)
      if (!(holds = OtherProgramPastes(type) == text)) usleep(20000);
    ASSERT_TRUE(holds) << "xclip holds the clipboard";
  }
  // What xclip, as another program, pastes from the clipboard asking for
  // the type given; a paste that has not ended in ten seconds is ended.
  std::string OtherProgramPastes(const std::string& type = "UTF8_STRING") {
    const std::string file = m_dir + "/pasted.txt";
    for (int attempt = 0; attempt < 50; ++attempt) {
      ChildProcess paste(kXclip, {"-o", "-selection", "clipboard", "-t", type}, {},
                         ChildStreams{false, false, file, "/dev/null"});
      if (paste.Stop("", std::chrono::seconds(10)) == 0) break;
      usleep(20000);
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream contents;
    contents << in.rdbuf();
    return contents.str();
  }
  Window ClipboardOwner() {
    return XGetSelectionOwner(m_display, XInternAtom(m_display, "CLIPBOARD", False));
  }
  // Shows the copier's dialog: its X window, and the point of its child
  // there, which a click copies from.
  bool ShowCopier() {
    if (!ShowDialog(&g_copierRecord, reinterpret_cast<DLGPROC>(CopierDialogProc), &m_copier)) return false;
    WindowPoint(WINL_AsView(g_copier), WmPoint{100, 30}, &m_copierX, &m_copierY);
    return true;
  }
  void ClickCopier() { m_input.Click(m_copier, m_copierX, m_copierY); }

  TempFolder m_temp{"winl-clipboard-"};
  std::string m_dir;
  std::unique_ptr<ChildProcess> m_xclip;
  XTestInput m_input{nullptr};
  Window m_copier = 0;
  int m_copierX = 0, m_copierY = 0;
};

#define NEEDS(program) \
  if (access(program, X_OK) != 0) GTEST_SKIP() << "no " << program << " (tools/setup-debian.sh installs it)"
#define NEEDS_XTEST() \
  if (!m_input.Available()) GTEST_SKIP() << "the X server has no XTest"

// ---- Text both ways ----------------------------------------------------------------------

TEST_F(ClipboardDisplayTest, TextSetOnTheClipboardIsTheXClipboard) {
  NEEDS(kXclip);
  const char copied[] = "Bank \xE2\x80\x9CPads\xE2\x80\x9D";
  Copy(copied);
  EXPECT_EQ(OtherProgramPastes(), copied);
}

TEST_F(ClipboardDisplayTest, TextCopiedByAnotherProgramIsRead) {
  OtherOwner other(OtherOwner::kServes);
  other.Copy("from another program");
  ASSERT_TRUE(other.Copied(1));
  EXPECT_EQ(Paste(), "from another program");
}

// Text goes as Latin-1 to a program that asks for STRING (a character
// beyond it as '?') and as UTF-8 to one that asks for UTF8_STRING; from a
// program that serves either, it is read as the same characters.
TEST_F(ClipboardDisplayTest, TextIsLatin1AsStringAndUtf8AsUtf8String) {
  NEEDS(kXclip);
  struct Case {
    const char* utf8;
    const char* latin1;
  } cases[] = {
      {"caf\xC3\xA9 na\xC3\xAFve", "caf\xE9 na\xEFve"},
      {"\xC2\xB1"
       "5 dB \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC",
       "\xB1"
       "5 dB ? ??"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    Copy(c.utf8);
    EXPECT_EQ(OtherProgramPastes("STRING"), c.latin1);
    EXPECT_EQ(OtherProgramPastes("UTF8_STRING"), c.utf8);
  }
  OtherProgramCopies("caf\xE9 na\xEFve", "STRING");
  EXPECT_EQ(Paste(), "caf\xC3\xA9 na\xC3\xAFve") << "read from Latin-1";
  OtherProgramCopies("caf\xC3\xA9 na\xC3\xAFve", "UTF8_STRING");
  EXPECT_EQ(Paste(), "caf\xC3\xA9 na\xC3\xAFve") << "read from UTF-8";
}

// Other programs asking for the clipboard and destroying their window
// before the answer (a program that gives up, or ends) leave the program
// running and serving the clipboard.
TEST_F(ClipboardDisplayTest, RequestorsThatGoAwayBeforeTheAnswerHarmNothing) {
  NEEDS(kXclip);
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
// pasted there (as UTF-8 and as Latin-1); pasted twice, also after a small
// one.
TEST_F(ClipboardDisplayTest, TextsOfAnySizeGoBothWaysWhole) {
  NEEDS(kXclip);
  for (size_t size : {size_t{100}, size_t{300} * 1024, size_t{2} << 20}) {
    SCOPED_TRACE(size);
    const std::string theirs = LongText(size);
    OtherProgramCopies(theirs);
    EXPECT_EQ(Paste(), theirs) << "pasted whole";
    EXPECT_EQ(Paste(), theirs) << "and again";
    const std::string ours = LongText(size + 7);
    Copy(ours);
    EXPECT_EQ(OtherProgramPastes(), ours) << "offered whole";
    EXPECT_EQ(OtherProgramPastes("STRING"), ours) << "offered whole as Latin-1";
  }
}

// ---- Transfers that fail -----------------------------------------------------------------

// The clipboard recovers after a transfer that failed: an owner that ends
// when asked, one that never answers, or a text larger than the bound
// (which is not pasted cut); or there is no transfer, the owner having
// ended before the paste. The paste gives nothing (not this program's own
// older text), and the next copy of another program is pasted.
TEST_F(ClipboardDisplayTest, AFailedTransferLeavesNothingBehind) {
  NEEDS(kXclip);
  WmSetClipboardBounds(200 * 1024, 1500);
  struct Case {
    const char* owner;
    OtherOwner::Manner manner;
    bool tooLarge;
  } cases[] = {
      {"ends when asked", OtherOwner::kEndsWhenAsked, false},
      {"never answers", OtherOwner::kNeverAnswers, false},
      {"too large a text", OtherOwner::kServes, true},
      {"ended before the paste", OtherOwner::kEndsAtOnce, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.owner);
    Copy("older text of ours");
    if (c.tooLarge) {
      OtherProgramCopies(LongText(300 * 1024));
      EXPECT_EQ(Paste(), "<none>") << "not a part of it";
    } else {
      OtherOwner other(c.manner);
      other.Copy("never pasted");
      ASSERT_TRUE(other.Copied(1));
      if (c.manner == OtherOwner::kEndsAtOnce) {
        ASSERT_TRUE(Within(std::chrono::seconds(10), [&] { return other.Ended(); }));
      }
      EXPECT_EQ(Paste(), "<none>");
      EXPECT_EQ(other.Asked(), c.manner != OtherOwner::kEndsAtOnce);
    }
    const std::string next = std::string("copied after an owner that ") + c.owner;
    OtherProgramCopies(next);
    EXPECT_EQ(Paste(), next) << "the next copy is pasted";
  }
}

// A paste from an owner that ends when asked for its text ends with it, not
// at the transfer's bound: nothing is pasted.
TEST_F(ClipboardDisplayTest, APasteEndsWhenTheOwnerGoes) {
  const int bound = 20000;
  WmSetClipboardBounds(size_t{64} << 20, bound);
  Copy("older text of ours");
  OtherOwner other(OtherOwner::kEndsWhenAsked);
  other.Copy("never pasted");
  ASSERT_TRUE(other.Copied(1));
  const auto start = Clock::now();
  EXPECT_EQ(Paste(), "<none>");
  const auto end = Clock::now();
  EXPECT_TRUE(other.Asked());
  // The paste may see the owner's window gone before its thread is done.
  ASSERT_TRUE(Within(std::chrono::seconds(10), [&] { return other.Ended(); }));
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count(), bound)
      << "ended before the transfer's bound";
  RecordProperty(
      "ms_after_the_owner_went",
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - other.EndedAt()).count()));
}

// ---- Who holds the clipboard --------------------------------------------------------------

// Another program takes the clipboard from this one: its text is pasted
// from then on, not this program's own.
TEST_F(ClipboardDisplayTest, AnotherProgramTakingTheClipboardIsPastedFrom) {
  NEEDS(kXclip);
  Copy("ours");
  ASSERT_EQ(OtherProgramPastes(), "ours");
  OtherProgramCopies("theirs");
  EXPECT_EQ(Paste(), "theirs");
  Copy("ours again");
  EXPECT_EQ(Paste(), "ours again");
  EXPECT_EQ(OtherProgramPastes(), "ours again");
}

// A copy holds the clipboard once it returns; another program copying
// right after it takes the clipboard for good, and a paste meanwhile gives
// either copy, never an older one.
TEST_F(ClipboardDisplayTest, ACopyRacingAnotherProgramsNeverLosesTheNewer) {
  OtherOwner other(OtherOwner::kServes, std::chrono::seconds(240));
  for (int i = 1; i <= 1000; ++i) {
    SCOPED_TRACE(i);
    const std::string ours = "ours " + std::to_string(i), theirs = "theirs " + std::to_string(i);
    Copy(ours);
    other.Copy(theirs);
    const std::string meanwhile = Paste();
    ASSERT_TRUE(other.Copied(i)) << "the other program's copy holds";
    ASSERT_TRUE(meanwhile == ours || meanwhile == theirs) << meanwhile;
    ASSERT_EQ(Paste(), theirs) << "the newer copy is pasted";
    ASSERT_EQ(ClipboardOwner(), other.window()) << "the other program still holds the clipboard";
  }
}

// Copies made by clicks in the program's window count as of the click: a
// copy of another program made after the click and before the program
// handled it stands; a click after it takes the clipboard.
TEST_F(ClipboardDisplayTest, ACopyByAClickCountsAsOfTheClick) {
  NEEDS(kXclip);
  NEEDS_XTEST();
  ASSERT_TRUE(ShowCopier());

  ClickCopier();
  OtherProgramCopies("copied after the click");
  ASSERT_TRUE(StepUntil([] { return g_copies == 1; })) << "the click reached the window";
  EXPECT_EQ(Paste(), "copied after the click");
  EXPECT_EQ(OtherProgramPastes(), "copied after the click") << "the newer copy stands";

  ClickCopier();
  ASSERT_TRUE(StepUntil([] { return g_copies == 2; }));
  EXPECT_EQ(Paste(), "copied by click 2");
  EXPECT_EQ(OtherProgramPastes(), "copied by click 2");
}

// A copy chosen from a menu counts as of the choice, not of the key that
// opened the menu: another program's copy made while the menu was open is
// older.
TEST_F(ClipboardDisplayTest, ACopyChosenFromAMenuCountsAsOfTheChoice) {
  NEEDS(kXclip);
  NEEDS_XTEST();
  ASSERT_TRUE(ShowCopier());
  // The keys go to the window under the pointer, and wait at the server
  // until the program reads them: M opens the menu, the other program
  // copies, then Down and Return choose Copy.
  m_input.MoveTo(m_input.RootX(m_copier, 5, 5), m_input.RootY(m_copier, 5, 5));
  m_input.Key(XK_m);
  OtherProgramCopies("copied while the menu was open");
  m_input.Key(XK_Down);
  m_input.Key(XK_Return);
  ASSERT_TRUE(StepUntil([] { return g_copies == 1; })) << "chosen from the menu";
  EXPECT_EQ(Paste(), "copied from the menu 1");
  EXPECT_EQ(OtherProgramPastes(), "copied from the menu 1");
}

// ---- A broken connection ------------------------------------------------------------------

// The clipboard's own connection killed alone (as xkill does to the
// window that holds the clipboard) ends nothing else: the program's
// window goes on taking clicks, and the next paste and copy go through a
// new connection.
TEST_F(ClipboardDisplayTest, TheClipboardsConnectionKilledAloneEndsNothingElse) {
  NEEDS(kXclip);
  NEEDS(kXkill);
  NEEDS_XTEST();
  ASSERT_TRUE(ShowCopier());
  Copy("before the kill");
  const Window killed = ClipboardOwner();
  ASSERT_NE(killed, static_cast<Window>(None));

  char id[32];
  snprintf(id, sizeof id, "0x%lx", killed);
  ChildProcess xkill(kXkill, {"-id", id}, {}, ChildStreams{false, false, "/dev/null", "/dev/null"});
  ASSERT_EQ(xkill.Stop("", std::chrono::seconds(30)), 0);
  ASSERT_TRUE(Within(std::chrono::seconds(10), [&] { return ClipboardOwner() == None; }));

  EXPECT_EQ(Paste(), "before the kill") << "nobody copied since";
  ClickCopier();
  ASSERT_TRUE(StepUntil([] { return g_copies == 1; })) << "the window takes clicks";
  EXPECT_EQ(OtherProgramPastes(), "copied by click 1") << "served through a new connection";
  OtherProgramCopies("theirs after the kill");
  EXPECT_EQ(Paste(), "theirs after the kill");
}

// The window's own connection broken still ends the program, as Xlib says.
TEST_F(ClipboardDisplayTest, TheWindowsConnectionBrokenEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (!ShowCopier()) exit(2);
        Copy("the clipboard's connection is open");
        XKillClient(m_display, m_copier);
        XSync(m_display, False);
        StepUntil([] { return false; });
        exit(0);
      },
      ::testing::ExitedWithCode(1), "X connection to .* broken");
}

}  // namespace
