#include "dump/meter_map.h"

#include <algorithm>
#include <cmath>

namespace kantel::dump {

namespace {

// Denominators beyond 2^16 have no musical meaning and would overflow the
// step arithmetic; such signatures are listed but ignored for positions.
constexpr uint32_t max_den_pow = 16;

// Bars beyond this index are not drawn: no file of any real length has them.
constexpr double max_bar_index = 0x1p62;

// The signatures that count for `track`. They are collected in file order,
// so a format 2 file's come track after track: one search finds a track's,
// and a file of many tracks costs no more than its signatures.
std::vector<Signature> signatures_of(const SmfFile& f, const std::vector<Signature>& all,
                                     int track) {
  auto first = all.begin(), last = all.end();
  if (f.format == 2) {
    auto by_track = [](const Signature& s, int t) { return s.track < t; };
    first = std::lower_bound(all.begin(), all.end(), track, by_track);
    last = std::lower_bound(first, all.end(), track + 1, by_track);
  }
  std::vector<Signature> sigs(first, last);
  // Stable: the last of several signatures at one step wins.
  std::stable_sort(sigs.begin(), sigs.end(),
                   [](const Signature& a, const Signature& b) { return a.step < b.step; });
  return sigs;
}

}  // namespace

void SignatureCollector::event(const SmfFile& f, const SmfChunk& c, const SmfEvent& e) {
  if (e.status == 0xFF && e.type == 0x58 && e.data_len >= 2)
    signatures.push_back({e.step, c.track, f.bytes[e.data_pos], f.bytes[e.data_pos + 1]});
}

MeterMap::MeterMap(const SmfFile& f, const std::vector<Signature>& all, int track) {
  if (!ticks_per_quarter(f)) return;
  whole_ = 4 * uint64_t{f.division};
  meters_.push_back({0, 1, 4, 2});
  for (const Signature& s : signatures_of(f, all, track))
    if (s.num > 0 && s.den_pow <= max_den_pow) add(s.step, s.num, s.den_pow);
}

// Beats are counted in units of a whole note times 2^den_pow, where every
// beat is a whole number of units even when it is not a whole number of steps.
MeterMap::Place MeterMap::place(const Meter& m, uint64_t step) const {
  uint64_t offset = step - m.step;
  uint64_t in_whole = (offset % whole_) << m.den_pow;
  uint64_t beats = ((offset / whole_) << m.den_pow) + in_whole / whole_;
  uint64_t rest = in_whole % whole_;  // units into the beat
  return {beats / m.num, beats % m.num, rest >> m.den_pow, beats % m.num == 0 && rest == 0};
}

void MeterMap::add(uint64_t step, uint32_t num, uint32_t den_pow) {
  Meter& last = meters_.back();
  if (step == last.step) {
    last.num = num;
    last.den_pow = den_pow;
    return;
  }
  // A change within a bar ends that bar early: the new meter starts a bar.
  Place p = place(last, step);
  meters_.push_back({step, last.bar + p.bar + (p.on_bar ? 0 : 1), num, den_pow});
}

std::string MeterMap::position(uint64_t step) const {
  TextBuffer out;
  put_position(step, out);
  return out.text();
}

void MeterMap::put_position(uint64_t step, TextBuffer& out) const {
  if (!valid()) return out.put('-');
  auto it = std::upper_bound(meters_.begin(), meters_.end(), step,
                             [](uint64_t s, const Meter& m) { return s < m.step; });
  const Meter& m = *(it - 1);
  Place p = place(m, step);
  out.put_uint(m.bar + p.bar);
  out.put(':');
  out.put_uint(p.beat + 1);
  out.put(':');
  out.put_uint(p.step);
}

std::vector<BarLine> MeterMap::bars(uint64_t until, double min_steps) const {
  std::vector<BarLine> out;
  if (!valid()) return out;
  for (size_t i = 0; i < meters_.size() && meters_[i].step < until; ++i) {
    const Meter& m = meters_[i];
    uint64_t end = i + 1 < meters_.size() ? meters_[i + 1].step : until;
    double bar_steps =
        std::ldexp(static_cast<double>(whole_) * m.num, -static_cast<int>(m.den_pow));
    // Counted in doubles: with bars much shorter than `min_steps` the bar
    // numbers grow faster than the lines drawn, which stay few.
    double every = std::max(1.0, std::ceil(min_steps / bar_steps));
    for (double k = 0; k < max_bar_index; k += every) {
      double at = static_cast<double>(m.step) + bar_steps * k;
      if (at >= static_cast<double>(end)) break;
      out.push_back({at, m.bar + static_cast<uint64_t>(k)});
    }
  }
  return out;
}

}  // namespace kantel::dump
