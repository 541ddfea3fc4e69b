// The property listing: every property of the interface's tables, in the
// scopes and elements a host asks, with status, size, writability and value.
#include <cstring>
#include <string>

#include "host/host_unit.h"
#include "platform/corefoundation/CoreFoundation.h"

namespace {

// The three scopes the listing asks each get a word; any other value prints "other".
const char* ScopeName(AudioUnitScope scope) {
  switch (scope) {
    case kAudioUnitScope_Global:
      return "global";
    case kAudioUnitScope_Input:
      return "input";
    case kAudioUnitScope_Output:
      return "output";
    default:
      return "other";
  }
}

// Anything that is not a CFString prints "(none)"; a string prints quoted. Nothing is released
// here.
std::string Text(CFTypeRef s) {
  if (CFGetTypeID(s) != CFStringGetTypeID()) return "(none)";
  return std::string("\"") + CFStringGetCStringPtr(static_cast<CFStringRef>(s), kCFStringEncodingUTF8) + "\"";
}

// The text of a string the read handed out, which is released.
std::string TextReleased(CFStringRef s) {
  // The text is copied out before the release, since the string may be gone afterwards.
  std::string text = Text(s);
  CFRelease(s);
  return text;
}

// Read as a signed 64-bit value, so a CFNumber holding 3 prints "3"; a non-number, or one that
// will not convert, prints "(none)".
std::string Number(CFTypeRef n) {
  int64_t value = 0;
  if (CFGetTypeID(n) != CFNumberGetTypeID() ||
      !CFNumberGetValue(static_cast<CFNumberRef>(n), kCFNumberSInt64Type, &value))
    return "(none)";
  return std::to_string(value);
}

// Longer results are cut at 63 characters by snprintf instead of overrunning; Format("%g Hz",
// 44100.0) gives "44100 Hz".
std::string Format(const char* format, double value) {
  char text[64];
  snprintf(text, sizeof text, format, value);
  return text;
}

// ---- The request records of the properties that carry one

void PrepareStringFromValue(unsigned char* data) {
  // Static, so the pointer in the record still points at a live value when the read takes place
  // after this returns.
  static const float zero = 0.0f;
  *reinterpret_cast<AudioUnitParameterStringFromValue*>(data) = {0, &zero, nullptr};
}

// Asks the name of parameter 0 with a length of -1; DescribeIDName reads the out name the read
// fills in.
void PrepareIDName(unsigned char* data) {
  *reinterpret_cast<AudioUnitParameterIDName*>(data) = {0, -1, nullptr};
}

// Asks the name of clump 1; DescribeClumpName reports it under that number.
void PrepareClumpName(unsigned char* data) {
  *reinterpret_cast<AudioUnitParameterNameInfo*>(data) = {1, -1, nullptr};
}

// CFSTR makes a constant string, so nothing here or in DescribeValueFromString releases it.
void PrepareValueFromString(unsigned char* data) {
  *reinterpret_cast<AudioUnitParameterValueFromString*>(data) = {0, CFSTR("0"), 0.0f};
}

// ---- Values as text; each releases what the read handed out

std::string DescribeClassInfo(unsigned char* data, uint32_t) {
  // The read places a dictionary reference in the first bytes of the buffer; the reader owns it
  // and releases it at the end.
  CFDictionaryRef dict = *reinterpret_cast<CFDictionaryRef*>(data);
  std::string text = "dictionary";
  // Each value is first shown as a decimal number; for every key but "version", a readable number
  // is then shown as four-character text instead.
  for (const char* key : {"version", "type", "subtype", "manufacturer"}) {
    // The key is made on each pass and released at the end of that pass.
    CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    CFTypeRef value = CFDictionaryGetValue(dict, k);
    std::string shown = Number(value);
    int64_t code = 0;
    if (std::strcmp(key, "version") != 0 && CFGetTypeID(value) == CFNumberGetTypeID() &&
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &code))
      shown = FourCharText(static_cast<OSType>(code));
    text += std::string(" ") + key + "=" + shown;
    CFRelease(k);
  }
  // CFSTR keys are constants and need no release, unlike the keys made above.
  text += " name=" + Text(CFDictionaryGetValue(dict, CFSTR("name")));
  // Only the length of the data entry is shown, as "data=N bytes", never its contents.
  CFTypeRef chunk = CFDictionaryGetValue(dict, CFSTR("data"));
  text += CFGetTypeID(chunk) == CFDataGetTypeID()
              ? " data=" + std::to_string(CFDataGetLength(static_cast<CFDataRef>(chunk))) + " bytes"
              : " data=(none)";
  // Values from CFDictionaryGetValue are not owned by the caller, so only the dictionary itself is
  // released.
  CFRelease(dict);
  return text;
}

