// The answers of the language features, each from an open document, the
// compilation that read it and the client's position encoding.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "analysis.h"
#include "documents.h"
#include "text_lines.h"

namespace lsp {

using json = nlohmann::json;

struct FeatureContext {
  const Document& doc;
  Encoding enc;
  Analysis* analysis;  // the compilation of doc's current text that read it; null none
  const DocumentStore& docs;
};

json hover(const FeatureContext& c, Position p);
json definition(const FeatureContext& c, Position p);
json references(const FeatureContext& c, Position p, bool with_declaration);
json document_symbols(const FeatureContext& c);
json folding_ranges(const FeatureContext& c);
json completion(const FeatureContext& c, Position p);
json semantic_tokens(const FeatureContext& c);
json inlay_hints(const FeatureContext& c, Range r);

/// The token types and modifiers the semantic tokens use, for the capabilities.
json semantic_legend();

/// The diagnostics of one file as the protocol carries them.
json diagnostics_json(const std::vector<FileDiagnostic>& diags, std::string_view text,
                      const TextLines& lines, const ScoreTokens& tokens, Encoding enc);

// Shared by the features.
json range_json(const TextLines& lines, size_t from, size_t to, Encoding enc);
json position_json(Position p);
/// The index of the token that holds byte `offset` (or ends there), -1 none.
long token_at(const ScoreTokens& st, size_t offset);

}  // namespace lsp
