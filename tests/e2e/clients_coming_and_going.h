// Other programs' JACK clients coming and going on a server while the
// object lives: loops of `jack_lsp -c`, each opening and closing a client
// to list the ports, and with churn the churn program (jack_churn.cpp),
// whose clients each run a moment with a port. Each stops, by its own id,
// when the object goes.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace e2e {

class ClientsComingAndGoing {
 public:
  // environment adds "NAME=value" entries (a private server); churn names
  // the churn program and its options (none: no churn program).
  explicit ClientsComingAndGoing(const std::vector<std::string>& environment = {}, int listers = 1,
                                 const std::vector<std::string>& churn = {}) {
    for (int i = 0; i < listers; ++i)
      m_others.emplace_back(new ChildProcess(
          "/bin/sh", {"-c", "while :; do jack_lsp -c >/dev/null 2>&1; done"}, environment, Quiet()));
    if (!churn.empty())
      m_others.emplace_back(new ChildProcess(
          churn.front(), std::vector<std::string>(churn.begin() + 1, churn.end()), environment, Quiet()));
  }
  ~ClientsComingAndGoing() {
    for (auto& other : m_others) other->Stop("", std::chrono::milliseconds(0));
  }
  bool Started() const {
    for (const auto& other : m_others)
      if (!other->Started()) return false;
    return true;
  }

 private:
  static ChildProcess::Streams Quiet() {
    ChildProcess::Streams quiet;
    quiet.outputFile = quiet.errorFile = "/dev/null";
    return quiet;
  }
  std::vector<std::unique_ptr<ChildProcess>> m_others;
};

}  // namespace e2e