std::string DescribeSampleRate(unsigned char* data, uint32_t) {
  // A rate of 44100.0 prints "44100 Hz".
  return Format("%g Hz", *reinterpret_cast<double*>(data));
}

std::string DescribeSeconds(unsigned char* data, uint32_t) {
  // Six decimals, so a latency of 0.0015 prints "0.001500 s".
  return Format("%.6f s", *reinterpret_cast<double*>(data));
}

std::string DescribeInteger(unsigned char* data, uint32_t) {
  // Only the first four bytes are read, as a signed value.
  return std::to_string(*reinterpret_cast<int32_t*>(data));
}

std::string DescribeParameterList(unsigned char* data, uint32_t size) {
  // The list holds four bytes per ID, so size 12 lists three IDs; size 0 prints "no parameters".
  std::string text = size == 0 ? "no parameters" : "IDs";
  for (uint32_t i = 0; i < size / 4; ++i) text += " " + std::to_string(reinterpret_cast<uint32_t*>(data)[i]);
  return text;
}

std::string DescribeParameterInfo(unsigned char* data, uint32_t) {
  auto* info = reinterpret_cast<AudioUnitParameterInfo*>(data);
  char text[256];
  // The name is the record's own character array; the whole line is cut at 255 characters.
  snprintf(text, sizeof text, "\"%s\" unit %u min %g max %g default %g flags 0x%08X clump %u", info->name,
           info->unit, info->minValue, info->maxValue, info->defaultValue, info->flags, info->clumpID);
  std::string described = text;
  if (info->unitName) described += " unit name " + Text(info->unitName);
  // The two strings in the record belong to the reader and are released once shown.
  CFRelease(info->cfNameString);
  CFRelease(info->unitName);
  return described;
}

std::string DescribeProcedure(unsigned char* data, uint32_t) {
  // Only whether a procedure pointer came back is reported, never its value.
  return *reinterpret_cast<void**>(data) ? "a procedure" : "no procedure";
}

std::string DescribeStreamFormat(unsigned char* data, uint32_t) {
  auto* f = reinterpret_cast<AudioStreamBasicDescription*>(data);
  char text[160];
  // Only these fields of the stream format are shown; the format ID appears as four-character
  // text.
  snprintf(text, sizeof text, "%u channels, %g Hz, %s, flags 0x%X, %u bytes per frame, %u bits",
           f->mChannelsPerFrame, f->mSampleRate, FourCharText(f->mFormatID).c_str(), f->mFormatFlags,
           f->mBytesPerFrame, f->mBitsPerChannel);
  return text;
}

std::string DescribeChannelPairs(unsigned char* data, uint32_t size) {
  std::string text;
  // The count of pairs comes from the size the read reported; each pair prints as "in-out", joined
  // by spaces.
  for (uint32_t i = 0; i < size / sizeof(AUChannelInfo); ++i) {
    const AUChannelInfo& pair = reinterpret_cast<AUChannelInfo*>(data)[i];
    text += (i ? " " : "") + std::to_string(pair.inChannels) + "-" + std::to_string(pair.outChannels);
  }
  return text;
}

std::string DescribeTexts(unsigned char* data, uint32_t) {
  CFArrayRef texts = *reinterpret_cast<CFArrayRef*>(data);
  std::string text;
  // Entries are joined with ", ". They belong to the array, so releasing the array is the only
  // release.
  for (CFIndex i = 0; i < CFArrayGetCount(texts); ++i)
    text += (i ? ", " : "") + Text(CFArrayGetValueAtIndex(texts, i));
  CFRelease(texts);
  return text;
}

std::string DescribeComponent(unsigned char* data, uint32_t) {
  auto* d = reinterpret_cast<ComponentDescription*>(data);
  // A plain record holding three codes, so there is nothing to release.
  return FourCharText(d->componentType) + " " + FourCharText(d->componentSubType) + " " +
         FourCharText(d->componentManufacturer);
}

