#include "carvantaCore/host/workerEntry.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <stdexcept>

#include "carvantaCore/geo/matrixService.h"
#include "carvantaCore/geo/osmClientImpl.h"
#include "carvantaCore/jobs/pipe.h"
#include "carvantaCore/jobs/worker.h"
#include "carvantaCore/requests/items.h"

namespace carvantaCore {

int workerMain(int argc, char** argv) {
  const SolverArguments args = parseSolverArguments(argc, argv);
  // A solver process does not outlive its host, even while it is busy.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (args.hostPid > 0 && ::getppid() != args.hostPid) throw std::runtime_error("the host process has gone");
  WorkerHooks hooks;
  hooks.setup = [](const base::Json& conf, Logger& logger) {
    configure(conf, &logger);
    processMatrixService().setOsmClient(osmDataClient());  // reads the host's dump file
  };
  hooks.validate = [](const std::string& type, const base::Json& data) {
    // A kind that only a test program registers has no request item.
    return PROBLEM_ITEMS().find(type) ? validateProblem(data, type) : data;
  };
  return workerMain(MessagePipe(args.fd), args.conf, args.tmpDir, hooks);
}

}  // namespace carvantaCore
