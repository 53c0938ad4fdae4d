// The source preprocessor: the source and its include files become the
// preprocessed text, one line for every physical line of the source.
#pragma once

#include "base/run.h"
#include "base/settings.h"
#include "preproc/preprocessed_text.h"

namespace kantel {

/// Preprocesses `in` into `text`, whose bytes are open; the directives set
/// `settings`. `file_name` is null for the main source and the include name
/// as written for an include file. Errors throw Fatal.
void preprocess(Run& ctx, Settings& settings, const char* file_name, MFile& in,
                PreprocessedText& text);

}  // namespace kantel
