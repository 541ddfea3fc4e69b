// The switch and button factories: the radio group, the plain and
// momentary switches, the buttons mapped to a control change, an MSB/LSB
// pair or a SysEx message per state, and the column of lights mapped to a
// control change.
#include <algorithm>

#include "KIT/IModule/ControlLayer.h"
#include "KIT/IModule/IBitmapControls.h"
#include "KIT/IModule/IGraphics.h"
#include "KIT/IModule/IModuleBase.h"
#include "KIT/IModule/IParam.h"
#include "src/ControlActionSysEx.h"
#include "src/EditorParams.h"
#include "src/ICustomRadioButtonsControl.h"
#include "src/UIConfigFactoryPath.h"
#include "src/UIConfigManager.h"

// Builds the radio group only when the parameter exists and has at least kMinButtons buttons. In
// each refused case a line is logged and the parameter is left uninitialised. Positions are
// scaled, but the rectangle takes the bitmap's own pixel sizes as they are.
void UIConfigManager::createRadioControl(std::string name, int paramIdx, int x, int y, std::string imageName,
                                         int buttons, int instance, ControlLayer* layer, std::string group) {
  IParam* param = factoryParam(plug, paramIdx);
  if (!param) return logMissingFactory("createRadioControl", name, paramIdx);
  if (buttons < ICustomRadioButtonsControl::kMinButtons) {
    log("CONFIG READER: radio \"" + name + "\" has " + std::to_string(buttons) +
        " buttons; at least 2 are needed, not built");
    return;
  }
  IBitmap bitmap = getImageByName(gui, imageName);
  // The parameter becomes an enum built from the button count, starting at 0 (the first button).
  param->InitEnum(name.c_str(), 0, buttons, "", getParamGroup(instance, group));
  param->SetIsMeta(true);
  const int left = scaleCoordinate(x), top = scaleCoordinate(y);
  // The clickable area is one frame of a two-frame strip. For example, an 80 x 20 bitmap with
  // horizontal frames gives a 40 x 20 rectangle at (left, top); a vertical strip is halved in
  // height instead.
  const IRECT rect = bitmap.mFramesAreHorizontal ? IRECT(left, top, left + bitmap.W / 2, top + bitmap.H)
                                                 : IRECT(left, top, left + bitmap.W, top + bitmap.H / 2);
  // The layout passed is the opposite of the frame direction: horizontal frames give kVertical,
  // and any other strip gives kHorizontal.
  IControl* control = new ICustomRadioButtonsControl(plug, rect, paramIdx, buttons, &bitmap,
                                                     bitmap.mFramesAreHorizontal ? kVertical : kHorizontal);
  // The control must be placed before it is bound: bindControlAction receives the control that is
  // already in its layer, or attached to the GUI when there is no layer.
  place(control, layer);
  bindControlAction(param, control, kActionNone);
}

// A latching button. A nonzero defaultValue (for example 5 or -1) starts it on. The name is used
// as given, with no per-instance label, and no controller is mapped.
void UIConfigManager::createBoolControl(std::string name, int paramIdx, int defaultValue, int x, int y,
                                        std::string imageName, int instance, ControlLayer* layer,
                                        std::string group) {
  IParam* param = factoryParam(plug, paramIdx);
  if (!param) return logMissingFactory("createBoolControl", name, paramIdx);
  IBitmap bitmap = getImageByName(gui, imageName);
  param->InitBool(name.c_str(), defaultValue != 0, "", getParamGroup(instance, group));
  IControl* control = new ISwitchControl(plug, scaleCoordinate(x), scaleCoordinate(y), paramIdx, &bitmap);
  place(control, layer);
  bindControlAction(param, control, kActionNone);
}