std::string DescribePresets(unsigned char* data, uint32_t) {
  CFArrayRef presets = *reinterpret_cast<CFArrayRef*>(data);
  // For two presets this gives "2 presets: " and then each number with its quoted name, joined by
  // ", ".
  std::string text = std::to_string(CFArrayGetCount(presets)) + " presets";
  for (CFIndex i = 0; i < CFArrayGetCount(presets); ++i) {
    const auto* preset = static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, i));
    text += (i ? ", " : ": ") + std::to_string(preset->presetNumber) + " " + Text(preset->presetName);
  }
  // Only the array is released; the presets' names are left to it.
  CFRelease(presets);
  return text;
}

std::string DescribePreset(unsigned char* data, uint32_t) {
  auto* preset = reinterpret_cast<AUPreset*>(data);
  // Unlike the entries of FactoryPresets, a single preset's name is handed to the reader, so it is
  // released.
  return std::to_string(preset->presetNumber) + " " + TextReleased(preset->presetName);
}

std::string DescribeString(unsigned char* data, uint32_t) {
  return TextReleased(*reinterpret_cast<CFStringRef*>(data));
}

std::string DescribeViewInfo(unsigned char* data, uint32_t) {
  auto* info = reinterpret_cast<AudioUnitCocoaViewInfo*>(data);
  // If the conversion fails, the path stays the empty text it starts as.
  char path[4096] = "";
  CFURLGetFileSystemRepresentation(info->mCocoaAUViewBundleLocation, true, reinterpret_cast<uint8_t*>(path),
                                   sizeof path);
  // Only the first view class is shown and released.
  std::string text = std::string("bundle ") + path + " class " + Text(info->mCocoaAUViewClass[0]);
  CFRelease(info->mCocoaAUViewBundleLocation);
  CFRelease(info->mCocoaAUViewClass[0]);
  return text;
}

std::string DescribeLayoutTag(unsigned char* data, uint32_t) {
  char text[32];
  // Only the first tag is read, whatever the size of the list.
  snprintf(text, sizeof text, "tag 0x%X", *reinterpret_cast<uint32_t*>(data));
  return text;
}

std::string DescribeStringFromValue(unsigned char* data, uint32_t) {
  // The record was filled in by PrepareStringFromValue before the read; only its out string is
  // new.
  return "parameter 0 at 0: " +
         TextReleased(reinterpret_cast<AudioUnitParameterStringFromValue*>(data)->outString);
}

std::string DescribeIDName(unsigned char* data, uint32_t) {
  return "parameter 0: " + TextReleased(reinterpret_cast<AudioUnitParameterIDName*>(data)->outName);
}

std::string DescribeClumpName(unsigned char* data, uint32_t) {
  return "clump 1: " + TextReleased(reinterpret_cast<AudioUnitParameterNameInfo*>(data)->outName);
}

std::string DescribeValueFromString(unsigned char* data, uint32_t) {
  // The out value is a float, which is widened to double for the %g format.
  return Format("parameter 0 from \"0\": %g",
                reinterpret_cast<AudioUnitParameterValueFromString*>(data)->outValue);
}

// ---- The properties the listing knows

// Where the listing asks a property.
enum class Asks {
  kGlobal,         // global scope, element 0
  kInput,          // input scope, element 0
  kOutput,         // output scope, element 0
  kBothBuses,      // input, then output, element 0
  kEveryScope,     // global, input and output, element 0
  kEachParameter,  // global, every automated parameter (with none, the first shows the refusal)
  kEachSelector,   // global, the procedures a host fetches
  kElementNames,   // every output, then inputs 0 and 1
};

// One property: its name, where the listing asks it, the request record a
// read of it carries (null: none) and its value as text (null: set by the
// host only).
struct PropertyRow {
  // Both matching in RowOf and the order of the listing go by this ID.
  AudioUnitPropertyID id;
  const char* name;
  Asks asks;
  // Runs on the zeroed buffer before the read, so the request record is the first thing in it.
  void (*prepare)(unsigned char* data);
  // Gets the bytes the read wrote and the count the read reported.
  std::string (*describe)(unsigned char* data, uint32_t size);
};

