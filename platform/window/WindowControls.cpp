/*
 * Implements painting, geometry and mouse handling for the window model's richer controls, all
 * drawing into a window surface of 32-bit pixel words. Solid shapes go through WmFillRect, which
 * writes pixel words directly with clipping and alpha blending; text goes through a
 * WmSurfaceContext opened on the same surface for each DrawText call. A table takes its row count
 * and cell strings from virtual hooks, keeps an ordered set of selected rows, and places its
 * header view and clip view inside the enclosing scroll view in Tile, which runs again after
 * columns or the row count change. The outline view flattens a tree of opaque items into rows
 * before the table's reload reads the count. Tab views, progress indicators, sliders and popups
 * keep their own small state and call their hooks after it changes.
 */
#include "platform/window/WindowControls.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "KIT/winl/winl-font.h"
#include "KIT/winl/winl-gdi.h"

// ---- Colours and filling ---------------------------------------------------------------

WmColor WmColorFromRGB(int rgb) {
  // Each byte of the word is scaled to 0..1, e.g. 0x3366CC gives red 0x33/255 = 0.2, green
  // 0x66/255 = 0.4, blue 0xCC/255 = 0.8; alpha is always 1.
  return WmColor{static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                 static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
                 1.0f};
}

namespace {
uint8_t Byte(float v) {
  // Clamps to 0..1 before scaling and rounds to nearest, so 0.5 becomes lround(127.5) = 128 and
  // out-of-range components saturate at 0 or 255.
  return static_cast<uint8_t>(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255.0f));
}
int RGBOf(const WmColor& c) { return (Byte(c.red) << 16) | (Byte(c.green) << 8) | Byte(c.blue); }
}  // namespace

uint32_t WmPixelWord(const WmColor& c) {
  // The bytes are laid out in memory order alpha, red, green, blue and copied into the word as
  // they stand, so the result depends on the machine's byte order only through how the word is
  // later read as bytes; alpha is always written as 255.
  const uint8_t bytes[4] = {255, Byte(c.red), Byte(c.green), Byte(c.blue)};
  uint32_t word;
  memcpy(&word, bytes, sizeof word);
  return word;
}

void WmFillRect(const WmView::PaintTarget& t, const WmRect& rect, const WmColor& colour) {
  // Rect edges are moved into surface pixels by the target origin, floored, and intersected with
  // the half-open clip. With originX 10, x 1.5 and width 2, l = 11 and r = 10 + floor(3.5) = 13,
  // so pixels 11 and 12 are filled; an empty or fully clipped rect leaves l >= r or top >= b and
  // the loops do nothing.
  const int l = std::max(t.clipL, t.originX + static_cast<int>(std::floor(rect.x)));
  const int top = std::max(t.clipT, t.originY + static_cast<int>(std::floor(rect.y)));
  const int r = std::min(t.clipR, t.originX + static_cast<int>(std::floor(rect.x + rect.width)));
  const int b = std::min(t.clipB, t.originY + static_cast<int>(std::floor(rect.y + rect.height)));
  const uint32_t word = WmPixelWord(colour);
  const float a = colour.alpha;
  for (int y = top; y < b; ++y)
    for (int x = l; x < r; ++x) {
      // rowSpan is the row stride counted in pixel words, not bytes.
      uint32_t& px =
          t.pixels[static_cast<size_t>(y) * static_cast<size_t>(t.rowSpan) + static_cast<size_t>(x)];
      // Opaque colours store the precomputed word; anything with alpha below 1 is blended per
      // pixel.
      if (a >= 1.0f) {
        px = word;
        continue;
      }
      uint8_t dst[4], src[4];
      memcpy(dst, &px, 4);
      memcpy(src, &word, 4);
      // Only bytes 1 to 3 (red, green, blue) are blended and the result is truncated, e.g. alpha
      // 0.5, source 200 over 100 gives 150; the stored alpha byte is then forced back to 255.
      for (int k = 1; k < 4; ++k) dst[k] = static_cast<uint8_t>(src[k] * a + dst[k] * (1.0f - a));
      dst[0] = 255;
      memcpy(&px, dst, 4);
    }
}

// ---- WmSurfaceContext --------------------------------------------------------------------

WmSurfaceContext::WmSurfaceContext(const WmView::PaintTarget& t) {
  // The surface descriptor views the same pixels; rowBytes is the word stride times 4 because each
  // pixel is four bytes.
  surface.pixels = reinterpret_cast<uint8_t*>(t.pixels);
  surface.width = t.width;
  surface.height = t.height;
  surface.rowBytes = t.rowSpan * 4;
  surface.clip = RECT{t.clipL, t.clipT, t.clipR, t.clipB};
  surface.antialias = true;
  // May yield null; DrawText checks for that before drawing.
  hdc = WINL_CreateGfxContext(&surface);
}

WmSurfaceContext::~WmSurfaceContext() {
  // Only a created context is deleted; copying is disabled so the context is deleted once.
  if (hdc) WINL_DeleteGfxContext(hdc);
}

// ---- WmCell ---------------------------------------------------------------------------------

