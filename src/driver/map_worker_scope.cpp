#include "driver/map_worker_scope.h"

#include <algorithm>
#include <system_error>

#include "driver/compile_all.h"

namespace kantel {

namespace {

// A piece is worth a job when it holds some thousands of events.
constexpr size_t kPieceBytes = size_t{1} << 16;

}  // namespace

// Only a big score's format 1 map gains from a second thread: format 0 is
// written after the merge, and a thread costs more than a small map.
MapWorkerScope::MapWorkerScope(TrackCompiler& ctx) : ctx_(ctx) {
  if (!ctx.prov.map_fp || ctx.opt.opt_format1 == 0 ||
      mf_size(ctx.reader.text.bytes) < ctx.prov.map_worker_from)
    return;
  try {
    worker_ = std::make_unique<MapWorker>(*ctx.run.source_map);
  } catch (const std::system_error&) {
    return;  // no thread to be had: the map is written after the last track
  }
  ctx.prov.pieces = this;
  ctx.prov.piece_at = mf_size(*ctx.streams.tracks) + kPieceBytes;
}

MapWorkerScope::~MapWorkerScope() {
  ctx_.prov.pieces = nullptr;
  ctx_.prov.piece_at = SIZE_MAX;
}

void MapWorkerScope::piece_due() {
  send(static_cast<size_t>(ctx_.writer.last_delta_pos), false, track_name(ctx_.reader));
  ctx_.prov.piece_at = static_cast<size_t>(mf_pos(*ctx_.streams.tracks)) + kPieceBytes;
}

void MapWorkerScope::track_ends(size_t end, const std::string& name) {
  if (!worker_) return;
  send(end, true, name);
  ctx_.prov.piece_at = end + kPieceBytes;
}

void MapWorkerScope::send(size_t cut, bool last, const std::string& name) {
  const bool first = track_ != ctx_.ntracks;
  if (first) {
    track_ = ctx_.ntracks;
    sent_ = static_cast<size_t>(ctx_.trk_len_pos) + 4;
  }
  if (cut <= sent_ && !last) return;
  EventOrigins& org = ctx_.prov.org;
  org.track_marks.flush();
  // A mark at or after the cut may still be taken back; at the end of the
  // track every mark is final.
  const size_t words = last ? org.track_marks.word_count()
                            : org.track_marks.words_before(static_cast<uint32_t>(cut));
  const uint32_t* word = org.track_marks.words();
  const uint8_t* bytes = ctx_.streams.tracks->buf.data();
  TrackJob job = worker_->spare_job();
  // Room for a piece a little longer than this one: the next is cut where
  // a command begins, a few bytes on or back, and a block that had to grow
  // for it would be new memory again.
  job.events.reserve(std::max(cut - sent_, 2 * kPieceBytes));
  job.new_marks.reserve(std::max(words - marks_sent_, 2 * kPieceBytes / sizeof(uint32_t)));
  job.events.assign(bytes + sent_, bytes + cut);
  job.at = static_cast<uint32_t>(sent_);
  job.name = first ? name : std::string();
  job.first = first;
  job.last = last;
  job.new_marks.assign(word + marks_sent_, word + words);
  job.new_refs.assign(org.refs.begin() + static_cast<ptrdiff_t>(refs_sent_), org.refs.end());
  sent_ = cut;
  marks_sent_ = words;
  // Unless the caller takes every event's place from them after the run,
  // the marks sent are needed no more here.
  if (!ctx_.prov.list_events) {
    org.track_marks.drop_words(words);
    marks_sent_ = 0;
  }
  refs_sent_ = org.refs.size();
  worker_->add(std::move(job));
}

}  // namespace kantel
