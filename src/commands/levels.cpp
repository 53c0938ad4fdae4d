// Stand-ins until the level commands are built.
#include "commands/channel_voice.h"
#include "compiler/numbers.h"

namespace kantel {

int16_t read_level(Context&, int16_t) { return -1; }
int16_t read_level_keep(Context&, int16_t current) { return current; }
void level_command(Context&, int, int) {}

}  // namespace kantel
