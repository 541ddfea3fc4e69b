/*
 * Guards each text control's string with mTextLock so other threads can replace it while the GUI
 * draws. On every draw, the caption control rebuilds its text from the bound parameter before the
 * base draw shows it. It reads the parameter under the plug-in's mutex into a local string and
 * releases that mutex. Only then does it take the text lock.
 */
#include "KIT/IModule/ITextControls.h"

#include <cstring>

#include "KIT/IModule/IGraphics.h"

// ---- ITextControl ------------------------------------------------------------

ITextControl::ITextControl(IModuleBase* plug, IRECT rect, const IText* style, const char* text)
    : IControl(plug, rect) {
  SetText(style);
  if (text && *text) mStr.Set(text);
}

void ITextControl::SetTextFromPlug(const char* text) {
  if (!text) text = "";
  std::lock_guard<RankedMutex> hold(mTextLock);
  // Comparing first means a plug-in thread that re-sends unchanged text neither copies it nor
  // marks the control dirty.
  if (strcmp(mStr.Get(), text) == 0) return;
  SetDirty(false);
  mStr.Set(text);
}

void ITextControl::GetTextCopy(KIT_String* out) {
  if (!out) return;
  std::lock_guard<RankedMutex> hold(mTextLock);
  out->Set(mStr.Get());
}

bool ITextControl::TextEquals(const char* text) {
  std::lock_guard<RankedMutex> hold(mTextLock);
  return strcmp(mStr.Get(), text ? text : "") == 0;
}

bool ITextControl::Draw(IGraphics* graphics) {
  std::lock_guard<RankedMutex> hold(mTextLock);
  if (!*mStr.Get()) return true;
  // The lock stays held through DrawIText, so SetTextFromPlug cannot replace the string while it
  // is being drawn.
  return graphics->DrawIText(&mText, const_cast<char*>(mStr.Get()), &mRECT, false);
}

// ---- ICaptionControl ---------------------------------------------------------

ICaptionControl::ICaptionControl(IModuleBase* plug, IRECT rect, int paramIdx, const IText* style,
                                 bool showParamLabel)
    : ITextControl(plug, rect, style, ""), mShowParamLabel(showParamLabel) {
  // The base constructor takes no parameter index, so the binding is set here, after it runs.
  mParamIdx = paramIdx;
}

void ICaptionControl::OnMouseDown(int, int, IMouseMod* mod) {
  // A null modifier does nothing; only a left or right press opens the prompt.
  if (!mGrayed && mod && (mod->L || mod->R)) PromptUserInput();
}

void ICaptionControl::OnMouseDblClick(int, int, IMouseMod*) {
  if (!mGrayed) PromptUserInput();
}

bool ICaptionControl::Draw(IGraphics* graphics) {
  if (IParam* param = BoundParam()) {
    KIT_String caption;
    {
      KIT_MutexLock lock(mPlug->GetMutex());
      // Zero-initialized, so the buffer starts as an empty terminated string.
      char display[IParam::kDisplayBufferSize] = {};
      param->GetDisplayForHost(display, true);
      caption.Set(display);
      if (mShowParamLabel) {
        caption.Append(" ");
        caption.Append(param->GetLabelForHost());
      }
    }
    // The caption is built in a local first, so the plug-in's mutex is already released and the
    // two locks are never held together.
    std::lock_guard<RankedMutex> hold(mTextLock);
    mStr.Set(caption.Get());
  }
  return ITextControl::Draw(graphics);
}
