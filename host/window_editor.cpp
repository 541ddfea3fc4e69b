/*
 * The host side of the plug-in's editor. It opens an X window of its own, or none when no display
 * opens or headless is asked. It gets the editor's pane either from the view component's create
 * call into that window or from a view call the bundle exports, then sizes the window to the pane.
 * Run, Pump, Pause and AwaitInput are loops that poll the host's X connection, the pane's
 * connection and the end-signal descriptor together, then let the pane run what is pending.
 * HandleHostEvents turns a window-manager close into a pending close, which TakeUsersClose answers
 * through the close question.
 */
#include "host/window_editor.h"

#include <dlfcn.h>
#include <poll.h>
#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/editor_commands.h"
#include "host/end_signals.h"
#include "host/window_png.h"
#include "platform/audiounit/AudioUnit.h"
#include "platform/corefoundation/CoreFoundation.h"
#include "platform/view/ViewPane.h"

// clang-format off
// After every other header: Xlib's macros clash with their names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef ConnectionNumber  // the pane's member of this name
// clang-format on

namespace {

// Casts the display pointer, which the header keeps as void*, back to Xlib's Display.
Display* D(void* display) { return static_cast<Display*>(display); }

// The monotonic clock keeps the deadlines of Run, Pump and Pause from jumping when the wall clock
// is set; 5 s and 250000000 ns give 5.25.
double NowSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// Protocol errors on the host's connection are reported and the host goes on.
int HostXError(Display* display, XErrorEvent* error) {
  char text[256] = {0};
  XGetErrorText(display, error->error_code, text, sizeof text);
  fprintf(stderr, "vivivi-host: X error: %s (request %d)\n", text, error->request_code);
  // Xlib ignores the return value; installing this handler is what keeps Xlib's default one, which
  // ends the process, from running.
  return 0;
}

std::string TextOf(CFStringRef string) {
  char buffer[512] = {0};
  // A null string, or one that cannot be converted into 511 bytes plus the terminator, gives "".
  if (!string || !CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8)) return "";
  return buffer;
}

}  // namespace

// False while no editor is open.
bool EditorWindow::IsHeadless() const { return m_pane && m_pane->IsHeadless(); }

