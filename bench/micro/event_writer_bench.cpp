// The channel event writer: a note's events with running status and their
// delta times, a rest's withdrawal and rewrite of the pending delta, and the
// de-duplicating controller writer.
#include <benchmark/benchmark.h>

#include "base/mfile.h"
#include "midi/event_writer.h"

namespace {

constexpr int kNotes = 100000;

struct Writer {
  Writer() : fp(kantel::mf_open_mem()) {
    w.fp = fp.get();
    kantel::reset_writer(w);
    kantel::put_delta(w, *fp, 0);
  }
  kantel::MFilePtr fp;
  kantel::EventWriter w;
};

// Note-on, delta to the gate, note end (a note-on of velocity 0 in running
// status), delta to the end of the note.
void BM_note_events(benchmark::State& state) {
  for (auto _ : state) {
    Writer wr;
    for (int i = 0; i < kNotes; ++i) {
      kantel::note_on(wr.w, 60 + i % 12, 100);
      kantel::put_delta(wr.w, *wr.fp, 23);
      kantel::note_on(wr.w, 60 + i % 12, 0);
      kantel::put_delta(wr.w, *wr.fp, 1);
    }
    benchmark::DoNotOptimize(wr.fp->end);
  }
  state.SetItemsProcessed(state.iterations() * kNotes);
}
BENCHMARK(BM_note_events);

// The same events as one store, as plain notes are written.
void BM_note_pair(benchmark::State& state) {
  for (auto _ : state) {
    Writer wr;
    for (int i = 0; i < kNotes; ++i)
      kantel::write_note_pair(wr.w, 60 + i % 12, 100, 23, 0, 1);
    benchmark::DoNotOptimize(wr.fp->end);
  }
  state.SetItemsProcessed(state.iterations() * kNotes);
}
BENCHMARK(BM_note_pair);

// A rest takes back the pending delta and writes it enlarged; deltas of two
// and three bytes.
void BM_withdraw_and_rewrite_delta(benchmark::State& state) {
  for (auto _ : state) {
    Writer wr;
    for (int i = 0; i < kNotes; ++i) {
      kantel::note_on(wr.w, 60, 100);
      kantel::put_delta(wr.w, *wr.fp, 0);
      int32_t pending = kantel::withdraw_delta(wr.w, *wr.fp);
      kantel::put_delta(wr.w, *wr.fp, pending + 96 + (i % 3) * 20000);
    }
    benchmark::DoNotOptimize(wr.fp->end);
  }
  state.SetItemsProcessed(state.iterations() * kNotes);
}
BENCHMARK(BM_withdraw_and_rewrite_delta);

// Volume changes through the cache: every other value repeats the last one
// sent and is not written.
void BM_put_cc_with_cache(benchmark::State& state) {
  for (auto _ : state) {
    Writer wr;
    for (int i = 0; i < kNotes; ++i)
      kantel::put_cc(wr.w, 7, (i / 2) & 0x7F);
    benchmark::DoNotOptimize(wr.fp->end);
  }
  state.SetItemsProcessed(state.iterations() * kNotes);
}
BENCHMARK(BM_put_cc_with_cache);

}  // namespace
