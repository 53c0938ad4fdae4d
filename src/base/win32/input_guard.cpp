#include "base/input_guard.h"

#include <windows.h>

#include "base/read_to_end.h"
#include "platform/wide.h"

namespace kantel {

namespace {

// Opens `name` to look at it, not to read or write it: a directory opens
// too, and no other program is kept from anything.
HANDLE open_to_query(const std::string& name) {
  return CreateFileW(widen(name).c_str(), FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The volume serial number and the file index tell a file apart from every
// other, whatever its name: case, "\" or "/", a short 8.3 name, "..", a
// hard link or a symbolic link.
bool identify_handle(HANDLE h, FileIdentity& id) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info)) return false;
  id = {info.dwVolumeSerialNumber,
        (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  return true;
}

int64_t read_piece(HANDLE h, uint8_t* at, size_t room) {
  DWORD n = 0;
  if (!ReadFile(h, at, static_cast<DWORD>(room), &n, nullptr)) return -1;
  return n;
}

}  // namespace

bool identify_file(const std::string& name, FileIdentity& id) {
  HANDLE h = open_to_query(name);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = identify_handle(h, id);
  CloseHandle(h);
  return ok;
}

bool is_standard_output(const std::string& name) {
  FileIdentity out, id;
  return identify_handle(GetStdHandle(STD_OUTPUT_HANDLE), out) && identify_file(name, id) &&
         id == out;
}

ReadStatus read_regular_file(const std::string& name, DataBlock& block, size_t limit,
                             FileIdentity& id) {
  HANDLE h = CreateFileW(widen(name).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A directory does not open without FILE_FLAG_BACKUP_SEMANTICS.
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD attributes = GetFileAttributesW(widen(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
               ? ReadStatus::directory
               : ReadStatus::cannot_open;
  }
  ReadStatus status = ReadStatus::ok;
  LARGE_INTEGER size{};
  if (GetFileType(h) != FILE_TYPE_DISK)
    status = ReadStatus::not_regular;  // a console, NUL, COM1, a pipe
  else if (!identify_handle(h, id) || !GetFileSizeEx(h, &size))
    status = ReadStatus::cannot_open;
  else if (static_cast<uint64_t>(size.QuadPart) > limit)
    status = ReadStatus::too_large;
  else
    status = read_to_end(block, static_cast<size_t>(size.QuadPart), limit,
                         [h](uint8_t* at, size_t room) { return read_piece(h, at, room); });
  CloseHandle(h);
  return status;
}

bool read_regular_start(const std::string& name, size_t count, std::vector<uint8_t>& start) {
  HANDLE h = CreateFileW(widen(name).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok =
      GetFileType(h) == FILE_TYPE_DISK &&
      read_start(count, start, [h](uint8_t* at, size_t room) { return read_piece(h, at, room); });
  CloseHandle(h);
  return ok;
}

}  // namespace kantel
