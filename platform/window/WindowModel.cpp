/*
 * Implements the in-memory window model: a registry of live objects, the view tree with its
 * coordinate conversions, hit testing, accessibility walks and software painting, top-level
 * windows, reference-counted menus, timers and the application's run loop. Views and windows are
 * registered when made; leaving the tree unregisters them at once through Autorelease, which
 * queues them in a pool that Step drains, so WmIsLive lets callers notice objects a callback took
 * away. Mouse events go from DeliverMouseEvent through WmWindow::SendMouseEvent to the hit view,
 * and unhandled events climb the superviews. Step pumps presenters, fires due timers, repaints
 * visible windows whose views need display, and drains the pool when no timer firing, modal
 * session or PoolHold is active.
 */
#include "platform/window/WindowModel.h"

#include <time.h>

#include <algorithm>
#include <mutex>
#include <type_traits>
#include <unordered_set>

#include "platform/window/WindowPresenter.h"

// ---- Registry ------------------------------------------------------------------

namespace {
// Every read and write of the registry takes this lock.
std::mutex g_registryLock;
std::unordered_set<const void*>& Registry() {
  // Allocated once and never destroyed, so objects destroyed during static teardown can still
  // unregister from it.
  static auto* registry = new std::unordered_set<const void*>;
  return *registry;
}
// Erasing an address that is not in the set does nothing, so an object that ReleaseTree or
// Autorelease already unregistered is unregistered again harmlessly by its destructor.
void Unregister(const void* object) {
  std::lock_guard<std::mutex> lock(g_registryLock);
  Registry().erase(object);
}

uint32_t MonotonicTicks() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                               static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}
}  // namespace

// Registration is by address, so an object later allocated at a freed address counts as live
// again.
WmObject::WmObject() {
  std::lock_guard<std::mutex> lock(g_registryLock);
  Registry().insert(this);
}
WmObject::~WmObject() { Unregister(this); }

bool WmIsLive(const void* object) {
  if (!object) return false;
  std::lock_guard<std::mutex> lock(g_registryLock);
  return Registry().count(object) != 0;
}

// ---- WmView ----------------------------------------------------------------------

WmView::WmView(const WmRect& frame) : m_frame(frame) {}

// Subviews that are still attached are deleted with their superview, and their destructors
// recurse; each WmObject destructor unregisters its own object.
WmView::~WmView() {
  for (WmView* view : m_subviews) delete view;
}

void WmView::AddSubview(WmView* view) { InsertSubview(view, m_subviews.size()); }

// Ignores null and self. A view already in a superview, this one included, is detached first, so
// the index counts the list without it; an index past the end appends. Example: with subviews [a,
// b, c], InsertSubview(a, 2) removes a and then inserts it at 2, giving [b, c, a].
void WmView::InsertSubview(WmView* view, size_t index) {
  if (!view || view == this) return;
  if (view->m_superview) view->Detach();
  if (index > m_subviews.size()) index = m_subviews.size();
  m_subviews.insert(m_subviews.begin() + static_cast<std::ptrdiff_t>(index), view);
  view->m_superview = this;
  // Only a root keeps m_window, so the inserted view drops any window it held as a root, and
  // window() now reaches this tree's root.
  view->SetWindowRecursive(window());
  DidAddSubview(view);
  SetNeedsDisplay(true);
}

// The window's first responder is cleared when it is this view or lies inside it, and this is done
// before the tree is cut, since window() could no longer find the window afterwards. A content
// view has no superview, so it is unhooked from the window instead. The caller owns the returned
// view.
WmView* WmView::Detach() {
  WmWindow* win = window();
  if (win && win->m_firstResponder &&
      (win->m_firstResponder == this || win->m_firstResponder->IsDescendantOf(this))) {
    win->m_firstResponder = nullptr;
    win->m_firstResponderIsWindow = true;
  }
  if (m_superview) {
    WmView* super = m_superview;
    super->WillRemoveSubview(this);
    auto& list = super->m_subviews;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    super->SetNeedsDisplay(true);
    m_superview = nullptr;
  } else if (win && win->m_content == this) {
    win->m_content = nullptr;
  }
  SetWindowRecursive(nullptr);
  return this;
}

// The view is unregistered at once and deleted at the next DrainPool, so callers up the stack can
// still touch its memory while WmIsLive reports it dead.
void WmView::RemoveFromSuperview() {
  Detach();
  WmApplication::Shared().Autorelease(this);
}

// Marks a whole subtree dead without freeing it; the memory goes with the root's destructor when
// the pool drains.
void WmView::ReleaseTree() {
  Unregister(this);
  for (WmView* view : m_subviews) view->ReleaseTree();
}

WmWindow* WmView::window() const {
  const WmView* view = this;
  while (view->m_superview) view = view->m_superview;
  return view->m_window;
}

void WmView::SetWindowRecursive(WmWindow* window) {
  // Only the root of a tree records the window; window() walks up to it.
  m_window = m_superview ? nullptr : window;
}

// A view counts as its own descendant.
bool WmView::IsDescendantOf(const WmView* ancestor) const {
  for (const WmView* view = this; view; view = view->m_superview)
    if (view == ancestor) return true;
  return false;
}

