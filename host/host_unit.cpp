/*
 * Drives one plug-in instance for the host and turns each refused call into a message built by
 * Refusal from the call's name and StatusName. Open must come first: it creates the instance whose
 * handle every later call uses. Setup then applies a table of properties in order, sizes the
 * render buffers and initialises the unit, and Render relies on those buffers. Saved states travel
 * as XML property lists: ReadStateFile and ParseState bring them in, GiveState and RestoreState
 * hand them to the unit, and TakeState with SaveState take them out. Open, Close and TakeState
 * hold m_instance while they use the handle.
 */
#include "host/host_unit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "KIT/regularfile.h"
#include "host/session_file.h"
#include "platform/corefoundation/CoreFoundation.h"

// Files larger than this are not taken for a saved state.
static constexpr long kMaxStateFileBytes = 64L << 20;

// Only the statuses listed here get a name. Any other status gives "", and Refusal then leaves out
// the parenthesis.
const char* StatusName(OSStatus status) {
  switch (status) {
    case noErr:
      return "no error";
    case paramErr:
      return "bad arguments";
    case badComponentSelector:
      return "selector not served";
    case kAudioUnitErr_InvalidProperty:
      return "invalid property";
    case kAudioUnitErr_InvalidParameter:
      return "invalid parameter";
    case kAudioUnitErr_InvalidElement:
      return "invalid element";
    case kAudioUnitErr_InvalidScope:
      return "invalid scope";
    case kAudioUnitErr_InvalidPropertyValue:
      return "invalid property value";
    case kAudioUnitErr_PropertyNotInUse:
      return "property not in use";
    case kAudioUnitErr_FailedInitialization:
      return "failed";
    case coreFoundationUnknownErr:
      return "CoreFoundation failure";
    default:
      return "";
  }
}

// For "open" and a status StatusName does not know, the text ends at the number, as in "the unit
// refused open with status N".
std::string Refusal(const std::string& call, OSStatus status) {
  std::string text = "the unit refused " + call + " with status " + std::to_string(status);
  const char* name = StatusName(status);
  if (*name) text += std::string(" (") + name + ")";
  return text;
}

HostUnit::HostUnit(const LoadedComponent& component, HostTransport* transport, FILE* out)
    : m_component(component), m_transport(transport), m_out(out) {}

HostUnit::~HostUnit() { Close(); }

// Open passes this function with the HostUnit as its context, so self is that object. Event types
// 0 to 3 pick a word from kKinds.
void HostUnit::HearEvent(void* self, const AudioUnitEvent* event) {
  static const char* const kKinds[] = {"value change", "gesture begin", "gesture end", "property change"};
  // A type of 4 or more would index past kKinds, so it is reported as a plain "event".
  const char* kind = event->mEventType < 4 ? kKinds[event->mEventType] : "event";
  fprintf(static_cast<HostUnit*>(self)->m_out, "host heard: %s of parameter %u\n", kind,
          event->mArgument.mParameter.mParameterID);
}

bool HostUnit::Open(std::string* error) {
  std::lock_guard<std::mutex> instance(m_instance);
  // The previous instance is closed under the same lock, so a reopen never leaves two instances
  // open, and TakeState on another thread never sees one half closed.
  CloseInstance();
  // The services hold this, so HostUnit must outlive the instance. The destructor's Close ensures
  // that.
  const ComponentHostServices services{this, HearEvent};
  const OSStatus status =
      OpenComponentInstance(m_component.entry, &m_component.description, &services, &m_unit);
  if (status != noErr) {
    *error = Refusal("open", status);
    return false;
  }
  return true;
}

void HostUnit::Close() {
  std::lock_guard<std::mutex> instance(m_instance);
  CloseInstance();
}

// The caller must hold m_instance. With no instance it does nothing, so Close may be called
// repeatedly.
void HostUnit::CloseInstance() {
  if (!m_unit) return;
  // The unit is uninitialised before its instance is closed.
  AudioUnitUninitialize(m_unit);
  CloseComponentInstance(m_unit);
  m_unit = nullptr;
}

