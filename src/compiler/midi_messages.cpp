// The words for what the MIDI layer cannot write or merge.
#include <cstdio>
#include <string>

#include "base/run_messages.h"
#include "compiler/conductor_events.h"

namespace kantel {

namespace {

constexpr const char* kMergeFailed = "error occured while converting format 1 -> 0.\n";

std::string merge_detail(MidiFailure failure, int32_t value) {
  char text[64];
  switch (failure) {
    case MidiFailure::merge_abnormal_code:
      std::snprintf(text, sizeof text, "abnormal code '%x'\n", static_cast<unsigned>(value));
      return text;
    case MidiFailure::merge_abnormal_end:
      std::snprintf(text, sizeof text, "abnormal code 'FF 2F %x'\n", static_cast<unsigned>(value));
      return text;
    default:
      return "There's no track_end event.\n";
  }
}

// Two lines on the console; one message, its detail after a colon, in the
// GNU form.
[[noreturn]] void merge_failed(Context& ctx, const std::string& detail) {
  if (ctx.opt.message_format == MessageFormat::console)
    run_error(ctx, kMergeFailed + detail, Stage::fp2);
  std::string text = kMergeFailed;
  text.replace(text.size() - 2, 2, ": ");
  run_error(ctx, "ERROR! " + text + detail, Stage::fp2);
}

}  // namespace

void Context::midi_failed(MidiFailure failure, int32_t value) {
  switch (failure) {
    case MidiFailure::delta_out_of_range:
      run_error(*this, "ERROR! Delta time out of range (" + std::to_string(value) + " steps)\n",
                Stage::run);
    case MidiFailure::tempo_pop_without_push:
      run_error(*this, "ERROR!  't)' without 't('\n", Stage::run);
    default:
      merge_failed(*this, merge_detail(failure, value));
  }
}

void write_conductor_events(Context& ctx) {
  if (cond_write(ctx.cond, ctx.wr, *ctx.out_fp, ctx.dir.xtempo))
    print_run_warning(ctx, "Warning: 't(' not closed by 't)'\n");
}

}  // namespace kantel
