#include "compiler/positions.h"

namespace kantel {

void keep_positions(Run& run, TrackReader& reader, const std::string& main_name) {
  if (run.source_map) return;  // asked for by more than one option
  run.source_map.emplace();
  run.source_map->file_index(main_name, run.files->identity(main_name), 0);
  reader.state.track_positions = true;
}

}  // namespace kantel
