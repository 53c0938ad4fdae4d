// The track reader: the track being read and the reader's own state, over
// the preprocessed text. The reader knows characters and source positions
// only; whoever drives it words its errors and warnings and keeps the
// tracks' time, through the hooks it is handed.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/byte_class.h"
#include "base/diag_codes.h"
#include "base/run.h"
#include "base/settings.h"
#include "preproc/preprocessed_text.h"
#include "reader/reader_state.h"

namespace kantel {

// What the reader asks of the one who drives it.
class ReaderHooks {
 public:
  /// Words error `code` with the line it names and ends the run; never
  /// returns. `piece` is the text the codes that quote one show.
  virtual void report_error(ErrorCode code, std::string_view piece) = 0;
  /// Words warning `code` with its line and goes on.
  virtual void report_warning(WarningCode code, std::string_view piece) = 0;
  /// A character was got where line_time_pending: the compiler records where
  /// a Master Part line begins or moves a sub-part to its line's step.
  virtual void line_time() = 0;

 protected:
  ~ReaderHooks() = default;
};

struct TrackReader {
  TrackReader(const Run& run_io, const Options& options, PreprocessedText& preprocessed)
      : run(run_io), opt(options), text(preprocessed) {}
  TrackReader(const TrackReader&) = delete;
  TrackReader& operator=(const TrackReader&) = delete;

  const Run& run;                // its bounds and source map
  const Options& opt;            // the switches
  PreprocessedText& text;        // what it reads; the stream's place is the reading place
  ReaderHooks* hooks = nullptr;  // who words its messages and keeps the time

  int16_t cur_letter = 0;                                // track being compiled: letter 0..25
  int16_t cur_digit = 0;                                 // and digit 0..9
  std::array<std::array<uint8_t, 32>, 10> track_used{};  // [digit][letter] in use
  ReaderState state;                                     // macros, line selection, character stream
};

/// The name of the track being read, as messages and the map give it:
/// "A" for a Master Part, "1A" for a sub-part.
inline std::string track_name(const TrackReader& reader) {
  std::string name;
  if (reader.cur_digit != 0) name += static_cast<char>('0' + reader.cur_digit);
  return name + static_cast<char>('A' + reader.cur_letter);
}

/// A Shift-JIS lead byte where the reader stands: "-m" turns them off, and
/// the lines of a UTF-8 file have none.
inline bool kanji_lead_byte(const TrackReader& reader, int c) {
  if (!reader.opt.opt_kanji || !is_lead_byte(c)) return false;
  const ReaderState& state = reader.state;
  const int32_t in = state.reader_state == in_macro ? state.macro_line[state.macro_slot] : state.line_no;
  const auto line = static_cast<size_t>(in);
  const std::vector<bool>& utf8 = reader.text.utf8_lines;
  return line == 0 || line > utf8.size() || !utf8[line - 1];
}

/// Error `code`: appends the message and ends the run. `piece` is what the
/// message quotes, for the codes that quote the text they are about; for
/// the others what was expected, which the message adds in parentheses.
[[noreturn]] inline void diag(TrackReader& reader, ErrorCode code, std::string_view piece = {}) {
  reader.hooks->report_error(code, piece);
  std::abort();  // not reached: report_error throws
}
/// Warning `code`: prints the message and returns.
inline void diag_warn(TrackReader& reader, WarningCode code, std::string_view piece = {}) {
  reader.hooks->report_warning(code, piece);
}

}  // namespace kantel
