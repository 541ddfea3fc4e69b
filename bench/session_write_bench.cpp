// The host's editor commands while the host keeps its session, beside the
// same without one: the host program runs the built VivivI.bundle headless
// on a freshly installed data folder, and a script sends it "set-param"
// commands one after the other (each changes the cutoff, so that every
// periodic round finds a change to write) for 65 seconds, which hold two
// periodic writes of the session (one every 30 seconds). Each command's
// time is from its line sent to its answer read. Counters: longest_ms (the
// longest command), longest_in_write_ms (the longest of those that ran
// within 250 ms of a write of the session file, by the file's time of
// change; 0 without a session), commands, writes (the session file's
// changes seen).
//
// Run by hand: build/<dir>/bench/vivivi_session_write_bench
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;
using Wall = std::chrono::system_clock;

constexpr auto kRunFor = std::chrono::seconds(65);

// The session file's change time in nanoseconds since the epoch; 0 when
// there is none.
long long ChangeTime(const std::string& path) {
  struct stat file {};
  if (stat(path.c_str(), &file) != 0) return 0;
  return file.st_mtim.tv_sec * 1000000000LL + file.st_mtim.tv_nsec;
}

long long WallNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Wall::now().time_since_epoch()).count();
}

// One command: when it was sent and answered (wall clock, ns) and its time.
struct Command {
  long long sent, answered;
  double ms;
};

void CommandsWhileTheSessionIsKept(benchmark::State& state) {
  const bool kept = state.range(0) == 1;
  for (auto _ : state) {
    TempFolder folder("vivivi-session-bench-");
    if (!folder.Made()) {
      state.SkipWithError("no temporary folder");
      return;
    }
    const std::string dir = folder.Name();
    const std::string bundle = VIVIVI_BUNDLE_DIR;
    ChildProcess install(
        "/bin/bash", {VIVIVI_INSTALL_SCRIPT, "--build", bundle.substr(0, bundle.rfind('/')), "--data-only"},
        {"VIVIVI_DATA_DIR=" + dir + "/data"});
    if (install.Wait() != 0) {
      state.SkipWithError("the install step failed");
      return;
    }
    ChildProcess::Streams streams;
    streams.pipeInput = streams.pipeOutput = true;
    streams.errorFile = dir + "/host-err.txt";
    std::vector<std::string> arguments = {bundle, "open-editor", "window", "editor-commands"};
    if (!kept) arguments.insert(arguments.begin(), "--no-session");
    ChildProcess host(
        HOST_PROGRAM, arguments,
        {"VIVIVI_VIEW=headless", "VIVIVI_DATA_DIR=" + dir + "/data", "XDG_STATE_HOME=" + dir + "/state"},
        streams);
    std::string line;
    while (host.ReadLine(line, std::chrono::seconds(60)) && line.rfind("editor open", 0) != 0) {
    }
    const std::string session = dir + "/state/vivivi-host/VivivI.session";
    long long changed = ChangeTime(session);
    double longest = 0, longestInWrite = 0;
    long long commands = 0, writes = 0;
    std::vector<Command> recent;  // the last second's commands
    constexpr long long kAround = 250000000LL;
    for (const auto end = Clock::now() + kRunFor; Clock::now() < end; ++commands) {
      const std::string command = "set-param 39 " + std::to_string(commands % 128);
      const auto sent = Clock::now();
      const long long sentWall = WallNow();
      host.Send(command);
      while (host.ReadLine(line, std::chrono::seconds(60)) && line.rfind("parameter 39", 0) != 0) {
      }
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
      longest = std::max(longest, ms);
      recent.push_back({sentWall, WallNow(), ms});
      recent.erase(recent.begin(), std::find_if(recent.begin(), recent.end(), [&](const Command& c) {
                     return c.answered >= recent.back().answered - 4 * kAround;
                   }));
      const long long now = ChangeTime(session);
      if (now != changed) {
        ++writes;
        for (const Command& c : recent)
          if (c.answered >= now - kAround && c.sent <= now + kAround)
            longestInWrite = std::max(longestInWrite, c.ms);
        changed = now;
      }
    }
    host.Stop("quit");
    state.counters["longest_ms"] = longest;
    state.counters["longest_in_write_ms"] = longestInWrite;
    state.counters["commands"] = static_cast<double>(commands);
    state.counters["writes"] = static_cast<double>(writes);
  }
}
BENCHMARK(CommandsWhileTheSessionIsKept)
    ->ArgName("session")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
