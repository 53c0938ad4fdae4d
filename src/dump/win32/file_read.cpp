/*
 * Reads a whole disk file into a byte vector and hands back a text saying what went wrong. The
 * handle passes a chain of tests (opened, on a disk, size known, size within the limit) before
 * read_growing gets the size and a callback that fetches one piece at a time. Once the file is
 * open, all outcomes are gathered in one string, so that a single CloseHandle serves them.
 */
#include "dump/file_read.h"

#include <windows.h>

#include "platform/wide.h"

namespace kantel::dump {

namespace {

// One piece of the file; ReadFile takes at most a DWORD of bytes at once.
int64_t read_piece(HANDLE h, uint8_t* at, size_t room) {
  DWORD n = 0;
  // Uncapped, a room of 4 GiB would turn into 0 in the cast to DWORD.
  const DWORD want = static_cast<DWORD>(room < (size_t{1} << 30) ? room : size_t{1} << 30);
  if (!ReadFile(h, at, want, &n, nullptr)) return -1;
  return n;
}

}  // namespace

std::string read_file(const std::string& name, std::vector<uint8_t>& bytes) {
  HANDLE h = CreateFileW(widen(name).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A directory does not open without FILE_FLAG_BACKUP_SEMANTICS.
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD attributes = GetFileAttributesW(widen(name).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      return not_regular_text(name);
    return "cannot read '" + name + "'";
  }
  LARGE_INTEGER size{};
  std::string why;
  if (GetFileType(h) != FILE_TYPE_DISK)
    why = not_regular_text(name);
  else if (!GetFileSizeEx(h, &size))
    why = "cannot read '" + name + "'";
  else if (static_cast<uint64_t>(size.QuadPart) > max_file_bytes)
    why = too_large_text(name);
  else
    why = read_growing(
        name, static_cast<size_t>(size.QuadPart), bytes,
        [h](uint8_t* at, size_t room) { return read_piece(h, at, room); },
        [&name] { return "cannot read '" + name + "'"; });
  CloseHandle(h);
  return why;
}

}  // namespace kantel::dump