void WmCell::DrawText(const WmView::PaintTarget& t, const WmRect& frame) const {
  // An empty string returns before any drawing context is made.
  if (stringValue.empty()) return;
  WmSurfaceContext context(t);
  HDC hdc = context.hdc;
  if (!hdc) return;
  // Without its own text colour the cell draws with colour word 0.
  SetTextColor(hdc, hasTextColor ? RGBOf(textColor) : 0);
  SetBkMode(hdc, 0);
  // The text rect is the frame moved by the target origin, with coordinates truncated to int and
  // inset 2 pixels on the left and right.
  RECT r{t.originX + static_cast<int32_t>(frame.x) + 2, t.originY + static_cast<int32_t>(frame.y),
         t.originX + static_cast<int32_t>(frame.x + frame.width) - 2,
         t.originY + static_cast<int32_t>(frame.y + frame.height)};
  // Alignment 1 is right, 2 centred; any other value leaves the default left alignment.
  int flags = DT_NOPREFIX | DT_VCENTER | (wraps ? 0 : DT_SINGLELINE);
  if (alignment == 1) flags |= DT_RIGHT;
  if (alignment == 2) flags |= DT_CENTER;
  WINL_DrawText(hdc, stringValue.c_str(), -1, &r, flags);
}

void WmCell::DrawWithFrame(const WmView::PaintTarget& t, const WmRect& frame, WmView*) { DrawText(t, frame); }

// ---- WmTableColumn ------------------------------------------------------------------------------

WmTableColumn::WmTableColumn() : m_cell(new WmCell) {}
WmTableColumn::~WmTableColumn() { delete m_cell; }
void WmTableColumn::SetDataCell(WmCell* cell) {
  // Passing the cell already held must not delete it, or m_cell would be left dangling.
  if (cell == m_cell) return;
  delete m_cell;
  // A null cell is replaced by a fresh default, so dataCell() never returns null.
  m_cell = cell ? cell : new WmCell;
}

// ---- Scrolling ------------------------------------------------------------------------------------

WmRect WmDocumentVisibleRect(const WmScrollView* scroll) {
  // A null scroll view gives an empty rect; a scroll view with no document reports the clip's size
  // at 0, 0.
  if (!scroll) return WmRect();
  const WmRect clip = scroll->clip()->frame();
  const WmView* doc = scroll->documentView();
  if (!doc) return WmRect{0, 0, clip.width, clip.height};
  // The document is scrolled by moving its frame the other way, so a document at y -40 has its
  // visible part starting at y 40.
  return WmRect{-doc->frame().x, -doc->frame().y, clip.width, clip.height};
}

void WmScrollToPoint(WmScrollView* scroll, WmPoint p) {
  WmView* doc = scroll ? scroll->documentView() : nullptr;
  if (!doc) return;
  const WmRect clip = scroll->clip()->frame();
  const WmRect f = doc->frame();
  // Each offset is clamped to 0..(document size minus clip size); a document smaller than the clip
  // has a negative upper bound and the max pins it to 0. A document 500 high in a clip 200 high
  // limits p.y 400 to 300.
  p.x = std::max(0.0, std::min(p.x, f.width - clip.width));
  p.y = std::max(0.0, std::min(p.y, f.height - clip.height));
  // The document's size may have changed: the scroll bar follows.
  scroll->TileScroller();
  // TileScroller runs before this return, so the scroll bar is updated even when the offset does
  // not change.
  if (f.x == -p.x && f.y == -p.y) return;
  doc->SetFrame(WmRect{-p.x, -p.y, f.width, f.height});
  scroll->SetNeedsDisplay(true);
}

void WmScrollRectToVisible(WmScrollView* scroll, const WmRect& rect) {
  if (!scroll || !scroll->documentView()) return;
  const WmRect v = WmDocumentVisibleRect(scroll);
  WmPoint p{v.x, v.y};
  // Scrolls by the least amount: a rect before the view aligns leading edges, a rect past the view
  // aligns trailing edges but never past the rect's own leading edge. With view y 0 and height
  // 100, a rect at y 120 and height 16 gives p.y = min(120, 36) = 36; a rect taller than the view
  // keeps its top in view.
  if (rect.x < v.x)
    p.x = rect.x;
  else if (rect.x + rect.width > v.x + v.width)
    p.x = std::min(rect.x, rect.x + rect.width - v.width);
  if (rect.y < v.y)
    p.y = rect.y;
  else if (rect.y + rect.height > v.y + v.height)
    p.y = std::min(rect.y, rect.y + rect.height - v.height);
  WmScrollToPoint(scroll, p);
}

// ---- The table's header view ---------------------------------------------------------------------

namespace {
// The column titles above a table, a sibling of the clip view.
class WmTableHeaderView : public WmView {
 public:
  // Holds a plain pointer to the table; Draw and MouseEvent check WmIsLive before using it.
  WmTableHeaderView(const WmRect& frame, WmTableView* table) : WmView(frame), m_table(table) {
    SetFlipped(true);
  }
  void Draw(const PaintTarget& t, const WmRect&) override {
    if (WmIsLive(m_table)) m_table->DrawHeader(t, frame().width);
  }
  void MouseEvent(const WmMouseEvent& event) override {
    if (event.kind != kWmLeftUp || !WmIsLive(m_table)) return;
    // The press point is taken in header coordinates and moved by the table's horizontal scroll,
    // so it matches the table's columns; only x matters to the column lookup.
    const WmPoint p = ConvertFrom(event.location, nullptr);
    const WmRect v = m_table->VisibleRect();
    // The qualified call uses the table's own column geometry, not an override in a subclass.
    const int column = m_table->WmTableView::ColumnAtPoint(WmPoint{p.x + v.x, v.y});
    if (column >= 0) m_table->DidClickTableColumn(m_table->tableColumns()[static_cast<size_t>(column)]);
  }
  WmTableView* table() const { return m_table; }
  const char* ClassName() const override { return "NSTableHeaderView"; }

 private:
  WmTableView* m_table;
};

// Returns the first subview of the header's type, or null when the scroll view has none.
WmTableHeaderView* HeaderOf(WmScrollView* scroll) {
  for (WmView* sub : scroll->subviews())
    if (auto* header = dynamic_cast<WmTableHeaderView*>(sub)) return header;
  return nullptr;
}
}  // namespace