// The same as createBoolControl except for the control class, IContactControl instead of
// ISwitchControl.
void UIConfigManager::createSwitchControl(std::string name, int paramIdx, int defaultValue, int x, int y,
                                          std::string imageName, int instance, ControlLayer* layer,
                                          std::string group) {
  IParam* param = factoryParam(plug, paramIdx);
  if (!param) return logMissingFactory("createSwitchControl", name, paramIdx);
  IBitmap bitmap = getImageByName(gui, imageName);
  param->InitBool(name.c_str(), defaultValue != 0, "", getParamGroup(instance, group));
  IControl* control = new IContactControl(plug, scaleCoordinate(x), scaleCoordinate(y), paramIdx, &bitmap);
  place(control, layer);
  bindControlAction(param, control, kActionNone);
}

// This is the only switch factory that returns its control, so the caller can keep it. It returns
// nullptr when the parameter is missing. The default is always off, whatever the description asks.
IControl* UIConfigManager::createAutoOffSwitchControl(std::string name, int paramIdx, int x, int y,
                                                      std::string imageName, int instance,
                                                      ControlLayer* layer, std::string group) {
  IParam* param = factoryParam(plug, paramIdx);
  if (!param) {
    logMissingFactory("createAutoOffSwitchControl", name, paramIdx);
    return nullptr;
  }
  IBitmap bitmap = getImageByName(gui, imageName);
  param->InitBool(name.c_str(), false, "", getParamGroup(instance, group));
  IControl* control = new IContactControl(plug, scaleCoordinate(x), scaleCoordinate(y), paramIdx, &bitmap);
  place(control, layer);
  bindControlAction(param, control, kActionNone);
  return control;
}

// The link argument is ignored here, unlike the MSB/LSB and SysEx buttons, which pass theirs to
// applyLinkRule.
void UIConfigManager::createCCBoolControl(int cc, int channel, std::string name, int paramIdx, int x, int y,
                                          std::string image, double defaultValue, double offValue,
                                          double onValue, LinkInfo /*link*/, int instance,
                                          ControlLayer* layer, std::string group) {
  IParam* param = factoryParam(plug, paramIdx);
  if (!param) return logMissingFactory("createCCBoolControl", name, paramIdx);
  IBitmap bitmap = getImageByName(gui, image);
  const std::string label = instanceLabel(name, instance);
  // Any nonzero default, such as 0.5, starts the button on.
  param->InitBool(label.c_str(), defaultValue != 0.0, "", getParamGroup(instance, group));
  IControl* control = new ISwitchControl(plug, scaleCoordinate(x), scaleCoordinate(y), paramIdx, &bitmap);
  place(control, layer);
  ControlAction* action = bindControlAction(param, control, kActionCCSwitch);
  // The values sent for each state are truncated to whole numbers: 127.9 becomes 127, and -0.5
  // becomes 0.
  action->offValue = static_cast<int32_t>(offValue);
  action->onValue = static_cast<int32_t>(onValue);
  // No MSB/LSB pair is given, so only cc is mapped, under kMixerChannel.
  mapController(*this, action, control, cc, nullptr, channel, instance, layer, kMixerChannel);
}

