// External MIDI ports: the name lists, opening ports by name, sending and
// receiving, ports going away. Built twice: on a running JACK server (dummy
// back end), where every test names its own JACK clients after the process
// and a counter, so tests running side by side never meet each other's
// ports; and with MIDI_PORTS_ON_LOOPBACK on the in-process loop-back ports,
// which need no server. The port logic runs on both; what only a server
// shows (its cycles, its restart, its clients' naming) runs on JACK alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "KIT/IModule/JackClients.h"
#include "KIT/IModule/JackMidiPort.h"
#include "KIT/IModule/JackMidiPortWatch.h"
#include "KIT/IModule/MidiBackEnds.h"
#include "TestPlug.h"
#include "tests/support/child_process.h"
#include "tests/support/jack_midi_clients.h"
#include "tests/support/jack_server.h"
#include "tests/support/midi_peer.h"
#include "tests/support/private_jack_server.h"
#include "tests/support/read_file.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The test runner knows tests by name: the loop-back build's carry names of
// their own, so that the JACK lock of the other build's is not theirs.
#ifdef MIDI_PORTS_ON_LOOPBACK
#define MidiPorts LoopbackMidiPorts
const MidiBackEnd& kApi = LoopbackMidiBackEnd();
const char* const kApiName = "loopback";
#define SKIP_WITHOUT_PORTS() (void)0
#else
const MidiBackEnd& kApi = JackMidiBackEnd();
const char* const kApiName = "jack";
#define SKIP_WITHOUT_PORTS() SKIP_WITHOUT_JACK_SERVER()
#endif

std::string UniqueClientName(const char* role) {
  static int counter = 0;
  return "h1-" + std::string(role) + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : mName(name) {
    const char* old = getenv(name);
    mHadOld = old != nullptr;
    if (old) mOld = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (mHadOld)
      setenv(mName.c_str(), mOld.c_str(), 1);
    else
      unsetenv(mName.c_str());
  }

 private:
  std::string mName, mOld;
  bool mHadOld = false;
};

// The test's own ports, each on a client of a new name unless one is given.
struct PeerIn : MidiPeerIn {
  explicit PeerIn(const std::string& client = UniqueClientName("in"))
      : MidiPeerIn(client, "in", true, kApi) {}
};
struct PeerOut : MidiPeerOut {
  explicit PeerOut(const std::string& client = UniqueClientName("out")) : MidiPeerOut(client, "out", kApi) {}
};

// A new JACK connection carries events only once the server's graph has
// taken it in, which takes a while when many clients come and go at once.
// Sends a probe until it arrives, then a last message that ends the probes
// and forgets everything up to it: probes still on their way come before.
const Bytes kProbe = {0xB0, 0x7F, 0x01};
const Bytes kProbesEnd = {0xB0, 0x7F, 0x02};

IMidiMsg MsgOf(const Bytes& bytes) { return IMidiMsg(0, bytes[0], bytes[1], bytes[2]); }

// The plug-in sends to the test's port.
bool Handshake(PeerIn& peer, TestPlug& plug) {
  auto send = [&](const Bytes& bytes) {
    IMidiMsg msg = MsgOf(bytes);
    plug.SendMidiMsg(&msg);
  };
  for (int attempt = 0; attempt < 200; ++attempt) {
    send(kProbe);
    if (peer.WaitFor(kProbe, nullptr, std::chrono::milliseconds(50))) {
      send(kProbesEnd);
      return peer.TakeUpTo(kProbesEnd, nullptr);
    }
  }
  return false;
}

// The test's port sends to the plug-in.
bool Handshake(TestPlug& plug, PeerOut& peer) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    peer.Send(kProbe);
    if (plug.WaitFor(kProbe, nullptr, std::chrono::milliseconds(50))) {
      peer.Send(kProbesEnd);
      if (!plug.WaitFor(kProbesEnd, nullptr, MidiPeerIn::kWait)) return false;
      plug.ClearReceived();
      return true;
    }
  }
  return false;
}

int EntryOf(const std::vector<std::string>& list, const std::string& name) {
  const auto at = std::find(list.begin(), list.end(), name);
  return at == list.end() ? -1 : static_cast<int>(at - list.begin());
}

class MidiPorts : public ::testing::Test {
 protected:
  ScopedEnv api{"VIVIVI_MIDI_API", kApiName};
};

// The choice of back end needs no server: checked where no server is used.
#ifdef MIDI_PORTS_ON_LOOPBACK
TEST_F(MidiPorts, BackEndFollowsTheEnvironment) {
  EXPECT_EQ(&ChosenMidiBackEnd(), &kApi);
  // The names users and scripts give, each a back end of the table.
  const MidiBackEnd& fallback =
      access("/dev/snd/seq", R_OK | W_OK) == 0 ? AlsaMidiBackEnd() : JackMidiBackEnd();
  const struct {
    const char* value;
    const MidiBackEnd* backEnd;
  } kCases[] = {{"alsa", &AlsaMidiBackEnd()},
                {"jack", &JackMidiBackEnd()},
                {"loopback", &LoopbackMidiBackEnd()},
                {"", &fallback},
                {"coremidi", &fallback}};
  for (const auto& c : kCases) {
    ScopedEnv chosen("VIVIVI_MIDI_API", c.value);
    EXPECT_EQ(&ChosenMidiBackEnd(), c.backEnd) << c.value;
  }
  // Every back end of the table is chosen by its name.
  for (const MidiBackEnd* backEnd : MidiBackEndList()) {
    ScopedEnv chosen("VIVIVI_MIDI_API", backEnd->Name());
    EXPECT_EQ(&ChosenMidiBackEnd(), backEnd) << backEnd->Name();
  }
}
#endif

TEST_F(MidiPorts, WithNoPortsTheListsHoldOnlyOff) {
  ScopedEnv noServer("JACK_DEFAULT_SERVER", ("h1-no-such-server-" + std::to_string(getpid())).c_str());
  ScopedEnv noStart("JACK_NO_START_SERVER", "1");
  TestPlug plug;
  EXPECT_EQ(plug.getExternalMIDIOutNames(), std::vector<std::string>{"OFF"});
  EXPECT_EQ(plug.getExternalMIDIInNames(), std::vector<std::string>{"OFF"});
  for (const char* name : {"OFF", "system:midi_playback_1", ""}) {
    int index = 1;
    EXPECT_EQ(plug.setExternalMIDIOut(index, name), 0) << name;
    EXPECT_EQ(index, 0) << name;
    index = 1;
    EXPECT_EQ(plug.setExternalMIDIIn(index, name), 0) << name;
    EXPECT_EQ(index, 0) << name;
  }
  IMidiMsg msg;
  msg.MakeNoteOnMsg(60, 100, 0, 0);
  EXPECT_FALSE(plug.SendMidiMsg(&msg));  // dropped: no port
}

