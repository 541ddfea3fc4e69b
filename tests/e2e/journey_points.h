// Where the journeys look and click, in one place: the editor's parameters
// by the product's own names (src/EditorParams.h, taken whole), the header's
// display lines and the controllers the journeys look for, and the points
// of the window (at scale 1.0, the design's 1500 x 667) that they click, by
// what stands there.
//
// Contents:
//   PARAMETERS    src/EditorParams.h; the header's three lines by their use
//   CONTROLLERS   the Varno chart's controllers of the parameters looked at
//   POINTS        the header's keys and fields, the welcome note, the sound
//                 page's knobs and lights, the overlays' keys, the
//                 librarian's menus, switches, slots and list geometry, the
//                 file dialog's name field and confirm key
#pragma once

#include <string>

#include "src/EditorParams.h"

namespace e2e {

// ==== PARAMETERS ==============================================================

// The status, value and CC lines of the header, as the host reads them.
constexpr int kStatusLine = kControlDisplayName, kValueLine = kControlDisplayValue,
              kCCLine = kControlDisplayCC;

// ==== CONTROLLERS =============================================================

constexpr int kModWheelController = 1, kResonanceController = 71, kCutoffController = 74;

// ==== POINTS ==================================================================

// A point of the window; Text() is "X Y" as the host's commands take it.
struct Point {
  int x, y;
  std::string Text() const { return std::to_string(x) + " " + std::to_string(y); }
};

// The header.
constexpr Point kLibrarianKey{31, 66};
constexpr Point kMidiFiltersKey{339, 43};  // opens the MIDI filter settings
constexpr Point kMidiInField{468, 23}, kMidiOutField{468, 63};
constexpr Point kGlobalsKey{1107, 43};
constexpr Point kRequestKey{1356, 16}, kSendKey{1356, 42}, kRandomiseKey{1356, 68};
// A point of the header where nothing stands: a click there is an action
// of the musician's that does nothing.
constexpr Point kHeaderGap{250, 84};
// The same LIBRARIAN and GLOBALS keys where the journeys with real input
// through the X server click them.
constexpr Point kLibrarianKeyByHand{36, 66}, kGlobalsKeyByHand{1106, 42};

// The welcome note of a freshly installed editor, over the middle of the
// window (470,203)-(1030,463), and its GOT IT key.
constexpr Point kWelcomeGotIt{958, 433};

// The sound page.
constexpr Point kOsc1TriangleLight{84, 276};
constexpr Point kArpLatchLight{84, 420};
constexpr Point kCutoffKnob{988, 152};      // kFilterCutoff, controller 74
constexpr Point kResonanceKnob{1098, 152};  // kFilterResonance, controller 71
constexpr Point kPortamentoKnob{892, 404};  // kPortamento

// The processing overlay's CANCEL ("Cancel Data Request"), at one place on
// every page.
constexpr Point kCancelKey{992, 352};

// The MIDI filter settings.
constexpr Point kHostProgramChangesSwitch{801, 226};  // kMIDIFilterDAWPCPassThrough
constexpr Point kMidiFiltersClose{954, 110};

// The global settings panel.
constexpr Point kLocalControlKey{1392, 414};
constexpr Point kGlobalsClose{1460, 112};

// The librarian page: the main menu, the edited and source banks' menus,
// and the slot list at (16,96) of rows 116 x 16 from x 2, in sub-columns of
// 16 rows, 124 apart; the upper (edited) column starts 25 pixels down,
// under its heading, the lower (source) one 303 down.
constexpr Point kLibrarianMainMenu{1160, 107};
constexpr Point kEditedBankMenu{1160, 143}, kSourceBankMenu{1160, 183};
constexpr Point kFirstEditedSlot{76, 129};
constexpr Point kFindCategoryMenu{1130, 424};  // FIND > CATEGORY: the source list's category banks
constexpr Point kCategoriesSwitch{1378, 183};  // kCategorySelection
constexpr Point kSearchSwitch{1270, 464};      // kPatchSearch
constexpr Point kSearchField{1140, 464};
constexpr Point kDiscardEditKey{1066, 250};
constexpr Point kLibraryModeSwitch{1340, 143};  // kControlLibrary
// The header's BANK field: in library mode its menu chooses the edited bank.
constexpr Point kProgramBankField{198, 23};

// The editor's open and save dialogs (X windows of their own), at their
// window's coordinates: the name field and the confirm key.
constexpr Point kFileDialogNameField{300, 339}, kFileDialogConfirm{545, 398};

namespace librarian {
constexpr int kMainTab = ::kMainTab;  // value 1: the librarian page
constexpr int kMainMenuX = kLibrarianMainMenu.x, kMainMenuY = kLibrarianMainMenu.y;
constexpr int kUpperBankMenuX = kEditedBankMenu.x, kUpperBankMenuY = kEditedBankMenu.y;
constexpr int kListX = 18, kListY = 96;
constexpr int kRowWidth = 116, kRowHeight = 16, kColumnGap = 8, kSubColumnRows = 16;

// "X Y" of the middle of a row of the upper (0) or lower (1) column.
inline std::string RowCentre(int column, int row) {
  const int top = kListY + (column == 0 ? 25 : 303);
  const int x = kListX + (row / kSubColumnRows) * (kRowWidth + kColumnGap) + kRowWidth / 2;
  const int y = top + (row % kSubColumnRows) * kRowHeight + kRowHeight / 2;
  return std::to_string(x) + " " + std::to_string(y);
}
}  // namespace librarian

}  // namespace e2e
