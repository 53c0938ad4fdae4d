/*
 * Flattens a score into one binary buffer: a directory of tagged sections, then the sections, each
 * a plain array of numbers. pack_score drives it: the packing functions turn the model's records
 * into vectors and hand them to a Packer, which keeps copies until finish lays them out. Names and
 * texts go into one shared Strings pool and are referred to by index, so the pool itself is packed
 * last. Notes find their source through the byte offset of their note-on, and Positions turns byte
 * columns into UTF-16 ones.
 */
#include "score_pack.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace studio {

namespace {

// Length of the well-formed UTF-8 sequence at `i`, 0 when there is none.
size_t sequence_length(std::string_view s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  // 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could only start overlong forms of ASCII,
  // and from 0xF5 on the code point would pass U+10FFFF.
  size_t n = b < 0x80                 ? 1
             : b >= 0xC2 && b <= 0xDF ? 2
             : b >= 0xE0 && b <= 0xEF ? 3
             : b >= 0xF0 && b <= 0xF4 ? 4
                                      : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  // After 0xE0 a low second byte is an overlong form; after 0xED a high one encodes a surrogate,
  // which UTF-8 forbids.
  if (n == 3 && ((b == 0xE0 && byte(i + 1) < 0xA0) || (b == 0xED && byte(i + 1) >= 0xA0))) return 0;
  // The same for four bytes: overlong after 0xF0, beyond U+10FFFF after 0xF4.
  if (n == 4 && ((b == 0xF0 && byte(i + 1) < 0x90) || (b == 0xF4 && byte(i + 1) >= 0x90))) return 0;
  return n;
}

// Walks whole sequences until the bytes before `column` are used up; four-byte ones count two,
// being surrogate pairs in UTF-16. With "aéb" and column 4, "a" takes one byte and "é" two, so the
// result is 2. A column inside a character counts that character whole, and one past the end stops
// at the line's length.
int utf16_index_of(std::string_view line, int column) {
  int index = 0;
  for (size_t i = 0; i < line.size() && int(i) < column - 1;) {
    size_t n = sequence_length(line, i);
    index += n == 4 ? 2 : 1;
    i += n == 0 ? 1 : n;
  }
  return index;
}

// The buffer's sections: a four-letter tag, the number of values and the
// values themselves, each section starting on a multiple of eight bytes.
class Packer {
 public:
  // T must be a plain number type, as its bytes are copied in the machine's own order. The count
  // is of values, not bytes or rows, so a reader has to know each tag's type.
  template <class T>
  void add(const char (&tag)[5], const std::vector<T>& values) {
    Section s;
    std::memcpy(s.tag, tag, 4);
    s.count = static_cast<uint32_t>(values.size());
    s.bytes.resize(values.size() * sizeof(T));
    if (!values.empty()) std::memcpy(s.bytes.data(), values.data(), s.bytes.size());
    sections_.push_back(std::move(s));
  }

  std::vector<uint8_t> finish() const {
    // Eight bytes of header, then twelve per section for tag, position and count: three sections
    // give 44, rounded up to 48.
    size_t at = align(8 + sections_.size() * 12);
    std::vector<uint8_t> out(at);
    std::memcpy(out.data(), "KSC1", 4);
    put(out, 4, static_cast<uint32_t>(sections_.size()));
    size_t entry = 8;
    size_t total = at;
    // Must advance just as `at` does below, or the copies would run past the buffer. The resize
    // fills the gaps between sections with zeros.
    for (const auto& s : sections_)
      total = align(total + s.bytes.size());
    out.resize(total);
    for (const auto& s : sections_) {
      std::memcpy(out.data() + entry, s.tag, 4);
      put(out, entry + 4, static_cast<uint32_t>(at));
      put(out, entry + 8, s.count);
      entry += 12;
      if (!s.bytes.empty()) std::memcpy(out.data() + at, s.bytes.data(), s.bytes.size());
      at = align(at + s.bytes.size());
    }
    return out;
  }

