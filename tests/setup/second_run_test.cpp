// tools/second-run.py run over a build folder that holds what ctest leaves
// after a failed first run (the list of failures and each test's output),
// with what ctest printed and what the JACK server wrote, each line stamped
// with its time, and a stand-in for ctest first on the PATH: asked for the
// test list it prints STUB_LIST, where only the tests the case names hold
// the MIDI port lock; asked to run the failed tests again it writes its
// command line to a log and exits with STUB_RERUN_EXIT.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/setup/script_run.h"
#include "tests/support/temp_folder.h"

namespace {

// One failed test of the first run.
struct Failure {
  std::string name;
  std::string status;  // as ctest lists it: "Failed", "SEGFAULT", ...
  std::string output;  // the test's own output
  // When it started and ended, in seconds after the run began.
  double start = 10, end = 20;
};

// A line the server wrote, seconds after the run began.
struct ServerLine {
  double at;
  std::string text;
};

constexpr const char* kStall =
    "JackAudioDriver::ProcessGraphSync: SuspendRefNum error, engine may now behave abnormally!!";
constexpr const char* kXrun = "JackTimedDriver::Process XRun = 6 usec";
// When the run began, as the stamps of its lines count time.
constexpr double kRunBegan = 1765600000.0;

std::string Stamped(double at, const std::string& line) {
  char stamp[32];
  snprintf(stamp, sizeof stamp, "%.6f ", kRunBegan + at);
  return stamp + line + "\n";
}

class SecondRun : public ::testing::Test {
 protected:
  using Run = ScriptRun;

  void SetUp() override {
    ASSERT_TRUE(m_temp.Made());
    m_dir = m_temp.Name();
    for (const char* folder : {"/tools", "/build", "/build/Testing", "/build/Testing/Temporary"}) {
      mkdir((m_dir + folder).c_str(), 0755);
    }
    const std::string ctest = m_dir + "/tools/ctest";
    std::ofstream(ctest) << "#!/bin/sh\n"
                            "if [ \"$1\" = --show-only=json-v1 ]; then cat \"$STUB_LIST\"; exit 0; fi\n"
                            "echo \"ctest $* in $(pwd)\" >>\"$STUB_LOG\"\n"
                            "exit \"$STUB_RERUN_EXIT\"\n";
    chmod(ctest.c_str(), 0755);
  }