bool HostUnit::Setup(const UnitSettings& settings, std::string* error) {
  const HostCallbackInfo callbacks = m_transport->Callbacks();
  const AUHostIdentifier identity{CFSTR("vivivi-host"), {1, 0x15, 0, 0}};
  // The format is 32-bit float, non-interleaved: each channel has its own buffer, so a frame in
  // one buffer is 4 bytes.
  AudioStreamBasicDescription format{};
  format.mSampleRate = settings.sampleRate;
  format.mFormatID = kAudioFormatLinearPCM;
  format.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
  format.mBytesPerPacket = format.mBytesPerFrame = 4;
  format.mFramesPerPacket = 1;
  format.mChannelsPerFrame = settings.outputChannels;
  format.mBitsPerChannel = 32;
  const struct {
    const char* call;
    AudioUnitPropertyID id;
    AudioUnitScope scope;
    const void* data;
    uint32_t size;
  } kSteps[] = {
      {"the sample rate", kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, &settings.sampleRate, 8},
      {"the host callbacks", kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, &callbacks,
       sizeof callbacks},
      {"the host identifier", kAudioUnitProperty_AUHostIdentifier, kAudioUnitScope_Global, &identity,
       sizeof identity},
      {"the maximum frames per render", kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global,
       &settings.maxFrames, 4},
      {"the output stream format", kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, &format,
       sizeof format},
  };
  // The steps are set in table order, and the first refusal ends Setup. The unit is then left open
  // and uninitialised.
  for (const auto& step : kSteps) {
    const OSStatus status = AudioUnitSetProperty(m_unit, step.id, step.scope, 0, step.data, step.size);
    if (status != noErr) {
      *error = Refusal(std::string("setting ") + step.call, status);
      return false;
    }
  }
  m_outputChannels = settings.outputChannels;
  // There is one buffer of maxFrames floats per channel. Render needs these, so Setup must succeed
  // before it.
  m_buffers.assign(m_outputChannels, std::vector<float>(settings.maxFrames));
  m_bufferList.assign(AudioBufferListSize(m_outputChannels), 0);
  // The unit is initialised only after every property above was accepted.
  const OSStatus status = AudioUnitInitialize(m_unit);
  if (status != noErr) {
    *error = Refusal("initialize", status);
    return false;
  }
  return true;
}

OSStatus HostUnit::Render(uint32_t frames, double sampleTime, uint32_t timeStampFlags, bool* silent) {
  // Room for more frames than the unit allows, so a refusal is the unit's.
  for (auto& buffer : m_buffers) {
    // A larger request grows the buffers instead of failing here, so any refusal of the frame
    // count comes from the unit.
    if (buffer.size() < frames) buffer.resize(frames);
    // Every sample starts at 1.0. A buffer the unit leaves untouched therefore does not read as
    // silent.
    std::fill(buffer.begin(), buffer.end(), 1.0f);  // the marker a unit must overwrite
  }
  AudioBufferList* list = reinterpret_cast<AudioBufferList*>(m_bufferList.data());
  list->mNumberBuffers = m_outputChannels;
  for (uint32_t c = 0; c < m_outputChannels; ++c)
    *AudioBufferListBuffer(list, c) = {1, frames * 4, m_buffers[c].data()};
  AudioTimeStamp stamp{};
  stamp.mSampleTime = sampleTime;
  stamp.mFlags = timeStampFlags;
  AudioUnitRenderActionFlags flags = 0;
  const OSStatus status = AudioUnitRender(m_unit, &flags, &stamp, 0, frames, list);
  *silent = true;
  for (uint32_t c = 0; c < m_outputChannels; ++c) {
    // The pointer is read back from the list, because the unit may have pointed it at memory of
    // its own. A null pointer leaves *silent as it was.
    const float* data = static_cast<const float*>(AudioBufferListBuffer(list, c)->mData);
    // *silent stays true only while every sample of every channel is exactly 0.
    for (uint32_t i = 0; data && i < frames; ++i) *silent = *silent && data[i] == 0.0f;
  }
  return status;
}

