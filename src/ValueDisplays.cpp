/*
 * Builds the editor's text displays and name fields, and implements fields that shrink their text
 * to fit. Each builder checks its parameter through ParamToBind, makes a style from the GUI height
 * and scale, and creates the control on a scaled rectangle. It then places the control in a layer
 * or on the GUI and registers it in the parameter's ControlAction as kActionNone. At each draw,
 * FittedCaptionControl::Draw takes the virtual ShownText, stores it whole, and cuts it with the
 * virtual Fit into the area left after the right clearance and margins. Subclasses override Fit to
 * shrink the size or cut between words, or override ShownText and IsDirty to follow a value from
 * another source.
 */
#include "src/ValueDisplays.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "KIT/IModule/ControlLayer.h"
#include "KIT/IModule/IGraphics.h"
#include "KIT/IModule/IParam.h"
#include "KIT/IModule/ITextControls.h"
#include "KIT/IModule/Truncate.h"
#include "KIT/mutex.h"
#include "src/ControlAction.h"
#include "src/EditorParams.h"

namespace {

// Refuses what the builders cannot bind or place.
IParam* ParamToBind(IModuleBase* plug, IGraphics* gui, int paramIdx, ControlLayer* layer, const char* what,
                    const UIConfigLog& log) {
  // A null plug is refused in the same way as an unknown index.
  IParam* param = plug ? plug->GetParam(paramIdx) : nullptr;
  if (!param) {
    reportConfigProblem(log, std::string("CONFIG READER: ") + what + " for parameter " +
                                 std::to_string(paramIdx) + " NOT BUILT: no such parameter!");
    return nullptr;
  }
  // Either a layer or a GUI is enough, because Place uses the layer first. This check is what lets
  // Place rely on gui when layer is null.
  if (!layer && !gui) {
    reportConfigProblem(log, std::string("CONFIG READER: ") + what + " for parameter " +
                                 std::to_string(paramIdx) + " NOT BUILT: no layer and no GUI!");
    return nullptr;
  }
  return param;
}

void Place(IControl* control, ControlLayer* layer, IGraphics* gui) {
  if (layer)
    layer->controls.Add(control);
  else
    gui->AttachControl(control);
}

}  // namespace

int readableTextSize(int h, double scale) { return std::max(kLeastTextSize, TruncateToInt(h * scale)); }

IText displayTextStyle(int h, double scale, const IColor& colour) {
  IText style(readableTextSize(h, scale), &colour, kDisplayFont, IText::kStyleNormal, IText::kAlignCenter, 0,
              IText::kQualityClearType);
  // The vertical centring is set after construction; the constructor's arguments fix the
  // horizontal alignment only.
  style.mVAlign = IText::kVAlignMiddle;
  return style;
}

IText valueTextStyle(int h, double scale, const IColor& colour) {
  IText style = displayTextStyle(h, scale, colour);
  // Only the face changes. snprintf truncates a name too long for the font buffer and always ends
  // it with a terminator.
  std::snprintf(style.mFont, sizeof style.mFont, "%s", kValueFont);
  return style;
}

IRECT scaledDisplayRect(int x, int y, int w, int h, double scale) {
  // For example, x 10, y 5, w 33, h 11 at scale 1.5 gives l 15 and t 7, a scaled width of 49 and a
  // scaled height of 16. The rectangle is therefore (15, 7, 64, 23).
  const int l = TruncateToInt(x * scale), t = TruncateToInt(y * scale);
  // The sums are taken in double: an edge beyond the int range stops at its
  // end instead of overflowing.
  return IRECT(l, t, TruncateToInt(static_cast<double>(l) + TruncateToInt(w * scale)),
               TruncateToInt(static_cast<double>(t) + TruncateToInt(h * scale)));
}

IColor controlDisplayColour(int variant) { return variant == 2 ? kDisplayBlue : kDisplayGreen; }

ITextControl* buildControlDisplay(IModuleBase* plug, IGraphics* gui, double scale, int paramIdx, int x, int y,
                                  int w, int h, ControlLayer* layer, int variant, const UIConfigLog& log) {
  IParam* param = ParamToBind(plug, gui, paramIdx, layer, "Display", log);
  if (!param) return nullptr;
  const IText style = displayTextStyle(h, scale, controlDisplayColour(variant));
  // Long texts are drawn smaller or shortened between words, never drawn
  // over the display's neighbours.
  auto* display = new DisplayLineControl(plug, scaledDisplayRect(x, y, w, h, scale), -1, &style, false);
  // A click on a read-only display opens no text entry.
  display->SetPromptDisabled(true);
  Place(display, layer, gui);
  bindControlAction(param, display, kActionNone);
  return display;
}

