// How the system writes paths, where the compiler takes them apart: which
// characters end a folder's name and which paths start from a root.
#pragma once

#include <string>

namespace kantel {

/// The characters that end a folder's name: "/", and on Windows "\" as well
/// (names are UTF-8 there, where "\" is never part of another character).
const char* folder_separators();

/// True when `path` names its file from a root alone, so that no folder is
/// put before it: "/x", or on Windows "C:\x", "C:x", "\x", "\\server\x".
bool is_rooted_path(const std::string& path);

}  // namespace kantel
