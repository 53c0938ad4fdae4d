/*
 * Asks Windows for the resolved name of an existing file or directory and for the current
 * directory, and returns each narrowed with forward slashes, or an empty string on failure.
 */
#include "base/real_path.h"

#include <windows.h>

#include "platform/wide.h"

namespace kantel {

namespace {

// "\\?\C:\dir\x" as the names of the rest of the program: "C:/dir/x".
std::string plain_path(std::wstring path) {
  // The UNC form is tested first because it also begins with the shorter prefix: \\?\UNC\srv\dir
  // loses 8 characters and becomes \\srv\dir, where the other branch would leave UNC\srv\dir.
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0)
    path = L"\\\\" + path.substr(8);
  else if (path.rfind(L"\\\\?\\", 0) == 0)
    path = path.substr(4);
  for (wchar_t& c : path)
    if (c == L'\\') c = L'/';
  return narrow(path);
}

}  // namespace

std::string real_path(const std::string& path) {
  // Without FILE_FLAG_BACKUP_SEMANTICS CreateFileW opens no directory.
  HANDLE h = CreateFileW(widen(path).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "";
  std::wstring real(32768, L'\0');
  DWORD n = GetFinalPathNameByHandleW(h, real.data(), static_cast<DWORD>(real.size()), 0);
  CloseHandle(h);
  // When the buffer is too small the call returns the size it needs, so a count at or past the
  // buffer's size is a failure too.
  if (n == 0 || n >= real.size()) return "";
  real.resize(n);
  return plain_path(real);
}

std::string working_directory() {
  std::wstring cwd(32768, L'\0');
  DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(cwd.size()), cwd.data());
  if (n == 0 || n >= cwd.size()) return "";
  cwd.resize(n);
  return plain_path(cwd);
}

}  // namespace kantel
