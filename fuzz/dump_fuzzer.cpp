// libFuzzer target: kantel-dump's listing (first byte even) or piano roll
// (odd) of arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "dump/dump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::ostringstream out, err;
  auto mode = (data[0] & 1) ? kantel::dump::DumpMode::svg : kantel::dump::DumpMode::listing;
  kantel::dump::dump_bytes(data + 1, size - 1, out, err, mode);
  return 0;
}
