// The track compiler: what compiling the tracks keeps (the track's state,
// the note queues, the sweeps, the event writer, the conductor list), over
// the parts of the compilation it reads and writes. It words what the reader
// and the MIDI layer report.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/streams.h"
#include "compiler/event_queue_state.h"
#include "compiler/diagnostics.h"
#include "compiler/lint.h"
#include "compiler/messages.h"
#include "compiler/note_key.h"
#include "compiler/numbers.h"
#include "compiler/sweep_state.h"
#include "compiler/track_state.h"
#include "midi/conductor.h"
#include "midi/event_writer.h"
#include "midi/failure.h"
#include "provenance/provenance.h"
#include "reader/track_reader.h"

namespace kantel {

// How often the plain-note shortcuts were taken in a run: what shows that a
// score's notes went past the general note compiler.
struct ShortcutCounts {
  int64_t run_elements = 0;  // notes and rests read and written by a run of plain elements
  int64_t one_store = 0;     // notes the general reader handed to write_plain_note
};

// The line a compiled track printed, as data.
struct TrackLine {
  int16_t digit;      // 0 the Master Part, 1..9 a sub-part
  int16_t letter;     // 0..25
  int32_t steps;      // the track's length
  std::string title;  // "" none
};

struct TrackCompiler final : ReaderHooks, MidiFailureSink {
  TrackCompiler(Run& run_io, const Settings& settings, Streams& run_streams, PreprocessedText& text)
      : run(run_io),
        opt(settings.opt),
        dir(settings.dir),
        streams(run_streams),
        reader(run_io, settings.opt, text) {
    reader.hooks = this;
    writer.cond = &conductor;
    writer.failures = this;
  }
  TrackCompiler(const TrackCompiler&) = delete;
  TrackCompiler& operator=(const TrackCompiler&) = delete;

  [[noreturn]] void report_error(ErrorCode code, std::string_view piece) override {
    kantel::report_error(messages, code, piece);
  }
  void report_warning(WarningCode code, std::string_view piece) override {
    kantel::report_warning(messages, code, piece);
  }
  void line_time() override;

 private:
  [[noreturn]] void midi_failed(MidiFailure failure, int32_t value) override;

 public:
  Run& run;               // the console, the reports, the bounds
  const Options& opt;     // the switches
  const Directives& dir;  // the directives of the source
  Streams& streams;       // the output and the compiled tracks
  // The characters of the track being compiled: its own reader, which the
  // note loop reaches without a pointer.
  TrackReader reader;

  // Driver.
  int16_t ntracks = 0;                    // track chunks begun so far
  bool track_started = false;             // the current track's chunk is begun
  std::array<int32_t, 64> track_start{};  // first event offset of each chunk
  bool mute_restore = false;              // "=" muted: the next unmute restores
  int32_t ntracks_pos = 0;                // header byte of the track count
  int32_t cond_len_pos = 0;               // length field of the conductor track
  int32_t trk_len_pos = 0;                // length field of the open track chunk

  TrackState track_state;   // per-track compile state
  NoteQueues queues;        // event_queue, hold_table, tied_offs
  SweepState sweeps;        // sweep/envelope/LFO tables and generator state
  EventWriter writer;       // channel, cur_step, mute, running status, caches
  ConductorList conductor;  // tempo and meter events of all tracks

  std::vector<LengthTerm> length_terms;  // the length reader's chain, kept to reuse its room
  std::optional<std::mt19937> rng;       // random velocity spread, seeded on first use
  std::unique_ptr<Linter> lint;          // the checks of "--lint"; null without it

  // Not a bound: false sends every element through the general note compiler,
  // so that tests and the fuzzer can show that the shortcuts write its bytes.
  bool shortcuts = true;
  ShortcutCounts shortcut_counts;      // how often the shortcuts were taken
  std::vector<TrackLine> track_lines;  // one per track line printed, in order

  Provenance prov;  // where each event came from, and the map of it (positions kept only)
  // The errors and warnings, worded where the reader stands and the command
  // being read begins.
  Messages messages{run, reader, prov.cmd_ref};

  /// The parts the number and length readers use.
  NumberParts numbers() { return {reader, track_state, writer, dir, length_terms, lint.get()}; }
  /// The parts a note's key is made from.
  KeyParts key_parts() { return {reader, dir, track_state, opt, lint.get()}; }
};

/// Error `code` of the compiler: words it with its line and ends the run.
[[noreturn]] inline void diag(TrackCompiler& ctx, ErrorCode code, std::string_view piece = {}) {
  ctx.report_error(code, piece);
  std::abort();  // not reached: report_error throws
}
/// Warning `code` of the compiler: prints the message and returns.
inline void diag_warn(TrackCompiler& ctx, WarningCode code, std::string_view piece = {}) {
  ctx.report_warning(code, piece);
}

/// What is written (and queued) from here on comes from `origin`; only for
/// a run that keeps positions. Out of line: a run that keeps no positions
/// must not carry its code in the loops.
void set_origin(TrackCompiler& ctx, uint32_t origin);

/// While it lives, what is written (and queued) comes from `origin`; the
/// origin before it comes back at its end. Not when an error unwinds the
/// compilation: that ends the track, and marking then could throw again.
class OriginScope {
 public:
  // A run that keeps no positions does nothing here: the scope stands in
  // the queue's loop and the note code, which every run passes through.
  OriginScope(TrackCompiler& ctx, uint32_t origin)
      : ctx_(ctx), keeping_(ctx.reader.state.track_positions) {
    if (!keeping_) return;
    before_ = ctx.prov.org.now;
    unwinding_ = std::uncaught_exceptions();
    set_origin(ctx, origin);
  }
  ~OriginScope() {
    if (keeping_ && std::uncaught_exceptions() == unwinding_) set_origin(ctx_, before_);
  }
  OriginScope(const OriginScope&) = delete;
  OriginScope& operator=(const OriginScope&) = delete;

 private:
  TrackCompiler& ctx_;
  bool keeping_;         // the run keeps positions
  uint32_t before_ = 0;  // the origin to put back
  int unwinding_ = 0;    // exceptions in flight when it began
};

/// The command about to be dispatched, one of a macro text (or beyond the
/// offsets an origin holds), becomes what is written now.
void begin_command_origin(TrackCompiler& ctx);

/// The character just got begins a command: what it writes comes from it.
inline void command_begins(TrackCompiler& ctx) {
  if (!ctx.reader.state.track_positions) return;
  if (static_cast<size_t>(mf_pos(*ctx.writer.fp)) >= ctx.prov.piece_at)
    ctx.prov.pieces->piece_due();
  // Taken for every command of a run that keeps positions, so the common
  // case is inline: a command of the track's own text is its offset, and
  // needs no entry in the table. The fields are read apart: the character's
  // place was stored a field at a time just now, and one load of both would
  // wait for the stores to land.
  if (ctx.reader.state.got_ref.call == kNoOffset) {
    const uint32_t at = ctx.reader.state.got_ref.at;
    if (at < kOriginTable - kOriginText) {
      ctx.prov.cmd_ref = {at, kNoOffset};
      ctx.prov.org.now = kOriginText + at;
      ctx.conductor.origin = ctx.prov.org.now;
      ctx.prov.org.track_marks.mark(static_cast<uint32_t>(mf_pos(*ctx.writer.fp)),
                                    ctx.prov.org.now);
      return;
    }
  }
  begin_command_origin(ctx);
}

}  // namespace kantel
