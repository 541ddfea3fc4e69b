/*
 * Builds the busy overlay and routes its mouse events. A press goes to the control that the
 * pass-through returns, which is remembered until the release; otherwise the press runs the
 * taken-click action.
 */
#include "src/ProgressIndicator.h"

#include "KIT/IModule/ControlLayer.h"
#include "KIT/IModule/IGraphics.h"

ProgressIndicator::ProgressIndicator(ControlLayer* layer, IModuleBase* plug, int x, int y, int w, int h,
                                     int paramIdx, IBitmap* bitmap, IRECT targetArea)
    : IBitmapOverlayControl(plug, x, y, paramIdx, bitmap, targetArea),
      mLayer(layer),
      mPicture(bitmap ? *bitmap : IBitmap()),
      mDrawRect(x, y, x + w, y + h) {
  // The whole picture's height over its frames, as one frame of a strip.
  const int frames = mPicture.N > 0 ? mPicture.N : 1;
  // N of zero or less counts as one frame. For example, a picture 40 pixels high with 4 frames
  // gives a rectangle 10 pixels high.
  mRECT = IRECT(x, y, x + mPicture.W, y + mPicture.H / frames);
  mTargetRECT = mRECT;
  if (mLayer) {
    mLayer->controls.Add(this);
    mLayer->setIgnoreHiddenWhenUpdatingScreen(true);
  } else {
    IGraphics::LogError("Progress indicator made without a layer");
  }
}

bool ProgressIndicator::Draw(IGraphics* graphics) {
  return graphics->DrawBitmap(&mPicture, &mDrawRect, 0, &mBlend);
}

void ProgressIndicator::OnMouseDown(int x, int y, IMouseMod* mod) {
  mPressed = mPassThrough ? mPassThrough(x, y) : nullptr;
  if (mPressed)
    mPressed->OnMouseDown(x, y, mod);
  else if (mTakenClick)
    mTakenClick();
}

void ProgressIndicator::OnMouseUp(int x, int y, IMouseMod* mod) {
  // The remembered control is cleared before its release runs, so a second release without a new
  // press reaches no control.
  IControl* pressed = mPressed;
  mPressed = nullptr;
  if (pressed) pressed->OnMouseUp(x, y, mod);
}

void ProgressIndicator::OnMouseDblClick(int x, int y, IMouseMod* mod) { OnMouseDown(x, y, mod); }
