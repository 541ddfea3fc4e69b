// The host's end: a thread still running once every unit was let go is one
// the host did not start (a library's, here the test plug-in's, which starts
// one on request and never ends it). The host names it and ends without
// the exit's clean-up, which would free what that thread reads; a clean end
// says nothing of threads and leaves through the exit's clean-up.
#include <string>
#include <vector>

#include "tests/host/host_fixture.h"

namespace {

TEST_F(HostTest, AThreadLeftRunningAtTheEndIsNamedAndACleanEndSaysNothingOfThreads) {
  const struct {
    const char* what;
    std::vector<std::string> environment;
    bool strayThread;
  } kCases[] = {{"a clean end", {}, false},
                {"a thread of the plug-in's left running", {"AUTEST_STRAY_THREAD=1"}, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const Result r = Run({m_bundle, "version", "render", "2"}, c.environment);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_HAS(r.out, "version 0x");
    EXPECT_EQ(r.err.find("thread") != std::string::npos, c.strayThread) << r.err;
    if (c.strayThread) {
      EXPECT_HAS(r.err, "vivivi-host: 1 thread(s) left running at exit: ");
      EXPECT_HAS(r.err, " stray");
    }
  }
}

}  // namespace
