// Property reads: a row per property ID with the handler that answers it,
// the size and writability queries among them, and the fast-dispatch
// procedures.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KIT/IModule/IGraphics.h"
#include "KIT/IModule/IModuleAU.h"
#include "KIT/IModule/IModuleAUText.h"
#include "KIT/IModule/IModuleAU_ViewFactory.h"
#include "KIT/IModule/auutil/au-preset-utilities.h"

using AUText::NewString;
using AUText::TextOf;

namespace {

// The answer to one read: sets the size the property has, and tells whether
// data is to be written (data given with room for the property). A call
// with too little room is refused and nothing is written.
class Answer {
 public:
  // The caller's size is read into m_room here, before Fits overwrites the same location with the
  // needed size. So dataSize must point to a valid value when an Answer is made.
  Answer(uint32_t* size, void* data) : m_size(size), m_room(*size), m_data(data) {}
  // Fits always reports the needed size first, so the host learns the size it must supply on both
  // a size query and a refused read. It returns true only when data is given and the declared room
  // holds the property. For example, room 4 with Fits(sizeof(double)) sets the size to 8 and
  // records InvalidPropertyValue.
  bool Fits(uint32_t needed) {
    *m_size = needed;
    if (!m_data) return false;  // a size query
    if (m_room < needed) {
      // The status is set only on refusal, so a size query keeps noErr and handlers that return
      // Status() after a false Fits report success to it.
      m_status = kAudioUnitErr_InvalidPropertyValue;
      return false;
    }
    return true;
  }
  ComponentResult Status() const { return m_status; }
  template <class T>
  T* As() const {
    return static_cast<T*>(m_data);
  }

 private:
  uint32_t* m_size;
  // The room the caller declared, read once at construction and never updated.
  uint32_t m_room;
  void* m_data;
  ComponentResult m_status = noErr;
};

// What one read asked, and where its answer goes.
struct PropertyRead {
  AudioUnitScope scope;
  AudioUnitElement element;
  // These hold the host's raw pointers, the same ones the Answer uses. Handlers that set *dataSize
  // directly skip the room check, and writable is written without a null check.
  uint32_t* dataSize;
  Boolean* writable;
  void* data;
  Answer a;
  bool Global() const { return scope == kAudioUnitScope_Global; }
};

}  // namespace

// Nested in the binding, so that the handlers reach what it keeps private.
// Each handler sets the size and writability and answers in the order the
// property's checks come: scope, element, room, value.
struct IModuleAU::PropertyReads {
  using Handler = ComponentResult (*)(IModuleAU& plug, PropertyRead& r);
  // One handler may sit under several IDs. Latency also answers TailTime, and CurrentPreset also
  // answers PresentPreset.
  struct Row {
    AudioUnitPropertyID id;
    Handler handler;
  };
  static const Row kRows[];  // in ID order

  // Returns null for an ID with no row, which GetProperty turns into InvalidProperty. With
  // duplicate IDs the first row wins.
  static const Row* Find(AudioUnitPropertyID id);

  // ---- Handlers, in ID order

  static ComponentResult ClassInfo(IModuleAU& plug, PropertyRead& r) {
    *r.writable = true;
    // Writability is set before the size check, so a size query also learns that the property can
    // be written. GetState fills the property list only when the room fits.
    if (!r.a.Fits(sizeof(CFPropertyListRef))) return r.a.Status();
    return plug.GetState(r.a.As<CFPropertyListRef>());
  }

  // Only the size and writability are reported; data is never written, even when given. Global and
  // Input scopes are accepted.
  static ComponentResult MakeConnection(IModuleAU&, PropertyRead& r) {
    if (!r.Global() && r.scope != kAudioUnitScope_Input) return kAudioUnitErr_InvalidProperty;
    *r.writable = true;
    *r.dataSize = sizeof(AudioUnitConnection);
    return noErr;
  }

  static ComponentResult SampleRate(IModuleAU& plug, PropertyRead& r) {
    *r.writable = true;
    if (!r.a.Fits(sizeof(double))) return r.a.Status();
    *r.a.As<double>() = plug.GetSampleRate();
    return noErr;
  }

