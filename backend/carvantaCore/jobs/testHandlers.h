#pragma once
// Handler kinds for tests of the job queue, registered only by test programs
// (this file is compiled into a test-only library, never into carvantaStdio):
//   echo   answers with the data's results (with "withSection" also the
//          configuration section it got), objVal, isSolution and size; logs
//          the texts of "log"; with "raise" {message, httpStatus, core, when}
//          it fails while being built ("build") or solving ("solve")
//   sleep  sleeps "seconds" (default 0) and answers {slept}
//   crash  ends the process at once with "exitCode" (default 3)
//   hang   ignores SIGTERM and never returns; with "pidFile" it first starts
//          `sleep 1000` in its process group ("child") and one in a session of
//          its own ("detachedChild") and writes their ids, one per line
#include <string>

namespace carvantaCore::testing {

void registerTestHandlers();

}  // namespace carvantaCore::testing
