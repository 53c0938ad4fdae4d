// A score with its include files, as the preprocessor reads them: the
// macro definitions and calls of all its files in that order, for going
// to a definition and finding references.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "documents.h"
#include "score_outline.h"

namespace lsp {

struct SourceView {
  std::string name;  // as the compiler names it (a path, or an untitled document's URI)
  std::string uri;
  std::string text;
  TextLines lines;  // of text
  ScoreTokens tokens;
  ScoreOutline outline;
};

struct PlacedUse {
  const SourceView* file;
  MacroUse use;
  size_t seq;  // its place in the reading of the whole score
};

struct ScoreSet {
  std::vector<std::unique_ptr<SourceView>> files;  // the score first
  std::vector<PlacedUse> definitions;              // in reading order
  std::vector<PlacedUse> calls;                    // in reading order
};

/// The score `root` and what it includes, each file once, 16 deep at most.
ScoreSet read_score_set(const std::string& root, const DocumentStore& docs);

/// Where an include line of `includer` finds its file ("" when nowhere).
std::string resolve_include(const std::string& includer, const std::string& name,
                            const DocumentStore& docs);

}  // namespace lsp
