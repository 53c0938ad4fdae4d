// The "#" lines of the source: directives, which set the piece's settings
// or include a file, and line markers, which renumber the lines after them.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>

#include "preproc/include_path.h"
#include "preproc/messages.h"
#include "preproc/preproc_run.h"

namespace kantel {

namespace {

constexpr size_t kMaxTextLength = 256;
constexpr int32_t kMaxNumber = INT16_MAX;

struct Directive;
using DirectiveFn = void (*)(PreprocRun&, LineReader&, size_t arg, const Directive&);

struct Directive {
  const char* name;                              // full name, also shown in messages
  DirectiveFn run;                               // executes it with its argument
  std::optional<std::string> Directives::*text;  // the text that "title"/"copyright" set
  int16_t Directives::*number;                   // the value that "timebase"/"xtempo" set
  SourcePos SourceMap::*where;                   // where the map keeps the directive's place
};

[[noreturn]] void illegal(PreprocRun& run, const LineReader& reader) {
  line_error(run.io, kIllegal, reader);
}

uint8_t byte_at(const std::string& s, size_t pos) {
  return static_cast<uint8_t>(s[pos]);
}

bool only_white_from(const std::string& s, size_t pos) {
  return s[skip_white(s, pos)] == 0;
}

// The string literal that must make up the whole argument at `arg`; returns
// the offset of its closing quote.
size_t string_argument(PreprocRun& run, LineReader& reader, size_t arg, bool convert) {
  if (reader.buf[arg] != '"') illegal(run, reader);
  int32_t quote = scan_string(run.io, reader, arg + 1, convert, false);
  if (quote < 0) line_error(run.io, kStringNotClosed, reader);
  if (!only_white_from(reader.buf, quote + 1)) illegal(run, reader);
  return static_cast<size_t>(quote);
}

// A run of decimal digits at `pos`, moving pos past it. Values above the
// 16-bit range are kept at the range's end plus one so they can be refused.
int32_t read_decimal(const std::string& s, size_t& pos) {
  int32_t value = 0;
  for (; is_digit(byte_at(s, pos)); ++pos)
    value = std::min(value * 10 + (s[pos] - '0'), kMaxNumber + 1);
  return value;
}

void echo(PreprocRun& run, const std::string& line) {
  run.io.msg_buf += line;
  flush_msg(run.io);
}

// What the console says of an include file that was not read: the text
// before and after its name.
struct IncludeRefusal {
  ReadStatus why;
  const char* before;
  const char* after;
};
constexpr IncludeRefusal kIncludeRefusals[] = {
    {ReadStatus::not_regular, "ERROR! include file '", "' is not a regular file"},
    {ReadStatus::directory, "ERROR! include file '", "' is not a regular file"},
    {ReadStatus::too_large, "ERROR! include file '", "' is too large (input limit 256 MB)"},
    {ReadStatus::cannot_open, "ERROR! cannot find include file '", "'"},
};

std::string include_refusal(ReadStatus why, const std::string& name) {
  const IncludeRefusal* r = &kIncludeRefusals[std::size(kIncludeRefusals) - 1];
  for (const IncludeRefusal& each : kIncludeRefusals)
    if (each.why == why) r = &each;
  return r->before + name + r->after;
}

// The first of the include file's places that holds it. A place that holds
// something that may not be read (not a regular file, too large) ends the
// search with its own message. A folder of the name is passed over, since
// a later place may hold the file; when none does, the first folder is
// named, which says more than that nothing was found. The message of a
// missing file lists the places tried when there is more than the name
// itself.
MFilePtr open_include(PreprocRun& run, const LineReader& reader, const std::string& name) {
  std::vector<std::string> places =
      include_candidates(reader.stream->name, name, run.settings.opt.include_dirs);
  const std::string* folder = nullptr;
  for (const std::string& place : places) {
    ReadStatus why;
    if (MFilePtr in = mf_open(*run.io.files, place, "rb", why)) return in;
    if (why == ReadStatus::directory) {
      if (!folder) folder = &place;
    } else if (why != ReadStatus::cannot_open) {
      line_error(run.io, kIncludeRefused, include_refusal(why, place), reader);
    }
  }
  if (folder)
    line_error(run.io, kIncludeRefused, include_refusal(ReadStatus::directory, *folder), reader);
  std::string tried;
  if (places.size() > 1) {
    for (const std::string& place : places)
      tried += (tried.empty() ? " (tried '" : ", '") + place + "'";
    tried += ")";
  }
  line_error(run.io, kIncludeRefused, include_refusal(ReadStatus::cannot_open, name) + tried, reader);
}

// Whether a marker line carries `name` whole: the track reader takes a
// backslash, and in Shift-JIS text a lead byte, together with the byte after
// it, so the name must end where it ends whether or not the text is
// Shift-JIS.
bool marker_can_hold(const std::string& name) {
  if (name.find_first_of(std::string("\"\n\0", 3)) != std::string::npos) return false;
  for (bool kanji : {false, true}) {
    size_t i = 0;
    while (i < name.size()) {
      const auto c = static_cast<uint8_t>(name[i]);
      i += c == '\\' || (kanji && is_lead_byte(c)) ? 2 : 1;
    }
    if (i != name.size()) return false;
  }
  return true;
}

void do_include(PreprocRun& run, LineReader& reader, size_t arg, const Directive&) {
  if (run.depth >= kMaxIncludeDepth) line_error(run.io, kNestingTooDeep, reader);
  if (++run.inclusions > run.io.limits.inclusions) line_error(run.io, kTooManyInclusions, reader);
  size_t quote = string_argument(run, reader, arg, false);
  std::string name = reader.buf.substr(arg + 1, quote - arg - 1);  // as written
  if (scan_string(run.io, reader, arg + 1, true, false) < 0) line_error(run.io, kStringNotClosed, reader);
  std::string converted = reader.buf.c_str() + arg + 1;
  MFilePtr in = open_include(run, reader, converted);
  // Messages name the file where it was found, so that an editor opens it;
  // a name the marker line cannot carry keeps the name as written.
  const std::string found = run.io.files->shown_name(in->name);
  if (marker_can_hold(found)) name = found;
  write_marker(run, 1, &name, nullptr);
  run.io.files_read.push_back(in->name);
  ++run.depth;
  const int32_t includer = run.file;
  if (run.io.source_map)
    run.file = run.io.source_map->file_index(found, run.io.files->identity(in->name),
                                              static_cast<int32_t>(run.io.files_read.size() - 1));
  preprocess_file(run, &name, *in);
  run.file = includer;
  --run.depth;
  mf_close(in);
  const std::string* marker = reader.marker_name ? &*reader.marker_name : nullptr;
  write_marker(run, reader.line + 1, marker, reader.file_name);
  // The marker numbers the line after the directive: the empty lines owed for
  // a continued directive line would count twice.
  reader.pending_empty = 0;
}

void do_text(PreprocRun& run, LineReader& reader, size_t arg, const Directive& d) {
  string_argument(run, reader, arg, true);
  std::string text = reader.buf.c_str() + arg + 1;
  if (text.size() > kMaxTextLength)
    line_error(run.io, kDirectiveTooLong, std::string("ERROR! ") + d.name + " too long", reader);
  echo(run, std::string(d.name) + ": \"" + text + "\"\n");
  run.settings.dir.*d.text = std::move(text);
  if (reader.positions && !reader.positions->kept.empty()) {
    const LineSpan& hash = reader.positions->kept.front();
    (*run.io.source_map).*d.where = {run.file, hash.line, hash.column};
  }
}

void do_number(PreprocRun& run, LineReader& reader, size_t arg, const Directive& d) {
  size_t end = arg;
  int32_t value = read_decimal(reader.buf, end);
  if (end == arg || !only_white_from(reader.buf, end)) illegal(run, reader);
  // Zero steps per quarter note or a zero tempo scale cannot be compiled, and
  // larger numbers would turn negative in 16 bits.
  if (value == 0 || value > kMaxNumber)
    line_error(run.io, kDirectiveOutOfRange,
               std::string("ERROR! ") + d.name + " out of range (1 to 32767)", reader);
  echo(run, std::string(d.name) + ": " + std::to_string(value) + "\n");
  run.settings.dir.*d.number = static_cast<int16_t>(value);
}

void toggle(bool& flag) {
  flag = !flag;
}

void do_swap(PreprocRun& run, LineReader& reader, size_t arg, const Directive&) {
  const std::string& b = reader.buf;
  for (size_t p = arg; b[p] != 0; p = skip_white(b, p + 2)) {
    if (b[p] == '(' && b[p + 1] == ')')
      toggle(run.settings.opt.opt_swap_velocity);
    else if (b[p] == '<' && b[p + 1] == '>')
      toggle(run.settings.opt.opt_swap_octave);
    else
      illegal(run, reader);
  }
}

void do_german(PreprocRun& run, LineReader& reader, size_t arg, const Directive&) {
  if (reader.buf[arg] != 0) illegal(run, reader);
  toggle(run.settings.dir.german);
}

void do_bc525(PreprocRun& run, LineReader& reader, size_t arg, const Directive&) {
  if (reader.buf[arg] != 0) illegal(run, reader);
  run.settings.dir.bc525 = true;
}

// In this order: an abbreviation selects the first name it begins, and the
// empty word selects "include".
const Directive directive_table[] = {
    {"include", do_include, nullptr, nullptr, nullptr},
    {"title", do_text, &Directives::title_text, nullptr, &SourceMap::title_pos},
    {"copyright", do_text, &Directives::copyright_text, nullptr, &SourceMap::copyright_pos},
    {"timebase", do_number, nullptr, &Directives::timebase, nullptr},
    {"swap", do_swap, nullptr, nullptr, nullptr},
    {"german", do_german, nullptr, nullptr, nullptr},
    {"bc525", do_bc525, nullptr, nullptr, nullptr},
    {"xtempo", do_number, nullptr, &Directives::xtempo, nullptr},
};

const Directive* find_directive(const char* word, size_t len) {
  for (const Directive& d : directive_table)
    if (len <= std::strlen(d.name) && std::strncmp(d.name, word, len) == 0) return &d;
  return nullptr;
}

// "#" and a number, optionally a file name: the next physical line gets that
// number. The marker is checked whole before the count changes, so that an
// error names the marker's own line.
void line_marker(PreprocRun& run, LineReader& reader, size_t digits) {
  size_t p = digits;
  int64_t number = 0;  // kept at the range's end plus one when larger
  for (; is_digit(byte_at(reader.buf, p)); ++p)
    number = std::min<int64_t>(number * 10 + (reader.buf[p] - '0'), int64_t{kMaxLineNumber} + 1);
  p = skip_white(reader.buf, p);
  std::optional<std::string> name;
  if (reader.buf[p] == '"') {
    size_t quote = string_argument(run, reader, p, false);
    name = reader.buf.substr(p + 1, quote - p - 1);
  } else if (reader.buf[p] != 0) {
    illegal(run, reader);
  }
  // Line 0 would read as "no comment open", and larger numbers would wrap.
  if (number < 1 || number > kMaxLineNumber) line_error(run.io, kLineOutOfRange, reader);
  reader.marker_name = std::move(name);
  reader.line = static_cast<int32_t>(number - 1);
  const std::string* marker = reader.marker_name ? &*reader.marker_name : nullptr;
  write_marker(run, static_cast<int32_t>(number), marker, reader.file_name);
  reader.pending_empty = 0;  // the marker numbers the next physical line itself
}

}  // namespace

void run_directive(PreprocRun& run, LineReader& reader) {
  size_t s = skip_white(reader.buf, 1);
  if (is_digit(byte_at(reader.buf, s))) {
    line_marker(run, reader, s);
    return;
  }
  size_t end = s;
  while (is_alnum(byte_at(reader.buf, end)))
    ++end;
  const Directive* d = find_directive(reader.buf.c_str() + s, end - s);
  if (!d) illegal(run, reader);
  d->run(run, reader, skip_white(reader.buf, end), *d);
  // An empty line stands for the directive line; an include has written
  // its markers instead.
  if (d->run != do_include) end_out_line(run);
}

}  // namespace kantel
