// The studio's server in-process: its routes, the state pushed after a save,
// and the rules that keep other sites and other files out.
#include "server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "session.h"
#include "synth.h"
#include "support/temp_dir.h"
#include "watcher.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The status stays 0 when too little text came to hold a status line, so a request without an
// answer fails the status checks.
struct Reply {
  int status = 0;
  std::string head;
  std::string body;
};

// One request as raw bytes, so the tests send exactly what a hostile page or
// program would (no client library tidies the path or the headers).
class Connection {
 public:
  explicit Connection(int port, bool ipv6 = false) {
    fd_ = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    timeval tv{5, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    int rc;
    if (ipv6) {
      sockaddr_in6 a{};
      a.sin6_family = AF_INET6;
      a.sin6_port = htons(port);
      a.sin6_addr = in6addr_loopback;
      rc = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    } else {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(port);
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      rc = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    if (rc != 0) ADD_FAILURE() << "connect";
  }
  ~Connection() { close(fd_); }
  void send_text(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
      ssize_t n = ::send(fd_, text.data() + at, text.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return;  // the server may close early on an oversized request
      at += n;
    }
  }
  // Reads until `done` holds for what arrived, the peer closes or time is up.
  std::string read_until(const std::function<bool(const std::string&)>& done,
                         std::chrono::milliseconds limit = std::chrono::seconds(3)) {
    auto end = std::chrono::steady_clock::now() + limit;
    char buf[65536];
    while (!done(received_) && std::chrono::steady_clock::now() < end) {
      timeval tv{0, 100000};
      setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      ssize_t n = recv(fd_, buf, sizeof buf, 0);
      if (n == 0) break;
      if (n > 0) received_.append(buf, n);
    }
    return received_;
  }
  std::string& received() { return received_; }
  // Whether the peer closes (or resets) the connection before `limit`.
  bool closed_within(std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    char buf[4096];
    while (std::chrono::steady_clock::now() < end) {
      timeval tv{0, 50000};
      setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      ssize_t n = recv(fd_, buf, sizeof buf, 0);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
        return true;
      if (n > 0) received_.append(buf, n);
    }
    return false;
  }

 private:
  int fd_ = -1;
  std::string received_;
};

// The code starts at offset 9, after "HTTP/1.1 ": for "HTTP/1.1 404 Not Found" atoi reads 404 and
// stops at the space. Without a blank line, the whole text becomes the head and the body stays
// empty. The body is taken as it arrived, with no decoding of chunks.
Reply parse_reply(const std::string& text) {
  Reply r;
  size_t head_end = text.find("\r\n\r\n");
  r.head = text.substr(0, head_end);
  if (text.size() > 9) r.status = std::atoi(text.c_str() + 9);
  if (head_end != std::string::npos) r.body = text.substr(head_end + 4);
  return r;
}

// Tells read_until when a reply is whole. The length counts from behind the blank line: with the
// head ending at 100 and "Content-Length: 20", 124 bytes are needed. The header is matched in this
// exact spelling, and one found past the head belongs to the body. A head without a length counts
// as complete by itself.
bool complete(const std::string& text) {
  size_t head_end = text.find("\r\n\r\n");
  if (head_end == std::string::npos) return false;
  size_t cl = text.find("Content-Length: ");
  if (cl == std::string::npos || cl > head_end) return true;
  return text.size() >= head_end + 4 + std::stoul(text.substr(cl + 16));
}

void write_file(const fs::path& p, const std::string& text) {
  // As editors save: a new file renamed over the old one.
  fs::path tmp = p;
  // The name ends neither in .mml nor matches a watched file, so the watcher passes over the
  // writing of it and reacts to the rename.
  tmp += ".part";
  // The stream is a temporary: it is flushed and closed at the end of this statement, before the
  // rename puts the file in place.
  std::ofstream(tmp, std::ios::binary) << text;
  fs::rename(tmp, p);
}

// The sections of a packed score (see web/common/score.js), read back.
class Packed {
 public:
  explicit Packed(const std::string& bytes) : bytes_(bytes) {
    EXPECT_EQ(bytes.substr(0, 4), "KSC1");
    uint32_t n = u32(4);
    for (uint32_t i = 0; i < n; ++i)
      sections_[bytes.substr(8 + 12 * i, 4)] = {u32(8 + 12 * i + 4), u32(8 + 12 * i + 8)};
  }
  size_t count(const std::string& tag) const { return at(tag).second; }
  template <class T>
  T get(const std::string& tag, size_t i) const {
    T v;
    std::memcpy(&v, bytes_.data() + at(tag).first + i * sizeof(T), sizeof(T));
    return v;
  }

 private:
  uint32_t u32(size_t at) const {
    uint32_t v;
    std::memcpy(&v, bytes_.data() + at, 4);
    return v;
  }
  std::pair<uint32_t, uint32_t> at(const std::string& tag) const {
    auto it = sections_.find(tag);
    return it == sections_.end() ? std::pair<uint32_t, uint32_t>{0, 0} : it->second;
  }
  std::string bytes_;
  std::map<std::string, std::pair<uint32_t, uint32_t>> sections_;
};

std::set<std::string> listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    names.insert(e.path().filename().string());
  return names;
}

class StudioServer : public ::testing::Test {
 protected:
  // A path that does not exist keeps sound off even on a machine with a SoundFont: the search of
  // the usual places happens for an empty path alone.
  void SetUp() override { start("/nonexistent/none.sf2"); }

