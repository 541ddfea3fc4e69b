// Large lists of files dragged between a dialog of the windowing layer on
// the X display DISPLAY names and another program (or its own view): how
// long one step of the program's loop is held at most, and how soon a key
// typed meanwhile is taken and drawn. Goal: no step over 100 ms.
//
// - DragOutToATargetThatNeverReads: a list row dragged out, offering
//   50,000 names (9.85 MB, in pieces) to another X program
//   (tests/winl/xdnd_peer) that asks for the list and never reads a piece;
//   the drag ends at the list's bound (10 s). A key is typed into the
//   dialog's field every 100 ms while the drag runs. Counters:
//   longest_step_ms and longest_step_cpu_ms (the most processor time a
//   step took), the first step being the one that begins the drag and
//   longest_later_step_ms the longest of the others,
//   key_max_ms and key_p50_ms (from the key sent to the end of the step
//   that took and drew it), keys, drag_ms (the drag's start to its end).
// - DragOutToAProgramOfTheLayer: the same names (files that exist) to a
//   second program of the layer (tests/winl/layer_dnd_peer), which takes
//   them: the same step counters, drag_ms.
// - DragOntoItsOwnView: the same names dropped on the dialog's own view,
//   whose procedure reads every name, all within the step that begins the
//   drag: the same step counters, drag_ms.
// - DropOntoNothing: the row (two names) let go where nothing takes it:
//   the same step counters, counted on while its picture slides back, the
//   first step being the drag's own; slide_ms (the drag's end to the
//   picture gone).
// - TakeInADropOf50000Names: xdnd_peer drops the 50,000 names on a view of
//   the dialog, whose procedure reads every name: the step counters (from
//   the other program's start to the drop), drop_step_ms and
//   drop_step_cpu_ms (the step in which the view took the drop),
//   longest_list_step_ms and longest_list_step_cpu_ms (the longest step
//   before it, while the list came and its names were looked up), drop_ms.
//   The list comes in pieces of 64 KiB.
// - TakeInADropOf50000NamesSentWhole: the same, the list (9.85 MB) sent
//   whole in one property, as a program may where the server takes
//   requests that large.
//
// With every case: first_step_ms and first_step_cpu_ms (the first step),
// goal_step_ms (100) and steps_over_goal (the steps longer than that).
//
// Each runs twice in the process: the first run meets memory the process
// never touched, which costs most where the machine is a virtual one.
//
// A step is the time between two turns of the program's loop (its step
// hook), the wait for input within it included (at most 20 ms while a drag
// waits, 10 ms otherwise).
//
// Run by hand: build/<dir>/bench/vivivi_drag_bench (with DISPLAY set).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "KIT/winl/winl-controls-view.h"
#include "KIT/winl/winl-creators.h"
#include "KIT/winl/winl-dlg.h"
#include "KIT/winl/winl-misc.h"
#include "KIT/winl/winl-wnd-view.h"
#include "platform/window/WindowDragX.h"
#include "platform/window/WindowPresenter.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"
#include "tests/winl/dnd_dialog.h"

// Xlib last: its macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point from, Clock::time_point to = Clock::now()) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

enum { kField = 20, kList = 21, kNames = 50000 };

// The goal: no step of the loop longer than this.
constexpr double kGoalStepMs = 100;

