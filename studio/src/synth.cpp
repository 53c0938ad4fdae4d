#include "synth.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "dump/smf.h"

#ifdef STUDIO_HAVE_FLUIDSYNTH
#include <fluidsynth.h>
#endif

namespace studio {

namespace {

// Where Debian's packages install General MIDI SoundFonts, the fuller first.
constexpr const char* kSoundFonts[] = {
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",  // fluid-soundfont-gm
    "/usr/share/sounds/sf2/default-GM.sf2",  // the alternative either package sets
    "/usr/share/sounds/sf2/TimGM6mb.sf2",    // timgm6mb-soundfont
    "/usr/share/sounds/sf3/default-GM.sf3",  // musescore-general-soundfont
};

constexpr const char* kSoundFontPackage = "fluid-soundfont-gm (or timgm6mb-soundfont)";

void put_le(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::string find_soundfont() {
  std::error_code ec;
  for (const char* path : kSoundFonts)
    if (std::filesystem::is_regular_file(path, ec)) return path;
  return "";
}

std::vector<uint8_t> wav_file(const std::vector<int16_t>& samples, int rate) {
  std::vector<uint8_t> out;
  uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
  out.reserve(44 + data_bytes);
  for (char c : std::string("RIFF"))
    out.push_back(c);
  put_le(out, 36 + data_bytes, 4);
  for (char c : std::string("WAVEfmt "))
    out.push_back(c);
  put_le(out, 16, 4);        // size of the format block
  put_le(out, 1, 2);         // PCM
  put_le(out, 2, 2);         // stereo
  put_le(out, rate, 4);      // frames per second
  put_le(out, rate * 4, 4);  // bytes per second
  put_le(out, 4, 2);         // bytes per frame
  put_le(out, 16, 2);        // bits per sample
  for (char c : std::string("data"))
    out.push_back(c);
  put_le(out, data_bytes, 4);
  for (int16_t s : samples)
    put_le(out, static_cast<uint16_t>(s), 2);
  return out;
}

double Synth::chunk_seconds(int number) {
  return number == 0 ? 0.4 : number == 1 ? 1.6 : 4.0;
}

namespace {

// Silent track chunks: a visitor that notes where each note-on's velocity is.
class NoteOnFinder : public kantel::dump::SmfVisitor {
 public:
  explicit NoteOnFinder(const std::vector<int>& tracks) : tracks_(tracks) {}
  void chunk_begin(const kantel::dump::SmfFile&, const kantel::dump::SmfChunk& c) override {
    if (c.id == "MTrk") ++track_;
    in_ = c.id == "MTrk" && std::find(tracks_.begin(), tracks_.end(), track_) != tracks_.end();
  }
  void event(const kantel::dump::SmfFile&, const kantel::dump::SmfChunk&,
             const kantel::dump::SmfEvent& e) override {
    if (in_ && (e.status & 0xF0) == 0x90 && e.d2 > 0)
      velocities.push_back(e.offset + (e.running ? 1 : 2));
  }
  std::vector<size_t> velocities;

 private:
  const std::vector<int>& tracks_;
  int track_ = -1;
  bool in_ = false;
};

// A SoundFont file starts with a RIFF header of form "sfbk"; the
// synthesizer complains on the console about anything else.
bool looks_like_soundfont(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[12] = {};
  in.read(head, sizeof head);
  return in && std::string(head, 4) == "RIFF" && std::string(head + 8, 4) == "sfbk";
}

}  // namespace

void silence_tracks(std::vector<uint8_t>& midi, const std::vector<int>& tracks) {
  if (tracks.empty()) return;
  NoteOnFinder finder(tracks);
  kantel::dump::read_smf(midi, finder);
  for (size_t at : finder.velocities)
    if (at < midi.size()) midi[at] = 0;
}

#ifdef STUDIO_HAVE_FLUIDSYNTH

struct Synth::Impl {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  fluid_player_t* player = nullptr;
  Rendering current;  // what the player plays
  int next = 0;       // the chunk it renders next
  bool ended = false;
  Chunk last;         // the chunk rendered last, for a request the browser sends again
  void end_player() {
    if (player) {
      fluid_player_stop(player);
      delete_fluid_player(player);
    }
    player = nullptr;
    fluid_synth_system_reset(synth);
  }
  ~Impl() {
    if (synth) end_player();
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
  }
};

Synth::Synth(const std::string& soundfont) {
  std::string path = soundfont.empty() ? find_soundfont() : soundfont;
  if (path.empty()) {
    status_.missing = kSoundFontPackage;
    return;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    status_.missing = kSoundFontPackage;
    status_.soundfont = path + " (not found)";
    status_.problem = "the SoundFont " + path + " is not there";
    return;
  }
  if (!looks_like_soundfont(path)) {
    status_.soundfont = path + " (not a SoundFont)";
    status_.problem = path + " is not a SoundFont (.sf2) file";
    return;
  }
  // The synthesizer's own chatter would mix with the studio's console; a
  // SoundFont it cannot load is reported through the status.
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    fluid_set_log_function(level, nullptr, nullptr);
  impl_ = std::make_unique<Impl>();
  impl_->settings = new_fluid_settings();
  // The player follows the samples written, not the wall clock: rendering
  // runs as fast as the machine allows.
  fluid_settings_setstr(impl_->settings, "player.timing-source", "sample");
  fluid_settings_setint(impl_->settings, "synth.lock-memory", 0);
  fluid_settings_setnum(impl_->settings, "synth.sample-rate", kSampleRate);
  fluid_settings_setnum(impl_->settings, "synth.gain", 0.6);
  impl_->synth = new_fluid_synth(impl_->settings);
  if (!impl_->synth || fluid_synth_sfload(impl_->synth, path.c_str(), 1) == FLUID_FAILED) {
    impl_.reset();
    status_.soundfont = path + " (cannot be loaded)";
    status_.problem = "the synthesizer cannot load " + path;
    return;
  }
  status_.available = true;
  status_.soundfont = path;
}

Synth::~Synth() = default;

Chunk Synth::render(const Rendering& r, int number) {
  if (!impl_ || (number == 0 && (!r.midi || r.midi->empty()))) return {};
  std::lock_guard lock(mutex_);
  Impl& s = *impl_;
  if (s.current.id == r.id && s.next == number + 1) {
    return s.last;
  } else if (number == 0) {
    s.end_player();
    s.current = r;
    s.next = 0;
    s.ended = false;
    s.player = new_fluid_player(s.synth);
    fluid_player_add_mem(s.player, r.midi->data(), r.midi->size());
    fluid_player_set_tempo(s.player, FLUID_PLAYER_TEMPO_INTERNAL, std::clamp(r.speed, 0.25, 4.0));
    fluid_player_play(s.player);
    // The player takes a seek once it runs: one block of silence starts it.
    // Controllers and programs before `from` are sent then; its notes are not.
    if (r.from > 0) {
      int16_t start[2 * 64];
      fluid_synth_write_s16(s.synth, 64, start, 0, 2, start, 1, 2);
      fluid_player_seek(s.player, int(std::min<uint64_t>(r.from, INT32_MAX)));
    }
  } else if (s.current.id != r.id || s.next != number || !s.player) {
    return {};
  }
  ++s.next;
  const Rendering& cur = s.current;  // a continuation names only its id
  constexpr int kBlock = 512;
  const uint64_t to = cur.to ? cur.to : cur.end;
  size_t frames = size_t(chunk_seconds(number) * kSampleRate);
  std::vector<int16_t> samples;
  samples.reserve(frames * 2 + 2 * kBlock);
  Chunk out;
  // The end of a loop is cut where it stands, for the next round to follow
  // at once; the end of the piece rings a little.
  size_t tail = cur.to ? 0 : size_t(1.5 * kSampleRate);
  while (samples.size() < frames * 2) {
    int tick = fluid_player_get_current_tick(s.player);
    bool done = fluid_player_get_status(s.player) == FLUID_PLAYER_DONE ||
                (uint64_t(std::max(0, tick)) >= to && uint64_t(std::max(0, tick)) >= cur.from);
    if (!s.ended && done) {
      s.ended = true;
      fluid_player_stop(s.player);
      if (cur.to) fluid_synth_all_sounds_off(s.synth, -1);
      frames = samples.size() / 2 + tail;
    }
    size_t at = samples.size();
    samples.resize(at + 2 * kBlock);
    fluid_synth_write_s16(s.synth, kBlock, samples.data() + at, 0, 2, samples.data() + at, 1, 2);
  }
  samples.resize(std::min(samples.size(), frames * 2));
  out.last = s.ended;
  if (out.last) s.end_player();
  out.wav = wav_file(samples, kSampleRate);
  s.last = out;
  return out;
}

#else

struct Synth::Impl {};

Synth::Synth(const std::string&) {
  status_.missing =
      "libfluidsynth-dev (then build kantel-studio again), and " + std::string(kSoundFontPackage);
}

Synth::~Synth() = default;

Chunk Synth::render(const Rendering&, int) {
  return {};
}

#endif

}  // namespace studio
