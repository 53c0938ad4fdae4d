/*
 * Builds the score model from the bytes of a MIDI file. ModelReader takes the events in one pass,
 * pairing note-ons with note-offs and collecting tempo and meter changes. read_score_model() then
 * sorts the notes and works out the tempo map and the bars, which must wait for the whole file:
 * changes may come from different tracks, and the bars run up to the final end_step.
 */
#include "score_model.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "dump/names.h"
#include "dump/smf.h"

namespace studio {

namespace {

using kantel::dump::SmfChunk;
using kantel::dump::SmfEvent;
using kantel::dump::SmfFile;

bool is_note_on(const SmfEvent& e) {
  return (e.status & 0xF0) == 0x90 && e.d2 > 0;
}
// In MIDI, a note-on with velocity 0 is also a note-off.
bool is_note_off(const SmfEvent& e) {
  return (e.status & 0xF0) == 0x80 || ((e.status & 0xF0) == 0x90 && e.d2 == 0);
}

// Both values are in steps; the meter's own numbers go to ScoreModel::meters.
struct Meter {
  uint64_t step;
  uint64_t bar_length;
};

// Takes what the model needs as the file is read. Note-ons wait for their
// note-off by channel and key within their chunk; a note-off ends the
// earliest one still sounding, as a synthesizer hears it.
class ModelReader : public kantel::dump::SmfVisitor {
 public:
  explicit ModelReader(ScoreModel& m) : m_(m) {}

  void header(const SmfFile& f) override {
    // Must be set before any track is read, because meta() computes bar lengths from it.
    if (kantel::dump::ticks_per_quarter(f)) m_.division = f.division;
  }
  void chunk_begin(const SmfFile&, const SmfChunk& c) override {
    in_track_ = c.id == "MTrk";
    // Only MTrk chunks get an entry, so track numbers count those alone, and the handlers that use
    // back() run only once there is one.
    if (in_track_) m_.chunks.emplace_back();
    open_.clear();
  }
  void event(const SmfFile& f, const SmfChunk&, const SmfEvent& e) override {
    if (!in_track_) return;
    if (e.status == 0xFF) return meta(f, e);
    ChunkInfo& info = m_.chunks.back();
    if (e.status >= 0x80 && e.status < 0xF0 && info.channel < 0) info.channel = e.status & 0x0F;
    // Channel and key share one number: channel 1, key 60 gives 1 << 7 | 60 = 188.
    auto& waiting = open_[(e.status & 0x0F) << 7 | e.d1];
    if (is_note_on(e)) {
      // Kept as an index, which stays valid while the notes vector grows. It refers to file order,
      // so the notes may be sorted only after the pass.
      waiting.push_back(m_.notes.size());
      m_.notes.push_back({int(m_.chunks.size()) - 1, e.status & 0x0F, e.d1, e.d2, e.step, e.step,
                          static_cast<uint32_t>(e.offset)});
    } else if (is_note_off(e) && !waiting.empty()) {
      m_.notes[waiting.front()].end = e.step;
      waiting.erase(waiting.begin());
    } else {
      // A note-off with nothing to end also comes here, and control() ignores it.
      control(e);
    }
  }
  void chunk_end(const SmfFile&, const SmfChunk& c) override {
    if (!in_track_) return;
    // Notes never released last until the end of their chunk.
    for (auto& [key, waiting] : open_)
      for (size_t n : waiting)
        m_.notes[n].end = c.end_step;
    open_.clear();
    m_.end_step = std::max(m_.end_step, c.end_step);
  }

  std::vector<Tempo> tempos;
  std::vector<Meter> meters;

 private:
  void meta(const SmfFile& f, const SmfEvent& e) {
    const uint8_t* d = f.bytes.data() + e.data_pos;
    ChunkInfo& info = m_.chunks.back();
    if (e.type == 0x03 && info.name.empty())
      info.name.assign(reinterpret_cast<const char*>(d), e.data_len);
    if (e.type == 0x51 && e.data_len == 3)
      tempos.push_back({e.step, uint32_t(d[0]) << 16 | uint32_t(d[1]) << 8 | d[2], 0});
    if (e.type == 0x58 && e.data_len >= 2 && d[0] > 0 && d[1] <= 6) {
      // The second byte is a power of two: 6/8 arrives as 6 and 3, so at division 480 a bar is 480
      // * 4 * 6 >> 3 = 1440 steps.
      meters.push_back({e.step, uint64_t(m_.division) * 4 * d[0] >> d[1]});
      m_.meters.push_back({e.step, d[0], 1 << d[1]});
    }
    if (kantel::dump::meta_is_text(e.type) && e.type != 0x03 && e.type != 0x02)
      m_.texts.push_back({e.step, int(m_.chunks.size()) - 1, e.type,
                          std::string(reinterpret_cast<const char*>(d), e.data_len)});
  }

