// Rendering, block size and latency, the host's time information, notices
// to the host and MIDI output to the external port.
#include <algorithm>
#include <cstring>

#include "KIT/IModule/IGraphics.h"
#include "KIT/IModule/IModuleAU.h"

// ---- Render --------------------------------------------------------------------------

namespace {

// Storage for a buffer list of the most buffers one input bus may need.
struct InputBufferList {
  // The storage is sized for kMaxInputBusChannels buffers and aligned so that Get's cast yields a
  // usable AudioBufferList. It lives on PullInputs' stack.
  alignas(AudioBufferList) unsigned char bytes[AudioBufferListSize(IModuleAU::kMaxInputBusChannels)];
  AudioBufferList* Get() { return reinterpret_cast<AudioBufferList*>(bytes); }
};

}  // namespace

// The render entry point handed out by GetProc. plugPtr is the IModuleAU being rendered.
ComponentResult IModuleAU::RenderProc(void* plugPtr, AudioUnitRenderActionFlags*,
                                      const AudioTimeStamp* timestamp, uint32_t outputBusIdx,
                                      uint32_t nFrames, AudioBufferList* bufferList) {
  IModuleAU* plug = static_cast<IModuleAU*>(plugPtr);
  if (!plug || !timestamp || !bufferList) return kAudioUnitErr_InvalidPropertyValue;
  // More frames than the block size are refused because the scratch buffers hold exactly one
  // block. For example, with a block of 512, a request for 1024 fails.
  if (!(timestamp->mFlags & kAudioTimeStampSampleTimeValid) ||
      outputBusIdx >= static_cast<uint32_t>(plug->NOutputBuses()) ||
      nFrames > static_cast<uint32_t>(plug->GetBlockSize()))
    return kAudioUnitErr_InvalidPropertyValue;
  // Every buffer the host gave must hold the block; nothing is written past one.
  for (uint32_t b = 0; b < bufferList->mNumberBuffers; ++b) {
    const AudioBuffer* buffer = AudioBufferListBuffer(bufferList, b);
    // A buffer with null data is not checked here, because it is pointed into scratch further
    // down.
    if (buffer->mData && buffer->mDataByteSize < nFrames * sizeof(float))
      return kAudioUnitErr_InvalidPropertyValue;
  }

  plug->CallRenderNotifications(kAudioUnitRenderAction_PreRender, timestamp, outputBusIdx, nFrames,
                                bufferList);

  // Inputs are pulled once per timestamp, so rendering several output buses for one sample time
  // pulls only on the first call. The time is stored only after a successful pull, so a failed
  // pull is retried on the next call.
  if (timestamp->mSampleTime != plug->mLastRenderSampleTime) {
    AudioUnitRenderActionFlags pullFlags = 0;
    const ComponentResult status = plug->PullInputs(&pullFlags, timestamp, nFrames);
    if (status != noErr) return status;
    plug->mLastRenderSampleTime = timestamp->mSampleTime;
  }

  BusChannels* outBus = plug->mOutBuses.Get(static_cast<int>(outputBusIdx));
  const int first = outBus->mPlugChannelStartIdx;
  const int nBuffers = static_cast<int>(std::min<uint32_t>(bufferList->mNumberBuffers, INT32_MAX));
  // Connections are redone only for a new bus or a changed buffer count. The first n channels are
  // connected and the rest of the bus's plug channels are disconnected. For example, 2 plug
  // channels with 1 host buffer leaves channel first+1 unconnected.
  if (!outBus->mConnected || outBus->mNHostChannels != nBuffers) {
    const int n = std::min(outBus->mNHostChannels, nBuffers);
    plug->SetOutputChannelConnections(first, n, true);
    plug->SetOutputChannelConnections(first + n, std::max(outBus->mNPlugChannels - n, 0), false);
    outBus->mConnected = true;
  }

  float* scratch = plug->mOutScratchBuf.Get();
  for (int b = 0; b < nBuffers; ++b) {
    AudioBuffer* buffer = AudioBufferListBuffer(bufferList, static_cast<uint32_t>(b));
    if (b >= outBus->mNPlugChannels) {
      // A buffer beyond the bus's channels gets silence, not another bus's scratch.
      if (buffer->mData) memset(buffer->mData, 0, nFrames * sizeof(float));
      continue;
    }
    if (!buffer->mData) {
      // A null buffer is pointed at this channel's slot in output scratch. For example, first=2,
      // b=1 and 256 frames gives offset 768 floats, and the host then reads the output from there.
      buffer->mData = scratch + static_cast<size_t>(first + b) * nFrames;
      buffer->mDataByteSize = nFrames * sizeof(float);
    }
    float* data = static_cast<float*>(buffer->mData);
    plug->AttachOutputBuffers(first + b, 1, &data);
  }

  // This is the bus just before the first unconnected one, or the last bus when all are connected.
  // For example, with 3 buses and bus 1 unconnected, the value is 0.
  int lastConnected = plug->NOutputBuses() - 1;
  for (int i = 0; i < plug->NOutputBuses(); ++i)
    if (!plug->mOutBuses.Get(i)->mConnected) {
      lastConnected = i - 1;
      break;
    }
  // Processing runs once, on the call for that bus, after the earlier buses' buffers were
  // attached. The channels of the buses after it, counted two per bus, are marked unconnected
  // first.
  if (static_cast<int>(outputBusIdx) == lastConnected) {
    const int following = plug->NOutputBuses() - static_cast<int>(outputBusIdx) - 1;
    if (following > 0)
      plug->SetOutputChannelConnections(2 * (static_cast<int>(outputBusIdx) + 1), 2 * following, false);
    if (plug->IsBypassed())
      plug->PassThroughBuffers(0.0f, static_cast<int>(nFrames));
    else
      plug->ProcessBuffers(0.0f, static_cast<int>(nFrames));
  }

  plug->CallRenderNotifications(kAudioUnitRenderAction_PostRender, timestamp, outputBusIdx, nFrames,
                                bufferList);
  return noErr;
}

