// File panels and alerts: their lists and choices, their keys and clicks,
// and their painting with the view layer's text into the window's pixels.
#include "platform/window/WindowPanels.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

#include "KIT/pix/pix-sysbitmap.h"
#include "platform/view/ViewText.h"
#include "platform/window/WindowPresenter.h"

namespace {

// ---- Painting ----------------------------------------------------------------------
const char kFace[] = "DejaVu Sans";
const int kFontSize = 12;

// Built on first use and shared by every measurement and drawing here, so the widths used for
// layout match the text that is painted.
ViewFont& PanelFont() {
  static ViewFont* font = new ViewFont(kFace, kFontSize);  // lives to the end of the process
  return *font;
}

// Every colour is fully opaque (alpha 255).
PIX_pixel Colour(int r, int g, int b) { return PIX_MakePixel(r, g, b, 255); }
// The palette shared by the file panel and the alert painters.
const PIX_pixel kBackground = Colour(236, 236, 236);
const PIX_pixel kWhite = Colour(255, 255, 255);
const PIX_pixel kBlack = Colour(20, 20, 20);
const PIX_pixel kBorder = Colour(150, 150, 150);
const PIX_pixel kFocus = Colour(70, 130, 220);
const PIX_pixel kSelection = Colour(56, 117, 215);
const PIX_pixel kDimSelection = Colour(200, 210, 228);
const PIX_pixel kButton = Colour(250, 250, 250);
const PIX_pixel kStatus = Colour(190, 30, 30);

// A bitmap the size of a view, painted and then copied into the window.
class Canvas {
 public:
  Canvas(int w, int h) : m_bm(w, h), m_w(w), m_h(h) {}
  // False when the bitmap has no bits. Each painter then returns before drawing, so nothing is
  // copied into the window.
  bool Ok() { return m_bm.getBits() != nullptr; }
  // Fills the half-open box [l, r) × [t, b) after clipping it to the bitmap, so off-bitmap or
  // inverted boxes fill nothing. For example, Fill(-5, 0, 3, 2) paints columns 0 to 2 of rows 0
  // and 1.
  void Fill(int l, int t, int r, int b, PIX_pixel c) {
    l = std::max(l, 0), t = std::max(t, 0), r = std::min(r, m_w), b = std::min(b, m_h);
    PIX_pixel* bits = m_bm.getBits();
    // Rows are addressed by the bitmap's row span, not by m_w, since a row may hold more pixels
    // than the view is wide.
    const int span = m_bm.getRowSpan();
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) bits[y * span + x] = c;
  }
  void Fill(const WmRect& r, PIX_pixel c) { Fill(L(r), T(r), R(r), B(r), c); }
  // Four one-pixel strips along the inside edges of r. The corners are painted twice.
  void Frame(const WmRect& r, PIX_pixel c) {
    Fill(L(r), T(r), R(r), T(r) + 1, c);
    Fill(L(r), B(r) - 1, R(r), B(r), c);
    Fill(L(r), T(r), L(r) + 1, B(r), c);
    Fill(R(r) - 1, T(r), R(r), B(r), c);
  }
  // One line of text at (x, y), clipped to [l, r).
  void Text(const std::string& text, int x, int y, int l, int r, PIX_pixel c) {
    // The clip is one line high from y and lies inside both [l, r) and the bitmap. Text whose x
    // starts left of l is cut off rather than moved.
    RECT clip{std::max(l, 0), std::max(y, 0), std::min(r, m_w), std::min(y + PanelFont().LineHeight(), m_h)};
    // Nothing is drawn when the clip is empty, e.g. for a line wholly below the bitmap.
    if (clip.right > clip.left && clip.bottom > clip.top)
      PanelFont().Draw(&m_bm, text.c_str(), static_cast<int>(text.size()), x, y, clip, c);
  }
  // A button: framed, its title centred; the default one filled blue.
  void Button(const WmRect& r, const std::string& title, bool isDefault, bool highlighted) {
    Fill(r, isDefault ? kSelection : kButton);
    Frame(r, highlighted ? kFocus : kBorder);
    // A second frame one pixel inside makes the focus ring two pixels thick.
    if (highlighted) Frame(WmRect{r.x + 1, r.y + 1, r.width - 2, r.height - 2}, kFocus);
    int w = 0, h = 0;
    PanelFont().Measure(title.c_str(), static_cast<int>(title.size()), &w, &h);
    // Centred by measured width: a 90-pixel button with a 40-pixel title starts the text at L +
    // 25. The text is clipped 2 pixels inside the frame, so a long title cannot paint over it.
    const int x = L(r) + (static_cast<int>(r.width) - w) / 2;
    const int y = T(r) + (static_cast<int>(r.height) - PanelFont().LineHeight()) / 2;
    Text(title, x, y, L(r) + 2, R(r) - 2, isDefault ? kWhite : kBlack);
  }
  // Copies the bitmap into the window's pixels at the view's place.
  void Put(const WmView::PaintTarget& t) {
    // Copied pixel by pixel, skipping any that fall outside the target's clip box. Target offsets
    // are computed in size_t so that row × rowSpan is not done in int.
    const PIX_pixel* bits = m_bm.getBits();
    const int span = m_bm.getRowSpan();
    for (int y = 0; y < m_h; ++y) {
      const int ty = t.originY + y;
      if (ty < t.clipT || ty >= t.clipB) continue;
      for (int x = 0; x < m_w; ++x) {
        const int tx = t.originX + x;
        if (tx < t.clipL || tx >= t.clipR) continue;
        t.pixels[static_cast<size_t>(ty) * static_cast<size_t>(t.rowSpan) + static_cast<size_t>(tx)] =
            bits[y * span + x];
      }
    }
  }
  // Rect edges as ints, shared by Canvas and the two painters.
  static int L(const WmRect& r) { return static_cast<int>(r.x); }
  static int T(const WmRect& r) { return static_cast<int>(r.y); }
  static int R(const WmRect& r) { return static_cast<int>(r.x + r.width); }
  static int B(const WmRect& r) { return static_cast<int>(r.y + r.height); }

 private:
  PIX_SysBitmap m_bm;
  int m_w, m_h;
};

// Width only. It drives layout choices: wrapping, header shortening, name-field trimming and alert
// button widths.
int TextWidth(const std::string& text) {
  int w = 0, h = 0;
  PanelFont().Measure(text.c_str(), static_cast<int>(text.size()), &w, &h);
  return w;
}

