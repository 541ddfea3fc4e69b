/*
 * Implements the GUI object. It owns its control list, where index 0 is the background, its
 * layers, the key catcher and the two draw bitmaps. Work from other threads never touches controls
 * directly. Parameter values go into one slot per parameter, control texts into a per-control
 * queue, and arbitrary tasks into a task list. ApplyWaitingValues drains all three on the GUI
 * thread at the start of IsDirty and Draw. A frame is IsDirty, which collects the area, then Draw,
 * which paints own controls in one of three ways, then the layers on top, then DrawScreen.
 * PrepDraw must have run for GetBits to return anything.
 */
#include "KIT/IModule/IGraphics.h"

#include "KIT/IModule/ControlLayer.h"
#include "KIT/IModule/IBitmapControls.h"
#include "KIT/IModule/IControl.h"
#include "KIT/IModule/IGraphicsCaches.h"
#include "KIT/IModule/IModuleBase.h"
#include "KIT/IModule/ITextControls.h"
#include "KIT/pix/pix-bitmap.h"
#include "KIT/pix/pix-sysbitmap.h"

// ==== LIFECYCLE AND THREADS =====================================================

IGraphics::IGraphics(IModuleBase* plug, int width, int height, int fps)
    : mPlug(plug),
      mWidth(width),
      mHeight(height),
      mFPS(fps < 1 ? 25 : fps),
      mGUIThread(std::this_thread::get_id()) {
  // A slot per parameter the plug-in has now: the plug-in creates its
  // parameters before its GUI.
  mNWaiting = plug ? plug->NParams() : 0;
  // Parameters the plug-in adds later get no slot. Their values are then applied only when set on
  // the GUI thread; from other threads they are dropped.
  if (mNWaiting > 0) mWaiting.reset(new PendingValue[static_cast<size_t>(mNWaiting)]);
}

IGraphics::~IGraphics() {
  // The key catcher is owned and deleted here. Own controls go before layers, then the draw
  // bitmaps.
  delete mKeyCatcher;
  mKeyCatcher = nullptr;
  mControls.Empty(true);
  mLayers.Empty(true);
  DeleteBitmaps();
  TheBitmapStorage().ForgetHolder(this);
}

void IGraphics::DeleteBitmaps() {
  delete mDrawBitmap;
  mDrawBitmap = nullptr;
  delete mTmpBitmap;
  mTmpBitmap = nullptr;
}

void IGraphics::PrepDraw() {
  DeleteBitmaps();
  mDrawBitmap = new PIX_SysBitmap(mWidth, mHeight);
  mTmpBitmap = new PIX_MemBitmap(0, 0, 4);
}

void IGraphics::Resize(int w, int h) {
  mWidth = w;
  mHeight = h;
  // The capture is dropped and the last mouse position reset to -1,-1 before the draw bitmaps are
  // rebuilt at the new size.
  ReleaseMouseCapture();
  PrepDraw();
  if (mPlug) mPlug->ResizeGraphics(w, h);
}

void IGraphics::ReleaseMouseCapture() {
  mMouseCapture = nullptr;
  mMouseX = mMouseY = -1;
}

// The thread that constructed the object counts as the GUI thread until SetGUIThread rebinds it to
// the calling thread.
void IGraphics::SetGUIThread() { mGUIThread.store(std::this_thread::get_id()); }

bool IGraphics::IsGUIThread() const { return mGUIThread.load() == std::this_thread::get_id(); }

void IGraphics::RunOnGUIThread(std::function<void()> task) {
  if (!task) return;
  if (IsGUIThread()) {
    // Work handed over earlier is older than this.
    RunWaitingTasks();
    task();
    return;
  }
  std::lock_guard<RankedMutex> lock(mTaskLock);
  mTasks.push_back(std::move(task));
  // The flag is raised after the push, under the lock, so RunWaitingTasks can test it without
  // locking.
  mAnyTask.store(true);
}

void IGraphics::RunWaitingTasks() {
  // The flag is cleared under the same lock as the swap. A task queued after the swap raises it
  // again, and the loop runs that task in the same call.
  while (mAnyTask.load()) {
    std::vector<std::function<void()>> tasks;
    {
      std::lock_guard<RankedMutex> lock(mTaskLock);
      tasks.swap(mTasks);
      mAnyTask.store(false);
    }
    // Run without the lock: a task may hand over further work.
    for (auto& task : tasks) task();
  }
}

void* IGraphics::GetBits() { return mDrawBitmap ? mDrawBitmap->getBits() : nullptr; }

// ==== PLATFORM OPERATIONS (a GUI without a window) ================================

void IGraphics::HostPath(KIT_String* path) {
  if (path) path->Set("");
}

void IGraphics::PluginPath(KIT_String* path) {
  if (path) path->Set("");
}

void IGraphics::DesktopPath(KIT_String* path) {
  if (path) path->Set("");
}

void IGraphics::PromptForFile(KIT_String* fileName, EFileAction, KIT_String*, const char*) {
  if (fileName) fileName->Set("");
}