// The view and its superview are both marked wholly dirty, since the old and new areas both lie in
// the superview.
void WmView::SetFrame(const WmRect& frame) {
  m_frame = frame;
  SetNeedsDisplay(true);
  if (m_superview) m_superview->SetNeedsDisplay(true);
}

namespace {
// One level up: a point of view into its superview (or the window base).
WmPoint Up(const WmView* view, WmPoint p) {
  // Moves a point one level up. Example: a view with frame (10, 20, 100, 50) in an unflipped
  // superview of height 200, and point (5, 5) in the unflipped view: yUp is 5, bottom 20, result
  // (15, 25). If the superview is flipped, bottom is 200 - 20 - 50 = 130, superUp is 135 and y
  // becomes 200 - 135 = 65.
  const WmRect f = view->frame();
  // The point's height above the view's bottom edge, whether the view is flipped or not.
  const double yUp = view->IsFlipped() ? f.height - p.y : p.y;
  WmPoint q{f.x + p.x, 0};
  const WmView* super = view->superview();
  if (!super) {
    q.y = f.y + yUp;
    return q;
  }
  const double superHeight = super->frame().height;
  // The view's bottom edge, measured upward in the superview.
  const double bottom = super->IsFlipped() ? superHeight - f.y - f.height : f.y;
  const double superUp = bottom + yUp;
  q.y = super->IsFlipped() ? superHeight - superUp : superUp;
  return q;
}
// One level down: a point of the superview (or the window base) into view.
WmPoint Down(const WmView* view, WmPoint q) {
  // Undoes Up step by step, so a point taken up and then down again comes back to its starting
  // value.
  const WmRect f = view->frame();
  const WmView* super = view->superview();
  double yUp;
  if (!super) {
    // A root view sits in window base coordinates, which are never flipped.
    yUp = q.y - f.y;
  } else {
    const double superHeight = super->frame().height;
    const double superUp = super->IsFlipped() ? superHeight - q.y : q.y;
    const double bottom = super->IsFlipped() ? superHeight - f.y - f.height : f.y;
    yUp = superUp - bottom;
  }
  return WmPoint{q.x - f.x, view->IsFlipped() ? f.height - yUp : yUp};
}
// Walks from the view up to its root and ends in window base coordinates; a null view leaves the
// point unchanged.
WmPoint ToBase(const WmView* view, WmPoint p) {
  for (; view; view = view->superview()) p = Up(view, p);
  return p;
}
WmPoint FromBase(const WmView* view, WmPoint p) {
  if (!view) return p;
  // Collects the chain from leaf to root, then applies Down from the root outward, because each
  // level needs the point in its superview's coordinates first.
  std::vector<const WmView*> chain;
  for (; view; view = view->superview()) chain.push_back(view);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = Down(*it, p);
  return p;
}
}  // namespace

// Both conversions pass through window base coordinates, so they give meaningful results only
// between views of the same window; a null other stands for the base.
WmPoint WmView::ConvertTo(WmPoint p, const WmView* other) const { return FromBase(other, ToBase(this, p)); }
WmPoint WmView::ConvertFrom(WmPoint p, const WmView* other) const {
  return FromBase(this, other ? ToBase(other, p) : p);
}

// A hidden view hides its whole subtree from hits. Subviews are tried from last to first, so where
// views overlap, the one added last wins, and Paint also draws that one on top.
WmView* WmView::HitTest(WmPoint p) {
  if (m_hidden) return nullptr;
  const WmPoint local = Down(this, p);
  // Contains takes in the origin edges and leaves out the far edges, so two adjacent views never
  // both claim a point.
  if (!bounds().Contains(local.x, local.y)) return nullptr;
  for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it)
    if (WmView* hit = (*it)->HitTest(local)) return hit;
  return this;
}

// ---- Accessibility ---------------------------------------------------------------

namespace {
void AppendUnignored(WmAccessibilityElement* element, std::vector<WmAccessibilityElement*>* out, int depth) {
  if (!element) return;
  // Past depth 64, an ignored element is kept as it is instead of being opened, which bounds the
  // recursion on very deep trees.
  if (!element->AccessibilityIsIgnored() || depth > 64) {
    out->push_back(element);
    return;
  }
  for (WmAccessibilityElement* child : element->AccessibilityChildren())
    AppendUnignored(child, out, depth + 1);
}
}  // namespace

std::vector<WmAccessibilityElement*> WmUnignoredChildren(
    const std::vector<WmAccessibilityElement*>& elements) {
  std::vector<WmAccessibilityElement*> out;
  for (WmAccessibilityElement* element : elements) AppendUnignored(element, &out, 0);
  return out;
}