// The content view of a panel or alert: its window paints it and takes
// its clicks and keys.
class PanelContent : public WmView {
 public:
  // Flipped so that y grows downward, matching the layout constants in content coordinates.
  explicit PanelContent(const WmRect& frame) : WmView(frame) { SetFlipped(true); }
  // Set by the owning panel or alert. Each is tested before it is called, so an unset one does
  // nothing.
  std::function<void(const PaintTarget&)> paint;
  std::function<void(WmPoint, const WmMouseEvent&)> click;
  std::function<void(const WmKeyEvent&)> key;
  // Lets RunUntil make this view first responder so it receives the keys.
  bool AcceptsFirstResponder() const override { return true; }
  void Draw(const PaintTarget& target, const WmRect&) override {
    if (paint) paint(target);
  }
  void MouseEvent(const WmMouseEvent& event) override {
    // Only left-button presses reach the handler. Their location is converted into this view's
    // coordinates.
    if (event.kind != kWmLeftDown || !click) return;
    click(ConvertFrom(event.location, nullptr), event);
    // The handler may have ended the panel (Confirm, Cancel), so the view is redrawn only if it is
    // still live.
    if (WmIsLive(this)) SetNeedsDisplay(true);
  }
  void KeyEvent(const WmKeyEvent& event) override {
    // Only key-downs reach the handler, but a redraw is asked for on every key event while the
    // view lives.
    if (event.down && key) key(event);
    if (WmIsLive(this)) SetNeedsDisplay(true);
  }
};

void PaintFilePanel(const WmFilePanel& p, const WmView::PaintTarget& target, int w, int h);
std::string PanelHeader(const std::string& title, const std::string& where, const std::string& place,
                        int width);
void PaintAlert(const WmAlert& a, const WmView::PaintTarget& target, int w, int h);

// ---- Running ----------------------------------------------------------------------
// Runs a window modally until done is set. False when it could not run:
// headless, with no modal hook to play the user.
bool RunUntil(WmWindow* window, const bool& done) {
  // The loop ends when the caller's done flag is set (by Finish, Press or WindowShouldClose) or
  // when the modal session stops continuing.
  WmApplication& app = WmApplication::Shared();
  // Remembered so that keyboard focus goes back to it once the modal run ends.
  WmWindow* previousKey = app.keyWindow();
  window->Center();
  // Over the window it was opened from, with the keyboard, whether or not
  // a window manager runs; placed before it is shown, so that it never
  // shows (and leaves its picture) anywhere else.
  if (WmPresenter* presenter = window->EnsurePresenter()) {
    // The parent is the earlier key window if it is still live and visible, else the main window;
    // with neither, centring has no parent.
    WmWindow* parent = WmIsLive(previousKey) && previousKey->IsVisible() ? previousKey : app.mainWindow();
    presenter->CentreOver(parent && WmIsLive(parent) && parent->IsVisible() ? parent : nullptr);
  }
  window->MakeKeyAndOrderFront();
  window->MakeFirstResponder(window->contentView());
  // A presenter exists only when there is a display to show on. Without one and without a modal
  // hook, nothing could ever set done.
  const bool shown = window->presenter() != nullptr;
  if (shown) window->presenter()->TakeKeyboard();
  if (!shown && !app.modalHook) {
    window->OrderOut();
    return false;
  }
  // From here the modal session is begun and always ended below, including when done was already
  // set.
  WmApplication::ModalSession* session = app.BeginModalSession(window);
  // On a display the user may take as long as they like.
  const int savedLimit = app.maxModalSteps;
  // The step limit is lifted only on a display and restored afterwards, so a headless run keeps
  // its bound.
  if (shown) app.maxModalSteps = INT_MAX;
  while (!done) {
    if (shown) app.Step(20);
    if (done || app.RunModalSession(session) != WmApplication::kWmRunContinues) break;
  }
  app.maxModalSteps = savedLimit;
  app.EndModalSession(session);
  // The window may have been destroyed during the run, hence the liveness checks before hiding it
  // and refocusing.
  if (WmIsLive(window)) window->OrderOut();
  if (WmIsLive(previousKey) && previousKey->IsVisible()) previousKey->MakeKeyAndOrderFront();
  return true;
}

// ---- Files -----------------------------------------------------------------------
bool IsFolder(const std::string& path) {
  // stat follows symbolic links, so a link to a folder counts as a folder. IsFile is true for
  // anything existing that is not a folder.
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}
bool Exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling link still counts as existing. The save-over check
  // and NewFolder's numbering rely on this.
  return lstat(path.c_str(), &st) == 0;
}
std::string Join(const std::string& folder, const std::string& name) {
  // Avoids a doubled slash at the root: Join("/", "a") is "/a", and Join("/x", "a") is "/x/a".
  return folder == "/" ? "/" + name : folder + "/" + name;
}
std::string Parent(const std::string& path) {
  // "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".".
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}
std::string BaseName(const std::string& path) {
  // "/a/b" gives "b", but "/a/" gives "". Confirm uses that empty result to refuse a save name
  // ending in a slash.
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
std::string ExpandHome(const std::string& path) {
  // Only "~" and "~/…" are expanded. "~name" is left as it is, and so is every path when HOME is
  // unset or empty.
  if (path == "~" || path.compare(0, 2, "~/") == 0) {
    const char* home = getenv("HOME");
    if (home && *home) return std::string(home) + path.substr(1);
  }
  return path;
}
std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  // realpath resolves links, "." and "..". An empty string means the path could not be resolved,
  // and every caller treats it as failure.
  if (!realpath(path.c_str(), resolved)) return std::string();
  return resolved;
}
bool NameLess(const WmFileEntry& a, const WmFileEntry& b) {
  // Case-insensitive order first, with ties broken by byte order, so "A" and "a" always sort the
  // same way ("A" first).
  const int c = strcasecmp(a.name.c_str(), b.name.c_str());
  return c != 0 ? c < 0 : a.name < b.name;
}

// Panel layout (content coordinates, y down).
const int kPanelWidth = 600;
// The lists run from y 32 to 320. The window is 420 high before an accessory view adds to it.
const int kListTop = 32;
const int kListBottom = 320;
const int kBaseHeight = 420;

}  // namespace

// ---- WmFilePanel ----------------------------------------------------------------------

