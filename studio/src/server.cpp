#include "server.h"

#include <arpa/inet.h>
#include <httplib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "assets.h"
#include "connection_stream.h"

namespace studio {

namespace {

using httplib::Request;
using httplib::Response;
using Handled = httplib::Server::HandlerResponse;

void refuse(Response& res, int status, const std::string& why) {
  res.status = status;
  res.set_content(why + "\n", "text/plain; charset=utf-8");
}

// A file name for a download: the score's, without what would end the header.
std::string safe_file_name(const std::string& name) {
  std::string out;
  for (char c : name)
    out += (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
  return out;
}

double number_param(const Request& req, const char* name, double fallback) {
  std::string text = req.get_param_value(name);
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  return text.empty() || *end != '\0' || !std::isfinite(v) ? fallback : v;
}

// "1,3,4": track chunks by number.
std::vector<int> track_list(const std::string& text) {
  std::vector<int> out;
  for (size_t at = 0; at < text.size();) {
    size_t comma = text.find(',', at);
    std::string item = text.substr(at, comma == std::string::npos ? comma : comma - at);
    if (!item.empty() && item.size() < 6 && item.find_first_not_of("0123456789") == std::string::npos)
      out.push_back(std::stoi(item));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return out;
}

// Sends bytes of the result as they are, with no copy of them: a big score's
// packed form is tens of megabytes.
void send_bytes(Response& res, std::shared_ptr<const GoodResult> good,
                const std::vector<uint8_t>& bytes, const char* type) {
  const uint8_t* data = bytes.data();
  res.set_content_provider(
      bytes.size(), type,
      [good, data](size_t offset, size_t length, httplib::DataSink& sink) {
        return sink.write(reinterpret_cast<const char*>(data) + offset,
                          std::min<size_t>(length, 1 << 20));
      });
}

const char kBusyPage[] =
    "<!doctype html><meta charset=utf-8><title>kantel-studio: busy</title>"
    "<p>kantel-studio is serving as many connections as it takes. "
    "Close other pages of it, or wait a moment and reload.</p>\n";

// One server-sent event: the blank line makes the browser deliver it. The JSON has to be free of
// raw line breaks, as one would cut the data field short.
std::string event_text(const std::string& json) {
  return "event: state\ndata: " + json + "\n\n";
}

}  // namespace

bool is_loopback(const std::string& host) {
  if (host == "localhost" || host == "::1") return true;
  in_addr a{};
  return inet_pton(AF_INET, host.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

// The threads that answer requests, counting those given to them: past the
// limit each new one is answered at once with a page that says so, from the
// threads kept beyond it, instead of waiting behind slow answers.
class CountingPool {
 public:
  CountingPool(int threads, std::atomic<int>& active) : pool_(threads), active_(active) {}
  void enqueue(std::function<void()> fn) {
    ++active_;
    pool_.enqueue([this, fn = std::move(fn)] {
      fn();
      --active_;
    });
  }
  void shutdown() { pool_.shutdown(); }

 private:
  httplib::ThreadPool pool_;
  std::atomic<int>& active_;
};

namespace {

// The accepting thread hands each connection to the gate itself, which
// takes no time: it needs no thread of its own.
class HandOver : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override {}
};

constexpr int kRequestsPerConnection = 100;

}  // namespace

// The server whose accepted connections wait in the gate, not in a thread,
// and whose requests are answered one at a time as they come in whole.
class GatedServer : public httplib::Server {
 public:
  explicit GatedServer(RequestGate& gate) : gate_(gate) {
    new_task_queue = [] { return new HandOver; };
  }
  bool answer(httplib::Stream& stream, bool last, bool& closed) {
    return process_request(stream, last, closed, nullptr);
  }
  // The library listens with room for 5 connections not yet accepted: a
  // page's connection past them would wait a second for its retry. A
  // listening socket takes a new length as it listens.
  void widen_backlog() { ::listen(svr_sock_, SOMAXCONN); }

 private:
  bool process_and_close_socket(socket_t sock) override {
    OpenConnection c;
    c.fd = sock;
    c.listener = this;
    gate_.add(std::move(c));
    return true;
  }
  RequestGate& gate_;
};

WebServer::WebServer(Session& session, ServerLimits limits)
    : session_(session),
      limits_(limits),
      // Event streams hold a thread each; the pool leaves room for the rest
      // and for the page that turns away requests past the limit.
      pool_(std::make_unique<CountingPool>(limits_.max_connections + 16, connections_)),
      gate_(std::make_unique<RequestGate>(
          static_cast<size_t>(std::max(limits_.max_waiting, 1)),
          std::chrono::seconds(limits_.read_timeout_seconds),
          [this](OpenConnection c) { pool_->enqueue([this, c] { serve(c); }); })) {
  servers_.push_back(std::make_unique<Listener>(make_server()));
}

std::unique_ptr<GatedServer> WebServer::make_server() {
  auto http = std::make_unique<GatedServer>(*gate_);
  // Without SO_REUSEPORT, which httplib sets by default: a second studio on
  // a port in use must fail, not share the requests with the first.
  http->set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  http->set_payload_max_length(0);
  add_routes(*http);
  return http;
}

void WebServer::serve(OpenConnection c) {
  ConnectionStream stream(c, std::chrono::seconds(limits_.read_timeout_seconds));
  bool closed = false;
  const bool last = c.answered + 1 >= kRequestsPerConnection || stopping_;
  const bool ok = static_cast<GatedServer*>(c.listener)->answer(stream, last, closed);
  if (!ok || closed || last) return close_connection(c);
  c.received = stream.unread();
  ++c.answered;
  gate_->add(std::move(c));
}

void WebServer::finish() {
  if (finished_.exchange(true)) return;
  gate_->stop();
  pool_->shutdown();
}

WebServer::~WebServer() {
  stop();
  finish();
}

int WebServer::bind(const std::string& host, int port) {
  if (!is_loopback(host))
    throw std::runtime_error("refusing to serve on " + host +
                             ": the studio listens on loopback only");
  host_ = host == "localhost" ? "127.0.0.1" : host;
  hosts_.push_back(host_);
  if (port == 0) {
    port_ = servers_[0]->http->bind_to_any_port(host_);
    if (port_ <= 0) throw std::runtime_error("cannot listen on " + host_);
  } else {
    if (!servers_[0]->http->bind_to_port(host_, port))
      throw std::runtime_error("cannot listen on " + host_ + ":" + std::to_string(port) +
                               ": the port is in use (another studio?); try --port 0");
    port_ = port;
  }
  servers_[0]->http->widen_backlog();
  return port_;
}

WebServer::Listener::Listener(std::unique_ptr<GatedServer> h) : http(std::move(h)) {}
WebServer::Listener::~Listener() = default;

void WebServer::Listener::listen() {
  http->listen_after_bind();
  done = true;
}

bool WebServer::bind_also(const std::string& host) {
  if (!is_loopback(host) || port_ == 0) return false;
  auto http = make_server();
  if (!http->bind_to_port(host, port_)) return false;
  http->widen_backlog();
  servers_.push_back(std::make_unique<Listener>(std::move(http)));
  hosts_.push_back(host);
  return true;
}

void WebServer::run() {
  running_ = true;
  if (!stopping_) {
    std::vector<std::thread> others;
    for (size_t i = 1; i < servers_.size(); ++i)
      others.emplace_back([this, i] { servers_[i]->listen(); });
    servers_[0]->listen();
    stop();
    for (auto& t : others)
      t.join();
  }
  // Told to stop first, they never listen: stop() need not wait for them.
  for (auto& l : servers_)
    l->done = true;
  finish();
}

// A server told to stop before it listens would not hear it: each is given
// a moment to start first.
void WebServer::stop() {
  session_.close();
  stopping_ = true;
  if (!running_) return;
  for (auto& l : servers_) {
    for (int i = 0; i < 2000 && !l->http->is_running() && !l->done; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    l->http->stop();
  }
}

std::string WebServer::url() const {
  // An IPv6 address has colons of its own and needs brackets to set it apart from the port, as in
  // [::1]:8080.
  std::string host = host_.find(':') != std::string::npos ? "[" + host_ + "]" : host_;
  return "http://" + host + ":" + std::to_string(port_) + "/";
}

// A page of another site may point a name it controls at 127.0.0.1 (DNS
// rebinding) or send requests across origins: only the studio's own
// authority is served.
bool WebServer::allowed_host(const std::string& host) const {
  std::string port = ":" + std::to_string(port_);
  for (const auto& h : hosts_) {
    std::string bracketed = h.find(':') != std::string::npos ? "[" + h + "]" : h;
    if (host == bracketed + port) return true;
  }
  return host == "localhost" + port;
}

bool WebServer::allowed_origin(const std::string& origin) const {
  return origin.rfind("http://", 0) == 0 && allowed_host(origin.substr(7));
}

void WebServer::add_routes(httplib::Server& http) {
  http.set_pre_routing_handler([this](const Request& req, Response& res) {
    size_t bytes = 0;
    for (const auto& [k, v] : req.headers)
      bytes += k.size() + v.size() + 4;
    if (req.headers.size() > limits_.max_headers || bytes > limits_.max_header_bytes)
      return refuse(res, 431, "request headers too large"), Handled::Handled;
    if (req.method != "GET" && req.method != "HEAD")
      return refuse(res, 405, "the studio only serves"), Handled::Handled;
    if (req.get_header_value_count("Host") != 1 || !allowed_host(req.get_header_value("Host")))
      return refuse(res, 403, "foreign host"), Handled::Handled;
    if (req.has_header("Origin") && !allowed_origin(req.get_header_value("Origin")))
      return refuse(res, 403, "foreign origin"), Handled::Handled;
    // A plain embed (<img>, <audio>, <script>) from another site sends no
    // Origin; browsers still say where it comes from.
    std::string site = req.get_header_value("Sec-Fetch-Site");
    if (!site.empty() && site != "same-origin" && site != "none")
      return refuse(res, 403, "request from another site"), Handled::Handled;
    if (!req.body.empty() || req.has_header("Transfer-Encoding") ||
        (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0"))
      return refuse(res, 413, "no request body is taken"), Handled::Handled;
    if (connections_ > limits_.max_connections) {
      res.status = 503;
      res.set_header("Retry-After", "5");
      res.set_content(kBusyPage, "text/html; charset=utf-8");
      return Handled::Handled;
    }
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Content-Security-Policy",
                   "default-src 'self'; style-src 'self' 'unsafe-inline'; media-src 'self' blob:");
    return Handled::Unhandled;
  });

  http.Get("/api/state", [this](const Request&, Response& res) {
    res.set_content(session_.state().second, "application/json");
  });

  http.Get("/api/events", [this](const Request&, Response& res) {
    // Refused as an event, which the page shows, and tries again later.
    if (++streams_ > limits_.max_streams) {
      --streams_;
      return res.set_content("retry: 5000\nevent: refused\ndata: too many pages of this studio are "
                             "open: close one and this page connects\n\n",
                             "text/event-stream");
    }
    auto seen = std::make_shared<int>(-1);
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, seen](size_t, httplib::DataSink& sink) {
          std::string text;
          if (*seen < 0) {
            auto [version, state] = session_.state();
            *seen = version;
            text = event_text(state);
          } else if (auto next = session_.wait_for_change(*seen, std::chrono::seconds(10))) {
            *seen = next->first;
            text = event_text(next->second);
          } else {
            if (session_.closed()) return false;
            text = ": still here\n\n";  // finds closed connections
          }
          return sink.is_writable() && sink.write(text.data(), text.size());
        },
        [this](bool) { --streams_; });
  });

  http.Get("/api/score.bin", [this](const Request&, Response& res) {
    auto good = session_.good();
    if (!good) return refuse(res, 404, "no good compilation yet");
    res.set_header("X-Version", std::to_string(good->version));
    send_bytes(res, good, good->packed, "application/octet-stream");
  });

  http.Get("/api/score.mid", [this](const Request&, Response& res) {
    auto good = session_.good();
    if (!good) return refuse(res, 404, "no good compilation yet");
    std::string name = session_.score().stem().string() + ".mid";
    res.set_header("Content-Disposition", "attachment; filename=\"" + safe_file_name(name) + "\"");
    send_bytes(res, good, good->midi, "audio/midi");
  });

  // One chunk of a playback: chunk=0 starts it (from, to, speed, mute),
  // each next number continues it.
  http.Get("/api/audio", [this](const Request& req, Response& res) {
    if (!session_.sound().available)
      return refuse(res, 503, session_.sound().missing.empty()
                                  ? "no sound: " + session_.sound().problem
                                  : "no sound: install " + session_.sound().missing);
    Rendering r;
    r.id = req.get_param_value("id");
    int chunk = int(number_param(req, "chunk", 0));
    if (chunk == 0) {
      auto good = session_.good();
      if (!good) return refuse(res, 404, "no good compilation yet");
      auto midi = std::make_shared<std::vector<uint8_t>>(good->midi);
      silence_tracks(*midi, track_list(req.get_param_value("mute")));
      r.midi = midi;
      r.end = good->end_step;
      r.from = uint64_t(std::max(0.0, number_param(req, "from", 0)));
      r.to = uint64_t(std::max(0.0, number_param(req, "to", 0)));
      r.speed = number_param(req, "speed", 1);
    }
    Chunk c = session_.synth().render(r, chunk);
    if (c.wav.empty()) return refuse(res, 409, "this playback was ended by another");
    res.set_header("X-Last", c.last ? "1" : "0");
    res.set_content(std::string(c.wav.begin(), c.wav.end()), "audio/wav");
  });

  // Only the built-in assets: a path is looked up, never turned into a file name.
  http.Get(R"(/[A-Za-z0-9._-]*)", [](const Request& req, Response& res) {
    const Asset* asset = find_asset(req.path);
    if (!asset && req.path == "/favicon.ico") return void(res.status = 204);
    if (!asset) return refuse(res, 404, "not found");
    res.set_content(std::string(asset->body), std::string(asset->content_type).c_str());
  });
}

}  // namespace studio
