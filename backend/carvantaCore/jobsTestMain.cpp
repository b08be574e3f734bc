// The main of the job tests. Started by a solver slot with the solver-process
// marker, the test program is itself the solver process (with the test handlers).
#include <gtest/gtest.h>
#include <signal.h>

#include "carvantaCore/testHandlers.h"
#include "carvantaCore/workerEntry.h"

int main(int argc, char** argv) {
  carvantaCore::testing::registerTestHandlers();
  if (argc > 1 && argv[1] == carvantaCore::WORKER_MARKER) return carvantaCore::testing::testSolverMain(argc, argv);
  ::signal(SIGPIPE, SIG_IGN);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