WmFilePanel::WmFilePanel(Mode mode)
    : WmWindow(WmRect{0, 0, kPanelWidth, kBaseHeight}, kWmTitled | kWmClosable), m_mode(mode) {
  // prompt labels the OK button; title heads the panel's header line.
  prompt = mode == kSave ? "Save" : mode == kOpen ? "Open" : "Choose";
  title = mode == kSave ? "Save" : mode == kOpen ? "Open" : "Choose a Folder";
  auto* content = new PanelContent(WmRect{0, 0, kPanelWidth, kBaseHeight});
  content->paint = [this, content](const WmView::PaintTarget& t) {
    PaintFilePanel(*this, t, static_cast<int>(content->frame().width),
                   static_cast<int>(content->frame().height));
  };
  content->click = [this](WmPoint p, const WmMouseEvent& event) {
    // Double clicks: the event's count, or two clicks within 400 ms at one place.
    const uint32_t now = WmApplication::Shared().Now();
    // A double click is either the event's own count or a second press within 400 ms and 4 pixels
    // of the last one.
    int count = event.clickCount;
    if (count < 2 && now - m_lastClickTime < 400 && std::abs(p.x - m_lastClick.x) < 4 &&
        std::abs(p.y - m_lastClick.y) < 4)
      count = 2;
    // After a double click the stored time is pushed back 1000 ms, so a quick third click starts
    // afresh instead of making another double.
    m_lastClickTime = count >= 2 ? now - 1000 : now;
    m_lastClick = p;
    Click(p, count, event.modifiers);
  };
  content->key = [this](const WmKeyEvent& event) { KeyDown(event); };
  // The replaced content view is autoreleased rather than deleted at once.
  if (WmView* old = SetContentView(content)) WmApplication::Shared().Autorelease(old);
}

WmFilePanel::~WmFilePanel() = default;

// Takes the previous accessory out of the view tree and places the new one at (10, 370), below the
// status line. The window then grows by its height plus 8: a 40-pixel view makes it 468 high. The
// buttons follow, since their rects are measured from the frame's bottom. A null view restores the
// height of 420.
void WmFilePanel::SetAccessoryView(WmView* view) {
  if (m_accessory && WmIsLive(m_accessory)) m_accessory->RemoveFromSuperview();
  m_accessory = view;
  double extra = 0;
  if (view) {
    const WmRect f = view->frame();
    extra = f.height + 8;
    view->SetFrame(WmRect{10, 370, f.width, f.height});
    contentView()->AddSubview(view);
  }
  WmRect frame = this->frame();
  frame.height = kBaseHeight + extra;
  SetFrame(frame, false);
}

WmRect WmFilePanel::FolderListRect() const {
  // In choose-folder mode the folder list spans the panel. Otherwise it is 210 wide, beside the
  // file list at x 230.
  return m_mode == kChooseFolder ? WmRect{10, kListTop, kPanelWidth - 20, kListBottom - kListTop}
                                 : WmRect{10, kListTop, 210, kListBottom - kListTop};
}
WmRect WmFilePanel::FileListRect() const {
  // Empty in choose-folder mode. The painter's list and Click's inside test both skip empty rects.
  return m_mode == kChooseFolder ? WmRect{}
                                 : WmRect{230, kListTop, kPanelWidth - 240, kListBottom - kListTop};
}
WmRect WmFilePanel::NameFieldRect() const { return WmRect{70, 328, kPanelWidth - 80, 22}; }
// The buttons sit 34 pixels above the window's bottom, so they move when SetAccessoryView changes
// the height.
WmRect WmFilePanel::OkButtonRect() const { return WmRect{kPanelWidth - 100, frame().height - 34, 90, 24}; }
WmRect WmFilePanel::CancelButtonRect() const {
  return WmRect{kPanelWidth - 200, frame().height - 34, 90, 24};
}
WmRect WmFilePanel::NewFolderButtonRect() const {
  // Present only in choose-folder mode with canCreateDirectories set.
  if (m_mode != kChooseFolder || !canCreateDirectories) return WmRect{};
  return WmRect{10, frame().height - 34, 110, 24};
}

// An empty type list allows every name. Otherwise the text after the last dot is compared
// case-insensitively: "a.TXT" matches "txt", and "a.tar.gz" is tested as "gz". Names with no dot
// or only a leading one, such as ".txt", are refused.
bool WmFilePanel::Allowed(const std::string& name) const {
  if (allowedFileTypes.empty()) return true;
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  const std::string extension = name.substr(dot + 1);
  for (const std::string& type : allowedFileTypes)
    if (strcasecmp(type.c_str(), extension.c_str()) == 0) return true;
  return false;
}

bool WmFilePanel::Within(const std::string& folder) {
  // With no root, every folder is allowed.
  if (m_root.empty()) return true;
  bool inside = folder == m_root;
  // Inside means equal to the root or below it at a '/' boundary, so root "/home/a" does not admit
  // "/home/ab".
  if (!inside && folder.size() > m_root.size() && folder.compare(0, m_root.size(), m_root) == 0 &&
      (m_root == "/" || folder[m_root.size()] == '/')) {
    // Depth is the count of slashes after the root. Root "/r" and "/r/a/b" give 2. For root "/"
    // one is added, since its own slash is not counted: "/a" gives 0 + 1 = 1. A negative
    // rootLevels means no depth limit.
    const int levels = static_cast<int>(
        std::count(folder.begin() + static_cast<std::ptrdiff_t>(m_root.size()), folder.end(), '/'));
    inside = rootLevels < 0 || levels + (m_root == "/" ? 1 : 0) <= rootLevels;
  }
  if (!inside) {
    // A refusal also sets the status line, preferring the caller's rootNote.
    m_status =
        !rootNote.empty() ? rootNote : "Only \"" + BaseName(m_root) + "\" and its folders can be chosen.";
    if (contentView()) contentView()->SetNeedsDisplay(true);
  }
  return inside;
}

std::string WmFilePanel::Place() const {
  // Below the root the path is shown from the root's name: root "/u/docs" and directory
  // "/u/docs/x" show "docs/x". Without a root, the full path.
  if (m_root.empty() || m_directory.compare(0, m_root.size(), m_root) != 0) return m_directory;
  const std::string name = m_root == "/" ? "/" : BaseName(m_root);
  return name + m_directory.substr(m_root.size());
}

std::string WmFilePanel::HeaderText(int width) const {
  return PanelHeader(title, m_mode == kSave ? "Save in: " : "Look in: ", Place(), width);
}

std::string WmFilePanel::Resolve(const std::string& text) const {
  // An absolute path (after ~ expansion) is used as given; anything else is taken relative to the
  // listed folder, without canonicalising.
  const std::string expanded = ExpandHome(text);
  if (!expanded.empty() && expanded[0] == '/') return expanded;
  return Join(m_directory, expanded);
}

