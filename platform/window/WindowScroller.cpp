// The vertical scroll bar of a scroll view: at the right edge while the
// document is taller than the visible area, beside a text (which is laid
// out in the narrower room), over any other document. Its knob tells where
// the visible part lies and how much of the document it shows; a press or
// a drag on the bar puts the knob's middle there.
#include <algorithm>

#include "platform/window/WindowControls.h"
#include "platform/window/WindowModel.h"

namespace {

// The bar's width, and the shortest its knob gets.
const double kBarWidth = 16;
const double kShortestKnob = 12;

class WmScroller : public WmView {
 public:
  explicit WmScroller(WmScrollView* scroll) : WmView(WmRect()), m_scroll(scroll) { SetFlipped(true); }
  void Draw(const PaintTarget& t, const WmRect&) override {
    const WmRect f = bounds();
    WmFillRect(t, f, WmColor{0.9f, 0.9f, 0.9f, 1});
    const WmRect knob = Knob();
    WmFillRect(t, WmRect{knob.x + 2, knob.y + 1, knob.width - 4, knob.height - 2},
               WmColor{0.55f, 0.55f, 0.55f, 1});
  }
  void MouseEvent(const WmMouseEvent& event) override {
    if (event.kind != kWmLeftDown && event.kind != kWmLeftDragged) return;
    const WmView* doc = m_scroll->documentView();
    if (!doc) return;
    const double y = ConvertFrom(event.location, nullptr).y, h = frame().height;
    const double knob = Knob().height;
    const double room = h - knob, range = doc->frame().height - m_scroll->clip()->frame().height;
    if (room <= 0 || range <= 0) return;
    const WmRect v = WmDocumentVisibleRect(m_scroll);
    WmScrollToPoint(m_scroll, WmPoint{v.x, (y - knob / 2) / room * range});
  }
  const char* ClassName() const override { return "NSScroller"; }

 private:
  // The knob, in the bar's own coordinates.
  WmRect Knob() const {
    const WmView* doc = m_scroll->documentView();
    const double h = frame().height, total = doc ? doc->frame().height : 0;
    const double visible = m_scroll->clip()->frame().height;
    if (total <= visible || h <= 0) return WmRect{0, 0, kBarWidth, h};
    const double length = std::min(h, std::max(kShortestKnob, h * visible / total));
    const double top = (h - length) * WmDocumentVisibleRect(m_scroll).y / (total - visible);
    return WmRect{0, std::max(0.0, std::min(top, h - length)), kBarWidth, length};
  }

  WmScrollView* m_scroll;
};

}  // namespace

double WmScrollerWidth() { return kBarWidth; }

void WmScrollView::TileScroller() {
  if (m_tiling) return;  // a text rewrapped below tiles once it is done
  m_tiling = true;
  WmView* doc = documentView();
  auto* text = dynamic_cast<WmTextView*>(doc);
  bool shows = false;
  // A text's lines lie beside the bar, never under it: while the bar shows
  // the visible area is narrower, and the text is laid out to that width
  // (which may make it taller; narrower never makes it shorter, so the
  // bar's showing settles at the second pass).
  for (int pass = 0; pass < 3; ++pass) {
    const WmRect clip = m_clip->frame();
    shows = hasVerticalScroller && doc && doc->frame().height > clip.height;
    const double width = std::max(0.0, frame().width - (shows && text ? kBarWidth : 0));
    if (!text || clip.width == width) break;
    m_clip->SetFrame(WmRect{clip.x, clip.y, width, clip.height});
    if (hasHorizontalScroller) break;
    const WmRect f = text->frame();
    text->SetFrame(WmRect{f.x, f.y, width, f.height});
    text->SizeToText();
  }
  m_tiling = false;
  const WmRect clip = m_clip->frame();
  if (!shows) {
    if (m_scroller && !m_scroller->IsHidden()) m_scroller->SetHidden(true);
    return;
  }
  if (!m_scroller) {
    m_scroller = new WmScroller(this);
    AddSubview(m_scroller);
  }
  const WmRect bar{frame().width - kBarWidth, clip.y, kBarWidth, clip.height};
  if (m_scroller->frame().x != bar.x || m_scroller->frame().y != bar.y ||
      m_scroller->frame().width != bar.width || m_scroller->frame().height != bar.height)
    m_scroller->SetFrame(bar);
  if (m_scroller->IsHidden()) m_scroller->SetHidden(false);
  m_scroller->SetNeedsDisplay(true);
}
