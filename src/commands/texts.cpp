// Stand-ins until these commands are built.
#include "commands/texts.h"

#include "commands/pending.h"

namespace kantel {

int read_string(Context&, std::string&, int) { return -1; }
void write_text_meta(Context&, int, const std::string&) {}
void read_title(Context&) {}
void cmd_text(Context& ctx) { not_built(ctx, "W"); }
void cmd_exclusive(Context& ctx, bool) { not_built(ctx, "EX"); }

}  // namespace kantel
