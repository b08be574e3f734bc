#pragma once
// The solver-process role of the program. A solver slot starts the program with
// WORKER_MARKER as its first argument; the entry then runs workerMain instead of
// the host's main.
#include <string_view>

namespace carvantaCore {

inline constexpr std::string_view WORKER_MARKER = "--solverProcess";

// Runs the solver process; its result is the process's exit status.
int workerMain(int argc, char** argv);

}  // namespace carvantaCore
