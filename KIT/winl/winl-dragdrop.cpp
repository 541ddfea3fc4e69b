// Drag and drop of files: the dropped-files block, the drop hooks, the
// layer's views as drop targets, drags started from them (the window model
// carries them, to other programs over the X drag-and-drop protocol),
// promised files written when they land, and the stand-ins for Carbon
// hosting, which cannot be built here.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "KIT/winl/winl-handles.h"
#include "KIT/winl/winl-wnd-view.h"
#include "KIT/winl/winl-wnd.h"
#include "platform/window/WindowDrag.h"
#include "platform/window/WindowPanels.h"
#include "platform/window/WindowPasteboard.h"

void (*WINL_DDrop_onDragEnter)(HGLOBAL drop, int x, int y) = nullptr;
void (*WINL_DDrop_onDragOver)(int x, int y) = nullptr;
void (*WINL_DDrop_onDragLeave)() = nullptr;
const char* (*WINL_DDrop_getDroppedFileTargetPath)(const char* name) = nullptr;

namespace {

// The drag source: the promised file's name and its writer.
std::string s_dragdropsrcfn;
void (*s_dragdropsrccallback)(const char*) = nullptr;

Winl_vVivivI_hwnd* AcceptingView(HWND hwnd) {
  Winl_vVivivI_hwnd* view = WINL_AsLayerView(hwnd);
  return view && (view->winlGetExtendedStyle() & 0x10) ? view : nullptr;
}

void ScreenPoint(const WmDragInfo& drag, int* x, int* y) {
  WmPoint p = drag.location;
  if (drag.window) p = drag.window->BaseToScreen(p);
  *x = static_cast<int>(p.x + 0.5);
  *y = static_cast<int>(p.y + 0.5);
}

// What a name of a folder holds, its links not followed: nothing, a plain
// file, or something else (a link, a folder, a device, a FIFO).
enum class Entry { kNone, kFile, kOther };
Entry EntryAt(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Entry::kNone : Entry::kOther;
  return S_ISREG(st.st_mode) ? Entry::kFile : Entry::kOther;
}

// Whether the name is taken (also by a link to nothing).
bool Exists(const std::string& path) { return EntryAt(path) != Entry::kNone; }

std::string LastComponent(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void PutWord(char* at, uint32_t value) { memcpy(at, &value, 4); }

// A dropped-files block's head: where its names start (after it), the
// point, and whether the names are wide (never).
const size_t kDropHead = 16;

// The "Copy" alert about name, already in the folder a promised file goes
// to: 0 "Keep Both Files", 1 "Stop", 2 "Replace".
int AskToReplace(const std::string& name) {
  return WmRunAlert(
      "Copy",
      "An item named \"" + name +
          "\" already exists in this location. Do you want to replace it with the one you're moving?",
      {"Keep Both Files", "Stop", "Replace"});
}

// "Replace" answered where the name at path is no plain file: the user
// hears that nothing was copied, and why.
void TellNotReplaced(const std::string& name, const std::string& path) {
  struct stat st;
  const bool known = lstat(path.c_str(), &st) == 0;
  const char* kind = known && S_ISLNK(st.st_mode)   ? "a link"
                     : known && S_ISDIR(st.st_mode) ? "a folder"
                                                    : "a special file";
  WmRunAlert("Copy",
             "\"" + name + "\" was not copied: the item of that name in this location is " + kind +
                 ", and only a file is replaced.",
             {"OK"});
}

// Runs the promise's writer over the plain file at path, set aside
// meanwhile: the writer's file takes its place when it wrote one, else the
// user's file goes back. True when the writer wrote a file.
bool WriteOver(const std::string& path, void (*writer)(const char*)) {
  const size_t slash = path.rfind('/');
  std::string aside = path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".replaced-XXXXXX";
  const int fd = mkstemp(&aside[0]);
  if (fd < 0) return false;
  close(fd);
  if (rename(path.c_str(), aside.c_str()) != 0) {
    unlink(aside.c_str());
    return false;
  }
  writer(path.c_str());
  if (EntryAt(path) == Entry::kFile) {
    unlink(aside.c_str());
    return true;
  }
  if (EntryAt(path) == Entry::kNone) rename(aside.c_str(), path.c_str());
  return false;
}

}  // namespace

// ---- Drop target ------------------------------------------------------------------------------

namespace {

// The names of a drag's promised files: written now into the folder the
// application names (the user asked first where one of that name is
// there), or only to look at (peek) stand-ins of their types ("tmp." and
// the type). False when the drop is given up.
bool PromisedNames(const WmDragInfo& drag, bool peek, WmDragNames* names) {
  std::vector<std::string> list;
  if (peek) {
    for (const std::string& type : drag.promisedTypes) list.push_back("tmp." + type);
    *names = WmDragNames(list);
    return true;
  }
  if (!WINL_DDrop_getDroppedFileTargetPath || !drag.writePromised) return false;
  const char* answer = WINL_DDrop_getDroppedFileTargetPath(drag.promisedTypes[0].c_str());
  std::string folder = answer && *answer ? answer : "/tmp/";
  if (folder.back() != '/') folder += '/';
  // A source that would write over a file of the folder unasked: the user
  // is asked here, as a drag of ours asks.
  // Only a plain file is written over: a link, folder or FIFO of that name
  // is never written through.
  std::string as;
  const Entry there = drag.promisedNames.size() == 1 ? EntryAt(folder + drag.promisedNames[0]) : Entry::kNone;
  if (!drag.sourceAsks && there != Entry::kNone) {
    const int choice = AskToReplace(drag.promisedNames[0]);
    std::string freePath;
    if (choice == 0 && WINL_FreeCopyName(folder + drag.promisedNames[0], &freePath)) {
      as = LastComponent(freePath);
    } else if (choice == 2 && there != Entry::kFile) {
      TellNotReplaced(drag.promisedNames[0], folder + drag.promisedNames[0]);
      return false;
    } else if (choice != 2) {
      return false;
    }
  }
  for (const std::string& name : drag.writePromised(folder, as)) list.push_back(folder + name);
  *names = WmDragNames(list);
  return true;
}

// The names a drag drops on a view (or, with peek, would drop): its own,
// else its promised files' (kept in *promised). Null when the drop is given
// up.
const WmDragNames* DroppedNames(const WmDragInfo& drag, bool peek, WmDragNames* promised) {
  if (!drag.files.empty()) return &drag.files;
  if (drag.promisedTypes.empty() || !PromisedNames(drag, peek, promised)) return nullptr;
  return promised;
}

// The dropped-files block of names at p (the view's coordinates). Names
// the drag packed (there may be many) are handed out as they stand, the
// block's header and head written into the room before them (the drag
// keeps them); others go into a block made for them, *own then (the caller
// frees it). Null without names.
HGLOBAL DropBlock(const WmDragNames& names, WmPoint p, bool* own) {
  *own = false;
  if (names.empty()) return nullptr;
  HGLOBAL block;
  if (WmPackedNames* packed = names.packed()) {
    static_assert(WmPackedNames::kHeadRoom >= WINL_kBlockHeader + kDropHead, "room for the header and head");
    const size_t unused = WmPackedNames::kHeadRoom - kDropHead;
    block = WINL_BlockIn(packed->Block() + unused - WINL_kBlockHeader,
                         static_cast<long>(packed->BlockSize() - unused));
  } else {
    // The exact size: the head, each name with its NUL, the closing NUL.
    size_t size = kDropHead + 1;
    for (size_t i = 0; i < names.size(); ++i) size += strlen(names[i]) + 1;
    block = GlobalAlloc(0, static_cast<long>(size));
    *own = block != nullptr;
    char* at = static_cast<char*>(block) + kDropHead;
    for (size_t i = 0; block && i < names.size(); ++i) {
      const size_t length = strlen(names[i]) + 1;
      memcpy(at, names[i], length);
      at += length;
    }
    if (block) *at = 0;
  }
  auto* bytes = static_cast<char*>(GlobalLock(block));
  if (!bytes) return nullptr;
  PutWord(bytes, kDropHead);
  PutWord(bytes + 4, static_cast<uint32_t>(static_cast<int32_t>(p.x + 0.5)));
  PutWord(bytes + 8, static_cast<uint32_t>(static_cast<int32_t>(p.y + 0.5)));
  PutWord(bytes + 12, 0);
  GlobalUnlock(block);
  return block;
}

// Hands the block of names out to give, its names indexed meanwhile; then
// frees it when own.
template <typename Give>
void HandOut(HGLOBAL block, bool own, const WmDragNames& names, Give give) {
  WINL_IndexDroppedFiles(block, names.packed() ? &names.packed()->starts() : nullptr);
  give(block);
  WINL_IndexDroppedFiles(nullptr);
  if (own) GlobalFree(block);
}

}  // namespace

HGLOBAL WINL_ExtendedDragOp(HWND hwnd, const WmDragInfo& drag, bool retGlob) {
  Winl_vVivivI_hwnd* view = WINL_AsLayerView(hwnd);
  if (!view) return nullptr;
  WmDragNames promised;
  const WmDragNames* names = DroppedNames(drag, retGlob, &promised);
  bool own = false;
  HGLOBAL block = names ? DropBlock(*names, view->ConvertFrom(drag.location, nullptr), &own) : nullptr;
  if (!block) return nullptr;
  if (retGlob) {
    if (own) return block;
    // The caller's to free: the names the drag keeps, copied.
    HGLOBAL copy = GlobalAlloc(0, GlobalSize(block));
    if (copy) memcpy(copy, block, static_cast<size_t>(GlobalSize(block)));
    return copy;
  }
  HandOut(block, own, *names, [view](HGLOBAL drop) {
    view->onWinlMessage(WM_DROPFILES, reinterpret_cast<unsigned long>(drop), 0);
  });
  return reinterpret_cast<HGLOBAL>(1);
}

int WINL_DragEntered(HWND hwnd, const WmDragInfo& drag) {
  Winl_vVivivI_hwnd* view = AcceptingView(hwnd);
  if (!view) return 0;
  if (WINL_DDrop_onDragEnter) {
    // The names the drop would bring (promised files not written yet).
    WmDragNames promised;
    const WmDragNames* names = DroppedNames(drag, true, &promised);
    bool own = false;
    HGLOBAL block = names ? DropBlock(*names, view->ConvertFrom(drag.location, nullptr), &own) : nullptr;
    int x, y;
    ScreenPoint(drag, &x, &y);
    HandOut(block, own, names ? *names : promised,
            [x, y](HGLOBAL drop) { WINL_DDrop_onDragEnter(drop, x, y); });
  }
  return 4;
}

int WINL_DragUpdated(HWND hwnd, const WmDragInfo& drag) {
  if (!AcceptingView(hwnd)) return 0;
  if (WINL_DDrop_onDragOver) {
    int x, y;
    ScreenPoint(drag, &x, &y);
    WINL_DDrop_onDragOver(x, y);
  }
  return 4;
}

void WINL_DragExited(HWND hwnd) {
  if (AcceptingView(hwnd) && WINL_DDrop_onDragLeave) WINL_DDrop_onDragLeave();
}

bool WINL_PerformDragOperation(HWND hwnd, const WmDragInfo& drag) {
  Winl_vVivivI_hwnd* view = AcceptingView(hwnd);
  if (!view) return false;
  if (WINL_DDrop_onDragLeave) WINL_DDrop_onDragLeave();
  // A drag from a view of the same window: that window's representation is
  // left alone while the drop runs.
  HWND sameWindow = nullptr;
  if (drag.source && WmIsLive(drag.source) && drag.source->window() &&
      drag.source->window() == view->window()) {
    sameWindow = drag.source->window()->contentView();
    SetProp(sameWindow, "WINL_DisableWindowRepre", reinterpret_cast<void*>(1));
  }
  bool done = false;
  WmView* hit = nullptr;
  if (WmWindow* window = view->window())
    if (window->contentView()) hit = window->contentView()->HitTest(drag.location);
  if (hit && hit->IsDescendantOf(view))
    for (WmView* v = hit; v && v != view && !done; v = v->superview())
      if (WINL_AsLayerView(v)) done = WINL_ExtendedDragOp(v, drag, false) != nullptr;
  if (!done && WmIsLive(view)) done = WINL_ExtendedDragOp(view, drag, false) != nullptr;
  if (sameWindow && WmIsLive(sameWindow)) RemoveProp(sameWindow, "WINL_DisableWindowRepre");
  return done;
}

int Winl_vVivivI_hwnd::DraggingEntered(const WmDragInfo& info) { return WINL_DragEntered(this, info); }
int Winl_vVivivI_hwnd::DraggingUpdated(const WmDragInfo& info) { return WINL_DragUpdated(this, info); }
void Winl_vVivivI_hwnd::DraggingExited(const WmDragInfo&) { WINL_DragExited(this); }
bool Winl_vVivivI_hwnd::PerformDragOperation(const WmDragInfo& info) {
  return WINL_PerformDragOperation(this, info);
}

// ---- Drag source -------------------------------------------------------------------------------

namespace {
WmRect DragRect(const RECT* r) {
  if (!r) return WmRect();
  return WmRect{static_cast<double>(r->left), static_cast<double>(r->top),
                static_cast<double>(r->right - r->left), static_cast<double>(r->bottom - r->top)};
}
}  // namespace

void WINL_FinishDragDrop() {
  s_dragdropsrcfn.clear();
  s_dragdropsrccallback = nullptr;
}

void WINL_InitiateDragDrop(HWND hwnd, RECT* srcrect, const char* srcfn, void (*callback)(const char*)) {
  WINL_FinishDragDrop();
  Winl_vVivivI_hwnd* view = WINL_AsLayerView(hwnd);
  if (!view || !srcfn || !*srcfn) return;
  s_dragdropsrcfn = srcfn;
  s_dragdropsrccallback = callback;
  // The drag runs now; the promise is kept until it lands (WINL_DoDragDrop),
  // a press starts something else, or WINL_FinishDragDrop.
  WmDragSource source;
  source.view = view;
  source.rect = DragRect(srcrect);
  source.promisedName = srcfn;
  source.asksFirst = true;
  source.writePromised = [](const std::string& folder, std::string* written,
                            const std::function<bool()>& wanted) {
    return WINL_DoDragDrop(folder.c_str(), written, wanted);
  };
  WmRunDrag(source);
}

void WINL_InitiateDragDropOfFileList(HWND hwnd, RECT* srcrect, const char** files, int count, void*) {
  Winl_vVivivI_hwnd* view = WINL_AsLayerView(hwnd);
  if (!view || !files || count <= 0) return;
  // The drag offers the caller's own texts, which stay as they are until
  // it ends: not copied (there may be many).
  WmDragSource source;
  source.view = view;
  source.rect = DragRect(srcrect);
  source.files.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    if (files[i]) source.files.push_back(files[i]);
  if (source.files.empty()) return;
  // The names are on the drag pasteboard too while the drag runs, one a
  // line, made from those texts when read; it is emptied as the drag ends,
  // when the texts may go.
  WmPasteboard& drag = WmPasteboard::Named("drag");
  drag.DeclareTypes({"public.file-url"});
  const int declared = drag.changeCount();
  const std::vector<const char*>& names = source.files;
  drag.SetDataMaker("public.file-url", [&names] {
    std::vector<uint8_t> lines;
    for (const char* name : names) {
      lines.insert(lines.end(), name, name + strlen(name));
      lines.push_back('\n');
    }
    return lines;
  });
  WmRunDrag(source);
  if (drag.changeCount() == declared) drag.DeclareTypes({});
}

bool WINL_FreeCopyName(const std::string& path, std::string* freePath) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = path.substr(folder.size());
  const size_t dot = name.rfind('.');
  std::string base = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string extension = name.substr(base.size());
  size_t digits = 0;
  while (digits < base.size() && digits < 4 &&
         isdigit(static_cast<unsigned char>(base[base.size() - 1 - digits])))
    ++digits;
  int start = 0;
  const char before = digits < base.size() ? base[base.size() - 1 - digits] : 0;
  if (digits >= 1 && digits <= 3 && (before == ' ' || before == '_' || before == '-')) {
    start = atoi(base.c_str() + base.size() - digits);
    base.erase(base.size() - digits);
  } else {
    base += ' ';
  }
  for (int n = start + 1; n <= 999; ++n) {
    char number[16];
    snprintf(number, sizeof number, "%03d", n);
    const std::string candidate = folder + base + number + extension;
    if (!Exists(candidate)) {
      *freePath = candidate;
      return true;
    }
  }
  return false;
}

