// The fixture of the journeys with MIDI ports that go away: the editor's log
// is on (its file exists before the host starts), the status line is read
// through the host, and the MIDI In field is compared as pixels.
#pragma once

#include <fstream>
#include <memory>
#include <utility>

#include "tests/e2e/e2e_fixture.h"
#include "tests/support/read_file.h"

namespace e2e {

// Waits until the Varno answered an enquiry of the editor's (sent when an
// output opens): its ports are open.
inline bool VarnoGreeted(Simulator& sim) {
  const auto answered = [](const std::vector<Record>& r) {
    for (const Record& x : r)
      if (x.kind == "enquiry" && x.outcome == "answered") return true;
    return false;
  };
  return answered(sim.WaitFor(answered));
}

// The MIDI In field, where the window design puts it.
constexpr int kMidiInLeft = 362, kMidiInTop = 12, kMidiInRight = 574, kMidiInBottom = 34;

class MidiPortsEndToEnd : public EditorEndToEnd {
 protected:
  void SetUp() override {
    EditorEndToEnd::SetUp();
    if (IsSkipped()) return;
    std::ofstream file(LogPath());  // the editor writes its log when the file exists
  }

  std::string LogPath() const { return m_dir + "/data/VivivI Editor LOG.txt"; }
  std::string Log() const { return ReadWholeFile(LogPath()); }

  // The cutoff set as the host sets it reaches the Varno, and a control
  // change the Varno sends moves the editor's cutoff.
  void SendsAndReceives(Host& host, Simulator& sim, int value) {
    EXPECT_EQ(host.Command("set-param " + std::to_string(kFilterCutoff) + " " + std::to_string(value)),
              "parameter " + std::to_string(kFilterCutoff) + " set to " + std::to_string(value));
    for (const auto until = steady_clock::now() + kDeadline;
         sim.EditValue(kFilterCutoff) != value && steady_clock::now() < until;)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(sim.EditValue(kFilterCutoff), value) << "the Varno did not get the cutoff";
    // Sent again until it shows: the editor drops control changes while it
    // awaits a dump (the enquiry that opening the output sends).
    const int back = value + 1;
    double shown = -1;
    for (const auto until = steady_clock::now() + kDeadline; shown != back && steady_clock::now() < until;) {
      EXPECT_EQ(
          sim.Command("send-cc " + std::to_string(kCutoffController) + " " + std::to_string(back)).back(),
          "ok");
      for (int poll = 0; poll < 5 && shown != back; ++poll) {
        host.Command("wait 50");
        shown = host.Param(kFilterCutoff);
      }
    }
    EXPECT_EQ(shown, back) << "the editor did not get the Varno's cutoff";
  }

  // A partner whose ports keep their names when it is started again.
  static SimulatorSetup NamedPartner() {
    return {UniqueName("varno"), UniqueName("in"), UniqueName("out"), {}};
  }

  // The editor open on the partner's ports, its greeting ended (its overlay
  // gone), MIDI going both ways (value: the cutoff sent). Use it inside
  // ASSERT_NO_FATAL_FAILURE.
  void OpenOnPartner(Host& host, Simulator& sim, int value) {
    ASSERT_TRUE(sim.Ready());
    ASSERT_TRUE(host.Open());
    OpenPorts(host, sim);
    ASSERT_EQ(WaitForStatus(host, {"Plug-in is ready to go!"}), "Plug-in is ready to go!");
    SendsAndReceives(host, sim, value);
  }

  // Polls the status line until it shows one of texts; what it showed last.
  std::string WaitForStatus(Host& host, const std::vector<std::string>& texts) {
    return host.WaitForText(kStatusLine, texts);
  }

  // How often the log holds text.
  size_t LogCount(const std::string& text) const {
    const std::string log = Log();
    size_t found = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++found;
    return found;
  }
  // Waits until the log holds text at least times times (the editor tells
  // each loss once); whether it came to.
  bool WaitForLogged(const std::string& text, size_t times = 1) {
    for (const auto until = steady_clock::now() + kDeadline;
         LogCount(text) < times && steady_clock::now() < until;)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return LogCount(text) >= times;
  }

  // The losses of the partner's ports the log told so far.
  std::pair<size_t, size_t> LossesTold(const SimulatorSetup& names) const {
    return {LogCount(names.outPort + " went away"), LogCount(names.inPort + " went away")};
  }
  // Waits until the editor told of both ports as gone once more than
  // before: they stay chosen by their names, which the port choices keep
  // showing.
  void WaitForPortsLost(Host& host, const SimulatorSetup& names, std::pair<size_t, size_t> before = {0, 0}) {
    EXPECT_TRUE(WaitForLogged(names.outPort + " went away", before.first + 1)) << Log();
    EXPECT_TRUE(WaitForLogged(names.inPort + " went away", before.second + 1)) << Log();
    EXPECT_NE(host.ParamText(kDeviceInSelection).find(names.outPort), std::string::npos);
    EXPECT_NE(host.ParamText(kDeviceOutSelection).find(names.inPort), std::string::npos);
  }
};

}  // namespace e2e