  static ComponentResult ParameterList(IModuleAU& plug, PropertyRead& r) {
    // Any scope but Global counts zero parameters, so Fits(0) passes and nothing is written.
    // Parameter IDs are the indices: with 3 automated parameters, 12 bytes are needed and 0, 1, 2
    // are written.
    const int n = r.Global() ? plug.NAutomatedParams() : 0;
    if (!r.a.Fits(static_cast<uint32_t>(n) * sizeof(AudioUnitParameterID))) return r.a.Status();
    for (int i = 0; i < n; ++i) r.a.As<AudioUnitParameterID>()[i] = static_cast<AudioUnitParameterID>(i);
    return noErr;
  }

  static ComponentResult ParameterInfo(IModuleAU& plug, PropertyRead& r) {
    if (!r.Global()) return kAudioUnitErr_InvalidProperty;
    // The element is the parameter index and is bounds-checked before the room, so a bad index
    // fails even on a size query.
    if (r.element >= static_cast<uint32_t>(plug.NAutomatedParams())) return kAudioUnitErr_InvalidElement;
    if (!r.a.Fits(sizeof(AudioUnitParameterInfo))) return r.a.Status();
    return plug.GetParameterInfo(r.element, r.a.As<AudioUnitParameterInfo>());
  }

  static ComponentResult FastDispatch(IModuleAU& plug, PropertyRead& r) {
    // The element carries the selector. GetProc does the size handling, and writability is left as
    // the caller set it.
    return plug.GetProc(r.element, r.dataSize, r.data);
  }

  static ComponentResult StreamFormat(IModuleAU& plug, PropertyRead& r) {
    // A null bus means the scope or element names no bus, which is refused before writability is
    // set.
    BusChannels* bus = plug.GetBus(r.scope, r.element);
    if (!bus) return kAudioUnitErr_InvalidProperty;
    *r.writable = true;
    if (!r.a.Fits(sizeof(AudioStreamBasicDescription))) return r.a.Status();
    // A negative host count falls back to the plug's own count. For example, a host count of -1
    // with 2 plug channels builds a 2-channel description.
    const int channels = bus->mNHostChannels < 0 ? bus->mNPlugChannels : bus->mNHostChannels;
    MakeDefaultASBD(r.a.As<AudioStreamBasicDescription>(), plug.GetSampleRate(), channels, false);
    return noErr;
  }

  static ComponentResult ElementCount(IModuleAU& plug, PropertyRead& r) {
    // Global scope reports one element, Input and Output report their bus counts, and every other
    // scope reports zero.
    if (!r.a.Fits(sizeof(uint32_t))) return r.a.Status();
    *r.a.As<uint32_t>() = r.scope == kAudioUnitScope_Global   ? 1u
                          : r.scope == kAudioUnitScope_Input  ? static_cast<uint32_t>(plug.NInputBuses())
                          : r.scope == kAudioUnitScope_Output ? static_cast<uint32_t>(plug.NOutputBuses())
                                                              : 0u;
    return noErr;
  }

  // Latency and tail time: the tail time equals the latency.
  static ComponentResult Latency(IModuleAU& plug, PropertyRead& r) {
    if (!r.Global()) return kAudioUnitErr_InvalidProperty;
    // The latency in samples is divided by the sample rate to give seconds. For example, 512
    // samples at 44100 Hz is about 0.0116 s.
    if (!r.a.Fits(sizeof(double))) return r.a.Status();
    *r.a.As<double>() = plug.GetLatency() / plug.GetSampleRate();
    return noErr;
  }

  static ComponentResult SupportedNumChannels(IModuleAU& plug, PropertyRead& r) {
    if (!r.Global()) return kAudioUnitErr_InvalidProperty;
    const int n = plug.NChannelIO();
    // Each channel I/O pair is narrowed to int16_t input and output counts, one AUChannelInfo per
    // configuration.
    if (!r.a.Fits(static_cast<uint32_t>(n) * sizeof(AUChannelInfo))) return r.a.Status();
    for (int i = 0; i < n; ++i) {
      const ChannelIO* io = plug.GetChannelIO(i);
      r.a.As<AUChannelInfo>()[i] = {static_cast<int16_t>(io->mIn), static_cast<int16_t>(io->mOut)};
    }
    return noErr;
  }

  static ComponentResult MaximumFramesPerSlice(IModuleAU& plug, PropertyRead& r) {
    if (!r.Global()) return kAudioUnitErr_InvalidProperty;
    *r.writable = true;
    // The block size is what gets reported as the maximum frames per slice.
    if (!r.a.Fits(sizeof(uint32_t))) return r.a.Status();
    *r.a.As<uint32_t>() = static_cast<uint32_t>(plug.GetBlockSize());
    return noErr;
  }

