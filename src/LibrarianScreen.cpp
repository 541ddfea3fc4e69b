/*
 * Passes the hide flag to the layer's own Hide, skipping a null layer.
 */
#include "src/LibrarianScreen.h"

#include "KIT/IModule/ControlLayer.h"

void LibrarianScreen::hideLayer(ControlLayer* layer, bool hide) {
  if (layer) layer->Hide(hide);
}
