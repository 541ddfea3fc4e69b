// The pipe watchdog sees an open() that waits on the pipe, in this process
// or in a child, releases it and says so; a pipe that is only looked at, or
// opened without waiting, leaves it quiet.
#include "tests/support/pipe_watchdog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace {

class PipeWatchdogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_folder.Made());
    m_pipe = (m_folder.Path() / "pipe").string();
    ASSERT_EQ(::mkfifo(m_pipe.c_str(), 0600), 0);
  }
  TempFolder m_folder;
  std::string m_pipe;
};

TEST_F(PipeWatchdogTest, AnOpenThatWaitsForTheOtherEndIsReleasedAndTold) {
  {
    PipeWatchdog watchdog(m_pipe);
    const int fd = ::open(m_pipe.c_str(), O_RDONLY | O_CLOEXEC);  // waits for a writer
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_TRUE(watchdog.Fired()) << "in this process";
  }
  {
    PipeWatchdog watchdog(m_pipe);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int fd = ::open(m_pipe.c_str(), O_WRONLY);  // waits for a reader
      ::_exit(fd >= 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(watchdog.Fired()) << "in a child";
  }
}

TEST_F(PipeWatchdogTest, APipeOpenedWithoutWaitingLeavesItQuiet) {
  PipeWatchdog watchdog(m_pipe);
  struct stat info {};
  EXPECT_EQ(::stat(m_pipe.c_str(), &info), 0);
  const int fd = ::open(m_pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  char byte;
  EXPECT_EQ(::read(fd, &byte, 1), 0);  // no writer: the end at once
  ::close(fd);
  EXPECT_FALSE(watchdog.Fired());
}

}  // namespace