// ==== ATTACHING =================================================================

int IGraphics::AttachControl(IControl* control) {
  mControls.Add(control);
  return mControls.GetSize() - 1;
}

int IGraphics::AttachLayer(ControlLayer* layer) {
  mLayers.Add(layer);
  return mLayers.GetSize() - 1;
}

void IGraphics::AttachBackground(int id, const char* name, double scale) {
  IBitmap bitmap = LoadIBitmap(id, name, scale, 1, false);
  // Inserting at index 0 makes this control the background. IsDirty skips index 0, and Draw paints
  // it first or as the full-redraw trigger. If both background calls are made, the earlier
  // background moves to index 1 and is treated as an ordinary control.
  mControls.Insert(0, new IBitmapControl(mPlug, 0, 0, -1, &bitmap, IChannelBlend::kBlendClobber));
}

void IGraphics::AttachPanelBackground(const IColor* color) {
  mControls.Insert(0, new IPanelControl(mPlug, IRECT(0, 0, mWidth, mHeight), color));
}

void IGraphics::AttachKeyCatcher(IControl* control) {
  // Attaching the same control again keeps it. Attaching a different one deletes the previous
  // catcher.
  if (mKeyCatcher != control) delete mKeyCatcher;
  mKeyCatcher = control;
}

// ==== VALUES ====================================================================

void IGraphics::SetParameterFromPlug(int paramIdx, double value, bool normalized) {
  // A plain value is converted through the parameter and also written into it, under the plug-in's
  // lock. Controls always receive the 0..1 position.
  if (!normalized) {
    IParam* param = mPlug ? mPlug->GetParam(paramIdx) : nullptr;
    if (!param) return;
    // The parameter is shared with the plug-in's other threads: its lock
    // (recursive, so callers already holding it pass) guards the change.
    KIT_MutexLock lock(mPlug->GetMutex());
    value = param->GetNormalized(value);
    param->SetNormalized(value);
  }
  if (IsGUIThread()) {
    // A value waiting from another thread is older than this one.
    if (paramIdx >= 0 && paramIdx < mNWaiting) mWaiting[paramIdx].waiting.store(false);
    FanOutParameter(paramIdx, value);
    return;
  }
  // From other threads only the last value per parameter survives. Values 0.2 then 0.7 before a
  // tick reach the controls only as 0.7. value is stored before waiting, and waiting before
  // mAnyWaiting.
  if (paramIdx < 0 || paramIdx >= mNWaiting) return;
  PendingValue& slot = mWaiting[paramIdx];
  slot.value.store(value);
  slot.waiting.store(true);
  mAnyWaiting.store(true);
}

void IGraphics::FanOutParameter(int paramIdx, double value) {
  SetControlsFromPlug(mControls, 0, paramIdx, value);
  // The value is already a 0..1 position here, hence true for every layer.
  for (int i = 0; i < mLayers.GetSize(); ++i) mLayers.Get(i)->SetParameterFromPlug(paramIdx, value, true);
}

void IGraphics::ApplyWaitingValues() {
  ApplyWaitingTexts();
  // The summary flag is cleared before the scan. A value arriving during the scan raises it again
  // for the next tick.
  if (mAnyWaiting.exchange(false)) {
    for (int i = 0; i < mNWaiting; ++i)
      if (mWaiting[i].waiting.exchange(false)) FanOutParameter(i, mWaiting[i].value.load());
  }
  RunWaitingTasks();
}

void IGraphics::SetControlTextFromPlug(ITextControl* control, const std::string& text) {
  if (!control) return;
  if (IsGUIThread()) {
    ApplyWaitingTexts();  // older texts first, so the newest stays
    control->SetTextFromPlug(text.c_str());
    return;
  }
  std::lock_guard<RankedMutex> hold(mWaitingTextsLock);
  // Only one text waits per control: a newer text replaces the older one in place.
  for (auto& waiting : mWaitingTexts)
    if (waiting.first == control) {
      waiting.second = text;
      return;
    }
  mWaitingTexts.emplace_back(control, text);
  mAnyTextWaiting.store(true);
}

void IGraphics::ApplyWaitingTexts() {
  if (!mAnyTextWaiting.exchange(false)) return;
  std::vector<std::pair<ITextControl*, std::string>> texts;
  {
    std::lock_guard<RankedMutex> hold(mWaitingTextsLock);
    texts.swap(mWaitingTexts);
  }
  // The texts are applied outside the lock, so the plug-in's threads are not held up by control
  // updates.
  for (const auto& waiting : texts) waiting.first->SetTextFromPlug(waiting.second.c_str());
}

void IGraphics::SetControlFromPlug(int controlIdx, double normalizedValue) {
  // controlIdx indexes only the GUI's own list; an index outside it does nothing.
  if (IControl* control = mControls.Get(controlIdx)) control->SetValueFromPlug(normalizedValue);
}

