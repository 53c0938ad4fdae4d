// One compilation: every piece of run state, owned by one object per run so
// that a test can compile twice in one process with nothing left over.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "compiler/event_queue_state.h"
#include "compiler/limits.h"
#include "compiler/sweep_state.h"
#include "compiler/track_state.h"
#include "driver/console_out.h"
#include "driver/fatal.h"
#include "driver/file_store.h"
#include "driver/mfile.h"
#include "midi/conductor.h"
#include "midi/event_writer.h"
#include "preproc/escapes.h"
#include "reader/reader_state.h"

namespace kantel {

// Switches of the command line and KANTEL_OPTIONS; each one flips its flag.
struct Options {
  int16_t opt_format1 = 1;        // 1 format 1 output; 0 merged format 0 ("-f")
  int16_t opt_transpose = 0;      // semitones added to every note ("-t")
  int16_t opt_swap_octave = 0;    // ">" and "<" exchanged ("-x", "#swap <>")
  int16_t opt_swap_velocity = 0;  // ")" and "(" exchanged ("-v", "#swap ()")
  int16_t opt_kanji = 1;          // Shift-JIS lead bytes in strings ("-m" turns off)
  int16_t opt_warn_only = 0;      // unknown characters only warn ("-w")
  int16_t opt_classic = 0;        // older handling of comments and macro texts ("-c")
  std::vector<std::string> include_dirs;  // searched for include files, in order ("-I")
  std::optional<uint32_t> seed;           // of the random velocity spread; none: the clock
};

// Settings of the source's directives.
struct Directives {
  std::optional<std::string> title_text;      // "#title", first meta event of the conductor
  std::optional<std::string> copyright_text;  // "#copyright"
  int16_t timebase = 48;                      // steps per quarter note ("#timebase")
  int16_t xtempo = 100;                       // tempo scale in percent ("#xtempo")
  int16_t german = 0;                         // German note names ("#german", toggles)
  int16_t bc525 = 0;                          // compatibility mode ("#bc525")
};

struct Context {
  Context(ConsoleOut console_out, FileStore& file_store)
      : console(console_out), files(&file_store) {
    wr.cond = &cond;
  }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  ConsoleOut console;  // standard output of the program
  FileStore* files;    // where every stream opens its file

  Options opt;
  Directives dir;
  Limits limits;  // bounds against runaway scores

  // Console text: pieces collect in msg_buf until a warning, a track end, an
  // echo or the end of the run prints it; msg_line holds the quoted piece
  // that some messages show.
  std::string msg_buf;
  std::string msg_line;

  // Streams.
  std::string out_name;  // output file name
  MFilePtr in_fp;        // the source
  MFilePtr out_fp;       // output file: header and conductor track
  MFilePtr fp1;          // the intermediate text (memory only, never on disk)
  std::vector<bool> utf8_lines;  // [n - 1]: line n of fp1 comes from a UTF-8 file
  MFilePtr fp2;          // every compiled track chunk, one after the other
  MFilePtr fp4;          // the format 0 file while it is built

  // Driver.
  int16_t ntracks = 0;                                   // track chunks begun so far
  int16_t cur_letter = 0;                                // track being compiled: letter 0..25
  int16_t cur_digit = 0;                                 // and digit 0..9
  std::array<std::array<uint8_t, 32>, 10> track_used{};  // [digit][letter] in use
  int16_t track_started = 0;                             // the current track's chunk is begun
  std::array<int32_t, 64> track_start{};                 // first event offset of each chunk
  int16_t mute_restore = 0;                              // "=" muted: the next unmute restores
  int32_t warnings = 0;                                  // warnings issued in this run
  int32_t ntracks_pos = 0;                               // header byte of the track count
  int32_t cond_len_pos = 0;                              // length field of the conductor track
  int32_t trk_len_pos = 0;                               // length field of the open track chunk

  ReaderState rd;          // macros, line selection, character stream
  TrackState track_state;  // per-track compile state
  NoteQueues q;            // event_queue, hold_table, tied_offs
  SweepState sw;           // sweep/envelope/LFO tables and generator state
  EventWriter wr;          // channel, cur_step, mute, running status, caches
  ConductorList cond;      // tempo and meter events of all tracks

  std::optional<std::minstd_rand> rng;  // random velocity spread, seeded on first use
};

/// Moves the pending console text into the exception and unwinds to the
/// entry point, which runs the exit chain from `stage`.
[[noreturn]] inline void fatal(Context& ctx, Stage stage) {
  std::string text;
  text.swap(ctx.msg_buf);
  throw Fatal{stage, std::move(text)};
}

/// Prints the pending console text and empties it.
inline void flush_msg(Context& ctx) {
  ctx.console << ctx.msg_buf;
  ctx.console.flush();
  ctx.msg_buf.clear();
}

/// A Shift-JIS lead byte where the reader stands: "-m" turns them off, and
/// the lines of a UTF-8 file have none.
inline bool kanji_lead_byte(const Context& ctx, int c) {
  if (!ctx.opt.opt_kanji || !is_lead_byte(c)) return false;
  size_t line = static_cast<size_t>(ctx.rd.line_no);
  return line == 0 || line > ctx.utf8_lines.size() || !ctx.utf8_lines[line - 1];
}

}  // namespace kantel
