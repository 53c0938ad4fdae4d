#include "base/signal_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace kantel {

namespace {

// A handler may run at any moment, also while a slot is being filled: a
// slot's path is written while the slot is `filling` and read only once it is
// `armed`. Lock-free atomics are safe to read in a signal handler.
enum SlotState : int { free_slot, filling, armed };

struct Slot {
  std::atomic<int> state{free_slot};
  char path[PATH_MAX];
};

constexpr int kSlots = 8;
Slot slots[kSlots];
std::atomic<bool> handlers_installed{false};

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void remove_temps_and_die(int sig) {
  const int saved_errno = errno;
  for (Slot& s : slots)
    if (s.state.load() == armed) unlink(s.path);
  // SA_RESETHAND has restored the default action: the signal raised again is
  // delivered when this handler returns and ends the process as it would
  // have without the handler.
  raise(sig);
  errno = saved_errno;
}

}  // namespace

void install_cleanup_handlers() {
  if (handlers_installed.exchange(true)) return;
  struct sigaction sa {};
  sa.sa_handler = remove_temps_and_die;
  sigemptyset(&sa.sa_mask);
  for (int sig : kCleanupSignals)
    sigaddset(&sa.sa_mask, sig);
  sa.sa_flags = SA_RESETHAND;
  for (int sig : kCleanupSignals) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler != SIG_IGN) sigaction(sig, &sa, nullptr);
  }
  signal(SIGXFSZ, SIG_IGN);
}

SignalsHeld::SignalsHeld() {
  static_assert(sizeof(sigset_t) <= sizeof old_ && alignof(sigset_t) <= 8);
  sigset_t held;
  sigemptyset(&held);
  for (int sig : kCleanupSignals)
    sigaddset(&held, sig);
  sigprocmask(SIG_BLOCK, &held, reinterpret_cast<sigset_t*>(old_));
}

SignalsHeld::~SignalsHeld() {
  sigprocmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(old_), nullptr);
}

int register_temp_file(const char* path) {
  install_cleanup_handlers();
  if (std::strlen(path) >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = free_slot;
    if (!slots[i].state.compare_exchange_strong(expected, filling)) continue;
    std::strcpy(slots[i].path, path);
    slots[i].state.store(armed);
    return i;
  }
  return -1;
}

void release_temp_file(int slot) {
  if (slot >= 0 && slot < kSlots) slots[slot].state.store(free_slot);
}

}  // namespace kantel
