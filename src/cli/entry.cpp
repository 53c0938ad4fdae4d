#include "cli/entry.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <string_view>

#include "base/message_form.h"
#include "cli/store_sink.h"
#include "driver/command_line.h"
#include "driver/compile_run.h"
#include "cli/usage.h"
#include "kantel/outputs.h"

namespace kantel {

namespace {

// "--help" and "--version" anywhere on the command line before "--" answer
// and end the run.
bool answer_info_request(ConsoleOut& console, const std::vector<std::string>& args) {
  for (size_t i = 1; i < args.size() && args[i] != "--"; ++i) {
    if (args[i] == "--help") {
      console << kUsage;
      return true;
    }
    if (args[i] == "--version") return true;
  }
  return false;
}

// "--map" on the command line (before a "--"): taken out of the arguments.
bool take_map_option(std::vector<std::string>& args) {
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

// The messages about the switches in the form asked for.
void show_messages(ConsoleOut& console, ConsoleOut& errors, const ParsedSwitches& parsed) {
  if (parsed.options.message_format == MessageFormat::console) {
    console << parsed.console;
    return;
  }
  for (const Diagnostic& d : parsed.diagnostics)
    errors << gnu_message(d.severity == Severity::error, d.message, nullptr);
  errors.flush();
}

// Arguments refused: their messages, then the usage.
int refuse(ConsoleOut& console, ConsoleOut& errors, const ParsedSwitches& parsed) {
  show_messages(console, errors, parsed);
  console << kUsage;
  return 1;
}

// What a file the output would replace begins with, when it is a MIDI file
// (or one wrapped as RIFF RMID), or holds nothing to lose.
bool holds_midi_or_nothing(const Bytes& start) {
  const std::string head(start.begin(), start.end());
  return head.empty() || head == "MThd" || head == "RIFF";
}

// "-o out.mid song.mml", the habit of other converters, reads out.mid and
// would write song.mml: a file there that is not a MIDI file is kept and the
// run ends before anything is read. So too when KANTEL_OPTIONS holds a file
// name, which becomes the source and turns the command line's score into
// the output name. Only then, so that a user's own choice of an output
// name stays as it always was.
bool keeps_score_from_shifted_names(ConsoleOut& console, ConsoleOut& errors, FileStore& outputs,
                                    const ParsedSwitches& parsed, const std::string& given,
                                    const char* env_options) {
  bool output_switch = false;
  for (const Diagnostic& d : parsed.diagnostics)
    output_switch = output_switch || d.code == Code::obsolete_output_switch;
  const bool name_in_env =
      env_options && !parse_switches({}, env_options).names.empty();
  if ((!output_switch && !name_in_env) || given.empty()) return false;
  const std::optional<Bytes> start = outputs.output_start(given, 4);
  if (!start || holds_midi_or_nothing(*start)) return false;
  const std::string why = output_switch ? "with -o given" : "with a file name in KANTEL_OPTIONS";
  const std::string words =
      "Output file " + given + " is not a MIDI file; " + why + " it is not written over";
  if (parsed.options.message_format == MessageFormat::console)
    console << "ERROR! " + words + "\n";
  else
    errors << gnu_message(true, words, nullptr);
  errors.flush();
  return true;
}

// The staged outputs in place, in order; a failure is reported as the
// compilation reports one, and leaves the names that follow as they were.
int publish_pair(ConsoleOut& console, ConsoleOut& errors, FileStore& outputs,
                 const std::vector<std::string>& names, MessageFormat form) {
  const std::string failed = outputs.publish_outputs(names);
  if (failed.empty()) return 0;
  if (form == MessageFormat::console)
    console << "ERROR! Unable to write " + failed + "\n";
  else
    errors << gnu_message(true, "Unable to write " + failed, nullptr);
  errors.flush();
  return 1;
}

int run(ConsoleOut& console, ConsoleOut& errors, std::vector<std::string>& args,
        const char* env_options, FileStore& outputs, const Compiler& compile) {
  console << kBanner;
  if (answer_info_request(console, args)) return 0;
  const bool map = take_map_option(args);
  ParsedSwitches parsed = parse_switches({args.begin() + 1, args.end()},
                                         env_options ? env_options : "");
  if (parsed.status != Status::ok || parsed.names.empty()) return refuse(console, errors, parsed);
  const std::string& source = parsed.names[0];
  const std::string given = parsed.names.size() == 2 ? parsed.names[1] : "";
  // "-" (or /dev/stdout) as the output puts the MIDI file on standard
  // output: the console text, the banner too, goes to standard error then.
  if (outputs.is_console(given)) console.use_alternate();
  console.settle();
  // A note (an obsolete switch) is shown before the compilation starts.
  show_messages(console, errors, parsed);
  console.flush();
  if (keeps_score_from_shifted_names(console, errors, outputs, parsed, given, env_options))
    return 1;

  Outputs to;
  to.output_name = given.empty() ? derive_output_name(source) : given;
  // The MIDI file and its map are written out first and then put in place
  // together, the map first: a reader never finds a new file with an old map
  // from this run's doing.
  StoreSink sink(outputs, to.output_name, map);
  to.midi_sink = &sink;
  if (map)
    to.map_name =
        map_name_for(to.output_name, source, outputs.written_in_place(to.output_name));
  StoreSink map_sink(outputs, to.map_name, map);
  if (map) to.map_sink = &map_sink;
  // Each piece as the compilation prints it: a track's line appears when
  // the track is done.
  to.console_sink = [&console](std::string_view text) {
    console << text;
    console.flush();
  };
  to.errors_sink = [&errors](std::string_view text) {
    errors << text;
    errors.flush();
  };
  const Status status = compile(source, parsed.options, to).status;
  if (status != Status::ok || !map) return static_cast<int>(status);
  return publish_pair(console, errors, outputs, {to.map_name, to.output_name},
                      parsed.options.message_format);
}

// Console text that did not all land (a full disk, /dev/full) fails the run,
// said on the error stream: a run whose messages were lost is no success.
// The files written stay: each is whole.
bool console_lost(const ConsoleOut& console, ConsoleOut& errors) {
  if (console.lost() == 0) return false;
  std::string reason = console.lost() > 0 ? std::string(": ") + std::strerror(console.lost()) : "";
  errors << "kantel: cannot write the console text" + reason + "\n";
  errors.flush();
  return true;
}

}  // namespace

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
  return kantel_main(std::move(args), env_options, console, errors, files,
                     [&files, &tuning](const std::string& source, const CompileOptions& options,
                                       const Outputs& to) {
                       return compile_run(source, {}, options, to, &files, tuning);
                     });
}

int kantel_main(std::vector<std::string> args, const char* env_options, ConsoleOut console,
                ConsoleOut errors, FileStore& outputs, const Compiler& compile) {
  int status = 1;
  try {
    status = run(console, errors, args, env_options, outputs, compile);
  } catch (const std::bad_alloc&) {
    console << "ERROR! Insufficient memory\n";
  }
  console.flush();
  return console_lost(console, errors) ? 1 : status;
}

}  // namespace kantel