// The time between two turns of the loop while counting is on, on the
// clock and in the loop's own work (its thread's processor time, which
// leaves out the time the machine gave other programs): the first step's,
// the longest, the longest after the first, and the steps over the goal.
class StepWatch {
 public:
  void Turn() {
    const Clock::time_point now = Clock::now();
    const double cpu = ThreadCpuMs();
    if (m_counting && m_seen) {
      const double step = MsSince(m_last, now), work = cpu - m_lastCpu;
      if (m_turns++ == 0) {
        m_first = step;
        m_firstWork = work;
      } else {
        m_longestLater = std::max(m_longestLater, step);
      }
      m_longest = std::max(m_longest, step);
      m_longestWork = std::max(m_longestWork, work);
      if (step > kGoalStepMs) ++m_overGoal;
      if (m_marking) {
        m_marked = step;
        m_markedWork = work;
        m_marking = false;
        m_markSeen = true;
      } else if (!m_markSeen) {
        m_longestBefore = std::max(m_longestBefore, step);
        m_longestBeforeWork = std::max(m_longestBeforeWork, work);
      }
    }
    m_last = now;
    m_lastCpu = cpu;
    m_seen = true;
  }
  // Counts from now on: now is a turn.
  void Start() {
    m_counting = false;
    Turn();
    m_counting = true;
  }
  void Stop() { m_counting = false; }
  // The step running now is the one to report apart (the drop's, say).
  void MarkThisStep() { m_marking = true; }
  // The figures, as the benchmark's counters.
  void Report(benchmark::State& state) const {
    state.counters["first_step_ms"] = m_first;
    state.counters["first_step_cpu_ms"] = m_firstWork;
    state.counters["longest_step_ms"] = m_longest;
    state.counters["longest_step_cpu_ms"] = m_longestWork;
    state.counters["longest_later_step_ms"] = m_longestLater;
    state.counters["goal_step_ms"] = kGoalStepMs;
    state.counters["steps_over_goal"] = m_overGoal;
  }
  // The marked step's figures under name, and the longest of those before
  // it under before.
  void ReportMarked(benchmark::State& state, const std::string& name, const std::string& before) const {
    state.counters[name + "_ms"] = m_marked;
    state.counters[name + "_cpu_ms"] = m_markedWork;
    state.counters[before + "_ms"] = m_longestBefore;
    state.counters[before + "_cpu_ms"] = m_longestBeforeWork;
  }

 private:
  static double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
  }
  Clock::time_point m_last;
  double m_lastCpu = 0;
  bool m_counting = false, m_seen = false;
  double m_first = 0, m_firstWork = 0, m_longest = 0, m_longestWork = 0, m_longestLater = 0;
  bool m_marking = false, m_markSeen = false;
  double m_marked = 0, m_markedWork = 0, m_longestBefore = 0, m_longestBeforeWork = 0;
  int m_turns = 0, m_overGoal = 0;
};

// The watch of the benchmark running, started as a drag begins.
StepWatch* g_watch = nullptr;

// ---- The dialog: a field taking typed keys, a list whose row is dragged
// out, and a view taking drops.
HWND g_dropView = nullptr;
std::vector<std::string> g_dragFiles;
std::atomic<bool> g_dragBegan{false}, g_dragEnded{false};
Clock::time_point g_dragAt, g_dragEndAt;
bool g_keyTaken = false;
size_t g_dropped = 0;
Clock::time_point g_droppedAt;

long DropViewProc(HWND hwnd, unsigned int msg, unsigned long wParam, long lParam) {
  if (msg != WM_DROPFILES) return DefWindowProc(hwnd, msg, wParam, lParam);
  HDROP drop = reinterpret_cast<HDROP>(wParam);
  const unsigned count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
  char name[1024];
  for (unsigned i = 0; i < count; ++i) DragQueryFile(drop, i, name, sizeof name);
  g_dropped = count;
  g_droppedAt = Clock::now();
  if (g_watch) g_watch->MarkThisStep();
  return 0;
}

long DialogProc(HWND hwnd, unsigned int msg, unsigned long wParam, long lParam) {
  if (msg == WM_COMMAND && (wParam & 0xFFFF) == kField && (wParam >> 16) == 0x300) g_keyTaken = true;
  if (msg == WM_NOTIFY && lParam && reinterpret_cast<const NMLISTVIEW*>(lParam)->hdr.code == LVN_BEGINDRAG) {
    RECT rect{10, 10, 110, 26};
    std::vector<const char*> names;
    for (const std::string& file : g_dragFiles) names.push_back(file.c_str());
    g_dragAt = Clock::now();
    if (g_watch) g_watch->Start();  // this step runs the drag: it counts from here
    g_dragBegan = true;
    WINL_InitiateDragDropOfFileList(hwnd, &rect, names.data(), static_cast<int>(names.size()), nullptr);
    g_dragEndAt = Clock::now();
    g_dragEnded = true;
  }
  return msg == WM_INITDIALOG ? 1 : 0;
}

void BuildDialog(HWND hwnd, int) {
  g_dropView = BuildListAndDropView(hwnd, kList, reinterpret_cast<DLGPROC>(DropViewProc));
  WINL_MakeEditField(kField, 10, 112, 150, 14, 0);
}

char kDialogName[] = "drag bench dialog";
WINL_DialogResourceIndex g_record{kDialogName, "Patches", 0x4 | 0x10, BuildDialog, 320, 130, nullptr};