  static ComponentResult ParameterValueStrings(IModuleAU& plug, PropertyRead& r) {
    if (!r.Global()) return kAudioUnitErr_InvalidProperty;
    if (r.element >= static_cast<uint32_t>(plug.NAutomatedParams())) return kAudioUnitErr_InvalidElement;
    IParam* param = plug.GetParam(static_cast<int>(r.element));
    const int n = param->GetNDisplayTexts();
    // A parameter without display texts reports size zero and InvalidProperty, so the host sees no
    // value strings for it.
    if (n == 0) {
      *r.dataSize = 0;
      return kAudioUnitErr_InvalidProperty;
    }
    if (!r.a.Fits(sizeof(CFArrayRef))) return r.a.Status();
    // The array retains what it holds, so each string is released right after it is appended. The
    // caller receives the array's single reference.
    CFMutableArrayRef texts = CFArrayCreateMutable(nullptr, n, &kCFTypeArrayCallBacks);
    if (!texts) return coreFoundationUnknownErr;
    for (int i = 0; i < n; ++i) {
      CFStringRef text = NewString(param->GetDisplayText(i));
      CFArrayAppendValue(texts, text);
      CFRelease(text);
    }
    *r.a.As<CFArrayRef>() = texts;
    return noErr;
  }

  static ComponentResult GetUIComponentList(IModuleAU& plug, PropertyRead& r) {
    // Without a GUI there is no view to list. With one, a Carbon view component is described using
    // the plugin's unique ID and manufacturer ID.
    if (!plug.GetGUI()) return kAudioUnitErr_InvalidProperty;
    if (!r.a.Fits(sizeof(ComponentDescription))) return r.a.Status();
    *r.a.As<ComponentDescription>() = {kAudioUnitCarbonViewComponentType,
                                       static_cast<OSType>(plug.GetUniqueID()),
                                       static_cast<OSType>(plug.GetMfrID()), 0, 0};
    return noErr;
  }

  static ComponentResult AudioChannelLayout(IModuleAU&, PropertyRead&) {
    // Always refused, with the size left untouched.
    return kAudioUnitErr_InvalidPropertyValue;
  }

  static ComponentResult BypassEffect(IModuleAU& plug, PropertyRead& r) {
    if (!r.Global()) return kAudioUnitErr_InvalidProperty;
    *r.writable = true;
    if (!r.a.Fits(sizeof(uint32_t))) return r.a.Status();
    *r.a.As<uint32_t>() = plug.IsBypassed() ? 1u : 0u;
    return noErr;
  }

  static ComponentResult LastRenderError(IModuleAU&, PropertyRead& r) {
    if (!r.Global()) return kAudioUnitErr_InvalidProperty;
    if (!r.a.Fits(sizeof(OSStatus))) return r.a.Status();
    *r.a.As<OSStatus>() = noErr;
    return noErr;
  }

  static ComponentResult SetRenderCallback(IModuleAU& plug, PropertyRead& r) {
    if (!r.Global() && r.scope != kAudioUnitScope_Input) return kAudioUnitErr_InvalidProperty;
    // The element must be an input bus index. With one input bus, element 1 is refused. Only the
    // size and writability are reported.
    if (r.element >= static_cast<uint32_t>(plug.NInputBuses())) return kAudioUnitErr_InvalidProperty;
    *r.writable = true;
    *r.dataSize = sizeof(AURenderCallbackStruct);
    return noErr;
  }

  static ComponentResult FactoryPresets(IModuleAU& plug, PropertyRead& r) {
    if (!r.a.Fits(sizeof(CFArrayRef))) return r.a.Status();
    // The preset callbacks make the array retain each preset, so the local reference is dropped
    // after each append. Each preset number is its index.
    CFMutableArrayRef presets = CFArrayCreateMutable(nullptr, plug.NPresets(), &kCFAUPresetArrayCallBacks);
    if (!presets) return coreFoundationUnknownErr;
    for (int i = 0; i < plug.NPresets(); ++i) {
      CFStringRef name = NewString(plug.GetPresetName(i));
      CFAUPresetRef preset = CFAUPresetCreate(kCFAllocatorDefault, i, name);
      CFRelease(name);
      if (!preset) continue;  // a record that cannot be made is skipped
      CFArrayAppendValue(presets, preset);
      CFAUPresetRelease(preset);
    }
    *r.a.As<CFArrayRef>() = presets;
    return noErr;
  }

