/*
 * Turns job messages from the pipe into handler calls, and their outcome into reports. workerMain
 * prepares the folders and loggers, sends "started" and enters serve, which passes each message to
 * solveJob; that builds the handler through the handler table and sends "running", then "done" or
 * "error". Log lines travel over the same pipe through PipeLogHandler and PipeLogger. The argument
 * writer and the parser at the end are two halves of one format and must change together.
 */
#include "carvantaCore/jobs/worker.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "carvantaCore/common/errorReport.h"
#include "carvantaCore/common/exception.h"
#include "carvantaCore/common/startTrace.h"
#include "carvantaCore/jobs/handlerTable.h"

namespace carvantaCore {

using base::Json;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view FD_ARG = "--fd=";
constexpr std::string_view HOST_ARG = "--host=";
constexpr std::string_view TMPDIR_ARG = "--tmpDir=";
constexpr std::string_view CONF_ARG = "--conf=";

double roundedSeconds(std::chrono::steady_clock::duration elapsed) {
  const double seconds = std::chrono::duration<double>(elapsed).count();
  // Rounds to whole milliseconds: 1.23456 s becomes 1235 and then 1.235.
  return std::round(seconds * 1000.0) / 1000.0;
}

// A missing section, or one that is not an object, gives an empty object, so handlers can look up
// keys without checking first.
Json sectionOf(const Json& conf, const std::string& type) {
  auto it = conf.find(type);
  return it != conf.end() && it->is_object() ? *it : Json::object();
}

// Tells a kind that is listed without a factory from one that is unknown. The first keeps its 501
// in the job's error report; the second is no CarvCoreException and is reported as 500.
std::unique_ptr<SolverHandler> buildHandler(const std::string& type, const Json& item, Logger& logger,
                                            const Json& section) {
  const HandlerFactory* factory = HANDLERS().factory(type);
  if (factory) return (*factory)(item, logger, section);
  if (HANDLERS().contains(type)) throw CarvCoreException("problem kind " + type + " cannot be solved yet", 501);
  throw std::invalid_argument("no handler for problem kind " + type);
}

// One job: every failure becomes its "error" report; only a failed send escapes.
void solveJob(WorkerContext& context, const std::string& jobId, const std::string& type, const Json& data) {
  // Declared outside the try so that the error reports can carry it: null until the handler has
  // told its size.
  Json size = nullptr;
  try {
    // Validation and building run inside the try, so a refused item costs only its own job and the
    // loop goes on.
    const Json item = context.validate ? context.validate(type, data) : data;
    auto handler = buildHandler(type, item, context.logger, sectionOf(context.conf, type));
    size = handler->size();
    context.conn.send(Json::array({"running", jobId, size}));
    // Only solve() is timed, not validation, building or the collecting of results.
    const auto begin = std::chrono::steady_clock::now();
    handler->solve();
    const double solvingTime = roundedSeconds(std::chrono::steady_clock::now() - begin);
    Json answer = Json::object();
    answer["isSolution"] = handler->isSolution();
    answer["objVal"] = handler->objVal();
    answer["results"] = handler->results();
    answer["size"] = size;
    answer["solvingTime"] = solvingTime;
    context.conn.send(Json::array({"done", jobId, std::move(answer)}));
  } catch (const PipeError&) {
    // Must stay ahead of the general handlers: they would try to send an error report over the
    // pipe that has just failed.
    throw;
  } catch (const CarvCoreException& e) {
    context.conn.send(Json::array({"error", jobId, e.message(), e.httpStatus(), size}));
  } catch (...) {
    // The log line goes first because the host stops reading for this job once it has the "error"
    // message.
    const auto error = std::current_exception();
    context.logger.error("worker", "job " + jobId + " - " + errorReport(error));
    context.conn.send(Json::array({"error", jobId, errorText(error), 500, size}));
  }
}

}  // namespace

void PipeLogger::send(std::string_view level, std::string_view module, std::string_view message) noexcept {
  try {
    // The strings are built inside the try as well, since an exception leaving a noexcept function
    // would end the process.
    conn_.send(Json::array({"log", std::string(level), std::string(module), std::string(message)}));
  } catch (...) {
    // The host has gone or the line has no form: it is dropped.
  }
}

