// The display factories: hand their arguments on to the display builders
// (src/ValueDisplays.h).
#include "KIT/IModule/IModuleBase.h"
#include "src/EditorParams.h"
#include "src/UIConfigManager.h"
#include "src/ValueDisplays.h"

// The name, instance and group arguments are ignored. The manager's own plug, gui, scale and log
// sink are passed on with the rest.
void UIConfigManager::createControlDisplay(std::string /*name*/, int paramIdx, int x, int y, int width,
                                           int height, int /*instance*/, ControlLayer* layer,
                                           std::string /*group*/, int displaySize) {
  buildControlDisplay(plug, gui, scale, paramIdx, x, y, width, height, layer, displaySize, logSink());
}

void UIConfigManager::createNameDisplay(std::string name, int paramIdx, int x, int y, int width, int height,
                                        int nameLength, int instance, ControlLayer* layer,
                                        std::string group) {
  // The group text is held in a named string so that the pointer from c_str() stays valid for the
  // whole call below.
  const std::string groupText = getParamGroup(instance, group);
  buildNameDisplay(plug, gui, scale, name, paramIdx, x, y, width, height, nameLength, layer,
                   groupText.c_str(), logSink());
}
