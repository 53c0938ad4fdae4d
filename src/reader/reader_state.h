// State of the track source reader: the macro table, the selection of the
// current track's lines with their time positions, and the character stream.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "reader/lazy_table.h"
#include "reader/line_index.h"
#include "reader/text_ref.h"

namespace kantel {

constexpr int kMacroSlots = 260;              // 26 letters x 10 digits
constexpr int kMaxLoops = 16;                 // open loops at once, in track text and in macros
constexpr int32_t kMaxLoopCount = INT32_MAX;  // the largest count after "]"
constexpr int kMasterGrowStep = 1024;         // entries added when the master table is full

constexpr int32_t kStepNotKnown = -2;  // a master_table step not yet known
constexpr size_t kLongEmptyRun = 8;    // empty lines that make a run worth an EmptyRun

struct MasterEntry {
  int32_t step;  // where the Master Part line's music begins; -2 not yet known; -1 unrecorded
  int32_t line;  // line_no of that line
};

// A run of empty lines in the text, which the line selection passes in one step:
// a loop over many lines would otherwise read every one of them again on
// every repeat.
struct EmptyRun {
  size_t start;  // offset of the first line feed of the run
  size_t end;    // offset after its last line feed
};

struct LoopEntry {
  int32_t pos;          // offset in the text after the "["
  int32_t count;        // -1 on the first pass, then passes still to run including this one
  int32_t line;         // line_no at the "["
  int32_t marker_line;  // the line marker in force at the "[": its number,
  int32_t marker_at;    // the line_no at which it was read,
  int32_t marker;       // and its file, an index into pass_markers
};

// A "|" the stream passed over, kept for the bar check of "--lint".
struct BarRead {
  int32_t line;    // its source line (in a macro's text, the call's)
  int32_t marker;  // its file: an index into pass_markers
  TextRef ref;     // its byte, when the run keeps positions

  bool operator==(const BarRead& o) const {
    return line == o.line && marker == o.marker && ref.at == o.ref.at && ref.call == o.ref.call;
  }
};

struct BarReadHash {
  size_t operator()(const BarRead& b) const {
    const uint64_t where = (uint64_t{b.ref.at} << 32 | b.ref.call) * 0x9E3779B97F4A7C15u;
    return static_cast<size_t>(where ^ (uint64_t{static_cast<uint32_t>(b.line)} << 20) ^
                               static_cast<uint32_t>(b.marker));
  }
};

enum ReaderMode : int16_t { need_line = 0, in_line = 1, in_macro = 2 };

struct ReaderState {
  // Macros: a slot without a value is an undefined macro; a value holds the
  // final text without its terminating NUL.
  LazyTable<std::optional<std::string>, kMacroSlots> macro_table;
  bool macros_allocated = false;  // the table exists
  // The line of the text that defines each macro: its file's encoding reads the
  // strings of its text, wherever it is called.
  LazyTable<int32_t, kMacroSlots> macro_line;

  // Line selection.
  int32_t line_no = 0;                     // line of the text being read, from 1
  int32_t marker_line = 0;                 // line number written in the last marker read
  int32_t marker_at = 0;                   // line_no when that marker was read
  int32_t line_base = 0;                   // source line minus line_no while a marker is in force
  std::optional<std::string> marker_file;  // its file name ("" main source); none before a marker

  // Where the last character a command examined (got or peeked) stood. A
  // command's message names that line, also when its look-ahead ran into
  // later lines (or files) of the track; the stream's own messages name the
  // current line.
  bool in_stream = false;                                // next_char is at work
  bool got_any = false;                                  // a character has been got in this pass
  int32_t got_line = 0;                                  // its source line
  int32_t got_marker = 0;                                // its file: an index into pass_markers
  std::vector<std::optional<std::string>> pass_markers;  // marker files of this pass; [0] none
  std::map<std::string, int32_t> marker_index;           // index of each file in pass_markers
  int32_t pass_marker = 0;                               // index of the marker in force
  std::vector<MasterEntry> master_table;  // time positions of the Master Part's lines
  int32_t master_index = 0;               // digit-0 pass: entries recorded; else current entry
  int32_t line_step = -1;                 // position the line just found starts at; -1 none
  bool prescan_done = false;              // the letters in use have been marked
  std::vector<EmptyRun> empty_runs;       // long runs of empty lines in the text, by offset
  bool empty_runs_found = false;          // empty_runs has been built for this text
  size_t run_bytes_passed = 0;            // line feeds of empty runs passed at once, in this run
  LineIndex line_index;                   // the lines of the text by the letters they name
  bool use_line_index = true;             // false: every pass reads every line of the text

  // Character stream.
  int16_t reader_state = need_line;               // a ReaderMode
  int16_t macro_slot = 0;                         // slot whose text is being read
  int32_t macro_pos = 0;                          // index of the next character of that text
  int16_t loop_depth = 0;                         // open loops, 0..16
  std::array<LoopEntry, kMaxLoops> loop_stack{};  // innermost at loop_depth - 1
  int64_t delivered = 0;                          // characters got in this pass
  int64_t delivered_limit = INT64_MAX;            // delivered past this ends the run
  int64_t pass_read = 0;            // text the line selection passed over in this pass
  int64_t pass_budget = INT64_MAX;  // what this pass may read: got and passed over
  int64_t run_read = 0;             // text read by the earlier passes of the run
  // "--lint": each "|" passed goes here, into the lint's own list; null without it.
  std::vector<BarRead>* bars_read = nullptr;
  // Those in *bars_read, which all stand at one step: a loop that passes one
  // again and again adds it once.
  std::unordered_set<BarRead, BarReadHash> bars_seen;
  int32_t idle_repeats = 0;  // loop repeats since the last character delivered

  // Positions, kept only by a run that asks for them.
  bool track_positions = false;  // the run's source map is engaged
  // Per byte of each macro text: the offset in the text of the definition byte it copies.
  LazyTable<std::vector<uint32_t>, kMacroSlots> macro_origin;
  uint32_t macro_call_at = kNoOffset;  // the "$" of the call whose text is being read
  TextRef got_ref;                     // the character last got
};

}  // namespace kantel