// In ID order, the order of the listing.
const PropertyRow kProperties[] = {
    {kAudioUnitProperty_ClassInfo, "ClassInfo", Asks::kGlobal, nullptr, DescribeClassInfo},
    {kAudioUnitProperty_MakeConnection, "MakeConnection", Asks::kInput, nullptr, nullptr},
    {kAudioUnitProperty_SampleRate, "SampleRate", Asks::kGlobal, nullptr, DescribeSampleRate},
    {kAudioUnitProperty_ParameterList, "ParameterList", Asks::kGlobal, nullptr, DescribeParameterList},
    {kAudioUnitProperty_ParameterInfo, "ParameterInfo", Asks::kEachParameter, nullptr, DescribeParameterInfo},
    {kAudioUnitProperty_FastDispatch, "FastDispatch", Asks::kEachSelector, nullptr, DescribeProcedure},
    {kAudioUnitProperty_StreamFormat, "StreamFormat", Asks::kBothBuses, nullptr, DescribeStreamFormat},
    {kAudioUnitProperty_ElementCount, "ElementCount", Asks::kEveryScope, nullptr, DescribeInteger},
    {kAudioUnitProperty_Latency, "Latency", Asks::kGlobal, nullptr, DescribeSeconds},
    {kAudioUnitProperty_SupportedNumChannels, "SupportedNumChannels", Asks::kGlobal, nullptr,
     DescribeChannelPairs},
    {kAudioUnitProperty_MaximumFramesPerSlice, "MaximumFramesPerSlice", Asks::kGlobal, nullptr,
     DescribeInteger},
    {kAudioUnitProperty_ParameterValueStrings, "ParameterValueStrings", Asks::kEachParameter, nullptr,
     DescribeTexts},
    {kAudioUnitProperty_GetUIComponentList, "GetUIComponentList", Asks::kGlobal, nullptr, DescribeComponent},
    {kAudioUnitProperty_AudioChannelLayout, "AudioChannelLayout", Asks::kGlobal, nullptr, nullptr},
    {kAudioUnitProperty_TailTime, "TailTime", Asks::kGlobal, nullptr, DescribeSeconds},
    {kAudioUnitProperty_BypassEffect, "BypassEffect", Asks::kGlobal, nullptr, DescribeInteger},
    {kAudioUnitProperty_LastRenderError, "LastRenderError", Asks::kGlobal, nullptr, DescribeInteger},
    {kAudioUnitProperty_SetRenderCallback, "SetRenderCallback", Asks::kInput, nullptr, nullptr},
    {kAudioUnitProperty_FactoryPresets, "FactoryPresets", Asks::kGlobal, nullptr, DescribePresets},
    {kAudioUnitProperty_HostCallbacks, "HostCallbacks", Asks::kGlobal, nullptr, nullptr},
    {kAudioUnitProperty_CurrentPreset, "CurrentPreset", Asks::kGlobal, nullptr, DescribePreset},
    {kAudioUnitProperty_ElementName, "ElementName", Asks::kElementNames, nullptr, DescribeString},
    {kAudioUnitProperty_CocoaUI, "CocoaUI", Asks::kGlobal, nullptr, DescribeViewInfo},
    {kAudioUnitProperty_SupportedChannelLayoutTags, "SupportedChannelLayoutTags", Asks::kOutput, nullptr,
     DescribeLayoutTag},
    {kAudioUnitProperty_ParameterStringFromValue, "ParameterStringFromValue", Asks::kGlobal,
     PrepareStringFromValue, DescribeStringFromValue},
    {kAudioUnitProperty_ParameterIDName, "ParameterIDName", Asks::kGlobal, PrepareIDName, DescribeIDName},
    {kAudioUnitProperty_ParameterClumpName, "ParameterClumpName", Asks::kGlobal, PrepareClumpName,
     DescribeClumpName},
    {kAudioUnitProperty_PresentPreset, "PresentPreset", Asks::kGlobal, nullptr, DescribePreset},
    {kAudioUnitProperty_OfflineRender, "OfflineRender", Asks::kGlobal, nullptr, nullptr},
    {kAudioUnitProperty_ParameterValueFromString, "ParameterValueFromString", Asks::kGlobal,
     PrepareValueFromString, DescribeValueFromString},
    {kAudioUnitProperty_AUHostIdentifier, "AUHostIdentifier", Asks::kGlobal, nullptr, nullptr},
    {kMusicDeviceProperty_InstrumentCount, "InstrumentCount", Asks::kGlobal, nullptr, DescribeInteger},
};

