// The chunk structure of the Standard MIDI File: header, track chunks with
// their lengths patched in place, and the head of the conductor track.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/mfile.h"
#include "midi/event_writer.h"
#include "midi/event_tags.h"

namespace kantel {

/// Writes the 14-byte header; returns the offset of the track-count byte.
int32_t begin_smf(MFile& f, int format, int16_t timebase);
/// "MTrk", a reserved length field (its offset stored in len_pos) and the
/// first pending delta 00.
void begin_track(EventWriter& w, MFile& f, int32_t& len_pos);
/// FF 2F 00 at the current position, then the length field is patched.
void end_track(MFile& f, const int32_t& len_pos);
/// The tags of the title's and the copyright's events, and where they go.
struct TextEventTags {
  EventTagSink* sink = nullptr;  // null: none are told
  uint32_t title = 0;
  uint32_t copyright = 0;
};

/// The title and copyright events; `tags.sink`, when given, gets their tags.
void begin_conductor(MFile& out, const std::optional<std::string>& title,
                     const std::optional<std::string>& copyright, const TextEventTags& tags = {});

}  // namespace kantel