ICaptionControl* buildNameDisplay(IModuleBase* plug, IGraphics* gui, double scale, const std::string& name,
                                  int paramIdx, int x, int y, int w, int h, int nameLength,
                                  ControlLayer* layer, const char* group, const UIConfigLog& log) {
  IParam* param = ParamToBind(plug, gui, paramIdx, layer, "Name field", log);
  if (!param) return nullptr;
  IText style = displayTextStyle(h, scale, kDisplayGreen);
  // The parameter is first made a single-entry enum and only then switched to text, so
  // SetDisplayText(0, ...) below has an entry 0 to write.
  param->InitEnum(name.c_str(), 0, 1, "", group ? group : "", -1, -1);
  param->InitText();
  // Any other parameter gets no first text and keeps the green style.
  switch (paramIdx) {
    case kPatchName:
      param->SetDisplayText(0, kInitPatchName);
      break;
    case kPatchSearchString:
      param->SetDisplayText(0, "search...");
      style.mColor = kDisplayLightGrey;
      break;
    case kPatchRename:
      param->SetDisplayText(0, "New Name");
      style.mColor = kDisplayLightGrey;
      break;
    default:
      break;
  }
  // The field a click opens looks like the display it covers: the display's
  // text colour on the dark of its well, not the system's black on white.
  style.mTextEntryFGColor = style.mColor;
  style.mTextEntryBGColor = kDisplayWell;
  // Unlike the read-only display, the name field is bound to the parameter itself, so its text
  // entry writes there.
  auto* field = new ICaptionControl(plug, scaledDisplayRect(x, y, w, h, scale), paramIdx, &style, true);
  field->SetPromptDisabled(false);
  // A negative length is treated as 0, which means no limit.
  field->SetTextEntryLength(nameLength > 0 ? nameLength : 0);
  // A slot's name is stored in capitals: it is typed so.
  field->SetTextEntryCapitals(paramIdx == kPatchRename);
  Place(field, layer, gui);
  bindControlAction(param, field, kActionNone);
  return field;
}

// ==== Fields that fit their text ===============================================

namespace {

constexpr const char* kEllipsis = "...";
constexpr int kFieldMargin = 4;  // pixels kept free on each side

}  // namespace

std::string fitTextToWidth(const std::string& text, int width,
                           const std::function<int(const std::string&)>& measure) {
  // An empty text, or one that already fits, comes back unchanged, and measure runs only once.
  if (text.empty() || measure(text) <= width) return text;
  // Fewer and fewer characters kept: two fifths of them from the start.
  for (size_t kept = text.size() - 1; kept > 0; --kept) {
    // With 10 characters, kept 9 gives head 3 and tail 6, so "abcdefghij" becomes "abc...efghij".
    // With kept 1, head is 0 and only the last character remains.
    const size_t head = kept * 2 / 5;
    const std::string candidate = text.substr(0, head) + kEllipsis + text.substr(text.size() - (kept - head));
    if (measure(candidate) <= width) return candidate;
  }
  return kEllipsis;
}

namespace {

// A separator ends a word; a dot only when it follows a word (the dot of
// ".local" begins one).
bool IsSeparator(const std::string& text, size_t i) {
  const char c = text[i];
  // The recursion makes only the first dot of a run count: in "a..b", the first dot ends "a." and
  // the second starts the next word. A dot at index 0 never counts.
  if (c == '.') return i > 0 && !IsSeparator(text, i - 1);
  return c == ' ' || c == '/' || c == '-' || c == '_' || c == ':';
}

// The text's words, each with the separators that follow it.
std::vector<std::string> WordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (size_t i = 0; i < text.size(); ++i) {
    word += text[i];
    // A word ends at the last separator of a run. For example, "my file-v2.txt" splits into "my ",
    // "file-", "v2." and "txt".
    if (IsSeparator(text, i) && (i + 1 == text.size() || !IsSeparator(text, i + 1))) {
      words.push_back(word);
      word.clear();
    }
  }
  // A last word with no separator after it is kept too.
  if (!word.empty()) words.push_back(word);
  return words;
}

std::string Joined(const std::vector<std::string>& words, size_t from, size_t to) {
  std::string joined;
  for (size_t i = from; i < to; ++i) joined += words[i];
  return joined;
}

}  // namespace