// Works through the window: the screen point goes to base coordinates and then into this view's
// superview, which is the space HitTest takes.
WmAccessibilityElement* WmView::AccessibilityHitTest(WmPoint screen) {
  WmWindow* win = window();
  if (!win) return this;
  const WmPoint base = win->ScreenToBase(screen);
  // HitTest takes the point in the superview's coordinates.
  const WmPoint p = m_superview ? m_superview->ConvertFrom(base, nullptr) : base;
  WmView* hit = HitTest(p);
  // A deeper view answers for itself, so its own override can supply finer elements.
  if (hit && hit != this) return hit->AccessibilityHitTest(screen);
  // This view is the deepest: it, or the first ancestor not ignored.
  for (WmView* view = this; view; view = view->m_superview)
    if (!view->AccessibilityIsIgnored()) return view;
  // Reached only when this view and every one of its ancestors are ignored.
  return this;
}

// Null when the window's keyboard is outside this view. Otherwise the walk stops before it leaves
// this view, so an unignored ancestor above this view is never returned.
WmAccessibilityElement* WmView::AccessibilityFocusedElement() {
  WmWindow* win = window();
  WmView* responder = win ? win->firstResponder() : nullptr;
  if (!responder || !responder->IsDescendantOf(this)) return nullptr;
  for (WmView* view = responder; view && view != m_superview; view = view->m_superview)
    if (!view->AccessibilityIsIgnored()) return view;
  return nullptr;
}

std::vector<WmAccessibilityElement*> WmView::AccessibilityChildren() {
  return WmUnignoredChildren(std::vector<WmAccessibilityElement*>(m_subviews.begin(), m_subviews.end()));
}

// Only direct subviews are filtered by their hidden flag; WmUnignoredChildren then opens the
// ignored ones through AccessibilityChildren.
std::vector<WmAccessibilityElement*> WmView::AccessibilityVisibleChildren() {
  std::vector<WmAccessibilityElement*> shown;
  for (WmView* view : m_subviews)
    if (!view->m_hidden) shown.push_back(view);
  return WmUnignoredChildren(shown);
}

bool WmView::IsHiddenOrHasHiddenAncestor() const {
  for (const WmView* view = this; view; view = view->m_superview)
    if (view->m_hidden) return true;
  return false;
}

// Setting the current value again does nothing, hooks included. The superview repaints because the
// area this view covered changes.
void WmView::SetHidden(bool hidden) {
  if (hidden == m_hidden) return;
  m_hidden = hidden;
  if (m_superview) m_superview->SetNeedsDisplay(true);
  if (hidden)
    DidHide();
  else
    DidUnhide();
}

// True marks all of the bounds dirty; false empties the dirty rectangle, so a later
// SetNeedsDisplayInRect starts afresh.
void WmView::SetNeedsDisplay(bool needs) {
  m_needsDisplay = needs;
  m_dirty = needs ? bounds() : WmRect();
}

// Grows the dirty rectangle to the smallest one holding both. Example: dirty (0, 0, 10, 10) and
// rect (5, 5, 10, 10) give (0, 0, 15, 15). An empty dirty rectangle is replaced rather than
// merged, so its origin does not stretch the result.
void WmView::SetNeedsDisplayInRect(const WmRect& rect) {
  if (m_needsDisplay && !m_dirty.Empty()) {
    const double l = std::min(m_dirty.x, rect.x), t = std::min(m_dirty.y, rect.y);
    const double r = std::max(m_dirty.x + m_dirty.width, rect.x + rect.width);
    const double b = std::max(m_dirty.y + m_dirty.height, rect.y + rect.height);
    m_dirty = WmRect{l, t, r - l, b - t};
  } else {
    m_dirty = rect;
  }
  m_needsDisplay = true;
}

void WmView::Draw(const PaintTarget&, const WmRect&) {}

// Unhandled mouse and key events climb the superviews and stop at the root.
void WmView::MouseEvent(const WmMouseEvent& event) {
  if (m_superview) m_superview->MouseEvent(event);
}

void WmView::KeyEvent(const WmKeyEvent& event) {
  if (m_superview) m_superview->KeyEvent(event);
}

// ---- Controls ----------------------------------------------------------------------

namespace {
// Fills the half-open pixel rectangle [l, r) by [top, b), cut to the target's clip; when the two
// do not overlap, the loops make no pass.
void FillPixels(const WmView::PaintTarget& t, int l, int top, int r, int b, uint32_t word) {
  l = std::max(l, t.clipL);
  top = std::max(top, t.clipT);
  r = std::min(r, t.clipR);
  b = std::min(b, t.clipB);
  for (int y = top; y < b; ++y)
    for (int x = l; x < r; ++x) t.pixels[static_cast<size_t>(y) * static_cast<size_t>(t.rowSpan) + x] = word;
}
// A pixel word of grey level g (alpha, red, green, blue bytes in memory).
uint32_t Grey(uint32_t g) {
  // The bytes are written in memory order and then copied into the word, so the word keeps that
  // byte layout whatever the byte order.
  const uint8_t bytes[4] = {255, static_cast<uint8_t>(g), static_cast<uint8_t>(g), static_cast<uint8_t>(g)};
  uint32_t word;
  static_assert(sizeof word == sizeof bytes, "pixel word");
  __builtin_memcpy(&word, bytes, sizeof word);
  return word;
}
}  // namespace