// For each connected input bus with a connection, a list of single-channel buffers of nFrames
// floats is built. Their data is null, so the upstream source supplies it, or scratch does for a
// render callback.
ComponentResult IModuleAU::PullInputs(AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timestamp,
                                      uint32_t nFrames) {
  InputBufferList storage;
  AudioBufferList* list = storage.Get();
  float* scratch = mInScratchBuf.Get();
  for (int i = 0; i < mInBuses.GetSize(); ++i) {
    BusChannels* bus = mInBuses.Get(i);
    InputBusConnection* connection = mInBusConnections.Get(i);
    if (!bus->mConnected || !connection) continue;
    // The channel count is clamped to 0..kMaxInputBusChannels, which is the most the stack storage
    // can hold.
    const int nChannels = std::min(std::max(bus->mNHostChannels, 0), kMaxInputBusChannels);
    list->mNumberBuffers = static_cast<uint32_t>(nChannels);
    for (int c = 0; c < nChannels; ++c)
      *AudioBufferListBuffer(list, static_cast<uint32_t>(c)) = {
          1, nFrames * static_cast<uint32_t>(sizeof(float)), nullptr};
    ComponentResult status = noErr;
    // An unknown connection type leaves the status at noErr and every buffer null, so nothing is
    // attached for that bus.
    switch (connection->mInputType) {
      case eDirectFastProc:
        status = connection->mUpstreamRenderProc(connection->mUpstreamObj, flags, timestamp,
                                                 static_cast<uint32_t>(connection->mUpstreamBusIdx), nFrames,
                                                 list);
        break;
      case eDirectNoFastProc:
        status = AudioUnitRender(connection->mUpstreamUnit, flags, timestamp,
                                 static_cast<uint32_t>(connection->mUpstreamBusIdx), nFrames, list);
        break;
      case eRenderCallback:
        for (int c = 0; c < nChannels; ++c) {
          const int channel = bus->mPlugChannelStartIdx + c;
          // Only the plug's own input channels have scratch room.
          AudioBufferListBuffer(list, static_cast<uint32_t>(c))->mData =
              channel < NInChannels() ? scratch + static_cast<size_t>(channel) * nFrames : nullptr;
        }
        status = connection->mUpstreamRenderCallback.inputProc(
            connection->mUpstreamRenderCallback.inputProcRefCon, flags, timestamp, static_cast<uint32_t>(i),
            nFrames, list);
        break;
      default:
        break;
    }
    // The first failing upstream stops the pull, and the remaining buses are not read.
    if (status != noErr) return status;
    for (int c = 0; c < nChannels; ++c) {
      float* data = static_cast<float*>(AudioBufferListBuffer(list, static_cast<uint32_t>(c))->mData);
      // The upstream may swap in its own buffers, so whatever pointer comes back is attached. Null
      // pointers are skipped.
      if (data) AttachInputBuffers(bus->mPlugChannelStartIdx + c, 1, &data, static_cast<int>(nFrames));
    }
  }
  return noErr;
}