// ---- WmTableView ----------------------------------------------------------------------------------

WmTableView::WmTableView(const WmRect& frame) : WmControl(frame) { SetFlipped(true); }

WmTableView::~WmTableView() {
  // The table owns its columns and frees each one it still holds.
  for (WmTableColumn* column : m_columns) delete column;
}

void WmTableView::AddTableColumn(WmTableColumn* column) {
  // Null and already-added columns are ignored; Tile then grows the table's width to cover the new
  // column.
  if (!column || ColumnIndex(column) >= 0) return;
  column->m_table = this;
  m_columns.push_back(column);
  Tile();
}

void WmTableView::RemoveTableColumn(WmTableColumn* column) {
  auto it = std::find(m_columns.begin(), m_columns.end(), column);
  if (it == m_columns.end()) return;
  m_columns.erase(it);
  // Only a column found in the table is freed; a pointer the table does not hold is left alone.
  delete column;
  Tile();
}

int WmTableView::ColumnIndex(const WmTableColumn* column) const {
  auto it = std::find(m_columns.begin(), m_columns.end(), column);
  return it == m_columns.end() ? -1 : static_cast<int>(it - m_columns.begin());
}

void WmTableView::MoveColumn(int from, int to) {
  const int n = static_cast<int>(m_columns.size());
  // Out-of-range indices and moving a column onto itself do nothing.
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
  WmTableColumn* column = m_columns[static_cast<size_t>(from)];
  m_columns.erase(m_columns.begin() + from);
  // to is the column's final position: moving 0 to 2 in A B C erases A to leave B C, then inserts
  // at 2 for B C A. The total width is unchanged, so only a redraw is needed, not Tile.
  m_columns.insert(m_columns.begin() + to, column);
  SetNeedsDisplay(true);
}

void WmTableView::ReloadData() {
  // A negative row count from the hook is treated as no rows.
  m_rows = std::max(0, NumberOfRows());
  // Rows that went away leave the selection.
  while (!m_selected.empty() && *m_selected.rbegin() >= m_rows) m_selected.erase(std::prev(m_selected.end()));
  // The current row falls back to the highest remaining selected row, or -1 when none is left.
  if (m_current >= m_rows) m_current = m_selected.empty() ? -1 : *m_selected.rbegin();
  Tile();
  SetNeedsDisplay(true);
}

void WmTableView::Tile() {
  double width = 0;
  for (WmTableColumn* column : m_columns)
    if (!column->hidden) width += column->width + intercellSpacing.width;
  double height = m_rows * (rowHeight + intercellSpacing.height);
  WmScrollView* scroll = EnclosingScrollView();
  if (scroll) {
    // The header takes the top of the scroll view; the clip view the rest,
    // flipped so that the visible origin is the document's top left.
    scroll->clip()->SetFlipped(true);
    const WmRect sf = scroll->frame();
    const double header = hasHeader ? headerHeight : 0;
    WmTableHeaderView* view = HeaderOf(scroll);
    // The header view is created or removed to match hasHeader and headerHeight, so there is never
    // more than one.
    if (header > 0 && !view) {
      view = new WmTableHeaderView(WmRect{0, 0, sf.width, header}, this);
      scroll->AddSubview(view);
    } else if (header <= 0 && view) {
      view->RemoveFromSuperview();
      view = nullptr;
    }
    // The header and the clip share the scroll view's height: the header sits at sf.height -
    // header, and the clip starts at 0 with the rest; the clip's frame is set only when its size
    // differs.
    if (view) view->SetFrame(WmRect{0, sf.height - header, sf.width, header});
    const WmRect clip{0, 0, sf.width, std::max(0.0, sf.height - header)};
    if (scroll->clip()->frame().height != clip.height || scroll->clip()->frame().width != clip.width)
      scroll->clip()->SetFrame(clip);
    // The table grows to at least the clip's size so its background fills the visible area even
    // with few rows or narrow columns.
    width = std::max(width, clip.width);
    height = std::max(height, clip.height);
    const WmRect f = frame();
    // WmView::SetFrame is called directly, bypassing any override of SetFrame.
    if (f.width != width || f.height != height) WmView::SetFrame(WmRect{f.x, f.y, width, height});
    const WmRect v = WmDocumentVisibleRect(scroll);
    WmScrollToPoint(scroll, WmPoint{v.x, v.y});  // clamps to the new size
  } else {
    const WmRect f = frame();
    // Without a scroll view only the height follows the rows; the width stays as set.
    if (f.height != height) WmView::SetFrame(WmRect{f.x, f.y, f.width, height});
  }
}

WmRect WmTableView::RectOfRow(int row) const {
  // The pitch includes the vertical spacing; with the defaults it is 16 + 2 = 18, so row 3 spans y
  // 54 to 72 across the full table width. The row is not checked against the row count.
  const double pitch = rowHeight + intercellSpacing.height;
  return WmRect{0, row * pitch, frame().width, pitch};
}

WmRect WmTableView::RectOfColumn(int column) const {
  double x = 0;
  for (int i = 0; i < static_cast<int>(m_columns.size()); ++i) {
    const WmTableColumn* c = m_columns[static_cast<size_t>(i)];
    // A hidden column keeps its position with zero width. With widths 100 and 50 and spacing 3,
    // column 1 starts at x 103 and is 53 wide; an index outside the columns gives an empty rect.
    const double w = c->hidden ? 0 : c->width + intercellSpacing.width;
    if (i == column) return WmRect{x, 0, w, frame().height};
    x += w;
  }
  return WmRect();
}

