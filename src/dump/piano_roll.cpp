#include "dump/piano_roll.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "dump/meter_map.h"
#include "dump/names.h"
#include "dump/text_format.h"

namespace kantel::dump {

namespace {

constexpr int left_margin = 40;
constexpr int right_margin = 10;
constexpr int top_margin = 20;
constexpr int legend_gap = 10;
constexpr int legend_line = 14;
constexpr int key_height = 8;
constexpr double pixels_per_quarter = 24;
constexpr int min_roll_width = 96;
constexpr int max_roll_width = 4000;
constexpr double min_bar_spacing = 4;     // pixels between two bar lines drawn
constexpr double min_label_spacing = 24;  // pixels between two bar numbers drawn

constexpr const char* palette[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728",
                                   "#9467bd", "#8c564b", "#e377c2", "#7f7f7f",
                                   "#bcbd22", "#17becf", "#393b79", "#637939"};

struct Note {
  uint64_t start, end;
  int key, velocity, channel;
};

struct TrackNotes {
  int track = 0;
  std::string name;  // the first track name event, as quoted text without the quotes
  std::vector<Note> notes;
};

struct Layout {
  uint64_t length = 0;  // steps
  int low = 60, high = 71;
  double scale = 0;  // pixels per step
  int roll_width = 0, roll_height = 0;
  RollSize size;
};

bool is_note_end(const SmfEvent& e) {
  return (e.status & 0xF0) == 0x80 || ((e.status & 0xF0) == 0x90 && e.d2 == 0);
}

// Pairs every note-on with the next note end of its key and channel (the
// earliest sounding one first); notes still sounding end with the track.
TrackNotes collect_notes(const SmfFile& f, const SmfChunk& c) {
  TrackNotes t;
  t.track = c.track;
  std::map<int, std::deque<Note>> sounding;  // by channel * 128 + key
  for (const SmfEvent& e : c.events) {
    if (e.status == 0xFF && e.type == 0x03 && t.name.empty()) {
      std::string q = quote_text(f.bytes.subspan(e.data_pos, e.data_len));
      t.name = q.substr(1, q.size() - 2);
    }
    if (e.status >= 0xF0) continue;
    int id = (e.status & 0x0F) * 128 + e.d1;
    if (is_note_end(e)) {
      auto it = sounding.find(id);
      if (it == sounding.end() || it->second.empty()) continue;
      Note n = it->second.front();
      it->second.pop_front();
      n.end = e.step;
      t.notes.push_back(n);
    } else if ((e.status & 0xF0) == 0x90) {
      sounding[id].push_back({e.step, e.step, e.d1, e.d2, (e.status & 0x0F) + 1});
    }
  }
  for (auto& [id, open] : sounding)
    for (Note n : open) {
      n.end = c.end_step;
      t.notes.push_back(n);
    }
  return t;
}

// Steps of one quarter note, or of one second for SMPTE timing.
double time_unit(const SmfFile& f) {
  if (ticks_per_quarter(f)) return f.division;
  if (f.division & 0x8000) {
    int per_second = -static_cast<int8_t>(f.division >> 8) * (f.division & 0xFF);
    if (per_second > 0) return per_second;
  }
  return 48;
}

Layout layout(const SmfFile& f, const std::vector<TrackNotes>& tracks) {
  Layout l;
  bool any = false;
  int legend = 0;
  for (const SmfChunk& c : f.chunks)
    l.length = std::max(l.length, c.end_step);
  for (const TrackNotes& t : tracks) {
    if (!t.notes.empty()) ++legend;
    for (const Note& n : t.notes) {
      l.length = std::max(l.length, n.end);
      l.low = any ? std::min(l.low, n.key) : n.key;
      l.high = any ? std::max(l.high, n.key) : n.key;
      any = true;
    }
  }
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

void draw_bars(const SmfFile& f, const Layout& l, std::ostream& out) {
  MeterMap meter(f, 1);
  double last_label = -min_label_spacing;
  int bottom = top_margin + l.roll_height;
  for (const BarLine& b : meter.bars(l.length + 1, min_bar_spacing / l.scale)) {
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

void draw_notes(const Layout& l, const TrackNotes& t, const char* colour, std::ostream& out) {
  for (const Note& n : t.notes) {
    double width = std::max(1.0, static_cast<double>(n.end - n.start) * l.scale);
    out << strf(
               "<rect x=\"%.2f\" y=\"%d\" width=\"%.2f\" height=\"%d\" fill=\"%s\" "
               "stroke=\"#000000\" stroke-width=\"0.3\">",
               step_x(l, static_cast<double>(n.start)), key_y(l, n.key), width, key_height, colour)
        << strf("<title>track %d ch %d %s (%d) velocity %d, steps %llu-%llu</title></rect>\n",
                t.track, n.channel, note_name(n.key).c_str(), n.key, n.velocity,
                static_cast<unsigned long long>(n.start), static_cast<unsigned long long>(n.end));
  }
}

void draw_legend(const Layout& l, const std::vector<TrackNotes>& tracks, std::ostream& out) {
  int y = top_margin + l.roll_height + legend_gap;
  for (size_t i = 0; i < tracks.size(); ++i) {
    const TrackNotes& t = tracks[i];
    if (t.notes.empty()) continue;
    out << strf("<rect x=\"%d\" y=\"%d\" width=\"10\" height=\"8\" fill=\"%s\"/>\n", left_margin,
                y + 2, palette[i % std::size(palette)])
        << strf("<text x=\"%d\" y=\"%d\">track %d", left_margin + 14, y + 10, t.track)
        << (t.name.empty() ? "" : " " + xml_text(t.name)) << "</text>\n";
    y += legend_line;
  }
}

}  // namespace

RollSize write_piano_roll(const SmfFile& f, std::ostream& out) {
  std::vector<TrackNotes> tracks;
  for (const SmfChunk& c : f.chunks)
    if (c.track) tracks.push_back(collect_notes(f, c));
  Layout l = layout(f, tracks);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << strf(
             "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
             "viewBox=\"0 0 %d %d\" font-family=\"sans-serif\" font-size=\"9\">\n",
             l.size.width, l.size.height, l.size.width, l.size.height)
      << strf("<rect width=\"%d\" height=\"%d\" fill=\"#ffffff\"/>\n", l.size.width, l.size.height);
  draw_keys(l, out);
  draw_bars(f, l, out);
  for (size_t i = 0; i < tracks.size(); ++i)
    draw_notes(l, tracks[i], palette[i % std::size(palette)], out);
  draw_legend(l, tracks, out);
  out << "</svg>\n";
  return l.size;
}

}  // namespace kantel::dump