void UIConfigManager::createCCRadioControl(int cc, int channel, std::string name, int paramIdx, int x, int y,
                                           int width, std::string image, int defaultValue, int minValue,
                                           int maxValue, int instance, ControlLayer* layer,
                                           std::string group) {
  IParam* param = factoryParam(plug, paramIdx);
  if (!param) return logMissingFactory("createCCRadioControl", name, paramIdx);
  IBitmap bitmap = getImageByName(gui, image);
  // The count is taken in long so that an extreme range cannot overflow int. For example, 0..3
  // gives 4 values.
  const long count = static_cast<long>(maxValue) - minValue + 1;
  // A column needs at least 3 values, frames stacked vertically, and exactly one frame per value.
  // For 0..3, the bitmap must hold N == 4 vertical frames; otherwise nothing is built and the
  // parameter stays uninitialised.
  if (count < 3 || bitmap.mFramesAreHorizontal || bitmap.N != count) {
    log("CONFIG READER: lights \"" + name + "\" need one frame of " + image + " per value " +
        std::to_string(minValue) + ".." + std::to_string(maxValue) + " (at least 3); not built");
    return;
  }
  const std::string label = instanceLabel(name, instance);
  param->InitInt(label.c_str(), defaultValue, minValue, maxValue, "", getParamGroup(instance, group));
  const int left = scaleCoordinate(x), top = scaleCoordinate(y);
  // The control is at least one frame wide, and wider when the scaled width asks for it. For
  // example, with a 20-pixel frame and a scaled width of 30, the right edge is left + 30; with a
  // scaled width of 10, it is left + 20.
  const int right = std::max(left + bitmap.FrameWidth(), left + scaleCoordinate(width));
  IControl* control =
      new ICustomRadioButtonsControl(plug, IRECT(left, top, right, top + bitmap.FrameHeight()), paramIdx,
                                     static_cast<int>(count), &bitmap, kVertical);
  place(control, layer);
  // The action is registered as kActionCC, not kActionCCSwitch, and no off/on values are set. The
  // parameter's integer value is what the column represents.
  ControlAction* action = bindControlAction(param, control, kActionCC);
  mapController(*this, action, control, cc, nullptr, channel, instance, layer, kMixerKeyed);
}

void UIConfigManager::createMsbLsbBoolControl(int cc, int msb, int lsb, int lsbControl, int channel,
                                              std::string name, int paramIdx, int x, int y, std::string image,
                                              double defaultValue, double offValue, double onValue,
                                              LinkInfo link, int instance, ControlLayer* layer,
                                              std::string group) {
  IParam* param = factoryParam(plug, paramIdx);
  if (!param) return logMissingFactory("createMsbLsbBoolControl", name, paramIdx);
  IBitmap bitmap = getImageByName(gui, image);
  const std::string label = instanceLabel(name, instance);
  param->InitBool(label.c_str(), defaultValue != 0.0, "", getParamGroup(instance, group));
  IControl* control = new ISwitchControl(plug, scaleCoordinate(x), scaleCoordinate(y), paramIdx, &bitmap);
  place(control, layer);
  ControlAction* action = bindControlAction(param, control, kActionMsbLsb);
  action->offValue = static_cast<int32_t>(offValue);
  action->onValue = static_cast<int32_t>(onValue);
  // The link rule is applied only after the action record exists, because it is handed that
  // record.
  applyLinkRule(plug, action, paramIdx, link, logSink());
  // The pair holds the msb, lsb and lsbControl arguments, and only its address is passed to
  // mapController.
  const MsbLsbPair pair{msb, lsb, lsbControl};
  mapController(*this, action, control, cc, &pair, channel, instance, layer, kSettingsChannel);
}

// msgZeroVal is ignored. Unlike the CC and MSB/LSB buttons, no off/on values are stored on the
// action; the messages are filed through fileSysExMessages instead of a controller mapping.
void UIConfigManager::createSysExBoolControl(std::string name, int paramIdx, int x, int y, std::string image,
                                             double defaultValue, int /*msgZeroVal*/, int sysexIndex,
                                             int changingByte, int instance, LinkInfo link,
                                             ControlLayer* layer, std::string group) {
  IParam* param = factoryParam(plug, paramIdx);
  if (!param) return logMissingFactory("createSysExBoolControl", name, paramIdx);
  IBitmap bitmap = getImageByName(gui, image);
  const std::string label = instanceLabel(name, instance);
  param->InitBool(label.c_str(), defaultValue != 0.0, "", getParamGroup(instance, group));
  IControl* control = new ISwitchControl(plug, scaleCoordinate(x), scaleCoordinate(y), paramIdx, &bitmap);
  place(control, layer);
  ControlAction* action = bindControlAction(param, control, kActionSysExSwitch);
  // As with the MSB/LSB button, the link rule is applied after binding and before the messages are
  // filed.
  applyLinkRule(plug, action, paramIdx, link, logSink());
  fileSysExMessages(*this, action, control, name, sysexIndex, changingByte, 2, 0, instance);
}