// Acts only on a left-button release while enabled. A switch goes from 0 to 1, from 1 to -1 when
// mixed state is allowed and to 0 otherwise, and from -1 back to 0; a radio always turns on; a
// push button keeps its state. The action runs after the state changes.
void WmButton::MouseEvent(const WmMouseEvent& event) {
  if (event.kind != kWmLeftUp || !IsEnabled()) return;
  if (kind == kSwitch)
    state = (state == 0) ? 1 : (state == 1 && allowsMixedState) ? -1 : 0;
  else if (kind == kRadio)
    state = 1;
  SetNeedsDisplay(true);
  if (action) action(this);
}

// Paints in surface pixels from the target's origin: a one-pixel dark border, a lighter fill that
// is dimmer when disabled, and, for a switch or radio that is not off, a dark square inset by 4
// pixels. Example: a 20 by 16 button gets a mark from (4, 4) to (12, 12).
void WmButton::Draw(const PaintTarget& t, const WmRect&) {
  const int w = static_cast<int>(frame().width), h = static_cast<int>(frame().height);
  const int l = t.originX, top = t.originY;
  FillPixels(t, l, top, l + w, top + h, Grey(96));
  FillPixels(t, l + 1, top + 1, l + w - 1, top + h - 1, Grey(IsEnabled() ? 224 : 192));
  if (kind != kPush && state != 0)
    FillPixels(t, l + 4, top + 4, l + std::min(w, h) - 4, top + h - 4, Grey(32));
}

// The clip view fills the scroll view from its origin and is its first subview; documentView reads
// the clip's first subview.
WmScrollView::WmScrollView(const WmRect& frame)
    : WmView(frame), m_clip(new WmClipView(WmRect{0, 0, frame.width, frame.height})) {
  AddSubview(m_clip);
}

WmView* WmScrollView::documentView() const {
  return m_clip->subviews().empty() ? nullptr : m_clip->subviews()[0];
}

// Every subview of the clip goes to the release pool before the new view is added; the scroller is
// then laid out again.
void WmScrollView::SetDocumentView(WmView* view) {
  while (!m_clip->subviews().empty()) m_clip->subviews()[0]->RemoveFromSuperview();
  if (view) m_clip->AddSubview(view);
  TileScroller();
}

// The clip follows the new size, at origin 0, 0.
void WmScrollView::SetFrame(const WmRect& frame) {
  WmView::SetFrame(frame);
  m_clip->SetFrame(WmRect{0, 0, frame.width, frame.height});
  TileScroller();
}

// ---- WmWindow ----------------------------------------------------------------------

WmWindow::WmWindow(const WmRect& frame, unsigned styleMask) : m_frame(frame), m_style(styleMask) {
  WmApplication& app = WmApplication::Shared();
  // Numbers come from a counter that only ever increases; Add lists the window at the back, as
  // ordered out.
  m_number = app.m_nextNumber++;
  app.Add(this);
  // The default content view is a plain root view covering the whole content, linked to the window
  // directly through m_window.
  m_content = new WmView(WmRect{0, 0, frame.width, frame.height});
  m_content->m_window = this;
}

WmWindow::~WmWindow() {
  // The presenter goes first, while the content tree still exists.
  m_presenter.reset();
  delete m_content;
}

// The old content view is detached, not freed. The new one leaves any superview or window it had,
// is sized to the content at 0, 0, and becomes the root that window() finds.
WmView* WmWindow::SetContentView(WmView* view) {
  WmView* old = m_content;
  if (old) {
    old->Detach();
  }
  m_content = nullptr;
  if (view) {
    if (view->m_superview || view->window()) view->Detach();
    view->m_frame = WmRect{0, 0, m_frame.width, m_frame.height};
    view->m_window = this;
    m_content = view;
    view->SetNeedsDisplay(true);
  }
  return old;
}

// Children keep their offsets: each moves by the same dx and dy and keeps its size. Example: a
// parent moved from (100, 100) to (130, 90) moves a child at (150, 120) to (180, 110).
// WindowDidMove fires only when the origin changed, not on a resize alone.
void WmWindow::SetFrame(const WmRect& frame, bool display) {
  const double dx = frame.x - m_frame.x, dy = frame.y - m_frame.y;
  const bool moved = dx != 0 || dy != 0;
  m_frame = frame;
  for (WmWindow* child : m_children) {
    WmRect f = child->m_frame;
    f.x += dx;
    f.y += dy;
    child->m_frame = f;
  }
  if (m_content) {
    m_content->m_frame = WmRect{0, 0, frame.width, frame.height};
    m_content->SetNeedsDisplay(true);
  }
  if (m_presenter) m_presenter->Update();
  if (display && m_visible) {
    Display();
    Flush();
  }
  if (moved) WindowDidMove();
}

// BringToFront also raises the visible children, which end up ahead of this window. The whole
// content is repainted and handed to the presenter, whether or not any view asked for it.
void WmWindow::OrderFront() {
  WmApplication& app = WmApplication::Shared();
  m_visible = true;
  m_miniaturized = false;
  app.BringToFront(this);
  EnsurePresenter();
  if (m_presenter) m_presenter->Show();
  DisplayAll();
  Flush();
}

