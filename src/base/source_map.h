// Where the bytes of the intermediate text came from: the file, physical line
// and byte column the user wrote, through dropped comments, dropped
// indentation and joined continuation lines. Built by the preprocessor only
// when a run asks for positions; every later position is an offset into the
// intermediate text (or into a macro text, whose bytes remember theirs).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace kantel {

/// A place in a file the user wrote.
struct SourcePos {
  int32_t file = -1;   // index into SourceMap::files; -1 none
  int32_t line = 0;    // 1-based physical line
  int32_t column = 0;  // 1-based byte column

  bool known() const { return file >= 0; }
  friend bool operator==(const SourcePos&, const SourcePos&) = default;
};

/// A run of intermediate-text bytes copied from one physical line without a
/// gap: the byte at `at + k` came from `column + k` of that line.
struct TextSegment {
  uint32_t at;     // offset in the intermediate text where the run begins
  int32_t file;    // -1: bytes that stand for no text of a file (markers)
  int32_t line;    // physical line of the run
  int32_t column;  // column of its first byte
};

struct SourceMap {
  std::vector<std::string> files;       // [0] the main source as named, then each include as found
  std::vector<std::string> identities;  // what each name of each file shares (FileStore::identity)
  std::vector<int32_t> read_index;    // where each first stands in the run's list of files read
  std::vector<TextSegment> segments;  // ascending `at`
  // The byte lengths of each file's physical lines as read, line feeds
  // included: what turns a place in a file back into its line and column.
  // A deque, so that a file being read keeps its list while an include adds one.
  std::deque<std::vector<uint32_t>> line_lengths;
  std::vector<bool> recorded;  // by file: its line lengths are being or have been recorded
  SourcePos title_pos;         // the "#title" directive in force
  SourcePos copyright_pos;     // the "#copyright" directive in force

  /// The index of the file known as `identity`, added as `name` when new;
  /// `read_index` is its place in the run's list of files read.
  int32_t file_index(const std::string& name, const std::string& identity, int32_t read_index);
  /// Where the lengths of `file`'s lines go while it is read; null once
  /// they are known (a file included again has the same lines).
  std::vector<uint32_t>* lines_to_record(int32_t file);
  /// Where the intermediate-text byte at `offset` was written; none for a
  /// byte no file holds.
  SourcePos locate(uint32_t offset) const;
  /// The same, for offsets asked for in mostly ascending order: `hint` is
  /// the segment found last, and usually holds the next one too.
  SourcePos locate(uint32_t offset, size_t& hint) const;
  /// The segment that holds `offset` (segments.size() for none), from
  /// `hint` on: the one found last, which it becomes.
  size_t segment_at(uint32_t offset, size_t& hint) const {
    const size_t n = segments.size();
    if (hint < n && segments[hint].at <= offset &&
        (hint + 1 == n || offset < segments[hint + 1].at))
      return hint;
    return find_segment(offset, hint);
  }

 private:
  size_t find_segment(uint32_t offset, size_t& hint) const;
};

}  // namespace kantel
