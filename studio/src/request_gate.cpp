#include "request_gate.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace studio {

namespace {

// A head longer than this is handed on as it is: the server answers it
// (too long) while it reads the rest, by the same deadline.
constexpr size_t kHeadRoom = 64 * 1024;

void drain(int fd) {
  char buf[64];
  while (read(fd, buf, sizeof buf) > 0) {
  }
}

}  // namespace

void close_connection(OpenConnection& c) {
  if (c.fd < 0) return;
  shutdown(c.fd, SHUT_RDWR);
  close(c.fd);
  c.fd = -1;
}

bool has_request_head(const std::string& text, size_t from) {
  return text.find("\r\n\r\n", from < 3 ? 0 : from - 3) != std::string::npos;
}

RequestGate::RequestGate(size_t max_waiting, std::chrono::milliseconds timeout, Ready ready)
    : max_waiting_(std::max<size_t>(max_waiting, 1)), timeout_(timeout), ready_(std::move(ready)) {
  if (pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0)
    throw std::system_error(errno, std::generic_category(), "pipe");
  thread_ = std::thread([this] { run(); });
}

RequestGate::~RequestGate() {
  stop();
  close(wake_[0]);
  close(wake_[1]);
}

void RequestGate::add(OpenConnection c) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stopped_) {
      incoming_.push_back(std::move(c));
      c.fd = -1;
    }
  }
  if (c.fd >= 0) return close_connection(c);
  const char byte = 1;
  (void)!write(wake_[1], &byte, 1);  // a full pipe has woken it already
}

void RequestGate::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }
  const char byte = 1;
  (void)!write(wake_[1], &byte, 1);
  if (thread_.joinable()) thread_.join();
}

// Those that come with a request already whole (a kept connection whose
// client sent two at once) go on at once; the others wait, by the age
// order the list keeps.
void RequestGate::admit(std::vector<OpenConnection>& fresh) {
  for (OpenConnection& c : fresh) {
    c.deadline = Clock::now() + timeout_;
    if (has_request_head(c.received)) {
      ready_(std::move(c));
      continue;
    }
    if (waiting_.size() >= max_waiting_) {
      close_connection(waiting_.front());
      waiting_.erase(waiting_.begin());
    }
    waiting_.push_back(std::move(c));
  }
  fresh.clear();
}

// False when the connection is over: closed by its client, or failed.
bool RequestGate::read_some(OpenConnection& c) {
  char buf[16384];
  const ssize_t n = recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
  if (n > 0) {
    c.received.append(buf, static_cast<size_t>(n));
    return true;
  }
  return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
}

void RequestGate::run() {
  std::vector<OpenConnection> fresh;
  std::vector<pollfd> polled;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopped_) break;
      fresh.swap(incoming_);
    }
    admit(fresh);
    polled.assign(1, {wake_[0], POLLIN, 0});
    for (const OpenConnection& c : waiting_)
      polled.push_back({c.fd, POLLIN, 0});
    int wait_ms = -1;
    if (!waiting_.empty()) {
      const auto left = waiting_.front().deadline - Clock::now();
      wait_ms = static_cast<int>(std::clamp<int64_t>(
          std::chrono::ceil<std::chrono::milliseconds>(left).count(), 0, 60000));
    }
    if (poll(polled.data(), polled.size(), wait_ms) < 0 && errno != EINTR) break;
    if (polled[0].revents) drain(wake_[0]);
    const Clock::time_point now = Clock::now();
    size_t kept = 0;
    for (size_t i = 0; i < waiting_.size(); ++i) {
      OpenConnection& c = waiting_[i];
      const size_t before = c.received.size();
      bool open = !polled[i + 1].revents || read_some(c);
      if (open && (has_request_head(c.received, before) || c.received.size() > kHeadRoom)) {
        ready_(std::move(c));
        continue;
      }
      if (!open || now >= c.deadline) {
        close_connection(c);
        continue;
      }
      if (kept != i) waiting_[kept] = std::move(c);
      ++kept;
    }
    waiting_.resize(kept);
  }
  for (OpenConnection& c : waiting_)
    close_connection(c);
  waiting_.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  for (OpenConnection& c : incoming_)
    close_connection(c);
  incoming_.clear();
}

}  // namespace studio