// Made at most once per window; without a factory the window stays headless, and every presenter
// call is skipped.
WmPresenter* WmWindow::EnsurePresenter() {
  WmApplication& app = WmApplication::Shared();
  if (!m_presenter && app.presenterFactory) m_presenter = app.presenterFactory(this);
  return m_presenter.get();
}

// The window keeps its place in the application's list; only its visibility, key status and main
// status change.
void WmWindow::OrderOut() {
  WmApplication& app = WmApplication::Shared();
  m_visible = false;
  if (m_presenter) m_presenter->Hide();
  if (app.m_key == this) app.SetKey(nullptr);
  if (app.m_main == this) app.m_main = nullptr;
}

// Key status follows ordering front, and only for a window that agrees to it; SetKey also makes
// the window main.
void WmWindow::MakeKeyAndOrderFront() {
  OrderFront();
  if (CanBecomeKeyWindow()) WmApplication::Shared().SetKey(this);
}

void WmWindow::Miniaturize() {
  m_miniaturized = true;
  m_visible = false;
  if (m_presenter) m_presenter->Hide();
}

// Uses the main screen's visible frame, or 1024 by 768 at the origin when no screen is known.
// Example: a 200 by 100 window on the default screen goes to (412, 334).
void WmWindow::Center() {
  WmApplication& app = WmApplication::Shared();
  WmRect screen{0, 0, 1024, 768};
  if (!app.screens.empty()) screen = app.screens[0].visibleFrame;
  WmRect f = m_frame;
  f.x = screen.x + (screen.width - f.width) / 2;
  f.y = screen.y + (screen.height - f.height) / 2;
  SetFrame(f, true);
}

// Runs once per window. Child windows are orphaned, not closed. Remove drops key and main status
// and aborts any modal session on the window; the content tree and then the window are
// unregistered, and the window is pooled, so the next drain frees it and its destructor deletes
// the content.
void WmWindow::Close() {
  if (m_closed) return;
  m_closed = true;
  OrderOut();
  if (m_parent) m_parent->RemoveChildWindow(this);
  for (WmWindow* child : m_children) child->m_parent = nullptr;
  m_children.clear();
  WmApplication& app = WmApplication::Shared();
  app.Remove(this);
  if (m_content) m_content->ReleaseTree();
  app.Autorelease(this);
}

void WmWindow::PerformClose() {
  if (WindowShouldClose()) Close();
}

WmView* WmWindow::firstResponder() const { return m_firstResponderIsWindow ? nullptr : m_firstResponder; }

// Refuses a view of another window. Ending the field editor can run client callbacks that move or
// release views, so the view's window is checked again afterwards. The previous responder is told
// only when it is still live and is not the new one.
bool WmWindow::MakeFirstResponder(WmView* view) {
  if (view && view->window() != this) return false;
  // A field editor that loses the keyboard ends its editing.
  if (WmFieldEditor* editor = WmCurrentFieldEditor(this); editor && editor != view) {
    editor->End(WmTextEditingClient::kEndedElsewhere);
    if (view && view->window() != this) return false;  // the end took the view away
  }
  WmView* before = firstResponder();
  m_firstResponder = view;
  m_firstResponderIsWindow = view == nullptr;
  if (before && before != view && WmIsLive(before)) before->DidResignFirstResponder();
  return true;
}

// Ignores null, self, and a child that is already here; a child of another window is taken from
// that window first.
void WmWindow::AddChildWindow(WmWindow* child) {
  if (!child || child == this || child->m_parent == this) return;
  if (child->m_parent) child->m_parent->RemoveChildWindow(child);
  child->m_parent = this;
  m_children.push_back(child);
  if (m_visible) child->OrderFront();
}

void WmWindow::RemoveChildWindow(WmWindow* child) {
  // An unknown child is ignored; a removed child keeps its position and visibility.
  auto it = std::find(m_children.begin(), m_children.end(), child);
  if (it == m_children.end()) return;
  m_children.erase(it);
  child->m_parent = nullptr;
}

namespace {
// Hidden views are searched too, so a hidden view that needs display still causes a repaint.
bool TreeNeedsDisplay(const WmView* view) {
  if (view->NeedsDisplay()) return true;
  for (const WmView* sub : view->subviews())
    if (TreeNeedsDisplay(sub)) return true;
  return false;
}
void ClearTree(WmView* view) {
  view->SetNeedsDisplay(false);
  for (WmView* sub : view->subviews()) ClearTree(sub);
}
}  // namespace

bool WmWindow::ViewsNeedDisplay() const { return m_content && TreeNeedsDisplay(m_content); }

