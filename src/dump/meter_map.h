// Bars and beats from the time signatures of a file: turns an absolute step
// into "bar:beat:step" and lists where the bars begin.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dump/smf.h"
#include "dump/text_out.h"

namespace kantel::dump {

/// A time signature (meta FF 58) as the file holds it.
struct Signature {
  uint64_t step;
  int track;             // 1-based
  uint8_t num, den_pow;  // as the file holds them (a file may hold millions)
};

/// Collects the time signatures of a file as it is read.
class SignatureCollector : public SmfVisitor {
 public:
  void event(const SmfFile& f, const SmfChunk& c, const SmfEvent& e) override;
  std::vector<Signature> signatures;  // in file order
};

struct BarLine {
  double step = 0;   // where the bar begins (a fraction when a beat is not a whole step)
  uint64_t bar = 0;  // its number, from 1
};

class MeterMap {
 public:
  /// The time signatures of every track apply to the whole file; in a
  /// format 2 file each track keeps its own, so `track` (1-based) names the
  /// track whose signatures count there.
  MeterMap(const SmfFile& f, const std::vector<Signature>& signatures, int track);

  /// False for SMPTE and zero divisions, where bars and beats have no meaning.
  bool valid() const { return whole_ != 0; }

  /// "bar:beat:step", bar and beat counted from 1 and the step within the
  /// beat from 0; "-" when the map is not valid.
  std::string position(uint64_t step) const;
  /// The same, put into `out`.
  void put_position(uint64_t step, TextBuffer& out) const;

  /// The bars that begin before `until`, skipping bars closer together than
  /// `min_steps` so that a long file draws a bounded number of lines.
  std::vector<BarLine> bars(uint64_t until, double min_steps) const;

 private:
  struct Meter {
    uint64_t step;     // where this meter begins
    uint64_t bar;      // the number of the bar that begins there
    uint32_t num;      // beats per bar
    uint32_t den_pow;  // the beat is a whole note divided by 2 to this power
  };
  struct Place {
    uint64_t bar, beat, step;  // 0-based bar and beat within the meter, step within the beat
    bool on_bar;               // exactly at the start of a bar
  };

  Place place(const Meter& m, uint64_t step) const;
  void add(uint64_t step, uint32_t num, uint32_t den_pow);

  uint64_t whole_ = 0;  // steps per whole note: four times the division
  std::vector<Meter> meters_;
};

}  // namespace kantel::dump
