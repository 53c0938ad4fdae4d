// The words for what the MIDI layer cannot write or merge.
#include <cstdio>
#include <string>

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

}  // namespace

void Context::midi_failed(MidiFailure failure, int32_t value) {
  switch (failure) {
    case MidiFailure::delta_out_of_range:
      throw Fatal{Stage::run,
                  "ERROR! Delta time out of range (" + std::to_string(value) + " steps)\n"};
    case MidiFailure::tempo_pop_without_push:
      throw Fatal{Stage::run, "ERROR!  't)' without 't('\n"};
    default:
      throw Fatal{Stage::fp2, kMergeFailed + merge_detail(failure, value)};
  }
}

void write_conductor_events(Context& ctx) {
  if (cond_write(ctx.cond, ctx.wr, *ctx.out_fp, ctx.dir.xtempo))
    ctx.console << "Warning: 't(' not closed by 't)'\n";
}

}  // namespace kantel
