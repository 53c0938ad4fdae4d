#include "driver/compile_run.h"

#include <new>
#include <utility>

#include "driver/command_line.h"
#include "driver/compile_all.h"
#include "driver/overlay_store.h"

namespace kantel {

namespace {

// The name the compiled file is written under in the run's own store.
constexpr char kOutputName[] = "output.mid";

bool is_switch_group(const std::string& arg) {
  return arg.size() >= 2 && arg[0] == '-';
}

// The switches in order; anything that is not a switch group ends the run
// with the usage text, as on the command line.
void parse_switch_list(Context& ctx, const std::vector<std::string>& switches) {
  size_t i = 0;
  while (i < switches.size()) {
    const std::string& group = switches[i++];
    if (!is_switch_group(group)) {
      report(ctx, false, "unexpected_argument", "unexpected argument '" + group + "'");
      usage(ctx);
    }
    parse_switches(ctx, group.substr(1), switches, i);
  }
}

// Opens the source, trying ".mml" when its base name has no "."; returns the
// name that was opened.
std::string open_source(Context& ctx, const std::string& path) {
  ctx.in_fp = mf_open(*ctx.files, path, "rb");
  if (ctx.in_fp) return path;
  if (path.find('.', base_name_offset(path)) == std::string::npos) {
    std::string with_ext = path + ".mml";
    ctx.in_fp = mf_open(*ctx.files, with_ext, "rb");
    if (ctx.in_fp) return with_ext;
  }
  report(ctx, false, "source_not_found", "Unable to open " + path);
  ctx.msg_buf += "ERROR! Unable to open " + path + "\n";
  fatal(ctx, Stage::exit);
}

// The caller's word on the source found; the run's own output stream.
void open_output(Context& ctx, const CompileOptions& options) {
  if (options.check_output) {
    std::string refused = options.check_output(ctx.source_name);
    if (!refused.empty()) {
      ctx.in_fp.reset();
      report(ctx, false, "output_refused", refused.substr(0, refused.find_last_not_of('\n') + 1));
      ctx.msg_buf += refused;
      fatal(ctx, Stage::exit);
    }
  }
  ctx.out_name = kOutputName;
  ctx.out_fp = mf_open(*ctx.files, ctx.out_name, "wb");
}

void run(Context& ctx, const std::string& main_name, const CompileOptions& options) {
  parse_switch_list(ctx, options.switches);
  if (main_name.empty()) {
    report(ctx, false, "source_missing", "no source file named");
    usage(ctx);
  }
  ctx.source_name = open_source(ctx, main_name);
  ctx.files_read.push_back(ctx.source_name);
  open_output(ctx, options);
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
                             rep.message, rep.file, rep.line, 0});
  for (const TrackLine& t : ctx.track_lines)
    r.tracks.push_back({track_name(t), t.steps, t.title});
  r.files = ctx.files_read;
}

}  // namespace

CompileResult compile_run(const std::string& main_name, const std::vector<SourceFile>& files,
                          const CompileOptions& options, FileStore* fallback,
                          const Tuning& tuning) {
  CompileResult r;
  OverlayStore store(files, fallback);
  Context ctx(ConsoleOut(&r.console), store);
  ctx.limits = tuning.limits;
  ctx.shortcuts = tuning.shortcuts;
  try {
    run(ctx, main_name, options);
    r.status = 0;
    auto out = store.written.find(kOutputName);
    if (out != store.written.end()) r.midi = std::move(out->second);
  } catch (Fatal& e) {
    run_exit_chain(ctx, e.stage);
    ctx.console << ctx.msg_buf << e.text;
  } catch (const std::bad_alloc&) {
    run_exit_chain(ctx, Stage::run);
    report(ctx, false, "insufficient_memory", "Insufficient memory");
    ctx.console << ctx.msg_buf << "ERROR! Insufficient memory\n";
  }
  if (tuning.counts) *tuning.counts = ctx.shortcut_counts;
  collect(ctx, r);
  return r;
}

CompileResult compile(const std::string& main_name, const std::vector<SourceFile>& files,
                      const CompileOptions& options) {
  DiskStore disk;
  return compile_run(main_name, files, options, options.read_disk ? &disk : nullptr, Tuning{});
}

}  // namespace kantel
