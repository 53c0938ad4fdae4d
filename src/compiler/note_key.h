// The key number of a note: letter, accidental or key signature, octave,
// transposition, the "-t" switch and the fixed key. Inline: it runs for every
// note, and the note compiler is its only caller.
#pragma once

#include <algorithm>
#include <array>

#include "base/settings.h"
#include "compiler/lint.h"
#include "compiler/track_state.h"
#include "reader/char_stream.h"
#include "reader/track_reader.h"

namespace kantel {

/// What a note's key is made from: the accidental the reader finds after
/// the letter, the names of the directives, the track's key setting and the
/// "-t" switch. Built where a note is read, from the compiler's own members.
struct KeyParts {
  TrackReader& reader;      // the accidental after the letter
  const Directives& dir;    // German names ("h"), the old dialect's flats
  const TrackState& track;  // octave, transpositions, key signature, fixed key
  const Options& opt;       // the transposition of "-t"
  Linter* lint;             // null without "--lint"
};

/// No look past a note's letter yet: the note's reader looks itself. A look
/// that found the end of the text (-1) is a look all the same, and asking
/// again would count towards the bound on reading once more.
inline constexpr int16_t kNotPeeked = -2;

namespace note_key_parts {

// Semitones of the letters "a" to "h" ("h" is B); a table, since the letters
// of a melody follow no pattern a branch could predict.
inline constexpr std::array<int16_t, 8> kSemitone = {9, 11, 0, 2, 4, 5, 7, 11};

inline int16_t semitone_of(const Directives& dir, int letter) {
  if (letter == 'b' && dir.german) return 10;  // German "b" is B flat
  return kSemitone[static_cast<unsigned>(letter - 'a') & 7];
}

// Place of a letter in the order of sharps: f 0, c 1, g 2, d 3, a 4, e 5, b 6.
inline int sharp_order(int letter) {
  constexpr std::array<int8_t, 8> kSharpOrder = {4, 6, 1, 3, 5, 0, 2, 4};  // a..h
  return kSharpOrder[static_cast<unsigned>(letter - 'a') & 7];
}

// The sharps or flats that the key signature gives a letter written without
// an accidental; signatures beyond seven give double sharps and flats.
inline int16_t signature_alteration(const TrackState& track, int letter) {
  int position = sharp_order(letter);
  return static_cast<int16_t>((track.key_signature - position + 706) / 7 - 100);
}

// `peeked` holds what a look just after the letter found (kNotPeeked when
// there was none), and receives what the last peek found when nothing was
// taken after it, else -1.
inline int16_t read_accidental(const KeyParts& k, int letter, int16_t& peeked) {
  int16_t c = peeked == kNotPeeked ? next_char(k.reader, nc_peek) : peeked;
  peeked = c;
  bool bc525 = k.dir.bc525 != 0;
  if (c == '+' || c == '-') {
    next_char(k.reader, nc_skip);
    peeked = -1;
    int16_t step = c == '+' ? 1 : -1;
    // The old dialect reads a single flat; a second "-" is left in the stream.
    if (c == '+' || !bc525) {
      peeked = next_char(k.reader, nc_peek);
      if (peeked == c) {
        next_char(k.reader, nc_skip);
        peeked = -1;
        return static_cast<int16_t>(2 * step);
      }
    }
    return step;
  }
  if (c == '*') {
    // The natural sign; in the old dialect "*" is a command and stays.
    if (!bc525) {
      next_char(k.reader, nc_skip);
      peeked = -1;
    }
    return 0;
  }
  if (k.dir.german) {
    if (letter == 'b') return 0;  // B flat is already altered
    if (letter == 'h') letter = 'b';
  }
  return signature_alteration(k.track, letter);
}

}  // namespace note_key_parts

/// The key of "c" in the current octave, without accidental or key
/// signature but with the transpositions.
inline int32_t key_base(const TrackState& ts, const Options& opt) {
  // 32 bits here, so that a far octave clamps instead of wrapping round.
  int32_t base = 12 * ts.octave + ts.transpose + 12;
  if (ts.gate_min != -1) base += opt.opt_transpose;  // rhythm mode keeps its keys
  return base;
}

/// A key as written into the file: the fixed key if there is one, and
/// always a data byte.
inline int16_t file_key(int16_t fixed_key, int32_t key) {
  if (fixed_key != 0) key = fixed_key;
  return static_cast<int16_t>(std::clamp(key, int32_t{0}, int32_t{127}));
}

/// The key of a note letter raised by `alteration` semitones.
inline int16_t key_of(const KeyParts& k, int letter, int alteration) {
  const int32_t key =
      note_key_parts::semitone_of(k.dir, letter) + alteration + key_base(k.track, k.opt);
  const int16_t fixed = k.track.fixed_key;
  if (k.lint) [[unlikely]]
    lint_key(*k.lint, fixed != 0 ? fixed : key);
  return file_key(fixed, key);
}

/// The key of a note letter after its accidental, from the track state.
/// `peeked` holds what a look just after the letter found, or kNotPeeked,
/// and receives what the last peek found after it, or -1 (see peek_again).
inline int16_t note_key(const KeyParts& k, int letter, int16_t& peeked) {
  using namespace note_key_parts;
  int alteration = read_accidental(k, letter, peeked);
  return key_of(k, letter, alteration);
}

}  // namespace kantel