  void start(const std::string& soundfont, studio::ServerLimits limits = {}) {
    temp_ = std::make_unique<kantel_test::TempDir>("kantel-studio-test");
    dir_ = temp_->path();
    std::ofstream(dir_ / "song.mml") << "#include \"part.mml\"\nA cde\n";
    std::ofstream(dir_ / "part.mml") << "B o3 c2\n";
    synth_ = std::make_unique<studio::Synth>(soundfont);
    session_ = std::make_unique<studio::Session>(dir_ / "song.mml", *synth_);
    session_->recompile();
    watcher_ = std::make_unique<studio::Watcher>([this] { return session_->files(); },
                                                 [this] { session_->recompile(); });
    server_ = std::make_unique<studio::WebServer>(*session_, limits);
    port_ = server_->bind("127.0.0.1", 0);
    ipv6_ = server_->bind_also("::1");
    thread_ = std::thread([this] { server_->run(); });
  }

  // Also called by a test that starts a second server: everything goes in
  // the order it depends on, the server before the session it serves.
  void TearDown() override {
    server_->stop();
    thread_.join();
    server_.reset();  // before the session it serves, which start() may replace
    watcher_.reset();
    server_.reset();
    session_.reset();
    synth_.reset();
    temp_.reset();
  }

  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

  Reply request(const std::string& raw) {
    Connection c(port_);
    c.send_text(raw);
    return parse_reply(c.read_until(complete));
  }
  Reply get(const std::string& path, const std::string& extra = "") {
    return request("GET " + path + " HTTP/1.1\r\nHost: " + host() + "\r\n" + extra +
                   "Connection: close\r\n\r\n");
  }
  json state() { return json::parse(get("/api/state").body); }
  Packed packed() { return Packed(get("/api/score.bin").body); }
  size_t note_count() { return packed().count("NSTA"); }

  std::unique_ptr<kantel_test::TempDir> temp_;  // made anew by each start()
  fs::path dir_;
  std::unique_ptr<studio::Synth> synth_;
  std::unique_ptr<studio::Session> session_;
  std::unique_ptr<studio::Watcher> watcher_;
  std::unique_ptr<studio::WebServer> server_;
  std::thread thread_;
  int port_ = 0;
  bool ipv6_ = false;
};

TEST_F(StudioServer, ServesThePageAndTheCompilation) {
  Reply page = get("/");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.head.find("Content-Type: text/html"), std::string::npos);
  EXPECT_NE(page.body.find("<script type=\"module\" src=\"/studio.js\">"), std::string::npos);
  for (const char* asset : {"/studio.js", "/studio.css", "/mml.js", "/pianoroll.js", "/player.js",
                            "/score.js", "/lanes.js", "/gm.js"})
    EXPECT_EQ(get(asset).status, 200) << asset;
  // Every stylesheet the page links is served: some are its own, some shared
  // with the web page.
  static const std::regex sheet("<link rel=\"stylesheet\" href=\"([^\"]+)\">");
  size_t sheets = 0;
  for (std::sregex_iterator it(page.body.begin(), page.body.end(), sheet), end; it != end; ++it) {
    const Reply css = get((*it)[1].str());
    EXPECT_EQ(css.status, 200) << (*it)[1].str();
    EXPECT_NE(css.head.find("Content-Type: text/css"), std::string::npos) << (*it)[1].str();
    ++sheets;
  }
  EXPECT_GE(sheets, 3u) << "the page links the shared look, the toolbar's and the roll's";

