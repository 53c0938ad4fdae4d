/*
 * Reads inputs and writes outputs for a run, on disk or in a map of names. On disk an output
 * passes from begin_output into outputs_, then either straight through commit_output or through
 * stage_output into staged_, where it waits for publish_outputs. An output must be begun before it
 * is committed or staged, and one that would replace a file already read is refused at that later
 * step. MemoryStore keeps the same order with a set of pending names; its staging is the base
 * class's, which commits at once.
 */
#include "base/file_store.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "base/real_path.h"
#include "base/shown_path.h"

namespace kantel {

ReadStatus FileStore::read_into(const std::string& name, DataBlock& block) {
  // Goes through a whole copy in memory, and every failure of read comes out as cannot_open, since
  // read gives no reason.
  std::optional<Bytes> data = read(name);
  if (!data) return ReadStatus::cannot_open;
  block.assign(data->begin(), data->end());
  return ReadStatus::ok;
}

std::optional<Bytes> DiskStore::read(const std::string& name) {
  DataBlock block;
  if (read_into(name, block) != ReadStatus::ok) return std::nullopt;
  return Bytes(block.begin(), block.end());
}

ReadStatus DiskStore::read_into(const std::string& name, DataBlock& block) {
  return inputs_.read(name, block);
}

bool DiskStore::was_read(const std::string& name) {
  return inputs_.was_read(name);
}

bool DiskStore::is_console(const std::string& name) {
  return name == "-" || is_standard_output(name);
}

std::string DiskStore::identity(const std::string& name) {
  FileIdentity id;
  // A file that cannot be identified falls back to its spelling. The "inode " and "name " prefixes
  // keep the two kinds of key apart.
  if (!identify_file(name, id)) return FileStore::identity(name);
  return "inode " + std::to_string(id.volume) + " " + std::to_string(id.file);
}

std::string DiskStore::shown_name(const std::string& name) {
  return path_from_working_dir(name);
}

bool DiskStore::begin_output(const std::string& name) {
  auto out = std::make_unique<AtomicOutput>();
  if (!out->begin(name)) return false;
  // Beginning the same name again destroys the earlier AtomicOutput, and its temporary file with
  // it.
  outputs_[name] = std::move(out);
  return true;
}

namespace {

// The file an output `name` would be renamed to, spelled one way: the real
// path of its directory and its own name; empty when there is none.
std::string output_place(const std::string& name) {
  bool direct = false;
  const std::string target = resolve_output_target(name, direct);
  if (target.empty() || direct) return "";
  // The directory keeps its trailing slash, so cutting off its length leaves the bare name:
  // "out/a.bin" splits into "out/" and "a.bin". A bare name has an empty directory, for which "."
  // is resolved.
  const std::string dir = directory_of(target);
  const std::string real = real_path(dir.empty() ? "." : dir);
  if (real.empty()) return "";
  return real + "/" + target.substr(dir.size());
}

}  // namespace

std::unique_ptr<AtomicOutput> DiskStore::take_output(const std::string& name) {
  auto it = outputs_.find(name);
  if (it == outputs_.end()) return nullptr;
  // Taken out of the map before the check below, so a refused output is destroyed on return, which
  // drops its temporary file; the name must be begun again before another try.
  std::unique_ptr<AtomicOutput> out = std::move(it->second);
  outputs_.erase(it);
  // The last look before the rename: a file this run has read is never
  // replaced, whichever name reached it.
  if (!out->target().empty() && inputs_.was_read(out->target())) return nullptr;
  return out;
}

bool DiskStore::commit_output(const std::string& name, const uint8_t* head, size_t head_size,
                              const uint8_t* tail, size_t tail_size) {
  std::unique_ptr<AtomicOutput> out = take_output(name);
  return out && out->commit(head, head_size, tail, tail_size);
}

void DiskStore::discard_output(const std::string& name) {
  // The output's destructor drops its temporary file.
  outputs_.erase(name);
  // The name may be in either map, depending on whether it was staged yet.
  staged_.erase(name);
}

bool DiskStore::stage_output(const std::string& name, const uint8_t* head, size_t head_size,
                             const uint8_t* tail, size_t tail_size) {
  std::unique_ptr<AtomicOutput> out = take_output(name);
  if (!out || !out->write_out(head, head_size, tail, tail_size)) return false;
  staged_[name] = std::move(out);
  return true;
}

std::string DiskStore::publish_outputs(const std::vector<std::string>& names) {
  if (names.empty()) return "";
  // Runs on one output lock its directory: another run's pair is then
  // renamed wholly before or after this one's.
  auto last = staged_.find(names.back());
  PublishLock lock(last == staged_.end() ? std::string() : directory_of(last->second->target()));
  for (const std::string& name : names) {
    auto it = staged_.find(name);
    // Stops at the first failure. Outputs renamed before it stay in place, while the failed one
    // and those after it remain in staged_ until they are discarded or the store is destroyed.
    if (it == staged_.end() || !it->second->publish()) return name;
    staged_.erase(it);
  }
  return "";
}

bool DiskStore::written_in_place(const std::string& name) {
  return AtomicOutput::written_in_place(name);
}

bool DiskStore::same_output(const std::string& a, const std::string& b) {
  if (a == b) return true;
  FileIdentity ia, ib;
  // Compares the files themselves, so two different paths to one existing file match here.
  if (identify_file(a, ia) && identify_file(b, ib) && ia == ib) return true;
  // Neither exists yet, or one is a dangling link: where each would land.
  const std::string ta = output_place(a), tb = output_place(b);
  return !ta.empty() && ta == tb;
}

std::optional<Bytes> DiskStore::output_start(const std::string& name, size_t count) {
  Bytes start;
  // The in-place test comes first, so that a pipe or device is not read from, which could consume
  // its data.
  if (written_in_place(name) || !read_regular_start(name, count, start)) return std::nullopt;
  return start;
}

std::optional<Bytes> MemoryStore::read(const std::string& name) {
  auto it = files.find(name);
  if (it == files.end()) return std::nullopt;
  // Only a read that succeeds is recorded; a name that was looked up and not found can still
  // become an output.
  read_.insert(name);
  return it->second;
}

bool MemoryStore::was_read(const std::string& name) {
  return read_.count(name) != 0;
}

bool MemoryStore::begin_output(const std::string& name) {
  if (name.empty()) return false;
  pending_.insert(name);
  return true;
}

bool MemoryStore::commit_output(const std::string& name, const uint8_t* head, size_t head_size,
                                const uint8_t* tail, size_t tail_size) {
  // The erase runs first, so a commit refused because the name was read still uses up its
  // begin_output.
  if (pending_.erase(name) == 0 || read_.count(name) != 0) return false;
  Bytes& file = files[name];
  file.assign(head, head + head_size);
  file.insert(file.end(), tail, tail + tail_size);
  return true;
}

void MemoryStore::discard_output(const std::string& name) {
  pending_.erase(name);
}

std::optional<Bytes> MemoryStore::output_start(const std::string& name, size_t count) {
  auto it = files.find(name);
  if (it == files.end()) return std::nullopt;
  const Bytes& all = it->second;
  // Clamped to the content: asking for 16 bytes of a 10-byte file gives 10.
  return Bytes(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(count, all.size())));
}

}  // namespace kantel