void WmFilePanel::Relist() {
  m_folders.clear();
  m_files.clear();
  // No ".." row at "/" or at the root, so the list never offers a way above the root.
  if (m_directory != "/" && m_directory != m_root) m_folders.push_back(WmFileEntry{"..", true});
  std::vector<WmFileEntry> folders, files;
  if (DIR* dir = opendir(m_directory.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      // Entries starting with a dot, including "." and "..", are hidden. The ".." row above is
      // made by hand.
      if (name.empty() || name[0] == '.') continue;
      const bool folder = IsFolder(Join(m_directory, name));
      // Folders are always listed. Files are listed only outside choose-folder mode and only when
      // Allowed. An unreadable folder leaves at most the ".." row.
      if (folder)
        folders.push_back(WmFileEntry{name, true});
      else if (m_mode != kChooseFolder && Allowed(name))
        files.push_back(WmFileEntry{name, false});
    }
    closedir(dir);
  }
  // Folders and files are sorted separately, so the ".." row stays first and folders keep to their
  // own list.
  std::sort(folders.begin(), folders.end(), NameLess);
  std::sort(files.begin(), files.end(), NameLess);
  m_folders.insert(m_folders.end(), folders.begin(), folders.end());
  m_files = std::move(files);
}

bool WmFilePanel::GoTo(const std::string& directory) {
  // Canonical path first, so Within compares real locations and a link cannot lead outside the
  // root.
  const std::string real = RealPath(ExpandHome(directory));
  if (real.empty() || !IsFolder(real) || !Within(real)) return false;
  // A folder that exists but cannot be opened is refused rather than shown empty.
  DIR* probe = opendir(real.c_str());
  if (!probe) return false;
  closedir(probe);
  // On success the listing, selections, scroll positions and status all start fresh. On any
  // failure nothing changes.
  m_directory = real;
  Relist();
  m_folderSelection = -1;
  m_fileSelection.clear();
  m_folderTop = m_fileTop = 0;
  m_status.clear();
  if (contentView()) contentView()->SetNeedsDisplay(true);
  return true;
}

void WmFilePanel::GoUp() {
  // At the root it does not move. Within is called on the parent only to show the root's status
  // message.
  if (m_directory == m_root) {
    Within(Parent(m_directory));  // says where the panel keeps to
    return;
  }
  if (m_directory != "/") {
    // Going up selects the folder just left: from "/a/b" to "/a" with "b" selected. At "/" nothing
    // happens.
    const std::string from = BaseName(m_directory);
    if (GoTo(Parent(m_directory)))
      for (size_t i = 0; i < m_folders.size(); ++i)
        if (m_folders[i].name == from) SelectFolder(static_cast<int>(i));
  }
}

void WmFilePanel::SelectFolder(int index) {
  // Out-of-range indexes are ignored. A valid one takes the focus and scrolls into view.
  if (index < 0 || index >= static_cast<int>(m_folders.size())) return;
  m_folderSelection = index;
  m_focus = kFolders;
  KeepVisible();
}

void WmFilePanel::SelectFile(int index, bool extend) {
  if (index < 0 || index >= static_cast<int>(m_files.size())) return;
  // Toggling into a multiple selection happens only when allowed and in open mode. Otherwise the
  // click replaces the selection.
  if (extend && allowsMultipleSelection && m_mode == kOpen) {
    auto it = std::find(m_fileSelection.begin(), m_fileSelection.end(), index);
    if (it != m_fileSelection.end())
      m_fileSelection.erase(it);
    else
      m_fileSelection.push_back(index);
  } else {
    m_fileSelection.assign(1, index);
  }
  // The name field mirrors a single selection and is emptied for none or many. Confirm then takes
  // the paths from the selection list instead.
  nameText = m_fileSelection.size() == 1 ? m_files[static_cast<size_t>(m_fileSelection[0])].name : "";
  m_nameSelected = true;
  m_focus = kFiles;
  KeepVisible();
}

void WmFilePanel::OpenFolder(int index) {
  if (index < 0 || index >= static_cast<int>(m_folders.size())) return;
  if (m_folders[static_cast<size_t>(index)].name == "..")
    GoUp();
  else
    GoTo(Join(m_directory, m_folders[static_cast<size_t>(index)].name));
}

void WmFilePanel::KeepVisible() {
  // Whole rows that fit in the list, less its 2-pixel insets. A row height of 20 would give 284 /
  // 20 = 14 rows.
  const int rows = (kListBottom - kListTop - 4) / kRowHeight;
  // Scrolls just enough to show the row: with 14 rows, top 0 and row 20 selected, top becomes 7. A
  // negative selection leaves top alone.
  auto keep = [rows](int selected, int* top) {
    if (selected < 0) return;
    if (selected < *top) *top = selected;
    if (selected >= *top + rows) *top = selected - rows + 1;
  };
  keep(m_folderSelection, &m_folderTop);
  // The file list follows the most recently added selection.
  if (!m_fileSelection.empty()) keep(m_fileSelection.back(), &m_fileTop);
  if (contentView()) contentView()->SetNeedsDisplay(true);
}

void WmFilePanel::Finish(bool ok) {
  // done ends RunUntil's loop and StopModal ends the session. A cancel also drops any paths
  // gathered.
  m_done = true;
  m_ok = ok;
  if (!ok) m_paths.clear();
  WmApplication::Shared().StopModal();
}

void WmFilePanel::Cancel() { Finish(false); }

