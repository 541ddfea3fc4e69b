// The window's threads in the editor's X window: the Varno is asked for its
// sound by a real click on REQUEST while the source list's bank steps. The
// request runs on the data thread and the window paints on the host's main
// thread; the processing overlay and the grayed search that the request
// shows come and go as the window's thread applies them, and the window
// ends as it was. In the ThreadSanitizer tree the host ends with code 0
// only when the tool reported nothing of it.
#include "tests/e2e/x_librarian.h"

namespace e2e {
namespace {

// FIND's category limit and search, which a request on the librarian page
// takes away and grays.
constexpr Box kFind{1010, 410, 1300, 478};

class WindowThreadsEndToEnd : public XLibrarianEndToEnd {
 protected:
  // A host that ended before its quit (a sanitizer stops it at its first
  // report) shows its error stream here: Quit shows it otherwise.
  void TearDown() override {
    if (HasFailure() && !m_quitAsked)
      std::cerr << "the host's error stream:\n" << ReadWholeFile(m_dir + "/host-err.txt");
    XLibrarianEndToEnd::TearDown();
  }
  int Quit(Host& host) {
    m_quitAsked = true;
    return host.Quit();
  }

  // Presses the source list's next-bank button (the host presses it, as a
  // controller mapped to it would); the list's bank afterwards.
  double StepSourceBank(Host& host) {
    const std::string press = "set-param " + std::to_string(kLibLowerNextBank) + " ";
    host.Command(press + "1");
    host.Command(press + "0");
    return host.Param(kPatchSelectionListLower);
  }
  // Clicks REQUEST for real once (a job still running takes it after
  // itself); whether the Varno then holds the request.
  bool RequestByHand(Host& host, Simulator& sim) {
    auto requested = [](const std::vector<Record>& r) { return !Received(r, "edit-buffer-request").empty(); };
    m_x.Click(m_window, kRequestKey.x, kRequestKey.y);
    EXPECT_EQ(host.Command("sync"), "synced");
    return requested(sim.WaitFor(requested));
  }

 private:
  bool m_quitAsked = false;
};

TEST_F(WindowThreadsEndToEnd, ASoundRequestWhileTheSourceBankStepsLeavesTheWindowAsItWas) {
  Simulator sim(m_dir);
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenLibrarianOnPorts(host, sim));
  ASSERT_NO_FATAL_FAILURE(SetVarnoSound(sim, kSoundUnlikeTheStart));
  const Picture before = Screen(host, "before");
  ASSERT_TRUE(before.Loaded());

  // The Varno keeps quiet: the request waits under the overlay while the
  // source list steps, until CANCEL ends it (the longest answer wait keeps
  // it waiting long before it would give up).
  EXPECT_EQ(host.Command("set-param " + std::to_string(kLibSyncTimer) + " 3"),
            "parameter " + std::to_string(kLibSyncTimer) + " set to 3");
  ASSERT_EQ(sim.Command("answer never").back(), "ok");
  sim.Command("records clear");
  ASSERT_TRUE(RequestByHand(host, sim)) << "REQUEST sent no request";
  EXPECT_EQ(host.WaitForText(kValueLine, {"Asking the Varno for its sound..."}),
            "Asking the Varno for its sound...");
  const double firstBank = host.Param(kPatchSelectionListLower);
  EXPECT_NE(StepSourceBank(host), firstBank) << "the source list did not step during the request";
  // The window may not stay as it is while the request waits (once it scans,
  // the status line counts the device IDs it tries): FIND is read until the
  // overlay is over it.
  EXPECT_TRUE(m_x.WaitFor([&] {
    return Differences(m_x.Capture(m_window, m_dir + "/waiting.png"), before, kFind) > 0;
  })) << "no overlay over the window during the request";
  ASSERT_TRUE(host.Running()) << "the host ended during the request";
  m_x.Click(m_window, kCancelKey.x, kCancelKey.y);
  EXPECT_EQ(host.WaitForText(kStatusLine, {"Data request CANCELLED!"}), "Data request CANCELLED!");
  EXPECT_EQ(Differences(Screen(host, "cancelled"), before, kFind), 0)
      << "FIND is not as it was after the cancelled request";
  ASSERT_TRUE(host.Running()) << "the host ended after the cancelled request";

  // The Varno answers: the sound arrives.
  ASSERT_EQ(sim.Command("answer now").back(), "ok");
  sim.Command("records clear");
  ASSERT_TRUE(RequestByHand(host, sim)) << "REQUEST sent no request";
  EXPECT_EQ(host.WaitForText(kStatusLine, {"Data request completed!"}), "Data request completed!");
  EXPECT_EQ(host.WaitForText(kValueLine, {"Sound received from the Varno"}), "Sound received from the Varno");
  ASSERT_TRUE(host.Running()) << "the host ended during the answered request";
  ExpectSoundArrived(host, kSoundUnlikeTheStart);
  EXPECT_EQ(Differences(Screen(host, "answered"), before, kFind), 0)
      << "FIND is not as it was after the answered request";
  EXPECT_EQ(Quit(host), 0);
}

}  // namespace
}  // namespace e2e
