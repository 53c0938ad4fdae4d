// The C interface over the C++ one: the options and the result behind
// opaque pointers, read field by field. Nothing here throws: C has no way
// to catch it.
#include "kantel/kantel.h"

#include <new>
#include <string>
#include <vector>

#include "kantel/compile.h"

// The caller owns this from kantel_options_new to kantel_options_free. The text of the last
// refusal lives here, so the pointer kantel_options_error gives out holds until the next
// kantel_options_parse or the free.
struct kantel_options {
  kantel::CompileOptions options;
  std::string error;                        // the last refusal of kantel_options_parse
  kantel::Code error_code = kantel::Code::none;
};

// Owns what a compilation returned. The accessors below hand out pointers into it, not copies, so
// those pointers die with kantel_result_free.
struct kantel_result {
  kantel::CompileResult r;
};

namespace {

// Each flag and the option it sets.
struct FlagField {
  unsigned flag;
  bool kantel::CompileOptions::*field;
  bool when_set;  // the value the flag gives (-m turns Shift-JIS off)
};
// Read in both directions, by kantel_options_set_flags and kantel_options_flags, so a switch added
// here works in both. KANTEL_GNU_MESSAGES is missing because its option is an enum, not a bool;
// both functions treat it by hand.
constexpr FlagField kFlagFields[] = {
    {KANTEL_FORMAT0, &kantel::CompileOptions::format0, true},
    {KANTEL_SWAP_OCTAVE, &kantel::CompileOptions::swap_octave, true},
    {KANTEL_SWAP_VELOCITY, &kantel::CompileOptions::swap_velocity, true},
    {KANTEL_NO_SHIFT_JIS, &kantel::CompileOptions::shift_jis, false},
    {KANTEL_WARN_ONLY, &kantel::CompileOptions::warn_only, true},
    {KANTEL_CLASSIC, &kantel::CompileOptions::classic, true},
    {KANTEL_LINT, &kantel::CompileOptions::lint, true},
    {KANTEL_POSITIONS, &kantel::CompileOptions::positions, true},
    {KANTEL_READ_DISK, &kantel::CompileOptions::read_disk, true},
};

// The one bounds check behind the indexed accessors: a null list (from a null result) and an index
// past the end both give null, which each accessor then turns into its own value for "no such
// item".
template <class T>
const T* at(const std::vector<T>* list, size_t i) {
  return list && i < list->size() ? &(*list)[i] : nullptr;
}

const std::vector<kantel::Diagnostic>* diagnostics(const kantel_result* r) {
  return r ? &r->r.diagnostics : nullptr;
}
const std::vector<kantel::TrackSummary>* tracks(const kantel_result* r) {
  return r ? &r->r.tracks : nullptr;
}
const std::vector<kantel::EventSource>* events(const kantel_result* r) {
  return r ? &r->r.events : nullptr;
}

// Has static lifetime, so the text accessors can return a pointer into it for a null result and C
// callers still get a terminated string.
const std::string kEmpty;

// The size is optional. It is the string's full length, so a caller who needs bytes past an
// embedded NUL must ask for it.
const char* text(const std::string& s, size_t* size) {
  if (size) *size = s.size();
  return s.c_str();
}

}  // namespace

