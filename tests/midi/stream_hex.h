// Helpers of the MIDI tests: a writer over a fresh memory stream, and the
// stream's content in the hex spelling of the test decoder.
#pragma once

#include <string>
#include <vector>

#include "base/mfile.h"
#include "midi/conductor.h"
#include "midi/event_writer.h"
#include "midi/failure.h"
#include "support/midi_decoder.h"

namespace kantel {

inline std::string stream_hex(const MFile& f) {
  return kantel_test::hex(std::vector<uint8_t>(f.buf.begin(), f.buf.begin() + f.end));
}

// What the MIDI layer reported, thrown by the tests' sink.
struct Reported {
  MidiFailure failure;
  int32_t value;
};

// A sink that unwinds with the report, as the compiler's sink does with its
// message.
class ThrowingSink : public MidiFailureSink {
  void midi_failed(MidiFailure failure, int32_t value) override { throw Reported{failure, value}; }
};

// One track stream with its writer, as the compiler sets them up at track start.
struct WriterFixture {
  MFilePtr fp = mf_open_mem();
  ConductorList cond;
  ThrowingSink sink;
  EventWriter w;

  WriterFixture() {
    w.fp = fp.get();
    w.cond = &cond;
    w.failures = &sink;
    reset_writer(w);
  }
  std::string bytes() const { return stream_hex(*fp); }
};

}  // namespace kantel
