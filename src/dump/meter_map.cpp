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

}  // namespace

void SignatureCollector::event(const SmfFile& f, const SmfChunk& c, const SmfEvent& e) {
  if (e.status != 0xFF || e.type != 0x58 || e.data_len < 2) return;
  if (track_starts_.empty() || track_starts_.back().first != c.track) {
    track_starts_.emplace_back(c.track, signatures.size());
    // Room at once for as many as the rest of the chunk could hold (a
    // signature takes six bytes at least), so that the signatures of a
    // chunk that holds millions are not copied again and again as they grow;
    // at least doubled, so that many chunks of a few are not copied either.
    const size_t end = std::min(f.bytes.size(), c.offset + 8 + size_t{c.length});
    const size_t room = signatures.size() + (end > e.offset ? (end - e.offset) / 6 : 0) + 1;
    if (room > signatures.capacity())
      signatures.reserve(std::max(room, 2 * signatures.capacity()));
  }
  signatures.push_back({e.step, f.bytes[e.data_pos], f.bytes[e.data_pos + 1]});
}

// They are collected in file order, so a format 2 file's come track after
// track: one search finds a track's, and a file of many tracks costs no more
// than its signatures.
std::span<const Signature> SignatureCollector::in_track(const SmfFile& f, int track) const {
  if (f.format != 2) return signatures;
  auto it = std::lower_bound(track_starts_.begin(), track_starts_.end(), track,
                             [](const std::pair<int, size_t>& s, int t) { return s.first < t; });
  if (it == track_starts_.end() || it->first != track) return {};
  const size_t end = it + 1 == track_starts_.end() ? signatures.size() : (it + 1)->second;
  return std::span<const Signature>(signatures).subspan(it->second, end - it->second);
}

MeterMap::MeterMap(const SmfFile& f, std::vector<Signature> signatures)
    : meters_(std::move(signatures)) {
  if (!ticks_per_quarter(f)) {
    meters_.clear();
    return;
  }
  whole_ = 4 * uint64_t{f.division};
  // Stable: the last of several signatures at one step wins. Signatures in
  // one track, or in tracks one after another, are in order already.
  auto by_step = [](const Signature& a, const Signature& b) { return a.step < b.step; };
  if (!std::is_sorted(meters_.begin(), meters_.end(), by_step))
    std::stable_sort(meters_.begin(), meters_.end(), by_step);
  // The meters take the place of the signatures they come from: each is
  // written where a signature was read already, the last one after them.
  Meter current{0, 4, 2};
  size_t kept = 0;
  for (size_t i = 0; i < meters_.size(); ++i) {
    const Signature s = meters_[i];
    if (s.num == 0 || s.den_pow > max_den_pow) continue;
    if (s.step != current.step) meters_[kept++] = current;
    current = s;
  }
  meters_.resize(kept);
  meters_.push_back(current);
  bar_marks_.reserve(meters_.size() / kBarMark + 1);
  uint64_t bar = 1;
  for (size_t i = 0; i < meters_.size(); ++i) {
    if (i % kBarMark == 0) bar_marks_.push_back(bar);
    if (i + 1 < meters_.size()) bar = next_bar(i, bar);
  }
}

// Beats are counted in units of a whole note times 2^den_pow, where every
// beat is a whole number of units even when it is not a whole number of steps.
MeterMap::Place MeterMap::place(const Meter& m, uint64_t step) const {
  const uint64_t num = m.num, den_pow = m.den_pow;
  uint64_t offset = step - m.step;
  uint64_t in_whole = (offset % whole_) << den_pow;
  uint64_t beats = ((offset / whole_) << den_pow) + in_whole / whole_;
  uint64_t rest = in_whole % whole_;  // units into the beat
  return {beats / num, beats % num, rest >> den_pow, beats % num == 0 && rest == 0};
}

// A change within a bar ends that bar early: the new meter starts a bar.
uint64_t MeterMap::next_bar(size_t i, uint64_t bar) const {
  const Place p = place(meters_[i], meters_[i + 1].step);
  return bar + p.bar + (p.on_bar ? 0 : 1);
}

uint64_t MeterMap::bar_of(size_t i) {
  size_t from = i - i % kBarMark;
  uint64_t bar = bar_marks_[from / kBarMark];
  if (last_meter_ <= i && last_meter_ > from) {
    from = last_meter_;
    bar = last_bar_;
  }
  for (; from < i; ++from)
    bar = next_bar(from, bar);
  last_meter_ = i;
  last_bar_ = bar;
  return bar;
}

void MeterMap::put_position(uint64_t step, TextBuffer& out) {
  if (!valid()) return out.put('-');
  size_t i = last_meter_;
  uint64_t bar = last_bar_;
  if (step < meters_[i].step || (i + 1 < meters_.size() && step >= meters_[i + 1].step)) {
    auto it = std::upper_bound(meters_.begin(), meters_.end(), step,
                               [](uint64_t s, const Meter& m) { return s < m.step; });
    i = static_cast<size_t>(it - meters_.begin()) - 1;
    bar = bar_of(i);
  }
  Place p = place(meters_[i], step);
  out.put_uint(bar + p.bar);
  out.put(':');
  out.put_uint(p.beat + 1);
  out.put(':');
  out.put_uint(p.step);
}

std::vector<BarLine> MeterMap::bars(uint64_t until, double min_steps, size_t crowded) const {
  std::vector<BarLine> out;
  if (!valid()) return out;
  uint64_t first_bar = 1;
  for (size_t i = 0; i < meters_.size() && meters_[i].step < until; ++i) {
    const Meter m = meters_[i];
    if (i > 0) first_bar = next_bar(i - 1, first_bar);
    uint64_t end = i + 1 < meters_.size() ? meters_[i + 1].step : until;
    double bar_steps =
        std::ldexp(static_cast<double>(whole_) * m.num, -static_cast<int>(m.den_pow));
    // Counted in doubles: with bars much shorter than `min_steps` the bar
    // numbers grow faster than the lines drawn, which stay few.
    double every = std::max(1.0, std::ceil(min_steps / bar_steps));
    for (double k = 0; k < max_bar_index; k += every) {
      double at = static_cast<double>(m.step) + bar_steps * k;
      if (at >= static_cast<double>(end)) break;
      if (out.size() >= crowded && at - out.back().step < min_steps) continue;
      out.push_back({at, first_bar + static_cast<uint64_t>(k)});
    }
  }
  return out;
}

}  // namespace kantel::dump
