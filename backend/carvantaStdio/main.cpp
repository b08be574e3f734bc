// The program carvantaStdio: the backend host, or with the solver-process marker
// as its first argument, a solver process of a host.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

#include "carvantaCore/common/errorReport.h"
#include "carvantaCore/common/paths.h"
#include "carvantaCore/common/startTrace.h"
#include "carvantaCore/handlers/handlers.h"
#include "carvantaCore/host/distEnv.h"
#include "carvantaCore/host/hostMain.h"
#include "carvantaCore/host/workerEntry.h"
#include "pyCarvanta/package.h"

int main(int argc, char** argv) {
  namespace core = carvantaCore;
  core::startTrace::entryLine();
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is seen as a failed write
  core::distEnv::setup(core::paths::programFile());
  pyCarvanta::initPackage();  // MODRAHOME, before any thread starts
  core::registerProblemHandlers();
  core::startTrace::step("import carvantaCore");
  core::startTrace::step("imports of the solver process done");
  try {
    if (argc > 1 && argv[1] == core::WORKER_MARKER) return core::workerMain(argc, argv);
    return core::hostMain(argc, argv);
  } catch (...) {
    std::fprintf(stderr, "carvantaStdio: %s\n", core::errorReport(std::current_exception()).c_str());
    return 1;
  }
}