  json s = state();
  EXPECT_TRUE(s["ok"]);
  ASSERT_EQ(s["files"].size(), 2u);
  EXPECT_EQ(fs::path(s["files"][0]["name"].get<std::string>()).filename(), "song.mml");
  EXPECT_EQ(fs::path(s["files"][1]["name"].get<std::string>()).filename(), "part.mml");
  EXPECT_EQ(s["files"][0]["text"], "#include \"part.mml\"\nA cde\n");
  EXPECT_FALSE(s["good"].contains("notes"));  // the notes come packed, and the text once
  Packed p = packed();
  ASSERT_EQ(p.count("NSTA"), 4u);
  std::multiset<int> keys;
  for (size_t i = 0; i < 4; ++i)
    keys.insert(p.get<uint8_t>("NKEY", i));
  EXPECT_EQ(keys, (std::multiset<int>{48, 60, 62, 64}));
  // By start, then track: A's c and B's c at step 0; each ends at its note-off.
  EXPECT_EQ(p.get<uint8_t>("NKEY", 0), 60);
  EXPECT_EQ(p.get<uint32_t>("NLEN", 0), 47u);
  EXPECT_EQ(p.get<uint8_t>("NKEY", 1), 48);
  EXPECT_EQ(p.get<uint32_t>("NLEN", 1), 95u);
  EXPECT_EQ(p.get<uint8_t>("NKEY", 3), 64);
  EXPECT_EQ(p.get<double>("NSTA", 3), 96.0);
  EXPECT_EQ(p.get<double>("HEAD", 0), 48.0);  // steps per quarter
  // Each note's source: A's d is written at line 2, column 4 (from 0: 3).
  ASSERT_EQ(p.count("NSRC"), 4u);
  uint32_t d = p.get<uint32_t>("NSRC", 2);
  EXPECT_EQ(p.get<int32_t>("POSN", d * 6 + 1), 2);
  EXPECT_EQ(p.get<int32_t>("POSN", d * 6 + 2), 3);
  // Two tracks after the conductor, named as the console names them.
  ASSERT_EQ(p.count("TRKS"), 9u);
  auto text = [&](int32_t k) {
    uint32_t a = p.get<uint32_t>("SOFF", k), b = p.get<uint32_t>("SOFF", k + 1);
    std::string t;
    for (uint32_t i = a; i < b; ++i)
      t += char(p.get<uint8_t>("SBYT", i));
    return t;
  };
  EXPECT_EQ(text(p.get<int32_t>("TRKS", 3)), "A");
  EXPECT_EQ(text(p.get<int32_t>("TRKS", 6)), "B");

  Reply midi = get("/api/score.mid");
  EXPECT_EQ(midi.status, 200);
  EXPECT_EQ(midi.body.substr(0, 4), "MThd");
  EXPECT_EQ(get("/nothing-here").status, 404);
}