// True only when the panel finished with a result. False keeps it open, usually with a status
// message explaining why.
bool WmFilePanel::Confirm() {
  m_status.clear();
  if (contentView()) contentView()->SetNeedsDisplay(true);
  if (m_mode == kChooseFolder) {
    std::string chosen;
    // In choose-folder mode the choice is, in order: a typed name, resolved and canonicalised; the
    // selected folder other than ".."; or the listed folder itself.
    if (!nameText.empty()) {
      chosen = RealPath(Resolve(nameText));
      if (chosen.empty() || !IsFolder(chosen)) {
        m_status = "There is no folder named \"" + nameText + "\".";
        return false;
      }
      if (!Within(chosen)) return false;
    } else if (m_folderSelection >= 0 && m_folders[static_cast<size_t>(m_folderSelection)].name != "..") {
      chosen = Join(m_directory, m_folders[static_cast<size_t>(m_folderSelection)].name);
    } else {
      chosen = m_directory;
    }
    m_paths.assign(1, chosen);
    Finish(true);
    return true;
  }
  if (nameText.empty()) {
    // With no typed name, open mode returns every selected file, in selection order.
    if (m_mode == kOpen && !m_fileSelection.empty()) {
      m_paths.clear();
      for (int index : m_fileSelection)
        m_paths.push_back(Join(m_directory, m_files[static_cast<size_t>(index)].name));
      Finish(true);
      return true;
    }
    // Otherwise a focused folder selection is opened rather than confirmed.
    if (m_focus == kFolders && m_folderSelection >= 0) {
      OpenFolder(m_folderSelection);
      return false;
    }
    m_status = m_mode == kSave ? "Enter a file name." : "Choose a file.";
    return false;
  }
  std::string path = Resolve(nameText);
  // A typed name that is a folder navigates there and clears the field, so typing a path moves the
  // panel.
  if (IsFolder(path)) {
    GoTo(path);
    nameText.clear();
    return false;
  }
  if (m_mode == kOpen) {
    if (!IsFile(path)) {
      m_status = "There is no file named \"" + nameText + "\".";
      return false;
    }
    if (!Allowed(BaseName(path))) {
      m_status = "\"" + BaseName(path) + "\" is not a file of the kind asked for.";
      return false;
    }
    // The file's canonical folder is checked, so a typed path with ".." that leaves the root is
    // refused.
    if (!Within(RealPath(Parent(path)))) return false;
    m_paths.assign(1, path);
    Finish(true);
    return true;
  }
  // Save: the first allowed extension is added to a name without one of
  // them; the folder must exist; an existing file is replaced only when the
  // user says so.
  if (path.back() == '/' || BaseName(path).empty()) {
    m_status = "Enter a file name.";
    return false;
  }
  // Allowed is true for an empty list, so allowedFileTypes[0] is read only when the list has
  // entries. With {"txt", "md"}, "notes" becomes "notes.txt", "notes.md" stays, and "notes.doc"
  // becomes "notes.doc.txt".
  if (!Allowed(BaseName(path))) path += "." + allowedFileTypes[0];
  if (!IsFolder(Parent(path))) {
    m_status = "The folder \"" + Parent(path) + "\" does not exist.";
    return false;
  }
  if (!Within(RealPath(Parent(path)))) return false;
  if (Exists(path)) {
    // A nested modal alert. Only its first button ("Replace") saves; "Cancel" or closing it (-1)
    // keeps the panel open.
    const int answer =
        WmRunAlert(title, "\"" + BaseName(path) + "\" already exists. Do you want to replace it?",
                   {"Replace", "Cancel"});
    if (answer != 0) return false;
  }
  m_paths.assign(1, path);
  Finish(true);
  return true;
}

bool WmFilePanel::NewFolder() {
  // Only in choose-folder mode with canCreateDirectories.
  if (m_mode != kChooseFolder || !canCreateDirectories) return false;
  // The field's text, or "untitled folder" when it is empty. Names holding '/' and the names "."
  // and ".." are refused.
  std::string name = nameText.empty() ? "untitled folder" : nameText;
  if (name.find('/') != std::string::npos || name == "." || name == "..") {
    m_status = "A folder name cannot hold \"/\".";
    return false;
  }
  std::string path = Join(m_directory, name);
  // Taken names get a number: "untitled folder 2", 3 and so on up to 999. If all of them exist,
  // the name stays taken, mkdir fails and the status explains.
  for (int n = 2; Exists(path) && n < 1000; ++n) path = Join(m_directory, name + " " + std::to_string(n));
  // The mode 0777 is further limited by the process umask.
  if (mkdir(path.c_str(), 0777) != 0) {
    m_status = "The folder cannot be made here.";
    return false;
  }
  const std::string made = BaseName(path);
  // Relists the same folder, which clears the selection, then selects the new folder by name.
  GoTo(m_directory);
  nameText.clear();
  for (size_t i = 0; i < m_folders.size(); ++i)
    if (m_folders[i].name == made) SelectFolder(static_cast<int>(i));
  return true;
}

bool WmFilePanel::RunModal(const std::string& directory, const std::string& name) {
  // Results are reset first, so a panel can be run more than once.
  m_done = m_ok = false;
  m_paths.clear();
  // The root is canonicalised, and dropped when it is not a folder.
  m_root = root.empty() ? std::string() : RealPath(ExpandHome(root));
  if (!m_root.empty() && !IsFolder(m_root)) m_root.clear();
  // The folder asked for, else the root, else home, the current folder or /.
  if (directory.empty() || !GoTo(directory)) {
    char cwd[PATH_MAX];
    const char* home = getenv("HOME");
    // The fallbacks are tried in order: root, HOME, current folder, and finally "/".
    if (!(!m_root.empty() && GoTo(m_root)) && !(home && GoTo(home)) &&
        !(getcwd(cwd, sizeof cwd) && GoTo(cwd)))
      GoTo("/");
  }
  m_status.clear();
  nameText = name;
  m_focus = m_mode == kChooseFolder ? kFolders : kFiles;
  // A starting name puts focus in the name field. A matching file is selected, and focus is put
  // back, since SelectFile moves it to the files list.
  if (!name.empty()) {
    m_focus = kName;
    for (size_t i = 0; i < m_files.size(); ++i)
      if (m_files[i].name == name) {
        SelectFile(static_cast<int>(i), false);
        m_focus = kName;
      }
  }
  // The name it opens with is selected: typing replaces it.
  m_nameSelected = true;
  // False when RunUntil could not run at all; otherwise true only if the user confirmed.
  if (!RunUntil(this, m_done)) return false;
  return m_done && m_ok;
}

bool WmFilePanel::WindowShouldClose() {
  // Closing acts as Cancel. It returns false so the window itself is not closed; RunUntil hides it
  // instead.
  Cancel();
  return false;
}