WmRect WmTableView::FrameOfCell(int column, int row) const {
  const WmRect c = RectOfColumn(column), r = RectOfRow(row);
  // The cell is its column and row rects inset by half the spacing on each side: column 1 of row 3
  // above gives x 104.5, y 55, width 50, height 16. A negative or too-large column, or a negative
  // row, gives an empty rect.
  if (column < 0 || column >= static_cast<int>(m_columns.size()) || row < 0) return WmRect();
  return WmRect{c.x + intercellSpacing.width / 2, r.y + intercellSpacing.height / 2,
                std::max(0.0, c.width - intercellSpacing.width), rowHeight};
}

int WmTableView::RowAtPoint(WmPoint p) const {
  if (p.y < 0 || p.x < 0 || p.x >= frame().width) return -1;
  // Truncating division picks the row, so y 55 with pitch 18 is row 3; points past the last row or
  // outside the table's width give -1.
  const int row = static_cast<int>(p.y / (rowHeight + intercellSpacing.height));
  return row < m_rows ? row : -1;
}

int WmTableView::ColumnAtPoint(WmPoint p) const {
  if (p.x < 0) return -1;
  double x = 0;
  for (int i = 0; i < static_cast<int>(m_columns.size()); ++i) {
    const WmTableColumn* c = m_columns[static_cast<size_t>(i)];
    // Hidden columns are skipped, and because w includes the spacing, a point in the gap after a
    // column belongs to that column. The result is a display index.
    if (c->hidden) continue;
    const double w = c->width + intercellSpacing.width;
    if (p.x < x + w) return i;
    x += w;
  }
  return -1;
}

WmScrollView* WmTableView::EnclosingScrollView() const {
  WmView* clip = superview();
  // The table counts as a scroll view's document only when its superview is a clip view whose own
  // superview is a scroll view.
  if (!clip || !dynamic_cast<WmClipView*>(clip)) return nullptr;
  return dynamic_cast<WmScrollView*>(clip->superview());
}

WmRect WmTableView::VisibleRect() const {
  WmScrollView* scroll = EnclosingScrollView();
  return scroll ? WmDocumentVisibleRect(scroll) : WmRect();
}

void WmTableView::ScrollRowToVisible(int row) {
  if (row < 0 || row >= m_rows) return;
  WmRect r = RectOfRow(row);
  const WmRect v = VisibleRect();
  // Using the visible horizontal extent keeps the horizontal offset, so only vertical scrolling
  // happens; ScrollColumnToVisible does the same for the vertical axis.
  r.x = v.x;
  r.width = v.width;
  WmScrollRectToVisible(EnclosingScrollView(), r);
}

void WmTableView::ScrollColumnToVisible(int column) {
  if (column < 0 || column >= static_cast<int>(m_columns.size())) return;
  WmRect r = RectOfColumn(column);
  const WmRect v = VisibleRect();
  r.y = v.y;
  r.height = v.height;
  WmScrollRectToVisible(EnclosingScrollView(), r);
}

void WmTableView::SelectRows(const std::vector<int>& rows, bool extend) {
  // Without extend the old selection is dropped first.
  if (!extend) m_selected.clear();
  for (int row : rows) {
    if (row < 0 || row >= m_rows) continue;
    // Under single selection each valid row replaces the previous, so the last valid row wins:
    // rows {5, 99, 7} with 10 rows give {7} and current row 7. Out-of-range rows are skipped.
    if (!allowsMultipleSelection) m_selected.clear();
    m_selected.insert(row);
    m_current = row;
  }
  // The current row is -1 whenever nothing is selected.
  if (m_selected.empty()) m_current = -1;
  SetNeedsDisplay(true);
}

void WmTableView::DeselectRow(int row) {
  // A row that was not selected changes nothing and causes no redraw.
  if (!m_selected.erase(row)) return;
  if (m_current == row) m_current = m_selected.empty() ? -1 : *m_selected.rbegin();
  SetNeedsDisplay(true);
}

void WmTableView::DeselectAll() {
  m_selected.clear();
  m_current = -1;
  SetNeedsDisplay(true);
}

bool WmTableView::HasFocus() const {
  WmWindow* w = window();
  // Focus needs both: the table is its window's first responder and that window is the
  // application's key window.
  return w && w->firstResponder() == this && WmApplication::Shared().keyWindow() == w;
}

void WmTableView::HighlightSelectionInClipRect(const PaintTarget& t, const WmRect& clip) {
  const WmColor colour = HasFocus() ? WmColor{0.22f, 0.46f, 0.84f, 1} : WmColor{0.83f, 0.83f, 0.83f, 1};
  for (int row : m_selected) {
    const WmRect r = RectOfRow(row);
    // Rows entirely above or below the clip are skipped.
    if (r.y >= clip.y + clip.height || r.y + r.height <= clip.y) continue;
    WmFillRect(t, r, colour);
  }
}

