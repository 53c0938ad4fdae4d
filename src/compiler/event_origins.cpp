/*
 * Records which command the bytes written from here on belong to, by storing the command's text
 * reference and marking the stream position with its origin.
 */
#include "compiler/event_origins.h"

#include "compiler/track_compiler.h"

namespace kantel {

void begin_origins(EventOrigins& org) {
  org = EventOrigins{};
}

void set_origin(TrackCompiler& ctx, uint32_t origin) {
  ctx.org.now = origin;
  ctx.conductor.origin = origin;
  ctx.org.track_marks.mark(static_cast<uint32_t>(mf_pos(*ctx.writer.fp)), origin);
}

void begin_command_origin(TrackCompiler& ctx) {
  ctx.cmd_ref = ctx.reader.state.got_ref;
  std::vector<TextRef>& refs = ctx.org.refs;
  // push_back reallocates a full table, so the guard is told beforehand.
  if (ctx.org.guard && refs.size() == refs.capacity()) ctx.org.guard->before_move();
  refs.push_back(ctx.cmd_ref);
  set_origin(ctx, kOriginTable + static_cast<uint32_t>(refs.size() - 1));
}

}  // namespace kantel
