// The source map file that "--map" writes beside the output: the score's
// files, its tracks and every event of the output with the place of the
// command that wrote it, as JSON (doc/source-map.md describes it).
#pragma once

#include <string>

#include "compiler/context.h"

namespace kantel {

/// The map's version: raised whenever a reader of the previous one would
/// misread it.
constexpr int kMapVersion = 1;

/// "song.map.json" for the output "song.mid" (its extension replaced), or
/// beside the source for an output on standard output.
std::string map_name_for(const std::string& out_name, const std::string& source_path);

/// Writes the whole map of a finished run that kept positions into `out`.
void write_map_json(const Context& ctx, MFile& out);

}  // namespace kantel
