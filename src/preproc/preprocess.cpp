// Stand-in until the preprocessor is built: copies nothing.
#include "preproc/preprocess.h"

namespace kantel {

void preprocess(Context&, const char*, MFile&, MFile&) {}

}  // namespace kantel
