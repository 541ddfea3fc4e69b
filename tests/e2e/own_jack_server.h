// A journey on a JACK server of its own, never the shared one: for the
// journeys that stop the server under the editor or load it with other
// programs' clients. Journey is the journey's fixture (EditorEndToEnd or one
// made from it); the host and the simulated Varno reach the server through
// m_server->Environment(). Where the process may, the journey and all it
// starts keep JACK's registry of their own (OwnSharedMemory): a journey
// that fills its server takes no room from the machine's other servers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/e2e/e2e_fixture.h"
#include "tests/support/private_jack_server.h"

namespace e2e {

template <class Journey>
class OnAJackServerOfItsOwn : public Journey {
 protected:
  void SetUp() override {
    // No shared server is needed: the journey brings its own.
    ASSERT_TRUE(this->m_temp.Made());
    this->m_dir = this->m_temp.Name();
    ASSERT_EQ(this->InstallDataFolder(), 0) << "the install step failed: " << this->m_dir << "/install.txt";
    m_ownRegistry = OwnSharedMemory();
    m_server.reset(new PrivateJackServer(UniqueName("server")));
    if (!m_server->Start(this->m_dir + "/jackd.log")) {
      // JACK takes a handful of servers per user; a machine shared by many
      // runs of the tests may have them all.
      const std::string said = m_server->Said();
      if (said.find("Too many servers") != std::string::npos)
        GTEST_SKIP() << "no JACK server of the test's own can start here: " << said;
      FAIL() << "no private JACK server came up: " << said;
    }
  }
  void TearDown() override {
    m_server.reset();
    Journey::TearDown();
  }

  std::unique_ptr<PrivateJackServer> m_server;
  bool m_ownRegistry = false;  // JACK's registry is the journey's own
};

}  // namespace e2e