  // Lays out what ctest leaves after a first run with these failures (and
  // one test that passed, from 0 to 1 s), what it printed and what the
  // server wrote, each line stamped, and runs the script over it.
  Run RunScript(const std::vector<Failure>& failures, const std::vector<std::string>& jackTests,
                const std::vector<ServerLine>& serverLog, int rerunExit = 0) {
    const std::string temporary = m_dir + "/build/Testing/Temporary/";
    std::ofstream failed(temporary + "LastTestsFailed.log");
    std::ofstream each(temporary + "LastTest.log");
    std::ofstream first(m_dir + "/first.txt");
    each << "Start testing: Dec 12 18:56 UTC\n----------------------------------------------------------\n";
    first << Stamped(0, "Test project " + m_dir + "/build");
    std::vector<Failure> all = failures;
    all.push_back({"Passing.Test", "", "[  PASSED  ] 1 test.\n", 0, 1});
    // ctest's lines in the order of their times.
    std::vector<std::pair<double, std::string>> printed;
    for (size_t i = 0; i < all.size(); ++i) {
      const Failure& f = all[i];
      const std::string number = std::to_string(i + 1);
      const std::string n = number + "/" + std::to_string(all.size());
      each << n << " Testing: " << f.name << "\n"
           << n << " Test: " << f.name << "\nCommand: \"/bin/test\"\nDirectory: /build\n\"" << f.name
           << "\" start time: Dec 12 18:56 UTC\nOutput:\n"
           << "----------------------------------------------------------\n"
           << f.output << "<end of output>\nTest time =   0.04 sec\n"
           << "----------------------------------------------------------\n"
           << (f.status.empty() ? "Test Passed.\n" : "Test Failed.\n") << "\"" << f.name
           << "\" end time: Dec 12 18:56 UTC\n----------------------------------------------------------\n\n";
      printed.push_back({f.start, "      Start  " + number + ": " + f.name});
      printed.push_back({f.end, n + " Test  #" + number + ": " + f.name + " .....   " +
                                    (f.status.empty() ? "Passed" : "***" + f.status) + "   1.00 sec"});
    }
    std::stable_sort(printed.begin(), printed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [at, line] : printed) first << Stamped(at, line);
    each << "End testing: Dec 12 18:56 UTC\n";
    const double over = printed.back().first;
    first << Stamped(over, "") << Stamped(over, "The following tests FAILED:");
    for (size_t i = 0; i < failures.size(); ++i) {
      failed << i + 1 << ":" << failures[i].name << "\n";
      first << Stamped(
          over, "\t  " + std::to_string(i + 1) + " - " + failures[i].name + " (" + failures[i].status + ")");
    }
    first << Stamped(over, "Errors while running CTest");
    failed.close();
    each.close();
    first.close();
    std::ofstream server(m_dir + "/server.txt");
    for (const ServerLine& line : serverLog) server << Stamped(line.at, line.text);
    server.close();
    std::ofstream list(m_dir + "/list.json");
    list << "{\"tests\":[{\"name\":\"Other.Test\",\"properties\":[]}";
    for (const std::string& name : jackTests)
      list << ",{\"name\":\"" << name
           << "\",\"properties\":[{\"name\":\"RESOURCE_LOCK\",\"value\":[\"x_display\",\"jack_midi_ports\"]}]"
              "}";
    list << "]}\n";
    list.close();

    return RunScriptWithStandIns(
        m_dir, "/usr/bin/python3",
        {SECOND_RUN_SCRIPT, m_dir + "/build", m_dir + "/first.txt", m_dir + "/server.txt", "3"},
        {"PATH=" + m_dir + "/tools:/usr/bin:/bin", "STUB_LIST=" + m_dir + "/list.json",
         "STUB_RERUN_EXIT=" + std::to_string(rerunExit)});
  }

