// Texts, track titles and exclusive messages.
#pragma once

#include <string>

#include "compiler/track_compiler.h"

namespace kantel {

/// Reads a quoted string into buf: -1 when no quote follows; max when the
/// string reached max bytes (too long); otherwise the bytes stored.
int read_string(TrackReader& reader, std::string& buf, int max);
/// FF type, the length and the text up to its first NUL; then a zero delta.
void write_text_meta(EventWriter& writer, int type, const std::string& text);
/// The optional title after "C" n: written as the track's name, and kept in
/// `track_title`.
void read_title(TrackReader& reader, EventWriter& writer, std::string& track_title);
void cmd_text(TrackCompiler& ctx);                         // "W"
void cmd_exclusive(TrackCompiler& ctx, bool with_header);  // "EX" (true) and "EE"

}  // namespace kantel
