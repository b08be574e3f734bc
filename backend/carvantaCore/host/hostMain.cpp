#include "carvantaCore/host/hostMain.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "carvantaCore/common/errorReport.h"
#include "carvantaCore/common/logger.h"
#include "carvantaCore/common/paths.h"
#include "carvantaCore/host/commandLine.h"
#include "carvantaCore/host/core.h"
#include "carvantaCore/host/lineStream.h"
#include "carvantaCore/host/stdio.h"
#include "carvantaCore/host/version.h"
#include "osm_data/tools.h"

namespace carvantaCore {

using base::Json;

namespace {

int duplicate(int fd) {
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (copy < 0) throw std::system_error(errno, std::generic_category(), "dup of descriptor " + std::to_string(fd));
  return copy;
}

void redirect(int from, int onto) {
  while (::dup2(from, onto) < 0) {
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "dup2");
  }
}

// The protocol output on a copy of standard output; standard output itself then
// goes to standard error, so nothing else can reach the protocol stream.
int takeProtocolOutput() {
  std::fflush(stdout);
  const int out = duplicate(STDOUT_FILENO);
  redirect(STDERR_FILENO, STDOUT_FILENO);
  return out;
}

// The protocol input on a copy of standard input; standard input itself then
// reads the null device.
int takeProtocolInput() {
  const int in = duplicate(STDIN_FILENO);
  const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null < 0) throw std::system_error(errno, std::generic_category(), "open /dev/null");
  redirect(null, STDIN_FILENO);
  ::close(null);
  return in;
}

Json coreConf(const HostOptions& options) {
  const std::filesystem::path logPath = options.logPath;
  return Json{{"maxProblems", options.maxProblems},
              {"workDir", options.logPath},
              {"matrixCache", !options.noMatrixCache},
              {"tpp", {{"solverLogFile", (logPath / "HiGHS.log").string()}}}};
}

void readStdin(StdioServer& server, Logger& logger, int inFd) {
  try {
    FdLineReader in(inFd);
    std::string line;
    while (in.readLine(line)) server.handleLine(line);
  } catch (...) {
    // A failed read or an unwritable refusal ends the input: the host stops.
    logger.error("stdio", "protocol input failed - " + errorReport(std::current_exception()));
  }
  server.stopped().set();
}

}  // namespace

int hostMain(int argc, char** argv) {
  // A host writes a web-service dump of its own; one named by the environment belongs to another host.
  ::unsetenv(osm_data::DUMP_FILE_VAR);
  HostOptions defaults;
  defaults.logPath = paths::logDir().string();
  defaults.osmConfig = paths::osmConfigFile().string();
  const CommandLine commandLine = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), defaults);
  if (commandLine.outcome == CommandLine::Outcome::Help) {
    std::fputs(commandLine.text.c_str(), stdout);
    std::fflush(stdout);
    return 0;
  }
  if (commandLine.outcome == CommandLine::Outcome::Error) {
    std::fputs(commandLine.text.c_str(), stderr);
    return 2;
  }
  const HostOptions& options = commandLine.options;
  const std::filesystem::path logPath = options.logPath;

  FdLineWriter out(takeProtocolOutput());
  const int inFd = takeProtocolInput();
  std::filesystem::create_directories(logPath);
  const Json conf = coreConf(options);
  CoreLogger logger({.logFile = logPath / "carvantaLocal.log", .isDebugging = options.debug});
  StdioServer server(out);

  std::unique_ptr<CarvantaCore> core;
  try {
    core = std::make_unique<CarvantaCore>(CoreOptions{
        .conf = conf,
        .logger = &logger,
        .osmConfigFile = options.osmConfig,
        .osmLogFile = (logPath / "carvanta.log").string(),
        .onStatusChange = [&server](const Json& jobView) { server.notifyStatus(jobView); },
    });
  } catch (...) {
    const auto error = std::current_exception();
    logger.error("stdio", "start failed - " + errorReport(error));
    server.notify("error", Json{{"message", "start failed: " + errorText(error)}});
    return 1;
  }
  server.setCore(core.get());

  logger.info("stdio", std::string("local interface ") + CORE_VERSION + " has been started");
  server.notify("ready", Json{{"version", CORE_VERSION}, {"protocol", PROTOCOL_VERSION}});
  std::thread([&server, &logger, inFd] { readStdin(server, logger, inFd); }).detach();

  server.stopped().wait();
  core->shutdown();
  logger.info("stdio", "local interface has been stopped");
  // The writer keeps no buffer: once no line is being written, the output is
  // complete. Requests still running get no answer.
  server.finishOutput();
  std::fflush(nullptr);
  ::_exit(0);
}

}  // namespace carvantaCore
