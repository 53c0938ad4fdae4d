// Bars and beats from the time signatures of a file: turns an absolute step
// into "bar:beat:step" and lists where the bars begin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "dump/smf.h"
#include "dump/text_out.h"

namespace kantel::dump {

/// A time signature (meta FF 58): where it is and the two bytes that count.
/// Packed, as a file holds it in about as many bytes (a file may hold
/// millions): the signatures are a file's own share of the memory.
#pragma pack(push, 1)
struct Signature {
  uint64_t step;
  uint8_t num, den_pow;  // as the file holds them
};
#pragma pack(pop)
static_assert(sizeof(Signature) == 10);

/// Collects the time signatures of a file as it is read.
class SignatureCollector : public SmfVisitor {
 public:
  void event(const SmfFile& f, const SmfChunk& c, const SmfEvent& e) override;

  /// The signatures that count in track `track` (1-based): in a format 2
  /// file the track's own, else all of them.
  std::span<const Signature> in_track(const SmfFile& f, int track) const;

  std::vector<Signature> signatures;  // in file order
 private:
  std::vector<std::pair<int, size_t>> track_starts_;  // a track that holds some: its first
};

struct BarLine {
  double step = 0;   // where the bar begins (a fraction when a beat is not a whole step)
  uint64_t bar = 0;  // its number, from 1
};

class MeterMap {
 public:
  /// The signatures that count (all of a file, or a format 2 track's own),
  /// in file order; the map keeps their memory for its meters.
  MeterMap(const SmfFile& f, std::vector<Signature> signatures);

  /// False for SMPTE and zero divisions, where bars and beats have no meaning.
  bool valid() const { return whole_ != 0; }

  /// "bar:beat:step" into `out`, bar and beat counted from 1 and the step
  /// within the beat from 0; "-" when the map is not valid. Quickest for
  /// steps that grow, as a track's do: the meter last found is remembered.
  void put_position(uint64_t step, TextBuffer& out);

  /// The bars that begin before `until`, skipping bars of a meter closer
  /// together than `min_steps` so that a long file draws a bounded number of
  /// lines; and once `crowded` are listed, any bar closer than `min_steps` to
  /// the last one listed, so that a file of many meters does too.
  std::vector<BarLine> bars(uint64_t until, double min_steps, size_t crowded) const;

 private:
  // A meter is where a signature that counts begins: 4/4 from step 0 until
  // the first, the last of several at one step.
  using Meter = Signature;
  struct Place {
    uint64_t bar, beat, step;  // 0-based bar and beat within the meter, step within the beat
    bool on_bar;               // exactly at the start of a bar
  };

  Place place(const Meter& m, uint64_t step) const;
  /// The number of the bar that meter `i + 1` begins, meter `i` beginning `bar`.
  uint64_t next_bar(size_t i, uint64_t bar) const;
  /// The number of the bar that meter `i` begins.
  uint64_t bar_of(size_t i);

  uint64_t whole_ = 0;  // steps per whole note: four times the division
  std::vector<Meter> meters_;
  // The bar numbers, kept for every kBarMark-th meter only: a meter is as
  // small as the file's signature, and the others are counted from the mark.
  static constexpr size_t kBarMark = 64;
  std::vector<uint64_t> bar_marks_;
  size_t last_meter_ = 0;  // the meter last found and the bar it begins
  uint64_t last_bar_ = 1;
};

}  // namespace kantel::dump