  static ComponentResult HostCallbacks(IModuleAU&, PropertyRead& r) {
    // Only the size and writability are reported; the callback table itself is not copied out.
    if (!r.Global()) return kAudioUnitErr_InvalidProperty;
    *r.writable = true;
    *r.dataSize = sizeof(HostCallbackInfo);
    return noErr;
  }

  // The current preset, under both of its IDs.
  static ComponentResult CurrentPreset(IModuleAU& plug, PropertyRead& r) {
    *r.writable = true;
    if (!r.a.Fits(sizeof(AUPreset))) return r.a.Status();
    const int current = plug.GetCurrentPresetIdx();
    *r.a.As<AUPreset>() = {current, NewString(plug.GetPresetName(current))};
    return noErr;
  }

  static ComponentResult ElementName(IModuleAU& plug, PropertyRead& r) {
    *r.dataSize = sizeof(CFStringRef);
    *r.writable = false;
    // The size and writability are set first. Unlike the Answer path, a size query here returns
    // InvalidProperty rather than noErr.
    if (!r.data) return kAudioUnitErr_InvalidProperty;
    const char* label = nullptr;
    if (r.scope == kAudioUnitScope_Output) {
      // Output elements are bounded by the number of output bus labels.
      if (r.element >= static_cast<uint32_t>(plug.NOutputBusLabels())) return kAudioUnitErr_InvalidElement;
      label = plug.GetOutputBusLabel(static_cast<int>(r.element));
    } else if (r.scope == kAudioUnitScope_Input) {
      // Only input elements 0 and 1 get past this check.
      if (r.element > 1) return kAudioUnitErr_InvalidElement;
      label = plug.GetInputBusLabel(static_cast<int>(r.element));
    } else {
      // Global and any other scope are refused with InvalidScope.
      return kAudioUnitErr_InvalidScope;
    }
    if (!r.a.Fits(sizeof(CFStringRef))) return r.a.Status();
    *r.a.As<CFStringRef>() = NewString(label);
    return noErr;
  }

  static ComponentResult CocoaUI(IModuleAU& plug, PropertyRead& r) {
    // A GUI is needed, and its editor OS version must be at least kCocoaViewMinOSVersion.
    if (!plug.GetGUI() || GetEditorOSVersion(plug.GetGUI()) < kCocoaViewMinOSVersion)
      return kAudioUnitErr_InvalidProperty;
    CFStringRef identifier = NewString(plug.mBundleID.Get());
    // The plugin's bundle is looked up by its bundle ID.
    CFBundleRef bundle = CFBundleGetBundleWithIdentifier(identifier);
    CFRelease(identifier);
    // Without the bundle there is nothing a host could load the view from.
    if (!bundle) return kAudioUnitErr_InvalidProperty;
    if (!r.a.Fits(sizeof(AudioUnitCocoaViewInfo))) return r.a.Status();
    AudioUnitCocoaViewInfo* info = r.a.As<AudioUnitCocoaViewInfo>();
    // The URL comes from a Copy call, so the caller owns it. Only the first view class slot is
    // filled.
    info->mCocoaAUViewBundleLocation = CFBundleCopyBundleURL(bundle);
    info->mCocoaAUViewClass[0] = NewString(plug.mCocoaViewFactoryClassName.Get());
    return noErr;
  }

  static ComponentResult SupportedChannelLayoutTags(IModuleAU& plug, PropertyRead& r) {
    // Answered only for instruments whose output bus count is not one. The scope must be Output,
    // or Input when there are input buses.
    if (!plug.IsInst() || plug.NOutputBuses() == 1) return kAudioUnitErr_InvalidProperty;
    if (r.scope != kAudioUnitScope_Output && !(r.scope == kAudioUnitScope_Input && plug.NInputBuses() > 0))
      return kAudioUnitErr_InvalidProperty;
    if (r.element >= static_cast<uint32_t>(plug.NOutputBuses())) return kAudioUnitErr_InvalidElement;
    *r.writable = true;
    if (!r.a.Fits(sizeof(AudioChannelLayoutTag))) return r.a.Status();
    // Room for a single tag is checked before GetChannelLayoutTags fills the buffer.
    plug.GetChannelLayoutTags(r.scope, r.element, r.a.As<AudioChannelLayoutTag>());
    return noErr;
  }

