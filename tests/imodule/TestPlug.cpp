/*
 * Builds a test plug-in from Options: its identity and parameters, then three presets, which are
 * parameter presets or, when the plug-in does state chunks, serialized states. The handlers record
 * what the framework calls, including the lock depth seen inside each parameter handler. Outgoing
 * MIDI goes to the external output; incoming messages go into a record. Port events are appended
 * under a mutex and signalled on a condition variable that the Wait methods block on. The gates
 * let a test stall the handler and port threads.
 */
#include "TestPlug.h"

#include <algorithm>
#include <future>
#include <memory>

namespace {

TestPlugIdentity Identity(const TestPlug::Options& options) {
  TestPlugIdentity identity{"Test Plug", TestPlug::kUniqueID, TestPlug::kVersion, "Test Maker"};
  identity.channelIO = options.channelIO;
  identity.nPresets = options.nPresets;
  // Only the first three parameters are automated, so the nExtra parameters after them never are.
  identity.nAutomated = TestPlug::kNumAutomated;  // the extra ones are not
  identity.latency = 128;
  identity.doesMidi = true;
  identity.doesChunks = options.doesChunks;
  return identity;
}

std::vector<TestParam> Params(const TestPlug::Options& options) {
  // The order of the first three must match kGain, kMode and kSwitch, which index them.
  return {TestParam::Double("Gain", 1.0, 0.0, 10.0, 0.1, "dB"), TestParam::Enum("Mode", 0, 4),
          TestParam::Bool("Switch", false), TestParam::Int("Extra", 0, 0, 100).Times(options.nExtra)};
}

}  // namespace

TestPlug::TestPlug(const Options& options) : HostlessTestPlug(Identity(options), Params(options)) {
  if (!options.makePresets) return;
  if (!options.doesChunks) {
    MakePreset("Init", 1.0, 0, false);
    MakePreset("Bright", 7.5, 2, true);
    MakePresetFromNamedParams("Dark", 2, kGain, 2.5, kMode, 3);
    return;
  }
  // A plug-in with state chunks keeps its presets as state chunks.
  const struct {
    const char* name;
    double gain, mode, on;
  } presets[] = {{"Init", 1.0, 0, 0}, {"Bright", 7.5, 2, 1}, {"Dark", 2.5, 3, 0}};
  for (const auto& preset : presets) {
    // Each preset is the whole serialized state after setting the values, so it carries the tag
    // and stateText too.
    GetParam(kGain)->Set(preset.gain);
    GetParam(kMode)->Set(preset.mode);
    GetParam(kSwitch)->Set(preset.on);
    ByteChunk state;
    SerializeState(&state);
    MakePresetFromChunk(preset.name, &state);
  }
  // Puts back the Init values, so the plug-in does not start with the last preset's values.
  GetParam(kGain)->Set(1.0);
  GetParam(kMode)->Set(0);
  GetParam(kSwitch)->Set(0);
}

TestPlug::~TestPlug() {
  // The input thread calls the handlers below, which use members of this
  // class: stop it before they go.
  CloseExternalMIDIPorts();
}

bool TestPlug::SendMidiMsg(IMidiMsg* msg) {
  const uint8_t bytes[3] = {msg->mStatus, msg->mData1, msg->mData2};
  const int status = msg->StatusMsg();
  // Program change and channel pressure have a single data byte: 0xC0 5 goes out as two bytes,
  // 0x90 60 100 as three.
  return SendToExternalMIDIOut(
      bytes, status == IMidiMsg::kProgramChange || status == IMidiMsg::kChannelAftertouch ? 2 : 3);
}

void TestPlug::OnParamChange(int index) {
  changed.push_back(index);
  lockDepthInHandler = GetMutex()->GetDepth();
  if (onChange) onChange(index);
}

void TestPlug::OnParamChange2(int index) {
  changed2.push_back(index);
  lockDepthInHandler = GetMutex()->GetDepth();
}

