#include "src/LibrarianViewControl.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "KIT/IModule/ControlLayer.h"
#include "KIT/IModule/IGraphics.h"
#include "KIT/IModule/IModuleStructs.h"
#include "KIT/IModule/IParam.h"
#include "KIT/IModule/ITextControls.h"
#include "KIT/IModule/Truncate.h"
#include "KIT/mutex.h"
#include "KIT/pix/pix.h"
#include "KIT/winl/winl-font.h"
#include "src/EditorFlags.h"
#include "src/EditorUIServices.h"
#include "src/LibrarianPatch.h"
#include "src/LibrarianScreen.h"
#include "src/MIDIMessageSysEx.h"
#include "src/PatchLibrarian.h"
#include "src/ValueDisplays.h"

namespace {

constexpr IColor kSelectionGrey = kDisplayLightGrey;
// The program numbers, a step dimmer than the names (darker on a selected
// row), still bright enough to read at a glance.
constexpr IColor kNumberGrey(255, 178, 182, 188);
constexpr IColor kSelectedNumberGrey(255, 64, 66, 70);
// The outline of the slot a dragged patch would be copied into.
constexpr IColor kDropAmber(255, 255, 173, 0);
// The rows as the list picture draws them at scale 1.0: kRowW x kRowH, the
// sub-columns kColumnStep apart from x kFirstLeft, each list's first row
// kListTop[column] below the picture's top.
constexpr int kRowW = 116, kRowH = 16, kColumnStep = 124, kFirstLeft = 2;
constexpr int kListTop[2] = {25, 303};
constexpr char kEllipsis[] = "\xE2\x80\xA6";

IText rowTextStyle(double scale) {
  IText style(LibrarianViewControl::rowTextSize(scale), &COLOR_WHITE, kDisplayFont, IText::kStyleNormal,
              IText::kAlignNear, 0, IText::kQualityDefault);
  style.mVAlign = IText::kVAlignMiddle;
  return style;
}

// The name without the blanks that pad it to 14 characters.
std::string trimmedName(const std::string& name) {
  const size_t end = name.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

// The patch at row of the bank; null past its end or without a bank.
const LibrarianPatch* patchAt(const PatchFile* bank, int row) {
  if (!bank || row < 0 || static_cast<size_t>(row) >= bank->patches.size()) return nullptr;
  return &bank->patches[static_cast<size_t>(row)];
}

// The patch's name as the lines give it; a nameless one is "Patch".
std::string wordsName(const LibrarianPatch& patch) {
  const std::string name = nameInWords(patch.name);
  return name.empty() ? "Patch" : name;
}

PatchFile* bankAt(const std::vector<PatchFile*>* banks, int index) {
  if (!banks || index < 0 || static_cast<size_t>(index) >= banks->size()) return nullptr;
  return (*banks)[static_cast<size_t>(index)];
}

}  // namespace

// ==== GEOMETRY ================================================================

// Each edge is the picture's edge scaled and rounded, so that a row covers
// its stripe of the scaled picture.
IRECT LibrarianViewControl::rowRect(int x, int y, double s, int column, int row) {
  if (column < 0 || column > 1 || row < 0 || row >= kRowCount) return IRECT();
  const auto scaled = [s](int v) { return TruncateToInt(v * s + 0.5); };
  const int left = kFirstLeft + (row / kSubColumnRows) * kColumnStep;
  const int top = kListTop[column] + (row % kSubColumnRows) * kRowH;
  return IRECT(x + scaled(left), y + scaled(top), x + scaled(left + kRowW), y + scaled(top + kRowH));
}

// The rows' size; where 14 characters do not fit it (scale 0.75) the names
// are drawn smaller (fitNamesToRows).
int LibrarianViewControl::rowTextSize(double scale) { return readableTextSize(13, scale); }

int LibrarianViewControl::numberTextSize(double scale) { return readableTextSize(13, scale); }

// ==== CONSTRUCTION ============================================================

LibrarianViewControl::LibrarianViewControl(const LibrarianParts* parts, int x, int y, int paramIdx,
                                           IBitmap* bitmap, IRECT targetArea, PatchLibrarian* library,
                                           double scale)
    : CustomOverlayControl(parts ? parts->plug : nullptr, x, y, paramIdx, bitmap, targetArea),
      library(library),
      rowWidth(TruncateToInt(kRowW * scale)),
      rowHeight(TruncateToInt(kRowH * scale)),
      editor(parts ? parts->editor : nullptr),
      parts(parts),
      scale(scale),
      selectedUpperRow(library ? library->selectedUpperSlot : mUnboundUpper),
      selectedLowerRow(library ? library->selectedLowerSlot : mUnboundLower) {
  selectedUpperRow = 0;
  selectedLowerRow = -1;
  const IText style = rowTextStyle(scale);
  mNumberStyle = style;
  mNumberStyle.mSize = numberTextSize(scale);
  std::snprintf(mNumberStyle.mFont, sizeof mNumberStyle.mFont, "%s", kValueFont);
  for (int i = 0; i < kRowCount; ++i)
    upperRows[i] = new ITextControl(mPlug, rowRect(x, y, scale, 0, i), &style, "");
  patchSelectionUpperChanged();
  for (int i = 0; i < kRowCount; ++i)
    lowerRows[i] = new ITextControl(mPlug, rowRect(x, y, scale, 1, i), &style, "");
  patchSelectionLowerChanged();
}

LibrarianViewControl::~LibrarianViewControl() {
  for (int i = 0; i < kRowCount; ++i) {
    delete upperRows[i];
    delete lowerRows[i];
  }
}

ITextControl* LibrarianViewControl::upperRow(int row) const {
  return row >= 0 && row < kRowCount ? upperRows[row] : nullptr;
}

ITextControl* LibrarianViewControl::lowerRow(int row) const {
  return row >= 0 && row < kRowCount ? lowerRows[row] : nullptr;
}

// ==== COLUMNS =================================================================

LibrarianViewControl::SourceKind LibrarianViewControl::lowerSourceKind() const {
  if (editor && parts->flags->lowerShowsSearch) return SourceKind::kSearch;
  if (editor && parts->flags->lowerShowsCategories) return SourceKind::kCategories;
  return SourceKind::kFiles;
}

const std::vector<PatchFile*>* LibrarianViewControl::bankList(SourceKind kind) const {
  if (!library) return nullptr;
  switch (kind) {
    case SourceKind::kSearch:
      return &library->searchBanks.view();
    case SourceKind::kCategories:
      return &library->categoryBanks.view();
    case SourceKind::kFiles:
    default:
      return &library->fileBanks.view();
  }
}

PatchFile* LibrarianViewControl::lowerBank() const {
  return library ? bankAt(bankList(lowerSourceKind()), library->lowerBankIndex) : nullptr;
}

PatchFile* LibrarianViewControl::editedBank() const {
  if (!library || library->editBlocked != 0) return nullptr;
  return bankAt(&library->fileBanks.view(), library->upperBankIndex);
}

void LibrarianViewControl::loadColumn(std::array<ITextControl*, kRowCount>& rows, const PatchFile* bank) {
  if (!bank) return;
  // The received-patch store changes the edited bank under the plug-in's lock.
  KIT_MutexLock lock(editor ? mPlug->GetMutex() : nullptr);
  const size_t count = bank->patches.size();
  for (int i = 0; i < rowCount; ++i) {
    const size_t slot = static_cast<size_t>(i);
    rows[slot]->SetTextFromPlug(slot < count ? bank->patches[slot].name.c_str() : "");
  }
}

// SLOT CATEGORY speaks of a row of the column just reloaded, which now may
// hold another patch: it is shown again.
// A source column that shows the edited bank itself shows its edits too.
void LibrarianViewControl::patchSelectionUpperChanged() {
  SetDirty(true);
  const PatchFile* edited = editedBank();
  loadColumn(upperRows, edited);
  // (The lower rows are made after the upper ones are first loaded.)
  if (edited && lowerRows.front() && lowerSourceKind() == SourceKind::kFiles && lowerBank() == edited)
    loadColumn(lowerRows, edited);
  showSelectedCategory();
}

// A source list without a bank (a search that found nothing) lists nothing.
void LibrarianViewControl::patchSelectionLowerChanged() {
  SetDirty(true);
  const PatchFile* bank = lowerBank();
  labelSearchBanks(bank);
  if (!bank) {
    for (ITextControl* row : lowerRows) row->SetTextFromPlug("");
    return;
  }
  loadColumn(lowerRows, bank);
  showSelectedCategory();
}

void LibrarianViewControl::showSelectedCategory() {
  const int row = selectedUpperRow >= 0 ? selectedUpperRow.load() : selectedLowerRow.load();
  if (editor) editor->DisplayLibrarianPatchCategory(row, activeColumn);
}

// ==== Selection helpers ========================================================

void LibrarianViewControl::hitTest(int x, int y, bool withLayers, bool setColumn) {
  selectedUpperRow = -1;
  selectedLowerRow = -1;
  ControlLayer* saveChanges = editor ? parts->screen->saveChangesLayer : nullptr;
  for (int i = 0; i < rowCount; ++i) {
    if (upperRows[i]->GetRECT().Contains(x, y)) {
      selectedUpperRow = i;
      if (withLayers || setColumn) activeColumn = 0;
      // The save controls act on the edited column only.
      if (withLayers && saveChanges) saveChanges->GrayOut(false);
    }
    if (lowerRows[i]->GetRECT().Contains(x, y)) {
      selectedLowerRow = i;
      if (withLayers || setColumn) activeColumn = 1;
      if (withLayers && saveChanges) saveChanges->GrayOut(true);
    }
  }
}

int LibrarianViewControl::upperRowAt(int x, int y) const {
  int found = -1;
  for (int i = 0; i < rowCount; ++i)
    if (upperRows[i]->GetRECT().Contains(x, y)) found = i;
  return found;
}

void LibrarianViewControl::selectInActiveColumn(int row) {
  if (activeColumn == 0)
    selectedUpperRow = row;
  else
    selectedLowerRow = row;
}

void LibrarianViewControl::endRename() {
  if (!editor) return;
  parts->flags->librarianRenaming = false;
  parts->screen->renameClosed = true;
}

// ==== SLOT OPERATIONS =========================================================

void LibrarianViewControl::renameSlot(int, int) {
  if (!editor) return;
  parts->flags->librarianRenaming = true;
  parts->screen->renameClosed = false;
  const int row = selectedUpperRow;
  if (row < 0) return;
  activeColumn = 0;
  KIT_MutexLock lock(mPlug->GetMutex());
  PatchFile* bank = editedBank();
  if (!bank) return;
  // A bank is 99 slots on disk: a short one is padded to that, never beyond
  // (row 99 has no slot and opens no field).
  if (bank->patches.size() < static_cast<size_t>(PatchFile::kSlots)) bank->patches.resize(PatchFile::kSlots);
  if (static_cast<size_t>(row) >= bank->patches.size()) return;
  const LibrarianPatch& patch = bank->patches[static_cast<size_t>(row)];
  if (patch.messages.empty()) return;
  // The field opens at once, ready for typing, its name selected: the
  // blanks that pad a name are left out, so that none is typed over unseen.
  if (IParam* rename = mPlug->GetParam(kPatchRename))
    rename->SetDisplayText(0, trimmedName(patch.name).c_str());
  if (parts->screen->patchRenameLayer) parts->screen->patchRenameLayer->Hide(false);
  if (parts->screen->patchRenameControl) parts->screen->patchRenameControl->PromptUserInput();
}

LibrarianViewControl::CopySource LibrarianViewControl::lowerSourceSnapshot() const {
  CopySource source;
  const PatchFile* bank = lowerBank();
  if (!bank) return source;
  source.set = true;
  source.kind = lowerSourceKind();
  source.bank = bank;
  source.folderPath = bank->folderPath;
  source.fileName = bank->fileName;
  return source;
}

const PatchFile* LibrarianViewControl::resolve(const CopySource& source) const {
  if (!source.set) return nullptr;
  const std::vector<PatchFile*>* banks = bankList(source.kind);
  if (!banks) return nullptr;
  const auto sameNames = [&source](const PatchFile* bank) {
    return bank && bank->folderPath == source.folderPath && bank->fileName == source.fileName;
  };
  // The very bank, when the library still holds it. The recorded pointer is
  // only compared, never followed: the bank may have been freed since.
  for (const PatchFile* bank : *banks)
    if (bank == source.bank && sameNames(bank)) return bank;
  // A file bank is found again by its names after a rescan; category and
  // search banks are rebuilt with other contents under the same names.
  if (source.kind == SourceKind::kFiles)
    for (const PatchFile* bank : *banks)
      if (sameNames(bank)) return bank;
  return nullptr;
}

void LibrarianViewControl::CopySlotData(int x, int y) {
  selectedLowerRow = -1;
  int row = -1;
  for (int i = 0; i < rowCount; ++i) {
    if (lowerRows[i]->GetRECT().Contains(x, y)) {
      activeColumn = 1;
      selectedLowerRow = i;
      row = i;
    }
  }
  copyRow = row;
  copiedBankIndex = library ? library->lowerBankIndex : -1;
  mCopySource = lowerSourceSnapshot();
  if (!editor) return;
  const LibrarianPatch* patch = patchAt(lowerBank(), row);
  if (row < 0)
    editor->showActionLines("Nothing copied", "Right-click a slot of the source list");
  else if (!patch || patch->messages.empty())
    editor->showActionLines("Nothing copied: the slot is empty");
  else
    editor->showActionLines(wordsName(*patch) + " copied", "Ready to paste into the edited bank");
}

void LibrarianViewControl::PasteSlotData(int x, int y) {
  SetDirty(true);
  selectedUpperRow = -1;
  int target = -1;
  for (int i = 0; i < rowCount; ++i) {
    if (upperRows[i]->GetRECT().Contains(x, y)) {
      activeColumn = 0;
      selectedUpperRow = i;
      target = i;
    }
  }
  if (copiedBankIndex == -1 || copyRow < 0 || target < 0) return;
  copyIntoSlot(target, mCopySource, copyRow, "pasted into");
}

void LibrarianViewControl::copyIntoSlot(int target, const CopySource& source, int row, const char* done) {
  if (!editor || !library) return;
  // Arming, feeding and ending the request is one step for the receive path:
  // the MIDI input thread feeds it under the same lock, so no message of the
  // synthesizer is taken into the slot in between.
  KIT_MutexLock lock(mPlug->GetMutex());
  const PatchFile* bank = resolve(source);
  if (!bank || row < 0 || static_cast<size_t>(row) >= bank->patches.size()) return;
  // Row 99 is no slot of a bank: nothing could be stored there.
  if (target >= PatchFile::kSlots || !editedBank()) return;
  // A copy: the store resizes the edited bank, which may be the source.
  const LibrarianPatch patch = bank->patches[static_cast<size_t>(row)];
  if (patch.messages.empty()) return;
  library->selectedUpperSlot = target;
  editor->SetLibrarianRequestActive(true);
  for (const PatchSysexMessage& message : patch.messages) {
    const std::vector<uint8_t> bytes(message.begin(), message.end());
    ISysEx sysex(0, bytes.data(), static_cast<int32_t>(bytes.size()));
    editor->feedOwnSysEx(&sysex);
  }
  editor->SetLibrarianStatusUnsaved(true);
  // "NIGHT DRIVE copied to slot 5": the lines of a control moved before go.
  editor->showActionLines(wordsName(patch) + " " + done + " slot " + std::to_string(target + 1));
}

// Sends the row of the active column to the Varno's edit buffer and says
// what was sent, or why nothing was.
void LibrarianViewControl::sendRow(int row) {
  if (!editor) return;
  const LibrarianPatch* patch = patchAt(activeColumn == 0 ? editedBank() : lowerBank(), row);
  const bool filled = patch && !patch->messages.empty();
  const std::string name = filled ? wordsName(*patch) : "";
  editor->sendPatchToDeviceFromLibrarian(row, activeColumn);
  if (!filled)
    editor->showActionLines("Nothing sent: the slot is empty");
  else if (!parts->flags->midiOutputOpen)
    editor->showActionLines("Set MIDI I/O First!", "Nothing sent to the Varno");
  else
    editor->showActionLines(name + " sent to the edit buffer", "No program stored");
}

// ==== MOUSE AND KEYS ==========================================================

void LibrarianViewControl::OnMouseDown(int x, int y, IMouseMod* mod) {
  mPressed = false;
  if (mod && mod->R) {
    SetDirty(true);
    hitTest(x, y, true, true);
    // SLOT CATEGORY speaks of the slot whose menu opens, while it is open.
    showSelectedCategory();
    if (editor) {
      if (selectedUpperRow >= 0)
        editor->showFileEditMenu(x, y);
      else
        editor->showFileCopyMenu(x, y);
    }
  } else if (mod && mod->L) {
    mPressed = true;
    mPressX = x;
    mPressY = y;
    endRename();
    if (editor && parts->screen->patchRenameLayer) parts->screen->patchRenameLayer->Hide(true);
    SetDirty(true);
    hitTest(x, y, true, true);
    currentRow = selectedUpperRow.load();
    // A slot chosen is not yet played: PROG keeps the program the Varno
    // plays until the slot is sent.
  }
  showSelectedCategory();
  // A found sound says where it comes from.
  if (editor && mod && mod->L && selectedUpperRow < 0)
    editor->showSlotOrigin(selectedLowerRow.load(), activeColumn);
}

void LibrarianViewControl::OnMouseDblClick(int x, int y, IMouseMod*) {
  endRename();
  SetDirty(true);
  if (!editor || !parts->flags->midiOutputOpen) {
    if (editor) editor->showActionLines("Set MIDI I/O First!", "Nothing sent to the Varno");
    return;
  }
  hitTest(x, y, true, true);
  const int hit = selectedUpperRow >= 0 ? selectedUpperRow.load() : selectedLowerRow.load();
  currentRow = hit;
  selectInActiveColumn(hit);
  if (hit >= 0) sendRow(hit);
}

// The keys move the chosen row of the active column, whoever chose it; with
// none chosen there, they choose its first row.
bool LibrarianViewControl::OnKeyDown(int, int, int key) {
  endRename();
  const int current = activeColumn == 0 ? selectedUpperRow.load() : selectedLowerRow.load();
  int row;
  switch (key) {
    case KEY_UPARROW:
      row = current > 0 ? current - 1 : rowCount - 1;
      break;
    case KEY_DOWNARROW:
      row = current < rowCount - 1 ? current + 1 : 0;
      break;
    case KEY_LEFTARROW:
      row = current - kSubColumnRows + (current < kSubColumnRows ? rowCount : 0);
      break;
    case KEY_RIGHTARROW:
      row = current + kSubColumnRows;
      if (row >= rowCount) row -= rowCount;
      break;
    default:
      return false;  // the key goes on to the host
  }
  if (current < 0) row = 0;
  currentRow = row;
  selectInActiveColumn(row);
  SetDirty(true);
  sendRow(row);
  return true;
}

void LibrarianViewControl::OnMouseDrag(int x, int y, int, int, IMouseMod*) {
  if (editor) parts->flags->librarianRenaming = false;
  SetDirty(true);
  if (!dragEnabled) return;
  const int left = x - rowWidth / 2;
  const int top = y - rowHeight / 2;
  dragMarker = IRECT(left, top, left + rowWidth, top + rowHeight);
  if (dragging) {
    dropRow = upperRowAt(x, y);
    return;
  }
  // A drag takes the row the button went down on: a hand's first move, or a
  // quick one, may already have left that row.
  if (mPressed) {
    hitTest(mPressX, mPressY, false, false);
    mPressed = false;
  }
  if (selectedLowerRow < 0) hitTest(x, y, false, false);
  const int lower = selectedLowerRow;
  if (lower < 0) return;  // the drag starts once the pointer is over a lower row
  dragging = true;
  dropRow = upperRowAt(x, y);
  // The dragged row is also what the next Paste takes.
  copyRow = lower;
  mCopySource = lowerSourceSnapshot();
}

void LibrarianViewControl::OnMouseUp(int x, int y, IMouseMod*) {
  if (editor) parts->flags->librarianRenaming = false;
  SetDirty(true);
  mPressed = false;
  if (!dragging) return;
  dragging = false;
  dropRow = -1;
  dragMarker = IRECT();
  hitTest(x, y, false, true);
  const int target = selectedUpperRow;
  if (target < 0) return;
  copyIntoSlot(target, mCopySource, copyRow, "copied to");
}

const std::string& LibrarianViewControl::shownName(IGraphics* graphics, int column, int index, int room) {
  ITextControl* row = (column == 0 ? upperRows : lowerRows)[static_cast<size_t>(index)];
  KIT_String text;
  row->GetTextCopy(&text);
  ShownName& shown = mShownNames[column][static_cast<size_t>(index)];
  if (shown.measured && shown.source == (text.Get() ? text.Get() : "") && shown.room == room)
    return shown.text;
  shown.source = text.Get() ? text.Get() : "";
  shown.room = room;
  shown.measured = true;
  std::string name = trimmedName(shown.source);
  IText* style = row->GetText();
  const auto width = [&](const std::string& s) {
    IRECT box(0, 0, room, rowHeight);
    graphics->MeasureIText(style, const_cast<char*>(s.c_str()), &box);
    return box.W();
  };
  if (!name.empty() && width(name) > room) {
    // Cut with an ellipsis: the full name shows in the rename field and,
    // once sent, as the patch name.
    while (!name.empty() && width(name + kEllipsis) > room) name.pop_back();
    name = trimmedName(name) + kEllipsis;
  }
  shown.text = name;
  return shown.text;
}

// A name of 14 characters is shown whole at every size, at the rows' size,
// whose capitals stand 8 pixels high or more: where the row leaves it too
// little room after the number (the small window), every name is drawn
// narrowed by one factor, its letters keeping their height.
void LibrarianViewControl::fitNamesToRows(IGraphics* graphics, const IRECT& rect, const IText* style) {
  const auto width = [&](IText text, int size, const char* shown) {
    text.mSize = size;
    IRECT box = rect;
    graphics->MeasureIText(&text, const_cast<char*>(shown), &box);
    return box.W();
  };
  const std::string widest(VarnoSysEx::kNameLength, 'W');
  mNameIndent = width(mNumberStyle, mNumberStyle.mSize, "99") + std::max(3, TruncateToInt(4 * scale));
  mNameSize = style->mSize;
  const int room = rect.W() - mNameIndent, natural = width(*style, mNameSize, widest.c_str());
  mNarrowing = natural > room && natural > 0 ? static_cast<double>(room) / natural : 1.0;
}

void LibrarianViewControl::drawNarrowed(IGraphics* graphics, IText* style, const std::string& text,
                                        const IRECT& rect) {
  IRECT measured = rect;
  graphics->MeasureIText(style, const_cast<char*>(text.c_str()), &measured);
  PIX_IFont* font = style->mCached;
  PIX_IBitmap* target = graphics->GetDrawBitmap();
  if (!font || !target || !target->getBits() || measured.W() <= 0) return;
  // The glyphs white on black, placed in the row's height as DrawIText
  // places them, with room above and below for a line taller than the row.
  const int padX = 2, padY = font->GetLineHeight();
  PIX_MemBitmap scratch(measured.W() + 2 * padX, rect.H() + 2 * padY, 0);
  PIX_Clear(&scratch, PIX_MakePixel(0, 0, 0, 255));
  const PIX_pixel colour = style->mColor.ToPixel();
  font->SetTextColor(PIX_MakePixel(255, 255, 255, 255));
  RECT box = {padX, padY, padX + measured.W(), padY + rect.H()};
  font->DrawText(&scratch, text.c_str(), -1, &box, DT_NOCLIP | DT_VCENTER);
  font->SetTextColor(colour);

  // Each scratch column lands on mNarrowing of a pixel, its coverage shared
  // by the pixels it overlaps; only the row's pixels in the area being drawn
  // are touched.
  const IRECT window(0, 0, target->getWidth(), target->getHeight());
  const IRECT clip = rect.Intersect(graphics->GetDrawRECT()).Intersect(window);
  if (clip.W() <= 0 || clip.H() <= 0) return;
  const double k = mNarrowing;
  const int left = rect.L - TruncateToInt(padX * k + 0.5), top = rect.T - padY;
  const int columns = TruncateToInt(scratch.getWidth() * k) + 2;
  std::vector<double> cover(static_cast<size_t>(columns));
  PIX_pixel* bits = target->getBits();
  const int span = target->getRowSpan();
  for (int sy = 0; sy < scratch.getHeight(); ++sy) {
    const int y = top + sy;
    if (y < clip.T || y >= clip.B) continue;
    std::fill(cover.begin(), cover.end(), 0.0);
    for (int sx = 0; sx < scratch.getWidth(); ++sx) {
      const PIX_pixel p = PIX_GetPixel(&scratch, sx, sy);
      const double c = (PIX_Red(p) + PIX_Green(p) + PIX_Blue(p)) / (3 * 255.0);
      if (c <= 0) continue;
      const double x0 = sx * k, x1 = x0 + k;
      for (int tx = TruncateToInt(x0); tx < columns && tx < x1; ++tx)
        cover[static_cast<size_t>(tx)] +=
            c * (std::min(x1, tx + 1.0) - std::max(x0, static_cast<double>(tx)));
    }
    const int memoryRow = target->isFlipped() ? target->getHeight() - 1 - y : y;
    for (int tx = 0; tx < columns; ++tx) {
      const int x = left + tx;
      const double c = std::min(1.0, cover[static_cast<size_t>(tx)]);
      if (c <= 0 || x < clip.L || x >= clip.R) continue;
      PIX_pixel& pixel = bits[static_cast<size_t>(memoryRow) * span + x];
      const auto mix = [c](int from, int to) { return TruncateToInt(from + (to - from) * c + 0.5); };
      pixel = PIX_MakePixel(mix(PIX_Red(pixel), PIX_Red(colour)), mix(PIX_Green(pixel), PIX_Green(colour)),
                            mix(PIX_Blue(pixel), PIX_Blue(colour)), PIX_Alpha(pixel));
    }
  }
}

void LibrarianViewControl::drawRow(IGraphics* graphics, int column, int index, bool selected) {
  ITextControl* row = (column == 0 ? upperRows : lowerRows)[static_cast<size_t>(index)];
  const IRECT rect = row->GetRECT();
  IText* style = row->GetText();
  char number[12];
  std::snprintf(number, sizeof number, "%02d", index + 1);
  if (mNameIndent < 0) fitNamesToRows(graphics, rect, style);
  style->mSize = mNameSize;
  // Past a search result's sounds there are no slots: only the labels of
  // its banks stand there.
  if (column == 1 && mFoundSounds >= 0 && index >= mFoundSounds) return;
  // Row 99 is no program (it shows a 100th patch of a longer bank).
  if (index < PatchFile::kSlots) {
    // The smaller number sits on the name's base line: a line centred in
    // the row has its base line 0.3 of its size below the middle.
    const int drop = TruncateToInt((style->mSize - mNumberStyle.mSize) * 0.3 + 0.5);
    IRECT numberRect(rect.L, rect.T + drop, rect.R, rect.B + drop);
    mNumberStyle.mColor = selected ? kSelectedNumberGrey : kNumberGrey;
    graphics->DrawIText(&mNumberStyle, number, &numberRect);
  }

  IRECT nameRect(rect.L + mNameIndent, rect.T, rect.R, rect.B);
  // Measured before it is narrowed.
  const int room = TruncateToInt(nameRect.W() / mNarrowing);
  const std::string& name = shownName(graphics, column, index, room);
  if (name.empty()) return;
  style->mColor = selected ? COLOR_BLACK : COLOR_WHITE;
  if (mNarrowing < 1.0)
    drawNarrowed(graphics, style, name, nameRect);
  else
    graphics->DrawIText(style, const_cast<char*>(name.c_str()), &nameRect);
  style->mColor = COLOR_WHITE;
}

bool LibrarianViewControl::Draw(IGraphics* graphics) {
  IBitmapControl::Draw(graphics);
  const auto drawColumn = [&](int column, int selected) {
    if (selected >= 0 && selected < rowCount &&
        !(column == 1 && mFoundSounds >= 0 && selected >= mFoundSounds)) {
      IRECT r = (column == 0 ? upperRows : lowerRows)[static_cast<size_t>(selected)]->GetRECT();
      graphics->FillIRect(&kSelectionGrey, &r);
    }
    for (int i = 0; i < rowCount; ++i) drawRow(graphics, column, i, i == selected);
  };
  drawColumn(0, selectedUpperRow);
  drawColumn(1, selectedLowerRow);
  drawBankLabels(graphics);
  if (dragging) {
    graphics->FillIRect(&kSelectionGrey, &dragMarker);
    // The slot the patch would land in is outlined over the marker, its
    // sound still readable inside the outline: the one about to be replaced.
    if (dropRow >= 0 && dropRow < rowCount) {
      IRECT r = upperRows[static_cast<size_t>(dropRow)]->GetRECT();
      graphics->FillIRect(&kSelectionGrey, &r);
      drawRow(graphics, 0, dropRow, true);
      const int t = std::max(2, TruncateToInt(2 * scale));
      IRECT edges[4] = {IRECT(r.L, r.T, r.R, r.T + t), IRECT(r.L, r.B - t, r.R, r.B),
                        IRECT(r.L, r.T, r.L + t, r.B), IRECT(r.R - t, r.T, r.R, r.B)};
      for (IRECT& edge : edges) graphics->FillIRect(&kDropAmber, &edge);
    }
  }
  return true;
}

// ==== FOUND SOUNDS' BANKS =======================================================

namespace {

constexpr int kSubColumns = 7, kLines = LibrarianViewControl::kSubColumnRows;
constexpr char kEnDash[] = "\xE2\x80\x93";

std::string programNumber(int row) {
  char number[12];
  std::snprintf(number, sizeof number, "%02d", row + 1);
  return number;
}

bool sameBank(const PatchOrigin::Bank* a, const PatchOrigin::Bank* b) {
  return a == b || (a && b && a->folderPath == b->folderPath && a->fileName == b->fileName);
}

}  // namespace

std::vector<LibrarianViewControl::LabelPlace> LibrarianViewControl::placeBankLabels(int sounds, int count) {
  std::vector<LabelPlace> places;
  sounds = std::max(0, std::min(sounds, kSubColumns * kLines));
  if (count <= 0) return places;
  const int firstFree = (sounds + kLines - 1) / kLines, freeColumns = kSubColumns - firstFree;
  const int columns = (count + kLines - 1) / kLines;
  if (columns <= freeColumns) {
    // Each column of labels as wide as the free sub-columns allow: a long
    // bank name is shortened only where it must be.
    for (int column = 0, left = firstFree; column < columns; ++column) {
      const int width = freeColumns / columns + (column < freeColumns % columns ? 1 : 0);
      for (int line = 0; line < kLines && column * kLines + line < count; ++line)
        places.push_back(LabelPlace{line, left, left + width - 1});
      left += width;
    }
    return places;
  }
  for (int row = sounds; row < kSubColumns * kLines && static_cast<int>(places.size()) < count; ++row)
    places.push_back(LabelPlace{row % kLines, row / kLines, row / kLines});
  return places;
}

std::string LibrarianViewControl::fitBankLabel(const std::string& numbers, const std::string& place,
                                               const std::string& name, int room,
                                               const std::function<int(const std::string&)>& measure) {
  const std::string head = numbers + " ";
  if (measure(head + place + name) <= room) return head + place + name;
  if (place.size() > 1) {
    // Two banks of one name differ in their folders: the folder is cut, the
    // name kept, as long as some of the folder stays.
    const std::string folder = place.substr(0, place.size() - 1), after = "/" + name;
    const std::string cut =
        fitTextToWidth(folder, room, [&](const std::string& text) { return measure(head + text + after); });
    if (cut.size() > 3 && measure(head + cut + after) <= room) return head + cut + after;
  }
  return head +
         fitTextToWidth(place + name, room, [&](const std::string& text) { return measure(head + text); });
}

// Runs of the rows that come from one bank, in row order; where the free
// rows are fewer than the runs, the last label names the rest together.
void LibrarianViewControl::labelSearchBanks(const PatchFile* bank) {
  mBankLabels.clear();
  mFoundSounds = -1;
  if (!library || lowerSourceKind() != SourceKind::kSearch) return;
  mFoundSounds = 0;
  if (!bank) return;
  KIT_MutexLock lock(editor ? mPlug->GetMutex() : nullptr);
  const int sounds = static_cast<int>(std::min(bank->patches.size(), static_cast<size_t>(rowCount)));
  mFoundSounds = sounds;
  struct Run {
    int first, last;
    const PatchOrigin::Bank* from;
  };
  std::vector<Run> runs;
  for (int row = 0; row < sounds && static_cast<size_t>(row) < bank->origins.size(); ++row) {
    const PatchOrigin::Bank* from = bank->origins[static_cast<size_t>(row)].bank.get();
    if (!from) continue;
    if (!runs.empty() && runs.back().last == row - 1 && sameBank(runs.back().from, from))
      runs.back().last = row;
    else
      runs.push_back(Run{row, row, from});
  }
  const std::vector<PatchFile*>& files = library->fileBanks.view();
  const std::vector<std::string> prefixes = namesakePrefixes(files);
  const std::vector<LabelPlace> places = placeBankLabels(sounds, static_cast<int>(runs.size()));
  for (size_t k = 0; k < places.size(); ++k) {
    const bool rest = k + 1 == places.size() && places.size() < runs.size();
    const Run& run = runs[k];
    const int last = rest ? runs.back().last : run.last;
    BankLabel label;
    label.at = places[k];
    label.numbers = programNumber(run.first) + (last > run.first ? kEnDash + programNumber(last) : "");
    if (rest) {
      label.name = std::to_string(runs.size() - k) + " banks";
    } else {
      label.name = run.from->fileName;
      for (size_t j = 0; j < files.size(); ++j)
        if (files[j] && files[j]->folderPath == run.from->folderPath && files[j]->fileName == label.name)
          label.place = prefixes[j];
    }
    mBankLabels.push_back(std::move(label));
  }
}

std::vector<std::string> LibrarianViewControl::bankLabels() const {
  std::vector<std::string> words;
  for (const BankLabel& label : mBankLabels) words.push_back(label.numbers + " " + label.place + label.name);
  return words;
}

void LibrarianViewControl::drawBankLabels(IGraphics* graphics) {
  const int margin = std::max(2, TruncateToInt(3 * scale));
  mNumberStyle.mColor = kNumberGrey;
  for (BankLabel& label : mBankLabels) {
    const IRECT& first = lowerRows[static_cast<size_t>(label.at.first * kLines)]->GetRECT();
    const IRECT& last = lowerRows[static_cast<size_t>(label.at.last * kLines)]->GetRECT();
    const IRECT& line = lowerRows[static_cast<size_t>(label.at.line)]->GetRECT();
    IRECT rect(first.L + margin, line.T, last.R - margin, line.B);
    if (label.room != rect.W()) {
      label.room = rect.W();
      label.shown =
          fitBankLabel(label.numbers, label.place, label.name, label.room, [&](const std::string& text) {
            IRECT box = rect;
            graphics->MeasureIText(&mNumberStyle, const_cast<char*>(text.c_str()), &box);
            return box.W();
          });
    }
    graphics->DrawIText(&mNumberStyle, const_cast<char*>(label.shown.c_str()), &rect);
  }
}
