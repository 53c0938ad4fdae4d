// The studio's web server: its page, the compilation's state pushed as
// server-sent events, the MIDI file and its sound. Loopback only, and only
// for pages of its own origin.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "session.h"

namespace httplib {
class Server;
}

namespace studio {

struct ServerLimits {
  size_t max_header_bytes = 16 * 1024;  // all header lines of one request
  size_t max_headers = 64;
  int max_streams = 16;  // event streams open at once
};

class WebServer {
 public:
  explicit WebServer(Session& session, ServerLimits limits = {});
  ~WebServer();

  /// Binds `host`:`port` (0 picks a free port) and returns the port. Throws
  /// std::runtime_error for an address that is not loopback, or when the
  /// bind fails.
  int bind(const std::string& host, int port);
  /// Serves until stop().
  void run();
  void stop();
  std::string url() const;

 private:
  void add_routes();
  bool allowed_host(const std::string& host) const;
  bool allowed_origin(const std::string& origin) const;

  Session& session_;
  ServerLimits limits_;
  std::unique_ptr<httplib::Server> http_;
  std::string host_;
  int port_ = 0;
  std::atomic<int> streams_{0};
};

/// True for 127.0.0.0/8, localhost and ::1.
bool is_loopback(const std::string& host);

}  // namespace studio
