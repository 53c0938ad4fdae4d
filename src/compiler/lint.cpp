#include "compiler/lint.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <set>
#include <string_view>

#include "base/diag_codes.h"
#include "compiler/diagnostics.h"
#include "compiler/note_key.h"
#include "compiler/track_compiler.h"
#include "midi/conductor.h"

namespace kantel {

namespace {

struct LintText {
  LintCode code;
  const char* format;  // each "{}" takes the next value
};

constexpr LintText kLintTexts[] = {
    {lint_key_clamped, "key {} is out of range 0..127; written as {}"},
    {lint_channel_wrapped, "channel 'C{}' is out of range 1..16; counted round to channel {}"},
    {lint_meter_not_written, "time signature 'BT{},{}' is written as {}/{}"},
    {lint_level_clamped, "level {} is out of range 0..127; written as {}"},
    {lint_bar_off_beat, "bar line '|' at step {} is {} steps into a bar of {}/{}"},
    {lint_track_ends_early, "track {} ends at step {}, {} steps before track {} (step {})"},
    {lint_program_differs,
     "track {} sets program {} on channel {}, where track {} sets program {}"},
    {lint_value_clamped, "'{}' value {} is out of range {}..{}; written as {}"},
    {lint_number_wrapped, "number {} is out of range -32768..32767; read as {}"},
    {lint_length_no_steps, "length {} is shorter than a step; written as 0 steps"},
    {lint_tempo_below_one, "tempo {} is below 1{}; written as 1"},
    {lint_bars_not_checked,
     "bar line '|' at step {} and those after it are not checked (over {} bar lines)"},
};

const LintText& lint_entry(int code) {
  return *std::find_if(std::begin(kLintTexts), std::end(kLintTexts),
                       [code](const LintText& t) { return t.code == code; });
}

std::string lint_text(int code, std::initializer_list<std::string> values) {
  const LintText* entry = &lint_entry(code);
  std::string text;
  const auto* value = values.begin();
  for (std::string_view f = entry->format; !f.empty();) {
    const size_t hole = f.find("{}");
    text += f.substr(0, hole);
    if (hole == std::string_view::npos) break;
    text += value != values.end() ? *value++ : std::string();
    f.remove_prefix(hole + 2);
  }
  return text;
}

std::string num(int64_t n) {
  return std::to_string(n);
}

// Once per code and spot: a loop's later passes over the same text add
// nothing to what its first pass said.
void warn(Linter& lint, int code, const SourceSpot& at,
          std::initializer_list<std::string> values) {
  // Past the limit nothing is shown, and nothing need be remembered.
  if (lint.messages.warnings >= lint.messages.run.limits.warnings) return;
  if (!lint.state.given.emplace(code, at.file, at.line, at.column).second) return;
  lint_warning(lint.messages, code_of(static_cast<LintCode>(code)), lint_text(code, values), at);
}

// The meter as the file holds it: the numerator byte and the power of two
// that the denominator is written as.
struct Meter {
  int32_t numerator;
  int32_t denominator;
};

Meter written_meter(int16_t packed) {
  return {static_cast<int16_t>(packed / 100) & 0xFF,
          1 << (log2_floor(static_cast<int16_t>(packed % 100)) & 0x1F)};
}

int32_t bar_file(LintState& gathered, const std::string* name) {
  if (name == nullptr) return 0;
  auto [it, added] =
      gathered.bar_file_index.try_emplace(*name, static_cast<int32_t>(gathered.bar_files.size()));
  if (added) gathered.bar_files.push_back(*name);
  return it->second;
}

// The bar lines passed since the last command, at the current step. One
// passed again at the step it was kept at would be checked alike: time only
// moves on in a track, so those kept at the current step are all to compare.
void take_bars(Linter& lint) {
  LintState& gathered = lint.state;
  const int32_t step = lint.writer.cur_step;
  if (gathered.bars_step != step) {
    gathered.bars_step = step;
    gathered.bars_at_step.clear();
  }
  const size_t keep = lint.messages.run.limits.lint_bars;
  for (const BarRead& b : gathered.bars_read) {
    if (!gathered.bars_at_step.insert(b).second) continue;
    const BarPlace at = bar_place(lint.messages, b);
    const LintBar bar{step, bar_file(gathered, at.file), at.line, at.column};
    if (gathered.bars.size() < keep) {
      gathered.bars.push_back(bar);
    } else if (!gathered.bars_full) {
      gathered.bars_full = true;
      warn(lint, lint_bars_not_checked, {gathered.bar_files[bar.file], bar.line, bar.column},
           {num(bar.step), num(static_cast<int64_t>(keep))});
    }
  }
  gathered.bars_read.clear();
  lint.reader.state.bars_seen.clear();
}

// Bar lines against the meter in force at their step: the last time
// signature at or before it (4/4 before the first), whose bars count from
// where it starts.
void check_bars(Linter& lint) {
  LintState& gathered = lint.state;
  std::stable_sort(gathered.meters.begin(), gathered.meters.end(),
                   [](const LintMeter& a, const LintMeter& b) { return a.step < b.step; });
  const int64_t whole = 4 * int64_t{lint.dir.timebase};
  for (const LintBar& bar : gathered.bars) {
    const auto after =
        std::upper_bound(gathered.meters.begin(), gathered.meters.end(), bar.step,
                         [](int32_t step, const LintMeter& m) { return step < m.step; });
    const LintMeter in_force = after == gathered.meters.begin() ? LintMeter{0, 404} : after[-1];
    const Meter m = written_meter(in_force.packed);
    if (m.numerator == 0 || bar.step < in_force.step) continue;
    // In steps times the denominator, so that bars of fractional steps count.
    const int64_t bar_length = whole * m.numerator;
    const int64_t into = (int64_t{bar.step} - in_force.step) * m.denominator % bar_length;
    if (into == 0) continue;
    warn(lint, lint_bar_off_beat, {gathered.bar_files[bar.file], bar.line, bar.column},
         {num(bar.step), num(into / m.denominator), num(m.numerator), num(m.denominator)});
  }
}

// Tracks that end before the longest one; tracks of no steps (tempo,
// meter or setup only) are left out.
void check_track_ends(Linter& lint) {
  const std::vector<LintTrack>& tracks = lint.state.tracks;
  const auto longest =
      std::max_element(tracks.begin(), tracks.end(),
                       [](const LintTrack& a, const LintTrack& b) { return a.step < b.step; });
  if (longest == tracks.end()) return;
  for (const LintTrack& t : tracks) {
    if (t.step == 0 || t.step == longest->step) continue;
    warn(lint, lint_track_ends_early, t.at,
         {t.name, num(t.step), num(longest->step - t.step), longest->name, num(longest->step)});
  }
}

// The first track to set a program on a channel owns it; a later track that
// sets on that channel a program the owner never sets is warned about once
// per channel, at its first such "@".
void check_programs(Linter& lint) {
  const LintState& gathered = lint.state;
  std::map<int16_t, const LintProgram*> owner;               // by channel
  std::set<std::pair<int16_t, int16_t>> owner_sets, warned;  // (channel, program), (track, channel)
  for (const LintProgram& p : gathered.programs) {
    auto [it, first] = owner.emplace(p.channel, &p);
    if (first || it->second->track == p.track) owner_sets.emplace(p.channel, p.program);
  }
  for (const LintProgram& p : gathered.programs) {
    const LintProgram& o = *owner.at(p.channel);
    if (o.track == p.track || owner_sets.count({p.channel, p.program})) continue;
    if (!warned.emplace(p.track, p.channel).second) continue;
    warn(lint, lint_program_differs, p.at,
         {gathered.names[p.track], num(p.program), num(p.channel + 1), gathered.names[o.track],
          num(o.program)});
  }
}

// The tempo each signed (or wrapped) "t" comes to, as the conductor track
// resolves it: in step order across the tracks, from 0 before the first.
// The list is sorted here in the order it is written in; that order is
// total, so the sort it is given then finds it as it would have left it.
void check_tempos(Linter& lint) {
  const std::vector<LintTempo>& tempos = lint.state.tempos;
  if (tempos.empty()) return;
  std::vector<ConductorEvent>& list = lint.conductor.cond_list;
  std::sort(list.begin(), list.end(), cond_before);
  TempoState tempo;
  for (const ConductorEvent& e : list) {
    if (e.kind == cond_time_signature) continue;
    const int16_t from = tempo.base;
    // A "t)" with nothing saved ends the run when the list is written.
    if (!apply_tempo(tempo, e)) return;
    if (e.kind < 0 || tempo.base > 0) continue;
    const auto t = std::lower_bound(tempos.begin(), tempos.end(), e.seq,
                                    [](const LintTempo& l, int32_t seq) { return l.seq < seq; });
    if (t == tempos.end() || t->seq != e.seq) continue;
    const bool added = (e.kind & cond_bit_relative) && e.value != 0;
    const std::string how = added ? " (" + num(e.value) + " added to " + num(from) + ")" : "";
    warn(lint, lint_tempo_below_one, t->at, {num(tempo.base), how});
  }
}

}  // namespace

void start_lint(TrackCompiler& ctx) {
  ctx.lint = std::make_unique<Linter>(ctx.messages, ctx.reader, ctx.writer, ctx.track_state, ctx.opt,
                                      ctx.dir, ctx.ntracks, ctx.conductor);
  LintState& gathered = ctx.lint->state;
  gathered.names.assign(1, "");
  gathered.bar_files.assign(1, "");
  ctx.reader.state.bars_read = &gathered.bars_read;
  ctx.messages.all_columns = true;
  // The checks of keys and bar lines sit on the general note path, which
  // writes the same bytes.
  ctx.shortcuts = false;
}

void lint_key(Linter& lint, int32_t key) {
  if (key >= 0 && key <= 127) return;
  const std::pair<int32_t, int16_t> setting{key_base(lint.track, lint.opt), lint.track.fixed_key};
  if (lint.state.key_warned == setting) return;
  lint.state.key_warned = setting;
  warn(lint, lint_key_clamped, command_spot(lint.messages),
       {num(key), num(std::clamp(key, 0, 127))});
}

void lint_channel(Linter& lint, int16_t n) {
  if (n >= 1 && n <= 16) return;
  warn(lint, lint_channel_wrapped, command_spot(lint.messages),
       {num(n), num(lint.writer.channel + 1)});
}

void lint_meter(Linter& lint, int16_t numerator, int16_t denominator) {
  const auto packed = static_cast<int16_t>(numerator * 100 + denominator);
  lint.state.meters.push_back({lint.writer.cur_step, packed});
  const Meter m = written_meter(packed);
  if (m.numerator == numerator && m.denominator == denominator) return;
  warn(lint, lint_meter_not_written, command_spot(lint.messages),
       {num(numerator), num(denominator), num(m.numerator), num(m.denominator)});
}

void lint_level(Linter& lint, int16_t value) {
  if (value >= 0 && value <= 127) return;
  warn(lint, lint_level_clamped, command_spot(lint.messages),
       {num(value), num(std::clamp<int>(value, 0, 127))});
}

void lint_value(Linter& lint, const char* command, int32_t value, int32_t low, int32_t high,
                int32_t written) {
  if (value >= low && value <= high) return;
  warn(lint, lint_value_clamped, command_spot(lint.messages),
       {command, num(value), num(low), num(high), num(written)});
}

void lint_number(Linter& lint, const std::string& written, int16_t value) {
  warn(lint, lint_number_wrapped, command_spot(lint.messages), {written, num(value)});
}

void lint_no_steps(Linter& lint, const std::string& written) {
  warn(lint, lint_length_no_steps, command_spot(lint.messages), {written});
}

void lint_tempo(Linter& lint, int16_t kind, int16_t value) {
  if (!(kind & cond_bit_relative) && value > 0) return;
  lint.state.tempos.push_back(
      {static_cast<int32_t>(lint.conductor.cond_list.size()), command_spot(lint.messages)});
}

void lint_program(Linter& lint) {
  lint.state.programs.push_back(
      {lint.ntracks, lint.writer.channel, lint.track.program, command_spot(lint.messages)});
}

void lint_command(Linter& lint) {
  if (!lint.state.bars_read.empty()) take_bars(lint);
}

void lint_track_end(Linter& lint) {
  take_bars(lint);
  LintState& gathered = lint.state;
  // The next pass numbers its files anew.
  gathered.bars_at_step.clear();
  gathered.bars_step = -1;
  gathered.key_warned.reset();
  gathered.tracks.push_back(
      {track_name(lint.reader), lint.writer.cur_step, command_spot(lint.messages)});
  gathered.names.resize(lint.ntracks + 1);
  gathered.names[lint.ntracks] = track_name(lint.reader);
}

void lint_run_end(Linter& lint) {
  check_bars(lint);
  check_track_ends(lint);
  check_programs(lint);
  check_tempos(lint);
}

}  // namespace kantel
