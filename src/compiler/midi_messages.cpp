// The words for what the MIDI layer cannot write or merge.
#include <cstdio>
#include <string>

#include "base/run_messages.h"
#include "compiler/conductor_events.h"
#include "provenance/event_places.h"

namespace kantel {

namespace {

// Turns failures of the MIDI layer into a report entry and a console text. Failures passed to
// midi_failed end the run by throwing Fatal, while an unclosed 't(' only warns and lets the run go
// on.
constexpr const char* kMergeFailed = "error occured while converting format 1 -> 0.\n";

std::string merge_detail(MidiFailure failure, int32_t value) {
  char text[64];
  switch (failure) {
    case MidiFailure::merge_abnormal_code:
      // The cast matches what %x expects; a value of 255 prints as 'ff'.
      std::snprintf(text, sizeof text, "abnormal code '%x'\n", static_cast<unsigned>(value));
      return text;
    case MidiFailure::merge_abnormal_end:
      std::snprintf(text, sizeof text, "abnormal code 'FF 2F %x'\n", static_cast<unsigned>(value));
      return text;
    default:
      return "There's no track_end event.\n";
  }
}

// The words without the line feed, for the record.
std::string without_line_feed(const std::string& text) {
  // For text that is empty or all line feeds the search gives npos, and npos + 1 wraps to 0, so
  // the result is empty.
  return text.substr(0, text.find_last_not_of('\n') + 1);
}

// Where the "t(" of `origin` was written, in a run that keeps positions: in
// a macro's text, the call, as the other messages name it. Line 0 when not
// known.
SourceSpot push_spot(const TrackCompiler& ctx, uint32_t origin) {
  if (!ctx.run.source_map || origin == kOriginNone) return {};
  size_t hint = 0;
  const SourceRef ref = origin_place(*ctx.run.source_map, ctx.prov.org, origin, hint);
  const SourcePos& at = ref.call.known() ? ref.call : ref.pos;
  if (!at.known()) return {};
  return {ctx.run.source_map->files[static_cast<size_t>(at.file)], at.line, at.column};
}

}  // namespace

void TrackCompiler::midi_failed(MidiFailure failure, int32_t value) {
  switch (failure) {
    case MidiFailure::delta_out_of_range: {
      const std::string text = "Delta time out of range (" + std::to_string(value) + " steps)";
      const bool worded = report(run, false, Code::delta_out_of_range, text);
      throw Fatal{worded ? "ERROR! " + text + "\n" : ""};
    }
    case MidiFailure::tempo_pop_without_push: {
      const bool worded = report(run, false, Code::tempo_pop_without_push, "'t)' without 't('");
      throw Fatal{worded ? "ERROR!  't)' without 't('\n" : ""};
    }
    default: {
      const std::string detail = merge_detail(failure, value);
      const bool worded =
          report(run, false, Code::format0_merge_failed,
                 without_line_feed(std::string(kMergeFailed)) + " " + without_line_feed(detail));
      throw Fatal{worded ? kMergeFailed + detail : ""};
    }
  }
}

// The console form names no line here, as it never did; the GNU form and the
// record name the "t(" left open.
void write_conductor_events(TrackCompiler& ctx) {
  if (cond_write(ctx.conductor, ctx.writer, *ctx.streams.output, ctx.dir.xtempo)) {
    const SourceSpot at = push_spot(ctx, ctx.conductor.unclosed);
    if (report(ctx.run, true, Code::tempo_push_not_closed, "'t(' not closed by 't)'", at.file,
               at.line, at.column))
      ctx.run.console << "Warning: 't(' not closed by 't)'\n";
  }
}

}  // namespace kantel
