#include "dump/piano_roll.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "dump/meter_map.h"
#include "dump/names.h"
#include "dump/text_format.h"
#include "dump/text_out.h"

namespace kantel::dump {

namespace {

constexpr int left_margin = 40;
constexpr int right_margin = 10;
constexpr int top_margin = 20;
constexpr int legend_gap = 10;
constexpr int legend_line = 14;
// The legend names this many tracks with notes at most, then counts the
// others on one line: a file of 65,535 tracks has a legend of a page, not of
// a kilometre.
constexpr int legend_tracks = 128;
constexpr int key_height = 8;
constexpr double pixels_per_quarter = 24;
constexpr int min_roll_width = 96;
constexpr int max_roll_width = 4000;
constexpr double min_bar_spacing = 4;     // pixels between two bar lines drawn
constexpr double min_label_spacing = 24;  // pixels between two bar numbers drawn

constexpr const char* palette[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728",
                                   "#9467bd", "#8c564b", "#e377c2", "#7f7f7f",
                                   "#bcbd22", "#17becf", "#393b79", "#637939"};

bool is_note_end(const SmfEvent& e) {
  return (e.status & 0xF0) == 0x80 || ((e.status & 0xF0) == 0x90 && e.d2 == 0);
}

bool is_note_start(const SmfEvent& e) {
  return (e.status & 0xF0) == 0x90 && e.d2 != 0;
}

// What the first reading learns of the file: enough for the layout, the bar
// lines and the legend, without keeping a single note.
struct TrackSummary {
  int track = 0;
  std::string name;  // the first track name event, as quoted text without the quotes
  bool has_notes = false;
};

class SummaryCollector : public SignatureCollector {
 public:
  void chunk_begin(const SmfFile&, const SmfChunk& c) override {
    if (c.track) tracks.push_back({c.track, "", false});
  }
  void event(const SmfFile& f, const SmfChunk& c, const SmfEvent& e) override {
    SignatureCollector::event(f, c, e);
    TrackSummary& t = tracks.back();
    if (e.status == 0xFF && e.type == 0x03 && t.name.empty()) {
      std::string q = quote_text(f.bytes.subspan(e.data_pos, e.data_len));
      t.name = q.substr(1, q.size() - 2);
    }
    if (is_note_start(e)) {
      low = any ? std::min(low, int{e.d1}) : e.d1;
      high = any ? std::max(high, int{e.d1}) : e.d1;
      any = t.has_notes = true;
    }
    length = std::max(length, e.step);
  }