// Only the GUI's own list is searched, not the layers. SetValueFromUserInput pushes a changed
// value back to the plug-in.
void IGraphics::SetParameterFromGUI(int paramIdx, double normalizedValue) {
  for (int i = 0; i < mControls.GetSize(); ++i)
    if (mControls.Get(i)->ParamIdx() == paramIdx) mControls.Get(i)->SetValueFromUserInput(normalizedValue);
}

void IGraphics::HideControl(int paramIdx, bool hide) {
  // This and the next two walks reach only the GUI's own controls; controls inside layers are
  // untouched.
  for (int i = 0; i < mControls.GetSize(); ++i)
    if (mControls.Get(i)->ParamIdx() == paramIdx) mControls.Get(i)->Hide(hide);
}

void IGraphics::GrayOutControl(int paramIdx, bool gray) {
  for (int i = 0; i < mControls.GetSize(); ++i)
    if (mControls.Get(i)->ParamIdx() == paramIdx) mControls.Get(i)->GrayOut(gray);
}

void IGraphics::ClampControl(int paramIdx, double lo, double hi, bool normalized) {
  if (!normalized) {
    IParam* param = mPlug ? mPlug->GetParam(paramIdx) : nullptr;
    if (!param) return;
    // Each bound is converted to a position on its own.
    lo = param->GetNormalized(lo);
    hi = param->GetNormalized(hi);
  }
  for (int i = 0; i < mControls.GetSize(); ++i)
    if (mControls.Get(i)->ParamIdx() == paramIdx) mControls.Get(i)->Clamp(lo, hi);
}

void IGraphics::SetAllControlsDirty() {
  // SetDirty(false) marks each control for repaint without pushing its value.
  for (int i = 0; i < mControls.GetSize(); ++i) mControls.Get(i)->SetDirty(false);
}

void IGraphics::SetStrictDrawing(bool strict) {
  // Every own control is marked so that the next frame paints it under the new mode.
  mStrict = strict;
  SetAllControlsDirty();
}

void IGraphics::OnGUIIdle() {
  for (int i = 0; i < mControls.GetSize(); ++i) mControls.Get(i)->OnGUIIdle();
}

// ==== DIRTY AREA AND DRAWING ======================================================

bool IGraphics::IsDirty(IRECT* r) {
  // Waiting values are applied first, so changes from other threads show up as dirty marks in this
  // same frame.
  ApplyWaitingValues();
  // Control 0, the background, is not asked: it is painted with every area.
  bool dirty = AddDirtyAreas(mControls, 1, r);
  for (int i = 0; i < mLayers.GetSize(); ++i)
    if (mLayers.Get(i)->isDirty(r)) dirty = true;
  return dirty;
}

bool IGraphics::Draw(IRECT* r) {
  const int n = mControls.GetSize();
  // With nothing attached, no drawing happens and DrawScreen is not called.
  if (n == 0 && mLayers.GetSize() == 0) return true;
  ApplyWaitingValues();
  // Strict mode paints exactly the collected area r. Otherwise a dirty background redraws
  // everything over its rectangle, and failing that each dirty control is repainted with whatever
  // overlaps it.
  if (mStrict) {
    mDrawRECT = *r;
    // The background is drawn whole (its blit is clipped to the area) and
    // stays as it is; a GUI with layers but no controls has none.
    if (IControl* background = mControls.Get(0)) background->Draw(this);
    for (int i = 1; i < n; ++i) PaintControl(this, mControls.Get(i), *r, true);
  } else if (IControl* background = mControls.Get(0); background && background->IsDirty()) {
    mDrawRECT = background->GetRECT();
    for (int i = 0; i < n; ++i) {
      IControl* control = mControls.Get(i);
      // The background is drawn even if hidden; other hidden controls are skipped.
      if (i > 0 && control->IsHidden()) continue;
      control->Draw(this);
      control->SetClean();
    }
  } else {
    for (int i = 1; i < n; ++i) {
      IControl* dirty = mControls.Get(i);
      if (!dirty->IsDirty()) continue;
      mDrawRECT = dirty->GetRECT();
      // Controls are drawn in list order so what lies beneath comes first. Example: if control 2
      // is dirty and overlaps control 1, the background, then 1, then 2 are drawn. Only 2 is
      // cleaned, and 1 keeps its own mark.
      for (int j = 0; j < n; ++j) {
        IControl* control = mControls.Get(j);
        if (!control->IsHidden() && (j == i || mDrawRECT.Meets(control->GetRECT()))) control->Draw(this);
      }
      dirty->SetClean();
    }
  }
  // Layers draw over the own controls using mDrawRECT as it stands. That is r in strict mode;
  // otherwise it is the background's rectangle or the last dirty control's rectangle, and it stays
  // unchanged from an earlier frame when nothing was dirty.
  for (int i = 0; i < mLayers.GetSize(); ++i) mLayers.Get(i)->Draw(this, &mDrawRECT);
  return DrawScreen(&mDrawRECT);
}
