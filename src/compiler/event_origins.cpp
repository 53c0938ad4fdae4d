#include "compiler/event_origins.h"

#include "compiler/context.h"

namespace kantel {

void begin_origins(EventOrigins& org) {
  org = EventOrigins{};
}

void begin_command_origin(Context& ctx) {
  std::vector<TextRef>& refs = ctx.org.refs;
  if (ctx.org.guard && refs.size() == refs.capacity()) ctx.org.guard->before_move();
  refs.push_back(ctx.cmd_ref);
  set_origin(ctx, kOriginTable + static_cast<uint32_t>(ctx.org.refs.size() - 1));
}

}  // namespace kantel
