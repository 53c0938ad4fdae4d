// Positions in the files the user wrote, for messages and for the events of
// a run that keeps positions (its source map engaged before preprocessing).
#pragma once

#include "base/source_map.h"
#include "reader/text_ref.h"
#include "reader/track_reader.h"

namespace kantel {

/// A character's place, and the place of the macro call that brought it
/// (none outside a macro).
struct SourceRef {
  SourcePos pos;   // the character; in a macro text, in the macro's definition
  SourcePos call;  // the "$" of the call in the track's text; file -1 none
  friend bool operator==(const SourceRef&, const SourceRef&) = default;
};

/// Both places of `ref`; none when the run keeps no positions.
SourceRef resolve(const Run& run, const TextRef& ref);
/// The character the stream delivered last.
SourceRef got_position(const TrackReader& reader);
/// The next byte the stream would read from the intermediate text (outside a
/// macro text): the place the stream's own messages name.
SourceRef stream_position(const TrackReader& reader);

}  // namespace kantel