 private:
  struct Section {
    char tag[4];
    uint32_t count = 0;
    std::vector<uint8_t> bytes;
  };
  // Rounds up to a multiple of eight, so 13 becomes 16 and 16 stays. JavaScript's Float64Array can
  // only view a buffer at such offsets.
  static size_t align(size_t n) { return (n + 7) & ~size_t(7); }
  static void put(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  std::vector<Section> sections_;
};

// Texts joined without separators, each found by its offset. Equal texts are not merged, and an
// empty one still takes an index.
class Strings {
 public:
  uint32_t add(const std::string& bytes) {
    std::string text = utf8_text(bytes);
    offsets_.push_back(static_cast<uint32_t>(bytes_.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return static_cast<uint32_t>(offsets_.size() - 1);
  }
  void pack(Packer& p) {
    std::vector<uint32_t> offsets = offsets_;
    // The closing offset lets text k run from offset k to offset k + 1, the last one included:
    // "ab", "" and "c" give 0, 2, 2, 3. It goes into a copy, so the pool's own offsets stay one
    // per text.
    offsets.push_back(static_cast<uint32_t>(bytes_.size()));
    p.add("SOFF", offsets);
    p.add("SBYT", bytes_);
  }

 private:
  std::vector<uint32_t> offsets_;
  std::vector<uint8_t> bytes_;
};

// Source positions as the page counts columns (UTF-16 units from the line's
// start, from 0), each distinct pair of command and call stored once: a
// loop's notes share theirs.
class Positions {
 public:
  // Keeps only the pointer, so the sources must outlive this object; with null, columns come out
  // as 0.
  explicit Positions(const std::vector<std::string>* sources) : sources_(sources) {}

  uint32_t add(const EventSource& e) {
    std::array<int, 6> key{e.pos.file,  e.pos.line,  e.pos.column,
                           e.call.file, e.call.line, e.call.column};
    // The size is read before the insertion, so a new pair gets the number of rows so far. Row k
    // takes six values from 6 * k in the table, and columns are converted only for new rows.
    auto [it, fresh] = index_.try_emplace(key, static_cast<uint32_t>(index_.size()));
    if (fresh) {
      table_.insert(table_.end(), {e.pos.file, e.pos.line, column(e.pos)});
      table_.insert(table_.end(), {e.call.file, e.call.line, column(e.call)});
    }
    return it->second;
  }
  const std::vector<int32_t>& table() const { return table_; }

 private:
  struct Hash {
    size_t operator()(const std::array<int, 6>& k) const {
      size_t h = 0;
      for (int v : k)
        h = h * 1000003u ^ std::hash<int>()(v);
      return h;
    }
  };

  // Gives 0 for a file or line that does not exist, the same value as a line's first column.
  int column(const Position& p) {
    if (!sources_ || p.file < 0 || p.file >= int(sources_->size()) || p.line < 1) return 0;
    const std::vector<size_t>& starts = line_starts(p.file);
    if (p.line > int(starts.size())) return 0;
    std::string_view text = (*sources_)[p.file];
    size_t from = starts[p.line - 1];
    size_t end = text.find('\n', from);
    std::string_view line = text.substr(from, end == std::string_view::npos ? end : end - from);
    return utf16_index_of(line, p.column);
  }

  const std::vector<size_t>& line_starts(int file) {
    auto [it, fresh] = starts_.try_emplace(file);
    if (fresh) {
      const std::string& text = (*sources_)[file];
      it->second.push_back(0);
      // A newline that ends the file opens no further line: "a\nb\n" has starts 0 and 2.
      for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && i + 1 < text.size()) it->second.push_back(i + 1);
    }
    return it->second;
  }

  const std::vector<std::string>* sources_;
  std::unordered_map<std::array<int, 6>, uint32_t, Hash> index_;
  std::vector<int32_t> table_;
  std::unordered_map<int, std::vector<size_t>> starts_;
};

// Marks a note without a source, and also caps note lengths.
constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

void pack_notes(const PackInput& in, Packer& p) {
  const auto& notes = in.model->notes;
  std::vector<double> start(notes.size());
  std::vector<uint32_t> length(notes.size());
  std::vector<uint8_t> key(notes.size()), velocity(notes.size()), channel(notes.size());
  std::vector<uint16_t> track(notes.size());
  for (size_t i = 0; i < notes.size(); ++i) {
    const Note& n = notes[i];
    start[i] = double(n.start);
    // Capped, since a plain cast would drop the high bits and make a very long note short.
    length[i] = static_cast<uint32_t>(std::min<uint64_t>(n.end - n.start, kNone));
    key[i] = static_cast<uint8_t>(n.key);
    velocity[i] = static_cast<uint8_t>(n.velocity);
    channel[i] = static_cast<uint8_t>(n.channel);
    track[i] = static_cast<uint16_t>(std::min(n.track, 0xFFFF));
  }
  p.add("NSTA", start);
  p.add("NLEN", length);
  p.add("NKEY", key);
  p.add("NVEL", velocity);
  p.add("NCHN", channel);
  p.add("NTRK", track);
  if (!in.events || in.events->empty()) return;
  // Each note's source: the event written at its note-on's offset.
  std::vector<const EventSource*> by_offset;
  by_offset.reserve(in.events->size());
  for (const auto& e : *in.events)
    by_offset.push_back(&e);
  auto earlier = [](const EventSource* a, const EventSource* b) { return a->offset < b->offset; };
  // Stable, so among events with one offset the first given is the one the search below finds.
  if (!std::is_sorted(by_offset.begin(), by_offset.end(), earlier))
    std::stable_sort(by_offset.begin(), by_offset.end(), earlier);
  Positions positions(in.sources);
  std::vector<uint32_t> source(notes.size(), kNone);
  for (size_t i = 0; i < notes.size(); ++i) {
    auto it = std::lower_bound(by_offset.begin(), by_offset.end(), notes[i].offset,
                               [](const EventSource* e, uint32_t off) { return e->offset < off; });
    // The search stops at the first offset not below the note's, so equality must be checked: with
    // events at 10 and 20, a note at 15 lands on 20 and keeps kNone.
    if (it != by_offset.end() && (*it)->offset == notes[i].offset && (*it)->pos.file >= 0)
      source[i] = positions.add(**it);
  }
  p.add("NSRC", source);
  p.add("POSN", positions.table());
}

// Tempos and meters are rows of three doubles in one array, so two tempo changes give a count of
// 6. Doubles hold steps exactly up to 2^53.
void pack_timing(const ScoreModel& m, Packer& p) {
  std::vector<double> tempos, meters;
  for (const Tempo& t : m.tempos)
    tempos.insert(tempos.end(), {double(t.step), double(t.usec_per_quarter), t.seconds});
  for (const MeterChange& c : m.meters)
    meters.insert(meters.end(), {double(c.step), double(c.numerator), double(c.denominator)});
  std::vector<double> bars(m.bars.begin(), m.bars.end());
  p.add("TMPO", tempos);
  p.add("BARS", bars);
  p.add("METR", meters);
}

void pack_controls(const ScoreModel& m, Packer& p) {
  size_t n = m.controls.size();
  std::vector<double> step(n);
  std::vector<uint16_t> track(n);
  std::vector<uint8_t> channel(n), kind(n);
  std::vector<int16_t> value(n);
  for (size_t i = 0; i < n; ++i) {
    const Control& c = m.controls[i];
    step[i] = double(c.step);
    track[i] = static_cast<uint16_t>(std::min(c.track, 0xFFFF));
    channel[i] = static_cast<uint8_t>(c.channel);
    // Unsigned because the kinds above the controllers, 128 to 130, would not fit a signed byte.
    kind[i] = static_cast<uint8_t>(c.kind);
    value[i] = static_cast<int16_t>(c.value);
  }
  p.add("CSTP", step);
  p.add("CTRK", track);
  p.add("CCHN", channel);
  p.add("CKND", kind);
  p.add("CVAL", value);
}

void pack_texts(const ScoreModel& m, Strings& strings, Packer& p) {
  std::vector<double> step;
  std::vector<uint16_t> track;
  std::vector<uint8_t> type;
  std::vector<uint32_t> text;
  for (const TextEvent& t : m.texts) {
    step.push_back(double(t.step));
    track.push_back(static_cast<uint16_t>(std::min(t.track, 0xFFFF)));
    type.push_back(static_cast<uint8_t>(t.type));
    text.push_back(strings.add(t.text));
  }
  p.add("XSTP", step);
  p.add("XTRK", track);
  p.add("XTYP", type);
  p.add("XSTR", text);
}

// A format 1 file starts with the conductor track; the compiled tracks follow.
void pack_tracks(const PackInput& in, Strings& strings, Packer& p) {
  const ScoreModel& m = *in.model;
  std::vector<int32_t> table;
  for (size_t i = 0; i < m.chunks.size(); ++i) {
    std::string name = m.format == 0 ? "all" : i == 0 ? "conductor" : "";
    std::string title = m.chunks[i].name;
    // Chunk i belongs to compiled track i - 1, so chunk 3 reads entry 2. The chunk's own title
    // stays when the summary has none or there is no summary.
    if (m.format == 1 && i >= 1 && in.tracks && i - 1 < in.tracks->size()) {
      name = (*in.tracks)[i - 1].name;
      if (!(*in.tracks)[i - 1].title.empty()) title = (*in.tracks)[i - 1].title;
    }
    // Signed values, so that a channel of -1 survives. A braced list is evaluated in order, which
    // puts the name in the pool before the title.
    table.insert(table.end(), {int32_t(strings.add(name)), int32_t(strings.add(title)),
                               m.chunks[i].channel});
  }
  p.add("TRKS", table);
}

}  // namespace

std::string utf8_text(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    size_t n = sequence_length(bytes, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Steps one byte only, so what follows is judged afresh: E2 82 41 becomes two U+FFFD and an
      // "A". utf16_index_of steps the same way, which keeps columns in line with this text.
      ++i;
    } else {
      out.append(bytes, i, n);
      i += n;
    }
  }
  return out;
}

int utf16_index(const std::string& line, int column) {
  return utf16_index_of(line, column);
}

// The model must not be null; the other inputs may be.
std::vector<uint8_t> pack_score(const PackInput& in) {
  const ScoreModel& m = *in.model;
  Packer p;
  bool positions = in.events != nullptr;
  p.add("HEAD", std::vector<double>{double(m.division), double(m.format), double(m.end_step),
                                    positions ? 1.0 : 0.0});
  pack_notes(in, p);
  pack_timing(m, p);
  pack_controls(m, p);
  Strings strings;
  pack_texts(m, strings, p);
  pack_tracks(in, strings, p);
  strings.pack(p);
  return p.finish();
}

}  // namespace studio
