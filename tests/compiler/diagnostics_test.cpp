// Messages of the compiler: their texts, the source line and file, the track
// header they share a line with, and the start of a track.
#include "compiler/diagnostics.h"

#include <gtest/gtest.h>

#include <sstream>

#include "compiler/compile_loop.h"
#include "compiler/message_table.h"
#include "compiler/track_compiler.h"
#include "support/compiler_parts.h"

namespace kantel {
namespace {

// The parts a message is worded from: the run it goes to, a reader (over an
// empty text) whose place it names, the place of the command being read.
struct MessageRig final : ReaderHooks {
  MessageRig() : run(console, store), reader(run, settings.opt, text), messages(run, reader, command) {
    reader.hooks = this;
  }
  void report_error(ErrorCode code, std::string_view piece) override {
    kantel::report_error(messages, code, piece);
  }
  void report_warning(WarningCode code, std::string_view piece) override {
    kantel::report_warning(messages, code, piece);
  }
  void line_time() override {}
  std::string error_text(ErrorCode code, std::string_view piece = {}) {
    try {
      diag(reader, code, piece);
    } catch (Fatal& e) {
      return e.text;
    }
    return "no error";
  }
  std::ostringstream console;
  MemoryStore store;
  Run run;
  Settings settings;
  PreprocessedText text;
  TrackReader reader;
  TextRef command;
  Messages messages;
};

// A track compiler writing its tracks into memory.
struct CompilerRig : kantel_test::CompilerParts {
  CompilerRig() {
    streams.tracks = mf_open_mem();
    ctx.writer.fp = streams.tracks.get();
  }
  TrackCompiler& ctx = compiler;
};

TEST(Diagnostics, LineNumberFollowsTheLastMarker) {
  struct LineCase {
    const char* name;
    int16_t line_no;
    std::optional<std::string> marker_file;
    int16_t marker_line;
    int16_t marker_at;
    std::string suffix;
  };
  const std::vector<LineCase> cases = {
      {"no marker yet", 7, std::nullopt, 10, 4, " in line 7.\n"},
      {"include file", 6, "inc.mml", 10, 4, " in line 11. <inc.mml>\n"},
      {"main source after an include", 9, "", 5, 8, " in line 5.\n"},
  };
  for (const auto& t : cases) {
    MessageRig rig;
    rig.reader.state.line_no = t.line_no;
    rig.reader.state.marker_file = t.marker_file;
    rig.reader.state.marker_line = t.marker_line;
    rig.reader.state.marker_at = t.marker_at;
    EXPECT_EQ(rig.error_text(err_cannot_interpret, "L"), "ERROR!  cannot interpret 'L'" + t.suffix)
        << t.name;
  }
}

// The track's header waits in the console text (as start_track leaves it)
// for what the track prints after it.
TEST(Diagnostics, ErrorFollowsTheTrackHeaderOnItsLine) {
  MessageRig rig;
  rig.run.msg_buf = "trk 1A: ";
  rig.reader.state.line_no = 7;
  EXPECT_EQ(rig.error_text(err_no_such_macro, "3b"), "trk 1A: ERROR!  no such macro '3b' in line 7.\n");
  EXPECT_EQ(rig.console.str(), "");
}

TEST(Diagnostics, WarningsPrintAtOnceAndCompilationGoesOn) {
  MessageRig rig;
  rig.run.msg_buf = "trk 1A: ";
  rig.reader.state.line_no = 3;
  diag_warn(rig.reader, warn_cannot_interpret, "L");
  diag_warn(rig.reader, warn_caret_rest);
  EXPECT_EQ(rig.console.str(),
            "trk 1A: Warning: cannot interpret 'L'; ignored in line 3.\n"
            "Warning: using '^' instead of 'r' is obsolete (use 'r') in line 3.\n");
  EXPECT_EQ(rig.run.msg_buf, "");
}

TEST(Diagnostics, TrackStartBeginsTheChunkAndCountsTheTrack) {
  CompilerRig rig;
  rig.ctx.reader.cur_letter = 2;
  rig.ctx.reader.cur_digit = 0;
  start_track(rig.ctx);
  EXPECT_EQ(rig.run.msg_buf, "trk 0C: ");  // the header waits for the track's line
  EXPECT_EQ(rig.console.str(), "");
  EXPECT_EQ(rig.ctx.ntracks, 1);
  EXPECT_EQ(rig.ctx.trk_len_pos, 4);
  const MFile& f = *rig.streams.tracks;
  EXPECT_EQ(std::string(f.buf.begin(), f.buf.begin() + 4), "MTrk");
  EXPECT_EQ(f.end, 9u);  // length field and the first pending delta
  EXPECT_EQ(f.buf[8], 0);
}

TEST(Diagnostics, SixtyFourthTrackIsTooMany) {
  CompilerRig rig;
  for (int i = 0; i < 63; ++i)
    start_track(rig.ctx);
  rig.run.msg_buf.clear();
  rig.ctx.reader.state.line_no = 1;
  try {
    start_track(rig.ctx);
    ADD_FAILURE() << "the 64th track was accepted";
  } catch (Fatal& e) {
    EXPECT_EQ(e.text, "trk 0A: ERROR!  too many tracks in line 1.\n");
  }
}

// A limit's message names the bound in force: the program's defaults give
// the texts users know, the lower bounds of the fuzz target their own values.
TEST(Diagnostics, LimitMessagesNameTheBoundInForce) {
  struct Case {
    ErrorCode code;
    void (*set)(Limits&);
    std::string text;
  } cases[] = {
      {err_output_too_large, [](Limits&) {}, "output too large (over 64 MiB of tracks)"},
      {err_output_too_large, [](Limits& l) { l.track_bytes = 1 << 20; },
       "output too large (over 1 MiB of tracks)"},
      {err_output_too_large, [](Limits& l) { l.track_bytes = 100; },
       "output too large (over 100 bytes of tracks)"},
      {err_text_repeats, [](Limits&) {}, "track text too long (over 16 million characters)"},
      {err_text_repeats, [](Limits& l) { l.track_text = 1 << 18; },
       "track text too long (over 262144 characters)"},
      {err_queue_full, [](Limits&) {}, "too many pending steps (over 262144)"},
      {err_queue_full, [](Limits& l) { l.pending_steps = 4096; },
       "too many pending steps (over 4096)"},
      {err_tempo_events, [](Limits&) {}, "too many tempo and meter events (over 1048576)"},
      {err_state_lines, [](Limits&) {}, "too many state lines 'S' (over 4096 in a track)"},
      {err_state_lines, [](Limits& l) { l.state_lines = 64; },
       "too many state lines 'S' (over 64 in a track)"},
      {err_path_points, [](Limits&) {},
       "too many sweep, envelope and LFO points (over 64 million)"},
      {err_path_points, [](Limits& l) { l.path_points = 1 << 20; },
       "too many sweep, envelope and LFO points (over 1 million)"},
  };
  for (const Case& c : cases) {
    Limits limits;
    c.set(limits);
    EXPECT_EQ(error_text(limits, c.code), c.text);
  }
}

// The compiler's numbers name the library's codes: a warning that shares an
// error's name is that error's code.
TEST(Diagnostics, EveryNumberHasItsCode) {
  EXPECT_STREQ(code_name(code_of(err_loop_end_missing)), "loop_end_missing");
  EXPECT_STREQ(code_name(code_of(err_path_points)), "path_points");
  EXPECT_EQ(code_of(warn_cannot_interpret), Code::cannot_interpret);
  EXPECT_EQ(code_of(err_cannot_interpret), Code::cannot_interpret);
  EXPECT_STREQ(code_name(code_of(warn_caret_rest)), "caret_rest");
  EXPECT_STREQ(code_name(code_of(lint_program_differs)), "program_differs");
}

TEST(Diagnostics, TextsWithQuotesAndQuestionMarksAreExact) {
  EXPECT_STREQ(error_table[err_parameter_wrong].text, "parameter 'x?\x3f' or '0x?\x3f' is wrong");
  EXPECT_STREQ(error_table[err_command_w_wrong].text, "command W?\"....\" is wrong");
  EXPECT_STREQ(error_table[err_string_end_missing_in_macro].text,
               "string end '\"' is missing (in macro)");
  for (int code = 1; code < kErrorCodes; ++code)
    EXPECT_NE(error_table[code].text, nullptr) << code;
}

}  // namespace
}  // namespace kantel

