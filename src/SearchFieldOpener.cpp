#include "src/SearchFieldOpener.h"

#include "src/IPopupMenuControl.h"

SearchFieldOpener::SearchFieldOpener(IModuleBase* plug, IRECT rect, IControl* magnifier)
    : IControl(plug, rect, -1), mMagnifier(magnifier) {}

// The magnifier turned on as a click on it turns it on: the host is told,
// and the change opens the field.
void SearchFieldOpener::OnMouseDown(int, int, IMouseMod*) {
  if (!mMagnifier || mMagnifier->IsGrayed()) return;
  mMagnifier->SetValueFromUserInput(1.0);
}

bool SearchFieldOpener::Draw(IGraphics* graphics) { return DrawNothing(graphics, mRECT); }
