// Hover: a command's documentation, or what a note turned into in the
// compiled file, event by event.
#include <algorithm>

#include "command_docs.h"
#include "lsp_features.h"
#include "score_outline.h"

namespace lsp {

namespace {

// How many events of one place a hover lists one by one.
constexpr size_t kListed = 8;
// How many bars it names in the summary line.
constexpr size_t kBarsNamed = 32;

struct NoteEvent {
  int32_t step;
  int key, velocity, channel;
  int32_t length;  // -1 when it never ends
  BarBeat at;
};

// Names the steps past the beat only when there are some: bar 3, beat 2 with 12 extra gives "bar
// 3, beat 2 + 12 steps".
std::string where(const BarBeat& b) {
  std::string s = "bar " + std::to_string(b.bar) + ", beat " + std::to_string(b.beat);
  if (b.extra) s += " + " + std::to_string(b.extra) + " steps";
  return s;
}

// The note-ons that the command at `line`, `column` (1-based, bytes) of file `file` wrote.
std::vector<NoteEvent> notes_at(Analysis& a, int file, int line, int column) {
  std::vector<NoteEvent> out;
  const MidiWalk& walk = a.prepare();
  for (const kantel::EventSource& e : a.result.events) {
    // The match is exact to the byte column, so the caller must pass the place where the compiler
    // puts the command. One command can match several events.
    if (e.pos.file != file || e.pos.line != line || e.pos.column != column) continue;
    // The compiler's offset and the walk's are both byte positions in the MIDI file, which is what
    // joins a source place to a step. An event that the walk did not reach is left out.
    long i = walk.find(e.offset);
    if (i < 0) continue;
    const WalkedEvent& w = walk.events()[static_cast<size_t>(i)];
    // A note-on with velocity 0 ends a note in MIDI, so it is not listed as one. The low four bits
    // of the status hold the channel from 0: status 0x93 is shown as channel 4.
    if ((w.status & 0xF0) != 0x90 || w.data2 == 0) continue;
    out.push_back({w.step, w.data1, w.data2, (w.status & 0x0F) + 1,
                   walk.note_length(static_cast<size_t>(i)), walk.bar_beat(w.step)});
  }
  // The events come in the compiler's order; the hover lists them by time.
  std::sort(out.begin(), out.end(), [](const NoteEvent& x, const NoteEvent& y) { return x.step < y.step; });
  return out;
}

// Gives for example "C4 (key 60), 48 steps, step 96 (bar 2, beat 1), velocity 100, channel 1".
std::string note_line(const NoteEvent& n) {
  std::string s = key_name(n.key) + " (key " + std::to_string(n.key) + "), ";
  s += n.length < 0 ? "never ends" : std::to_string(n.length) + " steps";
  s += ", step " + std::to_string(n.step) + " (" + where(n.at) + ")";
  s += ", velocity " + std::to_string(n.velocity) + ", channel " + std::to_string(n.channel);
  return s;
}

// A single note is one plain line; more get a summary and a list, each with its own limit. With 40
// notes, 32 bars are named before " ...", 8 notes are listed and the last line says "32 more".
// Bars are named once per note, so one bar can appear repeatedly.
std::string notes_markdown(const std::vector<NoteEvent>& notes) {
  if (notes.size() == 1) return note_line(notes[0]);
  std::string md = std::to_string(notes.size()) + " events: bars ";
  for (size_t i = 0; i < notes.size() && i < kBarsNamed; ++i)
    md += (i ? ", " : "") + std::to_string(notes[i].at.bar);
  if (notes.size() > kBarsNamed) md += " ...";
  md += "\n";
  for (size_t i = 0; i < notes.size() && i < kListed; ++i)
    md += "\n- " + note_line(notes[i]);
  if (notes.size() > kListed) md += "\n- ... " + std::to_string(notes.size() - kListed) + " more";
  return md;
}

// The documentation row of the command a token begins, with its name.
const CommandDoc* doc_of(const FeatureContext& c, const Token& t) {
  std::string_view s = std::string_view(c.doc.text()).substr(t.offset, t.length);
  // The first group of kinds is looked up by the token's own text. The others go to a fixed or
  // computed key, and a kind without a row gives null.
  switch (t.kind) {
    case Tok::command:
    case Tok::octave:
    case Tok::rest:
    case Tok::tie:
    case Tok::note_prefix:
    case Tok::loop_begin:
    case Tok::loop_exit:
    case Tok::end_of_text:
      return find_command(s);
    case Tok::loop_end: return find_command("]");
    case Tok::comment_line: return find_command(";");
    case Tok::comment_mark: return find_command("/*");
    case Tok::macro_call: return find_command("$");
    case Tok::macro_name:
    case Tok::macro_mark: return find_command("$define");
    case Tok::brace_open: return find_command("{");
    case Tok::encoding: return find_command(s == "T" || s == "t" ? "{T" : "{N");
    case Tok::width: return find_command("B_");
    case Tok::directive: return find_command("#" + std::string(directive_name(s)));
    // The order of the tests matters only for what starts with 1 to 9: "2" finds "subpart", while
    // "?" has its own row and other text, such as "A", finds "track".
    case Tok::track: return find_command(s == "?" ? "?" : s.find_first_of("123456789") == 0 ? "subpart" : "track");
    default: return nullptr;
  }
}

json markdown(const std::string& text, const json& range) {
  return {{"contents", {{"kind", "markdown"}, {"value", text}}}, {"range", range}};
}

}  // namespace

// Notes are answered from the compiled file through notes_at, other tokens from the documentation
// through doc_of. The result is a null json when no token holds the position or no row fits it.
json hover(const FeatureContext& c, Position p) {
  const ScoreTokens& st = c.doc.tokens();
  size_t offset = c.doc.lines().offset(p, c.enc);
  long i = token_at(st, offset);
  if (i < 0) return nullptr;
  const Token& t = st.tokens[static_cast<size_t>(i)];
  json range = range_json(c.doc.lines(), t.offset, t.offset + t.length, c.enc);
  if (t.kind == Tok::note || t.kind == Tok::note_prefix) {
    // The compiler places a note at its first letter, the prefix's when it has one.
    size_t at = t.offset;
    // The prefix counts only when it stands directly before the note: a prefix at byte 10 moves a
    // note at 11 back to 10, but a note at 12 keeps its own place. When the prefix itself is
    // hovered, its offset is already the right one.
    if (t.kind == Tok::note && i > 0 && st.tokens[i - 1].kind == Tok::note_prefix &&
        st.tokens[i - 1].offset + 1 == t.offset)
      at = st.tokens[i - 1].offset;
    std::string head = "**" + std::string(std::string_view(c.doc.text()).substr(t.offset, t.length)) + "**: ";
    // Without a successful compilation there are no events to trust, which is told apart from a
    // note that compiled and wrote none.
    if (!c.analysis || c.analysis->result.status != kantel::Status::ok)
      return markdown(head + "no events: the score does not compile", range);
    // Lines and columns count from 0 here and from 1 in the compiler, and columns are in bytes,
    // not in the client's encoding: a note at byte 43 of a line that starts at 40 has column 4.
    int line = c.doc.lines().line_of(at);
    int column = static_cast<int>(at - c.doc.lines().line_start(line)) + 1;
    std::vector<NoteEvent> notes = notes_at(*c.analysis, c.analysis->file_index(c.doc.name()), line + 1, column);
    if (notes.empty()) return markdown(head + "writes no event (muted, or never reached)", range);
    return markdown(head + notes_markdown(notes), range);
  }
  const CommandDoc* d = doc_of(c, t);
  if (!d) return nullptr;
  return markdown(command_markdown(*d), range);
}

}  // namespace lsp
