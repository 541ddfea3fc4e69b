// The librarian page in the editor's X window: a journey from a freshly
// installed data folder that gives the window real input through the X
// server, reads what the server shows over the window, and reads the
// header's status, value and CC lines as the host reports them.
//
// Include after the other headers, like tests/e2e/x_server.h.
#pragma once

#include <time.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/librarian_fixture.h"
#include "tests/e2e/x_alert.h"
#include "tests/e2e/x_file_dialog.h"
#include "tests/e2e/x_server.h"

namespace e2e {

// A rectangle of the window (left, top, right, bottom).
struct Box {
  int l, t, r, b;
};

// The header's three lines and the librarian's fields as the window design
// lays them out.
constexpr Box kStatusBox{656, 12, 1024, 32}, kValueBox{656, 34, 1024, 52}, kCCBox{656, 54, 1024, 68};
constexpr Box kEditedBankLabelArea{1016, 132, 1304, 154}, kSourceBankLabelArea{1016, 172, 1304, 194};
constexpr Box kDiscardKeyArea{1010, 238, 1130, 262};

// The bright pixels of the box: the ink of what is written there (the
// display lines are dark where nothing is written).
inline int InkIn(const Picture& picture, const Box& box) {
  int ink = 0;
  for (int y = box.t; y < box.b; ++y)
    for (int x = box.l; x < box.r; ++x) {
      const PIX_pixel p = picture.At(x, y);
      ink += std::max({PIX_Red(p), PIX_Green(p), PIX_Blue(p)}) >= 128;
    }
  return ink;
}

inline int Differences(const Picture& a, const Picture& b, const Box& box) {
  return a.Differences(b, box.l, box.t, box.r, box.b);
}

// The time a session written at written is named by at its restore: the
// hour and minute of that day.
inline std::string HourAndMinute(time_t written) {
  tm at{};
  localtime_r(&written, &at);
  char text[16];
  strftime(text, sizeof text, "%H:%M", &at);
  return text;
}

class XLibrarianEndToEnd : public LibrarianPageEndToEnd {
 protected:
  void SetUp() override {
    if (!m_x.Open()) GTEST_SKIP() << "no X display with input through the server";
    LibrarianPageEndToEnd::SetUp();
  }

  // The editor opened in its window on the display, its welcome note closed
  // by a real click; with a simulator, both ports on the simulator's. Use
  // it inside ASSERT_NO_FATAL_FAILURE.
  void OpenWindow(Host& host, Simulator* sim = nullptr) {
    ASSERT_TRUE(host.Open());
    m_window = host.EditorWindow();
    ASSERT_NE(m_window, 0u) << host.OpenLine();
    ASSERT_EQ(host.Command("sync"), "synced");
    m_x.Click(m_window, kWelcomeGotIt.x, kWelcomeGotIt.y);
    ASSERT_EQ(host.Command("sync"), "synced");
    if (!sim) return;
    ASSERT_TRUE(sim->Ready());
    OpenPorts(host, *sim);
  }

  // The editor opened as OpenWindow opens it on the simulator's ports, and
  // the librarian page shown by hand once the connection is made. Use it
  // inside ASSERT_NO_FATAL_FAILURE.
  void OpenLibrarianOnPorts(Host& host, Simulator& sim) {
    ASSERT_NO_FATAL_FAILURE(OpenWindow(host, &sim));
    ShowLibrarianByClick(host);
    ASSERT_EQ(host.WaitForText(kStatusLine, {"Plug-in is ready to go!"}), "Plug-in is ready to go!");
  }

  // What the server shows over the window once it stays as it is (the host
  // handles its X events and repaints while it runs a command), written to
  // name.png in the test's folder.
  Picture Screen(Host& host, const std::string& name) {
    EXPECT_EQ(host.Command("sync"), "synced");
    Picture last = m_x.Capture(m_window);
    for (const auto deadline = steady_clock::now() + kDeadline; steady_clock::now() < deadline;) {
      if (!host.Running()) break;  // its window is gone
      host.Command("wait 300");
      Picture now = m_x.Capture(m_window);
      const bool same =
          now.Loaded() && last.Loaded() && now.Differences(last, 0, 0, now.Width(), now.Height()) == 0;
      last = std::move(now);
      if (same) break;
    }
    return m_x.Capture(m_window, m_dir + "/" + name + ".png");
  }

  // The three lines as the host reads them.
  struct Lines {
    std::string status, value, cc;
  };
  Lines ReadLines(Host& host) {
    // The host reads an empty line as a blank.
    const auto line = [&host](int id) {
      std::string text = host.ParamText(id);
      return text == " " ? std::string() : text;
    };
    return Lines{line(kStatusLine), line(kValueLine), line(kCCLine)};
  }

