// What the editor says and shows about its MIDI ports, in its X window from a
// freshly installed data folder, with real input through the X server,
// against the simulated Varno over JACK: MIDI OUT chosen while MIDI IN is
// OFF says at once that MIDI IN is needed and asks the Varno nothing; GOT IT
// with both ports set asks for no port; a request without MIDI OUT leaves
// the Varno's knobs moving the editor's; and the MIDI lamps light only for
// bytes that passed a port.
#include <string>
#include <vector>

#include "tests/e2e/x_librarian.h"

namespace e2e {
namespace {

// The MIDI OUT field, under MIDI IN's, and the two lamps right of them.
constexpr Point kMidiOutField{468, 63};
constexpr Box kInLampArea{584, 11, 606, 33}, kOutLampArea{584, 51, 606, 73};

class PortLinesEndToEnd : public XLibrarianEndToEnd {
 protected:
  // The entry of the open menu whose title holds text.
  static bool EntryHolding(Host& host, const std::string& text, ShownEntry* found) {
    for (const ShownEntry& entry : ShownEntries(host))
      if (entry.title.find(text) != std::string::npos) {
        *found = entry;
        return true;
      }
    return false;
  }

  // Opens the port field's menu with a real click and chooses the port of
  // that name in it; whether the field then names it.
  bool ChoosePortByHand(Host& host, const Point& field, const std::string& port) {
    const size_t before = m_x.ShownPopups().size();
    m_x.Click(m_window, field.x, field.y);
    if (!XServer::WaitFor([&] { return m_x.ShownPopups().size() > before; })) return false;
    ShownEntry entry;
    if (!XServer::WaitFor([&] { return EntryHolding(host, port, &entry); })) {
      ADD_FAILURE() << "the menu lists no " << port << ": " << host.Command("menu-entries");
      m_x.Key(XK_Escape);
      return false;
    }
    m_x.ClickOnScreen(entry.X(), entry.Y());
    if (!XServer::WaitFor([&] { return m_x.ShownPopups().size() == before; })) return false;
    const int param = field.y == kMidiInField.y ? kDeviceInSelection : kDeviceOutSelection;
    const std::string shown = host.ParamText(param);
    EXPECT_NE(shown.find(port), std::string::npos)
        << "chose " << entry.title << ", the field shows " << shown;
    return shown.find(port) != std::string::npos;
  }

  // The cutoff the Varno sends (its controller 74) shows in the editor. The
  // knob is turned to value again until it does: a turn sent while MIDI IN
  // is being connected is lost on the way.
  static bool VarnoMovesTheCutoff(Host& host, Simulator& sim, int value) {
    const std::string turn = "send-cc " + std::to_string(kCutoffController) + " " + std::to_string(value);
    for (const auto deadline = steady_clock::now() + kDeadline; steady_clock::now() < deadline;) {
      if (sim.Command(turn).back() != "ok") {
        ADD_FAILURE() << "the simulator did not turn its knob";
        return false;
      }
      for (int look = 0; look < 5; ++look) {
        if (host.Param(kFilterCutoff) == value) return true;
        host.Command("wait 100");
      }
    }
    return host.Param(kFilterCutoff) == value;
  }
};

TEST_F(PortLinesEndToEnd, MidiOutChosenWithMidiInOffSaysSoAtOnceAndAsksTheVarnoNothing) {
  Simulator sim(m_dir);
  ASSERT_TRUE(sim.Ready());
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host));
  sim.Command("records clear");

  ASSERT_TRUE(ChoosePortByHand(host, kMidiOutField, sim.inPort)) << "MIDI OUT was not chosen";
  EXPECT_EQ(host.WaitForText(kStatusLine, {"Set MIDI In First!", "No response from Hardware"}),
            "Set MIDI In First!");
  EXPECT_EQ(host.ParamText(kValueLine), "MIDI IN is needed to hear the Varno");
  EXPECT_GT(InkIn(Screen(host, "said"), kStatusBox), 0) << "the window shows no status";
  // No enquiry went out, to the Varno's device ID or any other.
  EXPECT_TRUE(Received(ReceivedBeforeMarker(host, sim), "enquiry").empty()) << "the Varno was asked";
  // No job holds the window: a click on LIBRARIAN is taken.
  ShowLibrarianByClick(host);