TEST_F(StudioServer, PushesANewStateAfterASaveOfTheScoreOrAnInclude) {
  Connection events(port_);
  events.send_text("GET /api/events HTTP/1.1\r\nHost: " + host() + "\r\n\r\n");
  auto count_states = [](const std::string& s) {
    size_t n = 0;
    for (size_t at = s.find("event: state"); at != std::string::npos;
         at = s.find("event: state", at + 1))
      ++n;
    return n;
  };
  auto has_states = [&](size_t n) {
    // The stream is chunked: a state is whole once a blank line follows it.
    return [&, n](const std::string& s) {
      return count_states(s) >= n && s.rfind("\n\n") > s.rfind("event: state");
    };
  };
  events.read_until(has_states(1));
  ASSERT_EQ(count_states(events.received()), 1u) << events.received();

  auto t0 = std::chrono::steady_clock::now();
  write_file(dir_ / "song.mml", "#include \"part.mml\"\nA cdefg\n");
  events.read_until(has_states(2), std::chrono::seconds(1));
  auto elapsed = std::chrono::steady_clock::now() - t0;
  ASSERT_EQ(count_states(events.received()), 2u) << "no state within a second of the save";
  EXPECT_LT(elapsed, std::chrono::milliseconds(300));
  EXPECT_EQ(note_count(), 6u);

  write_file(dir_ / "part.mml", "B o3 c2 d2\n");
  events.read_until(has_states(3), std::chrono::seconds(1));
  ASSERT_EQ(count_states(events.received()), 3u) << "the include's save pushed nothing";
  EXPECT_EQ(note_count(), 7u);
}

