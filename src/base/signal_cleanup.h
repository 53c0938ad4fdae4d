// Temporary files that a signal must not leave behind. A run stopped by
// SIGINT, SIGTERM, SIGHUP or SIGPIPE removes the temporary files registered
// here and then dies of the signal as it would have anyway. SIGXFSZ is
// ignored instead, so that a write beyond the file size limit fails and is
// reported like any other failed write. On Windows the same holds for
// Ctrl-C, Ctrl-Break and closing the console window, which end the run the
// way they would have without the handler.
#pragma once

#include <cstdint>

namespace kantel {

/// Holds back the signals above while it lives, so that creating or renaming
/// a temporary file and telling the handlers about it happen as one step (on
/// Windows the handler, which runs on a thread of its own, waits for it).
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  // The signal mask it restores: a sigset_t, kept as bytes so that the
  // header is the same for every system.
  alignas(8) unsigned char old_[128];
};

/// Blocks the signals above in the calling thread for good. A worker thread
/// calls it first: the signals then reach the thread that makes the
/// temporary files, where SignalsHeld can hold them back (it holds them for
/// its own thread only).
void keep_cleanup_signals_off_this_thread();
/// Installs the handlers, once; a signal that was ignored when the program
/// started stays ignored.
void install_cleanup_handlers();
/// What an output written directly needs of them: a write beyond the file
/// size limit fails instead of ending the process (SIGXFSZ ignored; nothing
/// to do on Windows). There is no temporary file to remove on a signal.
void keep_file_size_limit_a_failed_write();
/// Registers a temporary file (its UTF-8 name) for removal on a signal;
/// returns its slot, or -1 when every slot is taken (the file is then only
/// removed by discard).
int register_temp_file(const char* path);
/// The file has been renamed or removed: the signal handlers forget it.
void release_temp_file(int slot);

}  // namespace kantel