bool TestPlug::SerializeState(ByteChunk* chunk) {
  if (!DoesStateChunks()) return SerializeParams(chunk);
  // The tag sets a state chunk apart: UnserializeState returns -1 for a chunk without it, such as
  // a bare parameter chunk.
  chunk->PutInt32(0x54455354);
  SerializeParams(chunk);
  chunk->PutStr(stateText.c_str());
  return true;
}

// Returns the position after the tag, the values and the text, or -1 if any of them fails;
// stateText changes only on success.
int TestPlug::UnserializeState(ByteChunk* chunk, int startPos) {
  if (!DoesStateChunks()) return UnserializeParams(chunk, startPos);
  int32_t tag = 0;
  int pos = chunk->GetInt32(&tag, startPos);
  if (pos < 0 || tag != 0x54455354) return -1;
  pos = UnserializeParams(chunk, pos);
  KIT_String text;
  pos = pos < 0 ? -1 : chunk->GetStr(&text, pos);
  if (pos < 0 || pos > chunk->Size()) return -1;
  stateText = text.Get();
  return pos;
}

void TestPlug::ProcessMidiMsg(IMidiMsg* msg, bool fromDevice) {
  { std::lock_guard<std::mutex> pass(handlerGate); }
  mReceived.Add(ReceivedMidi::Of(*msg, fromDevice));
}

void TestPlug::OnExternalMIDIPortEvent(EMidiPortEvent event, const std::string& detail) {
  // The count lets a test see how many port threads are stalled at the gate.
  ++portEventsHeld;
  { std::lock_guard<std::mutex> pass(portEventGate); }
  --portEventsHeld;
  std::lock_guard<std::mutex> lock(mPortEventMutex);
  mPortEvents.emplace_back(event, detail);
  // Waiters re-check under mPortEventMutex, so an event appended before the wait began still
  // counts.
  mPortEventSignal.notify_all();
}

std::string TestPlug::WaitForPortEvent(EMidiPortEvent event, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mPortEventMutex);
  std::string detail = "(none)";
  // Scans every event told so far and takes the detail of the first one of that kind.
  mPortEventSignal.wait_for(lock, timeout, [&] {
    for (const auto& told : mPortEvents)
      if (told.first == event) {
        detail = told.second;
        return true;
      }
    return false;
  });
  return detail;
}

EMidiPortState TestPlug::WaitForPortState(bool input, EMidiPortState state,
                                          std::chrono::milliseconds timeout) {
  const auto now = [&] { return (input ? ExternalMIDIInStatus() : ExternalMIDIOutStatus()).state; };
  std::unique_lock<std::mutex> lock(mPortEventMutex);
  // The status is read afresh on each wake-up; after a timeout the caller gets the state as it
  // stands then.
  mPortEventSignal.wait_for(lock, timeout, [&] { return now() == state; });
  return now();
}

size_t TestPlug::PortEventsOf(EMidiPortEvent event) {
  std::lock_guard<std::mutex> lock(mPortEventMutex);
  return static_cast<size_t>(std::count_if(mPortEvents.begin(), mPortEvents.end(),
                                           [event](const auto& told) { return told.first == event; }));
}

void TestPlug::ProcessSysEx(ISysEx* msg, bool fromDevice) {
  mReceived.Add(ReceivedMidi::Of(*msg, fromDevice));
}

std::shared_ptr<void> TestPlug::HoldClosing() {
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  // Bounded, so that a test that failed before releasing never hangs.
  mMidiCloser.Close([released] { released.wait_for(std::chrono::seconds(30)); });
  // The pointer is null, but the deleter runs when the last copy goes, releasing the closer's
  // wait.
  return std::shared_ptr<void>(nullptr, [release](void*) { release->set_value(); });
}

void TestPlug::PaceOutputBy(std::shared_ptr<const IMidiOutPacer::Cycles> cycles) {
  // With no pacer, the cycles are dropped.
  if (IMidiOutPacer* pacer = mMidiOutPacer.Get()) pacer->SetCycles(std::move(cycles));
}
