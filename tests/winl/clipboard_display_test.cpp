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
    XCloseDisplay(display);  // its window and the clipboard go with it
    m_endedAt = Clock::now();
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

class ClipboardDisplayTest : public XDisplayTest {
 protected:
  void SetUp() override {
    XDisplayTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(m_temp.Made());
    m_dir = m_temp.Name();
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

  TempFolder m_temp{"winl-clipboard-"};
  std::string m_dir;
  std::unique_ptr<ChildProcess> m_xclip;
};

#define NEEDS(program) \
  if (access(program, X_OK) != 0) GTEST_SKIP() << "no " << program << " (tools/setup-debian.sh installs it)"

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
// pasted there; pasted twice, also after a small one.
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

}  // namespace
