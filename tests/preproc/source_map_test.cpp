// The source map of the intermediate text: every byte a logical line keeps
// maps back to the file, physical line and byte column the user wrote.
#include <gtest/gtest.h>

#include "preproc/preproc_fixture.h"

namespace kantel {
namespace {

struct Located {
  std::string file;
  int32_t line;
  int32_t column;
  friend bool operator==(const Located&, const Located&) = default;
};

std::ostream& operator<<(std::ostream& os, const Located& l) {
  return os << l.file << ":" << l.line << ":" << l.column;
}

// Preprocesses `source` (named "song.mml") with positions kept and returns
// where the `nth` (from 0) occurrence of `needle` in the intermediate text came from.
Located where(Preproc& p, const std::string& source, const std::string& needle, int nth = 0) {
  p.run_io.source_map.emplace();
  p.run_io.source_map->file_index("song.mml", "song.mml", 0);
  const std::string intermediate = p.text_of(source);
  size_t at = intermediate.find(needle);
  for (int k = 0; k < nth && at != std::string::npos; ++k)
    at = intermediate.find(needle, at + 1);
  EXPECT_NE(at, std::string::npos) << needle << " not in " << intermediate;
  if (at == std::string::npos) return {"", 0, 0};
  SourcePos pos = p.run_io.source_map->locate(static_cast<uint32_t>(at));
  if (!pos.known()) return {"<none>", pos.line, pos.column};
  return {p.run_io.source_map->files[pos.file], pos.line, pos.column};
}

TEST(SourceMap, BytesMapToTheirPhysicalLineAndColumn) {
  struct Case {
    const char* source;
    const char* needle;
    int nth;
    Located expected;
  };
  const Case cases[] = {
      {"A cde\n", "d", 0, {"song.mml", 1, 4}},
      {"\n\nA cde\n", "e", 0, {"song.mml", 3, 5}},
      // Indentation is dropped from the text, not from the columns.
      {"   \tA cde\n", "c", 0, {"song.mml", 1, 7}},
      // A block comment in the middle of a line.
      {"A c/* x */de\n", "d", 0, {"song.mml", 1, 11}},
      // A comment that spans lines: the text after it keeps its own columns.
      {"A c /* a\n b */ g\n", "g", 0, {"song.mml", 2, 7}},
      // A continued line: its second part comes from the next physical line.
      {"A cd\\\n  ef\n", "e", 0, {"song.mml", 2, 3}},
      {"A cd\\\n  ef\nB g\n", "g", 0, {"song.mml", 3, 3}},
      // A continuation inside a string literal.
      {"A WT\"ab\\\ncd\" e\n", "e", 0, {"song.mml", 2, 5}},
      // Carriage returns are dropped and still count as columns.
      {"A c\rde\r\n", "e", 0, {"song.mml", 1, 6}},
      // A line comment ends the line.
      {"A c ; d\nB e\n", "e", 0, {"song.mml", 2, 3}},
  };
  for (const Case& c : cases) {
    Preproc p;
    EXPECT_EQ(where(p, c.source, c.needle, c.nth), c.expected) << c.source;
  }
}

TEST(SourceMap, IncludedLinesNameTheirFileAndItsOwnLines) {
  Preproc p;
  p.add_file("drums.mml", "\n  B c r\n");
  EXPECT_EQ(where(p, "A cde\n#include \"drums.mml\"\nA fga\n", "c r"),
            (Located{"drums.mml", 2, 5}));
  Preproc q;
  q.add_file("drums.mml", "B c\n");
  EXPECT_EQ(where(q, "A cde\n#include \"drums.mml\"\nA fga\n", "g"), (Located{"song.mml", 3, 4}));
}

TEST(SourceMap, LineMarkersDoNotMoveThePhysicalLines) {
  // A marker may name any file; the map names only the files that were read.
  Preproc p;
  EXPECT_EQ(where(p, "A c\n# 100 \"/etc/passwd\"\nA g\n", "g"), (Located{"song.mml", 3, 3}));
  Preproc q;
  EXPECT_EQ(where(q, "A c\n# 100 \"x\"\nA g\n", "100").file, "<none>");
}

TEST(SourceMap, TheTitleDirectiveKeepsItsPlace) {
  Preproc p;
  where(p, "A c\n  #title \"x\"\n", "c");
  EXPECT_EQ(p.run_io.source_map->title_pos, (SourcePos{0, 2, 3}));
  EXPECT_FALSE(p.run_io.source_map->copyright_pos.known());
}

TEST(SourceMap, NoneIsBuiltWhenNotAsked) {
  Preproc p;
  p.text_of("A c\n");
  EXPECT_FALSE(p.run_io.source_map.has_value());
}

}  // namespace
}  // namespace kantel
