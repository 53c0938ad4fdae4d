// The library's door for JavaScript: a request is built up file by file and
// switch by switch, compiled once, and its result read field by field from
// the module's memory (web/wasm/kantel.mjs does all of this). Plain C
// functions, so that the glue needs no code generated at run time.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kantel/compile.h"
#include "score_model.h"
#include "score_pack.h"

namespace {

struct Request {
  std::vector<kantel::SourceFile> files;  // the score and its include files
  std::vector<std::string> switches;      // as the command line gives them
  std::optional<uint32_t> seed;           // over any "--seed" among the switches
  bool positions = false;                 // every event with its source
  bool model = false;                     // the score read from the file made, packed
};

// The result and the flat tables the glue reads it through.
struct Response {
  kantel::CompileResult result;
  std::vector<std::string> codes;    // each diagnostic's code as text
  std::vector<int32_t> diagnostics;  // per diagnostic: severity, line, column, file index
  std::vector<int32_t> events;       // per event: track, step, offset, pos f/l/c, call f/l/c
  std::vector<uint8_t> packed;       // the studio's packed score of `midi` (score_pack.h)
};

std::string text(const char* bytes, size_t size) { return std::string(bytes, size); }

int file_index(const kantel::CompileResult& r, const std::string& name) {
  for (size_t i = 0; i < r.files.size(); ++i)
    if (r.files[i] == name) return int(i);
  return -1;
}

// The page draws and plays the score the way the studio does: its model read
// from the file made, packed with the commands' places in the files' text.
void pack(Response& out, const Request& q) {
  const kantel::CompileResult& r = out.result;
  std::vector<std::string> sources;
  for (const auto& name : r.files) {
    auto f = std::find_if(q.files.begin(), q.files.end(), [&](const auto& g) { return g.name == name; });
    sources.push_back(f == q.files.end() ? std::string() : f->bytes);
  }
  std::vector<studio::EventSource> events;
  events.reserve(r.events.size());
  for (const auto& e : r.events)
    events.push_back({e.track, e.offset, {e.pos.file, e.pos.line, e.pos.column},
                      {e.call.file, e.call.line, e.call.column}});
  std::vector<studio::TrackSummary> tracks;
  for (const auto& t : r.tracks) tracks.push_back({t.name, t.title});
  studio::ScoreModel model = studio::read_score_model(r.midi);
  out.packed = studio::pack_score({&model, q.positions ? &events : nullptr, &sources, &tracks});
}

void flatten(Response& out, const Request& q) {
  const kantel::CompileResult& r = out.result;
  if (q.model && r.status == kantel::Status::ok) pack(out, q);
  for (const auto& d : r.diagnostics) {
    out.codes.push_back(kantel::code_name(d.code));
    out.diagnostics.insert(out.diagnostics.end(),
                           {d.severity == kantel::Severity::error ? 0 : 1, d.line, d.column,
                            file_index(r, d.file)});
  }
  out.events.reserve(r.events.size() * 9);
  for (const auto& e : r.events)
    out.events.insert(out.events.end(),
                      {e.track, e.step, int32_t(e.offset), e.pos.file, e.pos.line, e.pos.column,
                       e.call.file, e.call.line, e.call.column});
}

// The texts the glue reads, in the order of its TEXT table.
const std::string& text_of(const Response& out, int kind, size_t i) {
  const kantel::CompileResult& r = out.result;
  switch (kind) {
    case 0: return r.console;
    case 1: return r.errors;
    case 2: return r.files[i];
    case 3: return out.codes[i];
    case 4: return r.diagnostics[i].message;
    case 5: return r.diagnostics[i].file;
    case 6: return r.tracks[i].name;
    default: return r.tracks[i].title;
  }
}

// The switches' own messages (an obsolete switch's note, a refusal) come
// first, in the form they ask for, as the program shows them.
void put_switch_messages(kantel::ParsedSwitches& parsed, kantel::CompileResult& r) {
  const bool gnu = parsed.options.message_format == kantel::MessageFormat::gnu;
  std::string errors;
  for (const auto& d : parsed.diagnostics)
    errors += std::string("kantel: ") +
              (d.severity == kantel::Severity::error ? "error: " : "warning: ") + d.message + "\n";
  if (gnu)
    r.errors.insert(0, errors);
  else
    r.console.insert(0, parsed.console);
  r.diagnostics.insert(r.diagnostics.begin(), parsed.diagnostics.begin(),
                       parsed.diagnostics.end());
}

// Switches that are refused (or file names among them) fail the compilation
// with their message.
kantel::CompileResult compile_request(const Request& q, const std::string& main) {
  kantel::ParsedSwitches parsed = kantel::parse_switches(q.switches);
  kantel::CompileOptions& options = parsed.options;
  if (q.seed) options.seed = q.seed;
  options.positions = q.positions;
  kantel::CompileResult r;
  if (parsed.status == kantel::Status::ok && parsed.names.empty())
    r = kantel::compile(main, q.files, options);
  put_switch_messages(parsed, r);
  return r;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE Request* kw_request() { return new Request; }

EMSCRIPTEN_KEEPALIVE void kw_add_file(Request* q, const char* name, size_t name_size,
                                      const char* bytes, size_t size) {
  q->files.push_back({text(name, name_size), text(bytes, size)});
}

EMSCRIPTEN_KEEPALIVE void kw_add_switch(Request* q, const char* s, size_t size) {
  q->switches.push_back(text(s, size));
}

EMSCRIPTEN_KEEPALIVE void kw_set_seed(Request* q, uint32_t seed) { q->seed = seed; }

EMSCRIPTEN_KEEPALIVE void kw_set_positions(Request* q, int on) { q->positions = on != 0; }

EMSCRIPTEN_KEEPALIVE void kw_set_model(Request* q, int on) { q->model = on != 0; }

/// Compiles and frees the request; the response lives until kw_free.
EMSCRIPTEN_KEEPALIVE Response* kw_compile(Request* q, const char* main, size_t main_size) {
  auto* out = new Response;
  out->result = compile_request(*q, text(main, main_size));
  flatten(*out, *q);
  delete q;
  return out;
}

EMSCRIPTEN_KEEPALIVE void kw_free(Response* r) { delete r; }

EMSCRIPTEN_KEEPALIVE int kw_status(const Response* r) { return int(r->result.status); }
EMSCRIPTEN_KEEPALIVE const uint8_t* kw_midi(const Response* r) { return r->result.midi.data(); }
EMSCRIPTEN_KEEPALIVE size_t kw_midi_size(const Response* r) { return r->result.midi.size(); }
EMSCRIPTEN_KEEPALIVE size_t kw_file_count(const Response* r) { return r->result.files.size(); }
EMSCRIPTEN_KEEPALIVE size_t kw_diag_count(const Response* r) { return r->result.diagnostics.size(); }
EMSCRIPTEN_KEEPALIVE const int32_t* kw_diag_table(const Response* r) { return r->diagnostics.data(); }
EMSCRIPTEN_KEEPALIVE size_t kw_track_count(const Response* r) { return r->result.tracks.size(); }
EMSCRIPTEN_KEEPALIVE int32_t kw_track_steps(const Response* r, size_t i) {
  return r->result.tracks[i].steps;
}

/// With the model asked for: the packed score (web/common/score.js reads it).
EMSCRIPTEN_KEEPALIVE const uint8_t* kw_packed(const Response* r) { return r->packed.data(); }
EMSCRIPTEN_KEEPALIVE size_t kw_packed_size(const Response* r) { return r->packed.size(); }

/// A text of the result, by kind (the glue's TEXT table) and index; texts may
/// hold any byte, NUL too, so each is read with its size.
EMSCRIPTEN_KEEPALIVE const char* kw_text(const Response* r, int kind, size_t i) {
  return text_of(*r, kind, i).data();
}
EMSCRIPTEN_KEEPALIVE size_t kw_text_size(const Response* r, int kind, size_t i) {
  return text_of(*r, kind, i).size();
}

EMSCRIPTEN_KEEPALIVE size_t kw_event_count(const Response* r) { return r->result.events.size(); }
EMSCRIPTEN_KEEPALIVE const int32_t* kw_event_table(const Response* r) { return r->events.data(); }

}  // extern "C"