void WmFilePanel::KeyDown(const WmKeyEvent& event) {
  enum {
    kLeft = 123,
    kRight = 124,
    kDown = 125,
    kUp = 126,
    kReturn = 36,
    kEnter = 76,
    kTab = 48,
    kBackspace = 51,
    kEscape = 53,
    kHome = 115,
    kEnd = 119
  };
  const bool shift = (event.modifiers & kWmShift) != 0;
  // Every key clears the status message.
  m_status.clear();
  // Control-A (Command-A): the whole name.
  if ((event.modifiers & (kWmControl | kWmCommand)) && event.charactersIgnoringModifiers.size() == 1 &&
      (event.charactersIgnoringModifiers[0] == U'a' || event.charactersIgnoringModifiers[0] == U'A')) {
    m_focus = kName;
    m_nameSelected = true;
    return;
  }
  switch (event.keyCode) {
    case kEscape:
      Cancel();
      return;
    case kReturn:
    case kEnter:
      // Return opens a focused, selected folder only when the name is empty and not in
      // choose-folder mode. There, Return chooses instead.
      if (m_focus == kFolders && nameText.empty() && m_folderSelection >= 0 && m_mode != kChooseFolder)
        OpenFolder(m_folderSelection);
      else
        Confirm();
      return;
    case kTab: {
      // Tab cycles folders, files (except in choose-folder mode), then name. Shift adds size − 1
      // to step back: from folders in a three-stop order, (0 + 2) % 3 lands on name. A focus not
      // in the order starts from its first entry.
      std::vector<Focus> order = {kFolders};
      if (m_mode != kChooseFolder) order.push_back(kFiles);
      order.push_back(kName);
      size_t at = static_cast<size_t>(std::find(order.begin(), order.end(), m_focus) - order.begin());
      if (at >= order.size()) at = 0;
      m_focus = order[(at + (shift ? order.size() - 1 : 1)) % order.size()];
      if (m_focus == kName) m_nameSelected = true;
      return;
    }
    case kBackspace:
      m_focus = kName;
      // A selected name is deleted whole. Otherwise the last character goes, stepping back over
      // continuation bytes (10xxxxxx) so a multi-byte character is removed entirely.
      if (nameSelected()) {
        nameText.clear();
      } else if (!nameText.empty()) {
        // One character back (a whole UTF-8 sequence).
        size_t end = nameText.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(nameText[end]) & 0xC0) == 0x80) --end;
        nameText.erase(end);
      }
      return;
    case kLeft:
      if (m_focus == kName)
        m_nameSelected = false;  // the caret to the name's end
      else
        GoUp();
      return;
    case kRight:
      if (m_focus == kFolders && m_folderSelection >= 0) OpenFolder(m_folderSelection);
      if (m_focus == kName) m_nameSelected = false;
      return;
    case kUp:
    case kDown:
    case kHome:
    case kEnd: {
      // Arrow keys move focus from the name field into the list.
      if (m_focus == kName) m_focus = m_mode == kChooseFolder ? kFolders : kFiles;
      const bool folders = m_focus == kFolders;
      const int count = static_cast<int>(folders ? m_folders.size() : m_files.size());
      if (count == 0) return;
      // From no selection, Up goes to the last row and Down to the first (−1 + 1).
      int current = folders ? m_folderSelection : (m_fileSelection.empty() ? -1 : m_fileSelection.back());
      if (event.keyCode == kUp) current = current < 0 ? count - 1 : std::max(0, current - 1);
      if (event.keyCode == kDown) current = std::min(count - 1, current + 1);
      if (event.keyCode == kHome) current = 0;
      if (event.keyCode == kEnd) current = count - 1;
      if (folders)
        SelectFolder(current);
      else
        SelectFile(current, false);
      return;
    }
    default:
      break;
  }
  // Typed characters go into the name field.
  bool typed = false;
  for (char32_t c : event.characters) {
    // Control characters, DEL and code points from 0xF700 to 0xF8FF are skipped. So is every
    // character typed with Command or Control held.
    if (c < 0x20 || c == 0x7F || (c >= 0xF700 && c <= 0xF8FF)) continue;
    if (event.modifiers & (kWmCommand | kWmControl)) continue;
    char utf8[4];
    int n = 0;
    // UTF-8 in one to four bytes by range: U+00E9 becomes 0xC3 0xA9.
    if (c < 0x80) {
      utf8[n++] = static_cast<char>(c);
    } else if (c < 0x800) {
      utf8[n++] = static_cast<char>(0xC0 | (c >> 6));
      utf8[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8[n++] = static_cast<char>(0xE0 | (c >> 12));
      utf8[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8[n++] = static_cast<char>(0xF0 | (c >> 18));
      utf8[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      utf8[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8[n++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    // The first typed character replaces a selected name; later ones append.
    if (nameSelected()) nameText.clear();
    m_nameSelected = false;
    // Characters that would bring the name to PATH_MAX bytes or more are dropped.
    if (nameText.size() + static_cast<size_t>(n) < PATH_MAX) nameText.append(utf8, static_cast<size_t>(n));
    typed = true;
  }
  if (typed) m_focus = kName;
}

void WmFilePanel::Click(WmPoint p, int clickCount, uint32_t modifiers) {
  m_status.clear();
  if (contentView()) contentView()->SetNeedsDisplay(true);
  // Empty rects never match, which hides the file list and New Folder button where they do not
  // apply. Buttons are tested before the field and the lists.
  auto inside = [p](const WmRect& r) { return !r.Empty() && r.Contains(p.x, p.y); };
  // Rows counted from the 2-pixel inset plus the scroll position. A press inside the inset
  // truncates to the first visible row.
  auto row = [p](const WmRect& r, int top) { return top + static_cast<int>((p.y - r.y - 2) / kRowHeight); };
  if (inside(OkButtonRect())) {
    Confirm();
  } else if (inside(CancelButtonRect())) {
    Cancel();
  } else if (inside(NewFolderButtonRect())) {
    NewFolder();
  } else if (inside(NameFieldRect())) {
    m_focus = kName;
    m_nameSelected = false;  // the caret at the end
  } else if (inside(FolderListRect())) {
    m_focus = kFolders;
    const int index = row(FolderListRect(), m_folderTop);
    // Clicks below the last row change focus but nothing else.
    if (index < static_cast<int>(m_folders.size())) {
      // A double click opens a folder only if it is already selected, normally by the first click
      // of the pair.
      if (clickCount >= 2 && index == m_folderSelection)
        OpenFolder(index);
      else
        SelectFolder(index);
    }
  } else if (inside(FileListRect())) {
    m_focus = kFiles;
    const int index = row(FileListRect(), m_fileTop);
    if (index < static_cast<int>(m_files.size())) {
      // Shift, Command or Control ask to toggle. SelectFile honours that only when multiple
      // selection applies.
      const bool extend = (modifiers & (kWmShift | kWmCommand | kWmControl)) != 0;
      // Measured before SelectFile, so the double click confirms only the file that the first
      // click selected alone.
      const bool again = m_fileSelection.size() == 1 && m_fileSelection[0] == index;
      SelectFile(index, extend);
      if (clickCount >= 2 && again) Confirm();
    }
  }
}

// ---- WmAlert ---------------------------------------------------------------------------

namespace {
const int kAlertWidth = 440;
// The text area leaves a 20-pixel margin on each side.
const int kAlertTextWidth = kAlertWidth - 40;

// The message in lines that fit the alert, broken at blanks (a word wider
// than a line is broken where it must) and at line ends.
std::vector<std::string> Wrap(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string paragraph = text.substr(start, end - start);
    std::string line;
    size_t i = 0;
    while (i < paragraph.size()) {
      // Words are split at single spaces, so consecutive spaces give empty words.
      size_t next = paragraph.find(' ', i);
      if (next == std::string::npos) next = paragraph.size();
      std::string word = paragraph.substr(i, next - i);
      const std::string candidate = line.empty() ? word : line + " " + word;
      if (TextWidth(candidate) <= kAlertTextWidth) {
        line = candidate;
      } else {
        if (!line.empty()) lines.push_back(line);
        line.clear();
        // A word too wide for any line is cut greedily. cut shrinks from size − 1 until the prefix
        // fits, then backs off continuation bytes so no character is split. Since cut stays at
        // least 1, each pass shortens the word.
        while (TextWidth(word) > kAlertTextWidth && word.size() > 1) {
          size_t cut = word.size() - 1;
          while (cut > 1 && TextWidth(word.substr(0, cut)) > kAlertTextWidth) --cut;
          while (cut > 1 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) --cut;
          lines.push_back(word.substr(0, cut));
          word.erase(0, cut);
        }
        // The remainder of a cut word starts the next line.
        line = word;
      }
      i = next + 1;
    }
    lines.push_back(line);
    if (end == text.size()) break;
    start = end + 1;
  }
  return lines;
}
}  // namespace

WmAlert::WmAlert(const std::string& title, const std::string& message,
                 const std::vector<std::string>& buttons)
    : WmWindow(WmRect{0, 0, kAlertWidth, 120}, kWmTitled), m_message(message), m_buttons(buttons) {
  this->title = title;
  // With no buttons given, a single "OK" is used, so there is always a default button.
  if (m_buttons.empty()) m_buttons.push_back("OK");
  m_lines = Wrap(message);
  // Each button is at least 80 wide, or its title plus 24.
  for (const std::string& b : m_buttons) m_buttonWidths.push_back(std::max(80, TextWidth(b) + 24));
  const int lineHeight = std::max(PanelFont().LineHeight(), 14);
  // Top margin, title, rule gap, message lines, gap, button row, bottom margin. With a 14-pixel
  // line height and two lines: 20 + 14 + 8 + 28 + 20 + 24 + 14 = 128.
  const double height = 20 + lineHeight + 8 + static_cast<double>(m_lines.size()) * lineHeight + 20 + 24 + 14;
  auto* content = new PanelContent(WmRect{0, 0, kAlertWidth, height});
  content->paint = [this, content](const WmView::PaintTarget& t) {
    PaintAlert(*this, t, static_cast<int>(content->frame().width), static_cast<int>(content->frame().height));
  };
  content->click = [this](WmPoint p, const WmMouseEvent&) { Click(p); };
  content->key = [this](const WmKeyEvent& event) { KeyDown(event); };
  if (WmView* old = SetContentView(content)) WmApplication::Shared().Autorelease(old);
  // The window is resized to the computed content height.
  SetFrame(WmRect{0, 0, kAlertWidth, height}, false);
}

// Buttons from the right: the first (the default) rightmost.
WmRect WmAlert::ButtonRect(int index) const {
  // Starts 16 pixels from the right edge and moves left past each earlier button plus a 10-pixel
  // gap. With widths 80 and 100, button 0 spans 344–424 and button 1 spans 234–334, 38 above the
  // bottom.
  if (index < 0 || index >= static_cast<int>(m_buttons.size())) return WmRect{};
  double right = kAlertWidth - 16;
  for (int i = 0; i < index; ++i) right -= m_buttonWidths[static_cast<size_t>(i)] + 10;
  const double w = m_buttonWidths[static_cast<size_t>(index)];
  return WmRect{right - w, frame().height - 38, w, 24};
}

void WmAlert::Press(int index) {
  if (index < 0 || index >= static_cast<int>(m_buttons.size())) return;
  m_answer = index;
  m_done = true;
  // The pressed index becomes the answer before the modal session stops.
  WmApplication::Shared().StopModal();
}

int WmAlert::RunModal() {
  // The answer stays −1 when the alert is closed without a press, or when RunUntil cannot run.
  m_answer = -1;
  m_done = false;
  m_highlight = 0;
  RunUntil(this, m_done);
  return m_answer;
}

bool WmAlert::WindowShouldClose() {
  // Closing ends the run with no answer, and returns false so RunUntil hides the window.
  m_done = true;
  WmApplication::Shared().StopModal();
  return false;
}

void WmAlert::KeyDown(const WmKeyEvent& event) {
  // Never zero, since the constructor always leaves at least one button, so the modulo steps below
  // are defined.
  const int count = static_cast<int>(m_buttons.size());
  switch (event.keyCode) {
    case 36:  // Return
    case 76:  // Enter
    case 49:  // Space
      Press(m_highlight);
      return;
    case 53:  // Escape
      // Escape presses a button titled "Cancel", else one titled "Stop", else does nothing.
      for (int i = 0; i < count; ++i)
        if (m_buttons[static_cast<size_t>(i)] == "Cancel") return Press(i);
      for (int i = 0; i < count; ++i)
        if (m_buttons[static_cast<size_t>(i)] == "Stop") return Press(i);
      return;
    case 123:  // Left: the next button to the left
    case 48:   // Tab
      // Higher indexes sit further left, so Left and Tab move left, wrapping from the leftmost
      // button back to the default.
      m_highlight = (m_highlight + 1) % count;
      return;
    case 124:  // Right
      // Right moves back toward the default. With three buttons, Right from 0 wraps to 2, the
      // leftmost.
      m_highlight = (m_highlight + count - 1) % count;
      return;
    default:
      return;
  }
}

void WmAlert::Click(WmPoint p) {
  // The first button whose rect holds the point is pressed. Elsewhere the click is ignored.
  for (int i = 0; i < static_cast<int>(m_buttons.size()); ++i)
    if (ButtonRect(i).Contains(p.x, p.y)) return Press(i);
}

int WmRunAlert(const std::string& title, const std::string& message,
               const std::vector<std::string>& buttons) {
  auto* alert = new WmAlert(title, message, buttons);
  // The answer is the pressed button's index, or −1. The alert is closed before the answer is
  // returned.
  const int answer = alert->RunModal();
  alert->Close();
  return answer;
}

// ---- Painting and input of the content views -----------------------------------------------

namespace {
std::string PanelHeader(const std::string& title, const std::string& where, const std::string& place,
                        int width) {
  const std::string dash = "  \xE2\x80\x94  ", ellipsis = "\xE2\x80\xA6";
  // Tries the title, dash and location together, then the location alone.
  if (!title.empty() && TextWidth(title + dash + where + place) <= width) return title + dash + where + place;
  if (TextWidth(where + place) <= width) return where + place;
  // Then shortens the place from the front at each slash after its first character, behind an
  // ellipsis. "/home/u/docs/x" tries "/u/docs/x", then "/docs/x", then "/x". The last segment is
  // used even if it is still too wide.
  for (size_t slash = place.find('/', 1); slash != std::string::npos; slash = place.find('/', slash + 1)) {
    const std::string tail = where + ellipsis + place.substr(slash);
    if (TextWidth(tail) <= width || place.find('/', slash + 1) == std::string::npos) return tail;
  }
  // A place with no slash after its first character is returned whole.
  return where + place;
}

void PaintFilePanel(const WmFilePanel& p, const WmView::PaintTarget& target, int w, int h) {
  // The whole view is repainted into a fresh bitmap on every draw and then copied into the window.
  Canvas c(w, h);
  if (!c.Ok()) return;
  const int lh = PanelFont().LineHeight();
  c.Fill(0, 0, w, h, kBackground);
  // The title (no window manager may show it) and the folder.
  c.Text(p.HeaderText(w - 20), 10, 8, 10, w - 10, kBlack);

  // Rows are drawn from the list's scroll position with a 2-pixel inset. A selection is strong
  // blue with white text in the focused list and a pale tint in the other. Folders get a trailing
  // slash, and the ".." row its own label.
  auto list = [&](const WmRect& r, const std::vector<WmFileEntry>& rows, int top,
                  const std::vector<int>& selected, bool focused) {
    if (r.Empty()) return;
    c.Fill(r, kWhite);
    c.Frame(r, focused ? kFocus : kBorder);
    const int count = (static_cast<int>(r.height) - 4) / WmFilePanel::kRowHeight;
    for (int i = 0; i < count && top + i < static_cast<int>(rows.size()); ++i) {
      const WmFileEntry& e = rows[static_cast<size_t>(top + i)];
      const int y = Canvas::T(r) + 2 + i * WmFilePanel::kRowHeight;
      const bool on = std::find(selected.begin(), selected.end(), top + i) != selected.end();
      if (on)
        c.Fill(Canvas::L(r) + 1, y, Canvas::R(r) - 1, y + WmFilePanel::kRowHeight,
               focused ? kSelection : kDimSelection);
      const std::string text = e.name == ".." ? ".. (parent folder)" : e.folder ? e.name + "/" : e.name;
      c.Text(text, Canvas::L(r) + 6, y + (WmFilePanel::kRowHeight - lh) / 2, Canvas::L(r) + 2,
             Canvas::R(r) - 2, on && focused ? kWhite : kBlack);
    }
  };
  // The single folder selection is put into a vector so both lists share the lambda.
  std::vector<int> folderSelection;
  if (p.selectedFolder() >= 0) folderSelection.push_back(p.selectedFolder());
  list(p.FolderListRect(), p.folders(), p.FolderTop(), folderSelection, p.focus() == WmFilePanel::kFolders);
  list(p.FileListRect(), p.files(), p.FileTop(), p.selectedFiles(), p.focus() == WmFilePanel::kFiles);

  const WmRect field = p.NameFieldRect();
  c.Text(p.mode() == WmFilePanel::kChooseFolder ? "Folder:" : "Name:", 10, Canvas::T(field) + 3, 10, 68,
         kBlack);
  c.Fill(field, kWhite);
  c.Frame(field, p.focus() == WmFilePanel::kName ? kFocus : kBorder);
  // The end of a long name stays in sight.
  std::string shown = p.nameText;
  while (!shown.empty() && TextWidth(shown) > field.width - 12) shown.erase(0, 1);
  const bool selected = p.focus() == WmFilePanel::kName && p.nameSelected();
  // A selected name is drawn white on a blue box. An unselected focused name gets a one-pixel
  // caret after its last character.
  if (selected)
    c.Fill(Canvas::L(field) + 3, Canvas::T(field) + 2, Canvas::L(field) + 5 + TextWidth(shown),
           Canvas::B(field) - 2, kSelection);
  c.Text(shown, Canvas::L(field) + 4, Canvas::T(field) + 3, Canvas::L(field) + 2, Canvas::R(field) - 2,
         selected ? kWhite : kBlack);
  if (p.focus() == WmFilePanel::kName && !selected) {
    const int x = Canvas::L(field) + 4 + TextWidth(shown);
    c.Fill(x, Canvas::T(field) + 3, x + 1, Canvas::B(field) - 3, kBlack);
  }
  // The status line sits between the name field (y 328 to 350) and the buttons.
  if (!p.status().empty()) c.Text(p.status(), 70, 354, 70, w - 10, kStatus);
  c.Button(p.CancelButtonRect(), "Cancel", false, false);
  c.Button(p.OkButtonRect(), p.prompt, true, false);
  // Only painted when its rect is not empty, i.e. in choose-folder mode with directory creation
  // allowed.
  if (!p.NewFolderButtonRect().Empty()) c.Button(p.NewFolderButtonRect(), "New Folder", false, false);
  c.Put(target);
}

void PaintAlert(const WmAlert& a, const WmView::PaintTarget& target, int w, int h) {
  Canvas c(w, h);
  if (!c.Ok()) return;
  // The same line height and offsets as the constructor's height sum, so the lines fill exactly
  // the space it reserved.
  const int lh = std::max(PanelFont().LineHeight(), 14);
  c.Fill(0, 0, w, h, kBackground);
  c.Text(a.title, 20, 20, 20, w - 20, kBlack);
  c.Fill(20, 20 + lh + 2, w - 20, 20 + lh + 3, kBorder);
  int y = 20 + lh + 8;
  for (const std::string& line : a.lines()) {
    c.Text(line, 20, y, 20, w - 20, kBlack);
    y += lh;
  }
  for (int i = 0; i < static_cast<int>(a.buttons().size()); ++i)
    c.Button(a.ButtonRect(i), a.buttons()[static_cast<size_t>(i)], i == 0, i == a.highlighted());
  c.Put(target);
}

}  // namespace
