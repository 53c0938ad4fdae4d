#include "compiler/positions.h"

namespace kantel {

void keep_positions(TrackCompiler& ctx, const std::string& main_name) {
  if (ctx.run.source_map) return;  // asked for by more than one option
  ctx.run.source_map.emplace();
  ctx.run.source_map->file_index(main_name, ctx.run.files->identity(main_name), 0);
  ctx.reader.state.track_positions = true;
}

SourceRef command_position(const TrackCompiler& ctx) {
  return resolve(ctx.run, ctx.prov.cmd_ref);
}

}  // namespace kantel
