#include "driver/compile_run.h"

#include <new>
#include <utility>

#include "base/run_messages.h"
#include "compiler/event_places.h"
#include "compiler/positions.h"
#include "driver/command_line.h"
#include "driver/compile_all.h"
#include "driver/map_file.h"
#include "driver/overlay_store.h"
#include "driver/source_file.h"

namespace kantel {

namespace {

[[noreturn]] void usage(Context& ctx) {
  ctx.msg_buf += kUsage;
  fatal(ctx, Stage::exit);
}

// The switches in order, through the program's own parser; anything that is
// not a switch ends the run with the usage text, as on the command line.
void apply_switches(Context& ctx, const CompileOptions& options) {
  ParsedArguments p = parse_arguments(options.switches, 0, false);
  ctx.opt = std::move(p.opt);
  // A note is printed at once; the refusal's text comes before the usage.
  for (const ArgumentMessage& m : p.messages) {
    if (!report(ctx, m.warning, m.code, m.message)) continue;
    if (m.warning)
      ctx.console << m.console_text;
    else
      ctx.msg_buf += m.console_text;
  }
  if (p.refused) usage(ctx);
}

// The output, before anything is compiled: never the source, and ready to be
// written. Without a name it is only the run's own, in memory.
void open_output(Context& ctx, const std::string& name) {
  ctx.out_name = name;
  if (!name.empty() && ctx.files->was_read(name)) {
    ctx.in_fp.reset();
    run_error(ctx, "output_is_source", "ERROR! Output file " + name + " is the source file\n",
              Stage::exit);
  }
  ctx.out_fp = mf_open(*ctx.files, name, "wb");
  if (!ctx.out_fp) {
    ctx.in_fp.reset();
    run_error(ctx, "output_not_opened", "ERROR! Unable to open " + name + "\n", Stage::exit);
  }
}

// The map is made ready with the output, so that a name that cannot be
// written stops the run before anything is compiled.
void open_map(Context& ctx, const std::string& name) {
  keep_positions(ctx, ctx.source_name);
  if (ctx.files->was_read(name)) {
    ctx.msg_buf += "ERROR! Map file " + name + " is the source file\n";
    fatal(ctx, Stage::output);
  }
  ctx.map_fp = mf_open(*ctx.files, name, "wb");
  if (!ctx.map_fp) {
    ctx.msg_buf += "ERROR! Unable to open " + name + "\n";
    fatal(ctx, Stage::output);
  }
}

// After the output: the map, made from the file before it was written, is
// committed only once the file is.
void write_map(Context& ctx, const std::string& name) {
  const bool ok = ctx.map_tail ? mf_append_close(ctx.map_fp, *ctx.map_tail) : mf_close(ctx.map_fp);
  mf_free(ctx.map_tail);
  if (!ok) {
    ctx.msg_buf += "ERROR! Unable to write " + name + "\n";
    fatal(ctx, Stage::exit);
  }
}

void run(Context& ctx, const std::string& main_name, const CompileOptions& options) {
  apply_switches(ctx, options);
  ctx.opt.include_dirs.insert(ctx.opt.include_dirs.end(), options.include_dirs.begin(),
                              options.include_dirs.end());
  if (options.seed) ctx.opt.seed = options.seed;
  ctx.source_name = open_source(ctx, main_name);
  ctx.files_read.push_back(ctx.source_name);
  if (options.positions) {
    keep_positions(ctx, ctx.source_name);
    ctx.list_events = true;
  }
  open_output(ctx, options.output_name);
  if (options.map_sink) open_map(ctx, options.map_name);
  compile_all(ctx);
  if (options.map_sink) write_map(ctx, options.map_name);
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
  if (!ctx.source_map || r.status != 0) return;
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
  OverlayStore store(
      files, fallback,
      {{options.output_name, options.midi_sink}, {options.map_name, options.map_sink}});
  Context ctx(options.console_sink ? ConsoleOut(options.console_sink) : ConsoleOut(&r.console),
              store);
  ctx.errors = options.errors_sink ? ConsoleOut(options.errors_sink) : ConsoleOut(&r.errors);
  ctx.limits = tuning.limits;
  ctx.shortcuts = tuning.shortcuts;
  ctx.map_worker_from = tuning.map_worker_from;
  try {
    run(ctx, main_name, options);
    r.status = 0;
    r.midi = std::move(store.written);
  } catch (Fatal& e) {
    run_exit_chain(ctx, e.stage);
    end_console_line(ctx, e.text);
    ctx.console << ctx.msg_buf << e.text;
  } catch (const std::bad_alloc&) {
    run_exit_chain(ctx, Stage::run);
    std::string text;
    text.swap(ctx.msg_buf);
    add_run_message(ctx, "insufficient_memory", "ERROR! Insufficient memory\n");
    end_console_line(ctx, text);
    ctx.console << text << ctx.msg_buf;
  }
  ctx.console.flush();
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
