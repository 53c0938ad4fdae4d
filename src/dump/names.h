// The readable names of the listing: notes, controllers, meta events, keys.
#pragma once

#include <cstdint>
#include <string>

namespace kantel::dump {

/// "c4" for key 60, sharps for the black keys ("c#4"), octaves from -1
/// ("c-1" is key 0, "g9" key 127): the octaves of kantel's "o" command.
std::string note_name(int key);
/// "c", "c#" ... "b": the pitch of a key without its octave.
const char* pitch_name(int key);

/// "volume" for controller 7; null for controllers without a common name.
const char* controller_name(int number);

/// "track name" for meta type 3; null for types without a name.
const char* meta_name(int type);

/// True for the meta types whose payload is text (1 to 15).
inline bool meta_is_text(int type) {
  return type >= 0x01 && type <= 0x0F;
}

/// "D major" for two sharps, "b minor" ...; sf outside -7..7 gives "".
std::string key_name(int sharps, bool minor);

/// "pitch bend range" for RPN 0/0; null for parameters without a name.
const char* rpn_name(int msb, int lsb);

}  // namespace kantel::dump