std::string fitWordsToWidth(const std::string& text, int width,
                            const std::function<int(const std::string&)>& measure) {
  if (text.empty() || measure(text) <= width) return text;
  const std::vector<std::string> words = WordsOf(text);
  const size_t n = words.size();
  // The first `head` words and the last `tail`, at least one word left out;
  // the most characters kept, then the longest end.
  std::string best;
  size_t bestKept = 0, bestTail = 0;
  // The head and tail never meet, so at least one word is always left out. A text of fewer than 3
  // words yields no candidate and falls back below. For "my file-v2.txt", the candidates include
  // "my ...txt" (6 characters kept), "my ...v2.txt" (9) and "my file-...txt" (11).
  for (size_t head = 1; head + 1 < n; ++head)
    for (size_t tail = 1; head + tail < n; ++tail) {
      const std::string start = Joined(words, 0, head), end = Joined(words, n - tail, n);
      const size_t kept = start.size() + end.size();
      // A candidate is measured only when it would beat the current best, so a cut that cannot win
      // costs no measure. When two cuts keep the same number of characters, the later-found one
      // replaces the earlier only when its end is strictly longer.
      if (kept < bestKept || (kept == bestKept && end.size() <= bestTail)) continue;
      const std::string candidate = start + kEllipsis + end;
      if (measure(candidate) > width) continue;
      best = candidate, bestKept = kept, bestTail = end.size();
    }
  // When no cut between words fits, the text is cut by characters instead.
  return best.empty() ? fitTextToWidth(text, width, measure) : best;
}

std::string FittedCaptionControl::ShownText() {
  // Without a bound parameter, the field shows its own text, and a null text is shown as empty.
  IParam* param = BoundParam();
  if (!param) {
    KIT_String text;
    GetTextCopy(&text);
    return text.Get() ? text.Get() : "";
  }
  char display[IParam::kDisplayBufferSize] = {};
  // The plug's mutex is held while the parameter's display text is read into the zeroed buffer.
  KIT_MutexLock lock(mPlug->GetMutex());
  param->GetDisplayForHost(display, true);
  return display;
}

int FittedCaptionControl::Measure(IGraphics* graphics, IText* style, const std::string& text) const {
  IRECT box = mRECT;
  // The measured width is what MeasureIText leaves in a copy of the control's rectangle; mRECT
  // itself is not changed.
  graphics->MeasureIText(style, const_cast<char*>(text.c_str()), &box);
  return box.W();
}

std::string FittedCaptionControl::Fit(IGraphics* graphics, const std::string& full, int width, IText* style) {
  return fitTextToWidth(full, width, [&](const std::string& text) { return Measure(graphics, style, text); });
}

bool FittedCaptionControl::Draw(IGraphics* graphics) {
  const std::string full = ShownText();
  {
    // The stored text is the full, uncut one. Whoever reads mStr under mTextLock sees the whole
    // text, not what was drawn.
    std::lock_guard<RankedMutex> hold(mTextLock);
    mStr.Set(full.c_str());
  }
  IText style = mText;
  IRECT area = mRECT;
  area.R -= mRightClear;
  // For example, a field 120 pixels wide with 16 pixels kept clear gives an area 104 wide, and the
  // text is fitted to 96 pixels.
  mDrawnText = full.empty() ? full : Fit(graphics, full, area.W() - 2 * kFieldMargin, &style);
  mDrawnSize = style.mSize;
  if (mDrawnText.empty()) return true;
  const bool drawn = graphics->DrawIText(&style, const_cast<char*>(mDrawnText.c_str()), &area, false);
  // The cached face is kept only when the size did not change. When Fit shrank the size, mText
  // keeps its own size, so the next draw starts again from the full size.
  if (style.mSize == mText.mSize) mText.mCached = style.mCached;  // found once, not at each draw
  return drawn;
}

std::string DisplayLineControl::Fit(IGraphics* graphics, const std::string& full, int width, IText* style) {
  const auto fits = [&] { return Measure(graphics, style, full) <= width; };
  // A size smaller each time, never below the least readable one.
  while (!fits() && style->mSize > kLeastTextSize) {
    --style->mSize;
    style->mCached = nullptr;  // the face at the new size
  }
  return fitWordsToWidth(full, width,
                         [&](const std::string& text) { return Measure(graphics, style, text); });
}

std::string BankNameField::Fit(IGraphics* graphics, const std::string& full, int width, IText* style) {
  return fitWordsToWidth(full, width,
                         [&](const std::string& text) { return Measure(graphics, style, text); });
}

bool FollowingField::IsDirty() {
  // The check calls the base ShownText, not this class's override, so checking leaves mShown as it
  // was at the last draw.
  return FittedCaptionControl::ShownText() != mShown || FittedCaptionControl::IsDirty();
}

// Each draw records the text it drew, and IsDirty compares against that record.
std::string FollowingField::ShownText() { return mShown = FittedCaptionControl::ShownText(); }

bool BankNumberField::IsDirty() { return LibraryBank() != mDrawnBank || FittedCaptionControl::IsDirty(); }

std::string BankNumberField::ShownText() {
  mDrawnBank = LibraryBank();
  if (mDrawnBank < 0) return FittedCaptionControl::ShownText();
  const int number = mDrawnBank + 1;
  // The bank number is padded to two characters: index 2 shows " 3", and index 9 shows "10".
  return (number < 10 ? " " : "") + std::to_string(number);
}