// The port logic alone: on the loop-back ports.
#ifdef MIDI_PORTS_ON_LOOPBACK
// The lists name the ports there when they are read: a port that appears
// later is listed once the port thread heard of it, and can be chosen; one
// that went, and is not chosen, is listed no more.
TEST_F(MidiPorts, ListsNameThePortsThereWhenTheyAreRead) {
  SKIP_WITHOUT_PORTS();
  PeerIn peer;
  auto gone = std::make_unique<PeerIn>();
  const std::string goneName = gone->PortName();
  TestPlug plug;
  const std::vector<std::string> first = plug.getExternalMIDIOutNames();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first[0], "OFF");
  EXPECT_GT(EntryOf(first, peer.PortName()), 0);
  EXPECT_GT(EntryOf(first, goneName), 0);

  PeerIn later;
  gone.reset();
  const auto listed = [&] {
    const std::vector<std::string> now = plug.getExternalMIDIOutNames();
    return EntryOf(now, later.PortName()) > 0 && EntryOf(now, goneName) < 0;
  };
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       !listed() && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(listed()) << "the lists still show the ports of the first reading";
  const int entry = EntryOf(plug.getExternalMIDIOutNames(), later.PortName());
  int index = 1;
  ASSERT_EQ(plug.setExternalMIDIOut(index, later.PortName()), entry);
  EXPECT_TRUE(Handshake(later, plug));
}

// Both lists come from one reading of the ports, made when either is first
// asked for or started ahead of that: each peer is listed in its direction
// only.
TEST_F(MidiPorts, OneReadingOfThePortsServesBothDirections) {
  SKIP_WITHOUT_PORTS();
  for (const bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "read ahead" : "read by the first list");
    PeerIn in;
    PeerOut out;
    TestPlug plug;
    if (ahead) plug.ReadMidiPortsAhead();
    const std::vector<std::string> outputs = plug.getExternalMIDIOutNames();
    const std::vector<std::string> inputs = plug.getExternalMIDIInNames();
    ASSERT_FALSE(inputs.empty());
    EXPECT_EQ(inputs[0], "OFF");
    const struct {
      const char* why;
      std::string port;
      bool inOutputs, inInputs;
    } kCases[] = {
        {"a port that takes messages", in.PortName(), true, false},
        {"a port that sends messages", out.PortName(), false, true},
    };
    for (const auto& c : kCases) {
      EXPECT_EQ(EntryOf(outputs, c.port) > 0, c.inOutputs) << c.why;
      EXPECT_EQ(EntryOf(inputs, c.port) > 0, c.inInputs) << c.why;
    }
    // The input chosen from that list opens and delivers.
    const int entry = EntryOf(inputs, out.PortName());
    int index = 1;
    ASSERT_EQ(plug.setExternalMIDIIn(index, out.PortName()), entry);
    EXPECT_TRUE(Handshake(plug, out));
  }
}
#endif

// JACK's own clients name the ports that the one reading must name alike.
#ifndef MIDI_PORTS_ON_LOOPBACK
// The one reading names and orders the ports as the MIDI library's own
// clients do, so that a name from the lists opens that port. Other tests
// may add ports meanwhile: the readings are repeated until a quiet moment.
TEST_F(MidiPorts, OneReadingNamesThePortsAsTheLibrarysClientsDo) {
  SKIP_WITHOUT_PORTS();
  PeerIn in;
  PeerOut out;
  RtMidiIn libraryIn(RtMidi::UNIX_JACK, UniqueClientName("lib-in"));
  RtMidiOut libraryOut(RtMidi::UNIX_JACK, UniqueClientName("lib-out"));
  JackMidiPortWatch watch(nullptr);
  MIDIPortLists ours;
  std::vector<std::string> inputs, outputs;
  for (int attempt = 0; attempt < 20; ++attempt) {
    ours = JackMidiBackEnd().PortLists(&watch);
    inputs = GetMIDIPortNames(&libraryIn);
    outputs = GetMIDIPortNames(&libraryOut);
    if (ours.inputs == inputs && ours.outputs == outputs) break;
  }
  EXPECT_EQ(ours.inputs, inputs);
  EXPECT_EQ(ours.outputs, outputs);
  EXPECT_GT(EntryOf(ours.inputs, out.PortName()), -1);
  EXPECT_GT(EntryOf(ours.outputs, in.PortName()), -1);
}
#endif

TEST_F(MidiPorts, WithNoServerAReadingAheadListsOnlyOff) {
  ScopedEnv noServer("JACK_DEFAULT_SERVER", ("h1-no-such-server-" + std::to_string(getpid())).c_str());
  ScopedEnv noStart("JACK_NO_START_SERVER", "1");
  TestPlug plug;
  plug.ReadMidiPortsAhead();
  plug.ReadMidiPortsAhead();  // one reading runs already: nothing more
  EXPECT_EQ(plug.getExternalMIDIInNames(), std::vector<std::string>{"OFF"});
  EXPECT_EQ(plug.getExternalMIDIOutNames(), std::vector<std::string>{"OFF"});
  plug.ReadMidiPortsAhead();  // the lists are built: nothing
  int index = 1;
  EXPECT_EQ(plug.setExternalMIDIOut(index, "system:midi_playback_1"), 0);
  EXPECT_EQ(index, 0);
}

TEST_F(MidiPorts, OutputChosenByNameSendsAndOffClosesIt) {
  SKIP_WITHOUT_PORTS();
  PeerIn peer;
  TestPlug plug;
  const int entry = EntryOf(plug.getExternalMIDIOutNames(), peer.PortName());
  ASSERT_GT(entry, 0);
  EXPECT_EQ(plug.getExternalMIDIOutDevice(peer.PortName()), entry);
  EXPECT_EQ(plug.GetMIDIOutPortNumber("OFF"), 0);
  EXPECT_EQ(plug.GetMIDIOutPortNumber("virtual output"), 1);
  EXPECT_GE(plug.GetMIDIOutPortNumber(peer.PortName()), 1);
  EXPECT_EQ(plug.GetMIDIOutPortNumber("h1-nothing:here"), -1);

  int index = 1;
  ASSERT_EQ(plug.setExternalMIDIOut(index, peer.PortName()), entry);
  EXPECT_EQ(index, entry);
  ASSERT_TRUE(Handshake(peer, plug));

  IMidiMsg noteOn, program, pressure;
  noteOn.MakeNoteOnMsg(60, 100, 0, 2);
  program.MakeProgramChangeMsg(5.0 / 127.0, 0);
  pressure = IMidiMsg(0, 0xD1, 30, 99);
  EXPECT_TRUE(plug.SendMidiMsg(&noteOn));
  EXPECT_TRUE(plug.SendMidiMsg(&program));
  EXPECT_TRUE(plug.SendMidiMsg(&pressure));
  unsigned char sysex[] = {0xF0, 0x3E, 0x0B, 0x01, 0x02, 0xF7};
  EXPECT_TRUE(plug.SendMidiSysex(sysex, sizeof(sysex)));
  KIT_TypedBuf<IMidiMsg> batch;
  batch.Add(IMidiMsg(0, 0xB0, 7, 100));
  batch.Add(IMidiMsg(0, 0x80, 60, 0));
  EXPECT_TRUE(plug.SendMidiMsgs(&batch));

  std::vector<Bytes> got;
  ASSERT_TRUE(peer.WaitFor({0x80, 60, 0}, &got));
  const std::vector<Bytes> expected = {{0x92, 60, 100}, {0xC0, 5},
                                       {0xD1, 30},      {0xF0, 0x3E, 0x0B, 0x01, 0x02, 0xF7},
                                       {0xB0, 7, 100},  {0x80, 60, 0}};
  EXPECT_EQ(got, expected);

  index = 1;
  EXPECT_EQ(plug.setExternalMIDIOut(index, "OFF"), 0);
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(plug.SendMidiMsg(&noteOn));  // the port is closed
  EXPECT_FALSE(plug.SendMidiMsgs(&batch));
}