void IModuleAU::CallRenderNotifications(AudioUnitRenderActionFlags flags, const AudioTimeStamp* timestamp,
                                        uint32_t outputBusIdx, uint32_t nFrames,
                                        AudioBufferList* bufferList) {
  for (int i = 0; i < mRenderNotify.GetSize(); ++i) {
    const AURenderCallbackStruct* notify = mRenderNotify.Get(i);
    // Each notifier gets its own copy of the flags, so changes made by one callback do not reach
    // the next.
    AudioUnitRenderActionFlags actionFlags = flags;
    if (notify->inputProc)
      notify->inputProc(notify->inputProcRefCon, &actionFlags, timestamp, outputBusIdx, nFrames, bufferList);
  }
}

// ---- Block size and latency -------------------------------------------------------------

bool IModuleAU::SetBlockSizeChecked(int n) {
  // For example, with 2 inputs, 2 outputs and n=512, each scratch buffer needs 1024 floats.
  if (n < 1 || n > kMaxBlockSize) return false;
  const int inSamples = NInChannels() * n, outSamples = NOutChannels() * n;
  mInScratchBuf.Resize(inSamples);
  mOutScratchBuf.Resize(outSamples);
  // A short allocation shows up as a size mismatch. The block size is then left unchanged and
  // false is returned.
  if (mInScratchBuf.GetSize() != inSamples || mOutScratchBuf.GetSize() != outSamples) {
    // Short of memory: keep buffers that match the old block size.
    mInScratchBuf.Resize(NInChannels() * GetBlockSize());
    mOutScratchBuf.Resize(NOutChannels() * GetBlockSize());
    return false;
  }
  // Zeroed so that scratch not filled by a source reads as silence.
  if (inSamples > 0) memset(mInScratchBuf.Get(), 0, sizeof(float) * static_cast<size_t>(inSamples));
  if (outSamples > 0) memset(mOutScratchBuf.Get(), 0, sizeof(float) * static_cast<size_t>(outSamples));
  // The block size is recorded only after both buffers hold it, so RenderProc's check against
  // GetBlockSize never exceeds the scratch size.
  IModuleBase::SetBlockSize(n);
  return true;
}

// The result of the check is dropped, so a rejected size silently keeps the old one.
void IModuleAU::SetBlockSize(int n) { SetBlockSizeChecked(n); }

void IModuleAU::SetLatency(int samples) {
  // Only Latency is announced, although the TailTime read uses the same handler.
  InformListeners(kAudioUnitProperty_Latency, kAudioUnitScope_Global);
  IModuleBase::SetLatency(samples);
}

// ---- Time information ----------------------------------------------------------------------

