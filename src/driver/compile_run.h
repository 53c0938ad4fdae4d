// One compilation as the library runs it, over the caller's files and, when
// given, a store to read the rest from.
#pragma once

#include <string>
#include <vector>

#include "base/file_store.h"
#include "driver/tuning.h"
#include "kantel/outputs.h"

namespace kantel {

/// What compile() does, reading files not given in `files` from `fallback`
/// (none when null), under `tuning`.
CompileResult compile_run(const std::string& main_name, const std::vector<SourceFile>& files,
                          const CompileOptions& options, const Outputs& outputs,
                          FileStore* fallback, const Tuning& tuning);

}  // namespace kantel
