// Helpers of the MIDI tests: a writer over a fresh memory stream, and the
// stream's content in the hex spelling of the test decoder.
#pragma once

#include <string>
#include <vector>

#include "driver/mfile.h"
#include "midi/conductor.h"
#include "midi/event_writer.h"
#include "support/midi_decoder.h"

namespace kantel {

inline std::string stream_hex(const MFile& f) {
  return kantel_test::hex(std::vector<uint8_t>(f.buf.begin(), f.buf.begin() + f.end));
}

// One track stream with its writer, as the compiler sets them up at track start.
struct WriterFixture {
  MFilePtr fp = mf_open_mem();
  ConductorList cond;
  EventWriter w;

  WriterFixture() {
    w.fp = fp.get();
    w.cond = &cond;
    reset_writer(w);
  }
  std::string bytes() const { return stream_hex(*fp); }
};

}  // namespace kantel
