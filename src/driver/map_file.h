// The source map file that "--map" writes beside the output: the score's
// files, its tracks and every event of the output with the place of the
// command that wrote it, as JSON (doc/source-map.md describes it).
#pragma once

#include <string>

#include "compiler/context.h"
#include "compiler/file_events.h"

namespace kantel {

/// The map's version: raised whenever a reader of the previous one would
/// misread it.
constexpr int kMapVersion = 2;

/// "song.map.json" for the output "song.mid" (its extension replaced), or
/// beside the source for an output on standard output.
std::string map_name_for(const std::string& out_name, const std::string& source_path);

/// Writes the whole map of a run that kept positions, from the file it is
/// about to write, into `head`; a big file's map is written by two threads,
/// and its second part is then `tail`, to follow `head` in the file.
void write_map_json(const Context& ctx, const FileParts& file, MFile& head, MFilePtr& tail);

}  // namespace kantel