bool WINL_DoDragDrop(const char* folder, std::string* writtenName, const std::function<bool()>& wanted) {
  const std::string name = s_dragdropsrcfn;
  void (*callback)(const char*) = s_dragdropsrccallback;
  WINL_FinishDragDrop();
  if (!folder || !*folder || name.empty() || !callback) return false;
  std::string path = std::string(folder) + "/" + LastComponent(name);
  // Written only as a plain file: under a new name, or over a plain file
  // when the user says so; never through a link, nor into a folder, FIFO
  // or device of that name.
  Entry expected = EntryAt(path);
  bool write = true;
  if (expected != Entry::kNone) {
    const int answer = AskToReplace(LastComponent(name));
    if (answer == 0) {
      write = WINL_FreeCopyName(path, &path);  // no free name: nothing is written
      expected = Entry::kNone;
    } else if (answer == 2 && expected != Entry::kFile) {
      TellNotReplaced(LastComponent(name), path);
      write = false;
    } else if (answer != 2) {
      write = false;
    }
  }
  // The target may have given up or gone while the user was asked, and the
  // name may have been taken meanwhile.
  if (!write || (wanted && !wanted()) || EntryAt(path) != expected) return false;
  if (expected == Entry::kFile) {
    if (!WriteOver(path, callback)) return false;
  } else {
    callback(path.c_str());
    if (EntryAt(path) != Entry::kFile) return false;
  }
  if (writtenName) *writtenName = LastComponent(path);
  return true;
}

// ---- Not buildable here ------------------------------------------------------------------------

HWND WINL_CreateCarbonWindowView(HWND, void** carbonWindow, RECT*, bool) {
  if (carbonWindow) *carbonWindow = nullptr;
  return nullptr;
}
void* WINL_GetWindowFromCarbonWindowView(HWND) { return nullptr; }
void WINL_AddCarbonPaneToView(HWND, void*) {}
void WINL_CarbonWndHost_SetWantAllKeys(void*, bool) {}
