// kantel-lsp: the language server of kantel scores on standard input and output.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "fd_stream.h"
#include "message_queue.h"

namespace {

const char* kUsage =
    "usage: kantel-lsp [--debounce=MS]\n"
    "Speaks the Language Server Protocol on standard input and output.\n"
    "  --debounce=MS  wait MS milliseconds after the last change before compiling (200)\n";

}  // namespace

int main(int argc, char** argv) {
  long debounce = 200;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::puts("kantel-lsp 1.0");
      return 0;
    }
    if (arg.rfind("--debounce=", 0) == 0) {
      char* end = nullptr;
      debounce = std::strtol(arg.c_str() + 11, &end, 10);
      if (*end == 0 && end != arg.c_str() + 11 && debounce >= 0 && debounce <= 60000) continue;
    }
    // "--stdio" is what many clients pass; standard input and output are all it speaks.
    if (arg == "--stdio") continue;
    std::fprintf(stderr, "kantel-lsp: unknown argument '%s'\n%s", argv[i], kUsage);
    return 2;
  }
  std::ios::sync_with_stdio(false);
  std::atomic<bool> stop{false};
  lsp::FdInput input(0, stop);
  std::istream in(&input);
  return lsp::serve(in, std::cout, std::chrono::milliseconds(debounce), stop);
}
