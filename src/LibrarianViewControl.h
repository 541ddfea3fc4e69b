// The librarian's two-column list of patch slots. The upper column shows the
// bank being edited (a file bank), the lower column the source bank (a file,
// category or search-result bank, as the editor's lower-list flags say); each
// column has one text row per slot showing the patch name, laid out in
// sub-columns of 16 rows.
//
// Each row shows its program number (01 to 99) before the patch name; a
// name longer than the room left is cut with an ellipsis. Past a search
// result's sounds the rows are no slots: labels there name the banks its
// sounds come from (FOUND SOUNDS' BANKS).
//
// A click selects a slot, a double click or an arrow key sends the selected
// slot's patch to the synthesizer, a right click opens the slot menu (upper
// column) or the copy menu (lower column), and dragging a lower row onto an
// upper row copies that patch into the edited bank: the drag takes the row
// the button went down on (or, pressed elsewhere, the first lower row the
// pointer reaches), and the upper row under the pointer is outlined while
// it lasts, its patch shown inside the outline as a selected row's. Copying feeds the source patch's messages
// back through the editor's SysEx receive path with a librarian request armed, so that the library stores
// them into the selected slot as if the synthesizer had sent them.
//
// Threads: the mouse, the keys, drawing and the slot operations run on the
// GUI thread. The selected rows, the active column and the current row are
// also written by the MIDI input thread (a program change) and the data
// thread (storing a bank), so they are atomics; a column reload asked for on
// another thread runs on the GUI thread (EditorServices::updatePatchLibrarianView).
//
// Contents: GEOMETRY, CONSTRUCTION, COLUMNS, SLOT OPERATIONS, MOUSE AND
// KEYS, FOUND SOUNDS' BANKS, STATE.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "src/CustomOverlayControl.h"

class ITextControl;
class PatchFile;
class PatchLibrarian;
class EditorUIServices;
struct LibrarianParts;

class LibrarianViewControl : public CustomOverlayControl {
 public:
  static constexpr int kRowCount = 100;  // rows per column
  static constexpr int kSubColumnRows = 16;

  // ==== GEOMETRY ==============================================================
  // The rectangle of row (0..99) of column (0 upper, 1 lower) for a list at
  // (x, y) at the GUI scale, on its stripe of the scaled list picture.
  // Outside those ranges: the all-zero rectangle, which holds no point.
  static IRECT rowRect(int x, int y, double scale, int column, int row);
  // The size of the names and of the program numbers at the scale; never
  // below kLeastTextSize, whose letters and digits stand 8 pixels high.
  static int rowTextSize(double scale);
  static int numberTextSize(double scale);

  // ==== CONSTRUCTION ==========================================================
  // Control and hit rectangle (x, y, x + bitmap width, y + one frame's
  // height); targetArea is kept as the overlay's target area only. Builds
  // the upper rows and loads the upper column, then the lower rows and the
  // lower column. The editor and the library are not owned.
  LibrarianViewControl(const LibrarianParts* parts, int x, int y, int paramIdx, IBitmap* bitmap,
                       IRECT targetArea, PatchLibrarian* library, double scale);
  // Deletes the rows.
  ~LibrarianViewControl() override;

  // ==== COLUMNS ===============================================================
  // Reload the upper column from the edited bank, or the lower column from
  // the lower list's bank; without that bank the texts stay as they were.
  // A bank shorter than the column shows empty rows. GUI thread.
  // A lower column that shows the edited bank is reloaded with the upper
  // one, so that it shows the edits as they are made. Both then show the
  // selected slot's category (showSelectedCategory).
  void patchSelectionUpperChanged();
  void patchSelectionLowerChanged();
  // SLOT CATEGORY names the category of the selected row of the upper
  // column, else of the lower one, in the bank of the active column.
  void showSelectedCategory();

  // ==== SLOT OPERATIONS (the slot and copy menus, GUI thread) ===================
  // (x, y) is the right click that opened the menu.
  // Shows the rename overlay over the selected upper slot when it holds a
  // sound, its field open for typing with the name (without its trailing
  // blanks) selected; an edited bank shorter than 99 patches is first
  // padded to 99.
  void renameSlot(int x, int y);
  // Remembers the lower row under (x, y) and the bank the lower column shows
  // now as the source of the next paste; no row there remembers nothing.
  // The lines say what was copied.
  void CopySlotData(int x, int y);
  // Copies the remembered patch of the remembered bank into the upper slot
  // under (x, y) and marks the edited bank unsaved. Nothing when nothing was
  // copied, when that bank is gone from the library, when the patch is
  // empty, or when (x, y) is on no slot of the edited bank.
  void PasteSlotData(int x, int y);