void WmTableView::Draw(const PaintTarget& t, const WmRect& rect) {
  WmFillRect(t, rect, backgroundColor);
  // The rows in the area being drawn.
  const WmRect area{static_cast<double>(t.clipL - t.originX), static_cast<double>(t.clipT - t.originY),
                    static_cast<double>(t.clipR - t.clipL), static_cast<double>(t.clipB - t.clipT)};
  HighlightSelectionInClipRect(t, area);
  const double pitch = rowHeight + intercellSpacing.height;
  // Drawing starts at the first row touching the area and stops at the first row starting below
  // it.
  const int first = std::max(0, static_cast<int>(area.y / pitch));
  for (int row = first; row < m_rows && row * pitch < area.y + area.height; ++row)
    for (int c = 0; c < static_cast<int>(m_columns.size()); ++c) {
      WmTableColumn* column = m_columns[static_cast<size_t>(c)];
      if (column->hidden) continue;
      WmCell* cell = column->dataCell();
      // The column's one data cell is set up anew for each row before the hooks run; properties
      // not set here keep whatever the previous row's hooks left on it.
      cell->stringValue = ObjectValue(column, row);
      cell->highlighted = IsRowSelected(row);
      WillDisplayCell(cell, column, row);
      WmRect cellFrame = FrameOfCell(c, row);
      // WillDrawCell may move or shrink the frame before the cell draws, as the outline view does
      // for indentation.
      WillDrawCell(t, column, row, &cellFrame);
      cell->DrawWithFrame(t, cellFrame, this);
    }
  if (gridLines) {
    for (int row = first; row < m_rows && row * pitch < area.y + area.height; ++row) {
      const WmRect r = RectOfRow(row);
      // A grid line is the last pixel row of each row and the last pixel column of each visible
      // column, across the drawn area; hidden columns have zero width and get none.
      WmFillRect(t, WmRect{r.x, r.y + r.height - 1, r.width, 1}, gridColor);
    }
    for (int c = 0; c < static_cast<int>(m_columns.size()); ++c) {
      const WmRect r = RectOfColumn(c);
      if (r.width > 0) WmFillRect(t, WmRect{r.x + r.width - 1, area.y, 1, area.height}, gridColor);
    }
  }
}

void WmTableView::DrawHeader(const PaintTarget& t, double width) {
  WmFillRect(t, WmRect{0, 0, width, headerHeight}, WmColor{0.93f, 0.93f, 0.93f, 1});
  WmFillRect(t, WmRect{0, headerHeight - 1, width, 1}, WmColor{0.7f, 0.7f, 0.7f, 1});
  // Columns are shifted by the table's horizontal scroll so the titles stay over their columns.
  const double dx = -VisibleRect().x;
  for (int c = 0; c < static_cast<int>(m_columns.size()); ++c) {
    const WmTableColumn* column = m_columns[static_cast<size_t>(c)];
    if (column->hidden) continue;
    const WmRect r = RectOfColumn(c);
    WmCell title;
    title.stringValue = column->title;
    title.alignment = column->headerAlignment;
    title.DrawText(
        t, WmRect{r.x + dx + 2, 0, r.width - 4 - (column->indicatorImage.empty() ? 0 : 10), headerHeight});
    if (!column->indicatorImage.empty())
      WmFillRect(t, WmRect{r.x + dx + r.width - 12, headerHeight / 2 - 2, 6, 4},
                 WmColor{0.4f, 0.4f, 0.4f, 1});
    // A separator line at each column's right edge, 2 pixels short of the header's top and bottom.
    WmFillRect(t, WmRect{r.x + dx + r.width - 1, 2, 1, headerHeight - 4}, WmColor{0.7f, 0.7f, 0.7f, 1});
  }
}

WmPoint WmTableView::LocalPoint(const WmMouseEvent& event) const {
  return ConvertFrom(event.location, nullptr);
}

void WmTableView::TrackPress(const WmMouseEvent& event) {
  const int row = RowAtPoint(LocalPoint(event));
  // The clicked row and column are recorded even when they are -1.
  clickedRow = row;
  clickedColumn = WmTableView::ColumnAtPoint(LocalPoint(event));
  // The selection before the press, compared at the end to decide whether to notify.
  const std::set<int> before = m_selected;
  if (row < 0) {
    // A press below the rows clears the selection only when empty selection is allowed and neither
    // Command nor Shift is held.
    if (allowsEmptySelection && !(event.modifiers & (kWmCommand | kWmShift))) DeselectAll();
  } else if ((event.modifiers & kWmCommand) && allowsMultipleSelection) {
    // Command toggles the row, but will not deselect the last selected row when empty selection is
    // not allowed. Command without multiple selection falls through to a plain press.
    if (IsRowSelected(row) && (allowsEmptySelection || m_selected.size() > 1))
      DeselectRow(row);
    else
      SelectRows({row}, true);
    m_anchor = row;
  } else if ((event.modifiers & kWmShift) && allowsMultipleSelection && m_anchor >= 0) {
    std::vector<int> range;
    // Shift selects from the anchor to the pressed row, replacing the selection; with anchor 5 and
    // a press on 2 the range is 2..5.
    for (int r = std::min(m_anchor, row); r <= std::max(m_anchor, row); ++r) range.push_back(r);
    SelectRows(range, false);
    // SelectRows left the current row at the range's end, so it is set back to the pressed row;
    // the anchor stays.
    m_current = row;
  } else {
    SelectRows({row}, false);
    m_anchor = row;
  }
  // Only a press that changed the set of selected rows calls SelectionDidChange.
  if (m_selected != before) SelectionDidChange();
}

void WmTableView::TrackRelease(const WmMouseEvent& event) {
  // Nothing runs once the table is no longer live.
  if (!WmIsLive(this)) return;
  // A second click runs the double action instead of the action; with no double action set, the
  // action runs.
  if (event.clickCount >= 2 && doubleAction)
    doubleAction(this);
  else if (action)
    action(this);
}

void WmTableView::MouseEvent(const WmMouseEvent& event) {
  if (!IsEnabled()) return;
  if (event.kind == kWmLeftDown)
    TrackPress(event);
  else if (event.kind == kWmLeftUp)
    TrackRelease(event);
}

// ---- WmOutlineView ----------------------------------------------------------------------------------

