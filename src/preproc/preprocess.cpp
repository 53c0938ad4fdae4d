#include "preproc/preprocess.h"

#include <cstring>
#include <new>

#include "base/mfile.h"
#include "preproc/messages.h"
#include "preproc/preproc_run.h"
#include "preproc/utf8.h"

namespace kantel {

namespace {

// The places of the line's bytes, and none for its line feed and the lines
// up to the next text line.
void map_text_line(PreprocRun& run, const LinePositions& lp, uint32_t base, size_t length) {
  auto& segments = run.io.source_map->segments;
  for (const LineSpan& s : lp.kept)
    if (s.at < length)
      segments.push_back({base + static_cast<uint32_t>(s.at), run.file, s.line, s.column});
  segments.push_back({base + static_cast<uint32_t>(length), -1, 0, 0});
}

void write_text_line(PreprocRun& run, const LineReader& reader) {
  if (reader.positions)
    map_text_line(run, *reader.positions, static_cast<uint32_t>(mf_pos(run.out)),
                  std::strlen(reader.buf.c_str()));
  write_str(run.out, reader.buf.c_str());
  end_out_line(run);
}

// What the file's first bytes say of its encoding: a UTF-8 byte-order mark
// (as some editors write) is no part of the text and is passed; UTF-16,
// whose every other byte would be read as a command, is refused by name.
void pass_byte_order_mark(PreprocRun& run, LineReader& reader) {
  MFile& in = *reader.stream;
  const uint8_t* b = in.buf.data();
  if (in.end >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    in.cur = 3;
  } else if (in.end >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
    reader.line = 1;
    line_error(run.io, kUtf16, reader);
  }
}

// A line of the text has ended with the line feed just written.
void line_ended(PreprocRun& run) {
  run.utf8_lines.push_back(run.in_utf8);
  // Checked as the text grows: files that include each other over and over
  // multiply it long before the end could be reached.
  if (static_cast<size_t>(mf_pos(run.out)) > run.io.limits.expanded_text)
    line_error(run.io, kTextTooLarge, *run.reading);
}

// A plain line and its line feed, stored at once.
void write_plain_line(PreprocRun& run, std::string_view line) {
  uint8_t* at = mf_claim(run.out, line.size() + 1);
  std::memcpy(at, line.data(), line.size());
  at[line.size()] = '\n';
  line_ended(run);
}

}  // namespace

void end_out_line(PreprocRun& run) {
  mf_putc('\n', run.out);
  line_ended(run);
}

void write_marker(PreprocRun& run, int32_t n, const std::string* name,
                  const std::string* own_name) {
  const std::string* shown = own_name ? own_name : name;
  write_str(run.out, "# " + std::to_string(n) + " \"");
  if (shown) write_str(run.out, *shown);
  write_str(run.out, "\"");
  end_out_line(run);
}

void preprocess_file(PreprocRun& run, const std::string* file_name, MFile& in) {
  LineReader reader;
  reader.stream = &in;
  reader.file_name = file_name;
  LinePositions positions;
  if (run.io.source_map) {
    reader.positions = &positions;
    positions.line_lengths = run.io.source_map->lines_to_record(run.file);
  }
  // A file in UTF-8 has no Shift-JIS characters: "-m" for that file alone.
  bool utf8 = run.settings.opt.opt_kanji && is_utf8_text(in.buf.data(), in.end);
  reader.kanji = run.settings.opt.opt_kanji && !utf8;
  reader.classic = run.settings.opt.opt_classic;
  const bool includer_utf8 = run.in_utf8;
  run.in_utf8 = utf8;
  const LineReader* includer = run.reading;
  run.reading = &reader;
  pass_byte_order_mark(run, reader);
  for (;;) {
    // Most lines of a score are copied as they stand.
    std::string_view plain;
    if (take_plain_line(run.io, reader, plain)) {
      write_plain_line(run, plain);
      continue;
    }
    int r = read_logical_line(run.io, reader);
    if (r == 0) break;
    if (r < 0) no_memory_error(run.io);
    // A "#" line that ends inside an open comment is text, not a directive.
    if (reader.comment_line != 0 || reader.buf[0] != '#')
      write_text_line(run, reader);
    else
      run_directive(run, reader);
  }
  run.in_utf8 = includer_utf8;
  run.reading = includer;
}

void preprocess(Run& ctx, Settings& settings, const char* file_name, MFile& in,
                PreprocessedText& text) {
  PreprocRun run{ctx, settings, text.bytes, text.utf8_lines};
  std::string name = file_name ? file_name : "";
  try {
    preprocess_file(run, file_name ? &name : nullptr, in);
  } catch (const std::bad_alloc&) {
    no_memory_error(ctx);
  }
}

}  // namespace kantel