  // ==== MOUSE AND KEYS ========================================================
  // Right button: selection and its category shown, then the slot menu (an
  // upper row hit) or the copy menu. Left button: selection, rename closed; the point is kept as
  // where a drag begins (kCurrentPatch, the program PROG shows, changes
  // only when a slot is sent). Then the category of the clicked row is
  // shown.
  void OnMouseDown(int x, int y, IMouseMod* mod) override;
  // Ends a drag: over an upper row the dragged patch is copied there.
  void OnMouseUp(int x, int y, IMouseMod* mod) override;
  // With drag enabled, the marker follows the pointer. A drag starts from
  // the lower row the button went down on, else over the first lower row the
  // pointer reaches; that row becomes the one the next Paste takes.
  void OnMouseDrag(int x, int y, int dX, int dY, IMouseMod* mod) override;
  // With a MIDI output chosen: selects the row and sends its patch (the
  // lines say what went); without one the lines ask for it.
  void OnMouseDblClick(int x, int y, IMouseMod* mod) override;
  // Arrow keys (1 up, 2 down, 3 left, 4 right) move the chosen row of the
  // active column with wrap-around (with none chosen there, to its row 0)
  // and send its patch, said as a double click says it; any other key is
  // not used (false).
  bool OnKeyDown(int x, int y, int key) override;
  bool Draw(IGraphics* graphics) override;

  // The text rows (tests and drawing); row 0..99, else null.
  ITextControl* upperRow(int row) const;
  ITextControl* lowerRow(int row) const;

  // ==== FOUND SOUNDS' BANKS =====================================================
  // A search result names the bank of each run of its sounds that come from
  // one bank on a line of the source list that holds no sound: the run's
  // first and last program numbers joined by an en dash, then the bank
  // ("01-10 Mine.vrn"), its folder before its name where another bank of
  // the library has that name.
  struct LabelPlace {
    int line;         // 0..15, the line of rows it lies on
    int first, last;  // the sub-columns it spans, 0..6
    bool operator==(const LabelPlace& other) const {
      return line == other.line && first == other.first && last == other.last;
    }
  };
  // The places of count labels beside the first `sounds` rows of the list.
  // While the sub-columns that hold no sound have room for them: there,
  // sixteen labels to a column of labels, those sub-columns shared out
  // between the columns of labels. Else one label to each row after the
  // last sound, and fewer places than labels when those rows are fewer.
  static std::vector<LabelPlace> placeBankLabels(int sounds, int count);
  // A label's text in room pixels as measure measures it: the numbers
  // whole, then the bank: its folder (place, ending in "/") shortened in its
  // middle so that the name stays whole, else folder and name shortened
  // together in their middle.
  static std::string fitBankLabel(const std::string& numbers, const std::string& place,
                                  const std::string& name, int room,
                                  const std::function<int(const std::string&)>& measure);
  // The labels of the search result shown, whole (before they are fitted),
  // in order of their sounds; where the free rows are fewer than the banks,
  // the last names the rest together ("61-99 8 banks").
  std::vector<std::string> bankLabels() const;

  // ==== STATE =================================================================
  PatchLibrarian* library;
  std::array<ITextControl*, kRowCount> upperRows{};
  std::array<ITextControl*, kRowCount> lowerRows{};
  // Drag copy allowed: set the first time the editor shows the librarian page.
  std::atomic<bool> dragEnabled{false};
  IRECT dragMarker;       // drawn under the pointer while dragging
  bool dragging = false;  // a drag copy is in progress
  int dropRow = -1;       // the upper row under the pointer while dragging, -1 for none
  int rowWidth;           // the drag marker's size
  int rowHeight;
  int copyRow = -1;  // the lower row of the last Copy, which a paste copies; -1 for none
  EditorUIServices* editor;
  const LibrarianParts* parts;  // what the list works with (the editor's flags, layers and names)
  double scale;

 private:
  // The chosen rows of a list made without a library (never the editor's).
  std::atomic<int32_t> mUnboundUpper{0}, mUnboundLower{-1};

