// The editor's alerts (a question before an action that overwrites
// something) as a journey answers them: the alert is an X window of its own
// that comes up while the host runs the command that asked; the journey
// presses a key in it (Return for the first button, Escape for Cancel).
//
// Include after the other headers, like tests/e2e/x_server.h.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/x_file_dialog.h"
#include "tests/e2e/x_server.h"

namespace e2e {

class XAlert {
 public:
  explicit XAlert(Display* display) : m_display(display) {}

  // Sends the command that asks (its answer comes once the alert is
  // answered) and waits for the alert's window; 0 when none comes.
  Window Open(Host& host, const std::string& command) {
    return m_alert = XFileDialog(m_display).Open(host, command);
  }

  // Presses the key in the alert; whether the alert then went away.
  bool Press(KeySym key) {
    if (!m_alert) return false;
    SendKey(m_display, m_alert, key);
    for (const auto deadline = steady_clock::now() + kDeadline; steady_clock::now() < deadline;) {
      if (!ShownWindows(m_display).count(m_alert)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  Display* m_display;
  Window m_alert = 0;
};

// Chooses the entry of path in the menu that a click at (x, y) opens (clicked
// again while the processing overlay takes the clicks), answers the alert it
// shows with key, and reads the menu command's answer; whether all of that
// happened.
inline bool ChooseAndAnswer(Host& host, Display* display, int x, int y, const std::string& path, KeySym key) {
  const std::string at = "click " + std::to_string(x) + " " + std::to_string(y);
  bool open = false;
  for (const auto deadline = steady_clock::now() + kDeadline; !open && steady_clock::now() < deadline;) {
    open = host.Command(at).find("a menu is open") != std::string::npos;
    if (!open) host.Command("wait 100");
  }
  if (!open) return false;
  XAlert alert(display);
  if (!alert.Open(host, "menu " + path)) return false;
  const bool answered = alert.Press(key);
  return host.Answer() == "chose " + path && answered;
}

// Shows an alert of the window with ask (a command, or the musician's real
// clicks), pictures it in picture, presses keys in it (Return presses the
// default button, Tab moves to the next one, Escape cancels); whether it
// showed and went away. The windows shown before ask are taken first: the
// host may show the alert before ask returns.
inline bool PressInAlert(XServer& server, const std::function<void()>& ask, const std::vector<KeySym>& keys,
                         const std::string& picture) {
  Display* display = server.display();
  const std::set<Window> before = ShownWindows(display);
  ask();
  Window alert = 0;
  XServer::WaitFor([&] {
    for (Window w : ShownWindows(display))
      if (!before.count(w)) alert = w;
    return alert != 0;
  });
  EXPECT_NE(alert, 0u) << "no alert showed";
  if (!alert) return false;
  server.Capture(alert, picture);
  for (KeySym key : keys) SendKey(display, alert, key);
  const bool gone = XServer::WaitFor([&] { return !ShownWindows(display).count(alert); });
  EXPECT_TRUE(gone) << "the alert stayed open";
  return gone;
}

// PressInAlert with ask sending the host a command that the host answers
// once the alert is gone and whatever the answer started is done; the
// command's answer.
inline std::string AnswerAlert(Host& host, XServer& server, const std::function<void()>& ask,
                               const std::vector<KeySym>& keys, const std::string& picture) {
  PressInAlert(server, ask, keys, picture);
  return host.Answer();
}

}  // namespace e2e
