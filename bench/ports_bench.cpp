// A MIDI port chosen while the JACK server is slow, beside the same choice on
// a quiet server: the host program shows the built VivivI.bundle in its X
// window on the display DISPLAY names, on a JACK server of the benchmark's
// own (in a /dev/shm of its own where the process may make one) with the
// simulated Varno. For the slow server a client of another program is
// killed by SIGKILL just before the choice: the server then answers an
// open only once it has given that client up (about 10 s). The choice is
// the host's command "set-param-text" of MIDI OUT with the Varno's port;
// the host is sent commands one after the other for 15 seconds from then
// on, while a real drag through the X server turns the cutoff knob a step
// at a time and each step's time is taken until the window shows it (the
// knob's pixels change). Counters: longest_frame_ms (the longest a step
// took to show), longest_command_ms, choice_ms (the choice's own command),
// open_s (from the choice until the port was open, by the editor's log),
// frames, commands. Goal: no frame and no command over 100 ms.
//
// Run by hand: build/<dir>/bench/vivivi_ports_bench (as a user who may make
// a mount namespace, or with no other JACK servers of the user running).
#include <benchmark/benchmark.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/private_jack_server.h"
#include "tests/support/read_file.h"
#include "tests/support/temp_folder.h"

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
// clang-format on

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

constexpr auto kRunFor = std::chrono::seconds(15);
constexpr int kKnobX = 988, kKnobY = 152, kKnobHalf = 24;  // the cutoff knob of the window design
constexpr int kDeviceOutSelection = 165, kFilterCutoff = 39;

// The knob's pixels as the X server shows them.
std::vector<unsigned long> KnobPixels(Display* display, Window window) {
  std::vector<unsigned long> pixels;
  XImage* image = XGetImage(display, window, kKnobX - kKnobHalf, kKnobY - kKnobHalf, 2 * kKnobHalf,
                            2 * kKnobHalf, AllPlanes, ZPixmap);
  if (!image) return pixels;
  for (int y = 0; y < 2 * kKnobHalf; ++y)
    for (int x = 0; x < 2 * kKnobHalf; ++x) pixels.push_back(XGetPixel(image, x, y));
  XDestroyImage(image);
  return pixels;
}

// Turns the knob a step at a time with the button held, each step's time
// until the window shows it; the longest, in ms (-1: the display failed).
void DragFrames(Window window, const std::atomic<bool>& stop, double* longest, long long* frames) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    *longest = -1;
    return;
  }
  int ox = 0, oy = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &ox, &oy, &child);
  XTestFakeMotionEvent(display, DefaultScreen(display), ox + kKnobX, oy + kKnobY, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XSync(display, False);
  int offset = 0;
  while (!stop.load()) {
    const std::vector<unsigned long> before = KnobPixels(display, window);
    offset = offset == 0 ? -12 : 0;
    const auto moved = Clock::now();
    XTestFakeMotionEvent(display, DefaultScreen(display), ox + kKnobX, oy + kKnobY + offset, CurrentTime);
    XSync(display, False);
    // Shown once the pixels change; a step that never shows is ended by
    // the run's end.
    while (!stop.load() && KnobPixels(display, window) == before)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (stop.load()) break;
    *longest = std::max(*longest, Ms(Clock::now() - moved).count());
    ++*frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);
}

// A line of the host's that begins with prefix; false when none came.
bool ReadUntil(ChildProcess& host, const std::string& prefix, std::string* line) {
  while (host.ReadLine(*line, std::chrono::seconds(120)))
    if (line->rfind(prefix, 0) == 0) return true;
  return false;
}

