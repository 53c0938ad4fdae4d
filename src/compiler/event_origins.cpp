#include "compiler/event_origins.h"

#include "compiler/context.h"

namespace kantel {

void begin_origins(EventOrigins& org) {
  org = EventOrigins{};
}

void begin_command_origin(Context& ctx) {
  ctx.org.refs.push_back(ctx.cmd_ref);
  set_origin(ctx, kOriginTable + static_cast<uint32_t>(ctx.org.refs.size() - 1));
}

TextRef origin_text(const EventOrigins& org, uint32_t origin) {
  if (origin >= kOriginTable) {
    const size_t i = origin - kOriginTable;
    return i < org.refs.size() ? org.refs[i] : TextRef{};
  }
  if (origin >= kOriginText) return {origin - kOriginText, kNoOffset};
  return {};
}

}  // namespace kantel
