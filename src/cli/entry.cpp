#include "cli/entry.h"

#include <new>
#include <string_view>

#include "cli/store_sink.h"
#include "driver/command_line.h"
#include "driver/compile_run.h"
#include "kantel/compile.h"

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

int run(ConsoleOut& console, std::vector<std::string>& args, const char* env_options,
        FileStore& outputs, const Compiler& compile) {
  console << kBanner;
  if (answer_info_request(console, args)) return 0;
  merge_env_options(env_options, args);
  ParsedArguments parsed = parse_arguments(args, 1, true);
  if (parsed.refused || parsed.names.empty()) {
    console << parsed.notes << parsed.refusal << kUsage;
    return 1;
  }
  const std::string& source = parsed.names[0];
  const std::string given = parsed.names.size() == 2 ? parsed.names[1] : "";
  // "-" (or /dev/stdout) as the output puts the MIDI file on standard
  // output: the console text, the banner too, goes to standard error then.
  if (outputs.is_console(given)) console.use_alternate();
  console.settle();

  CompileOptions options;
  options.switches = std::move(parsed.switches);
  options.output_name = given.empty() ? derive_output_name(source) : given;
  StoreSink sink(outputs, options.output_name);
  options.midi_sink = &sink;
  // Each piece as the compilation prints it: a track's line appears when
  // the track is done.
  options.console_sink = [&console](std::string_view text) {
    console << text;
    console.flush();
  };
  return compile(source, std::move(options)).status;
}

}  // namespace

int kantel_main(std::vector<std::string> args, const char* env_options, ConsoleOut console,
                FileStore& files) {
  return kantel_main(std::move(args), env_options, console, files, Tuning{});
}

int kantel_main(std::vector<std::string> args, const char* env_options, ConsoleOut console,
                FileStore& files, const Tuning& tuning) {
  return kantel_main(std::move(args), env_options, console, files,
                     [&files, &tuning](const std::string& source, const CompileOptions& options) {
                       return compile_run(source, {}, options, &files, tuning);
                     });
}

int kantel_main(std::vector<std::string> args, const char* env_options, ConsoleOut console,
                FileStore& outputs, const Compiler& compile) {
  int status = 1;
  try {
    status = run(console, args, env_options, outputs, compile);
  } catch (const std::bad_alloc&) {
    console << "ERROR! Insufficient memory\n";
  }
  console.flush();
  return status;
}

}  // namespace kantel
