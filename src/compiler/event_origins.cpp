/*
 * Records the current origin for events, conductor entries and track marks together, numbering
 * macro commands by table entry.
 */
#include "compiler/event_origins.h"

#include "compiler/context.h"

namespace kantel {

void begin_origins(EventOrigins& org) {
  org = EventOrigins{};
}

void set_origin(Context& ctx, uint32_t origin) {
  ctx.org.now = origin;
  ctx.cond.origin = origin;
  ctx.org.track_marks.mark(static_cast<uint32_t>(mf_pos(*ctx.wr.fp)), origin);
}

void begin_command_origin(Context& ctx) {
  ctx.cmd_ref = ctx.rd.got_ref;
  std::vector<TextRef>& refs = ctx.org.refs;
  // A push at full capacity moves `refs`, so the guard is told while the old storage still stands.
  if (ctx.org.guard && refs.size() == refs.capacity()) ctx.org.guard->before_move();
  refs.push_back(ctx.cmd_ref);
  set_origin(ctx, kOriginTable + static_cast<uint32_t>(refs.size() - 1));
}

}  // namespace kantel
