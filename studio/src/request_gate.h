// Where the server's connections wait for their request, costing no thread:
// a thread of the server's pool takes a connection only once its request
// has come in whole. A client that sends its request slowly, or never,
// holds nothing that a page needs, and is dropped when its time is up or
// when too many are waiting.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace studio {

using Clock = std::chrono::steady_clock;

struct OpenConnection {
  int fd = -1;
  std::string received;          // what has come in and not been read: a request, or a part of one
  int answered = 0;              // requests answered on it before
  Clock::time_point deadline{};  // when its request must have come in whole
  void* listener = nullptr;      // the server it was accepted by
};

/// Shuts a connection down and closes it.
void close_connection(OpenConnection& c);

class RequestGate {
 public:
  using Ready = std::function<void(OpenConnection)>;

  /// At most `max_waiting` connections wait at once (past it the one that
  /// has waited longest is closed), each for at most `timeout`; `ready` is
  /// called, on the gate's thread, with each whose request has come in.
  RequestGate(size_t max_waiting, std::chrono::milliseconds timeout, Ready ready);
  ~RequestGate();
  RequestGate(const RequestGate&) = delete;
  RequestGate& operator=(const RequestGate&) = delete;

  /// A connection to wait on until its next request is there; closed at
  /// once after stop().
  void add(OpenConnection c);
  /// Closes every connection waiting; ends the gate's thread.
  void stop();

 private:
  void run();
  void admit(std::vector<OpenConnection>& fresh);
  bool read_some(OpenConnection& c);

  const size_t max_waiting_;
  const std::chrono::milliseconds timeout_;
  const Ready ready_;
  int wake_[2] = {-1, -1};  // a byte in it makes the thread look at `incoming_`
  std::mutex mutex_;
  std::vector<OpenConnection> incoming_;  // guarded by mutex_
  bool stopped_ = false;                  // guarded by mutex_
  std::vector<OpenConnection> waiting_;   // the thread's own, oldest first
  std::thread thread_;
};

/// Whether `text` holds the whole head of a request (it ends with an empty
/// line); `from` is where its end may begin, as far as it was looked for.
bool has_request_head(const std::string& text, size_t from = 0);

}  // namespace studio