  void control(const SmfEvent& e) {
    int track = int(m_.chunks.size()) - 1, channel = e.status & 0x0F;
    switch (e.status & 0xF0) {
      case 0xB0: m_.controls.push_back({e.step, track, channel, e.d1, e.d2}); break;
      case 0xC0: m_.controls.push_back({e.step, track, channel, kProgram, e.d1}); break;
      case 0xD0: m_.controls.push_back({e.step, track, channel, kPressure, e.d1}); break;
      case 0xE0:
        // Two 7-bit halves, low one first, shifted so that the centre is 0: 64 << 7 is 8192, and
        // the range is -8192 to 8191.
        m_.controls.push_back({e.step, track, channel, kPitchBend, (e.d2 << 7 | e.d1) - 8192});
        break;
      default: break;
    }
  }

  ScoreModel& m_;
  bool in_track_ = false;
  std::map<int, std::vector<size_t>> open_;  // by channel and key
};

void sort_notes(ScoreModel& m) {
  std::stable_sort(m.notes.begin(), m.notes.end(), [](const Note& a, const Note& b) {
    return std::tie(a.start, a.track) < std::tie(b.start, b.track);
  });
}

void read_tempos(ScoreModel& m, std::vector<Tempo> changes) {
  std::stable_sort(changes.begin(), changes.end(),
                   [](const Tempo& a, const Tempo& b) { return a.step < b.step; });
  // MIDI's default of 120 quarters a minute holds until the first change. This entry at step 0
  // also means every step has a tempo before or at it, which seconds() needs.
  m.tempos.push_back({0, 500000, 0});
  for (const auto& t : changes) {
    Tempo& last = m.tempos.back();
    // A later change at the same step replaces the earlier one, so a tempo at step 0 overrides the
    // default.
    if (t.step == last.step) {
      last.usec_per_quarter = t.usec_per_quarter;
      continue;
    }
    // At division 480, 960 steps at 500000 add 960 * 500000 / 1e6 / 480 = 1 second.
    double at =
        last.seconds + double(t.step - last.step) * last.usec_per_quarter / 1e6 / m.division;
    m.tempos.push_back({t.step, t.usec_per_quarter, at});
  }
}

// Enough for hours of music in short bars; past it the ruler stops counting.
constexpr size_t kMaxBars = 2000000;

// A meter change starts a new bar where it stands, even inside a bar.
void read_bars(ScoreModel& m, std::vector<Meter> meters) {
  std::stable_sort(meters.begin(), meters.end(),
                   [](const Meter& a, const Meter& b) { return a.step < b.step; });
  uint64_t length = uint64_t(m.division) * 4;
  size_t next = 0;
  uint64_t step = 0;
  while (m.bars.size() < kMaxBars) {
    while (next < meters.size() && meters[next].step <= step)
      length = meters[next++].bar_length;
    m.bars.push_back(step);
    // Short meters at a small division can round down to 0 steps; at least 1 keeps the loop
    // moving. With 4/4 at division 480 and 3/4 from step 2400, bars start at 0, 1920, 2400 and
    // 3840.
    uint64_t bar_end = step + std::max<uint64_t>(length, 1);
    if (next < meters.size() && meters[next].step < bar_end) bar_end = meters[next].step;
    if (bar_end >= m.end_step) break;
    step = bar_end;
  }
}

}  // namespace

double ScoreModel::seconds(uint64_t step) const {
  // Finds the first tempo after the step; the one before it applies, so a step right on a change
  // already has the new tempo.
  auto it = std::upper_bound(tempos.begin(), tempos.end(), step,
                             [](uint64_t s, const Tempo& t) { return s < t.step; });
  const Tempo& t = *std::prev(it);
  return t.seconds + double(step - t.step) * t.usec_per_quarter / 1e6 / division;
}

ScoreModel read_score_model(std::span<const uint8_t> midi) {
  ScoreModel m;
  ModelReader reader(m);
  SmfFile f = kantel::dump::read_smf(midi, reader);
  m.error = f.error;
  m.format = f.format;
  sort_notes(m);
  read_tempos(m, std::move(reader.tempos));
  read_bars(m, std::move(reader.meters));
  std::stable_sort(m.meters.begin(), m.meters.end(),
                   [](const MeterChange& a, const MeterChange& b) { return a.step < b.step; });
  return m;
}

}  // namespace studio
