// The documents the client has open: their unsaved text, which the
// compilations read in place of the files on disk.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "score_tokens.h"
#include "text_lines.h"

namespace lsp {

class Document {
 public:
  Document(std::string uri, std::string text, int version);
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  const std::string& uri() const { return uri_; }
  const std::string& path() const { return path_; }  // "" when the URI names no local file
  /// What the compiler calls it: its path, or its URI when it has none.
  const std::string& name() const { return path_.empty() ? uri_ : path_; }
  const std::string& text() const { return text_; }
  const TextLines& lines() const { return lines_; }
  int version() const { return version_; }
  /// The tokens of the text, made once per version.
  const ScoreTokens& tokens() const;

  /// The whole text replaced.
  void set_text(std::string text, int version);
  /// The text of `range` replaced by `text` (an incremental change).
  void edit(Range range, Encoding e, const std::string& text, int version);

 private:
  std::string uri_;
  std::string path_;
  std::string text_;
  TextLines lines_;  // of text_
  int version_;
  mutable std::unique_ptr<ScoreTokens> tokens_;  // of text_, made when first asked for
};

class DocumentStore {
 public:
  Document& open(const std::string& uri, std::string text, int version);
  void close(const std::string& uri);
  Document* find(const std::string& uri);
  /// The open document a compilation calls `name`, null when none is open.
  const Document* find_name(const std::string& name) const;
  const std::map<std::string, std::unique_ptr<Document>>& all() const { return docs_; }

 private:
  std::map<std::string, std::unique_ptr<Document>> docs_;  // by URI
};

}  // namespace lsp
