// One compilation of an open score with the unsaved text of every open
// document laid over the disk: its diagnostics by file, and the events with
// their places that hovers and hints read.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents.h"
#include "kantel/codes.h"
#include "kantel/compile.h"
#include "midi_walk.h"

namespace lsp {

struct FileDiagnostic {
  kantel::Severity severity;
  std::string code;
  std::string message;
  int line = 0;    // 1-based; 0 none
  int column = 0;  // 1-based byte column; 0 none
};

struct Analysis {
  std::string main_path;                                         // the score compiled
  int version = 0;                                               // of its document then
  kantel::CompileResult result;                                  // events too, with_events
  bool with_events = false;                                      // compiled with positions
  std::vector<std::string> paths;                                // absolute, by result.files index
  std::map<std::string, std::vector<FileDiagnostic>> by_path;    // every file named
  std::unique_ptr<MidiWalk> walk;                                // made by prepare()

  /// The index in result.files of a path, -1 when the compilation did not read it.
  int file_index(const std::string& path) const;
  /// Reads the file's events, once.
  const MidiWalk& prepare();
};

/// The compilation options of the server: lint warnings, positions, a fixed seed.
kantel::CompileOptions server_options();

/// Compiles the score at `main_path` (a document's path) as it stands in `docs`;
/// with `events`, the place of every event too (which takes the compilation twice as long).
std::unique_ptr<Analysis> analyze(const std::string& main_path, const DocumentStore& docs,
                                  bool events);

/// `name` as the compiler named it, made absolute against the working directory.
std::string absolute_path(const std::string& name);

}  // namespace lsp
