// The place of every character the stream delivers: in track text, in a
// loop's later passes, in a macro text (its definition, and the call), in an
// include file.
#include <gtest/gtest.h>

#include <memory>

#include "preproc/preprocess.h"
#include "reader/reader_rig.h"
#include "reader/source_position.h"

namespace kantel_test {
namespace {

std::string place(const kantel::TrackCompiler& ctx, const kantel::SourcePos& p) {
  return ctx.run.source_map->files[p.file] + ":" + std::to_string(p.line) + ":" +
         std::to_string(p.column);
}

// Every character of track A of `source` with the place got_position gives:
// "c@song.mml:1:3", and "<song.mml:2:5" after it for the call of a macro.
// `source` preprocessed with its source map, and track A's pass begun.
std::unique_ptr<ReaderRig> rig_with_places(const std::string& source,
                                           const std::map<std::string, std::string>& includes) {
  std::ostringstream console;
  kantel::MemoryStore store;
  for (const auto& [name, text] : includes)
    store.files[name] = kantel::Bytes(text.begin(), text.end());
  kantel::Run pre(console, store);
  kantel::Settings settings;
  pre.source_map.emplace();
  pre.source_map->file_index("song.mml", "song.mml", 0);
  kantel::MFilePtr in = kantel::mf_open_mem();
  kantel::write_str(*in, source);
  kantel::mf_seek(*in, 0, 0);
  kantel::PreprocessedText text;
  kantel::preprocess(pre, settings, nullptr, *in, text);
  const kantel::MFile* out = &text.bytes;
  auto rig =
      std::make_unique<ReaderRig>(std::string(out->buf.begin(), out->buf.begin() + out->end));
  rig->ctx.run.source_map = std::move(pre.source_map);
  rig->ctx.reader.state.track_positions = true;
  kantel::alloc_macros(rig->ctx.reader);
  kantel::collect_macros(rig->ctx.reader);
  rig->begin_pass(0, 0);
  return rig;
}

std::string places(const std::string& source,
                   const std::map<std::string, std::string>& includes = {}) {
  std::unique_ptr<ReaderRig> owned = rig_with_places(source, includes);
  ReaderRig& rig = *owned;
  std::string listed;
  for (int c; (c = kantel::next_char(rig.ctx.reader, kantel::nc_get)) != -1;) {
    const kantel::SourceRef at = kantel::got_position(rig.ctx.reader);
    if (!listed.empty()) listed += ' ';
    listed += static_cast<char>(c) + ("@" + place(rig.ctx, at.pos));
    if (at.call.known()) listed += "<" + place(rig.ctx, at.call);
  }
  return listed;
}

TEST(GotPosition, TrackTextLoopsMacrosAndIncludes) {
  struct Case {
    const char* source;
    const char* expected;
  };
  const Case cases[] = {
      {"A c  d\n", "c@song.mml:1:3 d@song.mml:1:6"},
      {"B x\n  A c\\\n d\n", "c@song.mml:2:5 d@song.mml:3:2"},
      // A loop's second pass delivers the text again from its own place.
      {"A [c]2 d\n", "c@song.mml:1:4 c@song.mml:1:4 d@song.mml:1:8"},
      // A loop across lines of the track.
      {"A [c\nA d]2\n", "c@song.mml:1:4 d@song.mml:2:3 c@song.mml:1:4 d@song.mml:2:3"},
      // A macro's characters come from its definition, through the call.
      {"$a  e/* */f\nA c $a\n",
       "c@song.mml:2:3 e@song.mml:1:5<song.mml:2:5 f@song.mml:1:11<song.mml:2:5"},
      // A loop in a macro definition is written out: each pass keeps its place.
      {"$a [e]2\nA $a\n", "e@song.mml:1:5<song.mml:2:3 e@song.mml:1:5<song.mml:2:3"},
      // A macro inserted into another keeps its own definition's place.
      {"$a e\n$b f$a\nA $b\n", "f@song.mml:2:4<song.mml:3:3 e@song.mml:1:4<song.mml:3:3"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(places(c.source), c.expected) << c.source;
}

// A character taken by a skip after a peek is the one last got.
TEST(GotPosition, ASkipTakesThePeekedCharacter) {
  for (const char* source : {"A c  d\n", "$a c  d\nA $a\n"}) {
    SCOPED_TRACE(source);
    std::unique_ptr<ReaderRig> owned = rig_with_places(source, {});
    ReaderRig& rig = *owned;
    EXPECT_EQ(kantel::next_char(rig.ctx.reader, kantel::nc_get), 'c');
    const int32_t c_column = kantel::got_position(rig.ctx.reader).pos.column;
    EXPECT_EQ(kantel::next_char(rig.ctx.reader, kantel::nc_peek), 'd');
    EXPECT_EQ(kantel::got_position(rig.ctx.reader).pos.column, c_column) << "a peek takes nothing";
    kantel::next_char(rig.ctx.reader, kantel::nc_skip);
    EXPECT_EQ(kantel::got_position(rig.ctx.reader).pos.column, c_column + 3);
  }
}

TEST(GotPosition, AnIncludeFileNamesItself) {
  EXPECT_EQ(places("A c\n#include \"inc.mml\"\nA e\n", {{"inc.mml", "; drums\nA  d\n"}}),
            "c@song.mml:1:3 d@inc.mml:2:4 e@song.mml:3:3");
}

}  // namespace
}  // namespace kantel_test
