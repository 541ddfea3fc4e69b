// Mouse and key dispatch: which control receives each event, the mouse
// capture from a press to its release, and the host's gesture notices.
#include "KIT/IModule/ControlLayer.h"
#include "KIT/IModule/IControl.h"
#include "KIT/IModule/IGraphics.h"
#include "KIT/IModule/IModuleBase.h"

// Layers are searched first, topmost (last added) first, and a layer's hit wins without the hidden
// or grayed tests. The controls are then searched from last to first, so the one drawn on top
// wins.
IControl* IGraphics::HitTarget(int x, int y, bool mouseOver) {
  for (int i = mLayers.GetSize() - 1; i >= 0; --i)
    if (IControl* hit = mLayers.Get(i)->isHit(x, y)) return hit;
  for (int i = mControls.GetSize() - 1; i >= 0; --i) {
    IControl* control = mControls.Get(i);
    if (control->IsHidden()) continue;
    // A grayed control is skipped except in the mouse-over search, and then only when it asks for
    // mouse-over while grayed.
    if (control->IsGrayed() && !(mouseOver && control->GetMOWhenGrayed())) continue;
    if (control->IsHit(x, y)) return control;
  }
  return nullptr;
}

void IGraphics::OnMouseDown(int x, int y, IMouseMod* mod) {
  if (mUserInputWatch) mUserInputWatch();
  ApplyWaitingValues();
  // A press first releases any earlier capture, so a previous capture cannot outlive the new
  // press.
  ReleaseMouseCapture();
  IControl* target = HitTarget(x, y, false);
  if (!target) return;
  // The capture and press position are set before the control handles the press, so later drags
  // and the release go to this control.
  mMouseCapture = target;
  mMouseX = x;
  mMouseY = y;
  target->OnMouseDown(x, y, mod);
  const int paramIdx = target->ParamIdx();
  if (paramIdx < 0 || !mPlug) return;
  // The host hears of the gesture only after the control has handled the press, and only for
  // controls tied to a parameter.
  mPlug->BeginInformHostOfParamChange(paramIdx);
  // A menu the press opened let go of the mouse and took its release: the
  // gesture ended with the choice.
  if (mMouseCapture != target) mPlug->EndInformHostOfParamChange(paramIdx);
}

void IGraphics::OnMouseUp(int x, int y, IMouseMod* mod) {
  // The release goes to the capturing control even when the pointer has left it, and the gesture
  // ends for that control's parameter.
  IControl* target = mMouseCapture ? mMouseCapture : HitTarget(x, y, false);
  ReleaseMouseCapture();
  if (!target) return;
  target->OnMouseUp(x, y, mod);
  const int paramIdx = target->ParamIdx();
  if (paramIdx >= 0 && mPlug) mPlug->EndInformHostOfParamChange(paramIdx);
}

void IGraphics::OnMouseDrag(int x, int y, IMouseMod* mod) {
  if (!mMouseCapture) return;
  // Deltas are measured from the last recorded position. A press at (10, 20) dragged to (13, 18)
  // gives dX 3 and dY -2, and (13, 18) becomes the new base. A move of zero is dropped.
  const int dX = x - mMouseX, dY = y - mMouseY;
  if (dX == 0 && dY == 0) return;
  mMouseX = x;
  mMouseY = y;
  mMouseCapture->OnMouseDrag(x, y, dX, dY, mod);
}

// Returns true only when the second click was handled as a new press; no gesture is begun for it.
bool IGraphics::OnMouseDblClick(int x, int y, IMouseMod* mod) {
  if (mUserInputWatch) mUserInputWatch();
  ApplyWaitingValues();
  ReleaseMouseCapture();
  IControl* target = HitTarget(x, y, false);
  if (!target) return false;
  if (!target->GetDblAsSingleClick()) {
    target->OnMouseDblClick(x, y, mod);
    return false;
  }
  // The second click is a new press; the host heard of the first one's
  // gesture already.
  mMouseCapture = target;
  mMouseX = x;
  mMouseY = y;
  target->OnMouseDown(x, y, mod);
  return true;
}

void IGraphics::OnMouseWheel(int x, int y, IMouseMod* mod, int d) {
  if (mUserInputWatch) mUserInputWatch();
  ApplyWaitingValues();
  IControl* target = mMouseCapture ? mMouseCapture : HitTarget(x, y, false);
  if (target) target->OnMouseWheel(x, y, mod, d);
}

bool IGraphics::OnMouseOver(int x, int y, IMouseMod* mod) {
  if (!mHandleMouseOver) return false;
  IControl* target = mMouseCapture ? mMouseCapture : HitTarget(x, y, true);
  // Returns true even when nothing is under the pointer; the last hovered control is kept in that
  // case.
  if (!target) return true;
  mMouseX = x;
  mMouseY = y;
  target->OnMouseOver(x, y, mod);
  // The new target gets OnMouseOver before the old one gets OnMouseOut, and only when the target
  // has changed.
  if (mMouseOver && mMouseOver != target) mMouseOver->OnMouseOut();
  mMouseOver = target;
  return true;
}

void IGraphics::OnMouseOut() {
  // Every control is told, not just the last hovered one.
  for (int i = 0; i < mControls.GetSize(); ++i) mControls.Get(i)->OnMouseOut();
  mMouseOver = nullptr;
}

// The key goes to the capturing control, else to the control under the pointer, else to the key
// catcher; with none of these it returns false.
bool IGraphics::OnKeyDown(int x, int y, int key) {
  if (mUserInputWatch) mUserInputWatch();
  ApplyWaitingValues();
  if (mMouseCapture) return mMouseCapture->OnKeyDown(x, y, key);
  if (IControl* target = HitTarget(x, y, false)) return target->OnKeyDown(x, y, key);
  return mKeyCatcher ? mKeyCatcher->OnKeyDown(x, y, key) : false;
}

IControl* IGraphics::GetMouseControlIdx(int x, int y, bool mouseOver) {
  return mMouseCapture ? mMouseCapture : HitTarget(x, y, mouseOver);
}

// Also records the index so GetLastClickedParamForPTAutomation can return it once.
int IGraphics::GetParamIdxForPTAutomation(int x, int y) {
  IControl* control = GetMouseControlIdx(x, y, false);
  mLastClickedParam = control ? control->ParamIdx() : -1;
  return mLastClickedParam;
}

// Read-once: returns the recorded index and resets it to -1.
int IGraphics::GetLastClickedParamForPTAutomation() {
  const int last = mLastClickedParam;
  mLastClickedParam = -1;
  return last;
}
