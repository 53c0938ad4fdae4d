#include "score_model.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "dump/smf.h"

namespace studio {

namespace {

using kantel::dump::SmfEvent;
using kantel::dump::SmfFile;

bool is_note_on(const SmfEvent& e) {
  return (e.status & 0xF0) == 0x90 && e.d2 > 0;
}
bool is_note_off(const SmfEvent& e) {
  return (e.status & 0xF0) == 0x80 || ((e.status & 0xF0) == 0x90 && e.d2 == 0);
}

// Note-ons wait for their note-off by chunk, channel and key; a note-off
// ends the earliest one still sounding, as a synthesizer hears it.
void read_notes(const SmfFile& f, ScoreModel& m) {
  std::map<std::tuple<int, int, int>, std::vector<size_t>> open;
  int index = 0;
  for (const auto& chunk : f.chunks) {
    if (chunk.id != "MTrk") continue;
    ChunkInfo info;
    for (const auto& e : chunk.events) {
      if (e.status == 0xFF && e.type == 0x03 && info.name.empty())
        info.name.assign(reinterpret_cast<const char*>(f.bytes.data() + e.data_pos), e.data_len);
      if (e.status >= 0x80 && e.status < 0xF0 && info.channel < 0) info.channel = e.status & 0x0F;
      auto key = std::make_tuple(index, e.status & 0x0F, int(e.d1));
      if (is_note_on(e)) {
        open[key].push_back(m.notes.size());
        m.notes.push_back(
            {index, e.status & 0x0F, e.d1, e.d2, e.step, e.step, static_cast<uint32_t>(e.offset)});
      } else if (is_note_off(e) && !open[key].empty()) {
        m.notes[open[key].front()].end = e.step;
        open[key].erase(open[key].begin());
      }
    }
    for (auto& [k, waiting] : open)
      if (std::get<0>(k) == index)
        for (size_t n : waiting)
          m.notes[n].end = chunk.end_step;
    m.end_step = std::max(m.end_step, chunk.end_step);
    m.chunks.push_back(info);
    ++index;
  }
  std::stable_sort(m.notes.begin(), m.notes.end(), [](const Note& a, const Note& b) {
    return std::tie(a.start, a.track) < std::tie(b.start, b.track);
  });
}

struct Meter {
  uint64_t step;
  uint64_t bar_length;
};

void read_tempo_and_meter(const SmfFile& f, ScoreModel& m, std::vector<Meter>& meters) {
  std::vector<Tempo> changes;
  for (const auto& chunk : f.chunks)
    for (const auto& e : chunk.events) {
      if (e.status != 0xFF) continue;
      const uint8_t* d = f.bytes.data() + e.data_pos;
      if (e.type == 0x51 && e.data_len == 3)
        changes.push_back({e.step, uint32_t(d[0]) << 16 | uint32_t(d[1]) << 8 | d[2], 0});
      if (e.type == 0x58 && e.data_len >= 2 && d[0] > 0 && d[1] <= 6)
        meters.push_back({e.step, uint64_t(m.division) * 4 * d[0] >> d[1]});
    }
  std::stable_sort(changes.begin(), changes.end(),
                   [](const Tempo& a, const Tempo& b) { return a.step < b.step; });
  m.tempos.push_back({0, 500000, 0});
  for (const auto& t : changes) {
    Tempo& last = m.tempos.back();
    if (t.step == last.step) {
      last.usec_per_quarter = t.usec_per_quarter;
      continue;
    }
    double at =
        last.seconds + double(t.step - last.step) * last.usec_per_quarter / 1e6 / m.division;
    m.tempos.push_back({t.step, t.usec_per_quarter, at});
  }
}

// A meter change starts a new bar where it stands, even inside a bar.
void read_bars(ScoreModel& m, std::vector<Meter> meters) {
  std::stable_sort(meters.begin(), meters.end(),
                   [](const Meter& a, const Meter& b) { return a.step < b.step; });
  uint64_t length = uint64_t(m.division) * 4;
  size_t next = 0;
  uint64_t step = 0;
  while (m.bars.size() < 100000) {
    while (next < meters.size() && meters[next].step <= step)
      length = meters[next++].bar_length;
    m.bars.push_back(step);
    uint64_t bar_end = step + std::max<uint64_t>(length, 1);
    if (next < meters.size() && meters[next].step < bar_end) bar_end = meters[next].step;
    if (bar_end >= m.end_step) break;
    step = bar_end;
  }
}

}  // namespace

double ScoreModel::seconds(uint64_t step) const {
  auto it = std::upper_bound(tempos.begin(), tempos.end(), step,
                             [](uint64_t s, const Tempo& t) { return s < t.step; });
  const Tempo& t = *std::prev(it);
  return t.seconds + double(step - t.step) * t.usec_per_quarter / 1e6 / division;
}

ScoreModel read_score_model(std::span<const uint8_t> midi) {
  SmfFile f = kantel::dump::read_smf(midi);
  ScoreModel m;
  m.error = f.error;
  m.format = f.format;
  if (kantel::dump::ticks_per_quarter(f)) m.division = f.division;
  std::vector<Meter> meters;
  read_notes(f, m);
  read_tempo_and_meter(f, m, meters);
  read_bars(m, meters);
  return m;
}

}  // namespace studio
