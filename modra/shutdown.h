#pragma once
// What a termination signal (SIGTERM, SIGINT, SIGHUP) does to a run: the solver
// child is killed, the run folder is removed and the program ends with 128 + the
// signal. The handler uses only async-signal-safe calls, so the state it needs is
// kept here, set up before the child starts. The end of the program's parent
// (the client) counts as a SIGTERM.
#include <sys/types.h>

#include <filesystem>

namespace modra::shutdown {

// Installs the handlers and asks for SIGTERM at the parent's end (once, from main).
void install();

// The run folder, removed with every file in it (the run creates no subfolders); cleared by forget().
void setRunFolder(const std::filesystem::path& folder);
void setSolverChild(pid_t pid);
void forget();

// Ends the run now as a signal would (the solver child killed, the run folder removed), with
// exit status `status`; for a watchdog whose limit has passed.
[[noreturn]] void endRun(int status);

}  // namespace modra::shutdown
