#include "driver/compile_all.h"

#include "base/run_messages.h"
#include "compiler/compile_loop.h"
#include "compiler/conductor_events.h"
#include "provenance/event_places.h"
#include "compiler/lint.h"
#include "compiler/positions.h"
#include "provenance/map_file.h"
#include "driver/map_worker_scope.h"
#include "midi/chunks.h"
#include "midi/conductor.h"
#include "midi/format0.h"
#include "preproc/preprocess.h"
#include "reader/macros.h"
#include "reader/track_lines.h"

namespace kantel {

// Run state, and room for the tables that live for the whole run, so that
// they rarely grow while tracks are compiled.
static void init_run(Compilation& ctx) {
  ctx.settings.dir.timebase = 48;
  ctx.compiler.ntracks = 0;
  ctx.compiler.reader.state.prescan_done = false;
  ctx.compiler.mute_restore = false;
  cond_init(ctx.compiler.conductor);
  begin_reader_run(ctx.compiler.reader);
  ctx.compiler.queues.tied_offs.reserve(256);
  ctx.compiler.queues.hold_table.reserve(256);
  if (ctx.compiler.reader.state.track_positions) {
    begin_origins(ctx.compiler.prov.org);
    ctx.compiler.conductor.written = &ctx.compiler.prov.org.conductor_marks;
  }
}

// Only now are all the include files known; nothing has been written yet.
static void refuse_include_as_output(Compilation& ctx) {
  if (ctx.compiler.prov.map_fp && ctx.run.files->was_read(ctx.compiler.prov.map_fp->name)) {
    ctx.streams.source.reset();
    ctx.run.msg_buf +=
        "ERROR! Map file " + ctx.compiler.prov.map_fp->name + " is an include file\n";
    fatal(ctx.run);
  }
  if (!ctx.run.files->was_read(ctx.streams.output_name)) return;
  ctx.streams.source.reset();
  run_error(ctx.run, Code::output_is_include_file,
            "ERROR! Output file " + ctx.streams.output_name + " is an include file\n");
}

// The source and its include files become the intermediate text, which the
// track passes then read from its start.
static void preprocess_source(Compilation& ctx) {
  // Room for the source from the start, so that the text is not copied as it
  // grows; room that is never written costs no memory.
  ctx.text.bytes.buf.resize(mf_size(*ctx.streams.source) + 4096);
  // About two runs of text a line, a line of some 40 bytes: the table seldom grows.
  if (ctx.run.source_map)
    ctx.run.source_map->segments.reserve(mf_size(*ctx.streams.source) / 16 + 64);
  try {
    preprocess(ctx.run, ctx.settings, nullptr, *ctx.streams.source, ctx.text);
  } catch (Fatal&) {
    ctx.streams.source.reset();
    throw;
  }
  refuse_include_as_output(ctx);
  // The compiled tracks are usually a few times the size of the text. The
  // source's block, done with, starts their block: its memory is in use
  // already.
  ctx.streams.tracks =
      mf_open_mem(8 * mf_size(ctx.text.bytes) + 65536, std::move(ctx.streams.source->buf));
  ctx.streams.source.reset();
  mf_seek(ctx.text.bytes, 0, 0);
  ctx.compiler.writer.fp = ctx.streams.tracks.get();
  // A mark for about every command that writes: room that is never written
  // costs no memory, and the marks are not copied as they grow.
  if (ctx.compiler.reader.state.track_positions)
    ctx.compiler.prov.org.track_marks.reserve(mf_size(ctx.text.bytes) + 1024);
}

static void end_compiled_track(Compilation& ctx, MapWorkerScope& map) {
  if (ctx.compiler.reader.state.track_positions) {
    set_origin(ctx.compiler, kOriginNone);
    ctx.compiler.prov.org.track_names.push_back(track_name(ctx.compiler.reader));
  }
  end_track(*ctx.streams.tracks, ctx.compiler.trk_len_pos);
  ctx.compiler.track_start[ctx.compiler.ntracks] = ctx.compiler.trk_len_pos + 4;
  if (ctx.compiler.reader.state.track_positions)
    map.track_ends(static_cast<size_t>(mf_pos(*ctx.streams.tracks)),
                   ctx.compiler.prov.org.track_names.back());
}

static void begin_pass(Compilation& ctx, int letter, int digit) {
  begin_track_pass(ctx.compiler.reader, letter, digit);
  ctx.compiler.track_started = false;
}

// One pass for the Master Part of each letter in use, then one for
// each of its sub-parts that the Master Part's pass found.
static void compile_letters(Compilation& ctx, MapWorkerScope& map) {
  for (int letter = 0; letter < 26; ++letter) {
    if (letter > 0 && !ctx.compiler.reader.track_used[0][letter]) continue;
    begin_pass(ctx, letter, 0);
    if (compile_track(ctx.compiler) == -1) continue;
    end_compiled_track(ctx, map);
    for (int digit = 1; digit <= 9; ++digit) {
      if (!ctx.compiler.reader.track_used[digit][letter]) continue;
      begin_pass(ctx, letter, digit);
      if (compile_track(ctx.compiler) != -1) end_compiled_track(ctx, map);
    }
  }
}

// The conductor track's events, and the track count patched into the header
// now that it is known.
static void finish_conductor(Compilation& ctx) {
  write_conductor_events(ctx.compiler);
  if (ctx.compiler.reader.state.track_positions)
    ctx.compiler.prov.org.conductor_marks.mark(static_cast<uint32_t>(mf_pos(*ctx.streams.output)),
                                               kOriginNone);
  end_track(*ctx.streams.output, ctx.compiler.cond_len_pos);
  mf_setpos(*ctx.streams.output, ctx.compiler.ntracks_pos);
  ctx.compiler.ntracks++;
  // The compiled tracks have been counted as they began (at most 63), so
  // this holds only when that count failed: the file has room for 64.
  if (ctx.compiler.ntracks > 64) {
    run_error(ctx.run, Code::too_many_tracks, "ERROR! Too many tracks\n");
  }
  mf_putc(ctx.compiler.ntracks, *ctx.streams.output);
}

static std::span<const uint8_t> content(const MFile& f) {
  return {f.buf.data(), mf_size(f)};
}

// The places of the events of the file about to be written: the map's text,
// and the list the library hands on when it was asked for.
static void place_written_events(Compilation& ctx, MapWorker* map) {
  ctx.compiler.prov.org.conductor_marks.flush();
  ctx.compiler.prov.org.track_marks.flush();
  FileParts file;
  if (ctx.streams.merged) {
    file = {content(*ctx.streams.merged), {}, true};
  } else {
    file = {content(*ctx.streams.output), content(*ctx.streams.tracks), false};
  }
  if (map) {
    write_map_head({*ctx.run.source_map, ctx.compiler.prov.org}, file, *ctx.compiler.prov.map_fp);
    ctx.compiler.prov.map_tail = map->finish();
    write_str(*ctx.compiler.prov.map_tail, kMapEnd);
  } else if (ctx.compiler.prov.map_fp) {
    write_map_json({*ctx.run.source_map, ctx.compiler.prov.org}, file, *ctx.compiler.prov.map_fp);
  }
  if (ctx.compiler.prov.list_events)
    ctx.compiler.prov.org.placed = place_events(ctx.compiler.prov.org, file);
}

// The file is written only now, in one piece.
static void write_output(Compilation& ctx, MapWorker* map) {
  bool ok;
  if (ctx.settings.opt.opt_format1 == 0) {
    ctx.streams.merged = to_format0(
        {ctx.streams.output.get(), ctx.streams.tracks.get(), &ctx.compiler.track_start,
         ctx.compiler.ntracks, ctx.settings.dir.timebase,
         ctx.compiler.reader.state.track_positions ? &ctx.compiler.prov.org.moved : nullptr},
        ctx.compiler.writer);
    if (ctx.compiler.reader.state.track_positions) place_written_events(ctx, nullptr);
    ok = mf_replace_close(ctx.streams.output, *ctx.streams.merged);
    mf_free(ctx.streams.merged);
  } else {
    if (ctx.compiler.reader.state.track_positions) place_written_events(ctx, map);
    ok = mf_append_close(ctx.streams.output, *ctx.streams.tracks);
  }
  if (!ok) {
    // The store has left the output's name as it was before the run.
    run_error(ctx.run, Code::output_not_written,
              "ERROR! Unable to write " + ctx.streams.output_name + "\n");
  }
}

void compile_all(Compilation& ctx) {
  init_run(ctx);
  if (ctx.settings.opt.opt_lint) start_lint(ctx.compiler);
  // Columns come from the positions.
  if (ctx.settings.opt.opt_lint || ctx.run.message_format == MessageFormat::gnu)
    keep_positions(ctx.run, ctx.compiler.reader, ctx.run.source_name);
  preprocess_source(ctx);
  ctx.compiler.ntracks_pos = begin_smf(*ctx.streams.output, 1, ctx.settings.dir.timebase);
  mf_seek(ctx.text.bytes, 0, 0);
  alloc_macros(ctx.compiler.reader);
  collect_macros(ctx.compiler.reader);
  begin_track(ctx.compiler.writer, *ctx.streams.output, ctx.compiler.cond_len_pos);
  const TextEventTags text_origins{
      ctx.compiler.reader.state.track_positions ? &ctx.compiler.prov.org.conductor_marks : nullptr,
      kOriginTitle, kOriginCopyright};
  begin_conductor(*ctx.streams.output, ctx.settings.dir.title_text, ctx.settings.dir.copyright_text,
                  text_origins);
  ctx.compiler.track_start[0] = ctx.compiler.cond_len_pos + 4;
  for (auto& row : ctx.compiler.reader.track_used)
    row.fill(0);
  MapWorkerScope map(ctx.compiler);
  compile_letters(ctx, map);
  if (ctx.compiler.lint) lint_run_end(*ctx.compiler.lint);
  finish_conductor(ctx);
  write_output(ctx, map.get());
  mf_free(ctx.streams.tracks);
  free_macros(ctx.compiler.reader);
}

}  // namespace kantel