  static ComponentResult ParameterStringFromValue(IModuleAU& plug, PropertyRead& r) {
    // The request struct carries both inputs and outputs, so the room is checked before anything
    // is read from it.
    if (!r.a.Fits(sizeof(AudioUnitParameterStringFromValue)) || !r.Global()) return r.a.Status();
    AudioUnitParameterStringFromValue* request = r.a.As<AudioUnitParameterStringFromValue>();
    IParam* param = plug.GetParamByID(request->inParamID);
    if (!param) return kAudioUnitErr_InvalidParameter;
    // Without a value the parameter's own is shown.
    const double value = request->inValue ? *request->inValue : param->Value();
    // mParamValueString is a member buffer reused by every call. Its text is copied into a new
    // CFString before returning.
    param->GetDisplayForHost(value, false, plug.mParamValueString, true);
    request->outString = NewString(plug.mParamValueString);
    return noErr;
  }

  static ComponentResult ParameterIDName(IModuleAU& plug, PropertyRead& r) {
    if (!r.a.Fits(sizeof(AudioUnitParameterIDName)) || !r.Global()) return r.a.Status();
    AudioUnitParameterIDName* request = r.a.As<AudioUnitParameterIDName>();
    IParam* param = plug.GetParamByID(request->inID);
    if (!param) return kAudioUnitErr_InvalidParameter;
    // A desired length of -1 means no limit beyond the name size, and anything below -1 is
    // refused.
    if (request->inDesiredLength < -1) return kAudioUnitErr_InvalidPropertyValue;
    std::string name = param->GetNameForHost();
    size_t length = std::min<size_t>(name.size(), IParam::kNameSize - 1);
    if (request->inDesiredLength >= 0)
      length = std::min(length, static_cast<size_t>(request->inDesiredLength));
    request->outName = NewString(name.substr(0, length).c_str());
    return noErr;
  }

  static ComponentResult ParameterClumpName(IModuleAU& plug, PropertyRead& r) {
    if (!r.a.Fits(sizeof(AudioUnitParameterNameInfo)) || !r.Global()) return r.a.Status();
    AudioUnitParameterNameInfo* request = r.a.As<AudioUnitParameterNameInfo>();
    // Clump IDs are one-based and read as signed. ID 3 maps to group index 2, and zero or a
    // negative ID is PropertyNotInUse.
    if (static_cast<int32_t>(request->inID) <= 0) return kAudioUnitErr_PropertyNotInUse;
    const char* group = plug.GetParamGroupName(static_cast<int>(request->inID) - 1);
    // A missing group name returns a null outName together with noErr.
    request->outName = group ? NewString(group) : nullptr;
    return noErr;
  }

  static ComponentResult ParameterValueFromString(IModuleAU& plug, PropertyRead& r) {
    if (!r.a.Fits(sizeof(AudioUnitParameterValueFromString)) || !r.Global()) return r.a.Status();
    AudioUnitParameterValueFromString* request = r.a.As<AudioUnitParameterValueFromString>();
    IParam* param = plug.GetParamByID(request->inParamID);
    if (!param) return kAudioUnitErr_InvalidParameter;
    const std::string text = TextOf(request->inString);
    // For a parameter with display texts, the text is mapped to an index. Text that does not match
    // leaves outValue as the caller set it.
    if (param->GetNDisplayTexts() > 0) {
      int value = 0;
      if (param->MapDisplayText(text.c_str(), &value))
        request->outValue = static_cast<AudioUnitParameterValue>(value);
    } else {
      // atof gives 0 for text that is not numeric. With negated display, an entry of "-6" yields
      // 6.
      const double value = atof(text.c_str());
      request->outValue = static_cast<AudioUnitParameterValue>(param->GetNegateDisplay() ? -value : value);
    }
    return noErr;
  }

  // A size query asks nothing of the musician.
  static ComponentResult HostClosing(IModuleAU& plug, PropertyRead& r) {
    if (!r.Global()) return kAudioUnitErr_InvalidProperty;
    // OnHostClosing runs only once Fits passes, and its answer goes back as 1 or 0.
    if (!r.a.Fits(sizeof(uint32_t))) return r.a.Status();
    *r.a.As<uint32_t>() = plug.OnHostClosing() ? 1u : 0u;
    return noErr;
  }

  static ComponentResult InstrumentCount(IModuleAU& plug, PropertyRead& r) {
    // Only instruments answer, and the count is always one.
    if (!r.Global() || !plug.IsInst()) return kAudioUnitErr_InvalidProperty;
    if (!r.a.Fits(sizeof(uint32_t))) return r.a.Status();
    *r.a.As<uint32_t>() = 1;
    return noErr;
  }
};

