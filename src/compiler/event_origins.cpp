#include "compiler/event_origins.h"

#include "compiler/context.h"

namespace kantel {

void begin_origins(EventOrigins& org) {
  org = EventOrigins{};
  org.refs.assign(kOriginCopyright + 1, TextRef{});
}

void set_origin(Context& ctx, uint32_t origin) {
  ctx.org.now = origin;
  ctx.cond.origin = origin;
  mark_origin(ctx.org.track_marks, static_cast<uint32_t>(mf_pos(*ctx.wr.fp)), origin);
}

void begin_command_origin(Context& ctx) {
  ctx.org.refs.push_back(ctx.cmd_ref);
  set_origin(ctx, static_cast<uint32_t>(ctx.org.refs.size() - 1));
}

}  // namespace kantel