// The port logic alone: on the loop-back ports.
#ifdef MIDI_PORTS_ON_LOOPBACK
// Port numbers shift when a port goes away; a choice by name must still
// reach the port of that name, never its former neighbour.
TEST_F(MidiPorts, PortIsFoundByItsNameWhenItIsOpened) {
  SKIP_WITHOUT_PORTS();
  auto gone = std::make_unique<PeerIn>();
  PeerIn kept;
  TestPlug plug;
  const std::vector<std::string> names = plug.getExternalMIDIOutNames();
  const std::string goneName = gone->PortName();
  ASSERT_GT(EntryOf(names, goneName), 0);
  const int entry = EntryOf(names, kept.PortName());
  ASSERT_GT(entry, 0);
  gone.reset();

  int index = 1;
  EXPECT_EQ(plug.setExternalMIDIOut(index, goneName), 0);  // listed, but no longer there
  EXPECT_EQ(index, 0);
  index = 1;
  // Its entry in the lists read since, where it moved up.
  ASSERT_GT(plug.setExternalMIDIOut(index, kept.PortName()), 0);
  EXPECT_EQ(index, EntryOf(plug.getExternalMIDIOutNames(), kept.PortName()));
  EXPECT_LT(index, entry);
  EXPECT_TRUE(Handshake(kept, plug));
}
#endif

TEST_F(MidiPorts, InputDeliversShortMessagesAndSysExButNoTiming) {
  SKIP_WITHOUT_PORTS();
  PeerOut peer;
  TestPlug plug;
  const int entry = EntryOf(plug.getExternalMIDIInNames(), peer.PortName());
  ASSERT_GT(entry, 0);
  EXPECT_EQ(plug.getExternalMIDIInDevice(peer.PortName()), entry);
  EXPECT_GE(plug.GetMIDIInPortNumber(peer.PortName()), 1);
  EXPECT_EQ(plug.GetMIDIInPortNumber("virtual input"), 1);
  int index = 1;
  ASSERT_EQ(plug.setExternalMIDIIn(index, peer.PortName()), entry);
  EXPECT_EQ(index, entry);
  ASSERT_TRUE(Handshake(plug, peer));

  const Bytes sysex = {0xF0, 0x3E, 0x0B, 1, 2, 3, 4, 5, 6, 0xF7};
  const Bytes marker = {0x80, 1, 2};
  const std::vector<Bytes> sent = {
      {0x93, 60, 100},     // note on
      {0xF8},              // timing clock: dropped
      {0xC2, 7},           // program change: data 2 arrives as 0
      {0xFE},              // active sensing: dropped
      {0xFA},              // start: both data bytes 0
      {0xF1, 0x21},        // time-code quarter frame: dropped
      {0xF9},              // timing tick: dropped
      sysex,               // ten bytes: SysEx
      {0xF2, 0x10, 0x20},  // song position: three bytes, a short message
      marker,
  };
  for (const Bytes& b : sent) peer.Send(b);

  std::vector<TestPlug::Received> got;
  ASSERT_TRUE(plug.WaitFor(marker, &got));
  const struct {
    Bytes bytes;
    bool isSysEx;
  } expected[] = {
      {{0x93, 60, 100}, false},    {{0xC2, 7, 0}, false}, {{0xFA, 0, 0}, false}, {sysex, true},
      {{0xF2, 0x10, 0x20}, false}, {marker, false},
  };
  ASSERT_EQ(got.size(), sizeof(expected) / sizeof(expected[0]));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].bytes, expected[i].bytes) << "message " << i;
    EXPECT_EQ(got[i].isSysEx, expected[i].isSysEx) << "message " << i;
    EXPECT_TRUE(got[i].fromDevice);
    EXPECT_EQ(got[i].offset, 0);
  }

  index = 1;
  EXPECT_EQ(plug.setExternalMIDIIn(index, "OFF"), 0);
  EXPECT_EQ(index, 0);
}