TEST_F(StudioServer, AnErrorKeepsTheLastGoodResult) {
  int good_version = state()["good"]["version"];
  write_file(dir_ / "song.mml", "#include \"part.mml\"\nA cde\nA c[d\n");
  json s;
  for (int i = 0; i < 500 && (s = state())["ok"] == true; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(s["ok"]);
  ASSERT_EQ(s["diagnostics"].size(), 1u);
  EXPECT_EQ(s["diagnostics"][0]["severity"], "error");
  EXPECT_EQ(s["diagnostics"][0]["message"], "loop end ']' is missing");
  EXPECT_EQ(s["diagnostics"][0]["line"], 3);
  EXPECT_EQ(s["diagnostics"][0]["file"], 0);
  EXPECT_EQ(s["diagnostics"][0]["column"], 4);  // the "[" left open
  EXPECT_EQ(s["files"][0]["text"], "#include \"part.mml\"\nA cde\nA c[d\n");  // as it is now
  EXPECT_EQ(s["good"]["version"], good_version);
  EXPECT_EQ(note_count(), 4u);
  EXPECT_EQ(get("/api/score.mid").status, 200);
}

// Editors that save by deleting and writing anew leave a moment without the score.
TEST_F(StudioServer, AScoreThatIsGoneKeepsTheLastGoodResult) {
  fs::remove(dir_ / "song.mml");
  json s;
  for (int i = 0; i < 500 && (s = state())["ok"] == true; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(s["ok"]);
  EXPECT_NE(s["console"].get<std::string>().find("Unable to open"), std::string::npos);
  EXPECT_EQ(note_count(), 4u);
  // Long enough for the watcher to settle after the failed compilation: the
  // score's folder must still be watched then.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::ofstream(dir_ / "song.mml") << "A c\n";
  for (int i = 0; i < 500 && (s = state())["ok"] == false; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(s["ok"]);
  EXPECT_EQ(note_count(), 1u);  // not an empty file between its creation and write
}

TEST_F(StudioServer, RefusesOtherSitesAndOtherFiles) {
  std::string port = std::to_string(port_);
  struct Case {
    std::string request;
    int status;
  };
  // Most entries leave out the blank line that ends the head; the loop below adds it. The two with
  // a body carry it already. The HTTP/1.0 request has no Host at all, which that version permits,
  // and the one for port 1 has the right address with the wrong port.
  const Case cases[] = {
      // DNS rebinding: a foreign name pointed at 127.0.0.1.
      {"GET /api/state HTTP/1.1\r\nHost: evil.example:" + port + "\r\n", 403},
      {"GET /api/state HTTP/1.1\r\nHost: evil.example\r\n", 403},
      {"GET /api/state HTTP/1.1\r\nHost: 127.0.0.1:1\r\n", 403},
      {"GET /api/state HTTP/1.0\r\n", 403},
      {"GET /api/state HTTP/1.1\r\nHost: " + host() + "\r\nOrigin: http://evil.example\r\n", 403},
      {"GET /api/state HTTP/1.1\r\nHost: " + host() + "\r\nOrigin: null\r\n", 403},
      {"GET /api/events HTTP/1.1\r\nHost: " + host() + "\r\nOrigin: https://" + host() + "\r\n",
       403},
      {"GET /api/audio HTTP/1.1\r\nHost: " + host() + "\r\nSec-Fetch-Site: cross-site\r\n", 403},
      {"GET /api/state HTTP/1.1\r\nHost: " + host() + "\r\nSec-Fetch-Site: same-site\r\n", 403},
      // Only the page's own files, never a path into the disk.
      {"GET /../../../../etc/passwd HTTP/1.1\r\nHost: " + host() + "\r\n", 404},
      {"GET /%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\nHost: " + host() + "\r\n", 404},
      {"GET /..%2f..%2fetc%2fpasswd HTTP/1.1\r\nHost: " + host() + "\r\n", 404},
      {"GET //etc/passwd HTTP/1.1\r\nHost: " + host() + "\r\n", 404},
      {"GET /song.mml HTTP/1.1\r\nHost: " + host() + "\r\n", 404},
      {"GET /part.mml HTTP/1.1\r\nHost: " + host() + "\r\n", 404},
      {"GET /studio.js/../../song.mml HTTP/1.1\r\nHost: " + host() + "\r\n", 404},
      // It only serves.
      {"POST /api/state HTTP/1.1\r\nHost: " + host() + "\r\nContent-Length: 2\r\n\r\n{}", 405},
      {"PUT /song.mml HTTP/1.1\r\nHost: " + host() + "\r\nContent-Length: 1\r\n\r\nx", 405},
  };
  for (const auto& c : cases) {
    Reply r = request(c.request + (c.request.find("\r\n\r\n") == std::string::npos ? "\r\n" : ""));
    EXPECT_EQ(r.status, c.status) << c.request;
    // Text from the system's password file or from the score would show that a file's content got
    // out, whatever the status says.
    EXPECT_EQ(r.body.find("root:"), std::string::npos) << c.request;
    EXPECT_EQ(r.body.find("A cde"), std::string::npos) << c.request;
  }
  // The studio's own names pass: both spellings of the loopback host, and the
  // page's own requests.
  EXPECT_EQ(get("/api/state", "Sec-Fetch-Site: same-origin\r\n").status, 200);
  // No "Connection: close" here: reading ends through complete(), without waiting for the server
  // to hang up.
  EXPECT_EQ(request("GET /api/state HTTP/1.1\r\nHost: localhost:" + port +
                    "\r\nOrigin: http://localhost:" + port + "\r\n\r\n")
                .status,
            200);
  // The PUT above must have left nothing behind, and the refused requests must not have created or
  // removed a file.
  EXPECT_EQ(listing(dir_), (std::set<std::string>{"song.mml", "part.mml"}));
}

TEST_F(StudioServer, RefusesOversizedRequests) {
  std::string h = "Host: " + host() + "\r\n";
  // The first request announces 100,000,000 bytes but sends 70,000, so the 413 has to come from
  // the announced length, not from a body read to its end. The server may close while the rest is
  // still being sent, which send_text accepts.
  const std::pair<std::string, int> cases[] = {
      {"GET /api/state HTTP/1.1\r\n" + h + "Content-Length: 100000000\r\n\r\n" +
           std::string(70000, 'x'),
       413},
      {"GET /" + std::string(20000, 'a') + " HTTP/1.1\r\n" + h + "\r\n", 414},
      {"GET /api/state HTTP/1.1\r\n" + h +
           [] {
             // 200 lines of about 115 bytes make some 23 KB, past both the 64 headers and the 16
             // KB that ServerLimits allows by default.
             std::string many;
             for (int i = 0; i < 200; ++i)
               many += "X-Filler-" + std::to_string(i) + ": " + std::string(100, 'y') + "\r\n";
             return many;
           }() +
           "\r\n",
       431},
  };
  for (const auto& [raw, status] : cases) {
    Reply r = request(raw);
    EXPECT_EQ(r.status, status) << raw.substr(0, 60);
  }
  // The server is still there for the next request.
  EXPECT_EQ(get("/api/state").status, 200);
}

// Git checkouts and some editors delete a file and create it again; the
// include lies in a subfolder and is not named *.mml.
TEST_F(StudioServer, FollowsAnIncludeAnywhereThroughDeleteAndCreate) {
  fs::create_directory(dir_ / "parts");
  write_file(dir_ / "parts" / "bass.inc", "B o3 c2\n");
  int before = state()["version"];
  write_file(dir_ / "song.mml", "#include \"parts/bass.inc\"\nA cdef\n");
  auto wait_for = [&](size_t notes) {
    for (int i = 0; i < 300 && (!state()["ok"] || note_count() != notes); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return note_count();
  };
  ASSERT_EQ(wait_for(5), 5u);
  ASSERT_GT(state()["version"], before);
  fs::remove(dir_ / "parts" / "bass.inc");
  for (int i = 0; i < 300 && state()["ok"]; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(state()["ok"]);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::ofstream(dir_ / "parts" / "bass.inc") << "B o3 c4 d4 e4\n";
  EXPECT_EQ(wait_for(7), 7u) << "the include written again was not seen";
  // A later save of it alone, by a rename over it.
  write_file(dir_ / "parts" / "bass.tmp", "B o3 c8 d8 e8 f8\n");
  fs::rename(dir_ / "parts" / "bass.tmp", dir_ / "parts" / "bass.inc");
  EXPECT_EQ(wait_for(8), 8u) << "the include renamed over was not seen";
  // The whole folder replaced, as a checkout may do.
  fs::remove_all(dir_ / "parts");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  fs::create_directory(dir_ / "parts");
  std::ofstream(dir_ / "parts" / "bass.inc") << "B o3 c1\n";
  EXPECT_EQ(wait_for(5), 5u) << "the folder made again was not watched";
}

TEST_F(StudioServer, AnswersOnIpv6LoopbackToo) {
  if (!ipv6_) GTEST_SKIP() << "no IPv6 loopback on this machine";
  Connection c(port_, true);
  c.send_text("GET /api/state HTTP/1.1\r\nHost: [::1]:" + std::to_string(port_) +
              "\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(parse_reply(c.read_until(complete)).status, 200);
}

TEST_F(StudioServer, RefusesAChunkedBody) {
  Reply r = request("GET /api/state HTTP/1.1\r\nHost: " + host() +
                    "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                    "5\r\nhello\r\n0\r\n\r\n");
  EXPECT_EQ(r.status, 413);
}

// Clients that send their request slowly (a byte at a time, or never the
// end of it) wait without holding a thread: a page's request is answered
// at once however many of them there are, and they are dropped when their
// time is up, even while they keep sending.
TEST_F(StudioServer, SlowClientsLockNobodyOut) {
  TearDown();
  studio::ServerLimits limits;
  limits.max_connections = 6;
  limits.read_timeout_seconds = 2;
  start("/nonexistent/none.sf2", limits);
  std::vector<std::unique_ptr<Connection>> slow;
  for (int i = 0; i < 40; ++i) {
    slow.push_back(std::make_unique<Connection>(port_));
    slow.back()->send_text("GET / HTTP/1.1\r\nHost: " + host() + "\r\n");
  }
  std::atomic<bool> trickling{true};
  std::thread trickle([&] {
    while (trickling) {
      for (size_t i = 0; i < slow.size() / 2; ++i)
        slow[i]->send_text("X");  // a header that never ends
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Well within their time: they hold nothing the page needs.
  EXPECT_EQ(get("/").status, 200);
  EXPECT_EQ(get("/api/state").status, 200);
  // Their time is up: the trickling ones are closed like the silent ones.
  EXPECT_TRUE(slow[0]->closed_within(std::chrono::seconds(5)));
  EXPECT_TRUE(slow.back()->closed_within(std::chrono::seconds(1)));
  trickling = false;
  trickle.join();
  EXPECT_EQ(get("/").status, 200);
}

// Past the bound on those waiting, the one that has waited longest goes.
TEST_F(StudioServer, TheLongestWaitingGoFirstWhenTooManyWait) {
  TearDown();
  studio::ServerLimits limits;
  limits.max_waiting = 4;
  limits.read_timeout_seconds = 30;
  start("/nonexistent/none.sf2", limits);
  std::vector<std::unique_ptr<Connection>> idle;
  for (int i = 0; i < 10; ++i) {
    idle.push_back(std::make_unique<Connection>(port_));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // in this order
  }
  EXPECT_TRUE(idle[0]->closed_within(std::chrono::seconds(3)));
  EXPECT_TRUE(idle[5]->closed_within(std::chrono::seconds(3)));
  EXPECT_EQ(get("/").status, 200);
  // The four youngest, the request's own connection among them, before
  // it: only the first of them has gone for it.
  EXPECT_FALSE(idle[9]->closed_within(std::chrono::milliseconds(300)));
}

// The threads that answer are bounded apart from the connections: past the
// bound a request gets a page that says so at once.
TEST_F(StudioServer, RequestsPastTheBoundGetAPageThatSaysSo) {
  TearDown();
  studio::ServerLimits limits;
  limits.max_connections = 2;
  start("/nonexistent/none.sf2", limits);
  std::vector<std::unique_ptr<Connection>> streams;
  // Event streams, each holding a thread as long as its page is open.
  for (int i = 0; i < limits.max_connections; ++i) {
    streams.push_back(std::make_unique<Connection>(port_));
    streams.back()->send_text("GET /api/events HTTP/1.1\r\nHost: " + host() + "\r\n\r\n");
    const std::string got = streams.back()->read_until(
        [](const std::string& t) { return t.find("event: state") != std::string::npos; });
    ASSERT_NE(got.find("event: state"), std::string::npos) << got;
  }
  Reply busy = get("/");
  EXPECT_EQ(busy.status, 503);
  EXPECT_NE(busy.body.find("as many connections as it takes"), std::string::npos) << busy.body;
}

// A connection kept open answers each request on it, two sent at once too.
TEST_F(StudioServer, AnswersEachRequestOfAKeptConnection) {
  Connection c(port_);
  const std::string ask = "GET /api/state HTTP/1.1\r\nHost: " + host() + "\r\n\r\n";
  auto replies = [](const std::string& t) {
    size_t n = 0;
    for (size_t at = t.find("HTTP/1.1 200"); at != std::string::npos;
         at = t.find("HTTP/1.1 200", at + 1))
      ++n;
    return n;
  };
  c.send_text(ask);
  c.read_until([&](const std::string& t) { return replies(t) == 1 && complete(t); });
  c.send_text(ask + ask);
  std::string all = c.read_until([&](const std::string& t) { return replies(t) == 3; });
  EXPECT_EQ(replies(all), 3u) << all.substr(0, 200);
}

TEST_F(StudioServer, SaysWhichPackageToInstallWhenThereIsNoSound) {
  json s = state();
  EXPECT_FALSE(s["sound"]["available"]);
  EXPECT_NE(s["sound"]["missing"].get<std::string>().find("soundfont"), std::string::npos);
  Reply audio = get("/api/audio?id=x&chunk=0");
  EXPECT_EQ(audio.status, 503);
  EXPECT_NE(audio.body.find("install"), std::string::npos);
}

TEST(StudioBind, ASecondServerOnATakenPortFails) {
  studio::Synth synth("/nonexistent/none.sf2");
  studio::Session session("/nonexistent/song.mml", synth);
  session.recompile();
  studio::WebServer first(session);
  int port = first.bind("127.0.0.1", 0);
  studio::WebServer second(session);
  try {
    second.bind("127.0.0.1", port);
    ADD_FAILURE() << "the second server took the first one's port";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("in use"), std::string::npos) << e.what();
  }
}

TEST(StudioBind, ListensOnLoopbackOnly) {
  for (const char* host : {"127.0.0.1", "127.1.2.3", "localhost", "::1"})
    EXPECT_TRUE(studio::is_loopback(host)) << host;
  for (const char* host :
       {"0.0.0.0", "::", "192.168.1.10", "10.0.0.1", "128.0.0.1", "", "evil.example"})
    EXPECT_FALSE(studio::is_loopback(host)) << host;

  // Neither file exists, and neither is needed: the session still gets a state from the failed
  // compilation, and the test is about the address alone.
  studio::Synth synth("/nonexistent/none.sf2");
  studio::Session session("/nonexistent/song.mml", synth);
  session.recompile();
  for (const char* host : {"0.0.0.0", "::", "192.168.1.10"}) {
    studio::WebServer server(session);
    EXPECT_THROW(server.bind(host, 0), std::runtime_error) << host;
  }
}

// All chunks of a rendering, as one run of stereo samples.
// The page names the rendering alone after its first chunk, as here.
std::vector<int16_t> render_all(studio::Synth& synth, const studio::Rendering& first) {
  std::vector<int16_t> out;
  studio::Rendering next;
  next.id = first.id;
  for (int chunk = 0; chunk < 1000; ++chunk) {
    studio::Chunk c = synth.render(chunk ? next : first, chunk);
    EXPECT_FALSE(c.wav.empty());
    if (c.wav.empty()) break;
    EXPECT_EQ(std::string(c.wav.begin(), c.wav.begin() + 4), "RIFF");
    for (size_t i = 44; i + 1 < c.wav.size(); i += 2)
      out.push_back(int16_t(c.wav[i] | c.wav[i + 1] << 8));
    if (c.last) break;
  }
  return out;
}

int peak(const std::vector<int16_t>& samples, double from, double to) {
  int m = 0;
  for (size_t i = size_t(from * 44100) * 2; i < size_t(to * 44100) * 2 && i < samples.size(); ++i)
    m = std::max(m, std::abs(int(samples[i])));
  return m;
}

TEST(StudioSound, RendersTheScorePieceByPiece) {
  if (studio::find_soundfont().empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
  studio::Synth synth("");
  if (!synth.status().available) GTEST_SKIP() << "built without a synthesizer";
  const kantel_test::TempDir dir("kantel-studio-test");
  // Two seconds at 120 BPM; track B only in the second half.
  dir.write("song.mml", "A t120 l4 cdef\nB l2 r o3 c\n");
  studio::Session session(dir / "song.mml", synth);
  session.recompile();
  auto good = session.good();
  ASSERT_TRUE(good);
  studio::Rendering r;
  r.id = "whole";
  r.midi = std::make_shared<std::vector<uint8_t>>(good->midi);
  r.end = good->end_step;
  std::vector<int16_t> whole = render_all(synth, r);
  EXPECT_NEAR(double(whole.size() / 2) / 44100, 2.0 + 1.5, 0.05);  // the score and its tail
  // Loud while the notes play, near silence at the very end of the tail.
  EXPECT_GT(peak(whole, 0.1, 1.9), 1000);
  EXPECT_LT(peak(whole, 3.3, 3.5), peak(whole, 0.1, 1.9) / 10);

  // From the second half, to its three quarters: a loop's round, cut where it ends.
  r.id = "part";
  r.from = good->end_step / 2;
  r.to = good->end_step * 3 / 4;
  std::vector<int16_t> part = render_all(synth, r);
  EXPECT_NEAR(double(part.size() / 2) / 44100, 0.5, 0.03);
  EXPECT_GT(peak(part, 0.05, 0.45), 1000);

  // Track A (chunk 1) and B (chunk 2) silenced: nothing sounds.
  r.id = "muted";
  r.from = 0;
  r.to = 0;
  auto quiet = std::make_shared<std::vector<uint8_t>>(good->midi);
  studio::silence_tracks(*quiet, {1, 2});
  EXPECT_EQ(quiet->size(), good->midi.size());
  r.midi = quiet;
  EXPECT_LT(peak(render_all(synth, r), 0, 3.5), 50);

  // A rendering taken over by another is not continued.
  r.id = "first";
  EXPECT_FALSE(synth.render(r, 0).wav.empty());
  r.id = "second";
  EXPECT_FALSE(synth.render(r, 0).wav.empty());
  r.id = "first";
  EXPECT_TRUE(synth.render(r, 1).wav.empty());
}

}  // namespace
