// The entries a plug-in bundle exports, forwarding to the Audio Unit binding:
// the component entry, the view component entry, the view factory's one
// call, found by the host under the factory class's name, the count of
// JACK clients left open and the end of the JACK thread. Every plug-in
// module compiles this file itself (vivivi_au_bundle adds it), since symbols
// of the static libraries stay hidden in a bundle; the plug-in supplies
// MakePlug (C linkage, IModuleAU.h).
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "KIT/IModule/IModuleAU.h"
#include "KIT/IModule/IModuleAU_ViewFactory.h"
#include "KIT/IModule/JackClients.h"

extern "C" __attribute__((visibility("default"))) ComponentResult VivivI_Entry(ComponentParameters* params,
                                                                               void* storage) {
  return IModuleAU::IModuleAUEntry(params, storage);
}

extern "C" __attribute__((visibility("default"))) ComponentResult VivivI_ViewEntry(
    ComponentParameters* params, void* storage) {
  return IModuleAU::IModuleAUCarbonViewEntry(params, storage);
}

extern "C" __attribute__((visibility("default"))) void* VivivI_View_uiViewForAudioUnit(AudioUnit unit,
                                                                                       float width,
                                                                                       float height) {
  VivivI_View factory;
  return factory.uiViewForAudioUnit(unit, width, height);
}

// The module's JACK clients open now (JackClients.h): their number, and
// their names, one a line, in names (cut short to size bytes). A host asks
// once it let every unit go: none may be open when the process ends.
extern "C" __attribute__((visibility("default"))) int KIT_OpenJackClients(char* names, int size) {
  const std::vector<std::string> open = OpenJackClientNames();
  std::string lines;
  for (const std::string& name : open) lines += name + "\n";
  if (names && size > 0) snprintf(names, static_cast<size_t>(size), "%s", lines.c_str());
  return static_cast<int>(open.size());
}

// The end of the module's JACK thread (JackClients.h), waited for up to
// milliseconds: 1 when no thread of the module's JACK code runs any more, 0
// while a client is open or a call runs on inside libjack. A host asks
// once none is open, before the process ends.
extern "C" __attribute__((visibility("default"))) int KIT_EndJackCalls(int milliseconds) {
  return EndJackCalls(std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds)) ? 1 : 0;
}
