// Shift-JIS and UTF-8 files side by side: each file's strings, names and
// paths are read in its own encoding, and Shift-JIS scores keep their bytes.
#include <gtest/gtest.h>

#include "support/compile.h"

namespace kantel_test {
namespace {

// "ラソ" (la so) in Shift-JIS: the second byte of "ソ" is 0x5C, a backslash
// that would escape the closing quote if the bytes were not read as Shift-JIS.
const std::string kSjisLaSo = "\x83\x89\x83\x5C";
// "あ" in UTF-8: as Shift-JIS its last byte would pair with the closing quote.
const std::string kUtf8A = "\xE3\x81\x82";

struct EncodingCase {
  const char* what;
  std::string source;
  std::map<std::string, std::string> files;
  std::vector<std::string> switches;
  int status;
  std::string last_line;
  std::vector<std::vector<std::string>> tracks;  // events of each compiled track
};

TEST(Encoding, EachFileIsReadInItsOwnEncoding) {
  const std::vector<std::string> note = {"0: 90 3C 64", "47: 90 3C 00", "48: FF 2F 00"};
  auto lyric = [&](const std::string& bytes) {
    std::vector<std::string> ev{"0: FF 05 " + std::to_string(bytes.size() / 10) +
                                std::to_string(bytes.size() % 10) + " " +
                                hex({bytes.begin(), bytes.end()})};
    ev.insert(ev.end(), note.begin(), note.end());
    return ev;
  };
  const std::vector<EncodingCase> cases = {
      {"a Shift-JIS lyric compiles as before",
       "A WL\"" + kSjisLaSo + "\"c\n",
       {},
       {},
       0,
       "trk 0A:      48 steps \"\"",
       {lyric(kSjisLaSo)}},
      {"a UTF-8 lyric needs no switch",
       "A WL\"" + kUtf8A + "\"c\n",
       {},
       {},
       0,
       "trk 0A:      48 steps \"\"",
       {lyric(kUtf8A)}},
      {"a Shift-JIS source includes a UTF-8 file",
       "#title \"" + kSjisLaSo + "\"\nA WL\"" + kSjisLaSo + "\"c\n#include \"u.mml\"\n",
       {{"u.mml", "B WL\"" + kUtf8A + "\"c\n"}},
       {},
       0,
       "trk 0B:      48 steps \"\"",
       {lyric(kSjisLaSo), lyric(kUtf8A)}},
      {"a UTF-8 source includes a Shift-JIS file",
       "A WL\"" + kUtf8A + "\"c\n#include \"s.mml\"\n",
       {{"s.mml", "B C2\"" + kSjisLaSo + "\"c\n"}},
       {},
       0,
       "trk 0B:      48 steps \"" + kSjisLaSo + "\"",
       {lyric(kUtf8A),
        {"0: FF 03 04 " + hex({kSjisLaSo.begin(), kSjisLaSo.end()}), "0: 91 3C 64", "47: 91 3C 00",
         "48: FF 2F 00"}}},
      // A macro's strings are read in the encoding of the file that defines it.
      {"a Shift-JIS macro called from a UTF-8 file",
       "$a WL\"" + kSjisLaSo + "\"\n#include \"u.mml\"\n",
       {{"u.mml", "B $a c\nC WL\"" + kUtf8A + "\"c\n"}},
       {},
       0,
       "trk 0C:      48 steps \"\"",
       {lyric(kSjisLaSo), lyric(kUtf8A)}},
      {"a UTF-8 macro called from a Shift-JIS file",
       "#include \"u.mml\"\nA $a c\nB WL\"" + kSjisLaSo + "\"c\n",
       {{"u.mml", "$a WL\"" + kUtf8A + "\\x41\"\n"}},
       {},
       0,
       "trk 0B:      48 steps \"\"",
       {lyric(kUtf8A + "A"), lyric(kSjisLaSo)}},
      {"a UTF-8 path in a UTF-8 file, and messages naming that file",
       "A WL\"" + kUtf8A + "\"c\n#include \"" + kUtf8A + "\"\n",
       {{kUtf8A, "B c\nB L\n"}},
       {},
       1,
       "trk 0B: ERROR!  cannot interpret 'L' in line 2. <" + kUtf8A + ">",
       {}},
      {"-m keeps its meaning for a Shift-JIS file",
       "A WL\"" + kSjisLaSo + "\"c\n",
       {},
       {"-m"},
       1,
       "ERROR! string not closed or illegal '\\' escape, in line 1.",
       {}},
      {"-m with a UTF-8 file changes nothing",
       "A WL\"" + kUtf8A + "\"c\n",
       {},
       {"-m"},
       0,
       "trk 0A:      48 steps \"\"",
       {lyric(kUtf8A)}},
      {"one byte that is not UTF-8 makes the whole file Shift-JIS",
       "A WL\"" + kUtf8A + "\"c\nA WT\"\x81\"\n",
       {},
       {},
       1,
       "ERROR! string not closed or illegal '\\' escape, in line 1.",
       {}},
  };
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult r = compile_source(c.source, c.switches, c.files);
    EXPECT_EQ(r.status, c.status) << r.console;
    EXPECT_EQ(last_line(r), c.last_line);
    for (size_t i = 0; i < c.tracks.size(); ++i)
      EXPECT_EQ(track_events(r, i + 1), c.tracks[i]) << "track " << i + 1;
  }
}

// A byte-order mark at the start of a UTF-8 file (as Windows Notepad writes
// one) is passed over in every file, and columns count after it; a file in
// UTF-16 is refused by name.
TEST(Encoding, AByteOrderMarkIsPassedAndUtf16IsNamed) {
  const std::string bom = "\xEF\xBB\xBF";
  RunResult plain =
      compile_source("#include \"inc.mml\"\nA c\n", {}, {{"inc.mml", "B WL\"\xE3\x81\x82\" d\n"}});
  ASSERT_EQ(plain.status, 0) << plain.console;
  RunResult marked = compile_source(bom + "#include \"inc.mml\"\nA c\n", {},
                                    {{"inc.mml", bom + "B WL\"\xE3\x81\x82\" d\n"}});
  EXPECT_EQ(marked.status, 0) << marked.console;
  EXPECT_EQ(marked.output, plain.output);
  RunResult error = compile_source(bom + "A c x\n", {"--message-format=gnu"});
  EXPECT_EQ(error.errors, "song.mml:1:5: error: cannot interpret 'x'\n");

  const std::string utf16_le(
      "\xFF\xFE"
      "A\0 \0c\0\n\0",
      10);
  const std::string utf16_be(
      "\xFE\xFF"
      "\0A\0 \0c\0\n",
      10);
  EXPECT_EQ(last_line(compile_source(utf16_le)),
            "ERROR! file is in UTF-16 (save it as UTF-8) in line 1.");
  EXPECT_EQ(last_line(compile_source("#include \"inc.mml\"\n", {}, {{"inc.mml", utf16_be}})),
            "ERROR! file is in UTF-16 (save it as UTF-8) in line 1. <inc.mml>");
}

}  // namespace
}  // namespace kantel_test
