// One request's reading and answering on a connection the gate handed on:
// the bytes that came in while it waited first, then the socket, all of it
// by the connection's deadline; each write by a bound of its own.
#pragma once

#include <httplib.h>

#include <chrono>
#include <string>

#include "request_gate.h"

namespace studio {

class ConnectionStream : public httplib::Stream {
 public:
  ConnectionStream(const OpenConnection& c, std::chrono::milliseconds write_timeout);

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return fd_; }

  /// What came in and was not read: the start of the next request.
  std::string unread() const { return received_.substr(at_); }

 private:
  // Whether the socket is ready for `events` before `until`.
  bool ready(short events, Clock::time_point until) const;

  int fd_;
  const std::string& received_;
  size_t at_ = 0;  // in received_: how much has been read
  Clock::time_point deadline_;
  std::chrono::milliseconds write_timeout_;
};

}  // namespace studio