// The row of a property; null for one the listing does not know.
const PropertyRow* RowOf(AudioUnitPropertyID id) {
  // A linear search; the first row with the ID wins.
  for (const PropertyRow& row : kProperties)
    if (row.id == id) return &row;
  return nullptr;
}

}  // namespace

// Prints one line per call. The info call's status is not checked, so a failed info shows size 0
// and read-only next to the read's own status.
bool HostUnit::PrintProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                             std::string* error) {
  const PropertyRow* row = RowOf(id);
  const char* name = row ? row->name : "unknown";
  uint32_t size = 0;
  Boolean writable = false;
  AudioUnitGetPropertyInfo(m_unit, id, scope, element, &size, &writable);
  // Aligned so that the doubles and records cast onto it line up, and zeroed so fields the read
  // leaves alone stay zero.
  alignas(16) unsigned char data[1024] = {};
  if (row && row->prepare) row->prepare(data);
  // Goes in as the buffer's capacity and comes back as the count of bytes written, which the
  // describe function then receives.
  uint32_t room = sizeof data;
  const OSStatus status = AudioUnitGetProperty(m_unit, id, scope, element, data, &room);
  fprintf(m_out, "property %u %s %s %u: size %u, %s, status %d", id, name, ScopeName(scope), element, size,
          writable ? "writable" : "read-only", status);
  // A status name is added only when the read failed and StatusName returns text.
  if (*StatusName(status) && status != noErr) fprintf(m_out, " (%s)", StatusName(status));
  if (status == noErr) {
    // A row without a describe function, or a property not in the table, prints "set by the host
    // only".
    fprintf(m_out, ": %s", row && row->describe ? row->describe(data, room).c_str() : "set by the host only");
  }
  fprintf(m_out, "\n");
  // The refusal is stored only when the caller passes a place for it; PrintProperties passes null,
  // so there failures are only printed.
  if (status != noErr && error) *error = Refusal(std::string("reading property ") + name, status);
  return status == noErr;
}

void HostUnit::PrintProperties() {
  // The output count is needed by kElementNames. If the read fails, outputs stays 0 and no output
  // names are asked.
  uint32_t size = 4, outputs = 0;
  AudioUnitGetProperty(m_unit, kAudioUnitProperty_ElementCount, kAudioUnitScope_Output, 0, &outputs, &size);
  size = 0;
  AudioUnitGetPropertyInfo(m_unit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, &size,
                           nullptr);
  // Four bytes per ID, so size 12 gives count 3, and kEachParameter then asks elements 0, 1 and 2.
  const uint32_t count = size / 4;
  for (const PropertyRow& row : kProperties) {
    const AudioUnitPropertyID id = row.id;
    switch (row.asks) {
      case Asks::kGlobal:
        PrintProperty(id, kAudioUnitScope_Global, 0, nullptr);
        break;
      case Asks::kInput:
        PrintProperty(id, kAudioUnitScope_Input, 0, nullptr);
        break;
      case Asks::kOutput:
        PrintProperty(id, kAudioUnitScope_Output, 0, nullptr);
        break;
      case Asks::kBothBuses:
        PrintProperty(id, kAudioUnitScope_Input, 0, nullptr);
        PrintProperty(id, kAudioUnitScope_Output, 0, nullptr);
        break;
      case Asks::kEveryScope:
        // Global, input and output, in that order, as the kEveryScope comment lists them.
        for (AudioUnitScope scope : {0u, 1u, 2u}) PrintProperty(id, scope, 0, nullptr);
        break;
      case Asks::kEachParameter:
        // With count 0, element 0 is still asked once, so the refusal is shown.
        for (uint32_t p = 0; p < (count ? count : 1); ++p)
          PrintProperty(id, kAudioUnitScope_Global, p, nullptr);
        break;
      case Asks::kEachSelector:
        // The same three selectors are asked, whatever the unit.
        for (AudioUnitElement selector : {6u, 7u, 14u})
          PrintProperty(id, kAudioUnitScope_Global, selector, nullptr);
        break;
      case Asks::kElementNames:
        // Input elements 0 and 1 are asked whatever the unit's input count is.
        for (uint32_t e = 0; e < outputs; ++e) PrintProperty(id, kAudioUnitScope_Output, e, nullptr);
        PrintProperty(id, kAudioUnitScope_Input, 0, nullptr);
        PrintProperty(id, kAudioUnitScope_Input, 1, nullptr);
        break;
    }
  }
}
