// Properties: writes by property ID, the parameter info record, channel
// layout tags and stream formats. The reads are in IModuleAUPropertyReads.cpp.
#include <algorithm>
#include <cmath>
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

ComponentResult IModuleAU::GetParameterInfo(AudioUnitElement element, AudioUnitParameterInfo* info) {
  // The element is used as the parameter index without a range check here.
  IParam* param = GetParam(static_cast<int>(element));
  *info = AudioUnitParameterInfo{};
  // `CFNameRelease` tells the host to release `cfNameString` once it is done with it.
  info->flags = kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_HasCFNameString |
                kAudioUnitParameterFlag_CFNameRelease;
  if (param->GetCanAutomate()) info->flags |= kAudioUnitParameterFlag_IsWritable;
  if (param->GetIsMeta()) info->flags |= kAudioUnitParameterFlag_IsElementMeta;
  info->cfNameString = NewString(param->GetNameForHost());
  // The fixed-size name takes what fits; the full name is in cfNameString.
  snprintf(info->name, sizeof info->name, "%.*s", static_cast<int>(sizeof info->name) - 1,
           param->GetNameForHost());
  // Int and enum parameters are indexed and bool is boolean. Any other type is a custom unit named
  // by its host label, or generic when the label is null or empty.
  switch (param->Type()) {
    case IParam::kTypeInt:
    case IParam::kTypeEnum:
      info->unit = kAudioUnitParameterUnit_Indexed;
      break;
    case IParam::kTypeBool:
      info->unit = kAudioUnitParameterUnit_Boolean;
      break;
    default: {
      const char* label = param->GetLabelForHost();
      if (label && *label) {
        info->unit = kAudioUnitParameterUnit_CustomUnit;
        info->unitName = NewString(label);
      } else {
        info->unit = kAudioUnitParameterUnit_Generic;
      }
    }
  }
  double minValue = 0.0, maxValue = 1.0;
  param->GetBounds(&minValue, &maxValue);
  info->minValue = static_cast<AudioUnitParameterValue>(minValue);
  info->maxValue = static_cast<AudioUnitParameterValue>(maxValue);
  // The host's default is the parameter's current value, not a stored default.
  info->defaultValue = static_cast<AudioUnitParameterValue>(param->Value());
  const char* group = param->GetParamGroupForHost();
  if (group && *group) {
    int clump = 0;
    // The clump ID is the group's index plus one, so 0 can mean "not found". With groups "Env" and
    // "Filter", "Filter" gives clump 2.
    for (int i = NParamGroups() - 1; i >= 0 && !clump; --i)
      if (strcmp(GetParamGroupName(i), group) == 0) clump = i + 1;
    // An unknown group is added, and whatever `AddParamGroup` returns becomes the clump ID.
    if (!clump) clump = AddParamGroup(group);
    info->clumpID = static_cast<uint32_t>(clump);
    info->flags |= kAudioUnitParameterFlag_HasClump;
  }
  return noErr;
}

AudioChannelLayoutTag IModuleAU::GetTagForNumChannels(int nChannels) {
  if (nChannels == 1) return kAudioChannelLayoutTag_Mono;
  if (nChannels == 2) return kAudioChannelLayoutTag_Stereo;
  // Counts other than 1 and 2 have no fixed layout here.
  return kAudioChannelLayoutTag_Unknown;
}

int IModuleAU::GetChannelLayoutTags(AudioUnitScope scope, AudioUnitElement element,
                                    AudioChannelLayoutTag* tags) {
  if (scope != kAudioUnitScope_Output && scope != kAudioUnitScope_Input) return 0;
  // An element above INT32_MAX would turn negative when cast, so it is refused before the lookup.
  const BusChannels* bus = element <= INT32_MAX ? mOutBuses.Get(static_cast<int>(element)) : nullptr;
  if (!bus) return 0;
  if (tags) *tags = GetTagForNumChannels(bus->mNPlugChannels);
  return 1;
}

// ---- Writes ------------------------------------------------------------------------

