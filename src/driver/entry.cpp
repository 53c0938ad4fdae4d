#include "driver/entry.h"

#include "driver/command_line.h"
#include "driver/compile_run.h"

namespace kantel {

namespace {

bool is_switch_group(const std::string& arg) {
  return arg.size() >= 2 && arg[0] == '-';
}

// The command line taken apart: the switch groups in order (with the value
// "-t" takes from the next argument), the source path and the output name.
// The library reads the switches; anything out of place is handed on among
// them, where it ends the run with the usage text after the switches before
// it, as it always has.
struct CommandLine {
  std::vector<std::string> switches;
  std::string source;  // "" none
  std::string output;  // "" derived from the source
};

// Whether the group's "t" takes the next argument as its value.
bool takes_next_argument(const std::string& group) {
  for (size_t i = 1; i < group.size(); ++i) {
    const char c = group[i];
    if (c == 't') return i + 1 == group.size();
    // "-c" ends the group; an unknown switch ends the run.
    if (c == 'c' || std::string("fmvwxno").find(c) == std::string::npos) return false;
  }
  return false;
}

// Groups before the source path, between it and the output name, and after both.
void take_groups(const std::vector<std::string>& args, size_t& i, CommandLine& cl) {
  while (i < args.size() && is_switch_group(args[i])) {
    const std::string& group = args[i++];
    cl.switches.push_back(group);
    if (takes_next_argument(group) && i < args.size()) cl.switches.push_back(args[i++]);
  }
}

CommandLine split_arguments(const std::vector<std::string>& args) {
  CommandLine cl;
  size_t i = 1;
  take_groups(args, i, cl);
  if (i >= args.size()) return cl;
  cl.source = args[i++];
  take_groups(args, i, cl);
  if (i < args.size()) cl.output = args[i++];
  take_groups(args, i, cl);
  // An argument after the output name: the library's usage text.
  cl.switches.insert(cl.switches.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return cl;
}

// "--help" and "--version" anywhere on the command line answer and end the run.
bool answer_info_request(ConsoleOut& console, const std::vector<std::string>& args) {
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--help") {
      console << kUsage;
      return true;
    }
    if (args[i] == "--version") return true;
  }
  return false;
}

// The output file: named after the source unless given, never the source,
// created before anything is compiled so that a run that cannot write it
// stops at once.
struct OutputFile {
  FileStore& files;
  const CommandLine& cl;
  std::string name;
  bool created = false;

  std::string check(const std::string& opened) {
    name = cl.output.empty() ? derive_output_name(cl.source) : cl.output;
    // Writing over the source would destroy the score before it is read again.
    if (files.same_file(opened, name))
      return "ERROR! Output file " + name + " is the source file\n";
    if (!files.create(name)) return "ERROR! Unable to open " + name + "\n";
    created = true;
    return "";
  }
};

// The file is written only now, in one piece.
int write_output(ConsoleOut& console, OutputFile& out, const CompileResult& r) {
  if (!out.files.write(out.name, r.midi.data(), r.midi.size())) {
    // A file that did not land whole is no result: say so and leave nothing.
    out.files.remove(out.name);
    console << "ERROR! Unable to write " << out.name << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int kantel_main(std::vector<std::string> args, const char* env_options, ConsoleOut console,
                FileStore& files) {
  return kantel_main(std::move(args), env_options, console, files, Tuning{});
}

int kantel_main(std::vector<std::string> args, const char* env_options, ConsoleOut console,
                FileStore& files, const Tuning& tuning) {
  console << kBanner;
  if (answer_info_request(console, args)) return 0;
  merge_env_options(env_options, args);
  const CommandLine cl = split_arguments(args);
  OutputFile out{files, cl, "", false};
  CompileOptions options;
  options.switches = cl.switches;
  options.check_output = [&out](const std::string& opened) { return out.check(opened); };
  CompileResult r = compile_run(cl.source, {}, options, &files, tuning);
  console << r.console;
  int status = r.status;
  if (status != 0 && out.created) files.remove(out.name);  // a failed run leaves no output
  if (status == 0) status = write_output(console, out, r);
  console.flush();
  return status;
}

}  // namespace kantel
