// The byte operations of the memory-resident streams: every source byte is
// read and every event byte written through them.
#include <benchmark/benchmark.h>

#include "base/mfile.h"

namespace {

constexpr size_t kBytes = 1 << 20;

void BM_mf_getc(benchmark::State& state) {
  auto f = kantel::mf_open_mem(kBytes);
  for (size_t i = 0; i < kBytes; ++i)
    kantel::mf_putc(static_cast<int>(i * 31 % 251), *f);
  for (auto _ : state) {
    kantel::mf_seek(*f, 0, 0);
    int sum = 0;
    for (int c; (c = kantel::mf_getc(*f)) != -1;)
      sum += c;
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_mf_getc);

// A read and a step back, as a peek of the character stream does.
void BM_mf_getc_step_back(benchmark::State& state) {
  auto f = kantel::mf_open_mem(kBytes);
  for (size_t i = 0; i < kBytes; ++i)
    kantel::mf_putc('a', *f);
  for (auto _ : state) {
    kantel::mf_seek(*f, 0, 0);
    for (size_t i = 0; i < kBytes; ++i) {
      benchmark::DoNotOptimize(kantel::mf_getc(*f));
      kantel::mf_seek(*f, -1, 1);
      kantel::mf_getc(*f);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_mf_getc_step_back);

// Writing into a fresh stream: the block grows as it goes.
void BM_mf_putc(benchmark::State& state) {
  for (auto _ : state) {
    auto f = kantel::mf_open_mem();
    for (size_t i = 0; i < kBytes; ++i)
      kantel::mf_putc(static_cast<int>(i), *f);
    benchmark::DoNotOptimize(f->end);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_mf_putc);

// Writing three bytes at a time, as the event writer stores a channel message.
void BM_mf_claim(benchmark::State& state) {
  for (auto _ : state) {
    auto f = kantel::mf_open_mem();
    for (size_t i = 0; i < kBytes / 3; ++i) {
      uint8_t* p = kantel::mf_claim(*f, 3);
      p[0] = 0x90;
      p[1] = static_cast<uint8_t>(i & 0x7F);
      p[2] = 100;
    }
    benchmark::DoNotOptimize(f->end);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (kBytes / 3) * 3));
}
BENCHMARK(BM_mf_claim);

// Patching in place: back to a recorded offset and forward again.
void BM_mf_setpos_patch(benchmark::State& state) {
  auto f = kantel::mf_open_mem(kBytes);
  for (auto _ : state) {
    kantel::mf_seek(*f, 0, 0);
    for (int32_t i = 0; i < 100000; ++i) {
      int32_t at = kantel::mf_pos(*f);
      kantel::mf_putc(0, *f);
      kantel::mf_setpos(*f, at);
      kantel::mf_putc(i & 0x7F, *f);
    }
    benchmark::DoNotOptimize(f->end);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_mf_setpos_patch);

}  // namespace