bool ReadStateFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
  bytes->clear();
  // A pipe or a device under the name is refused, never waited on.
  const int fd = KIT_OpenRegularFile(path.c_str(), O_RDONLY);
  if (fd < 0) {
    *error = "cannot read \"" + path + "\": " + (errno == ENXIO ? "not a file" : strerror(errno));
    return false;
  }
  // One too large is refused unread.
  struct stat info {};
  // 64L << 20 is 67108864 bytes. A file whose size fstat reports as larger, or one fstat cannot
  // stat, is refused before any read.
  bool ok = fstat(fd, &info) == 0 && info.st_size <= kMaxStateFileBytes;
  if (!ok) *error = "\"" + path + "\" is too large for a saved state";
  uint8_t block[65536];
  // The total is checked again on each block, because the file may grow after fstat.
  while (ok) {
    const ssize_t got = read(fd, block, sizeof block);
    // A read interrupted by a signal is retried.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *error = "cannot read \"" + path + "\": " + strerror(errno);
      ok = false;
    } else if (bytes->size() + static_cast<size_t>(got) > static_cast<size_t>(kMaxStateFileBytes)) {
      *error = "\"" + path + "\" is too large for a saved state";
      ok = false;
    }
    // A read of 0 bytes means end of file and ends the loop with success.
    if (!ok || got == 0) break;
    bytes->insert(bytes->end(), block, block + got);
  }
  close(fd);
  // On failure the caller gets no partial bytes.
  if (!ok) bytes->clear();
  return ok;
}

bool HostUnit::TakeState(std::vector<uint8_t>* xml, std::string* error) {
  CFPropertyListRef state = nullptr;
  {
    // Only the property read is done under the lock. The conversion to XML below runs without it.
    std::lock_guard<std::mutex> instance(m_instance);
    if (!m_unit) {
      *error = "no unit is open";
      return false;
    }
    uint32_t size = sizeof state;
    const OSStatus status =
        AudioUnitGetProperty(m_unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, &size);
    if (status != noErr) {
      *error = Refusal("reading its class info", status);
      return false;
    }
  }
  CFDataRef data = CFPropertyListCreateXMLData(nullptr, state);
  // The property list read from the unit is released here once it has been converted.
  CFRelease(state);
  if (!data) {
    *error = "the unit's class info holds values a property list cannot carry";
    return false;
  }
  xml->assign(CFDataGetBytePtr(data), CFDataGetBytePtr(data) + CFDataGetLength(data));
  CFRelease(data);
  return true;
}

// Whether the dictionary's number under key is value.
static bool NumberIs(CFDictionaryRef dictionary, const char* key, OSType value) {
  // The key becomes a CFString just for this lookup. A missing key, or a value that is not a
  // number, counts as not equal.
  CFStringRef name = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
  const void* number = CFDictionaryGetValue(dictionary, name);
  CFRelease(name);
  int32_t stored = 0;
  // The number is read as a signed 32-bit value and then compared as an OSType. This keeps the bit
  // pattern of codes that do not fit as positive values.
  return number && CFGetTypeID(number) == CFNumberGetTypeID() &&
         CFNumberGetValue(static_cast<CFNumberRef>(number), kCFNumberSInt32Type, &stored) &&
         static_cast<OSType>(stored) == value;
}

// The property list of the XML; null with the reason when it is none.
static CFPropertyListRef ParseState(const std::vector<uint8_t>& xml, std::string* error) {
  CFDataRef data = CFDataCreate(nullptr, xml.data(), static_cast<CFIndex>(xml.size()));
  CFStringRef why = nullptr;
  // On failure, why receives the parser's reason, and it is released below.
  CFPropertyListRef state = CFPropertyListCreateFromXMLData(nullptr, data, kCFPropertyListImmutable, &why);
  CFRelease(data);
  if (!state) {
    // This may return null even for a valid string. The message then says "unreadable".
    const char* text = CFStringGetCStringPtr(why, kCFStringEncodingUTF8);
    *error = std::string("not a saved state: ") + (text ? text : "unreadable");
    CFRelease(why);
  }
  return state;
}

