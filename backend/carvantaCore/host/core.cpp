#include "carvantaCore/host/core.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "base/paths.h"
#include "carvantaCore/common/exception.h"
#include "carvantaCore/convert/convertX.h"
#include "carvantaCore/geo/geoService.h"
#include "carvantaCore/geo/matrixService.h"
#include "carvantaCore/geo/osmClientImpl.h"
#include "carvantaCore/jobs/handlerTable.h"
#include "carvantaCore/requests/items.h"
#include "carvantaCore/scenario/scenarioRequests.h"
#include "osm_data/tools.h"

namespace carvantaCore {

using base::Json;

namespace {

// Each solver process runs with TMPDIR at its own folder and would look for the private folder (the
// web-service configuration, modra's dumps) somewhere else: the host resolves it once and hands it on.
JobSettings withPrivateDir(JobSettings settings) {
  settings.extraEnv.push_back(std::string(base::PRIVATE_DIR_VAR) + "=" + base::privateDir().string());
  settings.extraEnv.push_back(std::string(osm_data::DUMP_FILE_VAR) + "=" + osm_data::dumpFile().string());
  return settings;
}

bool isSet(const Json& conf, const char* key) {
  auto it = conf.find(key);
  return it != conf.end() && !it->is_null() && !(it->is_string() && it->get_ref<const std::string&>().empty());
}

}  // namespace

Json defaultConf() {
  return Json{{"maxProblems", 2},
              {"maxQueueSize", 50},
              {"maxInactivityTime", 43200},
              {"serviceIntervall", 30},
              {"maxPollingPause", 0},
              {"runTimeGrace", 60},
              {"defaultMaxRunTime", 600},
              {"workDir", nullptr},
              {"matrixCache", true},
              {"matrixCacheFile", nullptr},
              {"matrixCacheMaxAge", 180},
              {"matrixCacheMaxEntries", 500},
              {"tsp", Json::object()},
              {"tpp", Json::object()},
              // The continuous location models hold an n x n matrix of the
              // customers (and a discrete model on it) for their first start.
              {"contpmedian", {{"maxNodes", CONT_LOCATION_MAX_NODES}}},
              {"contpcentre", {{"maxNodes", CONT_LOCATION_MAX_NODES}}}};
}

CarvantaCore::CarvantaCore(CoreOptions options) : onStatusChange_(std::move(options.onStatusChange)) {
  conf_ = defaultConf();
  if (options.conf.is_object()) {
    for (auto it = options.conf.begin(); it != options.conf.end(); ++it) conf_[it.key()] = it.value();
  }
  for (const ProblemKind& kind : PROBLEM_KINDS) {
    const std::string name(kind.name);
    if (!conf_.contains(name)) conf_[name] = Json::object();
  }
  if (options.logger != nullptr) {
    logger_ = options.logger;
  } else {
    ownLogger_ = std::make_unique<CoreLogger>();
    logger_ = ownLogger_.get();
  }
  // The web-service configuration (when options.osmConfigFile is set) is read,
  // checked and left in the dump file, from which the loaders of this host and of
  // its solver processes read it. Without one the host has no web services.
  if (!options.osmConfigFile.empty()) {
    dump_.owns = true;  // a failed build may have left the file
    buildOsmConfiguration(options.osmConfigFile, options.osmLogFile);
    processMatrixService().setOsmClient(osmDataClient());
  }
  if (!isSet(conf_, "matrixCacheFile") && isSet(conf_, "workDir") && conf_["workDir"].is_string()) {
    conf_["matrixCacheFile"] =
        (std::filesystem::path(conf_["workDir"].get<std::string>()) / "matrixCache.sqlite").string();
  }
  configure(conf_, logger_);  // the matrix service of the host process
  if (conf_.value("matrixCache", false) && isSet(conf_, "matrixCacheFile")) {
    logger_->info("core", "matrix cache " + base::textOf(conf_["matrixCacheFile"]) + " - " +
                              base::textOf(conf_["matrixCacheMaxAge"]) + " days, " +
                              base::textOf(conf_["matrixCacheMaxEntries"]) + " entries");
  }
  scenarioBackend_ = std::make_unique<CoreBackend>(
      [this](const std::string& service, const Json& request) { return geo(service, request); });
  jobs_ = std::make_unique<JobManager>(
      conf_, *logger_,
      [callback = onStatusChange_](const Job& job) {
        if (callback) callback(job.toDict());
      },
      withPrivateDir(options.jobSettings));
}

CarvantaCore::~CarvantaCore() = default;

Json CarvantaCore::submit(const Json& problem) {
  const Json* kind = problem.is_object() && problem.contains("type") ? &problem["type"] : nullptr;
  if (kind && kind->is_string() && !PROBLEM_ITEMS().find(kind->get<std::string>()) &&
      HANDLERS().contains(kind->get<std::string>())) {
    // A kind that only a test program registers has no request item: its data is queued as given.
    return jobs_->submitJob(kind->get<std::string>(), problem)->toDict();
  }
  Json item = validateProblem(problem);
  const std::string type = item["type"].get<std::string>();
  return jobs_->submitJob(type, std::move(item))->toDict();
}

Json CarvantaCore::submitScenario(const Json& request) {
  ScenarioRequest parsed = parseScenarioRequest(request);
  auto solver = std::make_unique<ScenarioSolver>(parsed.scenario, *scenarioBackend_, conf_);
  Json item;
  try {
    item = solver->prepare(*parsed.problem, parsed.parameters);  // fetches the matrices on this thread
  } catch (const ScenarioException& e) {
    throw CarvCoreException(e.message(), 400);
  }
  item = validateProblem(item);
  const std::string type = item["type"].get<std::string>();
  // The solver is kept before anyone can fetch the job's answer: a job that ends
  // at once must still find its solver.
  std::lock_guard lock(lock_);
  const JobPtr job = jobs_->submitJob(type, std::move(item));
  for (auto it = scenarioSolvers_.begin(); it != scenarioSolvers_.end();)
    it = jobs_->get(it->first) ? std::next(it) : scenarioSolvers_.erase(it);
  scenarioSolvers_.emplace(job->id(), std::move(solver));
  return job->toDict();
}

std::optional<Json> CarvantaCore::jobView(const std::string& id, bool touch) {
  JobPtr job = jobs_->get(id);
  if (!job) return std::nullopt;
  if (touch) job->touch();
  return job->toDict();
}

namespace {
JobPtr knownJob(JobManager& jobs, const std::string& id) {
  JobPtr job = jobs.get(id);
  if (!job || job->owner()) throw CarvCoreException("problem id: " + id + " not found", 400);
  return job;
}
}  // namespace

FetchResult CarvantaCore::fetch(const std::string& id) {
  JobPtr job = knownJob(*jobs_, id);
  job->touch();
  FetchResult result{job->toDict(true), job->httpStatus(), nullptr};
  if (isFinished(result.answer["status"].get<std::string>())) {
    // Of several requests for the same finished job, only the one that takes it
    // out of the table is answered with it; for the others it is gone already.
    // The job and its solver leave together: a scenario submitted meanwhile
    // drops the solvers of jobs that are gone, and must not drop this one.
    std::unique_ptr<ScenarioSolver> solver;
    {
      std::lock_guard lock(lock_);
      if (!jobs_->deleteJob(id)) throw CarvCoreException("problem id: " + id + " not found", 400);
      if (auto it = scenarioSolvers_.find(id); it != scenarioSolvers_.end()) {
        solver = std::move(it->second);
        scenarioSolvers_.erase(it);
      }
    }
    if (solver) {
      try {
        result.answer["solution"] = solver->finish(result.answer);
      } catch (const std::exception& e) {
        // The answer with its native results still reaches the client.
        logger_->error("core", "job " + id + " - no solution document: " + e.what());
      }
      // A large scenario takes seconds to free; the client has its answer first.
      result.afterAnswer = std::shared_ptr<const ScenarioSolver>(std::move(solver));
    }
  }
  return result;
}

Json CarvantaCore::cancel(const std::string& id) {
  JobPtr job = knownJob(*jobs_, id);
  jobs_->cancel(id);
  return job->toDict();
}

Json CarvantaCore::convert(const Json& request) {
  const ConvertRequest file = parseConvertRequest(request);
  Json scenario;
  try {
    scenario = convertX::convertText(file.content, file.name);
  } catch (const convertX::SkipFile& e) {
    throw CarvCoreException("not converted: " + e.message(), 422);
  } catch (const convertX::ConvertError& e) {
    throw CarvCoreException(file.name + " cannot be converted: " + e.message(), 400);
  } catch (const std::exception& e) {
    throw CarvCoreException(file.name + " cannot be converted: " + e.what(), 400);
  }
  return Json{{"scenario", std::move(scenario)}, {"fileName", convertX::targetName(file.name)}};
}

Json CarvantaCore::coveringRadius(const Json& request) {
  ScenarioRequest parsed = parseCoveringRequest(request);
  ScenarioSolver solver(parsed.scenario, *scenarioBackend_, conf_);
  try {
    return solver.coveringRadius(*parsed.problem, parsed.parameters);
  } catch (const ScenarioException& e) {
    throw CarvCoreException(e.message(), 400);
  }
}

Json CarvantaCore::geo(const std::string& service, const Json& request) {
  if (std::find(std::begin(GEO_SERVICES), std::end(GEO_SERVICES), service) == std::end(GEO_SERVICES))
    throw CarvCoreException("unknown service " + service, 400);
  return handleGeo(service, validateGeo(service, request), *logger_);
}

void CarvantaCore::shutdown() {
  jobs_->shutdown();  // no solver process reads the dump any more
  if (dump_.owns) osm_data::removeDumpFile();
}

CarvantaCore::DumpOwner::~DumpOwner() {
  if (owns) osm_data::removeDumpFile();
}

}  // namespace carvantaCore
