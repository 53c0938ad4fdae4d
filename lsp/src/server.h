// The server's state and its dispatcher: one method table, the lifecycle
// (initialize, shutdown, exit), the open documents, and the diagnostics
// that each change schedules after a quiet interval.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "analysis.h"
#include "documents.h"
#include "framing.h"
#include "text_lines.h"

namespace lsp {

using Clock = std::chrono::steady_clock;

class Server {
 public:
  using Send = std::function<void(const std::string& body)>;
  Server(Send send, std::chrono::milliseconds debounce);

  /// Handles one frame; `cancelled` tells whether a request's id was
  /// cancelled before its turn came.
  void handle(const Frame& frame, const std::function<bool(const nlohmann::json& id)>& cancelled);
  /// When the next scheduled diagnostics are due; none when nothing waits.
  std::optional<Clock::time_point> deadline() const;
  /// Compiles and publishes whatever is due by `now`.
  void run_due(Clock::time_point now);

  bool finished() const { return exited_; }
  /// 0 after shutdown then exit, 1 after an exit without shutdown.
  int exit_code() const { return shut_down_ ? 0 : 1; }

 private:
  using Handler = nlohmann::json (Server::*)(const nlohmann::json& params);
  struct Method {
    const char* name;
    Handler handler;
    bool notification;
  };
  static const Method kMethods[];

  void dispatch(const nlohmann::json& msg,
                const std::function<bool(const nlohmann::json& id)>& cancelled);
  void reply(const nlohmann::json& id, nlohmann::json result);
  void reply_error(const nlohmann::json& id, int code, const std::string& message);
  void notify(const char* method, nlohmann::json params);

  nlohmann::json initialize(const nlohmann::json& params);
  nlohmann::json initialized(const nlohmann::json& params);
  nlohmann::json shutdown(const nlohmann::json& params);
  nlohmann::json exit(const nlohmann::json& params);
  nlohmann::json did_open(const nlohmann::json& params);
  nlohmann::json did_change(const nlohmann::json& params);
  nlohmann::json did_close(const nlohmann::json& params);
  nlohmann::json ignore(const nlohmann::json& params);
  nlohmann::json hover(const nlohmann::json& params);
  nlohmann::json definition(const nlohmann::json& params);
  nlohmann::json references(const nlohmann::json& params);
  nlohmann::json document_symbol(const nlohmann::json& params);
  nlohmann::json folding_range(const nlohmann::json& params);
  nlohmann::json completion(const nlohmann::json& params);
  nlohmann::json semantic_tokens(const nlohmann::json& params);
  nlohmann::json inlay_hint(const nlohmann::json& params);

  // The document a request names; throws a request error when it is not open.
  Document& document_of(const nlohmann::json& params);
  // The current compilation that read `doc`, made now when one is due.
  Analysis* analysis_of(const Document& doc);
  // Schedules the compilations that read `name` (and `name` itself).
  void schedule(const std::string& name, Clock::time_point when);
  void analyze_now(const std::string& main, bool events);
  void publish();
  bool is_main(const std::string& name) const;

  Send send_;
  std::chrono::milliseconds debounce_;
  Encoding enc_ = Encoding::utf16;
  bool initialized_ = false;  // initialize answered
  bool shut_down_ = false;    // shutdown answered
  bool exited_ = false;       // exit received
  DocumentStore docs_;
  std::map<std::string, std::unique_ptr<Analysis>> analyses_;  // by the main score's name
  std::map<std::string, Clock::time_point> due_;                // mains waiting, and when
  std::map<std::string, std::string> published_;               // URI -> its last diagnostics
};

/// A request that cannot be answered: its code and message go back to the client.
struct RequestError {
  int code;
  std::string message;
};

}  // namespace lsp
