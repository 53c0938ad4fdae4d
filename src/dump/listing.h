// The text listing of a file: its header, then every chunk with its events.
#pragma once

#include <ostream>

#include "dump/smf.h"

namespace kantel::dump {

/// Lists everything `f` holds; for a broken file, what was read before the
/// fault (the caller reports `f.error`).
void write_listing(const SmfFile& f, std::ostream& out);

}  // namespace kantel::dump
