/*
 * Compiles the score and publishes the outcome as one JSON text with a version number, which
 * readers on other threads copy out or wait for. Compiling and building the JSON run without
 * mutex_, so state(), files() and midi() still answer meanwhile. The last good result is an
 * immutable shared object, replaced as a whole, so audio() can render from it after letting mutex_
 * go.
 */
#include "session.h"

namespace studio {

Session::Session(std::filesystem::path score, Synth& synth)
    : score_(std::move(score)), synth_(synth) {}

void Session::recompile() {
  Compilation c = compile_score(score_);
  std::shared_ptr<const GoodResult> good;
  int version;
  {
    std::lock_guard lock(mutex_);
    version = version_ + 1;
    good = good_;
  }
  // A failed compilation keeps the previous good result: version 5 may carry the notes of version
  // 4.
  if (c.status == 0) {
    auto g = std::make_shared<GoodResult>();
    g->version = version;
    g->model = read_score_model(c.midi);
    g->compilation = c;
    good = g;
  }
  // Invalid UTF-8 in the text is replaced; dump would throw on it otherwise.
  std::string text = state_json(version, score_.filename().string(), c, good.get(), sound())
                         .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  {
    std::lock_guard lock(mutex_);
    version_ = version;
    state_ = std::move(text);
    files_ = c.files;
    good_ = good;
  }
  changed_.notify_all();
}

std::pair<int, std::string> Session::state() const {
  std::lock_guard lock(mutex_);
  return {version_, state_};
}

std::optional<std::pair<int, std::string>> Session::wait_for_change(
    int seen, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, timeout, [&] { return closed_ || version_ > seen; });
  if (closed_ || version_ <= seen) return std::nullopt;
  return std::make_pair(version_, state_);
}

void Session::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

bool Session::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

std::vector<std::filesystem::path> Session::files() const {
  std::lock_guard lock(mutex_);
  return files_;
}

std::vector<uint8_t> Session::midi() const {
  std::lock_guard lock(mutex_);
  return good_ ? good_->compilation.midi : std::vector<uint8_t>{};
}

std::vector<uint8_t> Session::audio() {
  std::shared_ptr<const GoodResult> good;
  {
    std::lock_guard lock(mutex_);
    good = good_;
  }
  if (!good) return {};
  std::lock_guard lock(audio_mutex_);
  // Good versions start at 1, so 0 matches none; a failed compilation leaves the cached sound
  // valid.
  if (!audio_ || audio_version_ != good->version) {
    audio_ = std::make_shared<std::vector<uint8_t>>(
        synth_.render_wav(good->compilation.midi, good->model.seconds(good->model.end_step)));
    audio_version_ = good->version;
  }
  return *audio_;
}

}  // namespace studio
