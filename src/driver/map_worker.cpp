/*
 * Writes the map text of queued tracks on one background thread. add() queues a job, run() takes
 * jobs in order, and write() puts each into one in-memory file that finish() hands over.
 * MapWorkerScope sets the worker as guard on the track stores, and before_move() blocks until no
 * job is left.
 */
#include "driver/map_worker.h"

#include <system_error>

#include "base/signal_cleanup.h"
#include "compiler/file_events.h"
#include "driver/map_file.h"

namespace kantel {

// The thread enters run() during construction, so the members run() uses must be declared before
// thread_.
MapWorker::MapWorker(const SourceMap& map)
    : map_(map), places_(map), out_(mf_open_mem()), thread_([this] { run(); }) {}

MapWorker::~MapWorker() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    // Queued jobs are dropped, but one already being written is finished before the join.
    jobs_.clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void MapWorker::add(TrackJob job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_all();
}

void MapWorker::before_move() {
  std::unique_lock lock(mutex_);
  // A job leaves the queue before it is written, so an empty queue alone does not mean idle.
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

MFilePtr MapWorker::finish() {
  before_move();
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
    const TrackJob job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    lock.unlock();
    // After a failure later jobs are still taken, unwritten, so waiters wake; finish() rethrows
    // the exception.
    if (!failed_) {
      try {
        write(job);
      } catch (...) {
        failed_ = std::current_exception();
      }
    }
    lock.lock();
    busy_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
}

void MapWorker::write(const TrackJob& job) {
  marks_.renew(job.mark_words, job.mark_count);
  const TrackChunk chunk{job.tracks, 0, job.begin, job.end, true};
  TrackEventReader events(chunk, marks_);
  write_map_track({map_, job.refs, places_}, events, job.name, *out_);
}

// Only a big score's format 1 map gains from a second thread: format 0 is
// written after the merge, and a thread costs more than a small map.
MapWorkerScope::MapWorkerScope(TrackCompiler& ctx) : ctx_(ctx) {
  if (!ctx.run.map_fp || ctx.opt.opt_format1 == 0 ||
      mf_size(ctx.reader.text.bytes) < ctx.run.map_worker_from)
    return;
  try {
    worker_ = std::make_unique<MapWorker>(*ctx.run.source_map);
  } catch (const std::system_error&) {
    return;  // no thread to be had: the map is written after the last track
  }
  guard(worker_.get());
}

MapWorkerScope::~MapWorkerScope() {
  // Cleared first, so no guard pointer outlives the worker.
  guard(nullptr);
  worker_.reset();
}

void MapWorkerScope::guard(GrowGuard* g) {
  if (ctx_.streams.tracks) ctx_.streams.tracks->guard = g;
  ctx_.org.track_marks.set_guard(g);
  ctx_.org.guard = g;
}

}  // namespace kantel
