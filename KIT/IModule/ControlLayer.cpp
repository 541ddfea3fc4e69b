/*
 * Implements the recursive walks of ControlLayer and the three list walks that the GUI's own
 * control list shares with every layer. Showing and graying go down the tree, but only to the
 * sub-layer matching zoneId when un-hiding or un-graying. Hide and isDirty talk to each other
 * through mAreaLeft: Hide sets it when a visible layer disappears, and the next isDirty reports
 * the vacated area once. Draw, isHit and getControlFromParam share one order: Draw goes front to
 * back, own controls then sub-layers, so the hit tests walk the same lists in reverse.
 */
#include "KIT/IModule/ControlLayer.h"

#include <utility>

#include "KIT/IModule/IControl.h"
#include "KIT/IModule/IGraphics.h"

ControlLayer::ControlLayer(int id_, std::string name_) : id(id_), name(std::move(name_)) {}

ControlLayer::~ControlLayer() {
  controls.Empty(true);
  subLayers.Empty(true);
}

// ---- Showing, hiding, graying ------------------------------------------------

void ControlLayer::Hide(bool hide) {
  // visible is tested before it is overwritten, so only a real visible-to-hidden change leaves an
  // area. Hiding an already hidden layer does not set the flag again.
  if (hide && visible) mAreaLeft = true;
  visible = !hide;
  // setControlsDirty uses SetDirty(false), which marks the controls without pushing any value to
  // the plug-in.
  setControlsDirty();
  for (int i = 0; i < controls.GetSize(); ++i) controls.Get(i)->Hide(hide);
  for (int i = 0; i < subLayers.GetSize(); ++i) {
    ControlLayer* sub = subLayers.Get(i);
    // Example: sub-layers 11 and 12 with zoneId 12. Hide(false) shows only 12, while 11 keeps
    // whatever state it had. Hide(true) hides both.
    if (hide)
      sub->Hide(true);
    else if (sub->id == zoneId)
      sub->Hide(false);
  }
}

void ControlLayer::setControlsDirty() {
  for (int i = 0; i < controls.GetSize(); ++i) controls.Get(i)->SetDirty(false);
  for (int i = 0; i < subLayers.GetSize(); ++i) subLayers.Get(i)->setControlsDirty();
}

void ControlLayer::GrayOut(bool gray) {
  for (int i = 0; i < controls.GetSize(); ++i) controls.Get(i)->GrayOut(gray);
  for (int i = 0; i < subLayers.GetSize(); ++i) {
    ControlLayer* sub = subLayers.Get(i);
    if (gray)
      sub->GrayOut(true);
    else if (sub->id == zoneId)
      sub->GrayOut(false);
  }
}

void ControlLayer::GrayOutCustomZone(bool gray, int zone) {
  zoneId = zone;
  // zoneId is stored before the range check. So zone 5 grays nothing, yet a later GrayOut(false)
  // or Hide(false) would bring back a sub-layer with id 5.
  if (zone < 10 || zone > 252) return;
  for (int i = 0; i < subLayers.GetSize(); ++i)
    if (subLayers.Get(i)->id == zone) subLayers.Get(i)->GrayOut(gray);
}

void ControlLayer::GrayOutUserArp(bool, int zone, int limit) {
  zoneId = zone;
  // Every sub-layer is touched, not just those in range. Example with limit 210: sub-layers 205
  // and 253 are un-grayed, while 211 through 252 are grayed.
  if (zone < 200 || zone > 252) return;
  for (int i = 0; i < subLayers.GetSize(); ++i) {
    ControlLayer* sub = subLayers.Get(i);
    sub->GrayOut(limit < sub->id && sub->id <= 252);
  }
}

void ControlLayer::setIgnoreHiddenWhenUpdatingScreen(bool on) {
  ignoreHiddenWhenUpdatingScreen = on;
  for (int i = 0; i < subLayers.GetSize(); ++i) subLayers.Get(i)->setIgnoreHiddenWhenUpdatingScreen(on);
  // Only the first control's own flag changes; the other controls keep theirs. The if covers a
  // layer with no controls, where Get(0) gives null.
  if (IControl* first = controls.Get(0)) first->SetIgnoreHidden(on);
}

// ---- Values, dirty areas, drawing, hit tests ---------------------------------

void ControlLayer::SetParameterFromPlug(int paramIdx, double value, bool normalized) {
  // The walk starts at index 0: a layer has no background slot.
  SetControlsFromPlug(controls, 0, paramIdx, value);
  for (int i = 0; i < subLayers.GetSize(); ++i)
    subLayers.Get(i)->SetParameterFromPlug(paramIdx, value, normalized);
}