void WmOutlineView::Walk(void* item, int level, std::unordered_set<const void*>* seen, bool shown) {
  const int n = NumberOfChildren(item);
  for (int i = 0; i < n; ++i) {
    void* child = Child(i, item);
    // Null children and items already seen are skipped, so an item reached twice, or as its own
    // descendant, gets only its first row and the walk ends.
    if (!child || !seen->insert(child).second) continue;
    if (shown) m_flat.push_back(Row{child, level});
    // Collapsed subtrees are still walked with shown false, so every reachable item ends up in
    // seen even when it has no row; children are one level deeper than their parent.
    Walk(child, level + 1, seen, shown && IsExpandable(child) && m_expanded.count(child) != 0);
  }
}

void WmOutlineView::ReloadData() {
  m_flat.clear();
  std::unordered_set<const void*> seen;
  // m_flat must be rebuilt before the base reload, because the base reads the row count through
  // NumberOfRows.
  Walk(nullptr, 0, &seen, true);
  // Items that are gone leave the expanded set (their memory may come back
  // as other items).
  for (auto it = m_expanded.begin(); it != m_expanded.end();)
    it = seen.count(*it) ? std::next(it) : m_expanded.erase(it);
  WmTableView::ReloadData();
}

std::string WmOutlineView::ObjectValue(WmTableColumn* column, int row) {
  void* item = ItemAtRow(row);
  return item ? ItemValue(column, item) : std::string();
}

void* WmOutlineView::ItemAtRow(int row) const {
  // Rows outside the flattened list have no item.
  return row >= 0 && row < static_cast<int>(m_flat.size()) ? m_flat[static_cast<size_t>(row)].item : nullptr;
}

int WmOutlineView::RowForItem(const void* item) const {
  // A linear search returning the first row holding the item.
  for (size_t i = 0; i < m_flat.size(); ++i)
    if (m_flat[i].item == item) return static_cast<int>(i);
  return -1;
}

int WmOutlineView::LevelForRow(int row) const {
  return row >= 0 && row < static_cast<int>(m_flat.size()) ? m_flat[static_cast<size_t>(row)].level : -1;
}

void WmOutlineView::ReloadKeepingSelection() {
  // The selection follows its items; items no longer shown leave it.
  std::vector<void*> selected;
  // Selection is captured as items, since the reload moves rows.
  for (int row : SelectedRows()) selected.push_back(ItemAtRow(row));
  ReloadData();
  std::vector<int> rows;
  for (void* s : selected)
    if (RowForItem(s) >= 0) rows.push_back(RowForItem(s));
  SelectRows(rows, false);
}

void WmOutlineView::ExpandItem(void* item) {
  // Null, non-expandable and already expanded items do nothing.
  if (!item || !IsExpandable(item) || !m_expanded.insert(item).second) return;
  ReloadKeepingSelection();
}

void WmOutlineView::CollapseItem(void* item) {
  // Collapsing keeps the expanded state of the item's descendants, so they open again with it.
  if (!m_expanded.erase(item)) return;
  ReloadKeepingSelection();
}

void WmOutlineView::WillDrawCell(const PaintTarget& t, WmTableColumn* column, int row, WmRect* frame) {
  if (column != outlineTableColumn) return;
  // The indent is one slot per level plus one for the triangle: level 0 gives 16, level 1 gives
  // 32.
  const double indent = (LevelForRow(row) + 1) * indentationPerLevel;
  void* item = ItemAtRow(row);
  if (item && IsExpandable(item)) {
    // The disclosure triangle: right-pointing when collapsed, down when open.
    const double cx = indent - indentationPerLevel / 2, cy = frame->y + frame->height / 2;
    const WmColor grey{0.45f, 0.45f, 0.45f, 1};
    for (int k = 0; k < 4; ++k) {
      // Four one-pixel lines shrinking 8, 6, 4, 2 long: horizontal lines stacked down when
      // expanded, vertical lines stacked right when collapsed.
      if (IsItemExpanded(item))
        WmFillRect(t, WmRect{cx - 4 + k, cy - 2 + k, 8.0 - 2 * k, 1}, grey);
      else
        WmFillRect(t, WmRect{cx - 2 + k, cy - 4 + k, 1, 8.0 - 2 * k}, grey);
    }
  }
  // The cell's text starts after the indent; the width never goes below 0.
  frame->x += indent;
  frame->width = std::max(0.0, frame->width - indent);
}

void WmOutlineView::MouseEvent(const WmMouseEvent& event) {
  if (!IsEnabled()) return;
  if (event.kind == kWmLeftDown) {
    const WmPoint p = LocalPoint(event);
    const int row = RowAtPoint(p);
    void* item = ItemAtRow(row);
    const double triangle = (LevelForRow(row) + 1) * indentationPerLevel;
    // The hit zone is the triangle's slot, from indent minus one slot up to the indent, anywhere
    // in the row's height; a press there toggles the item and does not go on to select.
    if (item && IsExpandable(item) && p.x < triangle && p.x >= triangle - indentationPerLevel) {
      if (IsItemExpanded(item))
        CollapseItem(item);
      else
        ExpandItem(item);
      return;
    }
  }
  WmTableView::MouseEvent(event);
}

// ---- WmTabView -------------------------------------------------------------------------------------

void WmTabView::InsertTab(const std::string& label, int index) {
  // The index is clamped to 0..count, so index 10 with 3 tabs appends.
  index = std::max(0, std::min(index, static_cast<int>(m_labels.size())));
  m_labels.insert(m_labels.begin() + index, label);
  // The selected index moves up when the tab is inserted at or before it, keeping the same tab
  // selected.
  if (m_selected >= index) ++m_selected;
  SetNeedsDisplay(true);
  // With nothing selected the new tab is selected, which calls DidSelectTab.
  if (m_selected < 0) SelectTab(index);
}