namespace {
// The bytes a write of propID needs; 0 for properties this binding does not write.
uint32_t WriteSize(AudioUnitPropertyID propID) {
  // The minimum byte count of a write. The 0 returned for unlisted IDs makes `SetProperty` refuse
  // them before touching data.
  switch (propID) {
    case kAudioUnitProperty_ClassInfo:
      return sizeof(CFPropertyListRef);
    case kAudioUnitProperty_MakeConnection:
      return sizeof(AudioUnitConnection);
    case kAudioUnitProperty_SampleRate:
      return sizeof(double);
    case kAudioUnitProperty_StreamFormat:
      return sizeof(AudioStreamBasicDescription);
    case kAudioUnitProperty_MaximumFramesPerSlice:
    case kAudioUnitProperty_BypassEffect:
    case kAudioUnitProperty_OfflineRender:
      return sizeof(uint32_t);
    case kAudioUnitProperty_SetRenderCallback:
      return sizeof(AURenderCallbackStruct);
    case kAudioUnitProperty_HostCallbacks:
      return sizeof(HostCallbackInfo);
    case kAudioUnitProperty_CurrentPreset:
    case kAudioUnitProperty_PresentPreset:
      return sizeof(AUPreset);
    case kAudioUnitProperty_AUHostIdentifier:
      return sizeof(AUHostIdentifier);
    case kAudioUnitProperty_HostNotice:
    case kAudioUnitProperty_HostRestoredNotice:
      return sizeof(CFStringRef);
    default:
      return 0;
  }
}
}  // namespace

ComponentResult IModuleAU::SetProperty(AudioUnitPropertyID propID, AudioUnitScope scope,
                                       AudioUnitElement element, uint32_t dataSize, const void* data) {
  // Listeners hear of every write, including one refused below.
  InformListeners(propID, scope);
  const uint32_t needed = WriteSize(propID);
  if (needed == 0) return kAudioUnitErr_InvalidProperty;
  // Scope and bus checks that need no data come first, as for reading.
  if (propID == kAudioUnitProperty_MakeConnection && scope != kAudioUnitScope_Global &&
      scope != kAudioUnitScope_Input)
    return kAudioUnitErr_InvalidProperty;
  if (propID == kAudioUnitProperty_StreamFormat && !GetBus(scope, element))
    return kAudioUnitErr_InvalidProperty;
  // This check guarantees that `mInBusConnections.Get` in the `SetRenderCallback` case returns a
  // record.
  if (propID == kAudioUnitProperty_SetRenderCallback &&
      (scope != kAudioUnitScope_Input || element >= static_cast<uint32_t>(mInBusConnections.GetSize())))
    return kAudioUnitErr_InvalidProperty;
  if (propID == kAudioUnitProperty_HostCallbacks && scope != kAudioUnitScope_Global)
    return kAudioUnitErr_InvalidProperty;
  // Only now is data read, and only up to `needed` bytes.
  if (!data || dataSize < needed) return kAudioUnitErr_InvalidPropertyValue;

  switch (propID) {
    case kAudioUnitProperty_ClassInfo:
      // The data holds a property-list reference, not the dictionary bytes.
      return SetState(*static_cast<const CFPropertyListRef*>(data));
    case kAudioUnitProperty_MakeConnection:
      return MakeConnection(scope, static_cast<const AudioUnitConnection*>(data));
    case kAudioUnitProperty_SampleRate: {
      const double rate = *static_cast<const double*>(data);
      // The negated comparison also refuses NaN, and `isfinite` refuses infinity.
      if (!(rate > 0.0) || !std::isfinite(rate)) return kAudioUnitErr_InvalidPropertyValue;
      SetSampleRate(rate);
      Reset();
      return noErr;
    }
    case kAudioUnitProperty_StreamFormat:
      return SetStreamFormat(scope, element, static_cast<const AudioStreamBasicDescription*>(data));
    case kAudioUnitProperty_MaximumFramesPerSlice: {
      const uint32_t frames = *static_cast<const uint32_t*>(data);
      // Frames above kMaxBlockSize are refused before the cast to `int`. Zero fails inside
      // `SetBlockSizeChecked`, which needs 1 or more.
      if (frames > static_cast<uint32_t>(kMaxBlockSize) || !SetBlockSizeChecked(static_cast<int>(frames)))
        return kAudioUnitErr_InvalidPropertyValue;
      Reset();
      return noErr;
    }
    case kAudioUnitProperty_BypassEffect:
      // Any nonzero value bypasses, and `OnActivate` receives the opposite.
      SetBypassed(*static_cast<const uint32_t*>(data) != 0);
      OnActivate(!IsBypassed());
      Reset();
      return noErr;
    case kAudioUnitProperty_SetRenderCallback: {
      InputBusConnection* connection = mInBusConnections.Get(static_cast<int>(element));
      *connection = InputBusConnection();
      const auto* callback = static_cast<const AURenderCallbackStruct*>(data);
      if (callback->inputProc) connection->mUpstreamRenderCallback = *callback;
      AssessInputConnections();
      return noErr;
    }
    case kAudioUnitProperty_HostCallbacks:
      mHostCallbacks = *static_cast<const HostCallbackInfo*>(data);
      return noErr;
    case kAudioUnitProperty_CurrentPreset:
    case kAudioUnitProperty_PresentPreset:
      RestorePreset(static_cast<const AUPreset*>(data)->presetNumber);
      return noErr;
    case kAudioUnitProperty_OfflineRender:
      mOffline = *static_cast<const uint32_t*>(data) != 0;
      return noErr;
    case kAudioUnitProperty_AUHostIdentifier: {
      const auto* host = static_cast<const AUHostIdentifier*>(data);
      const std::string name = TextOf(host->hostName);
      const uint8_t minorAndFix = host->hostVersion.minorAndBugRev;
      const int32_t version =
          (int32_t{host->hostVersion.majorRev} << 16) + ((minorAndFix >> 4) << 8) + (minorAndFix & 0x0F);
      SetHost(name.c_str(), version);
      OnHostIdentified();
      return noErr;
    }
    case kAudioUnitProperty_HostNotice: {
      const std::string text = TextOf(*static_cast<const CFStringRef*>(data));
      // The first argument is the text before the first newline and the second the text after it.
      // With no newline, the second is empty. "Saved\nAll" gives "Saved" and "All".
      const size_t end = text.find('\n');
      OnHostNotice(text.substr(0, end), end == std::string::npos ? "" : text.substr(end + 1));
      return noErr;
    }
    case kAudioUnitProperty_HostRestoredNotice:
      OnHostRestored(TextOf(*static_cast<const CFStringRef*>(data)));
      return noErr;
    default:
      return kAudioUnitErr_InvalidProperty;
  }
}