bool ControlLayer::isDirty(IRECT* r) {
  if (!visible && !ignoreHiddenWhenUpdatingScreen) {
    // exchange consumes the mark, so only the first isDirty after hiding reports the area. Later
    // calls on the hidden layer answer false.
    if (!mAreaLeft.exchange(false)) return false;
    addWholeArea(r);
    return true;
  }
  // Every sub-layer is asked even after one was dirty, because each one adds its own rectangles to
  // r. Stopping early would drop their areas.
  bool dirty = AddDirtyAreas(controls, 0, r);
  for (int i = 0; i < subLayers.GetSize(); ++i)
    if (subLayers.Get(i)->isDirty(r)) dirty = true;
  return dirty;
}

void ControlLayer::addWholeArea(IRECT* r) {
  for (int i = 0; i < controls.GetSize(); ++i) *r = r->Union(controls.Get(i)->GetRECT());
  for (int i = 0; i < subLayers.GetSize(); ++i) subLayers.Get(i)->addWholeArea(r);
}

void ControlLayer::Draw(IGraphics* graphics, IRECT* r) {
  // visible is read once, so every own control sees the same value even if another thread toggles
  // the layer mid-walk. Sub-layers are drawn regardless and check their own flag.
  const bool shown = visible;
  for (int i = 0; i < controls.GetSize(); ++i) PaintControl(graphics, controls.Get(i), *r, shown);
  for (int i = 0; i < subLayers.GetSize(); ++i) subLayers.Get(i)->Draw(graphics, r);
}

IControl* ControlLayer::isHit(int x, int y) {
  if (!visible) return nullptr;
  // Sub-layers are drawn after own controls and later entries after earlier ones. Walking
  // backwards therefore returns what lies on top.
  for (int i = subLayers.GetSize() - 1; i >= 0; --i)
    if (IControl* hit = subLayers.Get(i)->isHit(x, y)) return hit;
  for (int i = controls.GetSize() - 1; i >= 0; --i) {
    IControl* control = controls.Get(i);
    if (!control->IsHidden() && control->IsHit(x, y)) return control;
  }
  return nullptr;
}

IControl* ControlLayer::getControlFromParam(int paramIdx) {
  if (!visible) return nullptr;
  for (int i = subLayers.GetSize() - 1; i >= 0; --i)
    if (IControl* found = subLayers.Get(i)->getControlFromParam(paramIdx)) return found;
  for (int i = controls.GetSize() - 1; i >= 0; --i)
    if (controls.Get(i)->ParamIdx() == paramIdx) return controls.Get(i);
  return nullptr;
}

// ---- Walks shared with the GUI's control list --------------------------------

void SetControlsFromPlug(const KIT_PtrList<IControl>& controls, int first, int paramIdx, double value) {
  for (int i = first; i < controls.GetSize(); ++i) {
    IControl* control = controls.Get(i);
    if (control->ParamIdx() == paramIdx) control->SetValueFromPlug(value);
    // A control can be both bound to paramIdx and hold it as an aux parameter. It then takes the
    // value through both calls.
    const int aux = control->AuxParamIdx(paramIdx);
    if (aux >= 0) control->SetAuxParamValueFromPlug(aux, value);
  }
}

bool AddDirtyAreas(const KIT_PtrList<IControl>& controls, int first, IRECT* r) {
  bool dirty = false;
  for (int i = first; i < controls.GetSize(); ++i) {
    IControl* control = controls.Get(i);
    // A hidden control with its ignore-hidden flag still contributes its rectangle when dirty.
    if (control->IsHidden() && !control->GetIgnoreHidden()) continue;
    if (control->IsDirty()) {
      *r = r->Union(control->GetRECT());
      dirty = true;
    }
  }
  return dirty;
}

void PaintControl(IGraphics* graphics, IControl* control, const IRECT& area, bool shown) {
  // Controls that are not shown are cleaned without drawing. Otherwise their marks would keep the
  // area dirty frame after frame.
  if (!shown || control->IsHidden()) {
    control->SetClean();
    return;
  }
  const IRECT rect = control->GetRECT();
  if (area.Meets(rect)) control->Draw(graphics);
  // Example: a window of 800x600 and a control at (790,10,830,40) give onWindow (790,10,800,40).
  // An area of (780,0,800,50) holds that part, so the control is cleaned. A control wholly off the
  // window has an empty onWindow and is always cleaned.
  const IRECT onWindow = rect.Intersect(IRECT(0, 0, graphics->Width(), graphics->Height()));
  const bool whole = onWindow.Empty() || (area.L <= onWindow.L && area.T <= onWindow.T &&
                                          onWindow.R <= area.R && onWindow.B <= area.B);
  if (whole) control->SetClean();
}
