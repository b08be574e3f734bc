#pragma once
// The problem handlers of this build, entered into the table of handlers
// (handlerTable.h). Called once while the program starts, before any job manager
// or solver process runs; the solver processes need it to solve, the host only
// reads the kind names.
namespace carvantaCore {

// Registers the handler of every kind that this build can solve.
// Calling it again changes nothing.
void registerProblemHandlers();

}  // namespace carvantaCore
