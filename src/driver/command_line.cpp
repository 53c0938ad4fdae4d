/*
 * Turns option text into the settings in `ctx.opt` and derives an output file name from a path.
 * Options from an environment string are spliced into the argument list first, so both sources can
 * go through the same parsers. The short-switch and long-option parsers share the index `next`:
 * whoever takes a separate argument as a value advances it, so the caller does not read that
 * argument again. Errors are appended to `ctx.msg_buf` and end in `usage`, which does not return.
 */
#include "driver/command_line.h"

#include <cstdlib>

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
    "             --  : The names that follow are file names\n"
    "             --help, --version\n";

static bool separates(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The tokens go in after the first element, ahead of the other arguments: {"kantel", "-f",
// "a.mml"} with "-x -v" becomes kantel -x -v -f a.mml. Later switches therefore act on what these
// have set. There is no quoting, so a value containing a space is split.
void merge_env_options(const char* value, std::vector<std::string>& args) {
  if (!value) return;
  std::vector<std::string> tokens;
  std::string token;
  // The loop has no end test because the terminating zero must pass through the separator branch,
  // which stores the last token before leaving.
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

void usage(Context& ctx) {
  ctx.msg_buf += kUsage;
  fatal(ctx, Stage::exit);
}

// The argument of a switch letter: the rest of the group, or when that is
// empty the whole next argument.
static std::string switch_argument(Context& ctx, char letter, const std::string& rest,
                                   const std::vector<std::string>& args, size_t& next) {
  if (!rest.empty()) return rest;
  // Taken whatever it looks like, even when it begins with "-".
  if (next < args.size()) return args[next++];
  ctx.msg_buf += std::string("ERROR!  switch '") + letter + "' needs an argument\n";
  usage(ctx);
}

// -t: a decimal string-to-long conversion whose low 16 bits are kept.
static int16_t transpose_value(const std::string& text) {
  long value = std::strtol(text.c_str(), nullptr, 10);
  return static_cast<int16_t>(value);
}

// `group` holds the letters without their dash. Most letters toggle, so giving one twice restores
// the earlier setting. 'c', 't' and 'I' end the group: "ft-3" toggles 'f', then hands "-3" to the
// transposition.
void parse_switches(Context& ctx, const std::string& group, const std::vector<std::string>& args,
                    size_t& next) {
  Options& o = ctx.opt;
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
        report(ctx, true, "obsolete_switch", std::string("option switch '") + c + "' is obsolete");
        ctx.console << "option switch '" << c << "' is obsolete. Ignored.\n";
        break;
      case 'c':
        o.opt_classic ^= 1;
        return;
      case 't':
        o.opt_transpose = transpose_value(switch_argument(ctx, c, group.substr(i + 1), args, next));
        return;
      case 'I':
        o.include_dirs.push_back(switch_argument(ctx, c, group.substr(i + 1), args, next));
        return;
      default:
        report(ctx, false, "unknown_switch", std::string("unknown switch '") + c + "'");
        ctx.msg_buf += std::string("ERROR! unknown switch '") + c + "'\n";
        usage(ctx);
    }
  }
}

namespace {

// A seed is a decimal number that fits 32 bits, nothing else.
void set_seed(Context& ctx, const std::string& value) {
  uint64_t seed = 0;
  // Ten characters hold every 32-bit value and keep the 64-bit sum exact, so the range check below
  // sees the true number: 4294967296 is refused, not wrapped to 0.
  bool ok = !value.empty() && value.size() <= 10;
  for (char c : value) {
    ok = ok && c >= '0' && c <= '9';
    seed = seed * 10 + static_cast<uint64_t>(c - '0');
  }
  if (!ok || seed > UINT32_MAX) {
    ctx.msg_buf += "ERROR! --seed takes a number from 0 to 4294967295, not '" + value + "'\n";
    usage(ctx);
  }
  ctx.opt.seed = static_cast<uint32_t>(seed);
}

struct LongOption {
  const char* name;                                       // as typed, with its "--"
  void (*apply)(Context& ctx, const std::string& value);  // takes the option's value
};

const LongOption long_option_table[] = {
    {"--seed", set_seed},
};

}  // namespace

void parse_long_option(Context& ctx, const std::string& arg, const std::vector<std::string>& args,
                       size_t& next) {
  // Without "=", `eq` is npos and the name is the whole argument. "--seed=5" and "--seed 5" mean
  // the same; "--seed=" passes an empty value, which `set_seed` refuses.
  size_t eq = arg.find('=');
  std::string name = arg.substr(0, eq);
  for (const LongOption& o : long_option_table) {
    if (name != o.name) continue;
    if (eq != std::string::npos) return o.apply(ctx, arg.substr(eq + 1));
    if (next >= args.size()) {
      ctx.msg_buf += "ERROR!  switch '" + name + "' needs an argument\n";
      usage(ctx);
    }
    return o.apply(ctx, args[next++]);
  }
  ctx.msg_buf += "ERROR! unknown switch '" + name + "'\n";
  usage(ctx);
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
