#include "driver/entry.h"

#include <new>

#include "base/run_messages.h"
#include "compiler/context.h"
#include "compiler/positions.h"
#include "driver/command_line.h"
#include "driver/compile_all.h"
#include "driver/report_options.h"
#include "driver/map_file.h"
#include "driver/source_file.h"

namespace kantel {

static bool is_switch_group(const std::string& arg) {
  return arg.size() >= 2 && arg[0] == '-';
}

static bool is_long_option(const std::string& arg) {
  return arg.size() > 2 && arg[0] == '-' && arg[1] == '-';
}

// The source path and the optional output name, with the switches before,
// between and after them; "--" makes every later argument a name. A third
// name is refused.
static std::string parse_arguments(Context& ctx, const std::vector<std::string>& args) {
  std::vector<std::string> names;
  bool switches = true;
  for (size_t i = 1; i < args.size();) {
    const std::string& arg = args[i++];
    if (switches && arg == "--") {
      switches = false;
    } else if (switches && is_long_option(arg)) {
      parse_long_option(ctx, arg, args, i);
    } else if (switches && is_switch_group(arg)) {
      parse_switches(ctx, arg.substr(1), args, i);
    } else if (names.size() == 2) {
      add_run_message(ctx, "too_many_file_names", "ERROR! too many file names: '" + arg + "'\n");
      usage(ctx);
    } else {
      names.push_back(arg);
    }
  }
  if (names.empty()) usage(ctx);
  if (names.size() == 2) ctx.out_name = names[1];
  return names[0];
}

static void open_output(Context& ctx, const std::string& source_path) {
  if (ctx.out_name.empty()) ctx.out_name = derive_output_name(source_path);
  // Writing over the source would destroy the score.
  if (ctx.files->was_read(ctx.out_name)) {
    ctx.in_fp.reset();
    run_error(ctx, "output_is_source",
              "ERROR! Output file " + ctx.out_name + " is the source file\n", Stage::exit);
  }
  ctx.out_fp = mf_open(*ctx.files, ctx.out_name, "wb");
  if (!ctx.out_fp) {
    ctx.in_fp.reset();
    run_error(ctx, "output_not_opened", "ERROR! Unable to open " + ctx.out_name + "\n",
              Stage::exit);
  }
}

// "--help" and "--version" anywhere on the command line before "--" answer
// and end the run.
static bool answer_info_request(Context& ctx, const std::vector<std::string>& args) {
  for (size_t i = 1; i < args.size() && args[i] != "--"; ++i) {
    if (args[i] == "--help") {
      ctx.console << kUsage;
      return true;
    }
    if (args[i] == "--version") return true;
  }
  return false;
}

// "--map" on the command line (before a "--"): taken out of the arguments.
static bool take_map_option(std::vector<std::string>& args) {
  bool map = false;
  for (size_t i = 1; i < args.size() && args[i] != "--";) {
    if (args[i] == "--map") {
      map = true;
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  return map;
}

// The map is made ready with the output, so that a name that cannot be
// written stops the run before anything is compiled.
static std::string open_map(Context& ctx, const std::string& source, const std::string& opened) {
  keep_positions(ctx, opened);
  std::string name = map_name_for(ctx.out_name, source);
  if (ctx.files->was_read(name)) {
    ctx.msg_buf += "ERROR! Map file " + name + " is the source file\n";
    fatal(ctx, Stage::output);
  }
  ctx.map_fp = mf_open(*ctx.files, name, "wb");
  if (!ctx.map_fp) {
    ctx.msg_buf += "ERROR! Unable to open " + name + "\n";
    fatal(ctx, Stage::output);
  }
  return name;
}

// After the output: the map names the events of the file just written.
static void write_map(Context& ctx, const std::string& name) {
  write_map_json(ctx, *ctx.map_fp);
  if (!mf_close(ctx.map_fp)) {
    ctx.msg_buf += "ERROR! Unable to write " + name + "\n";
    fatal(ctx, Stage::exit);
  }
}

static int run(Context& ctx, std::vector<std::string>& args, const char* env_options) {
  ctx.console << kBanner;
  if (answer_info_request(ctx, args)) return 0;
  const bool map = take_map_option(args);
  merge_env_options(env_options, args);
  choose_message_format(ctx, args);
  std::string source = parse_arguments(ctx, args);
  // "-" (or /dev/stdout) as the output puts the MIDI file on standard
  // output: the console text, the banner too, goes to standard error then.
  if (ctx.files->is_console(ctx.out_name)) ctx.console.use_alternate();
  ctx.console.settle();
  ctx.source_name = open_source(ctx, source);
  const std::string& opened = ctx.source_name;
  open_output(ctx, source);
  const std::string map_name = map ? open_map(ctx, source, opened) : std::string();
  compile_all(ctx);
  if (map) write_map(ctx, map_name);
  flush_msg(ctx);
  ctx.fp1.reset();
  return 0;
}

int kantel_main(std::vector<std::string> args, const char* env_options, ConsoleOut console,
                FileStore& files) {
  return kantel_main(std::move(args), env_options, console, files, Tuning{});
}

int kantel_main(std::vector<std::string> args, const char* env_options, ConsoleOut console,
                FileStore& files, const Tuning& tuning) {
  return kantel_main(std::move(args), env_options, console, console, files, tuning);
}

int kantel_main(std::vector<std::string> args, const char* env_options, ConsoleOut console,
                ConsoleOut errors, FileStore& files, const Tuning& tuning) {
  Context ctx(console, files);
  ctx.errors = errors;
  ctx.limits = tuning.limits;
  ctx.shortcuts = tuning.shortcuts;
  // The counts are handed on however the run ends.
  struct CountsOut {
    const Context& ctx;
    ShortcutCounts* out;
    ~CountsOut() {
      if (out) *out = ctx.shortcut_counts;
    }
  } counts_out{ctx, tuning.counts};
  try {
    int status = run(ctx, args, env_options);
    ctx.console.flush();
    return status;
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
  return 1;
}

}  // namespace kantel
