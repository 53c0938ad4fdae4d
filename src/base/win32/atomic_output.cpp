#include "base/atomic_output.h"

#include <windows.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string_view>

#include "base/input_guard.h"
#include "base/real_path.h"
#include "base/signal_cleanup.h"
#include "platform/wide.h"

namespace kantel {

namespace {

constexpr int kNameTries = 100;  // temporary names tried before giving up

HANDLE handle_of(std::intptr_t fd) {
  return reinterpret_cast<HANDLE>(fd);
}

std::intptr_t fd_of(HANDLE h) {
  return reinterpret_cast<std::intptr_t>(h);
}

size_t base_offset(const std::string& path) {
  size_t sep = path.find_last_of("/\\:");
  return sep == std::string::npos ? 0 : sep + 1;
}

// The names Windows keeps for its devices in every directory, with any
// extension ("nul.mid" is NUL too) and a colon, and the device and pipe
// namespace. Returns the name that opens the device ("\\.\NUL"; a name in
// the namespace as it is), or "" for the name of a file.
std::string device_path(const std::string& name) {
  std::string lower;
  for (char c : name)
    lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  // "\\.\" leads into the device namespace (a pipe, a port, a volume);
  // "\\?\" only lifts the length limit of a path, but for a pipe.
  for (std::string_view prefix : {"\\\\.\\", "//./", "\\\\?\\pipe\\", "//?/pipe/"})
    if (lower.rfind(prefix, 0) == 0) return name;
  if (!lower.empty() && lower.back() == ':') lower.pop_back();
  std::string base = lower.substr(base_offset(lower));
  base = base.substr(0, base.find('.'));
  while (!base.empty() && base.back() == ' ')
    base.pop_back();
  if (base == "con" || base == "conout$") return "CONOUT$";  // the console's screen
  static constexpr std::array<std::string_view, 4> kDevices = {"prn", "aux", "nul", "conin$"};
  bool device = false;
  for (std::string_view d : kDevices)
    device = device || base == d;
  // COM0 to COM9 and LPT0 to LPT9.
  if (base.size() == 4 && (base.compare(0, 3, "com") == 0 || base.compare(0, 3, "lpt") == 0) &&
      base[3] >= '0' && base[3] <= '9')
    device = true;
  if (!device) return "";
  for (char& c : base)
    c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return "\\\\.\\" + base;
}

// A name in the target's directory that no other run picks: the process id
// and a counter, mixed with the clock against a name left by a killed run
// of the same id. The target's own name in it tells what it was for.
std::string temp_name(const std::string& target, unsigned attempt) {
  static unsigned counter = 0;
  auto clock =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  char tag[64];
  std::snprintf(tag, sizeof tag, ".%lu-%u-%llx.tmp", GetCurrentProcessId(), counter++,
                (clock ^ (clock >> 17)) + attempt);
  const size_t base = base_offset(target);
  return target.substr(0, base) + "." + target.substr(base, 120) + tag;
}

bool write_all(HANDLE h, const uint8_t* data, size_t size) {
  while (size > 0) {
    DWORD piece = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
    DWORD n = 0;
    if (!WriteFile(h, data, piece, &n, nullptr) || n == 0) return false;
    data += n;
    size -= n;
  }
  return true;
}

// What an existing name is, looked at without opening it for reading or
// writing (a pipe is not opened at all: that would take one of its
// instances).
enum class NameKind { missing, regular, read_only, directory, device, link };

NameKind kind_of(const std::string& name) {
  if (!device_path(name).empty()) return NameKind::device;
  DWORD attributes = GetFileAttributesW(widen(name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return NameKind::missing;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return NameKind::directory;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return NameKind::link;
  if (attributes & FILE_ATTRIBUTE_READONLY) return NameKind::read_only;
  return NameKind::regular;
}

}  // namespace

std::string directory_of(const std::string& path) {
  return path.substr(0, base_offset(path));
}

std::string resolve_output_target(const std::string& name, bool& direct) {
  switch (kind_of(name)) {
    case NameKind::device:
      direct = true;
      return name;
    case NameKind::link:
      return real_path(name);  // where a symbolic link or junction leads
    default:
      return name;
  }
}

bool AtomicOutput::begin(const std::string& name) {
  discard();
  install_cleanup_handlers();
  // A name that reaches the file standard output is redirected to is
  // written through that handle: opened anew it would start at offset 0,
  // over what ">>" appends to.
  if (name == "-" || is_standard_output(name)) return begin_standard_output();
  bool direct = false;
  std::string target = resolve_output_target(name, direct);
  if (direct) return begin_direct(name);
  return !target.empty() && begin_replacement(target);
}

bool AtomicOutput::begin_standard_output() {
  fd_ = fd_of(GetStdHandle(STD_OUTPUT_HANDLE));
  direct_ = true;
  return fd_ != fd_of(INVALID_HANDLE_VALUE) && fd_ != 0;
}

bool AtomicOutput::written_in_place(const std::string& name) {
  return name == "-" || is_standard_output(name) || !device_path(name).empty();
}

// A console, NUL, a serial port or a pipe keeps its name: it is opened as
// it is, never created, emptied, replaced nor removed.
bool AtomicOutput::begin_direct(const std::string& name) {
  HANDLE h = CreateFileW(widen(device_path(name)).c_str(), GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  if (GetFileType(h) == FILE_TYPE_DISK) {  // a name kept for a device that is a file
    CloseHandle(h);
    return false;
  }
  fd_ = fd_of(h);
  direct_ = true;
  return true;
}

// The old file's attributes and security carry over through ReplaceFileW,
// not through a mode given here.
bool AtomicOutput::begin_replacement(const std::string& target, int /*old_mode*/) {
  NameKind kind = kind_of(target);
  if (kind == NameKind::directory || kind == NameKind::read_only || kind == NameKind::device)
    return false;
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    std::string temp = temp_name(target, static_cast<unsigned>(attempt));
    SignalsHeld held;
    // FILE_SHARE_DELETE lets the console handler remove it while it is open.
    HANDLE h = CreateFileW(widen(temp).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      DWORD e = GetLastError();
      if (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS) continue;
      return false;
    }
    fd_ = fd_of(h);
    slot_ = register_temp_file(temp.c_str());
    temp_ = temp;
    target_ = target;
    return true;
  }
  return false;
}

namespace {

// The new file takes the old one's place in one step. ReplaceFileW keeps
// what the old file had (its attributes, its security); where there is no
// old file, or the file system cannot do that, MoveFileExW renames, and
// returns only once the rename is on the disk.
bool put_in_place(const std::string& temp, const std::string& target) {
  std::wstring from = widen(temp), to = widen(target);
  if (GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES &&
      ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                   nullptr))
    return true;
  return MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace

bool AtomicOutput::commit(const uint8_t* head, size_t head_size, const uint8_t* tail,
                          size_t tail_size) {
  return write_out(head, head_size, tail, tail_size) && publish();
}

bool AtomicOutput::write_out(const uint8_t* head, size_t head_size, const uint8_t* tail,
                             size_t tail_size) {
  if (fd_ == -1) return false;
  HANDLE h = handle_of(fd_);
  bool ok = write_all(h, head, head_size) && write_all(h, tail, tail_size);
  if (direct_) {
    if (h != GetStdHandle(STD_OUTPUT_HANDLE)) ok = CloseHandle(h) && ok;
    fd_ = -1;
    direct_ = false;
    return ok;
  }
  ok = FlushFileBuffers(h) && ok;
  ok = CloseHandle(h) && ok;
  fd_ = -1;
  if (!ok) discard();
  return ok;
}

bool AtomicOutput::publish() {
  if (temp_.empty()) return true;  // written directly
  SignalsHeld held;
  bool ok = put_in_place(temp_, target_);
  if (!ok) DeleteFileW(widen(temp_).c_str());
  release_temp_file(slot_);
  slot_ = -1;
  temp_.clear();
  return ok;
}

// Another run publishing into the same directory waits for this one: a
// mutex named after the directory's real path, in any case of letters.
PublishLock::PublishLock(const std::string& directory) {
  std::string place = real_path(directory.empty() ? "." : directory);
  for (char& c : place)
    c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  const std::wstring name =
      L"Local\\kantel-publish-" + std::to_wstring(std::hash<std::string>{}(place));
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  // Without the mutex the renames still happen, only without the guard
  // against another run.
  if (!mutex) return;
  const DWORD got = WaitForSingleObject(mutex, INFINITE);
  if (got != WAIT_OBJECT_0 && got != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return;
  }
  fd_ = fd_of(mutex);
}

PublishLock::~PublishLock() {
  if (fd_ == -1) return;
  ReleaseMutex(handle_of(fd_));
  CloseHandle(handle_of(fd_));
}

void AtomicOutput::discard() {
  if (fd_ != -1 && handle_of(fd_) != GetStdHandle(STD_OUTPUT_HANDLE)) CloseHandle(handle_of(fd_));
  fd_ = -1;
  direct_ = false;
  if (!temp_.empty()) {
    SignalsHeld held;
    DeleteFileW(widen(temp_).c_str());
    release_temp_file(slot_);
    slot_ = -1;
    temp_.clear();
  }
}

}  // namespace kantel
