/*
 * Attaches controls to the mapping record their parameter holds, creating the record when the
 * parameter has none, and frees every parameter's record of a store.
 */
#include "src/ControlAction.h"

#include "KIT/IModule/IParam.h"
#include "KIT/IModule/IParamStore.h"

ControlAction* bindControlAction(IParam* param, IControl* control, int32_t kind) {
  if (!param) return nullptr;
  ControlAction* action = param->GetControlAction();
  if (!action) {
    param->SetControlAction(makeControlAction(kind));
    // The owner was moved into the parameter, so the record's address is read back from it.
    action = param->GetControlAction();
  } else {
    action->kind = kind;
  }
  if (control) action->controls.push_back(control);
  return action;
}

ControlActionOwner makeControlAction(int32_t kind) {
  return ControlActionOwner(new ControlAction(kind),
                            ControlActionFree{[](ControlAction* action) { delete action; }});
}

void releaseControlActions(IParamStore* plug) {
  if (!plug) return;
  // Each parameter of the store, by index, is left holding a null owner.
  for (int i = 0; i < plug->NParams(); ++i) plug->GetParam(i)->SetControlAction(nullptr);
}
