/*
 * Packs file names into one block of memory, finds which view under a drag takes drops, and
 * carries drags that start and end inside this process. WmRunDrag hands a drag to its window's
 * presenter, else to the application's drag hook. WmDeliverDrop builds the target's view of the
 * drag with WmDragInfoOf, moves a new WmDropTracker once, and then drops or leaves. The tracker
 * keeps only its current target, and target() reads it as null once that view is no longer live.
 */
#include "platform/window/WindowDrag.h"

#include "platform/window/WindowPresenter.h"

namespace {

std::string LastComponent(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The type is what follows the last "." of the last path part: "docs/report.txt" gives "txt", and
// "README", with no dot, gives the whole "README".
std::string TypeOf(const std::string& name) {
  const std::string last = LastComponent(name);
  const size_t dot = last.rfind('.');
  return dot == std::string::npos ? last : last.substr(dot + 1);
}

}  // namespace

// ---- Packed names ------------------------------------------------------------------------

WmPackedNames::WmPackedNames() : m_block(kHeadRoom + 1, 0) {}

WmPackedNames::WmPackedNames(const std::vector<std::string>& names) : WmPackedNames() {
  size_t bytes = 0;
  for (const std::string& name : names) bytes += name.size() + 1;
  // Reserving the whole size first means adding the names never moves the block.
  Reserve(bytes);
  for (const std::string& name : names) Add(name.data(), name.size());
}

void WmPackedNames::Reserve(size_t bytes) { m_block.reserve(kHeadRoom + bytes + 1); }

void WmPackedNames::Add(const char* name, size_t length) {
  // The offset skips the head room and sits where the closing NUL now is: on an empty block of 25
  // bytes the first name starts at 0, and after "ab" (28 bytes) the next starts at 3.
  m_starts.push_back(m_block.size() - 1 - kHeadRoom);
  // The closing NUL ends this name; another closes the block.
  m_block.insert(m_block.end() - 1, name, name + length);
  m_block.push_back(0);
}

// ---- The drop tracker --------------------------------------------------------------------

WmView* WmDropTracker::AcceptingViewAt(WmWindow* window, WmPoint location) {
  if (!WmIsLive(window) || !window->contentView()) return nullptr;
  for (WmView* view = window->contentView()->HitTest(location); view; view = view->superview())
    if (view->AcceptsDrops()) return view;
  return nullptr;
}

int WmDropTracker::Move(const WmDragInfo& info) {
  WmView* now = AcceptingViewAt(info.window, info.location);
  WmView* before = target();
  // The old target hears that the drag left before the new one hears that it entered.
  if (before && before != now) before->DraggingExited(info);
  m_target = now;
  // m_target is stored even when the view is not live, because target() filters it on each read.
  if (!now || !WmIsLive(now)) return 0;
  return now == before ? now->DraggingUpdated(info) : now->DraggingEntered(info);
}

void WmDropTracker::Leave(const WmDragInfo& info) {
  if (WmView* view = target()) view->DraggingExited(info);
  m_target = nullptr;
}

bool WmDropTracker::Drop(const WmDragInfo& info) {
  WmView* view = target();
  // The target is cleared before the drop is performed, so the tracker ends empty whatever the
  // view answers.
  m_target = nullptr;
  return view && view->PerformDragOperation(info);
}

// ---- Drags within the process ---------------------------------------------------------------

WmDragInfo WmDragInfoOf(const WmDragSource& source, WmWindow* window, WmPoint location) {
  WmDragInfo info;
  info.window = window;
  info.location = location;
  info.source = WmIsLive(source.view) ? source.view : nullptr;
  if (!source.files.empty()) {
    info.files = WmDragNames(source.files);  // the source's own: not copied at each move
  } else if (!source.promisedName.empty() && source.writePromised) {
    info.promisedTypes = {TypeOf(source.promisedName)};
    const std::string promised = LastComponent(source.promisedName);
    info.promisedNames = {promised};
    info.sourceAsks = source.asksFirst;
    auto write = source.writePromised;
    // Within the process the target waits as long as the source takes; the
    // source writes under its own name only.
    info.writePromised = [write, promised](const std::string& folder, const std::string& name) {
      std::string written;
      // An empty name means the target chose none; any other name than the promised one writes
      // nothing.
      if (!name.empty() && name != promised) return std::vector<std::string>();
      // The wanted check always answers true, because a target in this process waits until the
      // write ends.
      if (!write(folder, &written, [] { return true; }) || written.empty()) return std::vector<std::string>();
      return std::vector<std::string>{written};
    };
  }
  return info;
}

bool WmDeliverDrop(WmWindow* window, WmPoint location, const WmDragSource& source) {
  const WmDragInfo info = WmDragInfoOf(source, window, location);
  WmDropTracker tracker;
  // A refusal still sends DraggingExited to the view it entered, so that view is not left waiting
  // for a drop.
  if (tracker.Move(info) == 0) {
    tracker.Leave(info);
    return false;
  }
  return tracker.Drop(info);
}

bool WmRunDrag(const WmDragSource& source) {
  if (!WmIsLive(source.view)) return false;
  WmWindow* window = source.view->window();
  if (window && window->presenter()) return window->presenter()->RunDrag(source);
  WmApplication& app = WmApplication::Shared();
  return app.dragHook ? app.dragHook(source) : false;
}
