#include "driver/compile_run.h"

#include <new>
#include <utility>

#include "base/run_messages.h"
#include "compiler/positions.h"
#include "driver/compile_all.h"
#include "driver/overlay_store.h"
#include "driver/source_file.h"
#include "provenance/event_places.h"
#include "provenance/map_file.h"

namespace kantel {

namespace {

// The options as the run's flags.
Options run_options(const CompileOptions& o) {
  Options r;
  r.opt_format1 = !o.format0;
  r.opt_transpose = o.transpose;
  r.opt_swap_octave = o.swap_octave;
  r.opt_swap_velocity = o.swap_velocity;
  r.opt_kanji = o.shift_jis;
  r.opt_warn_only = o.warn_only;
  r.opt_classic = o.classic;
  r.opt_lint = o.lint;
  r.include_dirs = o.include_dirs;
  r.seed = o.seed;
  return r;
}

// The output, before anything is compiled: never the source, and ready to be
// written. Without a name it is only the run's own, in memory.
void open_output(Compilation& ctx, const std::string& name) {
  ctx.streams.output_name = name;
  if (!name.empty() && ctx.run.files->was_read(name)) {
    ctx.streams.source.reset();
    run_error(ctx.run, Code::output_is_source,
              "ERROR! Output file " + name + " is the source file\n");
  }
  ctx.streams.output = mf_open(*ctx.run.files, name, "wb");
  if (!ctx.streams.output) {
    ctx.streams.source.reset();
    run_error(ctx.run, Code::output_not_opened, "ERROR! Unable to open " + name + "\n");
  }
}

// The map is made ready with the output, so that a name that cannot be
// written stops the run before anything is compiled.
void open_map(Compilation& ctx, const std::string& name) {
  keep_positions(ctx.run, ctx.compiler.reader, ctx.run.source_name);
  if (ctx.run.files->was_read(name)) {
    ctx.run.msg_buf += "ERROR! Map file " + name + " is the source file\n";
    fatal(ctx.run);
  }
  // A map that lands in the MIDI file (a link to it, or its own name) would
  // replace it with JSON.
  if (ctx.run.files->same_output(name, ctx.streams.output_name)) {
    ctx.run.msg_buf += "ERROR! Map file " + name + " is the output file\n";
    fatal(ctx.run);
  }
  ctx.compiler.prov.map_fp = mf_open(*ctx.run.files, name, "wb");
  if (!ctx.compiler.prov.map_fp) {
    ctx.run.msg_buf += "ERROR! Unable to open " + name + "\n";
    fatal(ctx.run);
  }
}

// After the output: the map, made from the file before it was written, is
// committed only once the file is.
void write_map(Compilation& ctx, const std::string& name) {
  const bool ok = ctx.compiler.prov.map_tail
                      ? mf_append_close(ctx.compiler.prov.map_fp, *ctx.compiler.prov.map_tail)
                      : mf_close(ctx.compiler.prov.map_fp);
  mf_free(ctx.compiler.prov.map_tail);
  if (!ok) {
    ctx.run.msg_buf += "ERROR! Unable to write " + name + "\n";
    fatal(ctx.run);
  }
}

void run(Compilation& ctx, const std::string& main_name, const CompileOptions& options,
         const Outputs& outputs) {
  ctx.settings.opt = run_options(options);
  ctx.run.message_format = options.message_format;
  ctx.run.source_name = open_source(ctx.run, ctx.streams, main_name);
  ctx.run.files_read.push_back(ctx.run.source_name);
  if (options.positions) {
    keep_positions(ctx.run, ctx.compiler.reader, ctx.run.source_name);
    ctx.compiler.prov.list_events = true;
  }
  open_output(ctx, outputs.output_name);
  if (outputs.map_sink) open_map(ctx, outputs.map_name);
  compile_all(ctx);
  if (outputs.map_sink) write_map(ctx, outputs.map_name);
  flush_msg(ctx.run);
  ctx.text.bytes.buf = DataBlock();
}

std::string track_name(const TrackLine& t) {
  std::string name = t.digit == 0 ? "" : std::to_string(t.digit);
  return name + static_cast<char>('A' + t.letter);
}

// The run's records as the library hands them on.
void collect(const Compilation& ctx, CompileResult& r) {
  for (const Report& rep : ctx.run.reports)
    r.diagnostics.push_back({rep.warning ? Severity::warning : Severity::error, rep.code,
                             rep.message, rep.file, rep.line, rep.column});
  for (const TrackLine& t : ctx.compiler.track_lines)
    r.tracks.push_back({track_name(t), t.steps, t.title});
  r.files = ctx.run.files_read;
}

SourcePosition api_position(const Compilation& ctx, const SourcePos& p) {
  if (!p.known()) return {};
  return {ctx.run.source_map->read_index[static_cast<size_t>(p.file)], p.line, p.column};
}

// The status byte and the key of the event at `e.offset`; `running` is the
// track's last channel status, which an event without its own status byte
// repeats.
void read_kind(const std::vector<uint8_t>& midi, EventSource& e, uint8_t& running) {
  if (e.offset >= midi.size()) return;
  uint32_t data = e.offset;
  if (midi[data] & 0x80) {
    e.status_byte = midi[data++];
    if (e.status_byte < 0xF0) running = e.status_byte;
  } else {
    e.status_byte = running;
  }
  const uint8_t kind = e.status_byte & 0xF0;
  if ((kind == 0x80 || kind == 0x90) && data < midi.size()) e.key = midi[data];
}

// Every event of the file written, with its place; nothing after a failure.
void collect_events(const Compilation& ctx, CompileResult& r) {
  if (!ctx.run.source_map || r.status != Status::ok) return;
  PlaceCache place(*ctx.run.source_map, ctx.compiler.prov.org);
  r.events.reserve(ctx.compiler.prov.org.placed.size());
  uint8_t running = 0;
  for (const EventPlace& e : ctx.compiler.prov.org.placed) {
    const SourceRef& ref = place(e.origin);
    if (!r.events.empty() && r.events.back().track != e.track) running = 0;
    EventSource& out = r.events.emplace_back();
    out.track = e.track;
    out.step = e.step;
    out.offset = e.offset;
    out.pos = api_position(ctx, ref.pos);
    out.call = api_position(ctx, ref.call);
    read_kind(r.midi, out, running);
  }
}

}  // namespace

CompileResult compile_run(const std::string& main_name, const std::vector<SourceFile>& files,
                          const CompileOptions& options, const Outputs& outputs,
                          FileStore* fallback, const Tuning& tuning) {
  CompileResult r;
  OverlayStore store(
      files, fallback,
      {{outputs.output_name, outputs.midi_sink}, {outputs.map_name, outputs.map_sink}});
  Compilation ctx(outputs.console_sink ? ConsoleOut(outputs.console_sink) : ConsoleOut(&r.console),
                  store);
  ctx.run.errors = outputs.errors_sink ? ConsoleOut(outputs.errors_sink) : ConsoleOut(&r.errors);
  ctx.run.limits = tuning.limits;
  ctx.compiler.shortcuts = tuning.shortcuts;
  ctx.compiler.reader.state.use_line_index = tuning.line_index;
  ctx.compiler.prov.map_worker_from = tuning.map_worker_from;
  try {
    run(ctx, main_name, options, outputs);
    r.status = Status::ok;
    r.midi = std::move(store.written);
  } catch (Fatal& e) {
    end_console_line(ctx.run, e.text);
    ctx.run.console << ctx.run.msg_buf << e.text;
  } catch (const std::bad_alloc&) {
    std::string text;
    text.swap(ctx.run.msg_buf);
    add_run_message(ctx.run, Code::insufficient_memory, "ERROR! Insufficient memory\n");
    end_console_line(ctx.run, text);
    ctx.run.console << text << ctx.run.msg_buf;
  }
  ctx.run.console.flush();
  if (tuning.counts) *tuning.counts = ctx.compiler.shortcut_counts;
  collect(ctx, r);
  if (options.positions) collect_events(ctx, r);
  return r;
}

CompileResult compile(const std::string& main_name, const std::vector<SourceFile>& files,
                      const CompileOptions& options, const Outputs& outputs) {
  DiskStore disk;
  return compile_run(main_name, files, options, outputs, options.read_disk ? &disk : nullptr,
                     Tuning{});
}

CompileResult compile(const std::string& main_name, const std::vector<SourceFile>& files,
                      const CompileOptions& options) {
  return compile(main_name, files, options, Outputs{});
}

}  // namespace kantel
