// Errors and warnings of the compiler, from the message tables, with the
// source line and file; and the start of a track.
#pragma once

#include "compiler/context.h"

namespace kantel {

// diag and diag_warn, which every layer from the reader up calls, come here
// through Context::report_error and Context::report_warning.
/// Header "trk %d%c: " into msg_buf, counts the track, begins its chunk in fp2.
void start_track(Context& ctx);

}  // namespace kantel
