// What the field editor and the text view share: the platform's key codes
// of the editing keys, UTF-8 character boundaries, typed characters in
// UTF-8 and text widths in the drawing layer's default font
// (WindowTextEditing.cpp).
#pragma once

#include <cstddef>
#include <string>

#include "platform/window/WindowModel.h"

enum WmEditingKey {
  kWmKeyReturn = 36,
  kWmKeyTab = 48,
  kWmKeyBackspace = 51,
  kWmKeyEnter = 76,
  kWmKeyHome = 115,
  kWmKeyDelete = 117,
  kWmKeyEnd = 119,
  kWmKeyLeft = 123,
  kWmKeyRight = 124,
  kWmKeyDown = 125,
  kWmKeyUp = 126,
};

// The character boundary before (after) byte i of s; 0 (s.size()) at the
// ends. A CR LF line break counts as one character.
size_t WmPreviousBoundary(const std::string& s, size_t i);
size_t WmNextBoundary(const std::string& s, size_t i);
// The UTF-8 form of a typed character; empty for one that types nothing
// (controls, surrogates, values beyond Unicode).
std::string WmEncodeTyped(char32_t c);
// What typing event inserts: its characters in UTF-8, nothing with Control
// or Command held.
std::string WmTypedText(const WmKeyEvent& event);
// Backspace (backwards) or Delete: an empty selection of text grows to the
// character before or after it; false when there is none to erase.
bool WmSelectForErase(const std::string& text, size_t* start, size_t* length, bool backwards);
// Where Tab (Shift-Tab: backwards) goes from a field or a text of several
// lines: the next one of the window that takes typing, wrapping around;
// null when there is none other. WmGiveKeyboardTo starts typing there.
WmView* WmNextKeyView(WmView* from, bool backwards);
void WmGiveKeyboardTo(WmView* view);
// The width in pixels of one line of text, and the height of a line.
double WmTextWidth(const std::string& text);
double WmTextLineHeight();
// The width of the character of text at byte i: its text measured once for
// the process (a line's width is the sum of its characters').
double WmCharacterWidth(const std::string& text, size_t i);
// How many texts were measured so far (the work widths cost).
size_t WmTextMeasurements();
// The length of the line break at byte i of text (CR LF, LF or CR), 0 for
// none.
size_t WmLineBreakAt(const std::string& text, size_t i);