// Paints the view and its subtree in surface pixels, and a hidden view skips its subtree. The
// top-left corner is the point at y = height for an unflipped view and at y = 0 for a flipped one;
// it is converted to base coordinates, then to a row counted from the top.
void WmWindow::Paint(WmView* view, const WmView::PaintTarget& parent, bool) {
  if (view->IsHidden()) return;
  // The view's top-left corner in surface pixels.
  const WmPoint topLeft = ToBase(view, WmPoint{0, view->IsFlipped() ? 0.0 : view->frame().height});
  WmView::PaintTarget t = parent;
  t.originX = static_cast<int>(topLeft.x);
  // Example: on a surface 200 high, an unflipped view with frame (10, 20, 100, 50) in the content
  // view has its top at base y 70, so originY is 130 and its rows run to 180.
  t.originY = m_pixelHeight - static_cast<int>(topLeft.y);
  t.clipL = std::max(parent.clipL, t.originX);
  t.clipT = std::max(parent.clipT, t.originY);
  t.clipR = std::min(parent.clipR, t.originX + static_cast<int>(view->frame().width));
  t.clipB = std::min(parent.clipB, t.originY + static_cast<int>(view->frame().height));
  // The clip is the parent's clip cut to this view's frame; when nothing is left, neither the view
  // nor its subviews are drawn.
  if (t.clipR <= t.clipL || t.clipB <= t.clipT) return;
  view->Draw(t, view->bounds());
  view->SetNeedsDisplay(false);
  // The size is read again on each pass, and the loop walks by index.
  for (size_t i = 0; i < view->subviews().size(); ++i) Paint(view->subviews()[i], t, true);
}

// Repaints only when the window size no longer matches the surface or some view needs display, and
// then repaints everything through DisplayAll.
void WmWindow::Display() {
  if (!m_content) return;
  const int w = static_cast<int>(m_frame.width), h = static_cast<int>(m_frame.height);
  const bool resized = w != m_pixelWidth || h != m_pixelHeight;
  if (!resized && !TreeNeedsDisplay(m_content)) return;
  DisplayAll();
}

// The surface is reallocated and zeroed only when its size changes; otherwise earlier pixels stay
// under views that paint nothing. A zero or negative size paints nothing, but the count still
// rises and every view is marked clean.
void WmWindow::DisplayAll() {
  if (!m_content) return;
  const int w = std::max(0, static_cast<int>(m_frame.width)),
            h = std::max(0, static_cast<int>(m_frame.height));
  if (w != m_pixelWidth || h != m_pixelHeight) {
    m_pixelWidth = w;
    m_pixelHeight = h;
    m_pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  }
  ++displayCount;
  if (w > 0 && h > 0) {
    WmView::PaintTarget t{m_pixels.data(), w, w, h, 0, 0, 0, 0, w, h};
    Paint(m_content, t, true);
  }
  ClearTree(m_content);
}

void WmWindow::Flush() {
  if (m_presenter && m_visible) m_presenter->Put();
}

// The event's location is in base coordinates, which is the space the content view's HitTest takes
// as root. The current event is saved and restored, so deliveries can nest.
void WmWindow::SendMouseEvent(const WmMouseEvent& event) {
  if (!m_content) return;
  const WmMouseEvent* before = WmApplication::Shared().m_currentMouseEvent;
  WmApplication::Shared().m_currentMouseEvent = &event;
  WmView* hit = m_content->HitTest(event.location);
  // A press outside the field editor ends its editing.
  const bool press = event.kind == kWmLeftDown || event.kind == kWmRightDown || event.kind == kWmOtherDown;
  // A press of any button that misses the editor and its subviews ends the editing before the hit
  // view sees the press; ending can release that view, so it is checked against the registry.
  if (WmFieldEditor* editor = WmCurrentFieldEditor(this);
      press && editor && !(hit && hit->IsDescendantOf(editor))) {
    editor->End(WmTextEditingClient::kEndedElsewhere);
    if (hit && !WmIsLive(hit)) hit = nullptr;
  }
  if (hit) hit->MouseEvent(event);
  WmApplication::Shared().m_currentMouseEvent = before;
}

void WmWindow::SendKeyEvent(const WmKeyEvent& event) {
  WmView* target = firstResponder();
  // Falls back to the content view when the window itself is the first responder.
  if (!target) target = m_content;
  if (target) target->KeyEvent(event);
}

// ---- WmMenu --------------------------------------------------------------------------

void WmMenuRelease::operator()(WmMenu* menu) const { menu->Release(); }

// Copying a reference copies the menu it holds, so the copy owns a menu of its own with one
// reference.
WmSubmenuRef::WmSubmenuRef(const WmSubmenuRef& other) : unique_ptr(other ? other->Copy() : nullptr) {}

// A vector of items moves them when it grows: a copy would give every
// submenu a new identity.
static_assert(std::is_nothrow_move_constructible<WmMenuItem>::value, "menu items move without throwing");

WmMenu* WmMenu::Create(const std::string& title) {
  WmMenu* menu = new WmMenu;
  menu->title = title;
  return menu;
}

// Deletes the menu when its last reference goes, and its items and their submenu references go
// with it.
void WmMenu::Release() {
  if (--m_refs <= 0) delete this;
}

WmMenu* WmMenu::Copy() const {
  WmMenu* copy = Create(title);
  copy->autoenablesItems = autoenablesItems;
  // Each pushed item copy runs WmSubmenuRef's copy constructor, so submenus are copied at every
  // depth.
  for (const WmMenuItem& item : items) copy->items.push_back(item);
  return copy;
}

// ---- WmTimer ---------------------------------------------------------------------------

