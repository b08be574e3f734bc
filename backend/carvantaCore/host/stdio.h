#pragma once
// The JSON-RPC 2.0 line server of the host: one JSON object per line on the
// private protocol streams. Malformed lines are refused on the reader's thread;
// requests run on a pool of 8 request threads against the core facade, and their
// answers are written as the calls finish. Every line is written and flushed
// under one leaf lock.
#include <array>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "carvantaCore/host/coreInterface.h"
#include "carvantaCore/host/lineStream.h"
#include "carvantaCore/host/oneShotEvent.h"
#include "carvantaCore/host/threadPool.h"

namespace carvantaCore {

inline constexpr std::array<std::string_view, 5> GEO_METHODS = {"matrix", "routing", "coordinates", "search",
                                                                "reverse"};
inline constexpr std::size_t REQUEST_THREADS = 8;

// An error of the protocol layer with its JSON-RPC code; never leaves the server.
class RpcError : public std::runtime_error {
 public:
  RpcError(int code, const std::string& message, base::Json data = nullptr);
  int code() const noexcept { return code_; }
  const base::Json& data() const noexcept { return data_; }
  // The whole message, a NUL character of the request's method name included.
  const std::string& message() const noexcept { return message_; }

 private:
  int code_;
  std::string message_;
  base::Json data_;
};

class StdioServer {
 public:
  // out: the protocol output, written only by this server.
  explicit StdioServer(LineWriter& out);
  // Lets the running requests end (the host itself never destroys its server).
  ~StdioServer();
  StdioServer(const StdioServer&) = delete;
  StdioServer& operator=(const StdioServer&) = delete;

  // Set once, before the first line is handled.
  void setCore(CoreInterface* core) { core_ = core; }

  // Writes {jsonrpc: "2.0", ...msg} as one line. Throws when the message has no
  // JSON form or the line cannot be written.
  void send(const base::Json& msg);
  void notify(std::string_view method, const base::Json& params);
  // The `jobStatus` notification of a job's client view {id, status, message};
  // the status callback that the core facade hands to the job manager.
  void notifyStatus(const base::Json& jobView);

  // One input line (line end included or not). Called by the reader thread only;
  // throws when a refusal cannot be written.
  void handleLine(std::string_view line);

  // Set at the end of the input (by the host's reader) or after `shutdown` was answered.
  OneShotEvent& stopped() { return stopped_; }

  // Lets a line that is being written end and drops every later one: the host
  // calls it right before the process ends, so the output never ends in half a line.
  void finishOutput();

  // Blocks until no request is queued or running.
  void waitIdle() { executor_.waitIdle(); }

 private:
  void handle(const base::Json& msg);
  // afterAnswer takes what is to be freed only once the answer is written.
  base::Json call(const std::string& method, const base::Json& params, std::shared_ptr<const void>& afterAnswer);
  void writeAnswer(const std::string& method, const base::Json& id, base::Json&& answer);
  void writeText(const std::string& text);
  void writePieces(const std::vector<std::string>& pieces);
  void logError(const std::string& message);

  LineWriter& out_;
  std::mutex lock_;
  bool outputFinished_ = false;  // guarded by lock_
  std::atomic<CoreInterface*> core_{nullptr};
  OneShotEvent stopped_;
  ThreadPool executor_;  // last: its threads end before the fields they use
};

}  // namespace carvantaCore
