// The source preprocessor: the source and its include files become the
// intermediate text fp1, one line for every physical line of the source.
#pragma once

#include "base/run.h"

namespace kantel {

/// Preprocesses `in` into `out`. `file_name` is null for the main source and
/// the include name as written for an include file. Errors throw Fatal (fp1).
void preprocess(Run& ctx, const char* file_name, MFile& in, MFile& out);

}  // namespace kantel