WmTimer::WmTimer(uint32_t intervalMs, std::function<void(WmTimer*)> fire)
    : m_interval(intervalMs ? intervalMs : 1),
      m_start(WmApplication::Shared().Now()),
      m_fire(std::move(fire)) {}

// Only marks the timer; FireDueTimers skips it and removes it once no firing is in progress.
void WmTimer::Invalidate() { m_valid = false; }

// ---- WmApplication -----------------------------------------------------------------------

struct WmApplication::ModalSession {
  // Not owned by the session.
  WmWindow* window;
  // Changed by StopModal, AbortModal, reaching the step limit, or the window's removal;
  // RunModalSession reports it.
  int result = kWmRunContinues;
  // Counts the steps run while the session continued, checked against maxModalSteps.
  int steps = 0;
};

// Created on first use and never destroyed.
WmApplication& WmApplication::Shared() {
  static WmApplication* app = new WmApplication;
  return *app;
}

// A test clock, when one is set, replaces the monotonic clock for timers and RunLoop.
uint32_t WmApplication::Now() const { return clock ? clock() : MonotonicTicks(); }

WmWindow* WmApplication::WindowWithNumber(int number) const {
  for (WmWindow* w : m_windows)
    if (w->m_number == number) return w;
  return nullptr;
}

// Retains the new menu before releasing the old one; the early return for the same menu keeps it
// from being released to zero in between.
void WmApplication::SetMainMenu(WmMenu* menu) {
  if (menu == m_mainMenu) return;
  if (menu) menu->Retain();
  if (m_mainMenu) m_mainMenu->Release();
  m_mainMenu = menu;
}

void WmApplication::Add(WmWindow* window) { m_windows.push_back(window); }

// Clears every reference the application holds to the window and aborts its sessions that are
// still running, so a modal loop on a closed window ends.
void WmApplication::Remove(WmWindow* window) {
  m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), window), m_windows.end());
  if (m_key == window) m_key = nullptr;
  if (m_main == window) m_main = nullptr;
  for (ModalSession* session : m_sessions)
    if (session->window == window && session->result == kWmRunContinues) session->result = kWmRunAborted;
}

// Moves the window to the front, then each visible child ahead of it, recursively. Example: a
// window w with visible children c1 and c2 ends up as [c2, c1, w, ...]. A window that is not
// listed is left alone, together with its children.
void WmApplication::BringToFront(WmWindow* window) {
  auto it = std::find(m_windows.begin(), m_windows.end(), window);
  if (it == m_windows.end()) return;
  m_windows.erase(it);
  m_windows.insert(m_windows.begin(), window);
  for (WmWindow* child : window->m_children)
    if (child->m_visible) BringToFront(child);
}

// The old key window resigns after m_key has changed, so it already sees the new key window;
// clearing key status leaves the main window as it is.
void WmApplication::SetKey(WmWindow* window) {
  if (window == m_key) return;
  WmWindow* old = m_key;
  m_key = window;
  if (old) old->ResignKeyWindow();
  if (window) {
    m_main = window;
    window->BecomeKeyWindow();
  }
}

// Sessions stack: the last one is the innermost, and StopModal and AbortModal act on it.
WmApplication::ModalSession* WmApplication::BeginModalSession(WmWindow* window) {
  if (!window) return nullptr;
  auto* session = new ModalSession{window};
  m_sessions.push_back(session);
  window->MakeKeyAndOrderFront();
  return session;
}

// Runs one step per call. A session that has ended returns its result without stepping; the hook
// runs only while the session continues, and reaching maxModalSteps aborts it.
int WmApplication::RunModalSession(ModalSession* session) {
  if (!session) return kWmRunAborted;
  if (session->result != kWmRunContinues) return session->result;
  Step(0);
  if (session->result == kWmRunContinues && modalHook) modalHook(session->window);
  if (session->result == kWmRunContinues && ++session->steps >= maxModalSteps)
    session->result = kWmRunAborted;
  return session->result;
}

void WmApplication::EndModalSession(ModalSession* session) {
  if (!session) return;
  m_sessions.erase(std::remove(m_sessions.begin(), m_sessions.end(), session), m_sessions.end());
  delete session;
}

// Steps until the session ends; maxModalSteps bounds the loop when nothing stops it.
int WmApplication::RunModalForWindow(WmWindow* window) {
  ModalSession* session = BeginModalSession(window);
  if (!session) return kWmRunAborted;
  int result;
  while ((result = RunModalSession(session)) == kWmRunContinues) {
  }
  EndModalSession(session);
  return result;
}

void WmApplication::StopModal() {
  if (!m_sessions.empty() && m_sessions.back()->result == kWmRunContinues)
    m_sessions.back()->result = kWmRunStopped;
}

void WmApplication::AbortModal() {
  if (!m_sessions.empty() && m_sessions.back()->result == kWmRunContinues)
    m_sessions.back()->result = kWmRunAborted;
}

// The innermost session still running; sessions that have a result but are still listed are passed
// over.
WmWindow* WmApplication::modalWindow() const {
  for (auto it = m_sessions.rbegin(); it != m_sessions.rend(); ++it)
    if ((*it)->result == kWmRunContinues) return (*it)->window;
  return nullptr;
}

