// The character stream of a track: next_char in its modes over track text
// with separators, loops and macro calls, and the skipping of the lines of
// other tracks that every pass does.
#include <benchmark/benchmark.h>

#include <string>

#include "micro_rig.h"

namespace {

using kantel::nc_get;
using kantel::nc_peek;
using kantel::nc_skip;

// `lines` lines of track A, each `per_line` notes with a blank every eight.
std::string track_text(int lines, int per_line) {
  std::string text;
  for (int l = 0; l < lines; ++l) {
    text += "A o4 ";
    for (int i = 0; i < per_line; ++i) {
      text += "cdefgab"[(l * 3 + i) % 7];
      if (i % 8 == 7) text += ' ';
    }
    text += '\n';
  }
  return text;
}

// Every character of a pass by get.
// Gets every character of track A's pass over `text`, once per iteration.
void get_every_character(benchmark::State& state, const std::string& text) {
  kantel_micro::MicroRig rig(text);
  int64_t chars = 0;
  for (auto _ : state) {
    rig.begin_pass(0);
    for (int c; (c = kantel::next_char(rig.ctx.reader, nc_get)) != -1;)
      ++chars;
    kantel::next_char(rig.ctx.reader, kantel::nc_reset);
  }
  state.SetItemsProcessed(chars);
}

void BM_next_char_get(benchmark::State& state) {
  get_every_character(state, track_text(1000, 64));
}
BENCHMARK(BM_next_char_get);

// A peek before every get, and a peek and skip for every other character,
// as the note and number readers do.
void BM_next_char_peek_get_skip(benchmark::State& state) {
  kantel_micro::MicroRig rig(track_text(1000, 64));
  int64_t chars = 0;
  for (auto _ : state) {
    rig.begin_pass(0);
    for (;;) {
      if (kantel::next_char(rig.ctx.reader, nc_peek) == -1) break;
      int c = kantel::next_char(rig.ctx.reader, nc_get);
      if (kantel::next_char(rig.ctx.reader, nc_peek) != -1 && (c & 1)) kantel::next_char(rig.ctx.reader, nc_skip);
      ++chars;
    }
    kantel::next_char(rig.ctx.reader, kantel::nc_reset);
  }
  state.SetItemsProcessed(chars);
}
BENCHMARK(BM_next_char_peek_get_skip);

// Loops repeated and macro texts inserted.
void BM_next_char_loops_and_macros(benchmark::State& state) {
  get_every_character(state, "A [c d | e f [g a]3 $a]200 [b $a]100\n");
}
BENCHMARK(BM_next_char_loops_and_macros);

// A pass of track A through a text in which 25 of every 26 lines belong to
// other tracks: the cost is the skipping of their lines.
void BM_skip_other_tracks_lines(benchmark::State& state) {
  std::string text;
  for (int l = 0; l < 26 * 200; ++l) {
    text += static_cast<char>('A' + l % 26);
    text += " o4 cdefgabcdefgab cdefgabcdefgab cdefgabcdefgab cdefgabcdefgab\n";
  }
  kantel_micro::MicroRig rig(text);
  int64_t lines = 0;
  for (auto _ : state) {
    rig.begin_pass(0);
    while (kantel::next_char(rig.ctx.reader, nc_get) != -1) {
    }
    kantel::next_char(rig.ctx.reader, kantel::nc_reset);
    lines += 26 * 200;
  }
  state.SetItemsProcessed(lines);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_skip_other_tracks_lines);

}  // namespace
