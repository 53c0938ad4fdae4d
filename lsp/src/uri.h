// file: URIs and the paths the compiler reads.
#pragma once

#include <string>

namespace lsp {

/// The path of a file: URI, decoded; "" for any other scheme.
std::string uri_to_path(const std::string& uri);

/// The file: URI of an absolute path, with the bytes a URI cannot hold escaped.
std::string path_to_uri(const std::string& path);

}  // namespace lsp
