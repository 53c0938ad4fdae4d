#include "synth.h"

#include <algorithm>
#include <filesystem>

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

#ifdef STUDIO_HAVE_FLUIDSYNTH

struct Synth::Impl {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  ~Impl() {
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
    return;
  }
  // The synthesizer's own chatter would mix with the studio's console; a
  // SoundFont it cannot load is reported through the status.
  for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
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
    status_.missing = kSoundFontPackage;
    status_.soundfont = path + " (cannot be loaded)";
    return;
  }
  status_.available = true;
  status_.soundfont = path;
}

Synth::~Synth() = default;

std::vector<uint8_t> Synth::render_wav(const std::vector<uint8_t>& midi, double seconds) {
  if (!impl_ || midi.empty()) return {};
  std::lock_guard lock(mutex_);
  fluid_synth_system_reset(impl_->synth);
  fluid_player_t* player = new_fluid_player(impl_->synth);
  fluid_player_add_mem(player, midi.data(), midi.size());
  fluid_player_play(player);
  constexpr int kBlock = 512;
  // The player keeps playing a while after the file's last event: the
  // length comes from the file's own tempo map instead.
  const double total = std::min(seconds + 1.5, 600.0);
  const size_t limit = static_cast<size_t>(total * kSampleRate) * 2;
  std::vector<int16_t> samples;
  samples.reserve(limit + 2 * kBlock);
  while (samples.size() < limit) {
    size_t at = samples.size();
    samples.resize(at + 2 * kBlock);
    fluid_synth_write_s16(impl_->synth, kBlock, samples.data() + at, 0, 2, samples.data() + at, 1,
                          2);
  }
  fluid_player_stop(player);
  delete_fluid_player(player);
  fluid_synth_system_reset(impl_->synth);
  return wav_file(samples, kSampleRate);
}

#else

struct Synth::Impl {};

Synth::Synth(const std::string&) {
  status_.missing =
      "libfluidsynth-dev (then build kantel-studio again), and " + std::string(kSoundFontPackage);
}

Synth::~Synth() = default;

std::vector<uint8_t> Synth::render_wav(const std::vector<uint8_t>&, double) {
  return {};
}

#endif

}  // namespace studio
