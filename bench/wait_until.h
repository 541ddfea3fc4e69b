// Waits for something the editor does on a thread of its own (the port
// thread reads the ports and opens them): a benchmark measures only once it
// has happened.
#pragma once

#include <chrono>
#include <thread>

// Polls ready until it holds, a minute at most; whether it came to.
template <class Ready>
bool WaitUntil(Ready ready) {
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
       std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(std::chrono::milliseconds(1)))
    if (ready()) return true;
  return ready();
}