  // With MIDI IN chosen too, the Varno is heard.
  ASSERT_TRUE(ChoosePortByHand(host, kMidiInField, sim.outPort)) << "MIDI IN was not chosen";
  EXPECT_TRUE(VarnoMovesTheCutoff(host, sim, 45)) << "the Varno is not heard";
  EXPECT_EQ(host.Quit(), 0);
}

TEST_F(PortLinesEndToEnd, GotItWithBothPortsSetAsksForNoPort) {
  Simulator sim(m_dir);
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_TRUE(host.Open());
  m_window = host.EditorWindow();
  ASSERT_NE(m_window, 0u) << host.OpenLine();
  // Both ports chosen while the welcome note shows; the Varno answers.
  ASSERT_TRUE(sim.Ready());
  OpenPorts(host, sim);
  EXPECT_EQ(host.WaitForText(kStatusLine, {"Plug-in is ready to go!"}), "Plug-in is ready to go!");
  const Picture note = Screen(host, "note");

  m_x.Click(m_window, kWelcomeGotIt.x, kWelcomeGotIt.y);
  ASSERT_EQ(host.Command("sync"), "synced");
  const Lines lines = ReadLines(host);
  EXPECT_EQ(lines.status.find("Set MIDI"), std::string::npos) << lines.status;
  EXPECT_EQ(lines.value.find("Set MIDI"), std::string::npos) << lines.value;
  EXPECT_GT(Differences(Screen(host, "closed"), note, Box{470, 203, 1030, 463}), 0) << "GOT IT was not taken";
  EXPECT_EQ(host.Quit(), 0);
}

// REQUEST without MIDI OUT asks nothing and expects nothing: the Varno's
// knobs go on moving the editor's.
TEST_F(PortLinesEndToEnd, ARequestWithoutMidiOutLeavesTheVarnosKnobsMovingTheEditor) {
  Simulator sim(m_dir);
  ASSERT_TRUE(sim.Ready());
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host));
  ASSERT_TRUE(ChoosePortByHand(host, kMidiInField, sim.outPort)) << "MIDI IN was not chosen";
  ASSERT_TRUE(VarnoMovesTheCutoff(host, sim, 20));

  m_x.Click(m_window, kRequestKey.x, kRequestKey.y);
  ASSERT_EQ(host.Command("sync"), "synced");
  const Lines lines = ReadLines(host);
  EXPECT_EQ(lines.status, "Request Sound");
  EXPECT_EQ(lines.value, "Set MIDI I/O First!");
  EXPECT_TRUE(VarnoMovesTheCutoff(host, sim, 60)) << "the Varno's knob no longer moves the editor's";
  EXPECT_TRUE(VarnoMovesTheCutoff(host, sim, 61));
  EXPECT_EQ(host.Quit(), 0);
}

// With both ports OFF no byte passes a port: the editor's sound stored into
// a slot of the librarian lights no lamp. Bytes the Varno sends to MIDI IN
// light it, and it goes out again although MIDI OUT is OFF.
TEST_F(PortLinesEndToEnd, TheLampsLightOnlyForBytesThatPassedAPort) {
  Simulator sim(m_dir);
  ASSERT_TRUE(sim.Ready());
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host));
  ShowLibrarianByClick(host);
  const Picture dark = Screen(host, "dark");

  ASSERT_TRUE(ChooseByHand(host, ListRow(0, 2).X(), ListRow(0, 2).Y(),
                           {"Get DATA from..", "Plug-in (active patch)"}, 3));
  EXPECT_EQ(host.WaitForText(kStatusLine, {"Sound stored in the librarian"}),
            "Sound stored in the librarian");
  EXPECT_EQ(host.Param(kMIDILed), 0) << "a lamp lit for bytes that passed no port";
  const Picture stored = Screen(host, "stored");
  EXPECT_EQ(Differences(stored, dark, kInLampArea), 0);
  EXPECT_EQ(Differences(stored, dark, kOutLampArea), 0);

  // MIDI IN alone: the Varno's cutoff comes in, and the lamp goes out.
  ASSERT_TRUE(ChoosePortByHand(host, kMidiInField, sim.outPort)) << "MIDI IN was not chosen";
  ASSERT_TRUE(VarnoMovesTheCutoff(host, sim, 33));
  EXPECT_TRUE(host.WaitForParam(kMIDILed, 0)) << "the lamp stays lit";
  const Picture out = Screen(host, "out");
  EXPECT_EQ(Differences(out, dark, kInLampArea), 0);
  EXPECT_EQ(QuitDiscardingBankEdits(host), 0);
}

}  // namespace
}  // namespace e2e