namespace {

constexpr std::string_view PACKAGE_CHANNEL = "pyCarvanta";

// Matches "pyCarvanta" and "pyCarvanta.vrp" but not "pyCarvantaX". The size test comes first, so
// the index behind the prefix is valid.
bool isPackageChannel(std::string_view module) {
  return module.starts_with(PACKAGE_CHANNEL) &&
         (module.size() == PACKAGE_CHANNEL.size() || module[PACKAGE_CHANNEL.size()] == '.');
}

// Returns a view into the given text, which must outlive it; text of blanks only gives an empty
// view. For " ab " the first and last kept positions are 1 and 2, so the length is 2.
std::string_view stripped(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

bool PipeLogHandler::emit(std::string_view module, std::string_view message) {
  if (!isPackageChannel(module)) return false;
  pipe_.debug(module, stripped(message));
  return true;
}

void PipeLogHandler::debug(std::string_view module, std::string_view message) {
  if (!emit(module, message)) pipe_.debug(module, message);
}

void PipeLogHandler::info(std::string_view module, std::string_view message) {
  if (!emit(module, message)) pipe_.info(module, message);
}

void PipeLogHandler::warning(std::string_view module, std::string_view message) {
  if (!emit(module, message)) pipe_.warning(module, message);
}

void PipeLogHandler::error(std::string_view module, std::string_view message) {
  if (!emit(module, message)) pipe_.error(module, message);
}

void serve(WorkerContext& context) {
  for (;;) {
    Json message;
    try {
      message = context.conn.receive();
    } catch (const PipeError&) {
      return;  // the host's end is closed
    }
    // The stop mark has to be tested before the shape, or it would count as a broken message.
    if (message.is_null()) return;
    // The data may be of any JSON type. A wrong shape ends the loop with an exception, because no
    // job id can be relied on for a report.
    if (!message.is_array() || message.size() != 3 || !message[0].is_string() || !message[1].is_string())
      throw PipeError("broken job message");
    solveJob(context, message[0].get<std::string>(), message[1].get<std::string>(), message[2]);
  }
}

int workerMain(MessagePipe conn, const Json& conf, const fs::path& tmpDir, const WorkerHooks& hooks) {
  startTrace::step("workerMain");
  if (auto it = conf.find("workDir"); it != conf.end() && it->is_string() && !it->get<std::string>().empty()) {
    const fs::path workDir = it->get<std::string>();
    fs::create_directories(workDir);
    // Relative paths used from here on start at the work folder. A failure to create or enter it
    // is thrown before "started".
    fs::current_path(workDir);
  }
  if (!tmpDir.empty()) {
    // The slot passes the folder in the environment already; a direct caller may not.
    const char* current = std::getenv("TMPDIR");
    if (!current || tmpDir != current) ::setenv("TMPDIR", tmpDir.c_str(), 1);
  }
  // The loggers and the context hold references to conn and to one another, so all of them live in
  // this frame until serve returns.
  PipeLogger pipeLogger(conn);
  PipeLogHandler logger(pipeLogger);
  // The set-up comes before "started": its log lines reach the host first, and its duration counts
  // towards the host's startup timeout.
  if (hooks.setup) hooks.setup(conf, logger);
  conn.send(Json::array({"started", static_cast<long long>(::getpid())}));
  startTrace::started();
  WorkerContext context{conn, conf, logger, hooks.validate};
  serve(context);
  return 0;
}

// To be called in the host, since the calling process's own id is written as the host's. A
// descriptor 3 becomes "--fd=3", and the whole configuration travels as one argument.
std::vector<std::string> solverArguments(const fs::path& program, int fd, const Json& conf, const fs::path& tmpDir) {
  return {program.string(),
          std::string(WORKER_MARKER),
          std::string(FD_ARG) + std::to_string(fd),
          std::string(HOST_ARG) + std::to_string(::getpid()),
          std::string(TMPDIR_ARG) + tmpDir.string(),
          std::string(CONF_ARG) + base::writeProtocol(conf)};
}

SolverArguments parseSolverArguments(int argc, char** argv) {
  if (argc < 2 || argv[1] != WORKER_MARKER) throw std::invalid_argument("not a solver-process start");
  SolverArguments result;
  bool haveFd = false, haveConf = false;
  // Starts behind the program and the marker. The arguments may come in any order, and the last of
  // a repeated one counts.
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with(FD_ARG)) {
      result.fd = std::stoi(std::string(arg.substr(FD_ARG.size())));
      haveFd = true;
    } else if (arg.starts_with(HOST_ARG)) {
      result.hostPid = std::stol(std::string(arg.substr(HOST_ARG.size())));
    } else if (arg.starts_with(TMPDIR_ARG)) {
      result.tmpDir = std::string(arg.substr(TMPDIR_ARG.size()));
    } else if (arg.starts_with(CONF_ARG)) {
      result.conf = base::parseJson(arg.substr(CONF_ARG.size()));
      haveConf = true;
    } else {
      throw std::invalid_argument("unknown solver-process argument " + std::string(arg));
    }
  }
  // Only the descriptor and the configuration are required. Without the others hostPid stays -1
  // and tmpDir empty, and workerMain then leaves TMPDIR alone.
  if (!haveFd || !haveConf || !result.conf.is_object())
    throw std::invalid_argument("solver-process arguments are incomplete");
  return result;
}

}  // namespace carvantaCore