// The dialog shown on the display, with its X window; null without one.
class ShownDialog {
 public:
  ShownDialog() {
    m_display = XOpenDisplay(nullptr);
    if (!m_display) return;
    WmApplication& app = WmApplication::Shared();
    app.presenterFactory = [](WmWindow* window) { return WmMakeXlibPresenter(window); };
    app.mouseEventFilter = WINL_HandleMouseEvent;
    HWND dialog =
        WINL_CreateDialog(&g_record, g_record.resid, nullptr, reinterpret_cast<DLGPROC>(DialogProc), 0);
    if (!dialog) return;
    ShowWindow(dialog, 2);
    WmWindow* window = WINL_AsView(dialog)->window();
    const Window xwindow = window->presenter() ? window->presenter()->NativeWindow() : 0;
    // Up to 30 s by the clock, not by steps: a step ends early when input
    // comes, so a count of them bounds nothing on a busy machine.
    const Clock::time_point until = Clock::now() + std::chrono::seconds(30);
    while (xwindow && Clock::now() < until) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(m_display, xwindow, &attributes) && attributes.map_state == IsViewable) {
        m_dialog = dialog;
        m_xwindow = xwindow;
        break;
      }
      app.Step(10);
    }
  }
  ~ShownDialog() {
    WmApplication::Shared().stepHook = nullptr;
    WINL_ShutdownLayer();
    WmApplication::Shared().presenterFactory = nullptr;
    if (m_display) XCloseDisplay(m_display);
  }
  bool Shown() const { return m_dialog != nullptr; }
  HWND dialog() const { return m_dialog; }
  Window xwindow() const { return m_xwindow; }

  // The root point of p (from the view's top left).
  void RootPoint(WmView* view, WmPoint p, int* x, int* y) const {
    if (!view->IsFlipped()) p.y = view->frame().height - p.y;
    const WmPoint base = view->ConvertTo(p, nullptr);
    Window child;
    XTranslateCoordinates(m_display, m_xwindow, DefaultRootWindow(m_display), static_cast<int>(base.x),
                          static_cast<int>(view->window()->frame().height - base.y), x, y, &child);
  }

  // The user drags the list's row onto the root point (toX, toY), where the
  // button comes up: the drag runs within, until it ends.
  void DragRowOut(int toX, int toY) { ::DragRowOut(m_display, m_xwindow, m_dialog, kList, toX, toY, true); }

  bool PictureShown() const { return !ShownRowPictures(m_display).empty(); }

  // A click on the field, which takes typed keys from then on.
  void ClickField() {
    WmView* field = WINL_AsView(GetDlgItem(m_dialog, kField));
    WmPoint p{5, 5};
    if (!field->IsFlipped()) p.y = field->frame().height - p.y;
    const WmPoint base = field->ConvertTo(p, nullptr);
    XEvent press{};
    press.xbutton.type = ButtonPress;
    press.xbutton.button = Button1;
    press.xbutton.x = static_cast<int>(base.x);
    press.xbutton.y = static_cast<int>(field->window()->frame().height - base.y);
    press.xbutton.time = 90000;
    press.xbutton.same_screen = True;
    Send(press);
    XEvent release = press;
    release.xbutton.type = ButtonRelease;
    release.xbutton.state = Button1Mask;
    release.xbutton.time = 90020;
    Send(release);
  }

 private:
  void Send(XEvent event) {
    event.xany.display = m_display;
    event.xany.window = m_xwindow;
    XSendEvent(m_display, m_xwindow, True, NoEventMask, &event);
    XFlush(m_display);
  }

  Display* m_display = nullptr;
  HWND m_dialog = nullptr;
  Window m_xwindow = 0;
};

// 50,000 names of about 200 bytes in folder, made as empty files.
std::vector<std::string> MakeNames(const std::string& folder, bool make) {
  std::vector<std::string> names;
  for (int i = 0; i < kNames; ++i) {
    names.push_back(folder + "/" + std::string(170, 'p') + std::to_string(i) + ".syx");
    if (make) std::ofstream(names.back());
  }
  return names;
}

// Where the row is let go.
enum class Onto { kOtherProgram, kOwnView, kNothing };

