#include "message_queue.h"

#include <set>

namespace lsp {

MessageQueue::MessageQueue(std::istream& in) : reader_([this, &in] { read(in); }) {}

MessageQueue::~MessageQueue() {
  if (reader_.joinable()) reader_.join();
}

void MessageQueue::read(std::istream& in) {
  for (;;) {
    // The frames that came in together are handed over together, so that a
    // cancellation sent right after its request finds the request waiting.
    std::deque<Frame> batch;
    bool end = false;
    do {
      batch.push_back(read_frame(in));
      end = batch.back().kind == Frame::end;
    } while (!end && in.rdbuf()->in_avail() > 0);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (Frame& f : batch)
        frames_.push_back(std::move(f));
    }
    ready_.notify_one();
    if (end) return;
  }
}

std::deque<Frame> MessageQueue::take(std::optional<Clock::time_point> deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto any = [this] { return !frames_.empty(); };
  if (deadline)
    ready_.wait_until(lock, *deadline, any);
  else
    ready_.wait(lock, any);
  std::deque<Frame> out;
  out.swap(frames_);
  return out;
}

namespace {

// The ids that the $/cancelRequest notifications among `frames` name.
std::set<std::string> cancelled_ids(const std::deque<Frame>& frames) {
  std::set<std::string> ids;
  for (const Frame& f : frames) {
    if (f.kind != Frame::message || f.body.find("$/cancelRequest") == std::string::npos) continue;
    nlohmann::json j = nlohmann::json::parse(f.body, nullptr, false);
    if (j.is_object() && j.value("method", "") == "$/cancelRequest" && j.contains("params") &&
        j["params"].is_object() && j["params"].contains("id"))
      ids.insert(j["params"]["id"].dump());
  }
  return ids;
}

}  // namespace

namespace {

int serve_queue(Server& server, MessageQueue& queue) {
  for (;;) {
    std::deque<Frame> frames = queue.take(server.deadline());
    std::set<std::string> cancelled = cancelled_ids(frames);
    auto is_cancelled = [&](const nlohmann::json& id) { return cancelled.count(id.dump()) > 0; };
    for (const Frame& f : frames) {
      // The end of the input without an exit is an exit without a shutdown.
      if (f.kind == Frame::end) return server.exit_code() == 0 ? 0 : 1;
      server.handle(f, is_cancelled);
      if (server.finished()) return server.exit_code();
    }
    server.run_due(Clock::now());
  }
}

}  // namespace

int serve(std::istream& in, std::ostream& out, std::chrono::milliseconds debounce,
          std::atomic<bool>& stop) {
  // A stream tied to the output flushes it before each read: on the reader's
  // thread, while this one writes.
  in.tie(nullptr);
  Server server([&out](const std::string& body) { write_frame(out, body); }, debounce);
  MessageQueue queue(in);
  int status = serve_queue(server, queue);
  stop = true;
  return status;
}

}  // namespace lsp
