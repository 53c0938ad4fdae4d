#include "platform/program.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <fcntl.h>
#include <io.h>

#include <cstdlib>

#include "platform/wide.h"

namespace kantel {

// The narrow argv holds the arguments in the ANSI code page, where a name
// in another script is already lost; the wide command line holds them all.
std::vector<std::string> program_arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i)
    args.push_back(narrow(wide[i]));
  LocalFree(wide);
  return args;
}

std::optional<std::string> environment_value(const char* name) {
  const wchar_t* value = _wgetenv(widen(name).c_str());
  if (!value) return std::nullopt;
  return narrow(value);
}

void use_byte_streams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

void ignore_broken_pipe() {}  // a write to a closed pipe fails as it is

bool write_text(std::FILE* file, const char* text, size_t size) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  DWORD mode = 0;
  if (h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &mode))
    return std::fwrite(text, 1, size, file) == size;
  // A console window: what the stream holds goes first, then the text as
  // characters.
  std::fflush(file);
  std::wstring wide = widen(std::string_view(text, size));
  const wchar_t* p = wide.data();
  size_t left = wide.size();
  while (left > 0) {
    DWORD written = 0;
    DWORD piece = static_cast<DWORD>(left < 8192 ? left : 8192);
    if (!WriteConsoleW(h, p, piece, &written, nullptr) || written == 0) return false;
    p += written;
    left -= written;
  }
  return true;
}

}  // namespace kantel
