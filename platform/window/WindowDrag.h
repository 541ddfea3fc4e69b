// Drag and drop of files in the window model.
//
// - A drag as a view that may take it sees it (WmDragInfo): file names, or
//   promised files (their type names) that the drag source writes into a
//   folder when asked, the location and the source view when the drag
//   comes from this process.
// - A drag a view starts (WmDragSource): file names, or one promised file
//   written when it is dropped. WmRunDrag runs it until the mouse button is
//   up: on a display over the X drag-and-drop protocol (WindowDragX.cpp),
//   to other programs and to this program's own windows alike; headless
//   through the application's drag hook.
// - Views take drops through their drop-target hooks (WmView::AcceptsDrops
//   and the calls after it); WmDropTracker walks a drag across a window's
//   views, telling each which enters, moves over, leaves or is dropped on.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/WindowModel.h"

// File names packed one after another in one block of memory, each ended
// by a NUL and the last followed by another, after kHeadRoom bytes left
// for a taker's own head: a list of many names (another program's drop) is
// built a name at a time and handed on as it stands, never copied.
class WmPackedNames {
 public:
  static constexpr size_t kHeadRoom = 24;
  WmPackedNames();
  explicit WmPackedNames(const std::vector<std::string>& names);
  // Room made now for names of this many bytes in all (their NULs counted),
  // so that adding them moves none.
  void Reserve(size_t bytes);
  // A name: not empty, without a NUL.
  void Add(const char* name, size_t length);
  size_t size() const { return m_starts.size(); }
  const char* operator[](size_t i) const { return m_block.data() + kHeadRoom + m_starts[i]; }
  // The block: the head room (the taker's to write), the names and the
  // closing NUL; and its size.
  char* Block() { return m_block.data(); }
  size_t BlockSize() const { return m_block.size(); }
  // Where each name starts, counted from the first.
  const std::vector<size_t>& starts() const { return m_starts; }

 private:
  std::vector<char> m_block;
  std::vector<size_t> m_starts;
};

// The file names a drag offers, handed on without a copy (there may be
// many): names of its own, packed (those another program dropped), or the
// texts of a drag source of this process, referred to, which stay as they
// are while its drag runs.
class WmDragNames {
 public:
  WmDragNames() = default;
  WmDragNames(const std::vector<std::string>& names)  // its own, packed now
      : m_own(std::make_shared<WmPackedNames>(names)) {}
  WmDragNames(WmPackedNames&& names) : m_own(std::make_shared<WmPackedNames>(std::move(names))) {}
  explicit WmDragNames(const std::vector<const char*>& texts) : m_texts(&texts) {}
  explicit WmDragNames(const std::vector<const char*>&& texts) = delete;  // would outlive them
  size_t size() const { return m_texts ? m_texts->size() : m_own ? m_own->size() : 0; }
  bool empty() const { return size() == 0; }
  const char* operator[](size_t i) const { return m_texts ? (*m_texts)[i] : (*m_own)[i]; }
  // Its own names (shared by its copies); null for a drag source's texts.
  WmPackedNames* packed() const { return m_own.get(); }

 private:
  std::shared_ptr<WmPackedNames> m_own;
  const std::vector<const char*>* m_texts = nullptr;
};

struct WmDragInfo {
  WmDragNames files;                       // file names offered, or
  std::vector<std::string> promisedTypes;  // type names of promised files
  std::vector<std::string> promisedNames;  // and their names, where known
  // Writes the promised files into a folder (under name when it is not
  // empty: a name the target chose); the names written.
  std::function<std::vector<std::string>(const std::string& folder, const std::string& name)> writePromised;
  // The source asks its user before it writes over a file of the folder
  // (and then tells the name it wrote); else the target asks.
  bool sourceAsks = false;
  WmPoint location;            // window base coordinates of the destination window
  WmWindow* window = nullptr;  // the destination window
  WmView* source = nullptr;    // the dragging view, when in this process
};

struct WmDragSource {
  WmView* view = nullptr;  // the view the drag starts from
  WmRect rect;             // the dragged area, in the view's coordinates
  // File names: the starter's own texts, which stay as they are while the
  // drag runs (it has ended when WmRunDrag returns), so that a list of many
  // names is not copied to start a drag.
  std::vector<const char*> files;
  std::string promisedName;  // a promised file's name; its type follows the last "."
  // Writes the promised file into folder; true with the name written.
  // Before it writes (after a question to the user, say) it asks wanted()
  // whether the target still waits for the file; false: nothing is written.
  std::function<bool(const std::string& folder, std::string* written, const std::function<bool()>& wanted)>
      writePromised;
  bool asksFirst = false;  // writePromised asks the user before writing over a file
};

// Runs the drag until the mouse button is up (at once when it is up
// already) or, on a display, Escape gives it up: the window's presenter
// carries it, else the application's drag hook, else it ends without a
// drop. True when a target took the drop.
bool WmRunDrag(const WmDragSource& source);
// The drag as a target in this process sees it at location of window.
WmDragInfo WmDragInfoOf(const WmDragSource& source, WmWindow* window, WmPoint location);
// Drops source on window at location (window base coordinates) as a drag
// within this process ends there; true when a view took it. Tests and
// headless drag hooks use it.
bool WmDeliverDrop(WmWindow* window, WmPoint location, const WmDragSource& source);

// A drag's way across one window's views: the view under the location
// that accepts drops (or the nearest such ancestor) is the target; a new
// target enters, the old one leaves.
class WmDropTracker {
 public:
  // The drag is at info.location of info.window now; the operation the
  // target answers (0: refused, or no target).
  int Move(const WmDragInfo& info);
  // The drag left the window, or ended without a drop.
  void Leave(const WmDragInfo& info);
  // The drop at info.location: the target performs it; the tracker is
  // empty afterwards. False when there is no target or it refused.
  bool Drop(const WmDragInfo& info);
  WmView* target() const { return WmIsLive(m_target) ? m_target : nullptr; }
  // The view under location of window that accepts drops (or its nearest
  // ancestor that does); null when none.
  static WmView* AcceptingViewAt(WmWindow* window, WmPoint location);

 private:
  WmView* m_target = nullptr;
};
