// What the program prints of itself: the banner every run starts with, the
// usage text after arguments it refuses and for "--help".
#pragma once

namespace kantel {

extern const char* const kBanner;  // with the version
extern const char* const kUsage;

}  // namespace kantel
