/*
 * Turns the numbers of MIDI events into words. Controllers, meta types and registered parameters
 * go through one linear search over constant tables, where a number without an entry yields null.
 * Pitches and key signatures index fixed arrays instead, so their order carries the meaning.
 * Nothing here changes after start-up, and the calls need no order.
 */
#include "dump/names.h"

#include <array>

namespace kantel::dump {

namespace {

// One table row; what `number` counts depends on the table, and for rpn_table it is both parameter
// bytes joined into one.
struct Named {
  int number;
  const char* name;
};

// The controllers of General MIDI and of the common extensions.
constexpr Named controller_table[] = {
    {0, "bank select MSB"},
    {1, "modulation"},
    {2, "breath"},
    {4, "foot"},
    {5, "portamento time"},
    {6, "data entry MSB"},
    {7, "volume"},
    {8, "balance"},
    {10, "pan"},
    {11, "expression"},
    {12, "effect control 1"},
    {13, "effect control 2"},
    {16, "general purpose 1"},
    {17, "general purpose 2"},
    {18, "general purpose 3"},
    {19, "general purpose 4"},
    {32, "bank select LSB"},
    {33, "modulation LSB"},
    {34, "breath LSB"},
    {36, "foot LSB"},
    {37, "portamento time LSB"},
    {38, "data entry LSB"},
    {39, "volume LSB"},
    {40, "balance LSB"},
    {42, "pan LSB"},
    {43, "expression LSB"},
    {64, "sustain"},
    {65, "portamento"},
    {66, "sostenuto"},
    {67, "soft pedal"},
    {68, "legato"},
    {69, "hold 2"},
    {70, "sound variation"},
    {71, "resonance"},
    {72, "release time"},
    {73, "attack time"},
    {74, "cutoff"},
    {75, "decay time"},
    {76, "vibrato rate"},
    {77, "vibrato depth"},
    {78, "vibrato delay"},
    {84, "portamento control"},
    {91, "reverb"},
    {92, "tremolo"},
    {93, "chorus"},
    {94, "detune"},
    {95, "phaser"},
    {96, "data increment"},
    {97, "data decrement"},
    {98, "NRPN LSB"},
    {99, "NRPN MSB"},
    {100, "RPN LSB"},
    {101, "RPN MSB"},
    {120, "all sound off"},
    {121, "reset all controllers"},
    {122, "local control"},
    {123, "all notes off"},
    {124, "omni off"},
    {125, "omni on"},
    {126, "mono on"},
    {127, "poly on"},
};

// Types 0x0A to 0x0F pass meta_is_text but have no row here, so even a text event can have a null
// name.
constexpr Named meta_table[] = {
    {0x00, "sequence number"}, {0x01, "text"},
    {0x02, "copyright"},       {0x03, "track name"},
    {0x04, "instrument name"}, {0x05, "lyric"},
    {0x06, "marker"},          {0x07, "cue point"},
    {0x08, "program name"},    {0x09, "device name"},
    {0x20, "channel prefix"},  {0x21, "port"},
    {0x2F, "end of track"},    {0x51, "tempo"},
    {0x54, "SMPTE offset"},    {0x58, "time signature"},
    {0x59, "key signature"},   {0x7F, "sequencer specific"},
};

// RPN MSB * 128 + LSB.
constexpr Named rpn_table[] = {
    {0, "pitch bend range"},       {1, "fine tuning"},        {2, "coarse tuning"},
    {5, "modulation depth range"}, {127 * 128 + 127, "none"},
};

// Taking the array by reference keeps its length N, which the range loop needs; rows may stand in
// any order, and the first match wins.
template <size_t N>
const char* find(const Named (&table)[N], int number) {
  for (const Named& n : table)
    if (n.number == number) return n.name;
  return nullptr;
}

// Indexed by key % 12, so c must stay first.
constexpr std::array<const char*, 12> pitch_names = {"c",  "c#", "d",  "d#", "e",  "f",
                                                     "f#", "g",  "g#", "a",  "a#", "b"};
// Ordered by fifths from seven flats to seven sharps, with C at index 7; minor_keys runs parallel,
// each entry sharing its signature with the major key at the same index.
constexpr std::array<const char*, 15> major_keys = {"Cb", "Gb", "Db", "Ab", "Eb", "Bb", "F", "C",
                                                    "G",  "D",  "A",  "E",  "B",  "F#", "C#"};
constexpr std::array<const char*, 15> minor_keys = {"ab", "eb", "bb", "f",  "c",  "g",  "d", "a",
                                                    "e",  "b",  "f#", "c#", "g#", "d#", "a#"};

}  // namespace

// Key 61 gives 61 % 12 = 1, "c#", and 61 / 12 - 1 = 4, so "c#4". A negative key would index before
// the array.
std::string note_name(int key) {
  return std::string(pitch_names[key % 12]) + std::to_string(key / 12 - 1);
}

// The piano roll's tooltips write this and then key / 12 - 1 themselves, so a change of octave
// numbering in note_name has to be made there too.
const char* pitch_name(int key) {
  return pitch_names[key % 12];
}

const char* controller_name(int number) {
  return find(controller_table, number);
}

const char* meta_name(int type) {
  return find(meta_table, type);
}

const char* rpn_name(int msb, int lsb) {
  // Both bytes must lie in 0 to 127 for each pair to have its own number; 127/127 becomes 16383,
  // the "none" row.
  return find(rpn_table, msb * 128 + lsb);
}

std::string key_name(int sharps, bool minor) {
  // Must come before the lookup, since the array index is not checked.
  if (sharps < -7 || sharps > 7) return "";
  // Two sharps give index 9: "D major" or "b minor". The std::string is needed because two C
  // strings cannot be joined with +.
  return std::string((minor ? minor_keys : major_keys)[sharps + 7]) + (minor ? " minor" : " major");
}

}  // namespace kantel::dump
