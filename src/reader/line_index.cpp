#include "reader/line_index.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "base/byte_class.h"
#include "reader/track_reader.h"

namespace kantel {

namespace {

constexpr int kEveryList = 26;  // the cursor of LineIndex::every
constexpr uint32_t kAllLetters = (1u << 26) - 1;
// The lists hold at most one entry for every two bytes of the text and this many
// more: beyond that (short lines, each naming many letters) the passes read
// every line instead, so the index never takes more than a few times the text.
constexpr size_t kEntriesAlways = 4096;

bool is_name_letter(int c) {
  return is_upper(c) || c == '?';
}

// What the names at the start of a line tell the passes.
struct LineNames {
  uint32_t letters = 0;     // letters named, with any digit
  uint32_t masters = 0;     // letters whose Master Part is named ("?" names all)
  bool every = false;       // every pass reads the line
  bool names_only = false;  // the names run into the line feed: a pass for
                            // which the line is another track's takes that
                            // line feed as the start of an empty line
};

// The names of the non-empty line at p, read as the line selection reads
// them for a pass the line does not name: it stops where that reading would
// stop, so the marks are those of the names before any illegal one.
LineNames read_names(const uint8_t* b, size_t n, size_t p) {
  LineNames ln;
  const int first = b[p];
  // A marker and an "=" line belong to every pass; a definition to none.
  if (first == '#' || first == '=') ln.every = true;
  if (first == '#' || first == '=' || first == '$') return ln;
  auto byte_at = [&](size_t i) { return i < n ? int{b[i]} : -1; };
  for (bool name_seen = false;; name_seen = true) {
    int c = byte_at(p++);
    int digit = 0;
    if (is_digit(c)) {
      digit = c - '0';
      c = byte_at(p++);
      if (!is_name_letter(c)) {
        ln.every = true;  // illegal: the first pass to read the line stops there
        return ln;
      }
    } else if (!is_name_letter(c)) {
      if (!name_seen) ln.every = true;  // a line without a name is illegal too
      ln.names_only = c == '\n';
      return ln;
    }
    if (c == '?') {
      ln.every = true;
      if (digit == 0) ln.masters = kAllLetters;
      continue;
    }
    const uint32_t bit = 1u << (c - 'A');
    ln.letters |= bit;
    if (digit == 0) ln.masters |= bit;
  }
}

// The line feeds from q on (q is one): counts their lines and records a long
// run with what a pass that reads none of the lines around it passes at once.
// `taken_as_empty`: that pass takes the first line feed as an empty line.
size_t pass_line_feeds(ReaderState& state, const uint8_t* b, size_t n, size_t q, bool taken_as_empty,
                       int32_t& line) {
  size_t end = q;
  while (end < n && b[end] == '\n')
    ++end;
  line += static_cast<int32_t>(end - q);
  if (end - q >= kLongEmptyRun) {
    state.empty_runs.push_back({q, end});
    const size_t at_once = end - q - (taken_as_empty ? 1 : 2);
    state.line_index.run_passed.push_back(state.line_index.run_passed.back() + at_once);
  }
  return end;
}

// Adds the line at `entry` to the lists it belongs to; false when the lists
// have grown past `cap` entries.
bool add_line(LineIndex& ix, const LineNames& ln, IndexedLine entry, size_t& entries, size_t cap) {
  if (ln.every) {
    ix.every.push_back(entry);
    return ++entries <= cap;
  }
  for (uint32_t rest = ln.letters; rest != 0; rest &= rest - 1) {
    ix.by_letter[static_cast<size_t>(std::countr_zero(rest))].push_back(entry);
    ++entries;
  }
  return entries <= cap;
}

void drop_lists(LineIndex& ix) {
  for (auto& list : ix.by_letter)
    std::vector<IndexedLine>().swap(list);
  std::vector<IndexedLine>().swap(ix.every);
}

void mark_masters(TrackReader& ctx, uint32_t masters) {
  for (uint32_t rest = masters; rest != 0; rest &= rest - 1)
    ctx.track_used[0][static_cast<size_t>(std::countr_zero(rest))] = 1;
}

// The first line of `list` at or after `from`. A pass mostly goes on from the
// line the last search found to the next one, so that is tried first.
const IndexedLine* first_from(const std::vector<IndexedLine>& list, uint32_t& cursor, size_t from) {
  size_t i = cursor;
  const size_t n = list.size();
  if (i < n && list[i].at < from) ++i;
  const bool holds = i <= n && (i == n || list[i].at >= from) && (i == 0 || list[i - 1].at < from);
  if (!holds) {
    i = static_cast<size_t>(
        std::lower_bound(list.begin(), list.end(), from,
                         [](const IndexedLine& l, size_t pos) { return l.at < pos; }) -
        list.begin());
  }
  cursor = static_cast<uint32_t>(i);
  return i < n ? &list[i] : nullptr;
}

// The line feeds of long empty runs that reading the lines from `from` to
// `to` one by one passes at once; false when `from` stands inside such a run.
bool passed_between(const ReaderState& state, size_t from, size_t to, uint64_t& passed) {
  const std::vector<EmptyRun>& runs = state.empty_runs;
  const std::vector<uint64_t>& sums = state.line_index.run_passed;
  passed = 0;
  if (runs.empty()) return true;
  auto starts_before = [](const EmptyRun& r, size_t pos) { return r.start < pos; };
  const auto lo =
      from == 0
          ? size_t{0}
          : static_cast<size_t>(
                std::lower_bound(runs.begin(), runs.end(), from - 1, starts_before) - runs.begin());
  if (lo > 0 && runs[lo - 1].end > from) return false;
  const auto hi =
      static_cast<size_t>(std::lower_bound(runs.begin() + static_cast<std::ptrdiff_t>(lo),
                                           runs.end(), to, starts_before) -
                          runs.begin());
  passed = sums[hi] - sums[lo];
  // A run whose first line feed ended the line this pass read last: its
  // first empty line is the one after that line feed, as after any line the
  // pass reads to its end.
  if (lo < hi && from > 0 && runs[lo].start == from - 1)
    passed -= (sums[lo + 1] - sums[lo]) - (runs[lo].end - runs[lo].start - 2);
  return true;
}

}  // namespace

void index_lines(TrackReader& ctx) {
  ReaderState& state = ctx.state;
  LineIndex& ix = state.line_index;
  ix = LineIndex{};
  ix.run_passed.push_back(0);
  state.empty_runs.clear();
  state.empty_runs_found = true;
  state.prescan_done = true;
  const MFile& f = ctx.text.bytes;
  const uint8_t* b = f.buf.data();
  const size_t n = f.end;
  const size_t cap = n / 2 + kEntriesAlways;
  bool keep = n <= std::numeric_limits<uint32_t>::max();
  size_t entries = 0;
  int32_t line = 1;
  size_t p = 0;
  // Empty lines that begin the text: a pass reads the first of them as one.
  if (n > 0 && b[0] == '\n') p = pass_line_feeds(state, b, n, 0, true, line);
  while (p < n) {
    const LineNames ln = read_names(b, n, p);
    mark_masters(ctx, ln.masters);
    if (keep && !add_line(ix, ln, {static_cast<uint32_t>(p), line}, entries, cap)) {
      drop_lists(ix);
      keep = false;
    }
    const void* lf = std::memchr(b + p, '\n', n - p);
    if (lf == nullptr) break;
    const auto q = static_cast<size_t>(static_cast<const uint8_t*>(lf) - b);
    if (q + 1 < n && b[q + 1] == '\n') {
      p = pass_line_feeds(state, b, n, q, ln.names_only, line);
    } else {
      p = q + 1;  // most lines: no empty line follows
      ++line;
    }
  }
  ix.end_line = line;
  ix.built = keep;
}

void pass_other_tracks(TrackReader& ctx) {
  ReaderState& state = ctx.state;
  LineIndex& ix = state.line_index;
  if (!ix.built || !state.use_line_index) return;
  MFile& f = ctx.text.bytes;
  const size_t from = f.cur;
  const auto letter = static_cast<size_t>(ctx.cur_letter);
  const IndexedLine* own = first_from(ix.by_letter[letter], ix.cursor[letter], from);
  const IndexedLine* every =
      ix.every.empty() ? nullptr : first_from(ix.every, ix.cursor[kEveryList], from);
  const IndexedLine* next = own == nullptr        ? every
                            : every == nullptr    ? own
                            : every->at < own->at ? every
                                                  : own;
  const size_t to = next != nullptr ? next->at : f.end;
  uint64_t passed = 0;
  if (to <= from || !passed_between(state, from, to, passed)) return;
  state.line_no = next != nullptr ? next->line : ix.end_line;
  state.run_bytes_passed += passed;
  f.cur = to;
}

}  // namespace kantel