OSStatus HostUnit::SetState(CFPropertyListRef state) {
  // The property takes the address of the reference, and its size is the size of a pointer.
  return AudioUnitSetProperty(m_unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state,
                              sizeof state);
}

HostUnit::StateFault HostUnit::GiveState(const std::vector<uint8_t>& xml, std::string* error) {
  CFPropertyListRef state = ParseState(xml, error);
  if (!state) return StateFault::kNotAPropertyList;
  const ComponentDescription& own = m_component.description;
  // A state is refused unless it is a dictionary whose type, subtype and manufacturer match this
  // component.
  if (CFGetTypeID(state) != CFDictionaryGetTypeID() ||
      !NumberIs(static_cast<CFDictionaryRef>(state), "type", own.componentType) ||
      !NumberIs(static_cast<CFDictionaryRef>(state), "subtype", own.componentSubType) ||
      !NumberIs(static_cast<CFDictionaryRef>(state), "manufacturer", own.componentManufacturer)) {
    CFRelease(state);
    *error = "not a saved state of " + m_component.name;
    return StateFault::kNotThisUnits;
  }
  const OSStatus status = SetState(state);
  CFRelease(state);
  // A refusal here comes after the unit has begun to read the state.
  if (status != noErr) {
    *error = Refusal("the saved state", status);
    return StateFault::kRefused;
  }
  return StateFault::kNone;
}

bool HostUnit::Notify(const std::string& status, const std::string& detail) {
  CFStringRef text =
      CFStringCreateWithCString(nullptr, (status + "\n" + detail).c_str(), kCFStringEncodingUTF8);
  if (!text) return false;
  const OSStatus result = AudioUnitSetProperty(m_unit, kAudioUnitProperty_HostNotice, kAudioUnitScope_Global,
                                               0, &text, sizeof text);
  CFRelease(text);
  return result == noErr;
}

bool HostUnit::NotifyRestored(const std::string& status) {
  CFStringRef text = CFStringCreateWithCString(nullptr, status.c_str(), kCFStringEncodingUTF8);
  if (!text) return false;
  const OSStatus result = AudioUnitSetProperty(m_unit, kAudioUnitProperty_HostRestoredNotice,
                                               kAudioUnitScope_Global, 0, &text, sizeof text);
  CFRelease(text);
  return result == noErr;
}

bool HostUnit::MayClose() {
  // answer starts at 1. Only a successful read of exactly 4 bytes whose value is 0 keeps the host
  // from closing.
  uint32_t answer = 1, size = sizeof answer;
  const OSStatus status =
      AudioUnitGetProperty(m_unit, kAudioUnitProperty_HostClosing, kAudioUnitScope_Global, 0, &answer, &size);
  return status != noErr || size != sizeof answer || answer != 0;
}

bool HostUnit::SaveState(const std::string& path, std::string* error) {
  std::vector<uint8_t> xml;
  if (!TakeState(&xml, error)) return false;
  // Written beside the file, synced and moved over it, so a failed save
  // loses nothing.
  return WriteFileWhole(path, xml, error);
}

// Unlike GiveState, this gives the unit whatever property list the file holds, without checking
// the component's identity.
bool HostUnit::RestoreState(const std::string& path, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!ReadStateFile(path, &bytes, error)) return false;
  std::string why;
  CFPropertyListRef state = ParseState(bytes, &why);
  if (!state) {
    *error = "\"" + path + "\" is " + why;
    return false;
  }
  // The parsed list is released here whether or not the unit takes it.
  const OSStatus status = SetState(state);
  CFRelease(state);
  if (status != noErr) {
    *error = Refusal("the saved state from \"" + path + "\"", status);
    return false;
  }
  return true;
}