  TempFolder m_temp{"vivivi-second-run-test-"};
  std::string m_dir;
};

TEST_F(SecondRun, AJackTestThatFailedOnTheServersStallWhileItRanRunsAgainAndItsResultCounts) {
  for (int rerunExit : {0, 8}) {
    const Run run =
        RunScript({{"Ports.Reopen", "Failed", "no answer within 10 s\n[  FAILED  ] Ports.Reopen\n", 10, 20}},
                  {"Ports.Reopen"}, {{2, kXrun}, {14, kStall}}, rerunExit);
    EXPECT_EQ(run.exitCode, rerunExit) << run.err;
    EXPECT_EQ(run.ran, "ctest --output-on-failure -j3 --rerun-failed in " + m_dir + "/build\n");
    EXPECT_NE(run.out.find("run a second time"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  Ports.Reopen\n"), std::string::npos) << run.out;
  }
  // The stall's words may also stand in the test's own output.
  const Run run = RunScript({{"Ports.Reopen", "Failed", std::string("server says: ") + kStall + "\n"}},
                            {"Ports.Reopen"}, {});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.ran, "");
}

// Every failure below fails the run at once: none runs again, and the
// refusal names the test and why.
TEST_F(SecondRun, ACrashAHangOrAFailureNotOnAStallWhileItRanIsNeverRunAgain) {
  const std::vector<ServerLine> stall = {{2, kXrun}, {14, kStall}};  // inside 10 to 20 s
  const std::string asan =
      "bye\nstate saved\n==4711==ERROR: AddressSanitizer: SEGV on unknown address 0xffffffff00000010\n";
  const struct {
    const char* why;
    std::vector<Failure> failures;
    std::vector<std::string> jack;
    std::vector<ServerLine> serverLog;
    const char* said;  // in the refusal
  } kCases[] = {
      {"ended by a signal",
       {{"Ports.Reopen", "SEGFAULT", "[ RUN      ] Ports.Reopen\n"}},
       {"Ports.Reopen"},
       stall,
       "Ports.Reopen (ended by SEGFAULT)"},
      {"aborted",
       {{"Ports.Reopen", "Subprocess aborted", ""}},
       {"Ports.Reopen"},
       stall,
       "ended by Subprocess aborted"},
      {"a hang, while the server stalled",
       {{"Quit.UnderChurn", "Timeout", "[ RUN      ] Quit.UnderChurn\n"}},
       {"Quit.UnderChurn"},
       stall,
       "ended by a timeout (never run again: a deadlock shows as a hang):\n  Quit.UnderChurn"},
      {"a hang with the stall's words in its output",
       {{"Quit.UnderChurn", "Timeout", std::string("server says: ") + kStall + "\n"}},
       {"Quit.UnderChurn"},
       {},
       "ended by a timeout"},
      {"an AddressSanitizer report",
       {{"Recall.Reopened", "Failed", asan}},
       {"Recall.Reopened"},
       stall,
       "Recall.Reopened (\"ERROR: AddressSanitizer\" in its output)"},
      {"undefined behaviour",
       {{"Ports.Reopen", "Failed", "a.cpp:3:7: runtime error: signed integer overflow\n"}},
       {"Ports.Reopen"},
       stall,
       "\"runtime error:\""},
      {"a leak",
       {{"Ports.Reopen", "Failed", "==1==ERROR: LeakSanitizer: detected memory leaks\n"}},
       {"Ports.Reopen"},
       stall,
       "LeakSanitizer"},
      {"a race",
       {{"Ports.Reopen", "Failed", "WARNING: ThreadSanitizer: data race\n"}},
       {"Ports.Reopen"},
       stall,
       "ThreadSanitizer"},
      {"an uncaught exception",
       {{"Ports.Reopen", "Failed", "terminate called after throwing an instance of 'std::bad_alloc'\n"}},
       {"Ports.Reopen"},
       stall,
       "\"terminate called\""},
      {"one of two crashed",
       {{"Ports.Reopen", "Failed", "no answer\n"}, {"Ports.Switch", "Failed", asan}},
       {"Ports.Reopen", "Ports.Switch"},
       stall,
       "Ports.Switch (\"ERROR: AddressSanitizer\""},
      {"no stall of the server",
       {{"Ports.Reopen", "Failed", "no answer\n"}},
       {"Ports.Reopen"},
       {{14, kXrun}},
       "the JACK server showed no stall while they ran):\n  Ports.Reopen"},
      {"a stall before the test began",
       {{"Ports.Reopen", "Failed", "no answer\n", 10, 20}},
       {"Ports.Reopen"},
       {{9.5, kStall}},
       "showed no stall while they ran):\n  Ports.Reopen"},
      {"a stall after the test ended, while another test ran",
       {{"Ports.Reopen", "Failed", "no answer\n", 10, 20}, {"Ports.Switch", "Failed", "no answer\n", 15, 40}},
       {"Ports.Reopen", "Ports.Switch"},
       {{30, kStall}},
       "showed no stall while they ran):\n  Ports.Reopen\n"},
      {"no server log", {{"Ports.Reopen", "Failed", "no answer\n"}}, {"Ports.Reopen"}, {}, "showed no stall"},
      {"not a JACK test",
       {{"Library.Save", "Failed", "expected 3, got 2\n"}},
       {"Ports.Reopen"},
       stall,
       "do not need the JACK server):\n  Library.Save"},
  };
  for (const auto& c : kCases) {
    const Run run = RunScript(c.failures, c.jack, c.serverLog);
    EXPECT_EQ(run.exitCode, 1) << c.why << "\n" << run.err;
    EXPECT_EQ(run.ran, "") << c.why;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << c.why << "\n" << run.err;
    EXPECT_EQ(run.out.find("run a second time"), std::string::npos) << c.why;
  }
}

}  // namespace
