// Opening a port by name while other programs' ports come and go: the MIDI
// library opens by number, so the list may change between the reading and
// the opening. A port list of the test's own shows each such change.
#include <gtest/gtest.h>
#include <rtmidi/RtMidi.h>

#include <string>
#include <vector>

#include "KIT/IModule/MidiPortNames.h"

namespace {

// Ports listed as given; at the first opening the port named gone goes
// away before the number is looked up, as another program's port would.
// An opening connects to the port the number names then, or throws as the
// library does for a number that names none.
class ChangingPorts : public RtMidi {
 public:
  ChangingPorts(std::vector<std::string> ports, std::string gone)
      : m_ports(std::move(ports)), m_gone(std::move(gone)) {}

  void openPort(unsigned int portNumber, const std::string&) override {
    for (auto at = m_ports.begin(); at != m_ports.end() && !m_gone.empty(); ++at)
      if (*at == m_gone) {
        m_ports.erase(at);
        m_gone.clear();
        break;
      }
    if (portNumber >= m_ports.size())
      throw RtMidiError("no port of that number", RtMidiError::INVALID_PARAMETER);
    connected = m_ports[portNumber];
  }
  void openVirtualPort(const std::string&) override {}
  unsigned int getPortCount() override { return static_cast<unsigned int>(m_ports.size()); }
  std::string getPortName(unsigned int portNumber) override { return m_ports.at(portNumber); }
  void closePort() override { connected.clear(); }
  bool isPortOpen() const override { return !connected.empty(); }
  void setErrorCallback(RtMidiErrorCallback, void*) override {}

  std::string connected;

 private:
  std::vector<std::string> m_ports;
  std::string m_gone;
};

TEST(OpenMidiPortByName, OpensTheNamedPortThoughAnotherWentAwayMeanwhile) {
  const struct {
    const char* what;
    std::vector<std::string> ports;
    std::string gone;
  } kCases[] = {
      {"the number then names no port", {"other:a", "synth:out"}, "other:a"},
      {"the number then names the next port", {"other:a", "synth:out", "later:b"}, "other:a"},
      {"a port after it", {"synth:out", "later:b"}, "later:b"},
      {"nothing", {"other:a", "synth:out"}, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ChangingPorts ports(c.ports, c.gone);
    EXPECT_EQ(OpenMIDIPortByName(&ports, "synth:out", "in"), 1);
    EXPECT_EQ(ports.connected, "synth:out");
  }
}

TEST(OpenMidiPortByName, APortNotListedIsNotOpened) {
  ChangingPorts ports({"other:a"}, "");
  EXPECT_EQ(OpenMIDIPortByName(&ports, "synth:out", "in"), 0);
  EXPECT_FALSE(ports.isPortOpen());
}

}  // namespace
