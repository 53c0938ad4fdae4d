// The studio's web server: its page, the compilation's state pushed as
// server-sent events, the MIDI file and its sound. Loopback only, and only
// for pages of its own origin.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "request_gate.h"
#include "session.h"

namespace httplib {
class Server;
}

namespace studio {

class GatedServer;
class CountingPool;

struct ServerLimits {
  size_t max_header_bytes = 16 * 1024;  // all header lines of one request
  size_t max_headers = 64;
  int max_streams = 16;       // event streams open at once
  int max_connections = 64;   // requests served at once, streams among them
  int max_waiting = 128;      // connections whose request has not come in whole
  // A request must have come in whole this long after its connection opened
  // (or its last answer); a write that waits this long ends the connection.
  int read_timeout_seconds = 3;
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
  std::unique_ptr<GatedServer> make_server();
  void add_routes(httplib::Server& http);
  // Answers the request that has come in on `c`, on a thread of the pool;
  // a connection kept open goes back to the gate.
  void serve(OpenConnection c);
  // After the listeners: the gate and then the pool end, once.
  void finish();
  bool allowed_host(const std::string& host) const;
  bool allowed_origin(const std::string& origin) const;

  Session& session_;
  ServerLimits limits_;
  std::atomic<int> connections_{0};     // requests in the pool, waiting or served
  std::unique_ptr<CountingPool> pool_;  // the threads that answer requests
  std::unique_ptr<RequestGate> gate_;   // before the servers, which hand it connections
  std::atomic<bool> finished_{false};
  struct Listener {
    explicit Listener(std::unique_ptr<GatedServer> h);
    ~Listener();
    void listen();
    std::unique_ptr<GatedServer> http;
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
