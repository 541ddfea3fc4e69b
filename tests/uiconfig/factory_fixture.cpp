/*
 * Test fixture that builds a real UIConfigManager over the shared test GUI and editor, for
 * exercising the control factories. SetUp serves a small SysEx list and an empty description, and
 * tests may serve other text before calling build. build reads those at a chosen scale, and the
 * helpers then add layers, fetch the newest control and compute where an image's single frame
 * lands at that scale. TearDown releases the control records before dropping the manager and the
 * base fixture.
 */
#include "tests/uiconfig/factory_fixture.h"

#include "KIT/IModule/IControl.h"
#include "KIT/IModule/IGraphics.h"

// Three entries, the middle one with an empty values list.
const char* const kFactorySysExList =
    "<sysexlist>"
    "<sysex><values><value>F0 3E 16 00 20 01 05 00 F7</value></values></sysex>"
    "<sysex><values/></sysex>"
    "<sysex><values><value>F0 3E 16 00 20 01 05 7E F7</value></values></sysex>"
    "</sysexlist>";

void FactoryTest::SetUp() {
  UIConfigTest::SetUp();
  gui->serveText("sysex.tea", kFactorySysExList);
  gui->serveText("uiconfig.tea", "<uiconfig/>");
}

void FactoryTest::TearDown() {
  // The records belong to the parameters; the controls to the GUI.
  releaseControlActions(editor.get());
  real.reset();
  UIConfigTest::TearDown();
}

void FactoryTest::build(double guiScale) {
  // The scale is kept so frameRect scales positions the same way the manager did.
  scale = guiScale;
  // Assigning a new manager destroys the previous one, so tests that loop over scales must release
  // the records before each build.
  real = std::make_unique<UIConfigManager>();
  real->readUIConfig(gui.get(), &inside(editor).librarianParts, inside(editor).patchLibrarian.get(), 0,
                     guiScale);
}

ControlLayer* FactoryTest::layer(const std::string& name) {
  // The id is one more than the current layer count, so successive layers are numbered 1, 2, 3,
  // and so on.
  auto* created = new ControlLayer(gui->NLayers() + 1, name);
  gui->AttachLayer(created);
  return created;
}

IControl* FactoryTest::lastControl(ControlLayer* inLayer) {
  // With a layer, the newest control in that layer is returned; otherwise the newest GUI control.
  // Either way the result is nullptr when empty.
  if (inLayer)
    return inLayer->controls.GetSize() ? inLayer->controls.Get(inLayer->controls.GetSize() - 1) : nullptr;
  return gui->NControls() ? gui->GetControl(gui->NControls() - 1) : nullptr;
}

IRECT FactoryTest::frameRect(const std::string& image, int x, int y) {
  const IBitmap bitmap = real->getImageByName(gui.get(), image);
  const int left = static_cast<int>(x * scale), top = static_cast<int>(y * scale);
  // Each coordinate is scaled and truncated, and one frame's size is added from the bitmap as
  // cached at the build scale. At scale 2, (10, 20) with a 60 x 40 frame gives (20, 40, 80, 80).
  return IRECT(left, top, left + bitmap.FrameWidth(), top + bitmap.FrameHeight());
}
