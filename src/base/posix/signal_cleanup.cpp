#include "base/signal_cleanup.h"

#include <limits.h>
#include <pthread.h>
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
  char path[PATH_MAX]{};
};

// Zero-initialized at compile time: the slots are in memory that no page of
// the process touches until a temporary file is registered, instead of being
// filled by a constructor at every start.
constexpr int kSlots = 8;
constinit Slot slots[kSlots];
std::atomic<bool> handlers_installed{false};

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

sigset_t cleanup_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kCleanupSignals)
    sigaddset(&set, sig);
  return set;
}

extern "C" void remove_temps_and_die(int sig) {
  const int saved_errno = errno;
  for (Slot& s : slots)
    if (s.state.load() == armed) unlink(s.path);
  // The default action comes back only now that the files are gone: reset
  // on entry (SA_RESETHAND), a second signal sent meanwhile would end the
  // process at once, before this handler has run. The signals stay blocked
  // until it returns, so the one raised again is delivered then and ends the
  // process as it would have without the handler.
  signal(sig, SIG_DFL);
  raise(sig);
  errno = saved_errno;
}

}  // namespace

void install_cleanup_handlers() {
  if (handlers_installed.exchange(true)) return;
  struct sigaction sa {};
  sa.sa_handler = remove_temps_and_die;
  sa.sa_mask = cleanup_signals();
  sa.sa_flags = 0;
  {
    // Each handler is set and the one it replaces read in one call; an
    // ignored signal then gets its action back. A signal that comes between
    // the two waits, and one that is ignored again is dropped with it
    // (which is what setting SIG_IGN does to a pending signal).
    SignalsHeld held;
    for (int sig : kCleanupSignals) {
      struct sigaction old {};
      if (sigaction(sig, &sa, &old) == 0 && old.sa_handler == SIG_IGN)
        sigaction(sig, &old, nullptr);
    }
  }
  keep_file_size_limit_a_failed_write();
}

void keep_file_size_limit_a_failed_write() {
  static std::atomic<bool> done{false};
  if (!done.exchange(true)) signal(SIGXFSZ, SIG_IGN);
}

SignalsHeld::SignalsHeld() {
  static_assert(sizeof(sigset_t) <= sizeof old_ && alignof(sigset_t) <= 8);
  const sigset_t held = cleanup_signals();
  pthread_sigmask(SIG_BLOCK, &held, reinterpret_cast<sigset_t*>(old_));
}

SignalsHeld::~SignalsHeld() {
  pthread_sigmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(old_), nullptr);
}

void keep_cleanup_signals_off_this_thread() {
  const sigset_t held = cleanup_signals();
  pthread_sigmask(SIG_BLOCK, &held, nullptr);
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