void WmTabView::RemoveTab(int index) {
  if (index < 0 || index >= static_cast<int>(m_labels.size())) return;
  m_labels.erase(m_labels.begin() + index);
  SetNeedsDisplay(true);
  if (m_selected == index) {
    // The selection is reset first so SelectTab's same-index check does not skip the neighbour,
    // which is the tab now at index or the last one: with 3 tabs and tab 2 selected, removing 2
    // selects 1.
    m_selected = -1;
    if (!m_labels.empty()) SelectTab(std::min(index, static_cast<int>(m_labels.size()) - 1));
  } else if (m_selected > index) {
    // A selected tab after the removed one moves down without calling DidSelectTab.
    --m_selected;
  }
}

void WmTabView::SelectTab(int index) {
  // Out-of-range indices and the already selected tab do nothing, so DidSelectTab runs only on a
  // real change.
  if (index < 0 || index >= static_cast<int>(m_labels.size()) || index == m_selected) return;
  m_selected = index;
  SetNeedsDisplay(true);
  DidSelectTab(index);
}

void WmTabView::MouseEvent(const WmMouseEvent& event) {
  if (event.kind != kWmLeftDown || !IsEnabled() || m_labels.empty()) return;
  WmPoint p = ConvertFrom(event.location, nullptr);
  // The point is made top-down so the tab strip is at the top for both flipped and unflipped
  // views.
  if (!IsFlipped()) p.y = frame().height - p.y;
  if (p.y < 0 || p.y >= tabHeight) return;
  const double w = frame().width / static_cast<double>(m_labels.size());
  // Tabs share the width equally; with width 300 and 3 tabs, x 250 gives tab 2, and the min keeps
  // x at the very right edge on the last tab.
  SelectTab(std::min(static_cast<int>(p.x / w), static_cast<int>(m_labels.size()) - 1));
}

void WmTabView::Draw(const PaintTarget& t, const WmRect&) {
  // Tabs across the top, the pane below (a flipped view's coordinates are
  // used for the surface either way: the target starts at the top left).
  const WmRect f = bounds();
  // The pane's border starts half a tab's height down so the tabs overlap its top edge.
  WmFillRect(t, WmRect{0, tabHeight / 2, f.width, f.height - tabHeight / 2}, WmColor{0.6f, 0.6f, 0.6f, 1});
  WmFillRect(t, WmRect{1, tabHeight / 2 + 1, f.width - 2, f.height - tabHeight / 2 - 2},
             WmColor{0.91f, 0.91f, 0.91f, 1});
  if (m_labels.empty()) return;
  const double w = f.width / static_cast<double>(m_labels.size());
  for (size_t i = 0; i < m_labels.size(); ++i) {
    // Each tab is its equal share of the width, inset 2 pixels on either side, and 2 pixels less
    // than tabHeight tall.
    const WmRect r{w * static_cast<double>(i) + 2, 0, w - 4, tabHeight - 2};
    const bool on = static_cast<int>(i) == m_selected;
    WmFillRect(t, r, WmColor{0.6f, 0.6f, 0.6f, 1});
    WmFillRect(t, WmRect{r.x + 1, r.y + 1, r.width - 2, r.height - 2},
               on ? WmColor{0.22f, 0.46f, 0.84f, 1} : WmColor{0.97f, 0.97f, 0.97f, 1});
    WmCell label;
    label.stringValue = m_labels[i];
    label.alignment = 2;
    if (on) {
      label.hasTextColor = true;
      label.textColor = WmColor{1, 1, 1, 1};
    }
    label.DrawText(t, r);
  }
}

// ---- WmProgressIndicator --------------------------------------------------------------------------------

void WmProgressIndicator::SetValue(double v) {
  // The value is kept between minValue and maxValue.
  value = std::max(minValue, std::min(v, maxValue));
  SetNeedsDisplay(true);
}

void WmProgressIndicator::Draw(const PaintTarget& t, const WmRect&) {
  const WmRect f = bounds();
  WmFillRect(t, f, WmColor{0.6f, 0.6f, 0.6f, 1});
  WmFillRect(t, WmRect{1, 1, f.width - 2, f.height - 2}, WmColor{0.95f, 0.95f, 0.95f, 1});
  const double span = maxValue - minValue;
  // The filled fraction is 0 when indeterminate or when the range is empty or reversed; value 25
  // of 0..100 in a bar 102 wide fills 25 pixels inside the 1-pixel border.
  const double part = indeterminate || span <= 0 ? 0 : (value - minValue) / span;
  WmFillRect(t, WmRect{1, 1, (f.width - 2) * part, f.height - 2}, WmColor{0.22f, 0.46f, 0.84f, 1});
}

// ---- Sliders and popups (plain controls of WindowModel.h) --------------------------------------------

namespace {
const WmColor kFrameGrey{0.6f, 0.6f, 0.6f, 1};
const WmColor kFace{0.97f, 0.97f, 0.97f, 1};
const WmColor kAccent{0.22f, 0.46f, 0.84f, 1};

// The point of an event in a view, top-down.
WmPoint TopDown(const WmView* view, const WmMouseEvent& event) {
  WmPoint p = view->ConvertFrom(event.location, nullptr);
  // Unflipped views measure y from the bottom, so it is mirrored against the frame's height.
  if (!view->IsFlipped()) p.y = view->frame().height - p.y;
  return p;
}
}  // namespace