// The scope goes unused here; `SetProperty` has already checked it.
ComponentResult IModuleAU::MakeConnection(AudioUnitScope, const AudioUnitConnection* connection) {
  // A bus number above INT32_MAX is refused before the cast turns it negative.
  InputBusConnection* record = connection->destInputNumber <= INT32_MAX
                                   ? mInBusConnections.Get(static_cast<int>(connection->destInputNumber))
                                   : nullptr;
  if (!record) return kAudioUnitErr_InvalidProperty;
  // A unit cannot pull its own output: rendering would never end.
  if (connection->sourceAudioUnit && connection->sourceAudioUnit == mCI) return kAudioUnitErr_InvalidProperty;
  *record = InputBusConnection();
  ComponentResult status = noErr;
  if (AudioUnit source = connection->sourceAudioUnit) {
    AudioStreamBasicDescription format{};
    uint32_t size = sizeof format;
    // Asks the source for the format of the output bus named in the connection.
    status = AudioUnitGetProperty(source, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output,
                                  connection->sourceOutputNumber, &format, &size);
    // Goes through `SetProperty`, so listeners hear a stream-format write and `SetStreamFormat`
    // validates the input bus as it would for a host write.
    if (status == noErr)
      status = SetProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input,
                           connection->destInputNumber, sizeof format, &format);
    // Whether the source query or our own check failed, the host sees `InvalidProperty`.
    if (status != noErr) {
      status = kAudioUnitErr_InvalidProperty;
    } else {
      record->mUpstreamUnit = source;
      record->mUpstreamBusIdx = static_cast<int>(connection->sourceOutputNumber);
      AudioUnitRenderProc proc = nullptr;
      size = sizeof proc;
      // When the source offers its render procedure by fast dispatch, the procedure and the
      // source's instance storage are kept for direct calls. Otherwise only the unit and bus are
      // recorded.
      if (AudioUnitGetProperty(source, kAudioUnitProperty_FastDispatch, kAudioUnitScope_Global,
                               kAudioUnitRenderSelect, &proc, &size) == noErr &&
          proc) {
        record->mUpstreamRenderProc = proc;
        record->mUpstreamObj = GetComponentInstanceStorage(source);
      }
    }
  }
  // Runs on failure too, since the bus was cleared above.
  AssessInputConnections();
  return status;
}

ComponentResult IModuleAU::SetStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                           const AudioStreamBasicDescription* format) {
  // Both callers reach here only after `GetBus` has returned a bus for this scope and element.
  BusChannels* bus = GetBus(scope, element);
  // Counts above INT16_MAX become -1, which fails the positive-count test below.
  const int channels =
      format->mChannelsPerFrame <= INT16_MAX ? static_cast<int>(format->mChannelsPerFrame) : -1;
  // Zeroed first, so a refused format leaves the bus with no host channels.
  bus->mNHostChannels = 0;
  const bool accepted = channels > 0 && CheckLegalIO(scope, static_cast<int>(element), channels) &&
                        format->mFormatID == kAudioFormatLinearPCM &&
                        (format->mFormatFlags & (kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked)) != 0;
  if (accepted) {
    bus->mNHostChannels = channels;
    // A zero, negative or non-finite rate in the format keeps the current sample rate.
    if (format->mSampleRate > 0.0 && std::isfinite(format->mSampleRate)) SetSampleRate(format->mSampleRate);
  }
  AssessInputConnections();
  return accepted ? noErr : kAudioUnitErr_InvalidProperty;
}
