/*
 * Collects tempo and meter changes while the tracks are compiled, then turns them into one stream
 * of meta events. cond_append stamps each change with its place in the list, and cond_write sorts
 * them, runs the tempo kinds through apply_tempo and writes the resulting absolute tempo. Relative
 * changes, offsets and pops therefore take effect in order of step, not of appending.
 */
#include "midi/conductor.h"

#include <algorithm>

#include "midi/event_writer.h"

namespace kantel {

namespace {

void put_be24(MFile& out, uint32_t v) {
  mf_putc((v >> 16) & 0xFF, out);
  mf_putc((v >> 8) & 0xFF, out);
  mf_putc(v & 0xFF, out);
}

// FF 58 04: numerator, denominator as a power of two, 24 MIDI clocks per
// click, 8 thirty-second notes per quarter.
void write_time_signature(MFile& out, int16_t packed) {
  const uint8_t bytes[] = {0xFF, 0x58, 0x04};
  for (uint8_t b : bytes)
    mf_putc(b, out);
  // A packed 608 gives 6 and 8, written as 6 and 3; a denominator that is no power of two is
  // rounded down to one.
  mf_putc(static_cast<int16_t>(packed / 100) & 0xFF, out);
  mf_putc(log2_floor(static_cast<int16_t>(packed % 100)) & 0xFF, out);
  mf_putc(24, out);
  mf_putc(8, out);
}

}  // namespace

bool apply_tempo(TempoState& t, const ConductorEvent& e) {
  switch (e.kind) {
    case cond_pop:
      if (t.saved.empty()) return false;
      // The saved value is the tempo that sounded, offset included, and it becomes the base too:
      // base 120 with offset 5, pushed and popped, comes back as base 125.
      t.base = t.current = t.saved.back();
      t.saved.pop_back();
      t.saved_by.pop_back();
      return true;
    case cond_tempo_offset:
      t.current = static_cast<int16_t>(t.base + e.value);
      return true;
    default:
      // Only kinds 0 to 3 may get here: the negative kinds have these bits set by their sign, so a
      // time signature (-1) would count as a relative push.
      if (e.kind & cond_bit_push) {
        t.saved.push_back(t.current);
        t.saved_by.push_back(e.origin);
      }
      t.base = (e.kind & cond_bit_relative) ? static_cast<int16_t>(t.base + e.value) : e.value;
      t.current = t.base;
      return true;
  }
}

void cond_init(ConductorList& list) {
  list.cond_list.clear();
  list.cond_list.reserve(256);
}

void cond_append(ConductorList& list, int16_t kind, int16_t value, int32_t step) {
  auto seq = static_cast<int32_t>(list.cond_list.size());
  list.cond_list.push_back({seq, kind, value, step, list.origin});
}

bool cond_before(const ConductorEvent& p, const ConductorEvent& q) {
  if (p.step != q.step) return p.step < q.step;
  bool p_offset = p.kind == cond_tempo_offset;
  bool q_offset = q.kind == cond_tempo_offset;
  if (p_offset != q_offset) return q_offset;
  // std::sort does not keep equal elements in order, so the running number has to settle ties.
  return p.seq < q.seq;
}

bool cond_write(ConductorList& list, EventWriter& w, MFile& out, int16_t xtempo) {
  std::sort(list.cond_list.begin(), list.cond_list.end(), cond_before);
  TempoState tempo;
  int32_t prev_step = 0;
  for (const ConductorEvent& e : list.cond_list) {
    // The delta goes before its event here, since the stream arrives without a pending one; the
    // zero delta after the loop restores that rule for the end of the track.
    put_delta(w, out, e.step - prev_step);
    prev_step = e.step;
    if (list.written) list.written->tag(static_cast<uint32_t>(mf_pos(out)), e.origin);
    if (e.kind == cond_time_signature) {
      write_time_signature(out, e.value);
      continue;
    }
    if (!apply_tempo(tempo, e)) w.failures->fail(MidiFailure::tempo_pop_without_push, 0);
    const uint8_t set_tempo[] = {0xFF, 0x51, 0x03};
    for (uint8_t b : set_tempo)
      mf_putc(b, out);
    put_be24(out, tempo_to_usec(tempo.current, xtempo));
  }
  put_delta(w, out, 0);
  list.cond_list.clear();
  list.unclosed = tempo.saved_by.empty() ? 0 : tempo.saved_by.back();
  return !tempo.saved.empty();
}

uint32_t tempo_to_usec(int16_t tempo, int16_t xtempo) {
  int32_t bpm = tempo > 0 ? tempo : 1;
  // A scale of zero or below would divide by zero or turn the tempo around:
  // it is taken as the smallest scale, like a tempo of zero or below.
  int32_t d = bpm * xtempo;
  // Tempo 120 at 100 percent gives d = 12000 and 500,000 microseconds; d = 300 gives 20,000,000,
  // which is over 24 bits and is capped.
  if (d <= 0) d = 1;
  // 6,000,000,000 / d, halves rounded up.
  uint64_t usec =
      (12'000'000'000ull + static_cast<uint64_t>(d)) / (2ull * static_cast<uint64_t>(d));
  return usec >= 0x1000000 ? 0xFFFFFF : static_cast<uint32_t>(usec);
}

int16_t log2_floor(int16_t x) {
  int16_t n = 0;
  while (x > 1) {
    x /= 2;
    ++n;
  }
  return n;
}

}  // namespace kantel
