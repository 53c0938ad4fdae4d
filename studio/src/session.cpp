/*
 * Compiles the score and keeps the outcome as one numbered state that other threads read or wait
 * for. Compilation runs without the lock, so readers go on getting the previous state, and
 * publishing then swaps version, JSON, file list and good result together under it. A failed
 * compilation still gets a new version, but the last good result is carried over.
 */
#include "session.h"

#include <malloc.h>

#include <algorithm>
#include <new>

namespace studio {

Session::Session(std::filesystem::path score, Synth& synth)
    : score_(std::move(score)), synth_(synth) {}

namespace {

// The state of a compilation that could not be done at all: its message
// shown as an error of the score.
std::string failure_state(int version, const std::filesystem::path& score, const std::string& why,
                          const GoodResult* good, const SoundStatus& sound) {
  Compilation c;
  c.files.push_back(std::filesystem::absolute(score));
  c.sources.push_back("");
  c.diagnostics.push_back({true, why, "", 0, 0});
  c.console = "error: " + why + "\n";
  // Bytes that are not valid UTF-8, in a path or message, become replacement characters; the
  // default handler would throw here.
  return state_json(version, score.string(), c, good, sound)
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void Session::recompile() {
  int version;
  std::shared_ptr<const GoodResult> good;
  {
    std::lock_guard lock(mutex_);
    // The number is taken here but stored only in publish(), so two overlapping calls would both
    // use the same one.
    version = version_ + 1;
    good = good_;
  }
  std::string text, why;
  std::vector<std::filesystem::path> files;
  try {
    Compilation c = compile_score(score_);
    files = c.files;
    // On an error status `good` still points to the earlier result, and the new state is built
    // with that.
    if (c.status == 0) good = make_good(version, c);
    text = state_json(version, score_.string(), c, good.get(), sound())
               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (const std::bad_alloc&) {
    why = "out of memory: the score expands to more than this machine holds";
  } catch (const std::exception& e) {
    why = std::string("cannot compile: ") + e.what();
  }
  if (!why.empty()) {
    {
      std::lock_guard lock(mutex_);
      // The try block may have replaced `good` before it threw, so the published pair is read
      // again; keeping the old files keeps them watched.
      good = good_;
      files = files_;
    }
    text.clear();
    try {
      text = failure_state(version, score_, why, good.get(), sound());
    } catch (const std::exception&) {
      // Last resort when even the failure state cannot be built: plain text that needs little
      // memory.
      text = R"({"version":)" + std::to_string(version) +
             R"(,"ok":false,"score":"","console":"","diagnostics":[],"files":[],"good":null,)"
             R"("sound":{"available":false,"soundfont":"","missing":""}})";
    }
  }
  publish(version, std::move(text), std::move(files), std::move(good));
  // What a big compilation took goes back to the system, not only to the heap.
  malloc_trim(0);
}

void Session::publish(int version, std::string state, std::vector<std::filesystem::path> files,
                      std::shared_ptr<const GoodResult> good) {
  {
    std::lock_guard lock(mutex_);
    version_ = version;
    state_ = std::move(state);
    good_ = std::move(good);
    // Watched: the score, this compilation's files and the last good one's,
    // so that an include deleted and written again is seen either way.
    files_ = std::move(files);
    files_.push_back(std::filesystem::absolute(score_).lexically_normal());
    if (good_)
      for (const auto& f : good_->files)
        files_.push_back(f);
    // unique() drops only neighbours, so sorting comes first: a score and include listed by both
    // compilations end up once each.
    std::sort(files_.begin(), files_.end());
    files_.erase(std::unique(files_.begin(), files_.end()), files_.end());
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
  // The condition is tested before sleeping: with `seen` 3 and version 5 it returns 5 at once, and
  // 4 is skipped.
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

std::shared_ptr<const GoodResult> Session::good() const {
  std::lock_guard lock(mutex_);
  // The caller shares ownership, so its result outlives a later recompile.
  return good_;
}

}  // namespace studio
