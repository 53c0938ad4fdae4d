// UTF-8 inside, UTF-16 at the edges: the conversions for the Windows calls
// that take and give wide-character names and text.
#pragma once

#include <string>
#include <string_view>

namespace kantel {

/// UTF-16 of UTF-8 `text`; a byte that is no UTF-8 becomes U+FFFD.
std::wstring widen(std::string_view text);
/// UTF-8 of UTF-16 `text`; a lone surrogate becomes U+FFFD.
std::string narrow(std::wstring_view text);

}  // namespace kantel
