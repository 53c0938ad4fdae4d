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

namespace kantel {

// Run state, and room for the tables that live for the whole run, so that
// they rarely grow while tracks are compiled.
static void init_run(Context& ctx) {
  ctx.dir.timebase = 48;
  ctx.ntracks = 0;
  ctx.rd.prescan_done = false;
  ctx.mute_restore = 0;
  cond_init(ctx.cond);
  ctx.rd.master_table.assign(1024, MasterEntry{-1, 0});
  ctx.q.tied_offs.reserve(256);
  ctx.q.hold_table.reserve(256);
  if (ctx.rd.track_positions) {
    begin_origins(ctx.prov.org);
    ctx.cond.written = &ctx.prov.org.conductor_marks;
  }
}

// Only now are all the include files known; nothing has been written yet.
static void refuse_include_as_output(Context& ctx) {
  if (ctx.prov.map_fp && ctx.files->was_read(ctx.prov.map_fp->name)) {
    ctx.in_fp.reset();
    ctx.msg_buf += "ERROR! Map file " + ctx.prov.map_fp->name + " is an include file\n";
    fatal(ctx);
  }
  if (!ctx.files->was_read(ctx.out_name)) return;
  ctx.in_fp.reset();
  run_error(ctx, Code::output_is_include_file,
            "ERROR! Output file " + ctx.out_name + " is an include file\n");
}

// The source and its include files become the intermediate text, which the
// track passes then read from its start.
static void preprocess_source(Context& ctx) {
  // Room for the source from the start, so that the text is not copied as it
  // grows; room that is never written costs no memory.
  ctx.fp1 = mf_open_mem(mf_size(*ctx.in_fp) + 4096);
  // About two runs of text a line, a line of some 40 bytes: the table seldom grows.
  if (ctx.source_map) ctx.source_map->segments.reserve(mf_size(*ctx.in_fp) / 16 + 64);
  try {
    preprocess(ctx, nullptr, *ctx.in_fp, *ctx.fp1);
  } catch (Fatal&) {
    ctx.in_fp.reset();
    throw;
  }
  refuse_include_as_output(ctx);
  // The compiled tracks are usually a few times the size of the text. The
  // source's block, done with, starts their block: its memory is in use
  // already.
  ctx.fp2 = mf_open_mem(8 * mf_size(*ctx.fp1) + 65536, std::move(ctx.in_fp->buf));
  ctx.in_fp.reset();
  mf_seek(*ctx.fp1, 0, 0);
  ctx.wr.fp = ctx.fp2.get();
  // A mark for about every command that writes: room that is never written
  // costs no memory, and the marks are not copied as they grow.
  if (ctx.rd.track_positions) ctx.prov.org.track_marks.reserve(mf_size(*ctx.fp1) + 1024);
}

std::string track_name(const Context& ctx) {
  std::string name;
  if (ctx.cur_digit != 0) name += static_cast<char>('0' + ctx.cur_digit);
  return name + static_cast<char>('A' + ctx.cur_letter);
}

static void end_compiled_track(Context& ctx, MapWorkerScope& map) {
  if (ctx.rd.track_positions) {
    set_origin(ctx, kOriginNone);
    ctx.prov.org.track_names.push_back(track_name(ctx));
  }
  end_track(*ctx.fp2, ctx.trk_len_pos);
  ctx.track_start[ctx.ntracks] = ctx.trk_len_pos + 4;
  if (ctx.rd.track_positions)
    map.track_ends(static_cast<size_t>(mf_pos(*ctx.fp2)), ctx.prov.org.track_names.back());
}

static void begin_pass(Context& ctx, int digit) {
  ctx.cur_digit = static_cast<int16_t>(digit);
  mf_seek(*ctx.fp1, 0, 0);
  ctx.track_started = 0;
}

// One pass for the Master Part of each letter in use, then one for
// each of its sub-parts that the Master Part's pass found.
static void compile_letters(Context& ctx, MapWorkerScope& map) {
  for (int letter = 0; letter < 26; ++letter) {
    ctx.cur_letter = static_cast<int16_t>(letter);
    if (letter > 0 && !ctx.track_used[0][letter]) continue;
    ctx.rd.master_index = 0;
    for (auto& entry : ctx.rd.master_table)
      entry.step = -1;
    begin_pass(ctx, 0);
    ctx.rd.line_step = -1;
    if (compile_track(ctx) == -1) continue;
    end_compiled_track(ctx, map);
    for (int digit = 1; digit <= 9; ++digit) {
      if (!ctx.track_used[digit][letter]) continue;
      ctx.rd.master_index = -1;
      begin_pass(ctx, digit);
      if (compile_track(ctx) != -1) end_compiled_track(ctx, map);
    }
  }
}

// The conductor track's events, and the track count patched into the header
// now that it is known.
static void finish_conductor(Context& ctx) {
  write_conductor_events(ctx);
  if (ctx.rd.track_positions)
    ctx.prov.org.conductor_marks.mark(static_cast<uint32_t>(mf_pos(*ctx.out_fp)), kOriginNone);
  end_track(*ctx.out_fp, ctx.cond_len_pos);
  mf_setpos(*ctx.out_fp, ctx.ntracks_pos);
  ctx.ntracks++;
  // The compiled tracks have been counted as they began (at most 63), so
  // this holds only when that count failed: the file has room for 64.
  if (ctx.ntracks > 64) {
    run_error(ctx, Code::too_many_tracks, "ERROR! Too many tracks\n");
  }
  mf_putc(ctx.ntracks, *ctx.out_fp);
}

static std::span<const uint8_t> content(const MFile& f) {
  return {f.buf.data(), mf_size(f)};
}

// The places of the events of the file about to be written: the map's text,
// and the list the library hands on when it was asked for.
static void place_written_events(Context& ctx, MapWorker* map) {
  ctx.prov.org.conductor_marks.flush();
  ctx.prov.org.track_marks.flush();
  FileParts file;
  if (ctx.fp4) {
    file = {content(*ctx.fp4), {}, true};
  } else {
    file = {content(*ctx.out_fp), content(*ctx.fp2), false};
  }
  if (map) {
    write_map_head({*ctx.source_map, ctx.prov.org}, file, *ctx.prov.map_fp);
    ctx.prov.map_tail = map->finish();
    write_str(*ctx.prov.map_tail, kMapEnd);
  } else if (ctx.prov.map_fp) {
    write_map_json({*ctx.source_map, ctx.prov.org}, file, *ctx.prov.map_fp);
  }
  if (ctx.prov.list_events) ctx.prov.org.placed = place_events(ctx.prov.org, file);
}

// The file is written only now, in one piece.
static void write_output(Context& ctx, MapWorker* map) {
  bool ok;
  if (ctx.opt.opt_format1 == 0) {
    ctx.fp4 = to_format0({ctx.out_fp.get(), ctx.fp2.get(), &ctx.track_start, ctx.ntracks,
                          ctx.dir.timebase, ctx.rd.track_positions ? &ctx.prov.org.moved : nullptr},
                         ctx.wr);
    if (ctx.rd.track_positions) place_written_events(ctx, nullptr);
    ok = mf_replace_close(ctx.out_fp, *ctx.fp4);
    mf_free(ctx.fp4);
  } else {
    if (ctx.rd.track_positions) place_written_events(ctx, map);
    ok = mf_append_close(ctx.out_fp, *ctx.fp2);
  }
  if (!ok) {
    // The store has left the output's name as it was before the run.
    run_error(ctx, Code::output_not_written, "ERROR! Unable to write " + ctx.out_name + "\n");
  }
}

void compile_all(Context& ctx) {
  init_run(ctx);
  if (ctx.opt.opt_lint) start_lint(ctx);
  // Columns come from the positions.
  if (ctx.opt.opt_lint || ctx.opt.message_format == MessageFormat::gnu)
    keep_positions(ctx, ctx.source_name);
  preprocess_source(ctx);
  ctx.ntracks_pos = begin_smf(*ctx.out_fp, 1, ctx.dir.timebase);
  mf_seek(*ctx.fp1, 0, 0);
  alloc_macros(ctx);
  collect_macros(ctx);
  begin_track(ctx.wr, *ctx.out_fp, ctx.cond_len_pos);
  const TextEventTags text_origins{
      ctx.rd.track_positions ? &ctx.prov.org.conductor_marks : nullptr, kOriginTitle,
      kOriginCopyright};
  begin_conductor(*ctx.out_fp, ctx.dir.title_text, ctx.dir.copyright_text, text_origins);
  ctx.track_start[0] = ctx.cond_len_pos + 4;
  for (auto& row : ctx.track_used)
    row.fill(0);
  MapWorkerScope map(ctx);
  compile_letters(ctx, map);
  if (ctx.lint) lint_run_end(ctx);
  finish_conductor(ctx);
  write_output(ctx, map.get());
  mf_free(ctx.fp2);
  free_macros(ctx);
}

}  // namespace kantel
