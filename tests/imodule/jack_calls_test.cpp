// The process's thread for JACK calls (KIT/IModule/JackClients.h): made with
// the first call, it ends and is joined at the process's end once no client
// is open, so that a clean end leaves no thread of the MIDI code running;
// while a client is open it stays, and a later call makes it anew.
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "KIT/IModule/JackClients.h"
#include "gtest/gtest.h"
#include "tests/support/jack_server.h"

namespace {

// How many threads of the process carry the name.
int ThreadsNamed(const std::string& name) {
  int count = 0;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return -1;
  while (const dirent* task = readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    const std::string path = std::string("/proc/self/task/") + task->d_name + "/comm";
    if (FILE* comm = fopen(path.c_str(), "r")) {
      char text[64] = {};
      if (fgets(text, sizeof text, comm) && std::string(text, strcspn(text, "\n")) == name) ++count;
      fclose(comm);
    }
  }
  closedir(tasks);
  return count;
}

std::chrono::steady_clock::time_point Soon() {
  return std::chrono::steady_clock::now() + std::chrono::seconds(30);
}

TEST(JackCalls, TheThreadEndsOnceNoClientIsOpenAndAnotherIsMadeByALaterCall) {
  SKIP_WITHOUT_JACK_SERVER();
  EXPECT_TRUE(EndJackCalls(Soon())) << "no thread yet: nothing to end";
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string name = "jack-calls-" + std::to_string(getpid()) + "-" + std::to_string(round);
    jack_client_t* client = OpenJackClient(name, nullptr);
    ASSERT_NE(client, nullptr);
    // The client's own threads, made by libjack on the thread for JACK
    // calls, carry its name too.
    const int open = ThreadsNamed("JACK calls");
    EXPECT_GE(open, 1);
    EXPECT_FALSE(EndJackCalls(Soon())) << "it ended while a client was open";
    EXPECT_EQ(ThreadsNamed("JACK calls"), open);
    ASSERT_TRUE(CloseJackClient(client));
    EXPECT_TRUE(EndJackCalls(Soon()));
    EXPECT_EQ(ThreadsNamed("JACK calls"), 0);
  }
}

}  // namespace