// A drag of the row onto another program's window at (700, 100), onto the
// dialog's own view, or where nothing takes it (its picture then slides
// back: the steps are counted until it went); the drag's figures go to
// state.
void DragOut(benchmark::State& state, bool typeKeys, Onto onto = Onto::kOtherProgram) {
  ShownDialog shown;
  if (!shown.Shown()) {
    state.SkipWithError("no dialog on the display");
    return;
  }
  int toX = 800, toY = 170;
  if (onto == Onto::kOwnView) shown.RootPoint(WINL_AsView(g_dropView), WmPoint{30, 40}, &toX, &toY);
  if (onto == Onto::kNothing) toX = 1500, toY = 900;
  // A key typed into the field every 100 ms once the drag began, from a
  // connection of its own; the time it was sent.
  std::atomic<bool> stop{false}, typing{false};
  std::atomic<int64_t> sentNs{0};
  std::vector<double> keys;
  const Window xwindow = shown.xwindow();
  std::thread typist([&] {
    Display* own = XOpenDisplay(nullptr);
    if (!own) return;
    const KeyCode a = XKeysymToKeycode(own, XK_a);
    Clock::time_point last;
    while (!stop) {
      if (typeKeys && typing && !g_dragEnded && sentNs == 0 &&
          Clock::now() - last >= std::chrono::milliseconds(100)) {
        last = Clock::now();
        sentNs = last.time_since_epoch().count();
        XEvent key{};
        key.xkey.type = KeyPress;
        key.xkey.display = own;
        key.xkey.window = xwindow;
        key.xkey.keycode = a;
        key.xkey.same_screen = True;
        XSendEvent(own, xwindow, True, NoEventMask, &key);
        XFlush(own);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    XCloseDisplay(own);
  });
  StepWatch steps;
  bool clicked = false;
  WmView* field = WINL_AsView(GetDlgItem(shown.dialog(), kField));
  WmApplication::Shared().stepHook = [&] {
    steps.Turn();
    // Once the drag began the user clicks the field (the press on the
    // list's row took the keys), and types into it once it has them.
    if (g_dragBegan && !clicked) {
      shown.ClickField();
      clicked = true;
    }
    WmView* responder = field->window()->firstResponder();
    if (clicked && responder && (responder == field || responder->IsDescendantOf(field))) typing = true;
    // The step that took a key has drawn it by the next turn.
    if (g_keyTaken && sentNs != 0) {
      keys.push_back(MsSince(Clock::time_point(Clock::duration(sentNs.load()))));
      g_keyTaken = false;
      sentNs = 0;
    }
  };
  g_dragBegan = g_dragEnded = false;
  g_keyTaken = false;
  g_watch = &steps;
  shown.DragRowOut(toX, toY);
  g_watch = nullptr;
  for (const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
       onto == Onto::kNothing && shown.PictureShown() && Clock::now() < end;)
    WmApplication::Shared().Step(10);
  const Clock::time_point slid = Clock::now();
  WmApplication::Shared().stepHook = nullptr;
  stop = true;
  typist.join();
  if (!g_dragEnded) {
    state.SkipWithError("the drag did not run");
    return;
  }
  steps.Report(state);
  state.counters["drag_ms"] = MsSince(g_dragAt, g_dragEndAt);
  if (onto == Onto::kNothing) state.counters["slide_ms"] = MsSince(g_dragEndAt, slid);
  if (typeKeys) {
    std::sort(keys.begin(), keys.end());
    state.counters["keys"] = static_cast<double>(keys.size());
    state.counters["key_max_ms"] = keys.empty() ? -1 : keys.back();
    state.counters["key_p50_ms"] = keys.empty() ? -1 : keys[keys.size() / 2];
  }
}

void DragOutToATargetThatNeverReads(benchmark::State& state) {
  TempFolder temp("drag-bench-");
  g_dragFiles = MakeNames(temp.Name(), false);
  for (auto _ : state) {
    ChildProcess peer(XDND_PEER, {"receive", temp.Name(), "700", "100", "200", "150"},
                      {"PEER_READS_WHEN_TOLD=1"}, ChildStreams{true, true, "", ""});
    std::string line;
    if (!peer.Started() || !peer.ReadLine(line, std::chrono::seconds(10)) || line.rfind("ready ", 0) != 0) {
      state.SkipWithError("the other program did not come up");
      return;
    }
    DragOut(state, true);
    bool held = false;
    while (peer.ReadLine(line, std::chrono::milliseconds(200))) held = held || line == "holding";
    if (!held) state.SkipWithError("the other program was not sent the list in pieces");
    peer.Stop("", std::chrono::milliseconds(0));
  }
}
BENCHMARK(DragOutToATargetThatNeverReads)
    ->Iterations(1)
    ->Repetitions(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void DragOutToAProgramOfTheLayer(benchmark::State& state) {
  TempFolder temp("drag-bench-");
  g_dragFiles = MakeNames(temp.Name(), true);
  for (auto _ : state) {
    ChildProcess peer(LAYER_DND_PEER, {temp.Name(), "700", "100"}, {}, ChildStreams{true, true, "", ""});
    std::string line;
    if (!peer.Started() || !peer.ReadLine(line, std::chrono::seconds(20)) || line.rfind("ready ", 0) != 0) {
      state.SkipWithError("the other program did not come up");
      return;
    }
    // What it prints for each name it got is read meanwhile, so that it
    // never waits to print.
    std::atomic<size_t> got{0};
    std::thread reader([&] {
      std::string heard;
      while (peer.ReadLine(heard, std::chrono::seconds(60)))
        if (heard.rfind("dropped ", 0) == 0) ++got;
    });
    DragOut(state, false);
    peer.Stop("", std::chrono::seconds(10));
    reader.join();
    if (got != g_dragFiles.size()) state.SkipWithError("the other program did not get every name");
  }
}
BENCHMARK(DragOutToAProgramOfTheLayer)
    ->Iterations(1)
    ->Repetitions(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void DragOntoItsOwnView(benchmark::State& state) {
  TempFolder temp("drag-bench-");
  g_dragFiles = MakeNames(temp.Name(), false);
  for (auto _ : state) {
    g_dropped = 0;
    DragOut(state, false, Onto::kOwnView);
    if (g_dropped != g_dragFiles.size()) state.SkipWithError("the view did not get every name");
  }
}
BENCHMARK(DragOntoItsOwnView)->Iterations(1)->Repetitions(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void DropOntoNothing(benchmark::State& state) {
  g_dragFiles = {"/tmp/a.syx", "/tmp/b.syx"};
  for (auto _ : state) DragOut(state, false, Onto::kNothing);
}
BENCHMARK(DropOntoNothing)->Iterations(1)->Repetitions(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// xdnd_peer drops the 50,000 names (files that exist) on the dialog's view,
// sending its list as environment says; the figures go to state.
void TakeInADrop(benchmark::State& state, const std::vector<std::string>& environment) {
  TempFolder temp("drag-bench-");
  const std::vector<std::string> names = MakeNames(temp.Name(), true);
  const std::string listFile = temp.Name("list.txt");
  {
    std::ofstream list(listFile);
    for (const std::string& name : names) list << name << "\n";
  }
  for (auto _ : state) {
    ShownDialog shown;
    if (!shown.Shown()) {
      state.SkipWithError("no dialog on the display");
      return;
    }
    int x, y;
    shown.RootPoint(WINL_AsView(g_dropView), WmPoint{30, 40}, &x, &y);
    g_dropped = 0;
    StepWatch steps;
    WmApplication::Shared().stepHook = [&] { steps.Turn(); };
    steps.Start();
    g_watch = &steps;
    const Clock::time_point start = Clock::now();
    ChildProcess peer(
        XDND_PEER,
        {"drop", std::to_string(shown.xwindow()), std::to_string(x), std::to_string(y), "@" + listFile},
        environment, ChildStreams{false, true, "", ""});
    for (const Clock::time_point end = start + std::chrono::seconds(60); !g_dropped && Clock::now() < end;)
      WmApplication::Shared().Step(10);
    steps.Stop();
    g_watch = nullptr;
    WmApplication::Shared().stepHook = nullptr;
    if (g_dropped != names.size()) {
      state.SkipWithError("the view did not get every name");
      return;
    }
    for (const Clock::time_point end = Clock::now() + std::chrono::seconds(20);
         peer.Running() && Clock::now() < end;)
      WmApplication::Shared().Step(10);
    steps.Report(state);
    steps.ReportMarked(state, "drop_step", "longest_list_step");
    state.counters["drop_ms"] = MsSince(start, g_droppedAt);
  }
}

void TakeInADropOf50000Names(benchmark::State& state) { TakeInADrop(state, {}); }
BENCHMARK(TakeInADropOf50000Names)
    ->Iterations(1)
    ->Repetitions(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void TakeInADropOf50000NamesSentWhole(benchmark::State& state) {
  TakeInADrop(state, {"PEER_PIECE_BYTES=16000000"});
}
BENCHMARK(TakeInADropOf50000NamesSentWhole)
    ->Iterations(1)
    ->Repetitions(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
