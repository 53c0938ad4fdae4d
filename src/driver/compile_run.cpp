#include "driver/compile_run.h"

#include <new>
#include <utility>

#include "base/run_messages.h"
#include "compiler/event_places.h"
#include "compiler/positions.h"
#include "driver/command_line.h"
#include "driver/compile_all.h"
#include "driver/overlay_store.h"
#include "driver/source_file.h"

namespace kantel {

namespace {

// The name the compiled file is written under in the run's own store: no
// file of the caller's can have it, so none is ever taken for the output.
constexpr char kOutputName[] = "";

bool is_switch_group(const std::string& arg) {
  return arg.size() >= 2 && arg[0] == '-';
}

bool is_long_option(const std::string& arg) {
  return arg.size() > 2 && arg[0] == '-' && arg[1] == '-';
}

// The switches in order; anything that is not a switch group ends the run
// with the usage text, as on the command line.
void parse_switch_list(Context& ctx, const std::vector<std::string>& switches) {
  size_t i = 0;
  while (i < switches.size()) {
    const std::string& group = switches[i++];
    if (is_long_option(group)) {
      parse_long_option(ctx, group, switches, i);
      continue;
    }
    if (!is_switch_group(group)) {
      report(ctx, false, "unexpected_argument", "unexpected argument '" + group + "'");
      usage(ctx);
    }
    parse_switches(ctx, group.substr(1), switches, i);
  }
}

// The run's own output, in its store's memory.
void open_output(Context& ctx) {
  ctx.out_name = kOutputName;
  ctx.out_fp = mf_open(*ctx.files, ctx.out_name, "wb");
}

void run(Context& ctx, const std::string& main_name, const CompileOptions& options) {
  parse_switch_list(ctx, options.switches);
  ctx.opt.include_dirs.insert(ctx.opt.include_dirs.end(), options.include_dirs.begin(),
                              options.include_dirs.end());
  if (options.seed) ctx.opt.seed = options.seed;
  if (main_name.empty()) {
    report(ctx, false, "source_missing", "no source file named");
    usage(ctx);
  }
  ctx.source_name = open_source(ctx, main_name);
  ctx.files_read.push_back(ctx.source_name);
  if (options.positions) keep_positions(ctx, ctx.source_name);
  open_output(ctx);
  compile_all(ctx);
  flush_msg(ctx);
  ctx.fp1.reset();
}

std::string track_name(const TrackLine& t) {
  std::string name = t.digit == 0 ? "" : std::to_string(t.digit);
  return name + static_cast<char>('A' + t.letter);
}

// The run's records as the library hands them on.
void collect(const Context& ctx, CompileResult& r) {
  for (const Report& rep : ctx.reports)
    r.diagnostics.push_back({rep.warning ? Severity::warning : Severity::error, rep.code,
                             rep.message, rep.file, rep.line, rep.column});
  for (const TrackLine& t : ctx.track_lines)
    r.tracks.push_back({track_name(t), t.steps, t.title});
  r.files = ctx.files_read;
}

SourcePosition api_position(const Context& ctx, const SourcePos& p) {
  if (!p.known()) return {};
  return {ctx.source_map->read_index[static_cast<size_t>(p.file)], p.line, p.column};
}

// Every event of the file written, with its place; nothing after a failure.
void collect_events(const Context& ctx, CompileResult& r) {
  if (!ctx.source_map || r.midi.empty()) return;
  PlaceCache place(ctx);
  r.events.reserve(ctx.org.placed.size());
  for (const EventPlace& e : ctx.org.placed) {
    const SourceRef& ref = place(e.origin);
    r.events.push_back(
        {e.track, e.step, e.offset, api_position(ctx, ref.pos), api_position(ctx, ref.call)});
  }
}

}  // namespace

CompileResult compile_run(const std::string& main_name, const std::vector<SourceFile>& files,
                          const CompileOptions& options, FileStore* fallback,
                          const Tuning& tuning) {
  CompileResult r;
  OverlayStore store(files, fallback);
  Context ctx(ConsoleOut(&r.console), store);
  ctx.errors = ConsoleOut(&r.errors);
  ctx.limits = tuning.limits;
  ctx.shortcuts = tuning.shortcuts;
  try {
    run(ctx, main_name, options);
    r.status = 0;
    auto out = store.written.find(kOutputName);
    if (out != store.written.end()) r.midi = std::move(out->second);
  } catch (Fatal& e) {
    run_exit_chain(ctx, e.stage);
    end_console_line(ctx, e.text);
    ctx.console << ctx.msg_buf << e.text;
  } catch (const std::bad_alloc&) {
    run_exit_chain(ctx, Stage::run);
    report(ctx, false, "insufficient_memory", "Insufficient memory");
    ctx.console << ctx.msg_buf << "ERROR! Insufficient memory\n";
  }
  if (tuning.counts) *tuning.counts = ctx.shortcut_counts;
  collect(ctx, r);
  if (options.positions) collect_events(ctx, r);
  return r;
}

CompileResult compile(const std::string& main_name, const std::vector<SourceFile>& files,
                      const CompileOptions& options) {
  DiskStore disk;
  return compile_run(main_name, files, options, options.read_disk ? &disk : nullptr, Tuning{});
}

}  // namespace kantel
