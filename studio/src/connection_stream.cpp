/*
 * Lets the HTTP library read a request and write its answer on a socket that is already open.
 * Reads use up the bytes received earlier before they touch the socket. Both directions wait in
 * ready(): reads share the connection's one deadline, while each write gets a fresh time limit.
 */
#include "connection_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace studio {

namespace {

void ip_and_port(const sockaddr_storage& a, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = "";
  if (a.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
    inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  } else {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
    inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  }
  ip = text;
}

}  // namespace

// received_ refers to the caller's string, so the OpenConnection must outlive this stream and its
// text must stay unchanged.
ConnectionStream::ConnectionStream(const OpenConnection& c, std::chrono::milliseconds write_timeout)
    : fd_(c.fd), received_(c.received), deadline_(c.deadline), write_timeout_(write_timeout) {}

bool ConnectionStream::ready(short events, Clock::time_point until) const {
  for (;;) {
    // Rounded up, so that 0.4 ms left still waits 1 ms instead of giving up early. A wait of 90 s
    // takes two polls, one of 60000 ms and one for the rest; a time already past looks once
    // without waiting.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    pollfd p{fd_, events, 0};
    const int n = poll(&p, 1, static_cast<int>(std::clamp<int64_t>(left, 0, 60000)));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 && left > 60000) continue;
    return n > 0 && !(p.revents & (POLLERR | POLLNVAL));
  }
}

bool ConnectionStream::is_readable() const {
  return at_ < received_.size() || ready(POLLIN, deadline_);
}

bool ConnectionStream::is_writable() const {
  return ready(POLLOUT, Clock::now() + write_timeout_);
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
  if (at_ < received_.size()) {
    const size_t n = std::min(size, received_.size() - at_);
    std::memcpy(ptr, received_.data() + at_, n);
    at_ += n;
    return static_cast<ssize_t>(n);
  }
  if (!ready(POLLIN, deadline_)) return -1;
  ssize_t n;
  do {
    // MSG_DONTWAIT keeps a false report of readiness from blocking past the deadline. A result of
    // 0 means the peer has closed its side.
    n = recv(fd_, ptr, size, MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  return n;
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
  if (!is_writable()) return -1;
  ssize_t n;
  do {
    // Without MSG_NOSIGNAL, a peer that has gone would raise SIGPIPE, which by default ends the
    // process.
    n = send(fd_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  // Ready but full after all: nothing went, and the caller writes again.
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
  return n;
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage a{};
  socklen_t len = sizeof a;
  port = 0;
  ip.clear();
  if (getpeername(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0) ip_and_port(a, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage a{};
  socklen_t len = sizeof a;
  port = 0;
  ip.clear();
  if (getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0) ip_and_port(a, ip, port);
}

}  // namespace studio