int IModuleAU::GetSamplePos() {
  // Without a transport callback the position is 0.
  if (!mHostCallbacks.transportStateProc) return 0;
  Boolean playing = false, changed = false, cycling = false;
  double sample = 0.0, cycleStart = 0.0, cycleEnd = 0.0;
  mHostCallbacks.transportStateProc(mHostCallbacks.hostUserData, &playing, &changed, &sample, &cycling,
                                    &cycleStart, &cycleEnd);
  // Adding 0.5 rounds to the nearest sample, so 99.6 becomes 100. NaN and negative values fail the
  // next test and give 0.
  const double position = sample + 0.5;
  // Held within int so a far position cannot overflow the conversion.
  if (!(position >= 0.0)) return 0;
  return position >= 2147483647.0 ? INT32_MAX : static_cast<int>(position);
}

double IModuleAU::GetTempo() {
  if (mHostCallbacks.beatAndTempoProc) {
    double beat = 0.0, tempo = 0.0;
    mHostCallbacks.beatAndTempoProc(mHostCallbacks.hostUserData, &beat, &tempo);
    // mTempo keeps the last positive tempo, which is returned whenever the host reports none or
    // zero.
    if (tempo > 0.0) mTempo = tempo;
  }
  return mTempo;
}

void IModuleAU::GetTimeSig(int* numerator, int* denominator) {
  if (!mHostCallbacks.musicalTimeLocationProc) return;
  uint32_t delta = 0, denom = 0;
  float numer = 0.0f;
  double downBeat = 0.0;
  mHostCallbacks.musicalTimeLocationProc(mHostCallbacks.hostUserData, &delta, &numer, &denom, &downBeat);
  // A numerator outside [0, 65536) becomes 0. Without the callback, neither output is touched.
  if (numerator) *numerator = (numer >= 0.0f && numer < 65536.0f) ? static_cast<int>(numer) : 0;
  if (denominator) *denominator = static_cast<int>(std::min<uint32_t>(denom, INT32_MAX));
}

void IModuleAU::GetTime(ITimeInfo* info) {
  if (!info) return;
  // A field is overwritten only when the host's value is positive, so the caller's values stay
  // otherwise. The transport flags are copied whenever the transport callback exists.
  if (mHostCallbacks.beatAndTempoProc) {
    double beat = 0.0, tempo = 0.0;
    mHostCallbacks.beatAndTempoProc(mHostCallbacks.hostUserData, &beat, &tempo);
    if (tempo > 0.0) info->mTempo = tempo;
    if (beat > 0.0) info->mPPQPos = beat;
  }
  if (mHostCallbacks.transportStateProc) {
    Boolean playing = false, changed = false, cycling = false;
    double sample = 0.0, cycleStart = 0.0, cycleEnd = 0.0;
    mHostCallbacks.transportStateProc(mHostCallbacks.hostUserData, &playing, &changed, &sample, &cycling,
                                      &cycleStart, &cycleEnd);
    if (sample > 0.0) info->mSamplePos = sample;
    if (cycleStart > 0.0) info->mCycleStart = cycleStart;
    if (cycleEnd > 0.0) info->mCycleEnd = cycleEnd;
    info->mTransportIsRunning = playing;
    info->mTransportLoopEnabled = cycling;
  }
  if (mHostCallbacks.musicalTimeLocationProc) {
    uint32_t delta = 0, denom = 0;
    float numer = 0.0f;
    double downBeat = 0.0;
    mHostCallbacks.musicalTimeLocationProc(mHostCallbacks.hostUserData, &delta, &numer, &denom, &downBeat);
    info->mNumerator = (numer >= 0.0f && numer < 65536.0f) ? static_cast<int>(numer) : 0;
    info->mDenominator = static_cast<int>(std::min<uint32_t>(denom, INT32_MAX));
    if (downBeat > 0.0) info->mLastBar = downBeat;
  }
}

