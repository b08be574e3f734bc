#pragma once
// The host role of the program: command line, private protocol streams, log,
// core facade, `ready`, the reader thread, and the stop.

namespace carvantaCore {

// Returns the exit status for a help request (0), a command-line error (2) and a
// start failure after the `error` notification (1). After a normal stop it ends
// the process itself with status 0, without waiting for any other thread.
// Failures before the server exists (log folder, log file) are thrown.
int hostMain(int argc, char** argv);

}  // namespace carvantaCore
