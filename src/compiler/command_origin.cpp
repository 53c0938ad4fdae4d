// The compiler's side of the origins: which command is writing now.
#include "compiler/context.h"

namespace kantel {

void set_origin(Context& ctx, uint32_t origin) {
  ctx.prov.org.now = origin;
  ctx.cond.origin = origin;
  ctx.prov.org.track_marks.mark(static_cast<uint32_t>(mf_pos(*ctx.wr.fp)), origin);
}

void begin_command_origin(Context& ctx) {
  ctx.prov.cmd_ref = ctx.rd.got_ref;
  std::vector<TextRef>& refs = ctx.prov.org.refs;
  refs.push_back(ctx.prov.cmd_ref);
  set_origin(ctx, kOriginTable + static_cast<uint32_t>(refs.size() - 1));
}

}  // namespace kantel