// ---- Host --------------------------------------------------------------------------------

EHost IModuleAU::GetHost() {
  // The host is identified lazily from the main bundle's identifier. If that gives no result, an
  // empty identifier is passed instead.
  if (IModuleBase::GetHost() == kHostUninit) {
    CFBundleRef main = CFBundleGetMainBundle();
    const char* identifier = CFStringGetCStringPtr(CFBundleGetIdentifier(main), kCFStringEncodingUTF8);
    if (identifier) SetHost(identifier, 0);
    if (IModuleBase::GetHost() == kHostUninit) SetHost("", 0);
  }
  return IModuleBase::GetHost();
}

void IModuleAU::HostSpecificInit() {
  // GetHost runs first, so OnHostIdentified sees the identified host.
  GetHost();
  OnHostIdentified();
}

void IModuleAU::ResizeGraphics(int, int) {
  // The requested size is ignored; only the resize notice is passed on.
  if (GetGUI()) OnWindowResize();
}

void IModuleAU::SendAUEvent(AudioUnitEventType type, ComponentInstance ci, int paramIdx) {
  AudioUnitEvent event{};
  event.mEventType = type;
  // The index is sent as the parameter ID, which matches ParameterList, where IDs are indices. The
  // scope is Global and the element is 0.
  event.mArgument.mParameter = {ci, static_cast<AudioUnitParameterID>(paramIdx), kAudioUnitScope_Global, 0};
  // A null first argument means no sender or listener is singled out for the notice.
  AUEventListenerNotify(nullptr, nullptr, &event);
}

void IModuleAU::BeginInformHostOfParamChange(int index) {
  SendAUEvent(kAudioUnitEvent_BeginParameterChangeGesture, mCI, index);
}

void IModuleAU::InformHostOfParamChange(int index, double) {
  SendAUEvent(kAudioUnitEvent_ParameterValueChange, mCI, index);
}

void IModuleAU::EndInformHostOfParamChange(int index) {
  SendAUEvent(kAudioUnitEvent_EndParameterChangeGesture, mCI, index);
}

void IModuleAU::InformHostOfProgramChange() {
  // A program change is announced as a change of PresentPreset.
  InformListeners(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global);
}

// ---- MIDI output -------------------------------------------------------------------------

bool IModuleAU::SendMidiMsg(IMidiMsg* msg) {
  if (!msg) return false;
  const uint8_t bytes[3] = {msg->mStatus, msg->mData1, msg->mData2};
  // The high nibble of the status byte gives the message type.
  const int type = msg->mStatus >> 4;
  // Program change and channel pressure carry one data byte.
  return SendToExternalMIDIOut(bytes, (type == 0xC || type == 0xD) ? 2 : 3);
}

bool IModuleAU::SendMidiSysex(unsigned char* bytes, int size) {
  if (!bytes || size < 1) return false;
  // Data already starting with 0xF0 is sent as is. Anything else is wrapped in 0xF0 ... 0xF7, so 3
  // bytes become a 5-byte message.
  if (bytes[0] == 0xF0) return SendToExternalMIDIOut(bytes, size);
  std::vector<uint8_t> framed;
  framed.reserve(static_cast<size_t>(size) + 2);
  framed.push_back(0xF0);
  framed.insert(framed.end(), bytes, bytes + size);
  framed.push_back(0xF7);
  return SendToExternalMIDIOut(framed.data(), static_cast<int>(framed.size()));
}

bool IModuleAU::SendPatchSysex(unsigned char* bytes, int size) {
  // Sent unchanged with no framing, and refused for null or empty data.
  return bytes && size > 0 && SendToExternalMIDIOut(bytes, size);
}

bool IModuleAU::SendMidiSysex2(std::vector<unsigned char> bytes) {
  // An empty vector is refused without calling the port.
  return !bytes.empty() && SendToExternalMIDIOut(bytes.data(), static_cast<int>(bytes.size()));
}
