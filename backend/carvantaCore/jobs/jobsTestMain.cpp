// The main of the job tests. Started by a solver slot with the solver-process
// marker, the test program is itself the solver process (with the test handlers).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>

#include "carvantaCore/common/errorReport.h"
#include "carvantaCore/common/startTrace.h"
#include "carvantaCore/host/workerEntry.h"
#include "carvantaCore/jobs/testHandlers.h"

namespace {

// The test program as a solver process. CARVANTA_TEST_SOLVER_START (read only
// here) can make it "exit" (status 1, before any start trace) or "hang" (after a
// start-trace step) before the set-up.
int testSolverMain(int argc, char** argv) {
  using namespace carvantaCore;
  const char* start = std::getenv("CARVANTA_TEST_SOLVER_START");
  const std::string mode = start ? start : "";
  if (mode == "exit") return 1;  // before the start trace: there is none
  startTrace::entryLine();
  if (mode == "hang") {
    startTrace::step("test solver hangs");
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  try {
    return workerMain(argc, argv);
  } catch (...) {
    std::fprintf(stderr, "solver process: %s\n", errorReport(std::current_exception()).c_str());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  carvantaCore::testing::registerTestHandlers();
  if (argc > 1 && argv[1] == carvantaCore::WORKER_MARKER) return testSolverMain(argc, argv);
  ::signal(SIGPIPE, SIG_IGN);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
