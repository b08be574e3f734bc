// carvantaStdio with the test handler kinds (echo, sleep, crash, hang) registered:
// the host and solver-process program of the job queue's end-to-end tests.
#include <csignal>
#include <cstdio>
#include <exception>

#include "carvantaCore/common/errorReport.h"
#include "carvantaCore/common/paths.h"
#include "carvantaCore/common/startTrace.h"
#include "carvantaCore/host/distEnv.h"
#include "carvantaCore/host/hostMain.h"
#include "carvantaCore/host/workerEntry.h"
#include "carvantaCore/jobs/testHandlers.h"

int main(int argc, char** argv) {
  namespace core = carvantaCore;
  core::startTrace::entryLine();
  std::signal(SIGPIPE, SIG_IGN);
  core::distEnv::setup(core::paths::programFile());
  core::testing::registerTestHandlers();
  try {
    if (argc > 1 && argv[1] == core::WORKER_MARKER) return core::workerMain(argc, argv);
    return core::hostMain(argc, argv);
  } catch (...) {
    std::fprintf(stderr, "jobsTestStdio: %s\n", core::errorReport(std::current_exception()).c_str());
    return 1;
  }
}
