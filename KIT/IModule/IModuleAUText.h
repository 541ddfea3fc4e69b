// Texts between the Audio Unit binding and the plug-in: UTF-8 texts made
// into new strings for the host, and the host's strings read back.
#pragma once

#include <cstring>
#include <string>

#include "platform/corefoundation/CoreFoundation.h"

namespace AUText {

// A new string the caller owns; a null text gives an empty string.
inline CFStringRef NewString(const char* text) {
  CFStringRef s = CFStringCreateWithCString(nullptr, text ? text : "", kCFStringEncodingUTF8);
  // A text that is not UTF-8 has no string form; an empty string stands in.
  return s ? s : CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
}

// The string as UTF-8; empty for a null string or one that cannot be read.
inline std::string TextOf(CFStringRef s) {
  if (!s) return std::string();
  const CFIndex room = CFStringGetMaximumSizeForEncoding(CFStringGetLength(s), kCFStringEncodingUTF8) + 1;
  if (room < 1) return std::string();
  std::string text(static_cast<size_t>(room), '\0');
  if (!CFStringGetCString(s, &text[0], room, kCFStringEncodingUTF8)) return std::string();
  text.resize(strlen(text.c_str()));
  return text;
}

}  // namespace AUText
