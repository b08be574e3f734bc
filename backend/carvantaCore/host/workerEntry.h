#pragma once
// The solver-process role of the program. A solver slot starts the program with
// WORKER_MARKER (worker.h) as its first argument; the entry then runs workerMain
// instead of the host's main.
#include "carvantaCore/jobs/worker.h"  // WORKER_MARKER

namespace carvantaCore {

// Runs the solver process; its result is the process's exit status.
int workerMain(int argc, char** argv);

}  // namespace carvantaCore
