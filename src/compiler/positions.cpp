#include "compiler/positions.h"

namespace kantel {

void keep_positions(Context& ctx, const std::string& main_name) {
  if (ctx.source_map) return;  // asked for by more than one option
  ctx.source_map.emplace();
  ctx.source_map->file_index(main_name, ctx.files->identity(main_name), 0);
  ctx.rd.track_positions = true;
}

SourceRef command_position(const Context& ctx) {
  return resolve(ctx, ctx.prov.cmd_ref);
}

}  // namespace kantel
