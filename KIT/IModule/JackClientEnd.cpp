#include "KIT/IModule/JackClientEnd.h"

#include <errno.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

#include "KIT/IModule/JackClients.h"

namespace {

long ThisThread() { return static_cast<long>(syscall(SYS_gettid)); }

// Whether the thread of that kernel id has ended (an ended thread of the
// process is gone at once, whether or not it was joined yet).
bool Ended(long thread) {
  return syscall(SYS_tgkill, static_cast<long>(getpid()), thread, 0) != 0 && errno == ESRCH;
}

}  // namespace

void JackClientEnd::Watch(jack_client_t* client) {
  jack_on_info_shutdown(client, &JackClientEnd::Callback, this);
}

void JackClientEnd::Heard() {
  mThread.store(ThisThread(), std::memory_order_relaxed);
  mSeen.store(true, std::memory_order_release);
  JackServerEndHeard();
}

void JackClientEnd::Callback(jack_status_t, const char*, void* self) {
  static_cast<JackClientEnd*>(self)->Heard();
}

void JackClientEnd::AwaitEnd() const {
  const auto until = JackWaitEnd(kLimit);
  while (std::chrono::steady_clock::now() < until) {
    if (Seen() && Ended(mThread.load(std::memory_order_relaxed))) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void JackClientEnd::Reset() {
  mSeen.store(false, std::memory_order_release);
  mThread.store(0, std::memory_order_relaxed);
}
