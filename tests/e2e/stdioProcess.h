#pragma once
// The end-to-end driver: starts carvantaStdio as a child with pipes on its
// standard streams, writes protocol lines, reads lines with a time-out, waits for
// the exit and finds the processes that the host left behind.
//
// Every test process that uses it becomes a child subreaper, so that descendants
// of a host that ended are handed to the test process and can still be found.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/json.h"

namespace e2e {

// Time-outs are generous: tests run under sanitizers on loaded machines.
inline constexpr std::chrono::milliseconds DEFAULT_TIMEOUT{120000};

// The built program (the build's own, unless CARVANTA_STDIO names another).
std::filesystem::path stdioProgram();

struct StdioOptions {
  std::vector<std::string> args{};  // after the program name
  // Variables set (a value) or removed (none) for the child. Unless named here,
  // CARV_LOG_DIR is a fresh folder that the driver removes afterwards.
  std::map<std::string, std::optional<std::string>> env{};
  std::filesystem::path program = stdioProgram();
};

class StdioProcess {
 public:
  explicit StdioProcess(StdioOptions options = {});
  // Kills the host's process tree when it still runs, then removes the driver's folder.
  ~StdioProcess();
  StdioProcess(const StdioProcess&) = delete;
  StdioProcess& operator=(const StdioProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The log folder the host was given through CARV_LOG_DIR (empty when the test removed the variable).
  const std::filesystem::path& logDir() const { return logDir_; }

  // Writes the line and a line feed; sendRaw writes the bytes as they are.
  void send(std::string_view line);
  void sendRaw(std::string_view bytes);
  void closeInput();

  // The next line of the protocol output; none at its end or after the time-out.
  std::optional<std::string> readLine(std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);
  // The next line as JSON; throws std::runtime_error at the end or after the time-out.
  base::Json readMessage(std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);
  // The next message whose id is `id` (an answer); messages read before it are kept in `skipped`.
  base::Json readAnswer(const base::Json& id, std::vector<base::Json>* skipped = nullptr,
                        std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);
  // Every line until the output ends; throws after the time-out.
  std::vector<std::string> readToEnd(std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);

  // The exit status (128 + signal for a killed process); none after the time-out.
  std::optional<int> waitExit(std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);
  bool running();

  // What the host wrote to standard error so far; once it has exited, all of it
  // (the text waits a little for the stream's end, which its reader sees late).
  std::string stderrText() const;

  // The host's descendants now.
  std::vector<pid_t> descendants() const;
  // After the exit: processes that descended from the host and still run.
  std::vector<pid_t> leftovers();

 private:
  void readOutput(int fd);
  void readErrors(int fd);
  void watchDescendants();
  void sampleDescendants();

  pid_t pid_ = -1;
  int stdin_ = -1;
  std::filesystem::path ownDir_;
  std::filesystem::path logDir_;
  std::optional<int> exitStatus_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::deque<std::string> lines_;
  bool outputEnded_ = false;
  std::string errors_;
  bool errorsEnded_ = false;
  std::set<pid_t> seen_;
  bool stopWatching_ = false;

  std::thread outputReader_, errorReader_, watcher_;
};

}  // namespace e2e
