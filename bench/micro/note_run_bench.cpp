// A whole track pass of plain notes through the compile loop: with the
// shortcut that takes runs of plain notes, and with every note through the
// general note compiler.
#include <benchmark/benchmark.h>

#include <string>

#include "compiler/compile_loop.h"
#include "micro_rig.h"

namespace {

constexpr int kLines = 1000;
constexpr int kPerLine = 64;

// Notes with a sharp now and then, a blank every eight and an octave change
// every sixteen, as melodies are written.
std::string melody() {
  std::string text;
  for (int l = 0; l < kLines; ++l) {
    text += "A o4 ";
    for (int i = 0; i < kPerLine; ++i) {
      text += "cdefgab"[(l * 5 + i * 3) % 7];
      if (i % 5 == 2) text += '+';
      if (i % 8 == 7) text += ' ';
      if (i % 16 == 15) text += i % 32 == 15 ? '>' : '<';
    }
    text += '\n';
  }
  return text;
}

void BM_compile_track_of_notes(benchmark::State& state) {
  kantel_micro::MicroRig rig(melody());
  rig.ctx.shortcuts = state.range(0) != 0;
  for (auto _ : state) {
    rig.begin_pass(0);
    rig.ctx.streams.tracks = kantel::mf_open_mem(size_t{1} << 20);
    rig.ctx.writer.fp = rig.ctx.streams.tracks.get();
    rig.console.str("");
    kantel::compile_track(rig.ctx);
    benchmark::DoNotOptimize(rig.ctx.streams.tracks->end);
  }
  state.SetItemsProcessed(state.iterations() * kLines * kPerLine);
  state.SetLabel(state.range(0) != 0 ? "shortcut" : "general path");
}
BENCHMARK(BM_compile_track_of_notes)->Arg(1)->Arg(0);

}  // namespace