 public:
  // The chosen row of each column, -1 for none: the library's chosen slots
  // themselves (selectedUpperSlot, selectedLowerSlot), so that the row shown
  // chosen, whoever chose it (a click, a key, a drop, a program change, a
  // job), is the slot every slot action takes. The list chooses row 0 of the
  // upper column and none of the lower one as it is made.
  std::atomic<int32_t>& selectedUpperRow;
  std::atomic<int32_t>& selectedLowerRow;
  std::atomic<int> activeColumn{0};  // column of the last selection: 0 upper, 1 lower
  std::atomic<int> currentRow{0};    // the upper row last clicked, or the row last stepped to or sent
  int copiedBankIndex = -1;          // the lower bank index at the last Copy; -1 before any
  const int rowCount = kRowCount;    // rows per column (the row arrays hold this many)

 private:
  // Where a copied patch comes from: the lower list's source, the bank
  // itself and the names by which a file bank is found again after a rescan.
  enum class SourceKind { kFiles, kCategories, kSearch };
  struct CopySource {
    bool set = false;
    SourceKind kind = SourceKind::kFiles;
    const PatchFile* bank = nullptr;
    std::string folderPath;
    std::string fileName;
  };

  // The lower list's source by the editor's flags (category mode first), and
  // its list of banks.
  SourceKind lowerSourceKind() const;
  const std::vector<PatchFile*>* bankList(SourceKind kind) const;
  // The bank the lower column shows, the edited bank; null when there is none.
  PatchFile* lowerBank() const;
  PatchFile* editedBank() const;
  // Sets one column's texts from bank's patches (empty past its end).
  void loadColumn(std::array<ITextControl*, kRowCount>& rows, const PatchFile* bank);
  // Both columns' selection from (x, y): each row holding the point selects
  // it. withLayers also sets the active column and greys the save controls
  // out over the lower column; setColumn sets the active column only.
  void hitTest(int x, int y, bool withLayers, bool setColumn);
  // The upper row holding (x, y), -1 for none.
  int upperRowAt(int x, int y) const;
  // Selects row in the active column.
  void selectInActiveColumn(int row);
  // Ends a slot rename that was open.
  void endRename();
  // Draws row index of column (0 upper, 1 lower): its number, then its name.
  void drawRow(IGraphics* graphics, int column, int index, bool selected);
  // The row's name as drawn in room pixels: without its padding blanks, cut
  // with an ellipsis when too long. Kept until the name changes.
  const std::string& shownName(IGraphics* graphics, int column, int index, int room);
  // The bank the lower column shows now, as a source to find again later.
  CopySource lowerSourceSnapshot() const;
  // The source's bank when the library still holds it, else null.
  const PatchFile* resolve(const CopySource& source) const;
  // Sends row of the active column's bank to the Varno's edit buffer; the
  // lines say what went, or why nothing did.
  void sendRow(int row);
  // Copies patch row of the source's bank into upper slot target through
  // the receive path and marks the edited bank unsaved; the status line
  // says the patch was done ("copied to", "pasted into") that slot.
  void copyIntoSlot(int target, const CopySource& source, int row, const char* done);

  CopySource mCopySource;  // the bank of the last Copy or drag (its row is copyRow)
  IText mNumberStyle;      // the program numbers' text style
  int mNameIndent = -1;    // a name's distance from its row's left edge; -1 until measured
  int mNameSize = 0;       // the names' text size, measured with the indent
  double mNarrowing = 1;   // the names' width against their natural one, at which 14 characters fit a row
  // Measures the indent, the names' size and their narrowing.
  void fitNamesToRows(IGraphics* graphics, const IRECT& rect, const IText* style);
  // Draws text in style narrowed by mNarrowing, at the left of rect and
  // centred in its height as DrawIText places it; only rect's pixels of the
  // area being drawn are touched.
  void drawNarrowed(IGraphics* graphics, IText* style, const std::string& text, const IRECT& rect);
  struct ShownName {
    bool measured = false;
    std::string source, text;
    int room = 0;
  };
  std::array<std::array<ShownName, kRowCount>, 2> mShownNames;
  // The labels of a search result's banks, set with the lower column and
  // fitted to their room when drawn; the number of its sounds (-1 while the
  // lower column shows no search result): past them are no slots, and the
  // rows show no number and no selection.
  struct BankLabel {
    std::string numbers, place, name;
    LabelPlace at{};
    std::string shown;
    int room = -1;  // the width shown was fitted to
  };
  std::vector<BankLabel> mBankLabels;
  int mFoundSounds = -1;
  void labelSearchBanks(const PatchFile* bank);
  void drawBankLabels(IGraphics* graphics);
  // Where the left button went down, for the drag that may follow.
  bool mPressed = false;
  int mPressX = 0, mPressY = 0;
};