  // Turns the sound page's Cutoff knob with a real drag (the ports open:
  // without an output the status line asks for them): the three lines then
  // speak of that control. Turned up and down by turns, so that it
  // never stops at an end. Leaves the sound page shown.
  void MoveAControl(Host& host) {
    if (host.Param(kMainTab) != 2) {
      EXPECT_EQ(host.Command("set-param " + std::to_string(kMainTab) + " 2")
                    .rfind("parameter " + std::to_string(kMainTab) + " set to", 0),
                0u);
    }
    ASSERT_EQ(host.Command("sync"), "synced");
    // Dragged again while the processing overlay of a running job takes
    // the clicks.
    Lines moved;
    for (const auto deadline = steady_clock::now() + kDeadline; steady_clock::now() < deadline;) {
      m_turnUp = !m_turnUp;
      m_x.Drag(m_window, kCutoffKnob.x, kCutoffKnob.y, kCutoffKnob.x, kCutoffKnob.y + (m_turnUp ? -37 : 37),
               7);
      ASSERT_EQ(host.Command("sync"), "synced");
      moved = ReadLines(host);
      if (moved.status == "Cutoff") break;
      host.Command("wait 200");
    }
    if (moved.status != "Cutoff") m_x.Capture(m_window, m_dir + "/no-knob.png");
    ASSERT_EQ(moved.status, "Cutoff") << "the drag moved no knob";
    ASSERT_EQ(moved.cc, "CC|74");
  }

  // Runs the click command ("click X Y", "right-click X Y") until a menu
  // opens (the processing overlay takes clicks while a job runs); whether
  // one did. The next command chooses in it.
  bool OpenMenuWith(Host& host, const std::string& click) {
    for (const auto deadline = steady_clock::now() + kDeadline; steady_clock::now() < deadline;) {
      if (host.Command(click).find("a menu is open") != std::string::npos) return true;
      host.Command("wait 100");
    }
    return false;
  }

  // Clicks (x, y) for real until the parameter holds value (clicked again
  // while the processing overlay of a running job takes the clicks);
  // whether it came to.
  bool ClickUntilParam(Host& host, int x, int y, int id, double value) {
    for (const auto deadline = steady_clock::now() + kDeadline;
         host.Param(id) != value && steady_clock::now() < deadline;) {
      m_x.Click(m_window, x, y);
      EXPECT_EQ(host.Command("sync"), "synced");
      if (host.Param(id) != value) host.Command("wait 200");
    }
    return host.Param(id) == value;
  }

  // Shows the librarian page with a real click on LIBRARIAN.
  void ShowLibrarianByClick(Host& host) {
    EXPECT_TRUE(ClickUntilParam(host, kLibrarianKeyByHand.x, kLibrarianKeyByHand.y, kMainTab, 1))
        << "LIBRARIAN did not open the librarian page";
  }

  // Opens the menu at (x, y) with a real click and walks path by hand
  // (e2e::ChooseByHand).
  bool ChooseByHand(Host& host, int x, int y, const std::vector<std::string>& path, unsigned button = 1) {
    return e2e::ChooseByHand(m_x, host, m_window, x, y, path, button);
  }

  // Chooses a menu entry that opens a file dialog (the menu opened by the
  // click command) and answers the dialog with path.
  void ChooseFile(Host& host, const std::string& click, const std::string& item, const std::string& path) {
    ASSERT_TRUE(OpenMenuWith(host, click)) << "no menu opened for " << item;
    XFileDialog dialog(m_x.display());
    ASSERT_NE(dialog.Open(host, "menu " + item), 0u) << "no dialog window showed for " << item;
    ASSERT_TRUE(dialog.Answer(path, 0)) << "the dialog stayed open";
    ASSERT_EQ(host.Answer(), "chose " + item);
  }

  // Ends the commands of a host that keeps no session (the fixture's
  // --no-session) while its edited bank has unsaved changes: quit asks
  // first, as EDITED BANK does, and Discard (the third button) lets it end.
  // The host's exit code, as Host::Quit gives it.
  int QuitDiscardingBankEdits(Host& host) {
    EXPECT_EQ(AnswerAlert(
                  host, m_x, [&host] { host.Send("quit"); }, {XK_Tab, XK_Tab, XK_Return},
                  m_dir + "/quit-question.png"),
              "bye");
    return host.Quit();
  }

  // The top-level window that shows after thing() and was not shown
  // before; 0 when none comes.
  Window NewWindowAfter(const std::function<void()>& thing) {
    const std::set<Window> before = ShownWindows(m_x.display());
    thing();
    Window shown = 0;
    XServer::WaitFor([&] {
      for (Window w : ShownWindows(m_x.display()))
        if (!before.count(w)) shown = w;
      return shown != 0;
    });
    return shown;
  }

  // The question before the host ends with unsaved edits, asked by ask:
  // EDITED BANK's alert, pictured as name.png and answered with real keys.
  // Whether it showed and went away.
  bool AnswerTheQuestion(const std::function<void()>& ask, const std::vector<KeySym>& keys,
                         const std::string& name) {
    const Window alert = NewWindowAfter(ask);
    if (!alert) {
      ADD_FAILURE() << "no question showed";
      return false;
    }
    m_x.Capture(alert, m_dir + "/" + name + ".png");
    for (KeySym key : keys) m_x.Key(key);
    const bool gone = XServer::WaitFor([&] { return !ShownWindows(m_x.display()).count(alert); });
    EXPECT_TRUE(gone) << "the question stayed open";
    return gone;
  }

  XServer m_x;
  unsigned long m_window = 0;
  bool m_turnUp = false;
};

}  // namespace e2e
