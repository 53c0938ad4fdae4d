#include "dump/file_read.h"

#include <windows.h>

#include "platform/wide.h"

namespace kantel::dump {

namespace {

// The whole file into `bytes`; the reason it was not read, or "".
std::string read_all(HANDLE h, const std::string& name, size_t size, std::vector<uint8_t>& bytes) {
  // One byte more than measured: the end of a file that has not grown is
  // read without growing the buffer, which would double it.
  bytes.resize(size + 1);
  size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (got > max_file_bytes) return "'" + name + "' is too large (limit 256 MB)";
      bytes.resize(got + 65536);  // the file has grown since it was measured
    }
    DWORD n = 0;
    DWORD want =
        static_cast<DWORD>(bytes.size() - got < (1u << 30) ? bytes.size() - got : 1u << 30);
    if (!ReadFile(h, bytes.data() + got, want, &n, nullptr)) return "cannot read '" + name + "'";
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  return "";
}

}  // namespace

std::string read_file(const std::string& name, std::vector<uint8_t>& bytes) {
  HANDLE h = CreateFileW(widen(name).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A directory does not open without FILE_FLAG_BACKUP_SEMANTICS.
  if (h == INVALID_HANDLE_VALUE) return "cannot read '" + name + "'";
  LARGE_INTEGER size{};
  std::string why;
  if (GetFileType(h) != FILE_TYPE_DISK)
    why = "'" + name + "' is not a regular file";
  else if (!GetFileSizeEx(h, &size))
    why = "cannot read '" + name + "'";
  else if (static_cast<uint64_t>(size.QuadPart) > max_file_bytes)
    why = "'" + name + "' is too large (limit 256 MB)";
  else
    why = read_all(h, name, static_cast<size_t>(size.QuadPart), bytes);
  CloseHandle(h);
  return why;
}

}  // namespace kantel::dump
