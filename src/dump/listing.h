// The text listing of a file: its header, then every chunk with its events.
#pragma once

#include <ostream>

#include "dump/map_match.h"
#include "dump/smf.h"

namespace kantel::dump {

/// Lists everything the file in `bytes` holds; for a broken file, what was
/// read before the fault (the caller reports the error of the file returned).
/// The listing is written as the file is read, so it takes no memory of its
/// own beyond the file's time signatures.
/// With `map`, a column names the place in the score that wrote each event
/// of the tracks the map holds.
SmfFile write_listing(std::span<const uint8_t> bytes, std::ostream& out,
                      const MatchedMap* map = nullptr);

}  // namespace kantel::dump
