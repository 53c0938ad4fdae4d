// The studio's web server: its page, the compilation's state pushed as
// server-sent events, the MIDI file and its sound. Loopback only, and only
// for pages of its own origin.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "session.h"

namespace httplib {
class Server;
}

namespace studio {

struct ServerLimits {
  size_t max_header_bytes = 16 * 1024;  // all header lines of one request
  size_t max_headers = 64;
  int max_streams = 16;       // event streams open at once
  int max_connections = 64;   // connections served at once, streams among them
  int read_timeout_seconds = 3;  // a client silent this long is dropped
};

class WebServer {
 public:
  explicit WebServer(Session& session, ServerLimits limits = {});
  ~WebServer();

  /// Binds `host`:`port` (0 picks a free port) and returns the port. Throws
  /// std::runtime_error for an address that is not loopback, or when the
  /// bind fails.
  int bind(const std::string& host, int port);
  /// Also listens on `host` (loopback), at the port bind() took; false when
  /// that fails (a machine without IPv6).
  bool bind_also(const std::string& host);
  /// Serves until stop().
  void run();
  void stop();
  std::string url() const;

 private:
  std::unique_ptr<httplib::Server> make_server();
  void add_routes(httplib::Server& http);
  bool allowed_host(const std::string& host) const;
  bool allowed_origin(const std::string& origin) const;

  Session& session_;
  ServerLimits limits_;
  std::atomic<int> connections_{0};  // before the servers, whose pools count them
  struct Listener {
    explicit Listener(std::unique_ptr<httplib::Server> h);
    ~Listener();
    void listen();
    std::unique_ptr<httplib::Server> http;
    std::atomic<bool> done{false};  // its listening ended
  };
  std::vector<std::unique_ptr<Listener>> servers_;  // one per address
  std::vector<std::string> hosts_;
  std::string host_;
  int port_ = 0;
  std::atomic<int> streams_{0};
  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};
};

/// True for 127.0.0.0/8, localhost and ::1.
bool is_loopback(const std::string& host);

}  // namespace studio
