// The page's own files, built into the program: nothing is read from disk
// to serve them, and nothing else can be served as an asset.
#pragma once

#include <string_view>

namespace studio {

struct Asset {
  std::string_view path;          // "/", "/studio.js"
  std::string_view content_type;  // "text/html; charset=utf-8"
  std::string_view body;
};

/// The asset served at `path`, null when there is none.
const Asset* find_asset(std::string_view path);

}  // namespace studio