  std::vector<TrackSummary> tracks;  // the "MTrk" chunks in order
  uint64_t length = 0;               // the last step of any track
  bool any = false;                  // a note anywhere
  int low = 60, high = 71;           // the keys played (c4 to b4 without notes)
};

struct Layout {
  uint64_t length = 0;  // steps
  int low = 60, high = 71;
  double scale = 0;  // pixels per step
  int roll_width = 0, roll_height = 0;
  RollSize size;
};

// Steps of one quarter note, or of one second for SMPTE timing.
double time_unit(const SmfFile& f) {
  if (ticks_per_quarter(f)) return f.division;
  if (f.division & 0x8000) {
    int per_second = -static_cast<int8_t>(f.division >> 8) * (f.division & 0xFF);
    if (per_second > 0) return per_second;
  }
  return 48;
}

Layout layout(const SmfFile& f, const SummaryCollector& s) {
  Layout l;
  l.length = s.length;
  l.low = s.low;
  l.high = s.high;
  int legend = 0;
  for (const TrackSummary& t : s.tracks)
    legend += t.has_notes;
  if (legend > legend_tracks) legend = legend_tracks + 1;  // the line that counts the rest
  double quarters = static_cast<double>(l.length) / time_unit(f);
  double wanted = std::ceil(quarters * pixels_per_quarter);
  l.roll_width = static_cast<int>(std::clamp<double>(wanted, min_roll_width, max_roll_width));
  l.roll_height = key_height * (l.high - l.low + 1);
  l.scale = l.roll_width / static_cast<double>(std::max<uint64_t>(l.length, 1));
  l.size.width = left_margin + l.roll_width + right_margin;
  l.size.height = top_margin + l.roll_height + legend_gap + legend_line * legend;
  return l;
}

bool is_black(int key) {
  int pc = key % 12;
  return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

int key_y(const Layout& l, int key) {
  return top_margin + (l.high - key) * key_height;
}

double step_x(const Layout& l, double step) {
  return left_margin + step * l.scale;
}

void draw_keys(const Layout& l, std::ostream& out) {
  for (int key = l.low; key <= l.high; ++key) {
    int y = key_y(l, key);
    if (is_black(key))
      out << strf("<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#eeeeee\"/>\n",
                  left_margin, y, l.roll_width, key_height);
    if (key % 12 == 0 || key == l.low)
      out << strf("<text x=\"%d\" y=\"%d\" text-anchor=\"end\">%s</text>\n", left_margin - 4,
                  y + key_height - 1, note_name(key).c_str());
    if (key % 12 == 0)
      out << strf("<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"#cccccc\"/>\n",
                  left_margin, y + key_height, left_margin + l.roll_width, y + key_height);
  }
}

// The bars of the first track's meters: in a format 2 file each track has
// its own, and the others are not drawn.
void draw_bars(const SmfFile& f, SignatureCollector& signatures, const Layout& l,
               std::ostream& out) {
  const std::span<const Signature> first = signatures.in_track(f, 1);
  MeterMap meter(f, f.format == 2 ? std::vector<Signature>(first.begin(), first.end())
                                  : std::move(signatures.signatures));
  double last_label = -min_label_spacing;
  int bottom = top_margin + l.roll_height;
  // As many lines as the roll has columns before the lines of meters that
  // crowd each other are thinned out as the lines of one meter are.
  const size_t crowded = static_cast<size_t>(l.roll_width);
  for (const BarLine& b : meter.bars(l.length + 1, min_bar_spacing / l.scale, crowded)) {
    double x = step_x(l, b.step);
    out << strf("<line x1=\"%.2f\" y1=\"%d\" x2=\"%.2f\" y2=\"%d\" stroke=\"#999999\"/>\n", x,
                top_margin, x, bottom);
    // A bar that begins where the piece ends gets its line but no number.
    if (b.step >= static_cast<double>(l.length) || x - last_label < min_label_spacing) continue;
    out << strf("<text x=\"%.2f\" y=\"%d\">%llu</text>\n", x + 2, top_margin - 6,
                static_cast<unsigned long long>(b.bar));
    last_label = x;
  }
}

std::string xml_text(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The notes of one key row of one track whose pixels meet, drawn as one
// rectangle: however many notes a file holds, a row gets no more rectangles
// than the roll has pixel columns.
struct Group {
  int count = 0;                // notes in it; 0 when there is none
  int open = 0;                 // of them still sounding
  uint64_t start = 0, end = 0;  // the first note's start, the last end
  double right = 0;             // right edge in pixels of the notes so far
  int channel_low = 0, channel_high = 0;
  int velocity_low = 0, velocity_high = 0;
  size_t first = 0;  // number of its first note-on in its track
};

// The second reading: pairs each note end with a sounding note of its key
// and channel, gathers the notes of each key row into groups, and draws a
// group once the next note of its row begins past its last pixel.
class NoteDrawer : public SmfVisitor {
 public:
  NoteDrawer(const Layout& l, std::ostream& out, const MatchedMap* map)
      : l_(l),
        text_(out),
        map_(map),
        columns_(static_cast<size_t>(l.roll_width) + 2),
        covered_(columns_ * static_cast<size_t>(l.high - l.low + 1)) {}

  void chunk_begin(const SmfFile&, const SmfChunk& c) override {
    for (auto& row : sounding_)
      row.fill(0);
    groups_.fill(Group{});
    colour_ = palette[(c.track - 1) % std::size(palette)];
  }

  void event(const SmfFile&, const SmfChunk& c, const SmfEvent& e) override {
    int channel = e.status & 0x0F;
    if (is_note_start(e)) {
      begin_note(c.track, e.d1, channel, e.d2, e.step, e.number);
    } else if (is_note_end(e) && sounding_[channel][e.d1] > 0) {
      --sounding_[channel][e.d1];
      end_notes(groups_[e.d1], 1, e.step);
    }
  }

  // Notes still sounding end with their track.
  void chunk_end(const SmfFile&, const SmfChunk& c) override {
    for (int key = 0; key < 128; ++key) {
      for (auto& row : sounding_)
        end_notes(groups_[key], std::exchange(row[key], 0), c.end_step);
      if (groups_[key].count) draw(c.track, key, groups_[key]);
    }
  }

  bool stopped() const override { return !text_.good(); }

 private:
  double x(uint64_t step) const { return step_x(l_, static_cast<double>(step)); }

  void begin_note(int track, int key, int channel, int velocity, uint64_t step, size_t number) {
    Group& g = groups_[key];
    if (g.count && g.open == 0 && std::floor(x(step)) >= std::ceil(g.right)) {
      draw(track, key, g);
      g = Group{};
    }
    if (!g.count) g = {0, 0, step, step, 0, channel + 1, channel + 1, velocity, velocity, number};
    ++g.count;
    ++g.open;
    ++sounding_[channel][key];
    g.right = std::max(g.right, x(step) + 1);
    g.channel_low = std::min(g.channel_low, channel + 1);
    g.channel_high = std::max(g.channel_high, channel + 1);
    g.velocity_low = std::min(g.velocity_low, velocity);
    g.velocity_high = std::max(g.velocity_high, velocity);
  }

  void end_notes(Group& g, int n, uint64_t step) {
    if (n == 0) return;
    g.open -= n;
    g.end = std::max(g.end, step);
    g.right = std::max(g.right, x(step));
  }

  // Marks the pixels of a rectangle in its key row as drawn; true when one
  // of them had not been drawn before.
  bool cover(int key, double left, double width) {
    const size_t row = static_cast<size_t>(key - l_.low) * columns_;
    const double origin = static_cast<double>(left_margin);
    const auto column = [&](double px) {
      return static_cast<size_t>(std::clamp(px - origin, 0.0, static_cast<double>(columns_ - 1)));
    };
    bool fresh = false;
    for (size_t c = column(left), last = column(left + width); c <= last; ++c)
      if (!covered_[row + c]) fresh = covered_[row + c] = true;
    return fresh;
  }

  void draw(int track, int key, const Group& g) {
    double left = x(g.start);
    double width = g.count == 1 ? std::max(1.0, static_cast<double>(g.end - g.start) * l_.scale)
                                : g.right - left;
    // Groups bound a track's rectangles by its pixels; across tracks, once
    // the picture holds as many rectangles as its roll has pixels, one that
    // would only cover what other rectangles cover already is left out, so
    // that a file of many tracks draws a bounded picture too.
    if (!cover(key, left, width) && drawn_ >= covered_.size()) return;
    ++drawn_;
    TextOut& o = text_;
    o.put("<rect x=\"");
    o.put_fixed2(left);
    o.put("\" y=\"");
    o.put_int(key_y(l_, key));
    o.put("\" width=\"");
    o.put_fixed2(width);
    o.put("\" height=\"");
    o.put_int(key_height);
    o.put("\" fill=\"");
    o.put(colour_);
    o.put("\" stroke=\"#000000\" stroke-width=\"0.3\"><title>track ");
    o.put_int(track);
    o.put(" ch ");
    put_range(g.channel_low, g.channel_high);
    o.put(' ');
    o.put(pitch_name(key));
    o.put_int(key / 12 - 1);
    o.put(" (");
    o.put_int(key);
    o.put(')');
    if (g.count != 1) {
      o.put(' ');
      o.put_int(g.count);
      o.put(" notes,");
    }
    o.put(" velocity ");
    put_range(g.velocity_low, g.velocity_high);
    o.put(", steps ");
    o.put_uint(g.start);
    o.put('-');
    o.put_uint(g.end);
    o.put(place(track, g));
    o.put("</title></rect>");
    o.end_line();
  }

  void put_range(int low, int high) {
    text_.put_int(low);
    if (low == high) return;
    text_.put('-');
    text_.put_int(high);
  }

  // Where the score wrote the group's first note, with the macro call that brought it.
  std::string place(int track, const Group& g) const {
    if (!map_) return "";
    const MapPlace p = map_->place(track, g.first);
    std::string at = map_->map->text(p);
    if (at.empty()) return "";
    std::string call = map_->map->text(p, true);
    return ", " + std::string(g.count == 1 ? "at " : "first at ") + xml_text(at) +
           (call.empty() ? "" : " (called at " + xml_text(call) + ")");
  }

  const Layout& l_;
  TextOut text_;           // the notes' rectangles, on their way to the stream
  const MatchedMap* map_;  // the places of the notes; null none
  const char* colour_ = palette[0];
  std::array<std::array<int, 128>, 16> sounding_{};  // notes sounding by channel and key
  size_t columns_;             // pixel columns of a key row, with one to spare at each end
  std::vector<bool> covered_;  // per key row and column: a rectangle drawn there
  size_t drawn_ = 0;           // rectangles drawn
  std::array<Group, 128> groups_{};                  // the group open on each key row
};

void draw_legend(const Layout& l, const std::vector<TrackSummary>& tracks, std::ostream& out) {
  int y = top_margin + l.roll_height + legend_gap;
  int named = 0, rest = 0;
  for (size_t i = 0; i < tracks.size(); ++i) {
    const TrackSummary& t = tracks[i];
    if (!t.has_notes) continue;
    if (named == legend_tracks) {
      ++rest;
      continue;
    }
    ++named;
    out << strf("<rect x=\"%d\" y=\"%d\" width=\"10\" height=\"8\" fill=\"%s\"/>\n", left_margin,
                y + 2, palette[i % std::size(palette)])
        << strf("<text x=\"%d\" y=\"%d\">track %d", left_margin + 14, y + 10, t.track)
        << (t.name.empty() ? "" : " ") << xml_text(t.name) << "</text>\n";
    y += legend_line;
  }
  if (rest > 0)
    out << strf("<text x=\"%d\" y=\"%d\">and %d more track%s with notes</text>\n", left_margin + 14,
                y + 10, rest, rest == 1 ? "" : "s");
}

}  // namespace

SmfFile write_piano_roll(std::span<const uint8_t> bytes, std::ostream& out, RollSize* size,
                         const MatchedMap* map) {
  SummaryCollector summary;
  SmfFile f = read_smf(bytes, summary);
  if (!f.error.empty()) return f;
  Layout l = layout(f, summary);
  if (size) *size = l.size;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << strf(
             "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
             "viewBox=\"0 0 %d %d\" font-family=\"sans-serif\" font-size=\"9\">\n",
             l.size.width, l.size.height, l.size.width, l.size.height)
      << strf("<rect width=\"%d\" height=\"%d\" fill=\"#ffffff\"/>\n", l.size.width, l.size.height);
  draw_keys(l, out);
  draw_bars(f, summary, l, out);
  {
    NoteDrawer notes(l, out, map);
    read_smf(bytes, notes);
  }  // its text is written out here, before the legend
  draw_legend(l, summary.tracks, out);
  out << "</svg>\n";
  return f;
}

}  // namespace kantel::dump
