// The editor from MakePlug to ready (the constructor's end, when pluginReady
// is set, its window built) with an empty library and with 100 bank files
// of 99 patches in the data folder, and its resident memory after start-up.
// The resources come from the built VivivI.bundle. Cold: the process-wide
// image cache is emptied after each instance, so every start-up decodes the
// images as the first one in a host does; warm: a further instance finds
// them cached. The JACK server (all list their MIDI ports through JACK):
// server:1 the one JACK_DEFAULT_SERVER names (skipped when none answers);
// server:0 a name nobody serves, as on a machine where no JACK server runs;
// server:2 a server of the benchmark's own that delays every open by 10 s
// (held by SIGSTOP for 10 s from just before each start); server:3 one held
// by SIGSTOP throughout, as a server that stopped answering. Goal: 100 ms
// in every case. Counters: rss_mib (resident set after start-up) and
// rss_added_mib (what start-up added to it).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_bundle.h"
#include "platform/corefoundation/CoreFoundation.h"
#include "src/PatchLibrarian.h"
#include "src/UIConfigManager.h"
#include "src/VivivI.h"
#include "tests/support/jack_probe.h"
#include "tests/support/private_jack_server.h"
#include "tests/support/temp_folder.h"
#include "tests/support/vivivi_test_access.h"

namespace {

// A data folder with banks bank files of 99 library records, removed at exit.
class DataFolder {
 public:
  explicit DataFolder(int banks) : m_folder("vivivi-startup-") {
    if (!m_folder.Made()) return;
    const std::filesystem::path patches = m_folder.Path() / "Patches";
    std::filesystem::create_directories(patches);
    for (int file = 0; file < banks; ++file) {
      const std::filesystem::path folder = patches / ("Folder " + std::to_string(file / 20));
      std::filesystem::create_directories(folder);
      std::ofstream out(folder / ("Bank " + std::to_string(file) + ".vrn"), std::ios::binary);
      for (int slot = 0; slot < 99; ++slot) {
        std::vector<unsigned char> record = {0xF0, 0x3E, 0x0B, 0x00, 0x01, static_cast<unsigned char>(slot)};
        for (int i = 6; i < 75; ++i) record.push_back(static_cast<unsigned char>((file + slot + i) & 0x7F));
        record.push_back(0x00);
        std::string name = "B" + std::to_string(file) + " " + std::to_string(slot);
        name.resize(14, ' ');
        record.insert(record.end(), name.begin(), name.end());
        record.push_back(static_cast<unsigned char>((file + slot) % 21));
        record.push_back(0xF7);
        out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
      }
    }
  }
  std::string Path() const { return m_folder.Name(); }

 private:
  TempFolder m_folder;
};

// Sets a variable for the life of the object, then restores the old value.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = getenv(name)) m_old = old, m_had = true;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (m_had)
      setenv(m_name.c_str(), m_old.c_str(), 1);
    else
      unsetenv(m_name.c_str());
  }

 private:
  std::string m_name, m_old;
  bool m_had = false;
};

enum Server { kNoServer = 0, kServerRunning = 1, kServerDelaying = 2, kServerStopped = 3 };

// A JACK server of the benchmark's own, held by SIGSTOP: for good, or for
// 10 s from each Hold (a server that delays opens by that much).
class HeldServer {
 public:
  static constexpr std::chrono::seconds kDelay{10};

  explicit HeldServer(bool delaying)
      : m_server("vivivi-startup-bench-" + std::to_string(getpid())), m_delaying(delaying) {}
  ~HeldServer() {
    AwaitRelease();
    m_server.Stop();
  }
  HeldServer(const HeldServer&) = delete;
  HeldServer& operator=(const HeldServer&) = delete;

  bool Start(std::string* said) {
    if (m_server.Start("/tmp/" + m_server.Name() + ".log")) return true;
    *said = m_server.Said();
    return false;
  }
  const std::string& Name() const { return m_server.Name(); }
  // Held from now on; a delaying server goes on 10 s later.
  void Hold() {
    AwaitRelease();
    m_server.Hold(true);
    if (m_delaying)
      m_release = std::thread([this] {
        std::this_thread::sleep_for(kDelay);
        m_server.Hold(false);
      });
  }
  // A delaying server's hold has ended: the opens it delayed are answered.
  void AwaitRelease() {
    if (m_release.joinable()) m_release.join();
  }

 private:
  PrivateJackServer m_server;
  const bool m_delaying;
  std::thread m_release;
};

double ResidentMiB() {
  long pages = 0, resident = 0;
  FILE* statm = fopen("/proc/self/statm", "r");
  if (!statm) return 0.0;
  if (fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
  fclose(statm);
  return static_cast<double>(resident) * sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0);
}

}  // namespace

static void BM_OpenToReady(benchmark::State& state) {
  if (!RegisterBuiltBundle()) {
    state.SkipWithError("VivivI.bundle not found");
    return;
  }
  const int banks = static_cast<int>(state.range(0));
  const bool cold = state.range(1) != 0;
  const Server server = static_cast<Server>(state.range(2));
  if (server == kServerRunning && !JackServerRunning()) {
    state.SkipWithError("no JACK server answers (start one and set JACK_DEFAULT_SERVER)");
    return;
  }
  ScopedEnv api("VIVIVI_MIDI_API", "jack");
  ScopedEnv noStart("JACK_NO_START_SERVER", "1");
  std::unique_ptr<HeldServer> held;
  if (server == kServerDelaying || server == kServerStopped) {
    held.reset(new HeldServer(server == kServerDelaying));
    std::string said;
    if (!held->Start(&said)) {
      state.SkipWithError(("no JACK server of the benchmark's own: " + said).c_str());
      return;
    }
  }
  std::unique_ptr<ScopedEnv> serverName;
  if (server == kNoServer)
    serverName.reset(
        new ScopedEnv("JACK_DEFAULT_SERVER", ("vivivi-none-" + std::to_string(getpid())).c_str()));
  else if (held)
    serverName.reset(new ScopedEnv("JACK_DEFAULT_SERVER", held->Name().c_str()));
  DataFolder data(banks);
  setenv("VIVIVI_DATA_DIR", data.Path().c_str(), 1);
  double before = 0.0, after = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    if (held) held->Hold();
    before = ResidentMiB();
    state.ResumeTiming();
    std::unique_ptr<VivivI> plug(static_cast<VivivI*>(MakePlug()));
    state.PauseTiming();
    after = ResidentMiB();
    if (!inside(plug).flags.pluginReady) state.SkipWithError("the editor did not get ready");
    if (static_cast<int>(inside(plug).patchLibrarian->fileBanks.size()) != banks)
      state.SkipWithError("not every bank was loaded");
    if (cold) inside(plug).uiConfig->ClearImageCache();
    plug.reset();
    // The next start meets a server that delays its open anew.
    if (held) held->AwaitRelease();
    state.ResumeTiming();
  }
  state.counters["rss_mib"] = after;
  state.counters["rss_added_mib"] = after - before;
  unsetenv("VIVIVI_DATA_DIR");
}
BENCHMARK(BM_OpenToReady)
    ->ArgNames({"banks", "cold", "server"})
    ->ArgsProduct({{0, 100}, {1, 0}, {kServerRunning, kNoServer}})
    ->Unit(benchmark::kMillisecond);
// Each start of these waits for the server's hold to end before the next.
BENCHMARK(BM_OpenToReady)
    ->ArgNames({"banks", "cold", "server"})
    ->Args({100, 1, kServerDelaying})
    ->Args({100, 1, kServerStopped})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
