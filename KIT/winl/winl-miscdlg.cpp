// File choosers and the message box on the window model's panels.
#include "KIT/winl/winl-miscdlg.h"

#include <cstdlib>
#include <cstring>

#include "KIT/winl/winl-dlg.h"
#include "KIT/winl/winl-menu.h"
#include "KIT/winl/winl-wnd-view.h"
#include "platform/window/WindowPanels.h"

namespace {

// Paths longer than this are rejected by CopyPath and BrowseForFiles, while initial folders and
// files are cut to this length by strnlen rather than rejected.
const size_t kPathLimit = 2047;
// Each extension taken from a filter is cut to this many bytes.
const size_t kExtensionLimit = 31;

// The one-shot accessory template.
WINL_DialogResourceIndex* BFSF_Templ_reshead = nullptr;
// Compared by pointer, not by string contents, against each record's resid; cleared by PanelRun
// after one panel whether or not a record matched, while the list head stays set.
const char* BFSF_Templ_dlgid = nullptr;
DLGPROC BFSF_Templ_dlgproc = nullptr;

// The one-shot folder limit.
std::string BFSF_Root, BFSF_RootNote;
// Only BFSF_Root is cleared after a panel takes the limit; the levels and the note keep their
// values until the next BrowseFile_SetRoot.
int BFSF_RootLevels = -1;

// Prepares a panel: title, the accessory dialog of a pending template
// (used once), and the modal menu bar while it runs.
class PanelRun {
 public:
  // Runs before RunModal: the panel takes the pending limit and template, then the modal menu bar
  // replaces the application's menu until the destructor.
  PanelRun(WmFilePanel* panel, const char* text) : m_panel(panel) {
    // A null or empty text keeps the panel's own title.
    if (text && *text) panel->title = text;
    panel->root = BFSF_Root;
    panel->rootLevels = BFSF_RootLevels;
    panel->rootNote = BFSF_RootNote;
    BFSF_Root.clear();
    // Clears any accessory left on the panel before a new one is attached.
    panel->SetAccessoryView(nullptr);
    if (BFSF_Templ_dlgid) {
      WINL_DialogResourceIndex* record = nullptr;
      // The loop does not stop at a match, so the last record with this resid in the list is the
      // one used.
      for (WINL_DialogResourceIndex* r = BFSF_Templ_reshead; r; r = r->_next)
        if (r->resid == BFSF_Templ_dlgid) record = r;
      if (record) {
        // The view is created without a parent and is attached only if WmIsLive accepts it.
        Winl_vVivivI_hwnd* view = Winl_vVivivI_hwnd::initChild(record, nullptr, BFSF_Templ_dlgproc, 0);
        if (WmIsLive(view)) {
          view->SetHidden(false);
          panel->SetAccessoryView(view);
          m_accessory = view;
        }
      }
      BFSF_Templ_dlgid = nullptr;
      BFSF_Templ_dlgproc = nullptr;
    }
    WmApplication& app = WmApplication::Shared();
    // Retained so the saved menu outlives its replacement; the destructor releases it.
    m_savedMenu = app.mainMenu();
    if (m_savedMenu) m_savedMenu->Retain();
    HMENU modal = WINL_GetDefaultModalWindowMenu();
    // The panel gets a duplicate of the default modal menu, which the destructor destroys.
    m_modalMenu = modal ? WINL_DuplicateMenu(modal) : nullptr;
    app.SetMainMenu(m_modalMenu);
  }
  // Runs when the caller's scope block ends, after RunModal has returned and before the result is
  // copied out.
  ~PanelRun() {
    if (WmIsLive(m_accessory)) {
      // The accessory gets WM_DESTROY before it is taken off the panel.
      SendMessage(m_accessory, WM_DESTROY, 0, 0);
      if (WmIsLive(m_panel)) m_panel->SetAccessoryView(nullptr);
    }
    // Back to the menu of the window with the focus, else the one before.
    WmApplication& app = WmApplication::Shared();
    HMENU restore = nullptr;
    if (HWND focus = GetFocus()) {
      WmView* view = WINL_AsView(focus);
      WmWindow* window = view ? view->window() : WINL_AsWindow(focus);
      // The focused handle may be a view or a window; the menu comes from that window's content
      // view.
      if (window) restore = GetMenu(window->contentView());
    }
    if (restore)
      WINL_SetCurrentMenu(restore);
    else
      app.SetMainMenu(m_savedMenu);
    if (m_savedMenu) m_savedMenu->Release();
    if (m_modalMenu) DestroyMenu(m_modalMenu);
    m_panel->Close();
  }
  PanelRun(const PanelRun&) = delete;
  PanelRun& operator=(const PanelRun&) = delete;