void PortChosenWhileTheServerIsSlow(benchmark::State& state) {
  const bool slow = state.range(0) == 1;
  if (!getenv("DISPLAY")) {
    state.SkipWithError("no X display");
    return;
  }
  OwnSharedMemory();
  for (auto _ : state) {
    TempFolder folder("vivivi-ports-bench-");
    if (!folder.Made()) {
      state.SkipWithError("no temporary folder");
      return;
    }
    const std::string dir = folder.Name();
    PrivateJackServer server("vivivi-ports-bench-" + std::to_string(getpid()));
    if (!server.Start(dir + "/jackd.log")) {
      state.SkipWithError(("no JACK server of the benchmark's own: " + server.Said()).c_str());
      return;
    }
    const std::vector<std::string> onServer = {server.Environment()};
    const std::string bundle = VIVIVI_BUNDLE_DIR;
    ChildProcess install(
        "/bin/bash", {VIVIVI_INSTALL_SCRIPT, "--build", bundle.substr(0, bundle.rfind('/')), "--data-only"},
        {"VIVIVI_DATA_DIR=" + dir + "/data"});
    if (install.Wait() != 0) {
      state.SkipWithError("the install step failed");
      return;
    }
    ChildProcess::Streams piped;
    piped.pipeInput = piped.pipeOutput = true;
    piped.errorFile = dir + "/sim-err.txt";
    const auto simulator = [&](const std::string& client) {
      return std::make_unique<ChildProcess>(
          VARNO_SIM_PROGRAM,
          std::vector<std::string>{"--api", "jack", "--client", client, "--in-port", client + "-in",
                                   "--out-port", client + "-out"},
          onServer, piped);
    };
    auto varno = simulator("varno");
    std::string line;
    if (!varno->ReadLine(line, std::chrono::seconds(60)) || line.rfind("ready", 0) != 0) {
      state.SkipWithError("the simulated Varno did not start");
      return;
    }
    { std::ofstream(dir + "/data/VivivI Editor LOG.txt"); }  // the editor writes its log when the file exists
    piped.errorFile = dir + "/host-err.txt";
    std::vector<std::string> environment = {"VIVIVI_VIEW=x11", "VIVIVI_MIDI_API=jack",
                                            "VIVIVI_DATA_DIR=" + dir + "/data"};
    environment.insert(environment.end(), onServer.begin(), onServer.end());
    ChildProcess host(HOST_PROGRAM, {"--no-session", bundle, "open-editor", "window", "editor-commands"},
                      environment, piped);
    if (!ReadUntil(host, "editor open", &line)) {
      state.SkipWithError("the host did not open the editor");
      return;
    }
    const size_t at = line.find("editor window 0x");
    const Window window = at == std::string::npos ? 0 : std::stoul(line.substr(at + 14), nullptr, 16);
    if (!window) {
      state.SkipWithError("the host shows no window");
      return;
    }
    const auto command = [&](const std::string& text, const std::string& answer) {
      const auto sent = Clock::now();
      host.Send(text);
      ReadUntil(host, answer, &line);
      return Ms(Clock::now() - sent).count();
    };
    command("click 958 433", "clicked");  // GOT IT: the welcome note goes
    command("sync", "synced");

    std::atomic<bool> stop{false};
    double longestFrame = 0;
    long long frames = 0;
    std::thread dragging(DragFrames, window, std::cref(stop), &longestFrame, &frames);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (slow) {
      auto victim = simulator("victim");
      victim->ReadLine(line, std::chrono::seconds(60));
      kill(victim->Pid(), SIGKILL);  // the victim this benchmark started
    }
    const auto chosen = Clock::now();
    const double choice =
        command("set-param-text " + std::to_string(kDeviceOutSelection) + " varno-in", "parameter");
    double longestCommand = choice, open = -1;
    long long commands = 1;
    const std::string log = dir + "/data/VivivI Editor LOG.txt";
    for (const auto end = chosen + kRunFor; Clock::now() < end; ++commands) {
      longestCommand =
          std::max(longestCommand, command("get-param " + std::to_string(kFilterCutoff), "parameter"));
      if (open < 0 && ReadWholeFile(log).find("varno-in is open") != std::string::npos)
        open = std::chrono::duration<double>(Clock::now() - chosen).count();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop = true;
    dragging.join();
    host.Stop("quit");
    varno->Stop("quit");
    server.Stop();
    state.counters["longest_frame_ms"] = longestFrame;
    state.counters["longest_command_ms"] = longestCommand;
    state.counters["choice_ms"] = choice;
    state.counters["open_s"] = open;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["commands"] = static_cast<double>(commands);
  }
}
BENCHMARK(PortChosenWhileTheServerIsSlow)
    ->ArgName("slow")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
