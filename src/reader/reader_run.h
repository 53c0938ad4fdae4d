// What the track reader works on: the run it belongs to, the track being
// read and the reader's own state. The reader knows characters and source
// positions only; the compiler above it words its errors and warnings and
// keeps the tracks' time, through the hooks below.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/byte_class.h"
#include "base/diag_codes.h"
#include "base/run.h"
#include "reader/reader_state.h"

namespace kantel {

struct ReaderRun : Run {
  using Run::Run;

  int16_t cur_letter = 0;                                // track being compiled: letter 0..25
  int16_t cur_digit = 0;                                 // and digit 0..9
  std::array<std::array<uint8_t, 32>, 10> track_used{};  // [digit][letter] in use
  ReaderState rd;                                        // macros, line selection, character stream

  /// Words error `code` with the line it names and ends the run; never
  /// returns. `piece` is the text the codes that quote one show.
  virtual void report_error(ErrorCode code, std::string_view piece) = 0;
  /// Words warning `code` with its line and goes on.
  virtual void report_warning(WarningCode code, std::string_view piece) = 0;
  /// A character was got where line_time_pending: the compiler records where
  /// a Master Part line begins or moves a sub-part to its line's step.
  virtual void line_time() = 0;

 protected:
  ~ReaderRun() = default;
};

/// A Shift-JIS lead byte where the reader stands: "-m" turns them off, and
/// the lines of a UTF-8 file have none.
inline bool kanji_lead_byte(const ReaderRun& run, int c) {
  if (!run.opt.opt_kanji || !is_lead_byte(c)) return false;
  const ReaderState& rd = run.rd;
  const int32_t in = rd.reader_state == in_macro ? rd.macro_line[rd.macro_slot] : rd.line_no;
  const auto line = static_cast<size_t>(in);
  return line == 0 || line > run.utf8_lines.size() || !run.utf8_lines[line - 1];
}

/// Error `code`: appends the message and ends the run. `piece` is what the
/// message quotes, for the codes that quote the text they are about; for
/// the others what was expected, which the message adds in parentheses.
[[noreturn]] inline void diag(ReaderRun& run, ErrorCode code, std::string_view piece = {}) {
  run.report_error(code, piece);
  std::abort();  // not reached: report_error throws
}
/// Warning `code`: prints the message and returns.
inline void diag_warn(ReaderRun& run, WarningCode code, std::string_view piece = {}) {
  run.report_warning(code, piece);
}

}  // namespace kantel
