#include "driver/command_line.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "kantel/version.h"

#include "driver/report_options.h"
#include "preproc/escapes.h"

namespace kantel {

static bool separates(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void merge_env_options(std::string_view value, std::vector<std::string>& args) {
  std::vector<std::string> tokens;
  std::string token;
  for (char ch : value) {
    if (separates(static_cast<unsigned char>(ch))) {
      if (!token.empty()) tokens.push_back(std::move(token));
      token.clear();
    } else {
      token += ch;
    }
  }
  if (!token.empty()) tokens.push_back(std::move(token));
  args.insert(args.begin(), tokens.begin(), tokens.end());
}

void refuse_arguments(ParsedArguments& p, Code code, std::string console_text) {
  std::string message(bare_text(console_text));
  p.messages.push_back({false, code, std::move(message), std::move(console_text)});
  throw Fatal{""};
}

namespace {

constexpr const char* kOutputSwitchNotice =
    "option switch 'o' is obsolete. Ignored. The output file is the name after the source: "
    "kantel song.mml out.mid";

// The argument of a switch letter: the rest of the group, or when that is
// empty the whole next argument.
std::string switch_argument(ParsedArguments& p, char letter, const std::string& rest,
                            const std::vector<std::string>& args, size_t& next) {
  if (!rest.empty()) return rest;
  if (next < args.size()) return args[next++];
  refuse_arguments(p, Code::switch_needs_argument,
                   std::string("ERROR!  switch '") + letter + "' needs an argument\n");
}

// -t: a decimal string-to-long conversion whose low 16 bits are kept.
int16_t transpose_value(const std::string& text) {
  long value = std::strtol(text.c_str(), nullptr, 10);
  return static_cast<int16_t>(value);
}

}  // namespace

void parse_switch_group(ParsedArguments& p, const std::string& group,
                        const std::vector<std::string>& args, size_t& next) {
  CompileOptions& o = p.opt;
  for (size_t i = 0; i < group.size(); ++i) {
    char c = group[i];
    switch (c) {
      case 'f':
        o.format0 = !o.format0;
        break;
      case 'm':
        o.shift_jis = !o.shift_jis;
        break;
      case 'v':
        o.swap_velocity = !o.swap_velocity;
        break;
      case 'w':
        o.warn_only = !o.warn_only;
        break;
      case 'x':
        o.swap_octave = !o.swap_octave;
        break;
      case 'n':
        p.messages.push_back({true, Code::obsolete_switch, "option switch 'n' is obsolete",
                              "option switch 'n' is obsolete. Ignored.\n"});
        break;
      case 'o':
        // Other converters take "-o out.mid song.mml": here that reads
        // out.mid and writes song.mml, so the notice says how it is written.
        p.messages.push_back({true, Code::obsolete_output_switch,
                              std::string(kOutputSwitchNotice),
                              std::string(kOutputSwitchNotice) + "\n"});
        break;
      case 'c':
        o.classic = !o.classic;
        return;
      case 't':
        o.transpose = transpose_value(switch_argument(p, c, group.substr(i + 1), args, next));
        return;
      case 'I':
        o.include_dirs.push_back(switch_argument(p, c, group.substr(i + 1), args, next));
        return;
      default:
        refuse_arguments(p, Code::unknown_switch, std::string("ERROR! unknown switch '") + c + "'\n");
    }
  }
}

namespace {

// A seed is a decimal number that fits 32 bits, nothing else.
void set_seed(ParsedArguments& p, const std::string& value) {
  uint64_t seed = 0;
  bool ok = !value.empty() && value.size() <= 10;
  for (char c : value) {
    ok = ok && c >= '0' && c <= '9';
    seed = seed * 10 + static_cast<uint64_t>(c - '0');
  }
  if (!ok || seed > UINT32_MAX)
    refuse_arguments(p, Code::seed_wrong,
                     "ERROR! --seed takes a number from 0 to 4294967295, not '" + value + "'\n");
  p.opt.seed = static_cast<uint32_t>(seed);
}

struct LongOption {
  const char* name;                                             // as typed, with its "--"
  bool takes_value;                                             // "--name value" or "--name=value"
  void (*apply)(ParsedArguments& p, const std::string& value);  // takes the value ("" none)
};

const LongOption long_option_table[] = {
    {"--seed", true, set_seed},
    {"--message-format", true, set_message_format},
    {"--lint", false, set_lint},
};

// The program reads these itself, and only from its command line; the
// library knows nothing of them.
const char* const command_line_only_table[] = {"--map", "--help", "--version"};

// A switch of the program's own met here: given a value, or given in
// KANTEL_OPTIONS, it gets a message that says so; otherwise it is unknown.
void refuse_command_line_only(ParsedArguments& p, const std::string& name, bool with_value,
                              bool from_env) {
  for (const char* own : command_line_only_table) {
    if (name != own) continue;
    if (with_value)
      refuse_arguments(p, Code::switch_takes_no_argument,
                       "ERROR! switch '" + name + "' takes no argument\n");
    if (from_env)
      refuse_arguments(
          p, Code::switch_only_on_command_line,
          "ERROR! switch '" + name + "' is only on the command line, not in KANTEL_OPTIONS\n");
  }
}

// One long option ("--seed n" or "--seed=n"); `next` as for parse_switches,
// the option itself at next - 1.
void parse_long_option(ParsedArguments& p, const std::string& arg,
                       const std::vector<std::string>& args, size_t& next) {
  size_t eq = arg.find('=');
  std::string name = arg.substr(0, eq);
  refuse_command_line_only(p, name, eq != std::string::npos, next - 1 < p.from_env);
  for (const LongOption& o : long_option_table) {
    if (name != o.name) continue;
    if (!o.takes_value) {
      if (eq == std::string::npos) return o.apply(p, "");
      refuse_arguments(p, Code::switch_takes_no_argument,
                       "ERROR! switch '" + name + "' takes no argument\n");
    }
    if (eq != std::string::npos) return o.apply(p, arg.substr(eq + 1));
    if (next >= args.size())
      refuse_arguments(p, Code::switch_needs_argument,
                       "ERROR!  switch '" + name + "' needs an argument\n");
    return o.apply(p, args[next++]);
  }
  refuse_arguments(p, Code::unknown_switch, "ERROR! unknown switch '" + name + "'\n");
}

bool is_switch_group(const std::string& arg) {
  return arg.size() >= 2 && arg[0] == '-';
}

bool is_long_option(const std::string& arg) {
  return arg.size() > 2 && arg[0] == '-' && arg[1] == '-';
}

void parse_all(ParsedArguments& p, const std::vector<std::string>& args) {
  bool switches = true;
  for (size_t i = 0; i < args.size();) {
    const std::string& arg = args[i++];
    if (switches && arg == "--") {
      switches = false;
    } else if (switches && is_long_option(arg)) {
      parse_long_option(p, arg, args, i);
    } else if (switches && is_switch_group(arg)) {
      parse_switch_group(p, arg.substr(1), args, i);
    } else if (p.names.size() == 2) {
      refuse_arguments(p, Code::too_many_file_names, "ERROR! too many file names: '" + arg + "'\n");
    } else {
      p.names.push_back(arg);
    }
  }
}

}  // namespace

ParsedArguments parse_arguments(const std::vector<std::string>& args, size_t from_env) {
  ParsedArguments p;
  p.from_env = from_env;
  // The form of the messages is known before anything is parsed, so that
  // the arguments' own errors come in that form too.
  p.opt.message_format = chosen_message_format(args);
  try {
    parse_all(p, args);
  } catch (Fatal&) {
    p.refused = true;
  }
  return p;
}

// Returns the offset of the last separator itself, not of the character after it, or 0 when there
// is none.
size_t base_name_offset(const std::string& path) {
  size_t last = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    // A lead byte pairs only with a byte that can follow it: "/" and ":"
    // never do, so a path of UTF-8 folder names keeps its separators.
    if (is_lead_byte(c) && i + 1 < path.size() &&
        is_trail_byte(static_cast<uint8_t>(path[i + 1]))) {
      ++i;
    } else if (c == '/' || c == '\\' || c == ':') {
      last = i;
    }
  }
  return last;
}

// Only a dot in the last path component counts as an extension: "dir.v1/song" becomes
// "dir.v1/song.mid", while "a.b.mml" becomes "a.b.mid". Once such a dot is known to exist, `rfind`
// cannot land in a folder name.
std::string derive_output_name(const std::string& path) {
  if (path.find('.', base_name_offset(path)) == std::string::npos) return path + ".mid";
  return path.substr(0, path.rfind('.')) + ".mid";
}

}  // namespace kantel

namespace kantel {

const char* version() {
  return KANTEL_VERSION_STRING;
}

ParsedSwitches parse_switches(const std::vector<std::string>& args, std::string_view env_options) {
  std::vector<std::string> all = args;
  merge_env_options(env_options, all);
  ParsedArguments p = parse_arguments(all, all.size() - args.size());
  ParsedSwitches r;
  r.status = p.refused ? Status::failed : Status::ok;
  r.options = std::move(p.opt);
  r.names = std::move(p.names);
  for (ArgumentMessage& m : p.messages) {
    r.diagnostics.push_back(
        {m.warning ? Severity::warning : Severity::error, m.code, std::move(m.message), "", 0, 0});
    r.console += m.console_text;
  }
  return r;
}

std::string map_name_for(const std::string& out_name, const std::string& source_path,
                         bool output_in_place) {
  const std::string& beside = output_in_place ? source_path : out_name;
  const size_t base = base_name_offset(beside);
  const size_t dot = beside.rfind('.');
  if (dot == std::string::npos || dot <= base) return beside + ".map.json";
  return beside.substr(0, dot) + ".map.json";
}

}  // namespace kantel
