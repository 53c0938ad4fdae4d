#include "driver/command_line.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "driver/report_options.h"
#include "preproc/escapes.h"

namespace kantel {

const char* const kBanner = "Kantel Compiler Ver5.29 (DOS version)\n";

const char* const kUsage =
    "\nUsage: kantel [switches] filename[.mml] [filename.mid]\n"
    "  (switches) -f  : Output format 0 file\n"
    "             -tn : Transpose\n"
    "             -x  : Swap >,<\n"
    "             -v  : Swap ),(\n"
    "             -m  : Not assume MS-kanji code in strings (toggle)\n"
    "             -w  : Only warning on unrecognized symbols\n"
    "             -c  : Classic undocumented behavior\n"
    "             -Idir : Look for include files in dir too\n"
    "             --seed n : Seed of the random velocity spread\n"
    "             --lint : Warn about probable mistakes\n"
    "             --message-format=gnu : Messages as file:line:col: on stderr\n"
    "             --  : The names that follow are file names\n"
    "             --help, --version\n";

static bool separates(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void merge_env_options(const char* value, std::vector<std::string>& args) {
  if (!value) return;
  std::vector<std::string> tokens;
  std::string token;
  for (const char* p = value;; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == 0 || separates(c)) {
      if (!token.empty()) tokens.push_back(std::move(token));
      token.clear();
      if (c == 0) break;
    } else {
      token += static_cast<char>(c);
    }
  }
  args.insert(args.begin() + (args.empty() ? 0 : 1), tokens.begin(), tokens.end());
}

namespace {}  // namespace

void refuse_arguments(ParsedArguments& p, const char* code, std::string console_text) {
  std::string message(bare_text(console_text));
  p.messages.push_back({false, code, std::move(message), std::move(console_text)});
  throw Fatal{Stage::exit, ""};
}

namespace {

// The argument of a switch letter: the rest of the group, or when that is
// empty the whole next argument.
std::string switch_argument(ParsedArguments& p, char letter, const std::string& rest,
                            const std::vector<std::string>& args, size_t& next) {
  if (!rest.empty()) return rest;
  if (next < args.size()) {
    p.switches.push_back(args[next]);
    return args[next++];
  }
  refuse_arguments(p, "switch_needs_argument",
                   std::string("ERROR!  switch '") + letter + "' needs an argument\n");
}

// -t: a decimal string-to-long conversion whose low 16 bits are kept.
int16_t transpose_value(const std::string& text) {
  long value = std::strtol(text.c_str(), nullptr, 10);
  return static_cast<int16_t>(value);
}

}  // namespace

void parse_switches(ParsedArguments& p, const std::string& group,
                    const std::vector<std::string>& args, size_t& next) {
  Options& o = p.opt;
  for (size_t i = 0; i < group.size(); ++i) {
    char c = group[i];
    switch (c) {
      case 'f':
        o.opt_format1 ^= 1;
        break;
      case 'm':
        o.opt_kanji ^= 1;
        break;
      case 'v':
        o.opt_swap_velocity ^= 1;
        break;
      case 'w':
        o.opt_warn_only ^= 1;
        break;
      case 'x':
        o.opt_swap_octave ^= 1;
        break;
      case 'n':
      case 'o':
        p.messages.push_back({true, "obsolete_switch",
                              std::string("option switch '") + c + "' is obsolete",
                              std::string("option switch '") + c + "' is obsolete. Ignored.\n"});
        break;
      case 'c':
        o.opt_classic ^= 1;
        return;
      case 't':
        o.opt_transpose = transpose_value(switch_argument(p, c, group.substr(i + 1), args, next));
        return;
      case 'I':
        o.include_dirs.push_back(switch_argument(p, c, group.substr(i + 1), args, next));
        return;
      default:
        refuse_arguments(p, "unknown_switch", std::string("ERROR! unknown switch '") + c + "'\n");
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
    refuse_arguments(p, "seed_wrong",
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

// One long option ("--seed n" or "--seed=n"); `next` as for parse_switches.
void parse_long_option(ParsedArguments& p, const std::string& arg,
                       const std::vector<std::string>& args, size_t& next) {
  size_t eq = arg.find('=');
  std::string name = arg.substr(0, eq);
  for (const LongOption& o : long_option_table) {
    if (name != o.name) continue;
    if (!o.takes_value) {
      if (eq == std::string::npos) return o.apply(p, "");
      refuse_arguments(p, "switch_takes_no_argument",
                       "ERROR! switch '" + name + "' takes no argument\n");
    }
    if (eq != std::string::npos) return o.apply(p, arg.substr(eq + 1));
    if (next >= args.size())
      refuse_arguments(p, "switch_needs_argument",
                       "ERROR!  switch '" + name + "' needs an argument\n");
    p.switches.push_back(args[next]);
    return o.apply(p, args[next++]);
  }
  refuse_arguments(p, "unknown_switch", "ERROR! unknown switch '" + name + "'\n");
}

bool is_switch_group(const std::string& arg) {
  return arg.size() >= 2 && arg[0] == '-';
}

bool is_long_option(const std::string& arg) {
  return arg.size() > 2 && arg[0] == '-' && arg[1] == '-';
}

void parse_all(ParsedArguments& p, const std::vector<std::string>& args, size_t first, bool names) {
  bool switches = true;
  for (size_t i = first; i < args.size();) {
    const std::string& arg = args[i++];
    if (names && switches && arg == "--") {
      switches = false;
    } else if (switches && is_long_option(arg)) {
      p.switches.push_back(arg);
      parse_long_option(p, arg, args, i);
    } else if (switches && is_switch_group(arg)) {
      p.switches.push_back(arg);
      parse_switches(p, arg.substr(1), args, i);
    } else if (!names) {
      p.messages.push_back({false, "unexpected_argument", "unexpected argument '" + arg + "'", ""});
      throw Fatal{Stage::exit, ""};
    } else if (p.names.size() == 2) {
      refuse_arguments(p, "too_many_file_names", "ERROR! too many file names: '" + arg + "'\n");
    } else {
      p.names.push_back(arg);
    }
  }
}

}  // namespace

ParsedArguments parse_arguments(const std::vector<std::string>& args, size_t first, bool names) {
  ParsedArguments p;
  // The form of the messages is known before anything is parsed, so that
  // the arguments' own errors come in that form too.
  p.opt.message_format = chosen_message_format(args, first);
  try {
    parse_all(p, args, first, names);
  } catch (Fatal&) {
    p.refused = true;
  }
  return p;
}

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

std::string derive_output_name(const std::string& path) {
  if (path.find('.', base_name_offset(path)) == std::string::npos) return path + ".mid";
  return path.substr(0, path.rfind('.')) + ".mid";
}

}  // namespace kantel