// Sends a control change on its own controller about every millisecond
// until it goes, its value counting up.
class ControllerStream {
 public:
  ControllerStream(PeerOut& peer, uint8_t controller)
      : mController(controller), mThread([this, &peer] {
          for (uint8_t value = 0; !mStop.load(); value = (value + 1) & 0x7F) {
            peer.Send({0xB0, mController, value});
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {}
  ~ControllerStream() {
    mStop = true;
    mThread.join();
  }
  uint8_t Controller() const { return mController; }

 private:
  const uint8_t mController;
  std::atomic<bool> mStop{false};
  std::thread mThread;
};

// Messages of controller among what arrived.
size_t CountOf(const std::vector<TestPlug::Received>& got, uint8_t controller) {
  return std::count_if(got.begin(), got.end(), [&](const TestPlug::Received& r) {
    return r.bytes.size() == 3 && r.bytes[1] == controller;
  });
}

// The input switched between two ports that both stream. The client let go
// is closed on the closer's thread, and until it is its port still delivers:
// the closer is held here until the new port was heard a while, as it is
// when the server answers slowly. Once the first message of the new port is
// taken, nothing of the old one is (what the input's thread was handling as
// the switch came may still arrive before it).
TEST_F(MidiPorts, AfterASwitchOfTheInputNothingOfTheOldPortIsTaken) {
  SKIP_WITHOUT_PORTS();
  PeerOut first, second;
  TestPlug plug;
  const std::vector<std::string>& names = plug.getExternalMIDIInNames();
  ASSERT_GT(EntryOf(names, first.PortName()), 0);
  ASSERT_GT(EntryOf(names, second.PortName()), 0);
  ControllerStream streams[] = {{first, 20}, {second, 21}};
  PeerOut* peers[] = {&first, &second};
  constexpr size_t kHeardAfterSwitch = 20;
  constexpr int kSwitches = 8;
  for (int s = 0; s <= kSwitches; ++s) {
    SCOPED_TRACE("switch " + std::to_string(s));
    const ControllerStream& now = streams[s % 2];
    const ControllerStream& before = streams[(s + 1) % 2];
    std::shared_ptr<void> closing = plug.HoldClosing();
    int index = 1;
    ASSERT_GT(plug.setExternalMIDIIn(index, peers[s % 2]->PortName()), 0);
    plug.ClearReceived();
    std::vector<TestPlug::Received> got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (CountOf(got, now.Controller()) < kHeardAfterSwitch &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      got = plug.ReceivedSoFar();
    }
    ASSERT_GE(CountOf(got, now.Controller()), kHeardAfterSwitch) << "the new port is not heard";
    const auto firstOfNew = std::find_if(got.begin(), got.end(), [&](const TestPlug::Received& r) {
      return r.bytes.size() == 3 && r.bytes[1] == now.Controller();
    });
    EXPECT_EQ(CountOf(std::vector<TestPlug::Received>(firstOfNew, got.end()), before.Controller()), 0u)
        << "messages of the port let go were taken after the new port's";
  }
  int off = 0;
  plug.setExternalMIDIIn(off, "OFF");
}

#ifdef MIDI_PORTS_ON_LOOPBACK
// Cycles the test runs by hand, each carrying one short message.
class HandCycles : public IMidiOutPacer::Cycles {
 public:
  uint64_t CyclesRun() const override { return mRun.load(); }
  size_t BytesPerCycle() const override {
    return IMidiOutPacer::kShareOfCycle * (3 + IMidiOutPacer::kEventOverhead);
  }
  void Next() { ++mRun; }

 private:
  std::atomic<uint64_t> mRun{0};
};

// The output switched while the old port still takes what was posted for
// it, one message per cycle the test lets run. The switch returns, and
// another thread takes the plug-in's lock, while those messages still wait;
// then every one of them reaches the old port, in order, and none the new.
TEST_F(MidiPorts, AnOutputSwitchWaitsForNoMessageOfTheOldPort) {
  PeerIn first, second;
  TestPlug plug;
  ASSERT_GT(EntryOf(plug.getExternalMIDIOutNames(), second.PortName()), 0);
  int index = 1;
  ASSERT_GT(plug.setExternalMIDIOut(index, first.PortName()), 0);
  ASSERT_TRUE(Handshake(first, plug));
  auto cycles = std::make_shared<HandCycles>();
  plug.PaceOutputBy(cycles);
  constexpr int kPending = 200;
  std::vector<Bytes> posted;
  for (int i = 0; i < kPending; ++i) {
    posted.push_back({0x91, static_cast<uint8_t>(i / 128), static_cast<uint8_t>(i % 128)});
    IMidiMsg note = MsgOf(posted.back());
    ASSERT_TRUE(plug.SendMidiMsg(&note));
  }
  const auto arrivedAtFirst = [&first] { return first.WaitForCount(0, std::chrono::milliseconds(0)).size(); };

  index = 1;
  ASSERT_GT(plug.setExternalMIDIOut(index, second.PortName()), 0);
  EXPECT_LT(arrivedAtFirst(), static_cast<size_t>(kPending)) << "the switch waited for the old port";
  std::async(std::launch::async, [&plug] { KIT_MutexLock lock(plug.GetMutex()); }).get();
  EXPECT_LT(arrivedAtFirst(), static_cast<size_t>(kPending))
      << "the lock was free only once the old port took all";

  std::atomic<bool> sent{false};
  std::thread clock([&] {
    while (!sent.load()) {
      cycles->Next();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  const Bytes marker = {0x81, 1, 2};
  IMidiMsg toSecond = MsgOf(marker);
  EXPECT_TRUE(plug.SendMidiMsg(&toSecond));
  std::vector<Bytes> gotFirst, gotSecond;
  EXPECT_TRUE(first.WaitFor(posted.back(), &gotFirst, std::chrono::seconds(60)));
  EXPECT_TRUE(second.WaitFor(marker, &gotSecond, std::chrono::seconds(60)));
  sent = true;
  clock.join();
  EXPECT_TRUE(gotFirst == posted) << "the old port got " << gotFirst.size() << " of " << kPending;
  EXPECT_EQ(gotSecond, std::vector<Bytes>{marker}) << "the new port got messages posted for the old";
}
#endif

#ifndef MIDI_PORTS_ON_LOOPBACK
// A port whose cycles the test runs by hand (no process thread).
class HandCycledPort : public JackMidiPort {
 public:
  explicit HandCycledPort(const std::string& client) : JackMidiPort(client, true, "HandCycledPort") {}
  using JackMidiPort::EnterCycle;
  using JackMidiPort::LeaveCycle;
};

// Closing a port waits for the cycle under way, but not without end: a
// cycle whose thread stopped inside it no longer holds the close up.
TEST_F(MidiPorts, ClosingAPortWhoseCycleNeverEndsReturns) {
  SKIP_WITHOUT_PORTS();
  HandCycledPort port(UniqueClientName("cycled"));
  port.openVirtualPort("in");
  port.EnterCycle();
  std::future<void> closed = std::async(std::launch::async, [&] { port.closePort(); });
  const bool returned = closed.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  port.LeaveCycle();  // lets a close that waited on go
  closed.wait();
  EXPECT_TRUE(returned) << "the close waited for a cycle that never ended";
}
#endif

#ifndef MIDI_PORTS_ON_LOOPBACK
// libjack's notification thread walks a running client's ports whenever the
// server tells it of latencies, as connections anywhere come and go. An
// input opened and closed again and again meanwhile (a musician trying
// ports) never changes that walk under it: the process goes on.
TEST_F(MidiPorts, APortOpenedAndClosedAgainAndAgainWhileOthersConnectKeepsTheProcessWhole) {
  SKIP_WITHOUT_PORTS();
  PeerOut source;
  PeerIn sink;
  std::atomic<bool> stop{false};
  std::vector<std::thread> others;
  for (int patchbay = 0; patchbay < 3; ++patchbay)
    others.emplace_back([&, name = UniqueClientName("patchbay")] {
      jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, nullptr);
      if (!client) return;
      while (!stop.load()) {
        jack_connect(client, source.PortName().c_str(), sink.PortName().c_str());
        jack_disconnect(client, source.PortName().c_str(), sink.PortName().c_str());
      }
      jack_client_close(client);
    });
  std::unique_ptr<MIDIInClient> input = kApi.MakeInput(UniqueClientName("input"), 100);
  for (int round = 0; round < 1000; ++round) {
    ASSERT_EQ(OpenMIDIPortByName(input->Ports(), source.PortName(), "in"), 1) << "round " << round;
    input->closePort();
  }
  stop = true;
  for (std::thread& other : others) other.join();
  EXPECT_FALSE(input->isPortOpen());
}
#endif

// A real stream: an interface adds clock and active sensing inside a SysEx
// and between its pieces. The SysEx arrives whole, and each real-time byte is
// handled as it would be alone (clock and sensing dropped, start delivered).
TEST_F(MidiPorts, RealTimeBytesInsideAndBetweenSysExPiecesAreMessagesOfTheirOwn) {
  SKIP_WITHOUT_PORTS();
  PeerOut peer;
  TestPlug plug;
  ASSERT_GT(EntryOf(plug.getExternalMIDIInNames(), peer.PortName()), 0);
  int index = 1;
  ASSERT_GT(plug.setExternalMIDIIn(index, peer.PortName()), 0);
  ASSERT_TRUE(Handshake(plug, peer));

  const Bytes dump = {0xF0, 0x3E, 0x0B, 0x00, 0x10, 0x05, 0x20, 0x7F, 0x00, 0xF7};
  const Bytes marker = {0x80, 1, 2};
  const std::vector<Bytes> sent = {
      {0xF0, 0x3E, 0xF8, 0x0B, 0x00, 0x10, 0xFA, 0x05, 0x20, 0xFE, 0x7F, 0x00, 0xF7},  // one piece
      {0xF0, 0x3E, 0x0B, 0x00, 0x10},                                                  // two pieces,
      {0xF8},                                                                          // clock between,
      {0x05, 0x20, 0x7F, 0x00, 0xF7},
      {0xFC},  // stop, alone
      marker,
  };
  for (const Bytes& b : sent) peer.Send(b);

  std::vector<TestPlug::Received> got;
  ASSERT_TRUE(plug.WaitFor(marker, &got));
  const struct {
    Bytes bytes;
    bool isSysEx;
  } expected[] = {{{0xFA, 0, 0}, false}, {dump, true}, {dump, true}, {{0xFC, 0, 0}, false}, {marker, false}};
  ASSERT_EQ(got.size(), sizeof(expected) / sizeof(expected[0]));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].bytes, expected[i].bytes) << "message " << i;
    EXPECT_EQ(got[i].isSysEx, expected[i].isSysEx) << "message " << i;
  }
}

#ifdef MIDI_PORTS_ON_LOOPBACK
TEST_F(MidiPorts, VirtualOutputIsOfferedToOtherPrograms) {
  SKIP_WITHOUT_PORTS();
  const std::string name = UniqueClientName("virtual");
  TestPlug plug;
  ASSERT_TRUE(plug.initializeVirtualOutput(name));
  PeerIn peer;
  ASSERT_TRUE(peer.ConnectToOutputEndingWith(":From " + name));
  EXPECT_TRUE(Handshake(peer, plug));
}
#endif

// What only a server shows: its cycles.
#ifndef MIDI_PORTS_ON_LOOPBACK
// More than one cycle of the port carries, sent while the server is held up
// (the messages would pile up and go in one cycle): the output keeps to what
// each cycle carries, and every message arrives, in order.
TEST_F(MidiPorts, ABurstLargerThanOneCycleCarriesArrivesWholeAndInOrder) {
  SKIP_WITHOUT_PORTS();
  PeerIn peer;
  jacktest::CycleStaller staller(UniqueClientName("stall"));
  ASSERT_TRUE(staller.Activate());
  TestPlug plug;
  const int entry = EntryOf(plug.getExternalMIDIOutNames(), peer.PortName());
  ASSERT_GT(entry, 0);
  int index = 1;
  ASSERT_EQ(plug.setExternalMIDIOut(index, peer.PortName()), entry);
  ASSERT_TRUE(Handshake(peer, plug));
  // 3000 notes and 400 dumps of 76 bytes, twice what one cycle carries,
  // while one cycle lasts a second.
  staller.StallNextCycle(std::chrono::seconds(1));
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       !staller.Stalling() && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  ASSERT_TRUE(staller.Stalling());
  std::vector<Bytes> sent;
  for (int i = 0; i < 3400; ++i) {
    if (i % 8 == 7) {
      Bytes dump(76, static_cast<uint8_t>(i % 128));
      dump.front() = 0xF0;
      dump.back() = 0xF7;
      ASSERT_TRUE(plug.SendMidiSysex(dump.data(), static_cast<int>(dump.size())));
      sent.push_back(dump);
    } else {
      IMidiMsg note(0, static_cast<uint8_t>(0x90 | (i % 16)), static_cast<uint8_t>(i / 16 % 128),
                    static_cast<uint8_t>(i % 128));
      ASSERT_TRUE(plug.SendMidiMsg(&note));
      sent.push_back({note.mStatus, note.mData1, note.mData2});
    }
  }
  IMidiMsg marker(0, 0x80, 1, 2);  // no other message has these bytes
  ASSERT_TRUE(plug.SendMidiMsg(&marker));
  sent.push_back({0x80, 1, 2});
  std::vector<Bytes> got;
  EXPECT_TRUE(peer.WaitFor(sent.back(), &got, std::chrono::seconds(30)));
  EXPECT_EQ(got.size(), sent.size());
  EXPECT_TRUE(got == sent) << "the burst arrived changed";
}

// A plug-in whose handler waits (for a lock another thread holds, or for a
// host's notification) holds up no cycle of the server: another client on
// the same port gets every message meanwhile, and so does the plug-in, in
// order, once its handler goes on.
TEST_F(MidiPorts, AWaitingPlugInHoldsUpNoCycleOfTheServer) {
  SKIP_WITHOUT_PORTS();
  constexpr uint64_t kCount = 3000;
  const auto note = [](uint64_t i) {
    return std::vector<uint8_t>{0x90, static_cast<uint8_t>(i / 128 % 128), static_cast<uint8_t>(i % 128)};
  };
  jacktest::MidiFlood flood(UniqueClientName("flood"));
  jacktest::MidiCounter counter(UniqueClientName("count"), note);
  ASSERT_TRUE(flood.Activate() && counter.Activate());
  ASSERT_TRUE(counter.ConnectWith(flood.PortName()));
  TestPlug plug;
  const int entry = EntryOf(plug.getExternalMIDIInNames(), flood.PortName());
  ASSERT_GT(entry, 0);
  int index = 1;
  ASSERT_EQ(plug.setExternalMIDIIn(index, flood.PortName()), entry);
  // The connection carries once the server has taken it in.
  bool connected = false;
  for (int attempt = 0; attempt < 200 && !connected; ++attempt) {
    flood.Start(1, 1000, [](uint64_t) { return kProbe; });
    connected = plug.WaitFor(kProbe, nullptr, std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(connected);
  // Probes still on their way come before the end of the probes, at the
  // plug-in and at the other client alike.
  counter.Expect(kCount, kProbesEnd);
  flood.Start(1, 1000, [](uint64_t) { return kProbesEnd; });
  ASSERT_TRUE(plug.WaitFor(kProbesEnd, nullptr, MidiPeerIn::kWait));
  plug.ClearReceived();
  {
    std::lock_guard<std::mutex> held(plug.handlerGate);  // the handler waits from the first message on
    flood.Start(kCount, 10000, note);
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         counter.Received() < kCount && std::chrono::steady_clock::now() < until;)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(flood.Lost(), 0u);
    EXPECT_EQ(counter.Received(), kCount) << "the other client missed messages while the plug-in waited";
    EXPECT_EQ(counter.OutOfOrder(), 0u);
  }
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       plug.ReceivedSoFar().size() < kCount && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::vector<TestPlug::Received> got = plug.ReceivedSoFar();
  ASSERT_EQ(got.size(), kCount);
  for (uint64_t i = 0; i < kCount; ++i) ASSERT_EQ(got[i].bytes, note(i)) << "message " << i;
}
#endif

// A chosen port that goes away stays chosen by its name, told as lost; a
// port of that name made again (a partner started anew) is opened again
// by itself, and carries: the connection to the one that went is not
// taken for it.
TEST_F(MidiPorts, APortThatWentAwayIsLostByItsNameAndOpensAgainWhenItIsBack) {
  SKIP_WITHOUT_PORTS();
  const std::string inClient = UniqueClientName("in"), outClient = UniqueClientName("out");
  auto in = std::make_unique<PeerIn>(inClient);
  auto out = std::make_unique<PeerOut>(outClient);
  const std::string inName = in->PortName(), outName = out->PortName();
  TestPlug plug;
  int index = 1;
  ASSERT_GT(plug.setExternalMIDIOut(index, inName), 0);
  index = 1;
  ASSERT_GT(plug.setExternalMIDIIn(index, outName), 0);
  in.reset();
  EXPECT_EQ(plug.WaitForPortState(false, EMidiPortState::kLost), EMidiPortState::kLost);
  EXPECT_EQ(plug.ExternalMIDIOutStatus().name, inName);
  out.reset();
  EXPECT_EQ(plug.WaitForPortState(true, EMidiPortState::kLost), EMidiPortState::kLost);
  EXPECT_EQ(plug.ExternalMIDIInStatus().name, outName);
  EXPECT_EQ(plug.PortEventsOf(kMidiServerGone), 0u);
  IMidiMsg msg(0, 0xB0, 7, 1);
  EXPECT_FALSE(plug.SendMidiMsg(&msg)) << "a send to a lost port said it was sent";

  in = std::make_unique<PeerIn>(inClient);
  out = std::make_unique<PeerOut>(outClient);
  EXPECT_EQ(plug.WaitForPortState(false, EMidiPortState::kOpen), EMidiPortState::kOpen);
  EXPECT_EQ(plug.WaitForPortState(true, EMidiPortState::kOpen), EMidiPortState::kOpen);
  EXPECT_TRUE(Handshake(*in, plug));
  EXPECT_TRUE(Handshake(plug, *out));
}

// The same partner gone and back before the port thread looked: the port
// of its name is another, and is opened again.
TEST_F(MidiPorts, APartnerBackUnderItsNameBeforeItWasMissedIsConnectedAgain) {
  SKIP_WITHOUT_PORTS();
  const std::string inClient = UniqueClientName("in");
  auto in = std::make_unique<PeerIn>(inClient);
  TestPlug plug;
  int index = 1;
  ASSERT_GT(plug.setExternalMIDIOut(index, in->PortName()), 0);
  ASSERT_TRUE(Handshake(*in, plug));
  const uint64_t openings = plug.ExternalMIDIOutStatus().openings;
  in.reset();
  in = std::make_unique<PeerIn>(inClient);
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       plug.ExternalMIDIOutStatus().openings == openings && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GT(plug.ExternalMIDIOutStatus().openings, openings) << "the port of the partner gone was kept";
  EXPECT_EQ(plug.WaitForPortState(false, EMidiPortState::kOpen), EMidiPortState::kOpen);
  EXPECT_TRUE(Handshake(*in, plug));
}

// Choosing OFF ends the waiting for a missing port: a port of the name
// that appears later is not opened.
TEST_F(MidiPorts, OffEndsTheWaitForAMissingPort) {
  SKIP_WITHOUT_PORTS();
  const std::string client = UniqueClientName("in");
  TestPlug plug;
  plug.getExternalMIDIOutNames();
  const std::string name = client + ":in";
  EXPECT_TRUE(plug.ChooseExternalMIDIOut(name) == false);
  EXPECT_EQ(plug.WaitForPortState(false, EMidiPortState::kMissing), EMidiPortState::kMissing);
  int off = 0;
  EXPECT_EQ(plug.setExternalMIDIOut(off, "OFF"), 0);
  PeerIn late(client);
  ASSERT_EQ(late.PortName(), name);
  // The lists read after the port came show it: the port thread looked.
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       EntryOf(plug.getExternalMIDIOutNames(), name) < 0 && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_GT(EntryOf(plug.getExternalMIDIOutNames(), name), 0);
  int none = 0;  // settled in a later look than the one that read the port
  plug.setExternalMIDIIn(none, "OFF");
  EXPECT_EQ(plug.ExternalMIDIOutStatus().state, EMidiPortState::kClosed);
  EXPECT_FALSE(plug.IsOutputOpen());
}

// A message sent right after another choice (none, or another port) is
// not taken, and never reaches the port open before: the port thread is
// held inside its news of a port that came while the choice is made and
// the message sent, so the old port is still open meanwhile. The old port
// is chosen again afterwards: nothing came to it before the probe that
// shows it open again.
TEST_F(MidiPorts, ASendRightAfterAnotherChoiceNeverReachesThePortOpenBefore) {
  SKIP_WITHOUT_PORTS();
  const IMidiMsg afterTheChoice(0, 0x90, 0x3C, 0x65);  // no other message has these bytes
  for (const bool none : {true, false}) {
    SCOPED_TRACE(none ? "OFF" : "another port");
    PeerIn old, other;
    TestPlug plug;
    int index = 1;
    ASSERT_GT(plug.setExternalMIDIOut(index, old.PortName()), 0);
    ASSERT_TRUE(Handshake(old, plug));
    old.Clear();
    {
      std::unique_lock<std::mutex> held(plug.portEventGate);
      PeerIn newcomer;  // its news holds the port thread
      for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
           plug.portEventsHeld.load() == 0 && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ASSERT_GT(plug.portEventsHeld.load(), 0) << "the port thread told nothing of the newcomer";
      plug.ChooseExternalMIDIOut(none ? "OFF" : other.PortName());
      IMidiMsg sent = afterTheChoice;
      EXPECT_FALSE(plug.SendMidiMsg(&sent)) << "a message was taken before the port chosen opened";
    }
    if (!none) {
      EXPECT_EQ(plug.WaitForPortState(false, EMidiPortState::kOpen), EMidiPortState::kOpen);
    }
    plug.ChooseExternalMIDIOut(old.PortName());
    ASSERT_EQ(plug.WaitForPortState(false, EMidiPortState::kOpen), EMidiPortState::kOpen);
    std::vector<Bytes> before;
    bool probed = false;
    for (int attempt = 0; attempt < 200 && !probed; ++attempt) {
      IMidiMsg probe = MsgOf(kProbe);
      plug.SendMidiMsg(&probe);
      probed = old.WaitFor(kProbe, &before, std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(probed) << "the old port did not open again";
    const Bytes leaked = {afterTheChoice.mStatus, afterTheChoice.mData1, afterTheChoice.mData2};
    EXPECT_EQ(std::count(before.begin(), before.end(), leaked), 0) << "the message left on the old port";
  }
}

#ifndef MIDI_PORTS_ON_LOOPBACK
// Starts a server of the test's own: "" once it runs; why the test is
// skipped where none can start (JACK takes a handful of servers per user);
// a failure when it did not come up for another reason.
std::string StartOwnServer(PrivateJackServer& server, const std::string& log) {
  if (server.Start(log)) return "";
  const std::string said = server.Said();
  if (said.find("Too many servers") != std::string::npos)
    return "no JACK server of the test's own can start here: " + said;
  ADD_FAILURE() << "no private JACK server came up: " << said;
  return "";
}

// A server of the test's own, stopped and started again under the plug-in.
TEST_F(MidiPorts, AfterTheServerRestartsThePortsOpenAgainByName) {
  PrivateJackServer server(UniqueClientName("server"));
  const std::string log = "/tmp/" + server.Name() + ".log";
  const std::string skip = StartOwnServer(server, log);
  if (HasFailure()) return;
  if (!skip.empty()) GTEST_SKIP() << skip;
  ScopedEnv onIt("JACK_DEFAULT_SERVER", server.Name().c_str());
  const std::string inClient = UniqueClientName("in"), outClient = UniqueClientName("out");
  auto in = std::make_unique<PeerIn>(inClient);
  auto out = std::make_unique<PeerOut>(outClient);
  const std::string inName = in->PortName(), outName = out->PortName();
  TestPlug plug;
  const int outEntry = EntryOf(plug.getExternalMIDIOutNames(), inName);
  const int inEntry = EntryOf(plug.getExternalMIDIInNames(), outName);
  ASSERT_GT(outEntry, 0);
  ASSERT_GT(inEntry, 0);
  int index = 1;
  ASSERT_EQ(plug.setExternalMIDIOut(index, inName), outEntry);
  index = 1;
  ASSERT_EQ(plug.setExternalMIDIIn(index, outName), inEntry);

  server.Stop();
  EXPECT_NE(plug.WaitForPortEvent(kMidiServerGone), "(none)");
  EXPECT_EQ(plug.WaitForPortState(false, EMidiPortState::kLost), EMidiPortState::kLost);
  EXPECT_EQ(plug.WaitForPortState(true, EMidiPortState::kLost), EMidiPortState::kLost);
  // Clients of the server that went away: closed before a new one opens,
  // once that is safe.
  in->AwaitServerEnd();
  out->AwaitServerEnd();
  in.reset();
  out.reset();

  // Back by their names, without being chosen again.
  ASSERT_TRUE(server.Start(log));
  in = std::make_unique<PeerIn>(inClient);
  out = std::make_unique<PeerOut>(outClient);
  EXPECT_EQ(plug.WaitForPortState(false, EMidiPortState::kOpen), EMidiPortState::kOpen);
  EXPECT_EQ(plug.WaitForPortState(true, EMidiPortState::kOpen), EMidiPortState::kOpen);
  EXPECT_TRUE(Handshake(*in, plug));
  EXPECT_TRUE(Handshake(plug, *out));
  in.reset();
  out.reset();
  plug.Close();
  server.Stop();
  std::remove(log.c_str());
  std::remove((log + ".err").c_str());
}

// A server that stops answering (held by SIGSTOP): the plug-in is told so
// while the port thread waits for it, the port chosen stays chosen, nothing
// is sent, and the plug-in goes without waiting for the server; once the
// server answers again, the port opens by its name.
TEST_F(MidiPorts, AServerThatDoesNotAnswerIsToldAndThePortOpensOnceItAnswers) {
  PrivateJackServer server(UniqueClientName("server"));
  const std::string log = "/tmp/" + server.Name() + ".log";
  const std::string skip = StartOwnServer(server, log);
  if (HasFailure()) return;
  if (!skip.empty()) GTEST_SKIP() << skip;
  ScopedEnv onIt("JACK_DEFAULT_SERVER", server.Name().c_str());
  PeerIn peer;
  // Held to the plug-in's end first; then let go while it waits.
  for (const bool answersAgain : {false, true}) {
    SCOPED_TRACE(answersAgain ? "answers again" : "held to the end");
    ASSERT_TRUE(server.Hold(true));
    TestPlug plug;
    plug.ChooseExternalMIDIOut(peer.PortName());
    EXPECT_NE(plug.WaitForPortEvent(kMidiServerState), "(none)");
    EXPECT_EQ(plug.MidiServerState(), EMidiServer::kNotAnswering);
    EXPECT_NE(plug.ExternalMIDIOutStatus().state, EMidiPortState::kOpen);
    EXPECT_EQ(plug.ExternalMIDIOutStatus().name, peer.PortName());
    IMidiMsg note(0, 0x90, 60, 1);
    EXPECT_FALSE(plug.SendMidiMsg(&note)) << "a message was taken with no port open";
    if (!answersAgain) continue;  // the plug-in goes while the server is held
    ASSERT_TRUE(server.Hold(false));
    EXPECT_EQ(plug.WaitForPortState(false, EMidiPortState::kOpen), EMidiPortState::kOpen);
    EXPECT_EQ(plug.MidiServerState(), EMidiServer::kRunning);
    EXPECT_TRUE(Handshake(peer, plug));
  }
  server.Hold(false);
  std::remove(log.c_str());
  std::remove((log + ".err").c_str());
}

// Clients of a server that is going away are let go the moment the watch
// tells of it, as the plug-in lets its ports go, while the server's last
// notices still reach them: their closes never hang the process. (Closed
// while its notification thread takes in such a notice, a client leaves a
// lock of the JACK library held for good, and every later close waits.)
TEST_F(MidiPorts, ClientsLetGoAsTheirServerGoesAwayNeverHangTheProcess) {
  constexpr int kRounds = 12, kClients = 6;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // A hang is for good, wherever it strikes (a later open waits on the
    // held lock as well): after two minutes the process is past saving.
    std::mutex guardMutex;
    std::condition_variable guardWake;
    bool roundDone = false;
    std::thread guard([&] {
      std::unique_lock<std::mutex> hold(guardMutex);
      if (guardWake.wait_for(hold, std::chrono::minutes(2), [&] { return roundDone; })) return;
      // Not through stdio: a thread that hung may hold its lock.
      char said[128];
      const int size = snprintf(
          said, sizeof said,
          "round %d: letting go of the clients of a server that went away hung the process\n", round);
      if (size > 0) (void)!write(2, said, static_cast<size_t>(size));
      _exit(1);
    });
    auto endRound = [&] {
      {
        std::lock_guard<std::mutex> hold(guardMutex);
        roundDone = true;
      }
      guardWake.notify_all();
      guard.join();
    };
    PrivateJackServer server(UniqueClientName("server"));
    const std::string log = "/tmp/" + server.Name() + ".log";
    if (!server.Start(log)) {
      endRound();
      const std::string said = server.Said();
      if (said.find("Too many servers") != std::string::npos)
        GTEST_SKIP() << "no JACK server of the test's own can start here: " << said;
      FAIL() << "no private JACK server came up: " << said;
    }
    ScopedEnv onIt("JACK_DEFAULT_SERVER", server.Name().c_str());
    std::vector<std::unique_ptr<MIDIInClient>> ins;
    std::vector<std::unique_ptr<MIDIOutClient>> outs;
    for (int i = 0; i < kClients; ++i) {
      ins.push_back(JackMidiBackEnd().MakeInput(UniqueClientName("in"), 100));
      ins.back()->openVirtualPort("in");
      outs.push_back(JackMidiBackEnd().MakeOutput(UniqueClientName("out")));
      outs.back()->openVirtualPort("out");
    }
    std::mutex mutex;
    std::condition_variable told;
    bool gone = false;
    JackMidiPortWatch watch([&](MidiPortWatch& w) {
      if (!w.TakeServerGone()) return;
      std::lock_guard<std::mutex> hold(mutex);
      gone = true;
      told.notify_all();
    });
    if (!watch.Connect()) {
      endRound();
      FAIL() << "the watch could not connect";
    }

    std::thread stopper([&] { server.Stop(); });
    bool heard = false;
    {
      std::unique_lock<std::mutex> hold(mutex);
      heard = told.wait_for(hold, std::chrono::seconds(60), [&] { return gone; });
    }
    if (!heard) {
      stopper.join();
      endRound();
      FAIL() << "the watch never told that the server went away";
    }
    // Let go at once, each once it may be closed, as the plug-in does.
    for (auto& in : ins) {
      in->AwaitServerEnd();
      in.reset();
    }
    for (auto& out : outs) {
      out->AwaitServerEnd();
      out.reset();
    }
    stopper.join();
    watch.Stop();
    endRound();
    std::remove(log.c_str());
    std::remove((log + ".err").c_str());
  }
}

// Waits until done() holds; false when it did not within a minute (the
// bound only tells a hang).
bool Eventually(const std::function<bool()>& done) {
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(std::chrono::milliseconds(2)))
    if (done()) return true;
  return done();
}

// Closing a JACK client while other programs' clients come and go can leave
// libjack locked for good, every later open or close in the process waiting
// forever. So a musician trying ports makes the clients once and closes
// none: the lists are read on the watch's client, and a client let go is
// kept, once its port closed on the closer's thread (and, for the output,
// what was posted for its port went out), for the next port chosen. Another
// program opens and closes a client all the while: every choice holds.
TEST_F(MidiPorts, ChoosingPortsAgainAndAgainOpensAndClosesNoFurtherClient) {
  SKIP_WITHOUT_PORTS();
  ChildStreams quiet;
  quiet.outputFile = quiet.errorFile = "/dev/null";
  ChildProcess others("/bin/sh", {"-c", "while :; do jack_lsp >/dev/null 2>&1; done"}, {}, quiet);
  ASSERT_TRUE(others.Started());
  PeerIn ins[2];
  PeerOut outs[2];
  TestPlug plug;
  const unsigned long long before = JackClientsOpened();
  plug.ReadMidiPortsAhead();
  ASSERT_GT(EntryOf(plug.getExternalMIDIInNames(), outs[1].PortName()), 0);
  EXPECT_EQ(JackClientsOpened() - before, 1u) << "the lists were read on a client of their own";
  auto choose = [&](int round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int index = 1;
    ASSERT_GT(plug.setExternalMIDIOut(index, ins[round % 2].PortName()), 0);
    index = 1;
    ASSERT_GT(plug.setExternalMIDIIn(index, outs[round % 2].PortName()), 0);
    EXPECT_TRUE(Handshake(ins[round % 2], plug));
    EXPECT_TRUE(Handshake(plug, outs[round % 2]));
  };
  const auto oneKeptEach = [&] { return plug.SpareMidiIns() == 1 && plug.SpareMidiOuts() == 1; };
  choose(0);
  choose(1);  // the first clients are on their way to be kept: second ones are made
  ASSERT_TRUE(Eventually(oneKeptEach));
  const unsigned long long made = JackClientsOpened();
  EXPECT_EQ(made - before, 5u) << "the watch, two inputs and two outputs";
  for (int round = 2; round < 12; ++round) {
    choose(round);
    ASSERT_TRUE(Eventually(oneKeptEach)) << "round " << round;
  }
  EXPECT_EQ(JackClientsOpened(), made) << "a switch of ports opened a client, and closed one";
  int off = 0;
  plug.setExternalMIDIIn(off, "OFF");
  off = 0;
  plug.setExternalMIDIOut(off, "OFF");
  ASSERT_TRUE(Eventually([&] { return plug.SpareMidiIns() == 2 && plug.SpareMidiOuts() == 2; }));
  EXPECT_EQ(JackClientsOpened(), made) << "choosing OFF closed a client";
}

// A unit let go leaves none of its JACK clients open, whatever it did: a
// client open when the process ends has libjack's threads run on into what
// the exit frees. The peers' clients are open before and after.
TEST_F(MidiPorts, AUnitLetGoLeavesNoJackClientOfItsOwnOpen) {
  SKIP_WITHOUT_PORTS();
  PeerIn in;
  PeerOut out;
  const std::vector<std::string> before = OpenJackClientNames();
  auto choose = [&](TestPlug& plug, int times) {
    plug.getExternalMIDIOutNames();  // a port is chosen from the lists
    for (int round = 0; round < times; ++round) {
      int index = 1;
      EXPECT_GT(plug.setExternalMIDIOut(index, in.PortName()), 0);
      index = 1;
      EXPECT_GT(plug.setExternalMIDIIn(index, out.PortName()), 0);
    }
  };
  const struct {
    const char* what;
    std::function<void(TestPlug&)> use;
  } kCases[] = {
      {"the lists read ahead, never taken", [](TestPlug& plug) { plug.ReadMidiPortsAhead(); }},
      {"the lists read ahead and taken",
       [](TestPlug& plug) {
         plug.ReadMidiPortsAhead();
         plug.getExternalMIDIInNames();
       }},
      {"both ports chosen", [&](TestPlug& plug) { choose(plug, 1); }},
      {"both ports chosen again and again (clients left to the closer)",
       [&](TestPlug& plug) { choose(plug, 5); }},
      {"clients made by look-ups only",
       [&](TestPlug& plug) {
         EXPECT_GE(plug.GetMIDIOutPortNumber(in.PortName()), 1);
         EXPECT_GE(plug.GetMIDIInPortNumber(out.PortName()), 1);
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    {
      TestPlug plug;
      c.use(plug);
    }
    EXPECT_EQ(OpenJackClientNames(), before);
  }
}
#endif

}  // namespace