 private:
  WmFilePanel* m_panel;
  WmView* m_accessory = nullptr;
  WmMenu* m_savedMenu = nullptr;
  HMENU m_modalMenu = nullptr;
};

// Copies a chosen path into the caller's buffer: false (nothing written)
// when it is empty, longer than the layer handles or does not fit.
bool CopyPath(const std::string& path, char* buffer, int size) {
  // A path of 10 bytes needs size of at least 11, room for its NUL; on failure the buffer is not
  // touched.
  if (path.empty() || path.size() > kPathLimit || !buffer || size < 1 ||
      path.size() >= static_cast<size_t>(size))
    return false;
  memcpy(buffer, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

std::vector<std::string> WINL_ExtensionsFromList(const char* list) {
  std::vector<std::string> types;
  types.reserve(30);
  if (!list) return types;
  // Pairs: description, then patterns; an empty description ends the list.
  for (const char* p = list; *p;) {
    // The patterns string starts just after the description's NUL.
    const char* patterns = p + strlen(p) + 1;
    const size_t patternsLength = strlen(patterns);
    // Example "MIDI\0*.mid;*.syx\0\0" gives "mid" then "syx"; "*.*" is skipped because the text
    // after the dot starts with "*", and a pattern with no dot gives nothing.
    for (const char* pattern = patterns; pattern < patterns + patternsLength;) {
      const char* end = strchr(pattern, ';');
      if (!end) end = patterns + patternsLength;
      const char* dot = static_cast<const char*>(memchr(pattern, '.', static_cast<size_t>(end - pattern)));
      if (dot && dot + 1 < end && dot[1] != '*')
        types.emplace_back(dot + 1, std::min(static_cast<size_t>(end - dot - 1), kExtensionLimit));
      // Steps past the ";" or stops at the end of the patterns string.
      pattern = *end ? end + 1 : end;
    }
    if (!patternsLength) break;  // a description without patterns ends the list
    // Moves to the next description; an empty one there fails the outer loop test and ends the
    // list.
    p = patterns + patternsLength + 1;
  }
  return types;
}

void WINL_SplitInitialPath(const char* folder, const char* file, std::string* outFolder,
                           std::string* outFile) {
  outFolder->clear();
  outFile->clear();
  bool folderFromFile = false;
  if (file && *file) {
    // Names longer than kPathLimit are truncated here, not rejected.
    std::string text(file, strnlen(file, kPathLimit));
    const size_t slash = text.rfind('/');
    if (slash != std::string::npos) {
      *outFile = text.substr(slash + 1);
      *outFolder = slash == 0 ? "/" : text.substr(0, slash);
      folderFromFile = true;
    } else {
      *outFile = text;
    }
  }
  // The folder argument is used only when the file held no "/".
  if (!folderFromFile && folder && *folder) *outFolder = std::string(folder, strnlen(folder, kPathLimit));
}

// Only the pointers are stored, and they are read when the next panel opens.
void BrowseFile_SetTemplate(const char* resid, DLGPROC proc, WINL_DialogResourceIndex* reshead) {
  BFSF_Templ_dlgid = resid;
  BFSF_Templ_dlgproc = proc;
  BFSF_Templ_reshead = reshead;
}

void BrowseFile_SetRoot(const char* folder, int levels, const char* note) {
  BFSF_Root = folder ? folder : "";
  BFSF_RootLevels = levels;
  BFSF_RootNote = note ? note : "";
}

bool BrowseForSaveFile(const char* text, const char* initialdir, const char* initialfile, const char* extlist,
                       char* buffer, int size) {
  std::string folder, file;
  WINL_SplitInitialPath(initialdir, initialfile, &folder, &file);
  auto* panel = new WmFilePanel(WmFilePanel::kSave);
  panel->allowedFileTypes = WINL_ExtensionsFromList(extlist);
  std::string chosen;
  {
    // The scope block makes PanelRun's destructor restore the menu and close the panel before the
    // result is copied.
    PanelRun run(panel, text);
    // Only the first chosen path is used.
    if (panel->RunModal(folder, file) && !panel->paths().empty()) chosen = panel->paths()[0];
  }
  return CopyPath(chosen, buffer, size);
}

char* BrowseForFiles(const char* text, const char* initialdir, const char* initialfile, bool allowmul,
                     const char* extlist) {
  std::string folder, file;
  WINL_SplitInitialPath(initialdir, initialfile, &folder, &file);
  auto* panel = new WmFilePanel(WmFilePanel::kOpen);
  panel->allowedFileTypes = WINL_ExtensionsFromList(extlist);
  panel->allowsMultipleSelection = allowmul;
  std::vector<std::string> paths;
  {
    PanelRun run(panel, text);
    if (panel->RunModal(folder, file)) paths = panel->paths();
  }
  // One empty or overlong path fails the whole selection.
  for (const std::string& path : paths)
    if (path.empty() || path.size() > kPathLimit) return nullptr;
  if (paths.empty()) return nullptr;
  // With allowmul false, a panel that returned several paths still gives only the first.
  if (paths.size() == 1 || !allowmul) {
    const std::string& path = paths[0];
    // Two bytes over the length: the path's NUL and the extra closing NUL; "/a/b" takes 6 bytes.
    char* out = static_cast<char*>(malloc(path.size() + 2));
    if (!out) return nullptr;
    memcpy(out, path.c_str(), path.size() + 1);
    out[path.size() + 1] = 0;
    return out;
  }
  // Paths "/x" and "/yz" give 2 + 3 + 4 = 9 bytes: "\0/x\0/yz\0\0".
  size_t total = 1 + 1;  // the empty first string and the final NUL
  for (const std::string& path : paths) total += path.size() + 1;
  char* out = static_cast<char*>(malloc(total));
  if (!out) return nullptr;
  char* p = out;
  *p++ = 0;
  for (const std::string& path : paths) {
    memcpy(p, path.c_str(), path.size() + 1);
    p += path.size() + 1;
  }
  *p = 0;
  return out;
}

bool BrowseForDirectory(const char* text, const char* initialdir, char* buffer, int size) {
  auto* panel = new WmFilePanel(WmFilePanel::kChooseFolder);
  panel->canCreateDirectories = true;
  std::string chosen;
  {
    PanelRun run(panel, text);
    // The initial folder is truncated to kPathLimit bytes; a null initialdir gives an empty
    // folder.
    const std::string folder = initialdir ? std::string(initialdir, strnlen(initialdir, kPathLimit)) : "";
    if (panel->RunModal(folder, "") && !panel->paths().empty()) chosen = panel->paths()[0];
  }
  return CopyPath(chosen, buffer, size);
}

int MessageBox(HWND, const char* text, const char* caption, int type) {
  struct Kind {
    std::vector<std::string> buttons;
    std::vector<int> results;
  };
  // Indexed by the low 4 bits of type; the parallel lists map a button index to its result.
  static const Kind kKinds[6] = {
      {{"OK"}, {IDOK}},
      {{"OK", "Cancel"}, {IDOK, IDCANCEL}},
      {{}, {}},  // abort, retry, ignore: not offered
      {{"Yes", "Cancel", "No"}, {IDYES, IDCANCEL, IDNO}},
      {{"Yes", "No"}, {IDYES, IDNO}},
      {{"Retry", "Cancel"}, {IDRETRY, IDCANCEL}},
  };
  const int kind = type & 0xF;  // the icon and other flag bits are not shown
  // Kinds 2 and 6 to 15 return 0 without showing anything.
  if (kind >= 6 || kKinds[kind].buttons.empty()) return 0;
  const int answer = WmRunAlert(caption ? caption : "", text ? text : "", kKinds[kind].buttons);
  // The alert's answer is a button index; for MB_YESNOCANCEL, 2 gives IDNO, and a negative or
  // out-of-range answer gives 0.
  if (answer < 0 || answer >= static_cast<int>(kKinds[kind].results.size())) return 0;
  return kKinds[kind].results[static_cast<size_t>(answer)];
}
