/*
 * Takes JSON-RPC messages one at a time, finds the handler by name in one table and sends the
 * result or an error. Edits change only the stored text and enter a time in `due_`; the
 * compilation runs once `run_due` is called at or after that time, or earlier when a request needs
 * its result. Compilations are kept in `analyses_` under the main score's name, and a file that
 * another score includes is served by that score's compilation. `publish` merges them into one
 * list of diagnostics per file and sends the lists that differ from those sent before.
 * `initialize` must come first, and after `shutdown` only `exit` is carried out.
 */
#include "server.h"

#include <fstream>
#include <iterator>

#include "lsp_features.h"
#include "uri.h"

namespace lsp {

using nlohmann::json;

namespace {

// Error codes of JSON-RPC and of the protocol.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kServerNotInitialized = -32002;
constexpr int kRequestCancelled = -32800;

// JSON text that is valid UTF-8 whatever the score's bytes were.
std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// Gives a shared null when `j` is no object or lacks the key, so nested calls need no checks in
// between. An absent key and an explicit null look the same. The result refers into `j`, which
// must outlive it.
const json& field(const json& j, const char* key) {
  static const json none;
  if (!j.is_object()) return none;
  auto it = j.find(key);
  return it == j.end() ? none : *it;
}

// For values a handler cannot do without: the throw ends the handler, and `dispatch` answers a
// request with the error or drops a notification.
std::string string_field(const json& j, const char* key) {
  const json& v = field(j, key);
  if (!v.is_string()) throw RequestError{kInvalidParams, std::string("'") + key + "' is missing"};
  return v.get<std::string>();
}

// A string or a fraction counts as missing: "5" and 5.0 both give `otherwise`.
int int_field(const json& j, const char* key, int otherwise) {
  const json& v = field(j, key);
  return v.is_number_integer() ? v.get<int>() : otherwise;
}

Position position_of(const json& p) {
  return {std::max(0, int_field(p, "line", 0)), std::max(0, int_field(p, "character", 0))};
}

// The text of a file a compilation read, for its line and column counts:
// the open document's, else the disk's.
std::string file_text(const DocumentStore& docs, const std::string& name) {
  if (const Document* d = docs.find_name(name)) return d->text();
  // A file that cannot be opened reads as an empty text.
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Names are matched exactly. A new request needs a row here and, for clients to send it, its
// capability in `initialize`. `$/cancelRequest` does nothing here because `dispatch` learns of
// cancellations through its `cancelled` callback.
const Server::Method Server::kMethods[] = {
    {"initialize", &Server::initialize, false},
    {"initialized", &Server::initialized, true},
    {"shutdown", &Server::shutdown, false},
    {"exit", &Server::exit, true},
    {"textDocument/didOpen", &Server::did_open, true},
    {"textDocument/didChange", &Server::did_change, true},
    {"textDocument/didClose", &Server::did_close, true},
    {"textDocument/didSave", &Server::ignore, true},
    {"workspace/didChangeConfiguration", &Server::ignore, true},
    {"$/setTrace", &Server::ignore, true},
    {"$/cancelRequest", &Server::ignore, true},
    {"textDocument/hover", &Server::hover, false},
    {"textDocument/definition", &Server::definition, false},
    {"textDocument/references", &Server::references, false},
    {"textDocument/documentSymbol", &Server::document_symbol, false},
    {"textDocument/foldingRange", &Server::folding_range, false},
    {"textDocument/completion", &Server::completion, false},
    {"textDocument/semanticTokens/full", &Server::semantic_tokens, false},
    {"textDocument/inlayHint", &Server::inlay_hint, false},
};

// `debounce` holds until `initialize` brings a value from the client.
Server::Server(Send send, std::chrono::milliseconds debounce)
    : send_(std::move(send)), debounce_(debounce) {}

// Errors found here are answered with a null id, as no id has been read yet.
void Server::handle(const Frame& frame, const std::function<bool(const json& id)>& cancelled) {
  if (frame.kind == Frame::malformed) {
    reply_error(nullptr, kParseError, "malformed message: " + frame.error);
    return;
  }
  // The `false` makes bad input yield a discarded value instead of an exception; the handlers' try
  // block in `dispatch` does not cover this call.
  json msg = json::parse(frame.body, nullptr, false);
  if (msg.is_discarded()) {
    reply_error(nullptr, kParseError, "the message is not JSON");
    return;
  }
  if (msg.is_array()) {
    reply_error(nullptr, kInvalidRequest, "batches are not supported");
    return;
  }
  dispatch(msg, cancelled);
}

// Checks the message in a fixed order: id, method, cancellation, lifecycle. A message without an
// id, or with a null one, is a notification, and from the method lookup on its failures are
// silent.
void Server::dispatch(const json& msg, const std::function<bool(const json& id)>& cancelled) {
  const json& id = field(msg, "id");
  bool request = !id.is_null();
  if (request && !id.is_string() && !id.is_number_integer()) {
    reply_error(nullptr, kInvalidRequest, "the id is neither a number nor a string");
    return;
  }
  const json& method = field(msg, "method");
  if (!method.is_string()) {
    // A response to a request of ours: the server sends none that needs one.
    if (!request || (!msg.contains("result") && !msg.contains("error")))
      reply_error(request ? id : json(nullptr), kInvalidRequest, "no method");
    return;
  }
  std::string name = method.get<std::string>();
  const Method* m = nullptr;
  for (const Method& candidate : kMethods)
    if (name == candidate.name) m = &candidate;
  if (!m) {
    if (request) reply_error(id, kMethodNotFound, "unknown method: " + name);
    return;
  }
  // Asked before the handler runs, so a cancelled request never starts a compilation.
  if (request && cancelled(id)) {
    reply_error(id, kRequestCancelled, "cancelled");
    return;
  }
  // `exit` passes this check and the next, so a client can end the server in any state.
  if (!initialized_ && name != "initialize" && name != "exit") {
    if (request) reply_error(id, kServerNotInitialized, "initialize first");
    return;
  }
  if (shut_down_ && name != "exit") {
    if (request) reply_error(id, kInvalidRequest, "the server is shut down");
    return;
  }
  // `RequestError` does not derive from `std::exception`, so it needs a catch of its own; that one
  // keeps the code the handler chose, while other exceptions become internal errors.
  try {
    json result = (this->*m->handler)(field(msg, "params"));
    if (request) reply(id, std::move(result));
  } catch (const RequestError& e) {
    if (request) reply_error(id, e.code, e.message);
  } catch (const std::exception& e) {
    // Whatever went wrong stays with this message; the server goes on.
    if (request) reply_error(id, kInternalError, e.what());
  }
}

void Server::reply(const json& id, json result) {
  send_(dump({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}));
}

void Server::reply_error(const json& id, int code, const std::string& message) {
  send_(dump({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}}));
}

void Server::notify(const char* method, json params) {
  send_(dump({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}}));
}

json Server::initialize(const json& params) {
  // `dispatch` lets a repeated `initialize` through, so it is refused here, before it can change
  // the encoding under documents already open.
  if (initialized_) throw RequestError{kInvalidRequest, "initialize was already sent"};
  // UTF-8 is taken wherever it stands in the client's list; otherwise the default UTF-16 stays.
  const json& encodings = field(field(field(params, "capabilities"), "general"), "positionEncodings");
  if (encodings.is_array())
    for (const json& e : encodings)
      if (e == "utf-8") enc_ = Encoding::utf8;
  // -1 stands for a missing value, and like other negative numbers it keeps the present pause.
  // Large values are capped: 90000 becomes 60000, one minute.
  int debounce = int_field(field(params, "initializationOptions"), "debounceMs", -1);
  if (debounce >= 0) debounce_ = std::chrono::milliseconds(std::min(debounce, 60000));
  initialized_ = true;
  json caps = {
      {"positionEncoding", enc_ == Encoding::utf8 ? "utf-8" : "utf-16"},
      {"textDocumentSync", {{"openClose", true}, {"change", 2}, {"save", false}}},
      {"hoverProvider", true},
      {"definitionProvider", true},
      {"referencesProvider", true},
      {"documentSymbolProvider", true},
      {"foldingRangeProvider", true},
      {"completionProvider", {{"triggerCharacters", {"$", "#", "\""}}}},
      {"semanticTokensProvider", {{"legend", semantic_legend()}, {"full", true}}},
      {"inlayHintProvider", true},
  };
  return {{"capabilities", caps}, {"serverInfo", {{"name", "kantel-lsp"}, {"version", "1.0"}}}};
}

json Server::initialized(const json&) { return nullptr; }

// Clearing `due_` leaves `deadline` with nothing to report, and `schedule` adds nothing once the
// flag is set. The flag also makes `exit_code` return 0.
json Server::shutdown(const json&) {
  shut_down_ = true;
  due_.clear();
  return nullptr;
}

// Only sets the flag that `finished` reports; the process is not ended here.
json Server::exit(const json&) {
  exited_ = true;
  return nullptr;
}

json Server::ignore(const json&) { return nullptr; }

json Server::did_open(const json& params) {
  const json& td = field(params, "textDocument");
  std::string uri = string_field(td, "uri");
  Document& doc = docs_.open(uri, string_field(td, "text"), int_field(td, "version", 0));
  // A new document is shown at once; only typing waits for a pause.
  schedule(doc.name(), Clock::now());
  return nullptr;
}

// Changes to a document that is not open are ignored. The compilation waits until `debounce_` has
// passed since the last change.
json Server::did_change(const json& params) {
  const json& td = field(params, "textDocument");
  Document* doc = docs_.find(string_field(td, "uri"));
  if (!doc) return nullptr;
  // Without a version from the client the number still rises by one. All changes in one message
  // get the same version.
  int version = int_field(td, "version", doc->version() + 1);
  const json& changes = field(params, "contentChanges");
  if (!changes.is_array()) throw RequestError{kInvalidParams, "'contentChanges' is missing"};
  // The order matters: each range counts in the text the changes before it have left. A change
  // without a range replaces the whole text.
  for (const json& c : changes) {
    std::string text = string_field(c, "text");
    const json& range = field(c, "range");
    if (range.is_object())
      doc->edit({position_of(field(range, "start")), position_of(field(range, "end"))}, enc_, text,
                version);
    else
      doc->set_text(std::move(text), version);
  }
  schedule(doc->name(), Clock::now() + debounce_);
  return nullptr;
}

json Server::did_close(const json& params) {
  std::string uri = string_field(field(params, "textDocument"), "uri");
  Document* doc = docs_.find(uri);
  if (!doc) return nullptr;
  // Copied before the document is closed, because the name is still needed afterwards.
  std::string name = doc->name();
  docs_.close(uri);
  analyses_.erase(name);
  due_.erase(name);
  // The files that include it read the disk again.
  schedule(name, Clock::now() + debounce_);
  // Publishes without waiting for the pause: with its analysis gone, the closed score's own
  // diagnostics are withdrawn at once.
  publish();
  return nullptr;
}

// A main score is an open document that no other compilation includes. If "song" has been compiled
// and includes "drums", then "drums" is no main. Until "song" is compiled, "drums" counts as one
// and gets its own compilation.
bool Server::is_main(const std::string& name) const {
  for (const auto& [main, a] : analyses_)
    if (main != name && a->file_index(name) > 0) return false;
  return docs_.find_name(name) != nullptr;
}

// A time already set is overwritten, not kept. With a pause of 300 ms, changes at 0 and 200 ms
// lead to one compilation, due at 500 ms. A change to an included file schedules each score that
// read it, and the file itself only if it is a main.
void Server::schedule(const std::string& name, Clock::time_point when) {
  if (shut_down_) return;
  // Each change moves the compilation to the end of the pause it starts.
  auto at = [&](const std::string& main) { due_[main] = when; };
  for (const auto& [main, a] : analyses_)
    if (main != name && a->file_index(name) >= 0) at(main);
  if (is_main(name)) at(name);
}

// `due_` is ordered by name, not by time, so the earliest entry takes a full pass.
std::optional<Clock::time_point> Server::deadline() const {
  std::optional<Clock::time_point> first;
  for (const auto& [main, when] : due_)
    if (!first || when < *first) first = when;
  return first;
}

// Replaces the stored compilation of `main`, or drops it when the document is no longer open. It
// can also erase other entries of `analyses_`, so callers must not go on iterating over that map.
// Publishing is left to them.
void Server::analyze_now(const std::string& main, bool events) {
  due_.erase(main);
  if (!docs_.find_name(main)) {
    analyses_.erase(main);
    return;
  }
  analyses_[main] = analyze(main, docs_, events);
  // A score that now includes an open file takes over that file's own compilation.
  for (auto it = analyses_.begin(); it != analyses_.end();)
    it = it->first != main && analyses_[main]->file_index(it->first) > 0 ? analyses_.erase(it)
                                                                         : std::next(it);
}

// Works in two rounds over the scores that are due, publishing after each.
void Server::run_due(Clock::time_point now) {
  // The names are copied first because `analyze_now` erases from `due_`.
  std::vector<std::string> ready;
  for (const auto& [main, when] : due_)
    if (when <= now) ready.push_back(main);
  if (ready.empty()) return;
  // The diagnostics come from a compilation without positions, which takes
  // half the time; the one that hovers read follows while the client shows them.
  for (const std::string& main : ready)
    analyze_now(main, false);
  publish();
  // The first round may have dropped a score that another one includes; compiling it again would
  // bring its separate diagnostics back.
  for (const std::string& main : ready)
    if (analyses_.count(main)) analyze_now(main, true);
  // Sends only what the second compilation changed, since `publish` skips texts equal to the last
  // ones sent.
  publish();
  for (const std::string& main : ready)
    if (auto it = analyses_.find(main); it != analyses_.end()) it->second->prepare();
  for (const auto& [uri, doc] : docs_.all())
    doc->tokens();
}

// Builds the complete state afresh and compares it with `published_`, so callers need not know
// which files changed.
void Server::publish() {
  std::map<std::string, std::vector<FileDiagnostic>> merged;  // by name
  // A file read by several main scores gets the diagnostics of all of them in one list. A file
  // with an empty list still gets an entry.
  for (const auto& [main, a] : analyses_)
    for (const auto& [name, diags] : a->by_path)
      merged[name].insert(merged[name].end(), diags.begin(), diags.end());
  std::map<std::string, std::string> now;  // URI -> diagnostics
  for (const auto& [name, diags] : merged) {
    const Document* doc = docs_.find_name(name);
    // An open document keeps the URI the client gave, which may be spelt differently from what
    // `path_to_uri` makes of the name.
    std::string uri = doc ? doc->uri() : path_to_uri(name);
    json list;
    if (doc && diags.empty()) {
      list = json::array();
    } else if (doc) {
      list = diagnostics_json(diags, doc->text(), doc->lines(), doc->tokens(), enc_);
    } else {
      // The disk is read only when there are diagnostics to place.
      std::string text = diags.empty() ? "" : file_text(docs_, name);
      list = diagnostics_json(diags, text, TextLines(text), tokenize(text), enc_);
    }
    json params = {{"uri", uri}, {"diagnostics", std::move(list)}};
    // The version becomes part of the compared text, so an open document's diagnostics are sent
    // again for a new version even when the list is the same.
    if (doc) params["version"] = doc->version();
    now[uri] = dump(params);
  }
  // A client keeps diagnostics until they are replaced, so a URI that has dropped out is sent an
  // empty list.
  for (const auto& [uri, text] : published_)
    if (!now.count(uri)) notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
  for (const auto& [uri, text] : now) {
    auto it = published_.find(uri);
    if (it != published_.end() && it->second == text) continue;
    // `text` is already serialized, so it is put into the message as it stands.
    send_("{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/publishDiagnostics\",\"params\":" + text + "}");
  }
  published_ = std::move(now);
}

Document& Server::document_of(const json& params) {
  std::string uri = string_field(field(params, "textDocument"), "uri");
  Document* doc = docs_.find(uri);
  if (!doc) throw RequestError{kInvalidParams, "the document is not open: " + uri};
  return *doc;
}

// When several scores read the document, the first by name answers. A compilation that is due or
// was made without events is redone first, so a request never sees positions from before the last
// edit.
Analysis* Server::analysis_of(const Document& doc) {
  for (const auto& [main, a] : analyses_)
    if (a->file_index(doc.name()) >= 0) {
      if (due_.count(main) || !a->with_events) {
        analyze_now(main, true);
        publish();
      }
      // Looked up again because `analyze_now` may have removed the entry. Both ways out return, as
      // the loop's iterator may no longer be valid.
      auto it = analyses_.find(main);
      return it == analyses_.end() ? nullptr : it->second.get();
    }
  // Reached when no compilation has read the document yet, for instance on a request that follows
  // the opening directly.
  if (is_main(doc.name())) {
    analyze_now(doc.name(), true);
    publish();
    auto it = analyses_.find(doc.name());
    return it == analyses_.end() ? nullptr : it->second.get();
  }
  return nullptr;
}

json Server::hover(const json& params) {
  Document& doc = document_of(params);
  return lsp::hover({doc, enc_, analysis_of(doc), docs_}, position_of(field(params, "position")));
}

json Server::definition(const json& params) {
  Document& doc = document_of(params);
  return lsp::definition({doc, enc_, analysis_of(doc), docs_},
                         position_of(field(params, "position")));
}

json Server::references(const json& params) {
  Document& doc = document_of(params);
  // A missing or non-boolean value counts as false.
  const json& decl = field(field(params, "context"), "includeDeclaration");
  return lsp::references({doc, enc_, analysis_of(doc), docs_},
                         position_of(field(params, "position")), decl.is_boolean() && decl.get<bool>());
}

json Server::document_symbol(const json& params) {
  Document& doc = document_of(params);
  return lsp::document_symbols({doc, enc_, analysis_of(doc), docs_});
}

// Passes no analysis, as completion and semantic tokens do, so these three requests never start a
// compilation.
json Server::folding_range(const json& params) {
  Document& doc = document_of(params);
  return lsp::folding_ranges({doc, enc_, nullptr, docs_});
}

json Server::completion(const json& params) {
  Document& doc = document_of(params);
  return lsp::completion({doc, enc_, nullptr, docs_}, position_of(field(params, "position")));
}

json Server::semantic_tokens(const json& params) {
  Document& doc = document_of(params);
  return lsp::semantic_tokens({doc, enc_, nullptr, docs_});
}

json Server::inlay_hint(const json& params) {
  Document& doc = document_of(params);
  const json& range = field(params, "range");
  Range r{position_of(field(range, "start")), position_of(field(range, "end"))};
  // Without a range the whole document is meant. The end is the line after the last, which
  // `TextLines::offset` maps to the end of the text.
  if (!range.is_object()) r.end = {doc.lines().count(), 0};
  return lsp::inlay_hints({doc, enc_, analysis_of(doc), docs_}, r);
}

}  // namespace lsp
