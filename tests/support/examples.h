// The bundled example scores, read from the source tree as the tests find them.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace kantel_test {

/// One file of examples/, read whole; empty when it is missing.
inline std::string bundled_example(const std::string& name) {
  std::ifstream in(std::filesystem::path(KANTEL_SOURCE_DIR) / "examples" / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/// Every score of examples/ (the include files among them) by file name.
/// Only the scores: compiling an example leaves its MIDI file beside it.
inline std::map<std::string, std::string> bundled_examples() {
  std::map<std::string, std::string> files;
  for (const auto& e :
       std::filesystem::directory_iterator(std::filesystem::path(KANTEL_SOURCE_DIR) / "examples")) {
    if (e.path().extension() != ".mml") continue;
    const std::string name = e.path().filename().string();
    files[name] = bundled_example(name);
  }
  return files;
}

}  // namespace kantel_test
