/*
 * Converts between file URIs and local paths byte by byte, escaping enough that an absolute path
 * survives the way there and back.
 */
#include "uri.h"

#include <cctype>

namespace lsp {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// An empty result means that the URI names no local file.
std::string uri_to_path(const std::string& uri) {
  static const std::string scheme = "file://";
  if (uri.compare(0, scheme.size(), scheme) != 0) return "";
  std::string path;
  // "file://host/path": a host other than none or localhost is no local file.
  size_t at = scheme.size();
  size_t slash = uri.find('/', at);
  if (slash == std::string::npos) return "";
  std::string host = uri.substr(at, slash - at);
  if (!host.empty() && host != "localhost") return "";
  for (size_t i = slash; i < uri.size(); ++i) {
    char c = uri[i];
    // "%20" becomes 2 * 16 + 0 = 32, a space. A "%" without two hex digits after it is kept as it
    // is.
    if (c == '%' && i + 2 < uri.size() && hex_value(uri[i + 1]) >= 0 && hex_value(uri[i + 2]) >= 0) {
      path.push_back(static_cast<char>(hex_value(uri[i + 1]) * 16 + hex_value(uri[i + 2])));
      i += 2;
    } else if (c == '?' || c == '#') {
      break;
    } else {
      path.push_back(c);
    }
  }
  return path;
}

std::string path_to_uri(const std::string& path) {
  static const char* digits = "0123456789ABCDEF";
  std::string uri = "file://";
  // Unsigned, so that bytes from 0x80 up index `digits` correctly: 0xC3 gives "%C3".
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri.push_back(static_cast<char>(c));
    } else {
      uri.push_back('%');
      uri.push_back(digits[c >> 4]);
      uri.push_back(digits[c & 15]);
    }
  }
  return uri;
}

}  // namespace lsp
