// The SEARCH field's place while the field is closed: a click there opens
// the field for typing, as the magnifier does, so that the keys typed next
// are the search. Draws nothing; does nothing while the magnifier is greyed
// out (the categories are listed, or a job runs).
#pragma once

#include "KIT/IModule/IControl.h"

class SearchFieldOpener : public IControl {
 public:
  // magnifier: the search key's control, not owned.
  SearchFieldOpener(IModuleBase* plug, IRECT rect, IControl* magnifier);
  void OnMouseDown(int x, int y, IMouseMod* mod) override;
  bool Draw(IGraphics* graphics) override;

 private:
  IControl* mMagnifier;
};
