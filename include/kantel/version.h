// kantel's version, the one place it is written: the build, the installed
// package, the library and every program's "--version" take it from here.
#pragma once

#include "kantel/export.h"

#define KANTEL_VERSION_MAJOR 5
#define KANTEL_VERSION_MINOR 29
#define KANTEL_VERSION_PATCH 0

#define KANTEL_VERSION_TEXT_(x) #x
#define KANTEL_VERSION_TEXT(x) KANTEL_VERSION_TEXT_(x)
/// "5.29.0"
#define KANTEL_VERSION_STRING                                                  \
  KANTEL_VERSION_TEXT(KANTEL_VERSION_MAJOR)                                    \
  "." KANTEL_VERSION_TEXT(KANTEL_VERSION_MINOR) "." KANTEL_VERSION_TEXT(KANTEL_VERSION_PATCH)
/// "5.29": the version the banners show.
#define KANTEL_VERSION_SHORT \
  KANTEL_VERSION_TEXT(KANTEL_VERSION_MAJOR) "." KANTEL_VERSION_TEXT(KANTEL_VERSION_MINOR)
/// One number for comparisons in the preprocessor: 52900 for 5.29.0.
#define KANTEL_VERSION_NUMBER \
  (KANTEL_VERSION_MAJOR * 10000 + KANTEL_VERSION_MINOR * 100 + KANTEL_VERSION_PATCH)

#ifdef __cplusplus
namespace kantel {
/// The version of the library linked, as KANTEL_VERSION_STRING: a caller
/// built against one header and run with another library can tell.
KANTEL_API const char* version();
}  // namespace kantel
#endif