// The filter sees the event first and can keep it from the window; a window that is no longer live
// gets nothing.
void WmApplication::DeliverMouseEvent(const WmMouseEvent& event) {
  const WmMouseEvent* before = m_currentMouseEvent;
  m_currentMouseEvent = &event;
  if (!(mouseEventFilter && mouseEventFilter(event)) && WmIsLive(event.window))
    event.window->SendMouseEvent(event);
  m_currentMouseEvent = before;
}

void WmApplication::AddTimer(WmTimer* timer) { m_timers.emplace_back(timer); }

// The depth counter keeps nested calls, such as a timer callback that runs a modal loop, from
// erasing timers while an outer pass still holds pointers to them. Due timers are gathered first,
// so a timer added during firing waits for the next pass, and one invalidated by an earlier
// callback is skipped.
void WmApplication::FireDueTimers() {
  ++m_firingDepth;
  const uint32_t now = Now();
  std::vector<WmTimer*> due;
  for (auto& timer : m_timers)
    if (timer->m_valid && static_cast<uint32_t>(now - timer->m_start) >= timer->m_interval)
      due.push_back(timer.get());
  for (WmTimer* timer : due) {
    if (!timer->m_valid) continue;
    // The next period counts from this pass, so a late firing delays the following ones instead of
    // catching up.
    timer->m_start = now;
    timer->m_fire(timer);
  }
  if (--m_firingDepth == 0)
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(),
                                  [](const std::unique_ptr<WmTimer>& t) { return !t->m_valid; }),
                   m_timers.end());
}

// Windows with presenters are gathered first because pumping can close windows, and each is
// checked before use. Only the first pump may wait, so one step waits at most waitMs.
void WmApplication::Step(int waitMs) {
  bool waited = false;
  std::vector<WmWindow*> shown;
  for (WmWindow* w : m_windows)
    if (w->m_presenter) shown.push_back(w);
  for (WmWindow* w : shown) {
    if (!WmIsLive(w) || !w->m_presenter) continue;
    w->m_presenter->Pump(waited ? 0 : waitMs);
    waited = true;
  }
  // With no presenter and no test clock, the step sleeps instead, so RunLoop does not spin.
  if (!waited && waitMs > 0 && !clock) {
    timespec pause{waitMs / 1000, (waitMs % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
  }
  FireDueTimers();
  if (stepHook) stepHook();
  // Walks a copy of the list and checks each window's liveness, so windows opened or closed during
  // the step do not disturb the walk.
  for (WmWindow* w : std::vector<WmWindow*>(m_windows))
    if (WmIsLive(w) && w->m_visible && w->ViewsNeedDisplay()) {
      w->Display();
      w->Flush();
    }
  // Pooled objects stay until no timer firing, modal session or PoolHold is active, since code up
  // the stack may still use them.
  if (m_firingDepth == 0 && m_sessions.empty() && m_poolHolds == 0) DrainPool();
}

// Waits in slices of at most 5 ms and ends with a step that does not wait. Example: 12 ms gives
// waits of about 5, 5 and 2, then Step(0). With a test clock the loop body runs once, since that
// time moves only when the test moves it.
void WmApplication::RunLoop(uint32_t milliseconds) {
  const uint32_t start = Now();
  do {
    const uint32_t elapsed = Now() - start;
    if (elapsed >= milliseconds) {
      Step(0);
      break;
    }
    Step(static_cast<int>(std::min<uint32_t>(milliseconds - elapsed, 5)));
  } while (!clock);
}

// A view's whole tree is unregistered with it. Each object enters the pool only once, so it is
// deleted only once.
void WmApplication::Autorelease(WmObject* object) {
  if (!object) return;
  if (auto* view = dynamic_cast<WmView*>(object)) view->ReleaseTree();
  Unregister(object);
  if (std::find(m_pool.begin(), m_pool.end(), object) == m_pool.end()) m_pool.push_back(object);
}

// Deleting objects can pool further ones; the swap gives each round a fresh list, and the loop
// repeats until nothing is left.
void WmApplication::DrainPool() {
  while (!m_pool.empty()) {
    std::vector<WmObject*> pool;
    pool.swap(m_pool);
    for (WmObject* object : pool) delete object;
  }
}

// Sessions are deleted first, so Remove, called through Close, finds none to abort. Each Close
// takes its window out of the list, so the loop ends; the drain then frees the closed windows and
// everything else pooled.
void WmApplication::Reset() {
  for (ModalSession* session : m_sessions) delete session;
  m_sessions.clear();
  while (!m_windows.empty()) m_windows.back()->Close();
  m_timers.clear();
  SetMainMenu(nullptr);
  m_key = m_main = nullptr;
  DrainPool();
  modalHook = nullptr;
  popupMenuHook = nullptr;
  stepHook = nullptr;
  mouseEventFilter = nullptr;
  dragHook = nullptr;
  clock = nullptr;
  currentCursor = nullptr;
  cursorHidden = false;
  pressedMouseButtons = 0;
  modifierFlags = 0;
}