extern "C" {

const char* kantel_version(void) {
  return kantel::version();
}

const char* kantel_code_name(int code) {
  // The range is checked before the cast, so a number such as -1 or 0x10000 is looked up as code 0
  // instead of being cut down to some other code.
  return kantel::code_name(static_cast<kantel::Code>(code < 0 || code > 0xFFFF ? 0 : code));
}

kantel_options* kantel_options_new(void) {
  // The nothrow form gives null when the object's memory cannot be had, where plain new would
  // throw into C.
  return new (std::nothrow) kantel_options;
}

void kantel_options_free(kantel_options* options) {
  delete options;
}

void kantel_options_set_flags(kantel_options* options, unsigned flags) {
  if (!options) return;
  // Sets each listed option both ways, so a flag left out is switched back, not left alone. With
  // flags 0, shift_jis becomes true and the other fields of the table false, whatever an earlier
  // kantel_options_parse had chosen.
  for (const FlagField& f : kFlagFields)
    options->options.*f.field = (flags & f.flag) ? f.when_set : !f.when_set;
  options->options.message_format =
      (flags & KANTEL_GNU_MESSAGES) ? kantel::MessageFormat::gnu : kantel::MessageFormat::console;
}

unsigned kantel_options_flags(const kantel_options* options) {
  if (!options) return 0;
  unsigned flags = 0;
  // The inverse of the setter: a flag is reported when its field holds the value the flag gives,
  // so shift_jis == false yields KANTEL_NO_SHIFT_JIS.
  for (const FlagField& f : kFlagFields)
    if (options->options.*f.field == f.when_set) flags |= f.flag;
  if (options->options.message_format == kantel::MessageFormat::gnu) flags |= KANTEL_GNU_MESSAGES;
  return flags;
}

void kantel_options_set_transpose(kantel_options* options, int semitones) {
  if (options) options->options.transpose = static_cast<int16_t>(semitones);
}

void kantel_options_set_seed(kantel_options* options, uint32_t seed) {
  if (options) options->options.seed = seed;
}

int kantel_options_add_include_dir(kantel_options* options, const char* dir) {
  if (!options || !dir) return KANTEL_FAILED;
  try {
    options->options.include_dirs.emplace_back(dir);
  } catch (...) {
    return KANTEL_FAILED;
  }
  return KANTEL_OK;
}

int kantel_options_parse(kantel_options* options, const char* const* args, size_t count) {
  // A null args is accepted with a count of 0, which parses an empty list and so starts again from
  // what the parser gives for no switches.
  if (!options || (count > 0 && !args)) return KANTEL_FAILED;
  try {
    std::vector<std::string> list;
    for (size_t i = 0; i < count; ++i)
      list.emplace_back(args[i] ? args[i] : "");
    kantel::ParsedSwitches parsed = kantel::parse_switches(list);
    options->error.clear();
    options->error_code = kantel::Code::none;
    // The options are replaced as a whole and only on success: a refusal leaves the old ones
    // untouched, while a success also drops what the setters had stored before. Callers who mix
    // the two should parse first.
    if (parsed.status == kantel::Status::ok && parsed.names.empty()) {
      options->options = std::move(parsed.options);
      return KANTEL_OK;
    }
    // The switches were good but a file name stood among them. Names have no place here, since
    // kantel_compile takes the sources itself; the error code stays none, so the text alone tells
    // of this refusal.
    if (parsed.status == kantel::Status::ok) {
      options->error = "unexpected argument '" + parsed.names[0] + "'";
    } else {
      // Relies on the parser giving at least one diagnostic with a status other than ok; the last
      // one is kept as the reason.
      options->error = parsed.diagnostics.back().message;
      options->error_code = parsed.diagnostics.back().code;
    }
  } catch (...) {
    options->error = "out of memory";
  }
  return KANTEL_FAILED;
}

const char* kantel_options_error(const kantel_options* options) {
  return options ? options->error.c_str() : "";
}

int kantel_options_error_code(const kantel_options* options) {
  return options ? static_cast<int>(options->error_code) : 0;
}

kantel_result* kantel_compile(const char* main_name, const kantel_file* files, size_t file_count,
                              const kantel_options* options) {
  try {
    std::vector<kantel::SourceFile> given;
    given.reserve(file_count);
    // A null files skips the loop whatever file_count says. Names and bytes are copied, the bytes
    // by their size, so a source may hold NULs and the caller's buffers need not outlive the call.
    // A null name or null bytes counts as empty.
    for (size_t i = 0; files && i < file_count; ++i)
      given.push_back({files[i].name ? files[i].name : "",
                       files[i].bytes ? std::string(files[i].bytes, files[i].size) : ""});
    auto* result = new kantel_result;
    result->r = kantel::compile(main_name ? main_name : "", given,
                                options ? options->options : kantel::CompileOptions{});
    return result;
  } catch (...) {
    // Null means that something threw. A compilation that returns gives a result whatever its
    // status, so callers must look at kantel_result_status as well.
    return nullptr;
  }
}

void kantel_result_free(kantel_result* result) {
  delete result;
}

int kantel_result_status(const kantel_result* result) {
  // A null result reads as failed, so what kantel_compile returns can be passed here unchecked.
  return result ? static_cast<int>(result->r.status) : KANTEL_FAILED;
}

const uint8_t* kantel_result_midi(const kantel_result* result, size_t* size) {
  if (size) *size = result ? result->r.midi.size() : 0;
  // An empty vector's data() may be any pointer, so no output is made a plain null, with size 0.
  return result && !result->r.midi.empty() ? result->r.midi.data() : nullptr;
}

const char* kantel_result_console(const kantel_result* result, size_t* size) {
  return result ? text(result->r.console, size) : text(kEmpty, size);
}

const char* kantel_result_errors(const kantel_result* result, size_t* size) {
  return result ? text(result->r.errors, size) : text(kEmpty, size);
}

size_t kantel_file_count(const kantel_result* result) {
  return result ? result->r.files.size() : 0;
}

const char* kantel_file_name(const kantel_result* result, size_t i) {
  const std::string* name = at(result ? &result->r.files : nullptr, i);
  return name ? name->c_str() : nullptr;
}

size_t kantel_diagnostic_count(const kantel_result* result) {
  return result ? result->r.diagnostics.size() : 0;
}

int kantel_diagnostic_severity(const kantel_result* result, size_t i) {
  const kantel::Diagnostic* d = at(diagnostics(result), i);
  // -1 marks a missing diagnostic. Of those that exist, whatever is not an error is reported as a
  // warning.
  if (!d) return -1;
  return d->severity == kantel::Severity::error ? KANTEL_ERROR : KANTEL_WARNING;
}

int kantel_diagnostic_code(const kantel_result* result, size_t i) {
  const kantel::Diagnostic* d = at(diagnostics(result), i);
  return d ? static_cast<int>(d->code) : 0;
}

const char* kantel_diagnostic_message(const kantel_result* result, size_t i) {
  const kantel::Diagnostic* d = at(diagnostics(result), i);
  return d ? d->message.c_str() : nullptr;
}

const char* kantel_diagnostic_file(const kantel_result* result, size_t i) {
  const kantel::Diagnostic* d = at(diagnostics(result), i);
  return d ? d->file.c_str() : nullptr;
}

int kantel_diagnostic_line(const kantel_result* result, size_t i) {
  const kantel::Diagnostic* d = at(diagnostics(result), i);
  // The 0 for a missing diagnostic cannot be told from a stored 0; compare the index with
  // kantel_diagnostic_count first. The same holds for the column and the code.
  return d ? d->line : 0;
}

int kantel_diagnostic_column(const kantel_result* result, size_t i) {
  const kantel::Diagnostic* d = at(diagnostics(result), i);
  return d ? d->column : 0;
}

size_t kantel_track_count(const kantel_result* result) {
  return result ? result->r.tracks.size() : 0;
}

const char* kantel_track_name(const kantel_result* result, size_t i) {
  const kantel::TrackSummary* t = at(tracks(result), i);
  return t ? t->name.c_str() : nullptr;
}

int32_t kantel_track_steps(const kantel_result* result, size_t i) {
  const kantel::TrackSummary* t = at(tracks(result), i);
  return t ? t->steps : 0;
}

const char* kantel_track_title(const kantel_result* result, size_t i) {
  const kantel::TrackSummary* t = at(tracks(result), i);
  return t ? t->title.c_str() : nullptr;
}

size_t kantel_event_count(const kantel_result* result) {
  return result ? result->r.events.size() : 0;
}

int kantel_event_track(const kantel_result* result, size_t i) {
  const kantel::EventSource* e = at(events(result), i);
  // Track, status byte and key give -1 for a missing event, while step and offset give 0, which a
  // real event may hold too.
  return e ? e->track : -1;
}

int32_t kantel_event_step(const kantel_result* result, size_t i) {
  const kantel::EventSource* e = at(events(result), i);
  return e ? e->step : 0;
}

uint32_t kantel_event_offset(const kantel_result* result, size_t i) {
  const kantel::EventSource* e = at(events(result), i);
  return e ? e->offset : 0;
}

int kantel_event_status_byte(const kantel_result* result, size_t i) {
  const kantel::EventSource* e = at(events(result), i);
  return e ? e->status_byte : -1;
}

int kantel_event_key(const kantel_result* result, size_t i) {
  const kantel::EventSource* e = at(events(result), i);
  return e ? e->key : -1;
}

int kantel_event_position(const kantel_result* result, size_t i, int call, int* line,
                          int* column) {
  const kantel::EventSource* e = at(events(result), i);
  const kantel::SourcePosition none;
  // A nonzero call picks the event's call position, zero its own. A missing event falls back to a
  // default-constructed position, so line and column are written even then, unless the caller
  // passed null for them.
  const kantel::SourcePosition& p = !e ? none : call ? e->call : e->pos;
  if (line) *line = p.line;
  if (column) *column = p.column;
  return p.file;
}

}  // extern "C"
