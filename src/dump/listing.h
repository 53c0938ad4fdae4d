// The text listing of a file: its header, then every chunk with its events.
#pragma once

#include <ostream>

#include "dump/map_reader.h"
#include "dump/smf.h"

namespace kantel::dump {

/// Lists everything the file in `bytes` holds; for a broken file, what was
/// read before the fault (the caller reports the error of the file returned).
/// The listing is written as the file is read, so it takes no memory of its
/// own beyond the file's time signatures.
/// With `map`, a column names the place in the score that wrote each event;
/// `unmatched` then gets the count of the map's events the file does not hold.
SmfFile write_listing(std::span<const uint8_t> bytes, std::ostream& out,
                      const SourceMapFile* map = nullptr, size_t* unmatched = nullptr);

}  // namespace kantel::dump
