// The compiler's side of the origins: which command is writing now.
#include "compiler/track_compiler.h"

namespace kantel {

void set_origin(TrackCompiler& ctx, uint32_t origin) {
  ctx.prov.org.now = origin;
  ctx.conductor.origin = origin;
  ctx.prov.org.track_marks.mark(static_cast<uint32_t>(mf_pos(*ctx.writer.fp)), origin);
}

void begin_command_origin(TrackCompiler& ctx) {
  ctx.prov.cmd_ref = ctx.reader.state.got_ref;
  std::vector<TextRef>& refs = ctx.prov.org.refs;
  refs.push_back(ctx.prov.cmd_ref);
  set_origin(ctx, kOriginTable + static_cast<uint32_t>(refs.size() - 1));
}

}  // namespace kantel
