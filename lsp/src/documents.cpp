/*
 * Keeps open texts by URI, each with a line table and tokens derived from it. Whole and
 * incremental changes both end in set_text, which rebuilds the line table at once and drops the
 * tokens, to be remade at the next request for them.
 */
#include "documents.h"

#include <algorithm>

#include "uri.h"

namespace lsp {

Document::Document(std::string uri, std::string text, int version)
    : uri_(std::move(uri)), path_(uri_to_path(uri_)), version_(version) {
  set_text(std::move(text), version);
}

void Document::set_text(std::string text, int version) {
  text_ = std::move(text);
  lines_ = TextLines(text_);
  version_ = version;
  tokens_.reset();
}

const ScoreTokens& Document::tokens() const {
  if (!tokens_) tokens_ = std::make_unique<ScoreTokens>(tokenize(text_));
  return *tokens_;
}

void Document::edit(Range range, Encoding e, const std::string& text, int version) {
  size_t from = lines_.offset(range.start, e);
  // A range that ends before it starts deletes nothing: offsets 8 and 5 both become 8, which
  // leaves a plain insertion.
  size_t to = std::max(from, lines_.offset(range.end, e));
  std::string next = text_.substr(0, from) + text + text_.substr(to);
  set_text(std::move(next), version);
}

Document& DocumentStore::open(const std::string& uri, std::string text, int version) {
  auto& slot = docs_[uri];
  // Opening a URI again destroys its former Document, so pointers and references to that one must
  // not be kept.
  slot = std::make_unique<Document>(uri, std::move(text), version);
  return *slot;
}

void DocumentStore::close(const std::string& uri) { docs_.erase(uri); }

Document* DocumentStore::find(const std::string& uri) {
  auto it = docs_.find(uri);
  return it == docs_.end() ? nullptr : it->second.get();
}

const Document* DocumentStore::find_name(const std::string& name) const {
  for (const auto& [uri, doc] : docs_)
    if (doc->name() == name) return doc.get();
  return nullptr;
}

}  // namespace lsp