// Each ID appears once here. Any property not listed is refused as InvalidProperty by GetProperty.
const IModuleAU::PropertyReads::Row IModuleAU::PropertyReads::kRows[] = {
    {kAudioUnitProperty_ClassInfo, ClassInfo},
    {kAudioUnitProperty_MakeConnection, MakeConnection},
    {kAudioUnitProperty_SampleRate, SampleRate},
    {kAudioUnitProperty_ParameterList, ParameterList},
    {kAudioUnitProperty_ParameterInfo, ParameterInfo},
    {kAudioUnitProperty_FastDispatch, FastDispatch},
    {kAudioUnitProperty_StreamFormat, StreamFormat},
    {kAudioUnitProperty_ElementCount, ElementCount},
    {kAudioUnitProperty_Latency, Latency},
    {kAudioUnitProperty_SupportedNumChannels, SupportedNumChannels},
    {kAudioUnitProperty_MaximumFramesPerSlice, MaximumFramesPerSlice},
    {kAudioUnitProperty_ParameterValueStrings, ParameterValueStrings},
    {kAudioUnitProperty_GetUIComponentList, GetUIComponentList},
    {kAudioUnitProperty_AudioChannelLayout, AudioChannelLayout},
    {kAudioUnitProperty_TailTime, Latency},
    {kAudioUnitProperty_BypassEffect, BypassEffect},
    {kAudioUnitProperty_LastRenderError, LastRenderError},
    {kAudioUnitProperty_SetRenderCallback, SetRenderCallback},
    {kAudioUnitProperty_FactoryPresets, FactoryPresets},
    {kAudioUnitProperty_HostCallbacks, HostCallbacks},
    {kAudioUnitProperty_CurrentPreset, CurrentPreset},
    {kAudioUnitProperty_ElementName, ElementName},
    {kAudioUnitProperty_CocoaUI, CocoaUI},
    {kAudioUnitProperty_SupportedChannelLayoutTags, SupportedChannelLayoutTags},
    {kAudioUnitProperty_ParameterStringFromValue, ParameterStringFromValue},
    {kAudioUnitProperty_ParameterIDName, ParameterIDName},
    {kAudioUnitProperty_ParameterClumpName, ParameterClumpName},
    {kAudioUnitProperty_PresentPreset, CurrentPreset},
    {kAudioUnitProperty_ParameterValueFromString, ParameterValueFromString},
    {kMusicDeviceProperty_InstrumentCount, InstrumentCount},
    {kAudioUnitProperty_HostClosing, HostClosing},
};

// A linear scan, so the table's order affects only the cost of a lookup, not its result.
const IModuleAU::PropertyReads::Row* IModuleAU::PropertyReads::Find(AudioUnitPropertyID id) {
  for (const Row& row : kRows)
    if (row.id == id) return &row;
  return nullptr;
}

// The row's handler does all the work. dataSize must be non-null, since Answer reads it on
// construction.
ComponentResult IModuleAU::GetProperty(AudioUnitPropertyID propID, AudioUnitScope scope,
                                       AudioUnitElement element, uint32_t* dataSize, Boolean* writable,
                                       void* data) {
  const PropertyReads::Row* row = PropertyReads::Find(propID);
  if (!row) return kAudioUnitErr_InvalidProperty;
  // The Answer is built over the same dataSize and data pointers that the handlers also write
  // directly.
  PropertyRead read{scope, element, dataSize, writable, data, Answer(dataSize, data)};
  return row->handler(*this, read);
}

ComponentResult IModuleAU::GetProc(AudioUnitElement selector, uint32_t* dataSize, void* data) {
  void* proc = nullptr;
  // Each selector maps to a static entry point. An unknown selector fails before any size is
  // reported.
  switch (selector) {
    case kAudioUnitGetParameterSelect:
      proc = reinterpret_cast<void*>(&GetParamProc);
      break;
    case kAudioUnitSetParameterSelect:
      proc = reinterpret_cast<void*>(&SetParamProc);
      break;
    case kAudioUnitRenderSelect:
      proc = reinterpret_cast<void*>(&RenderProc);
      break;
    default:
      return kAudioUnitErr_InvalidElement;
  }
  Answer a(dataSize, data);
  // A size query receives sizeof(void*) and noErr.
  if (!a.Fits(sizeof(void*))) return a.Status();
  // memcpy copies the pointer value byte by byte, so the caller's buffer needs no particular
  // alignment.
  memcpy(data, &proc, sizeof proc);
  return noErr;
}
