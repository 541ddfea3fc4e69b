/*
 * Writes an action's three display lines, status first.
 */
#include "src/EditorServices.h"

#include "src/EditorParams.h"

EditorServices::~EditorServices() = default;

void EditorServices::showActionLines(const std::string& status, const std::string& value,
                                     const std::string& cc) {
  // Status goes first, since writing it empties the value and CC lines.
  setDisplayText(kControlDisplayName, status);
  setDisplayText(kControlDisplayValue, value);
  setDisplayText(kControlDisplayCC, cc);
}
