// The vertical scroll bar of a scroll view: at the right edge, over the
// document, while the document is taller than the visible area. Its knob
// tells where the visible part lies and how much of the document it shows;
// a press or a drag on the bar puts the knob's middle there.
#include <algorithm>

#include "platform/window/WindowControls.h"
#include "platform/window/WindowModel.h"

namespace {

// The bar's width, and the shortest its knob gets.
const double kBarWidth = 11;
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

void WmScrollView::TileScroller() {
  const WmView* doc = documentView();
  const WmRect clip = m_clip->frame();
  const bool shows = hasVerticalScroller && doc && doc->frame().height > clip.height;
  if (!shows) {
    if (m_scroller && !m_scroller->IsHidden()) m_scroller->SetHidden(true);
    return;
  }
  if (!m_scroller) {
    m_scroller = new WmScroller(this);
    AddSubview(m_scroller);
  }
  const WmRect bar{clip.x + clip.width - kBarWidth, clip.y, kBarWidth, clip.height};
  if (m_scroller->frame().x != bar.x || m_scroller->frame().y != bar.y ||
      m_scroller->frame().width != bar.width || m_scroller->frame().height != bar.height)
    m_scroller->SetFrame(bar);
  if (m_scroller->IsHidden()) m_scroller->SetHidden(false);
  m_scroller->SetNeedsDisplay(true);
}
