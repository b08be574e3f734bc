#pragma once
// The facade of the backend host: optimisation problems and geo services without
// a transport layer. It merges the configuration over DEFAULT_CONF, owns the job
// manager and the scenario solvers of queued scenario problems, and refuses
// requests with CarvCoreException.
//
// The services behind the facade (job manager, request items, scenario solver,
// matrix and geo handlers, legacy converter) are plugged in here as they are
// built; until then each operation that needs one is refused with status 501.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/json.h"
#include "carvantaCore/common/logger.h"
#include "carvantaCore/common/problemKinds.h"
#include "carvantaCore/host/coreInterface.h"
#include "carvantaCore/jobs/jobs.h"
#include "carvantaCore/solver/scenario.h"
#include "carvantaCore/solver/scenarioBackend.h"

namespace carvantaCore {

// Called with a job's client view {id, status, message} after every change of its status.
using StatusCallback = std::function<void(const base::Json& jobView)>;

struct CoreOptions {
  base::Json conf = nullptr;    // merged over DEFAULT_CONF key by key
  Logger* logger = nullptr;     // not owned; a CoreLogger with its defaults when none
  std::string osmConfigFile{};  // the web-service configuration; none when empty
  std::string osmLogFile{};     // the request log of the web-service client
  StatusCallback onStatusChange{};
  JobSettings jobSettings{};  // how the job manager starts its solver processes (tests shorten it)
};

// The largest number of customers of a continuous location problem by default.
// The first start of these models is a discrete problem on every customer as a
// candidate site: at 1000 customers its modelling-language run peaks near
// 2.7 GB (about four times that at 2000).
inline constexpr int CONT_LOCATION_MAX_NODES = 1000;

// DEFAULT_CONF: the configuration defaults.
base::Json defaultConf();

// The geo services of `geo`.
inline constexpr const char* GEO_SERVICES[] = {"matrix", "routing", "coordinates", "search", "reverse"};

class CarvantaCore : public CoreInterface {
 public:
  // Everything that fails here reaches the caller; no facade exists then.
  explicit CarvantaCore(CoreOptions options = {});
  ~CarvantaCore() override;
  CarvantaCore(const CarvantaCore&) = delete;
  CarvantaCore& operator=(const CarvantaCore&) = delete;

  const base::Json& conf() const { return conf_; }
  Logger& logger() override { return *logger_; }

  base::Json submit(const base::Json& problem) override;
  base::Json submitScenario(const base::Json& request) override;
  std::optional<base::Json> jobView(const std::string& id, bool touch) override;
  FetchResult fetch(const std::string& id) override;
  base::Json cancel(const std::string& id) override;
  base::Json convert(const base::Json& request) override;
  base::Json coveringRadius(const base::Json& request) override;
  base::Json geo(const std::string& service, const base::Json& request) override;

  // Stops the job manager with every solver process; the host ends right after.
  void shutdown();

  JobManager& jobs() { return *jobs_; }

 private:
  base::Json conf_;
  std::unique_ptr<CoreLogger> ownLogger_;
  Logger* logger_;
  StatusCallback onStatusChange_;
  std::unique_ptr<CoreBackend> scenarioBackend_;  // the matrices of the scenario solvers
  std::mutex lock_;  // guards the map of scenario solvers; taken before the job manager's lock
  std::map<std::string, std::unique_ptr<ScenarioSolver>> scenarioSolvers_;  // by job id
  // Removes the host's web-service dump when the core goes, also when its construction fails.
  struct DumpOwner {
    bool owns = false;
    ~DumpOwner();
  } dump_;
  std::unique_ptr<JobManager> jobs_;  // last: its threads end before the fields they use
};

}  // namespace carvantaCore
