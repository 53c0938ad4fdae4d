#include "base/signal_cleanup.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "platform/wide.h"

namespace kantel {

namespace {

// The console calls its control handler on a thread of its own. The handler
// and the steps that create, rename or forget a temporary file take this
// lock, so the handler never sees a slot half filled, nor removes a file
// that is being renamed into place.
CRITICAL_SECTION slots_lock;
std::atomic<bool> handlers_installed{false};

struct Slot {
  bool armed = false;
  wchar_t path[32768]{};  // the longest name the wide calls take
};

// Zero-initialized at compile time, so that no start of the process fills
// half a megabyte of slots that are seldom used.
constexpr int kSlots = 8;
constinit Slot slots[kSlots];

// Ctrl-C, Ctrl-Break, the console window closed, the user logging off: the
// temporary files go, then the process ends with the status Ctrl-C gives,
// as it would have without the handler. It ends at once: an exit that
// flushed the C library's streams could wait for a lock the main thread
// holds. The slots' lock is never given back, so no file starts meanwhile.
BOOL WINAPI remove_temps_on_control(DWORD) {
  EnterCriticalSection(&slots_lock);
  for (Slot& s : slots)
    if (s.armed) DeleteFileW(s.path);
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return TRUE;
}

}  // namespace

void install_cleanup_handlers() {
  if (handlers_installed.exchange(true)) return;
  InitializeCriticalSection(&slots_lock);
  SetConsoleCtrlHandler(remove_temps_on_control, TRUE);
}

// Windows ends no process for a write beyond a limit: such a write fails.
void keep_file_size_limit_a_failed_write() {}

SignalsHeld::SignalsHeld() {
  install_cleanup_handlers();
  EnterCriticalSection(&slots_lock);
}

SignalsHeld::~SignalsHeld() {
  LeaveCriticalSection(&slots_lock);
}

// The console's handler runs on a thread of its own, whatever the other
// threads do.
void keep_cleanup_signals_off_this_thread() {}

// The callers hold the lock already (SignalsHeld); it is taken again, which
// a critical section allows on one thread, for a caller that does not.
int register_temp_file(const char* path) {
  install_cleanup_handlers();
  std::wstring wide = widen(path);
  if (wide.size() >= sizeof slots[0].path / sizeof(wchar_t)) return -1;
  EnterCriticalSection(&slots_lock);
  int slot = -1;
  for (int i = 0; i < kSlots && slot < 0; ++i) {
    if (slots[i].armed) continue;
    wide.copy(slots[i].path, wide.size());
    slots[i].path[wide.size()] = L'\0';
    slots[i].armed = true;
    slot = i;
  }
  LeaveCriticalSection(&slots_lock);
  return slot;
}

void release_temp_file(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  EnterCriticalSection(&slots_lock);
  slots[slot].armed = false;
  LeaveCriticalSection(&slots_lock);
}

}  // namespace kantel
