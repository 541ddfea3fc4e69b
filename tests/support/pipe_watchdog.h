// Releases a call that hangs on a named pipe, so that a test of "a pipe is
// never waited on" fails instead of hanging when the rule breaks. It watches
// the threads of this process and of its children: as soon as one of them
// is blocked on the pipe (an open() waiting for the other end, or a read or
// write of it), the watchdog opens the pipe for reading and writing (an open
// that never waits), which lets a blocked open() on either side return,
// takes what a blocked writer put in, and closes it again, which lets a
// blocked read() see the end. Fired() then tells the test that it had to.
// What it sees does not depend on the machine's speed; the deadline only
// releases a wait of a kind it cannot see.
//
//   PipeWatchdog watchdog(pipePath);
//   callThatMustNotWait();
//   EXPECT_FALSE(watchdog.Fired());
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

class PipeWatchdog {
 public:
  explicit PipeWatchdog(std::string path, std::chrono::milliseconds deadline = std::chrono::minutes(2))
      : m_path(std::move(path)), m_canonical(Canonical(m_path)) {
    m_thread = std::thread([this, deadline] {
      const auto until = std::chrono::steady_clock::now() + deadline;
      std::unique_lock<std::mutex> hold(m_mutex);
      for (;;) {
        if (m_condition.wait_for(hold, std::chrono::milliseconds(50), [this] { return m_stopped; })) return;
        if (std::chrono::steady_clock::now() >= until || SomeoneWaits()) break;
      }
      m_fired = true;
      hold.unlock();
      Release();
    });
  }
  ~PipeWatchdog() {
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      m_stopped = true;
    }
    m_condition.notify_all();
    m_thread.join();
  }
  PipeWatchdog(const PipeWatchdog&) = delete;
  PipeWatchdog& operator=(const PipeWatchdog&) = delete;

  bool Fired() const { return m_fired; }

 private:
  static std::string Canonical(const std::string& path) {
    std::error_code error;
    const std::filesystem::path whole = std::filesystem::weakly_canonical(path, error);
    return error ? path : whole.string();
  }
  static std::string ReadSmall(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static std::string Link(const std::string& path) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(path, error);
    return error ? std::string() : target.string();
  }

  // This process and every process below it.
  static std::vector<std::string> Family() {
    std::vector<std::string> pids{std::to_string(::getpid())};
    for (size_t next = 0; next < pids.size(); ++next) {
      std::error_code error;
      for (const auto& task : std::filesystem::directory_iterator("/proc/" + pids[next] + "/task", error)) {
        std::istringstream children(ReadSmall(task.path().string() + "/children"));
        std::string child;
        while (children >> child) pids.push_back(child);
      }
    }
    return pids;
  }

  // True when a thread of the family is blocked on the pipe. The kernel
  // names the system call a sleeping thread is in (x86-64 numbers) and the
  // place it sleeps: "wait_for_partner" is an open() of a pipe waiting for
  // its other end.
  bool SomeoneWaits() const {
#if defined(__x86_64__)
    for (const std::string& pid : Family()) {
      const std::string proc = "/proc/" + pid;
      std::error_code error;
      for (const auto& task : std::filesystem::directory_iterator(proc + "/task", error)) {
        std::istringstream call(ReadSmall(task.path().string() + "/syscall"));
        long number = -1;
        if (!(call >> number)) continue;  // "running", or gone
        std::vector<unsigned long> args;
        std::string word;
        while (args.size() < 2 && call >> word) args.push_back(std::stoul(word, nullptr, 16));
        if (args.size() < 2) continue;
        switch (number) {
          case 0:
          case 1:
          case 17:
          case 18:
          case 19:
          case 20:  // read, write, pread, pwrite, readv, writev
            if (Link(proc + "/fd/" + std::to_string(args[0])) == m_canonical) return true;
            break;
          case 2:
          case 257:  // open, openat
            if (ReadSmall(task.path().string() + "/wchan") == "wait_for_partner" &&
                OpenedName(proc, number == 2 ? args[0] : args[1]) == m_canonical)
              return true;
            break;
          default:
            break;
        }
      }
    }
#endif
    return false;
  }

  // The name a blocked open() was given, whole (relative names are taken
  // from the process's working folder).
  static std::string OpenedName(const std::string& proc, unsigned long address) {
    const int memory = ::open((proc + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    if (memory < 0) return {};
    std::string name;
    char piece[256];
    while (name.size() < 4096) {
      const ssize_t got = ::pread(memory, piece, sizeof piece, static_cast<off_t>(address + name.size()));
      if (got <= 0) break;
      const std::string text(piece, static_cast<size_t>(got));
      const size_t end = text.find('\0');
      name += text.substr(0, end);
      if (end != std::string::npos) break;
    }
    ::close(memory);
    if (name.empty()) return {};
    if (name[0] != '/') name = Link(proc + "/cwd") + "/" + name;
    return Canonical(name);
  }

  void Release() {
    // A writer released here may write after the pipe is closed again.
    ::signal(SIGPIPE, SIG_IGN);
    const int fd = ::open(m_path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    char drain[4096];
    for (int round = 0; round < 20; ++round) {
      while (::read(fd, drain, sizeof drain) > 0) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::close(fd);
  }

  const std::string m_path;
  const std::string m_canonical;
  std::mutex m_mutex;
  std::condition_variable m_condition;
  bool m_stopped = false;
  std::atomic<bool> m_fired{false};
  std::thread m_thread;
};