namespace kantel {
namespace {

// The MIDI layer reports codes; the compiler words them as the console shows them.
TEST(Diagnostics, MidiFailuresAreWordedAsTheConsoleShowsThem) {
  const std::string merge = "error occured while converting format 1 -> 0.\n";
  struct Case {
    MidiFailure failure;
    int32_t value;
    std::string text;
  } cases[] = {
      {MidiFailure::delta_out_of_range, -200,
       "ERROR! Delta time out of range (-200 steps)\n"},
      {MidiFailure::delta_out_of_range, 268435456,
       "ERROR! Delta time out of range (268435456 steps)\n"},
      {MidiFailure::tempo_pop_without_push, 0, "ERROR!  't)' without 't('\n"},
      {MidiFailure::merge_no_track_end, 0, merge + "There's no track_end event.\n"},
      {MidiFailure::merge_abnormal_code, 0xF1, merge + "abnormal code 'f1'\n"},
      {MidiFailure::merge_abnormal_code, 0x3C, merge + "abnormal code '3c'\n"},
      {MidiFailure::merge_abnormal_end, 1, merge + "abnormal code 'FF 2F 1'\n"},
      {MidiFailure::merge_abnormal_end, 0x1A, merge + "abnormal code 'FF 2F 1a'\n"},
  };
  for (const Case& c : cases) {
    CompilerRig rig;
    MidiFailureSink& sink = rig.ctx;
    std::string thrown = "no error";
    try {
      sink.fail(c.failure, c.value);
    } catch (Fatal& e) {
      thrown = e.text;
    }
    EXPECT_EQ(thrown, c.text);
  }
}

}  // namespace
}  // namespace kantel