void WmSlider::Draw(const PaintTarget& t, const WmRect&) {
  const WmRect f = bounds();
  const double knob = std::min(f.height, 12.0);
  // The knob is at most 12 square; its centre travels between knob/2 and width - knob/2, so the
  // track is the width less one knob.
  const double track = f.width - knob;
  WmFillRect(t, WmRect{knob / 2, f.height / 2 - 2, track, 4}, kFrameGrey);
  const double span = maximum - minimum;
  const double part = span > 0 ? std::max(0.0, std::min(1.0, (value - minimum) / span)) : 0;
  WmFillRect(t, WmRect{knob / 2, f.height / 2 - 2, track * part, 4}, kAccent);
  // The knob's left edge is at track * part, which puts its centre at the filled end. With width
  // 112, height 20 and value 30 of 0..100, knob is 12, track 100 and the knob starts at x 30.
  const WmRect k{track * part, f.height / 2 - knob / 2, knob, knob};
  WmFillRect(t, k, kFrameGrey);
  WmFillRect(t, WmRect{k.x + 1, k.y + 1, k.width - 2, k.height - 2}, IsEnabled() ? kFace : kFrameGrey);
}

void WmSlider::MouseEvent(const WmMouseEvent& event) {
  if (!IsEnabled() || (event.kind != kWmLeftDown && event.kind != kWmLeftDragged)) return;
  const WmPoint p = TopDown(this, event);
  const double knob = std::min(frame().height, 12.0);
  // The track is at least 1 so a very narrow slider does not divide by zero.
  const double track = std::max(1.0, frame().width - knob);
  // The knob centre follows the pointer: with track 100 and knob 12, x 56 gives part 0.5, or value
  // 50 of 0..100.
  const double part = std::max(0.0, std::min(1.0, (p.x - knob / 2) / track));
  const double v = minimum + part * (maximum - minimum);
  // An unchanged value neither redraws nor runs the action, so drags within one value stay quiet.
  if (v == value) return;
  value = v;
  SetNeedsDisplay(true);
  if (action) action(this);
}

// The arrow area is square up to 18 pixels wide.
double WmPopup::ArrowWidth() const { return std::min(frame().height, 18.0); }

void WmPopup::Draw(const PaintTarget& t, const WmRect&) {
  const WmRect f = bounds();
  WmFillRect(t, f, kFrameGrey);
  WmFillRect(t, WmRect{1, 1, f.width - 2, f.height - 2}, IsEnabled() ? WmColor{1, 1, 1, 1} : kFace);
  const double arrow = ArrowWidth();
  WmFillRect(t, WmRect{f.width - arrow, 1, arrow - 1, f.height - 2}, kAccent);
  for (int row = 0; row < 4; ++row)  // a small downward triangle
    WmFillRect(t, WmRect{f.width - arrow / 2 - 4 + row, f.height / 2 - 2 + row, 8.0 - 2 * row, 1},
               WmColor{1, 1, 1, 1});
  WmCell label;
  // A combo shows its text; a plain popup shows the selected item, and nothing when the selection
  // is out of range.
  if (isCombo)
    label.stringValue = text;
  else if (selected >= 0 && selected < static_cast<int>(items.size()))
    label.stringValue = items[static_cast<size_t>(selected)].text;
  label.DrawText(t, WmRect{2, 0, f.width - arrow - 4, f.height});
}

void WmPopup::MouseEvent(const WmMouseEvent& event) {
  if (!IsEnabled() || event.kind != kWmLeftDown) return;
  // On an editable combo, a press left of the arrow starts the field editor instead of the menu.
  if (isCombo && editable && TopDown(this, event).x < frame().width - ArrowWidth()) {
    WmFieldEditor::Begin(this);  // the press is on the text: typing
    return;
  }
  WmApplication& app = WmApplication::Shared();
  if (isCombo && willPopUp) willPopUp(this);
  // The popup is checked for liveness after willPopUp, which runs first; with no items or no menu
  // hook there is no menu.
  if (!WmIsLive(this) || items.empty() || !app.popupMenuHook) return;
  WmMenu* menu = WmMenu::Create();
  for (size_t i = 0; i < items.size(); ++i) {
    WmMenuItem item;
    item.title = items[i].text;
    // Each item's tag is its index, and the current item is checked.
    item.tag = static_cast<int>(i);
    item.checked = static_cast<int>(i) == selected;
    menu->items.push_back(std::move(item));
  }
  WmMenu* chosenMenu = nullptr;
  int chosen = -1;
  const WmWindow* w = window();
  // The menu is placed at the screen position of the view's local origin, or at 0, 0 without a
  // window.
  const WmPoint screen = w ? w->BaseToScreen(ConvertTo(WmPoint{0, 0}, nullptr)) : WmPoint{};
  // A choice counts only when the hook returns true and reports a choice from this menu.
  const bool picked = app.popupMenuHook(menu, this, screen, &chosenMenu, &chosen) && chosenMenu == menu;
  menu->Release();
  // The menu is released before the result is used; liveness is checked again after the hook, and
  // the chosen index must be one of the items.
  if (!picked || !WmIsLive(this) || chosen < 0 || chosen >= static_cast<int>(items.size())) return;
  const bool changed = chosen != selected;
  selected = chosen;
  if (isCombo) text = items[static_cast<size_t>(chosen)].text;
  SetNeedsDisplay(true);
  // A combo notifies only when the selection changed; a plain popup runs its action for any
  // choice, even the item already selected.
  if (isCombo) {
    if (changed && selectionDidChange) selectionDidChange(this);
  } else if (action) {
    action(this);
  }
}
