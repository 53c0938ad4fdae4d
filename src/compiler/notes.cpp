// Stand-in until notes are built.
#include "compiler/notes.h"

#include "commands/pending.h"

namespace kantel {

void play_note(Context& ctx, int) { not_built(ctx, "note"); }

}  // namespace kantel
