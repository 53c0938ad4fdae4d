// kantel-dump: lists any Standard MIDI File as text, or draws its piano roll.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace kantel::dump {

enum class DumpMode { listing, svg };

/// Lists (or draws) the file held in `data`. A malformed file prints, in the
/// listing, what was read before the fault, then "kantel-dump: <reason> at
/// byte 0x<offset>" on `err`; an SVG is written only for a sound file.
/// Returns the exit status: 0 for a sound file, 1 otherwise. Never throws on
/// any input, and allocates no more than a small multiple of `size`.
int dump_bytes(const uint8_t* data, size_t size, std::ostream& out, std::ostream& err,
               DumpMode mode = DumpMode::listing);

struct SourceMapFile;
/// The same with the places of a source map ("kantel --map") beside the
/// events of the tracks it holds alike (as many events, the same last step);
/// in a listing, a map whose tracks differ from the file's is reported on
/// `err` (status 1).
int dump_bytes(const uint8_t* data, size_t size, std::ostream& out, std::ostream& err,
               DumpMode mode, const SourceMapFile* map);

/// The same with the fault message on `out`: the entry point of the fuzzer.
int dump_bytes(const uint8_t* data, size_t size, std::ostream& out);

/// The program: args[0] is its name, then "[--svg] [--map FILE.map.json] FILE.mid".
int dump_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kantel::dump
