// Frames read on their own thread, so that the server sees a cancellation
// while the request it cancels still waits, and a pause in typing while it
// waits for the next message.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <istream>
#include <mutex>
#include <thread>

#include "framing.h"
#include "server.h"

namespace lsp {

class MessageQueue {
 public:
  /// Starts reading `in` until its end.
  explicit MessageQueue(std::istream& in);
  /// Waits for the reader, which the caller has ended (its input ended or stopped).
  ~MessageQueue();

  /// Every frame read so far, waiting until `deadline` for one (forever
  /// without one); the last is `end` once the input has ended.
  std::deque<Frame> take(std::optional<Clock::time_point> deadline);

 private:
  void read(std::istream& in);

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Frame> frames_;  // read and not yet taken
  std::thread reader_;
};

/// Serves the protocol on `in` and `out` until exit or the end of the input;
/// returns the exit status. `stop` is set when it returns, which must end `in`.
int serve(std::istream& in, std::ostream& out, std::chrono::milliseconds debounce,
          std::atomic<bool>& stop);

}  // namespace lsp