bool EditorWindow::OpenHostWindow(std::string* error) {
  Display* display = XOpenDisplay(nullptr);
  // No display is not an error: m_display stays null and m_window 0, and FitHostWindow, SetTitle,
  // HandleHostEvents and Close all check for that.
  if (!display) return true;  // headless
  // The handler is process-wide and is installed only once a display has opened.
  XSetErrorHandler(HostXError);
  m_display = display;
  const int screen = DefaultScreen(display);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.event_mask = StructureNotifyMask;
  // A 100x100 placeholder; FitHostWindow resizes it to the pane once the pane exists.
  m_window = XCreateWindow(display, RootWindow(display, screen), 0, 0, 100, 100, 0, CopyFromParent,
                           InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  if (!m_window) {
    *error = "cannot make the host's window";
    return false;
  }
  // Registering WM_DELETE_WINDOW makes the window manager send a ClientMessage on close, which
  // HandleHostEvents matches against m_deleteAtom in data.l[0].
  Atom deleteAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
  m_deleteAtom = deleteAtom;
  XSetWMProtocols(display, m_window, &deleteAtom, 1);
  // The window must exist on the server before its id is handed to the view component or used as
  // the view's parent.
  XSync(display, False);
  return true;
}

// The host's window takes the editor's size and shows it.
void EditorWindow::FitHostWindow() {
  if (!m_display || !m_pane) return;
  const int w = m_pane->Width(), h = m_pane->Height();
  XResizeWindow(D(m_display), m_window, static_cast<unsigned>(w), static_cast<unsigned>(h));
  XSizeHints* hints = XAllocSizeHints();
  // Equal minimum and maximum ask the window manager to keep the size fixed; a 640x480 pane gives
  // 640..640 by 480..480.
  hints->flags = PMinSize | PMaxSize;
  hints->min_width = hints->max_width = w;
  hints->min_height = hints->max_height = h;
  XSetWMNormalHints(D(m_display), m_window, hints);
  XFree(hints);
  // The window is mapped only here, once the editor is in it.
  XMapWindow(D(m_display), m_window);
  XSync(D(m_display), False);
}

bool EditorWindow::Open(const LoadedComponent& component, AudioUnit unit, Road road, bool headless,
                        std::string* error) {
  // Closing first means a second Open releases the previous pane, view component and connection.
  Close();
  m_road = road;
  m_closedByUser = m_closed = false;
  // Headless is passed on through VIVIVI_VIEW, which DoEditorAction also reads; the variable stays
  // set for the rest of the process.
  if (headless) setenv("VIVIVI_VIEW", "headless", 1);
  if (!headless && !OpenHostWindow(error)) {
    Close();
    return false;
  }
  // Either road sets m_pane on success; on failure, Close undoes the window and any view component
  // already opened.
  const bool opened = road == kHostWindow ? OpenThroughHostWindow(component, unit, error)
                                          : OpenThroughFactory(component, unit, error);
  if (!opened) {
    Close();
    return false;
  }
  // A title set through SetTitle before Open wins over the component's name.
  if (m_title.empty()) m_title = component.name;
  if (m_display) XStoreName(D(m_display), m_window, m_title.c_str());
  FitHostWindow();
  // Sync runs before the open line is printed, so the pane has handled its first events and
  // painted.
  Sync();
  fprintf(m_out, "editor open: %s, %dx%d, %s, host window 0x%lx, editor window 0x%lx\n",
          road == kHostWindow ? "in the host's window" : "from the view factory", m_pane->Width(),
          m_pane->Height(), m_pane->IsHeadless() ? "headless" : "on the display", m_window,
          m_pane->NativeWindow());
  return true;
}

bool EditorWindow::OpenThroughHostWindow(const LoadedComponent& component, AudioUnit unit,
                                         std::string* error) {
  if (!component.viewEntry) {
    *error = "the bundle exports no view entry";
    return false;
  }
  // The view component is found by the type "auvw" with the unit's own subtype and manufacturer;
  // flags and mask are 0.
  const ComponentDescription description{kAudioUnitCarbonViewComponentType,
                                         component.description.componentSubType,
                                         component.description.componentManufacturer, 0, 0};
  OSStatus status = OpenComponentInstance(component.viewEntry, &description, nullptr, &m_viewComponent);
  if (status != noErr) {
    *error = "the view component did not open (status " + std::to_string(status) + ")";
    return false;
  }
  // The size asked for is 0 by 0; FitHostWindow later fits the window to whatever size the pane
  // reports.
  const Float32Point where{0, 0}, size{0, 0};
  ControlRef control = nullptr;
  status = AudioUnitCarbonViewCreate(m_viewComponent, unit, reinterpret_cast<WindowRef>(m_window), nullptr,
                                     &where, &size, &control);
  if (status != noErr || !control) {
    *error = "the unit made no editor in the host's window (status " + std::to_string(status) + ")";
    return false;
  }
  // The control is the editor's pane.
  m_pane = static_cast<ViewPane*>(control);
  return true;
}

bool EditorWindow::OpenThroughFactory(const LoadedComponent& component, AudioUnit unit, std::string* error) {
  AudioUnitCocoaViewInfo info{};
  uint32_t size = sizeof info;
  const OSStatus status =
      AudioUnitGetProperty(unit, kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, &info, &size);
  if (status != noErr) {
    *error = "the unit offers no view factory (status " + std::to_string(status) + ")";
    return false;
  }
  // Only the first class entry is used, and it is copied before both strings of the property are
  // released. A class "Panel" gives the symbol "Panel_uiViewForAudioUnit".
  const std::string factory = TextOf(info.mCocoaAUViewClass[0]);
  CFRelease(info.mCocoaAUViewBundleLocation);
  CFRelease(info.mCocoaAUViewClass[0]);
  typedef void* (*ViewCall)(AudioUnit, float, float);
  const std::string symbol = factory + "_uiViewForAudioUnit";
  ViewCall call = reinterpret_cast<ViewCall>(dlsym(component.handle, symbol.c_str()));
  if (!call) {
    *error = "the bundle exports no \"" + symbol + "\" for its view factory \"" + factory + "\"";
    return false;
  }
  void* view = call(unit, 0, 0);
  if (!view) {
    *error = "the view factory \"" + factory + "\" made no view";
    return false;
  }
  m_pane = static_cast<ViewPane*>(view);
  // On this road the host places the view itself, so Close takes it out again only for
  // kViewFactory.
  m_pane->AddToParent(m_window);
  return true;
}

void EditorWindow::SetTitle(const std::string& title) {
  m_title = title;
  if (m_display && m_window) {
    XStoreName(D(m_display), m_window, m_title.c_str());
    XFlush(D(m_display));
  }
}

void EditorWindow::Close() {
  // The pane leaves its parent before the view component is closed and before the window is
  // destroyed.
  if (m_pane && m_road == kViewFactory) m_pane->RemoveFromParent();
  m_pane = nullptr;
  if (m_viewComponent) CloseComponentInstance(m_viewComponent);
  m_viewComponent = nullptr;
  if (m_display) {
    if (m_window) XDestroyWindow(D(m_display), m_window);
    XCloseDisplay(D(m_display));
  }
  m_display = nullptr;
  m_window = 0;
}

// Handles the host window's own events; false once the user closed it.
bool EditorWindow::HandleHostEvents() {
  if (!m_display) return true;
  // Drains every queued event without blocking; only the delete message counts, and all others are
  // dropped.
  while (XPending(D(m_display)) > 0) {
    XEvent event;
    XNextEvent(D(m_display), &event);
    if (event.type == ClientMessage && static_cast<unsigned long>(event.xclient.data.l[0]) == m_deleteAtom)
      m_closedByUser = true;
  }
  // m_closedByUser stays set until TakeUsersClose or KeepOpen clears it, so repeated calls keep
  // returning false.
  return !m_closedByUser;
}

bool EditorWindow::TakeUsersClose() {
  // A question that refuses drops the pending close and the window runs on; with no question set,
  // the close passes.
  if (m_mayClose && !m_mayClose()) {
    m_closedByUser = false;
    return false;
  }
  m_closed = true;
  return true;
}

void EditorWindow::Run(double seconds) {
  if (!m_pane) return;
  // A headless editor has no user to close it, so one Sync stands for the whole run.
  if (m_pane->IsHeadless()) {
    Sync();
    return;
  }
  // An end of 0 means no deadline; seconds 2.5 at clock 100 gives an end of 102.5.
  const double end = seconds > 0 ? NowSeconds() + seconds : 0;
  while (!EndSignalHeard() && !m_pane->CloseRequested()) {
    // Closed by the user: it goes once the question lets it.
    if (!HandleHostEvents()) {
      if (TakeUsersClose()) break;
      continue;
    }
    // The wait is the pane's time to its next tick (negative: none, and poll waits without limit),
    // cut to the time left plus 1 ms so the poll does not wake just before the deadline; 0.0304 s
    // left gives 31 ms.
    int wait = m_pane->MillisecondsToNextTick();
    if (end > 0) {
      const double left = end - NowSeconds();
      if (left <= 0) break;
      const int leftMs = static_cast<int>(left * 1000) + 1;
      if (wait < 0 || wait > leftMs) wait = leftMs;
    }
    pollfd fds[3] = {{XConnectionNumber(D(m_display)), POLLIN, 0},
                     {m_pane->ConnectionNumber(), POLLIN, 0},
                     {EndSignalDescriptor(), POLLIN, 0}};
    // EINTR loops back so EndSignalHeard is checked; any other poll failure ends the run.
    if (poll(fds, 3, wait) < 0 && errno != EINTR) break;
    // RunPending runs after every wakeup, timeouts included, so a due timer fires.
    m_pane->RunPending();
  }
}

void EditorWindow::Sync() {
  if (!m_pane) return;
  // The host's requests reach the server first, then the pane synchronizes, then host events are
  // read.
  if (m_display) XSync(D(m_display), False);
  m_pane->Synchronize();
  HandleHostEvents();
}

bool EditorWindow::WritePng(const std::string& path, bool drawBitmap, std::string* error) {
  if (!m_pane) {
    *error = "no editor is open";
    return false;
  }
  const int w = m_pane->Width(), h = m_pane->Height();
  // w*h is computed in size_t so a large pane cannot overflow int.
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  const bool read =
      drawBitmap ? m_pane->ReadDrawBitmap(pixels.data(), w) : m_pane->ReadWindow(pixels.data(), w);
  if (!read) {
    *error = drawBitmap ? "the editor has no draw bitmap" : "the editor's window cannot be read";
    return false;
  }
  // w is passed twice, for both the width and the row length, so rows lie end to end.
  return WriteWindowPng(path, pixels.data(), w, w, h, error);
}

void EditorWindow::Pump(int milliseconds) {
  if (!m_pane) return;
  const double end = NowSeconds() + milliseconds / 1000.0;
  // A headless timer fires only when told: once a frame (25 a second).
  const int headlessFrameMs = 40;
  for (;;) {
    const double left = end - NowSeconds();
    if (left <= 0 || !HandleHostEvents() || EndSignalHeard()) break;
    int wait = static_cast<int>(left * 1000) + 1;
    // A headless pane is synchronized at least every 40 ms and waits only on the end signal; a 100
    // ms pump gives about three frames.
    if (m_pane->IsHeadless()) {
      m_pane->Synchronize();
      if (wait > headlessFrameMs) wait = headlessFrameMs;
      pollfd endFd{EndSignalDescriptor(), POLLIN, 0};
      poll(&endFd, 1, wait);
      continue;
    }
    const int tick = m_pane->MillisecondsToNextTick();
    if (tick >= 0 && tick < wait) wait = tick;
    // poll ignores a descriptor of -1, so without a display only the pane and the end signal wake
    // it.
    pollfd fds[3] = {{m_display ? XConnectionNumber(D(m_display)) : -1, POLLIN, 0},
                     {m_pane->ConnectionNumber(), POLLIN, 0},
                     {EndSignalDescriptor(), POLLIN, 0}};
    if (poll(fds, 3, wait) < 0 && errno != EINTR) break;
    m_pane->RunPending();
  }
  // One last RunPending handles what came with the final wakeup, even when the deadline ended the
  // loop.
  m_pane->RunPending();
}

void EditorWindow::Pause(int milliseconds) {
  const double end = NowSeconds() + milliseconds / 1000.0;
  // The pane's events and timer do not run here; host events are still read, so a close is
  // recorded.
  for (double left; (left = end - NowSeconds()) > 0 && !EndSignalHeard();) {
    HandleHostEvents();
    pollfd endFd{EndSignalDescriptor(), POLLIN, 0};
    poll(&endFd, 1, static_cast<int>(left * 1000) + 1);
  }
}

bool EditorWindow::AwaitInput(int fd, bool yieldToWindow) {
  // Events the view's connection has read ahead (while painting) do not
  // wake a poll: the window is looked at again after this long at most.
  const int kLongestIdleMs = 50;
  for (;;) {
    const bool live = m_pane && !m_pane->IsHeadless();
    // Headless, the wait is -1: it blocks on fd and the end signal alone.
    int wait = -1;
    if (live) {
      const int tick = m_pane->MillisecondsToNextTick();
      wait = tick >= 0 && tick < kLongestIdleMs ? tick : kLongestIdleMs;
    }
    pollfd fds[4] = {{fd, POLLIN, 0},
                     {live ? m_pane->ConnectionNumber() : -1, POLLIN, 0},
                     {live && m_display ? XConnectionNumber(D(m_display)) : -1, POLLIN, 0},
                     {EndSignalDescriptor(), POLLIN, 0}};
    const int ready = poll(fds, 4, wait);
    // A poll failure returns true so the caller's read meets the error.
    if (ready < 0 && errno != EINTR) return true;  // the caller's read tells what is wrong
    if (fds[0].revents || EndSignalHeard()) return true;
    if (!live) continue;
    // A close while a menu's loop runs is answered once the menu is gone.
    const bool closing = !HandleHostEvents();
    // Yielding returns false on any wakeup that is not fd's, a timeout included. A close seen just
    // before stays pending for a later call without the yield.
    if (yieldToWindow) return false;
    if (closing && TakeUsersClose()) return true;
    m_pane->RunPending();
  }
}

// ---- Host actions -------------------------------------------------------------------

const char kEditorUsage[] =
    "  open-editor ROAD         open the editor: ROAD \"window\" hands the host's window to the\n"
    "                           view component, \"view\" asks the unit's view factory\n"
    "  run-editor SECONDS       run the editor's window (0: until it is closed); the unit\n"
    "                           renders on its own thread meanwhile\n"
    "  editor-png FILE          write what the editor's window shows as a PNG\n"
    "  editor-bitmap-png FILE   write the editor's draw bitmap as a PNG\n"
    "  editor-commands          take editor commands from standard input until quit; the unit\n"
    "                           renders on its own thread meanwhile, as in a workstation\n"
    "                           (the commands are listed below)\n"
    "  close-editor             close the editor\n"
    "                           (headless without a display or with VIVIVI_VIEW=headless)\n";

// DoEditorAction reads values[0] unchecked; callers must first check the count against this table.
int EditorActionArity(const std::string& action) {
  static const struct {
    const char* name;
    int values;
  } kActions[] = {{"open-editor", 1},       {"run-editor", 1},      {"editor-png", 1},
                  {"editor-bitmap-png", 1}, {"editor-commands", 0}, {"close-editor", 0}};
  for (const auto& a : kActions)
    if (action == a.name) return a.values;
  return -1;
}

bool DoEditorAction(EditorWindow* editor, const std::string& action, const std::vector<std::string>& values,
                    const LoadedComponent& component, AudioUnit unit, EditorCommandHost* host,
                    std::string* error) {
  if (action == "open-editor") {
    // The road is checked before any state changes.
    if (values[0] != "window" && values[0] != "view") {
      *error = "open-editor takes \"window\" or \"view\"";
      return false;
    }
    const char* headless = getenv("VIVIVI_VIEW");
    return editor->Open(component, unit,
                        values[0] == "window" ? EditorWindow::kHostWindow : EditorWindow::kViewFactory,
                        headless && strcmp(headless, "headless") == 0, error);
  }
  if (action == "close-editor") {
    editor->Close();
    return true;
  }
  // Coming after open and close, this check lets close-editor run with nothing open, since Close
  // then does nothing.
  if (!editor->IsOpen()) {
    *error = action + " needs an open editor (open-editor first)";
    return false;
  }
  if (action == "run-editor") {
    char* end = nullptr;
    const double seconds = strtod(values[0].c_str(), &end);
    // Refused: empty text, trailing text such as "5s", negatives, NaN (the negated form rejects
    // it) and anything over 1e6. "0" runs until the user closes the window.
    if (values[0].empty() || *end || !(seconds >= 0 && seconds <= 1e6)) {
      *error = "run-editor takes a number of seconds, 0 or more";
      return false;
    }
    editor->Run(seconds);
    return true;
  }
  if (action == "editor-png" || action == "editor-bitmap-png") {
    // Sync first, so the PNG shows every event and paint up to now.
    editor->Sync();
    if (!editor->WritePng(values[0], action == "editor-bitmap-png", error)) return false;
    printf("wrote %s\n", values[0].c_str());
    return true;
  }
  if (action == "editor-commands") {
    EditorCommands commands(editor, unit, host, stdout);
    if (!commands.Run(stdin)) {
      *error = "an editor command failed";
      return false;
    }
    return true;
  }
  *error = "unknown editor action " + action;
  return false;
}
