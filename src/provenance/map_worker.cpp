#include "provenance/map_worker.h"

#include <system_error>

#include "base/signal_cleanup.h"
#include "provenance/file_events.h"
#include "provenance/map_file.h"

namespace kantel {

namespace {

// Jobs kept for their blocks: the one being written, the one being filled
// and one in the queue between them.
constexpr size_t kSpareJobs = 3;

}  // namespace

MapWorker::MapWorker(const SourceMap& map)
    : map_(map), out_(mf_open_mem()), thread_([this] { run(); }) {}

MapWorker::~MapWorker() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

TrackJob MapWorker::spare_job() {
  std::lock_guard lock(mutex_);
  if (spare_.empty()) return {};
  TrackJob job = std::move(spare_.back());
  spare_.pop_back();
  return job;
}

void MapWorker::add(TrackJob job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_all();
}

MFilePtr MapWorker::finish() {
  {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
  }
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
  if (failed_) std::rethrow_exception(failed_);
  return std::move(out_);
}

void MapWorker::run() {
  keep_cleanup_signals_off_this_thread();
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopped
    TrackJob job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    lock.unlock();
    if (!failed_) {
      try {
        write(job);
      } catch (...) {
        failed_ = std::current_exception();
      }
    }
    lock.lock();
    // A few blocks go round: the compilation fills the next piece while
    // this one is written.
    if (spare_.size() < kSpareJobs) spare_.push_back(std::move(job));
    busy_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
}

void MapWorker::write(TrackJob& job) {
  mark_words_.insert(mark_words_.end(), job.new_marks.begin(), job.new_marks.end());
  refs_.insert(refs_.end(), job.new_refs.begin(), job.new_refs.end());
  marks_.renew(mark_words_.data(), mark_words_.size());
  const TrackChunk chunk{job.events, 0, 0, job.events.size(), true, job.at};
  if (job.first) {
    events_.emplace(chunk, marks_);
    text_.begin(job.name, *out_);
  } else {
    events_->resume(chunk);
  }
  if (!places_) places_.emplace(map_);
  text_.add({map_, refs_, *places_}, *events_, *out_);
  if (job.last) text_.end(*out_);
  // The marks read are done with: the next piece's follow those left.
  const size_t read = marks_.words_read();
  mark_words_.erase(mark_words_.begin(), mark_words_.begin() + static_cast<ptrdiff_t>(read));
  marks_.forget(read);
}

}  // namespace kantel
