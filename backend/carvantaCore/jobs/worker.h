#pragma once
// The solver process: its entry, its job loop and its logger.
//
// A solver process is this program started by a solver slot of the host with the
// marker argument WORKER_MARKER, connected to the host by one message pipe. It
// sets itself up, reports "started", then solves the jobs that the slot sends,
// one at a time, until the pipe closes. It writes no log file: every line goes
// over the pipe to the host.
//
// Pipe messages (every one a JSON array):
//   host to solver:  [jobId, type, data]        a job; null: stop
//   solver to host:  ["started", pid]
//                    ["log", level, module, message]
//                    ["running", jobId, size]
//                    ["done", jobId, {isSolution, objVal, results, size, solvingTime}]
//                    ["error", jobId, message, httpStatus, size or null]
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "carvantaCore/common/logger.h"
#include "carvantaCore/jobs/pipe.h"

namespace carvantaCore {

// The first argument of a solver process's start; the program's entry then runs
// the solver process instead of the host.
inline constexpr std::string_view WORKER_MARKER = "--solverProcess";

// Sends the log lines of a solver process to the host, which alone writes the
// log file. A line that cannot be sent is dropped; the calls never throw.
class PipeLogger : public Logger {
 public:
  explicit PipeLogger(MessagePipe& conn) : conn_(conn) {}
  void debug(std::string_view module, std::string_view message) override { send("debug", module, message); }
  void info(std::string_view module, std::string_view message) override { send("info", module, message); }
  void warning(std::string_view module, std::string_view message) override { send("warning", module, message); }
  void error(std::string_view module, std::string_view message) override { send("error", module, message); }

 private:
  void send(std::string_view level, std::string_view module, std::string_view message) noexcept;
  MessagePipe& conn_;
};

// The logger that the handlers and models of a solver process get. The model
// package logs under its channel "pyCarvanta" and the channels below it
// ("pyCarvanta.vrp", ...): those lines reach the host as debug lines of their
// channel, without the blanks around their text, so that the host's log shows
// them only with --debug. Every other line passes on at its own level.
class PipeLogHandler : public Logger {
 public:
  explicit PipeLogHandler(Logger& pipe) : pipe_(pipe) {}
  void debug(std::string_view module, std::string_view message) override;
  void info(std::string_view module, std::string_view message) override;
  void warning(std::string_view module, std::string_view message) override;
  void error(std::string_view module, std::string_view message) override;

 private:
  // True when the line came from the model package and has been forwarded.
  bool emit(std::string_view module, std::string_view message);
  Logger& pipe_;
};

// What the job loop needs besides the pipe. The hooks are plugged in by the
// program's entry as the services behind them exist.
struct WorkerContext {
  MessagePipe& conn;
  base::Json conf;
  Logger& logger;
  // Validates a job's data against the request item of its kind and returns the
  // item's field values; throws on a refused item. Default: the data unchanged.
  std::function<base::Json(const std::string& type, const base::Json& data)> validate;
};

// The job loop: returns when the pipe ends or a stop mark (null) arrives. Throws
// when a report cannot be sent (the host has gone).
void serve(WorkerContext& context);

// Set-up of the process's services before "started" (for example the matrix
// service); may log through the process's PipeLogger.
using WorkerSetup = std::function<void(const base::Json& conf, Logger& logger)>;

struct WorkerHooks {
  WorkerSetup setup;
  std::function<base::Json(const std::string& type, const base::Json& data)> validate;
};

// The solver process's main: work folder, logger, set-up, "started", job loop.
// Returns the exit status (0 when the pipe has ended); a failure of the set-up
// is thrown.
int workerMain(MessagePipe conn, const base::Json& conf, const std::filesystem::path& tmpDir,
               const WorkerHooks& hooks = {});

// The start arguments of a solver process, as the slot writes them after the
// program and the marker, and as the entry reads them back.
struct SolverArguments {
  int fd = -1;  // the solver's end of the pipe
  long hostPid = -1;
  base::Json conf;
  std::filesystem::path tmpDir;
};
std::vector<std::string> solverArguments(const std::filesystem::path& program, int fd, const base::Json& conf,
                                         const std::filesystem::path& tmpDir);
// Throws std::invalid_argument when the arguments after the marker are not those.
SolverArguments parseSolverArguments(int argc, char** argv);

}  // namespace carvantaCore
