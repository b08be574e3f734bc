// The frame of the scenario solver: per-problem set-up, prepare, finish and the
// solution document.
#include "carvantaCore/solver/scenario.h"

#include <chrono>
#include <ctime>

#include "carvantaCore/common/exception.h"
#include "carvantaCore/scenario/scenarioRecords.h"

namespace carvantaCore {

using base::Json;

namespace {

using base::memberOrNull;

bool isFilledText(const Json& v) { return v.is_string() && !v.get_ref<const std::string&>().empty(); }

// The time of now in UTC to whole seconds: 2024-03-05T14:07:09+00:00.
std::string utcTimestamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
  ::gmtime_r(&now, &parts);
  // The text takes 25 characters and its terminator, which fits into 32.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S+00:00", &parts);
  return text;
}

// The request kind of a problem kind, whose configuration section holds its limits.
std::string requestKind(const std::string& type) {
  // A kind without a section of its own borrows one: the maxNodes of "vrp" also limits a "pdp"
  // problem.
  if (type == "pdp") return "vrp";
  if (type == "shortestpath") return "mincostflow";
  return type;
}

Json nodeLimitOf(const Json& conf, const std::string& kind) {
  const Json section = memberOrNull(conf, kind.c_str());
  const Json limit = memberOrNull(section, "maxNodes");
  // A missing section, a missing or non-numeric maxNodes and the value 0 all end as null, which
  // means no limit.
  return limit.is_number() && limit.get<double>() != 0 ? limit : Json(nullptr);
}

}  // namespace

Json ScenarioBackend::solve(const Json&) {
  throw CarvCoreException("solving a request item is not available to the scenario solver", 501);
}

// Keeps plain pointers to the scenario's records and owns none of them, so the index may be used
// only while that scenario lives. Clearing first lets the same index be filled again for another
// problem.
void NodeIndex::assign(const Scenario& scenario) {
  list_.clear();
  byId_.clear();
  for (const base::Record* node : scenario.record().records("nodes")) {
    const Json& active = (*node)["active"];
    // Only an explicit false takes a node out; a node whose active field is null stays in.
    if (active.is_boolean() && !active.get<bool>()) continue;
    list_.push_back(node);
    // emplace keeps the first node of an id, while the list would hold a repeated one twice.
    byId_.emplace((*node)["id"].get<std::string>(), node);
  }
}

const NodeIndex::Node* NodeIndex::find(std::string_view id) const {
  auto it = byId_.find(std::string(id));
  return it == byId_.end() ? nullptr : it->second;
}

ScenarioSolver::ScenarioSolver(Scenario::Ptr scenarioGiven, ScenarioBackend& backendGiven, Json conf)
    : scenario(std::move(scenarioGiven)), s(scenario), backend(backendGiven), conf_(std::move(conf)) {
  // Fills the index before any prepare, so node lookups work on the scenario as given.
  nodes.assign(*s);
}

ScenarioSolver::~ScenarioSolver() = default;

const Json& ScenarioSolver::DEFAULTS() {
  static const Json defaults = {{"fixed", false}, {"assignedTo", nullptr}, {"costFactor", 1.0}};
  return defaults;
}

std::string ScenarioSolver::failurePrefix() const {
  const Json name = problem ? (*problem)["name"] : Json(nullptr);
  return "problem " + (name.is_string() ? name.get<std::string>() : base::textOf(name)) + ": ";
}

// Rebuilds the state for one problem, so that warnings, matrix info and the value unit of an
// earlier prepare do not reach the next solution document. The working scenario is set before the
// nodes and matrix settings that are read from it.
void ScenarioSolver::setup_(const base::Record& problemRecord, const Json& parameters) {
  problem.emplace(problemRecord);
  const Json& variant = problemRecord["variant"];
  // Starts from the scenario as given and not from s, so the variants of successive problems do
  // not pile up.
  s = scenario->withVariant(variant.is_string() ? variant.get<std::string>() : std::string());
  nodes.assign(*s);

  const Json& own = problemRecord["parameters"];
  // The given parameters are laid over the problem's own by name: {a: 1, b: 2} with {b: 3} gives
  // {a: 1, b: 3}. A given null replaces the own value too.
  par = own.is_object() ? own : Json::object();
  if (parameters.is_object())
    for (const auto& [name, value] : parameters.items()) par[name] = value;

  // The scenario's settings are the base, and the problem replaces only the fields it lists as
  // given. Copying its whole record would overwrite the others.
  opts = s->record()["matrix"];
  if (!problemRecord["matrix"].is_null()) {
    const base::Record& settings = problemRecord.record("matrix");
    for (const std::string& name : settings.givenFields()) opts[name] = settings[name];
  }

  warnings = Json::array();
  warningCodes = Json::array();
  matrixInfo = nullptr;
  valueUnit = nullptr;
  nodeLimit_ = nullptr;
}

// An empty text counts as no mode, so the default of the problem type applies.
std::string ScenarioSolver::networkMode_() const {
  const Json mode = problem ? (*problem)["networkMode"] : Json(nullptr);
  if (isFilledText(mode)) return mode.get<std::string>();
  const Json type = problem ? (*problem)["type"] : Json(nullptr);
  return type == "tsp" ? "shortestPaths" : "edges";
}

Json ScenarioSolver::prepare(const base::Record& problemRecord, const Json& parameters) {
  // Has to run first: the kind's preparation reads the parameters, nodes and settings that it
  // builds.
  setup_(problemRecord, parameters);
  const std::string type = problemRecord["type"].get<std::string>();
  // Set before the kind's preparation runs, so that the limit can refuse a problem before its
  // matrices are fetched.
  nodeLimit_ = nodeLimitOf(conf_, requestKind(type));
  Preparation preparation = kindMethod(type);
  // Kept in the solver because finish needs it later, when the answer arrives; the item itself
  // does not carry it.
  mapResults_ = std::move(preparation.mapResults);

  Json item = Json::object();
  // The tsp item defaults both ends to node 0: a free end must reach it as null.
  const bool keepEnds = memberOrNull(preparation.item, "type") == "tsp";
  // Moved, not copied: an item's matrix can hold millions of values.
  for (auto& [name, value] : preparation.item.items())
    if (!value.is_null() || (keepEnds && (name == "startNode" || name == "endNode"))) item[name] = std::move(value);
  return item;
}

// Describes the problem as it was solved rather than as it was written. Parameters are the merged
// ones and appear even when empty; other null fields are left out, also inside the matrix
// settings.
Json ScenarioSolver::problemEntry() const {
  Json entry = Json::object();
  if (!problem) return entry;
  const bool hasNetwork = isFilledText((*problem)["network"]);
  for (const char* name : {"name", "type", "parameters", "network", "networkMode", "variant", "matrix"}) {
    if (std::string_view(name) == "parameters") {
      entry[name] = par;
      continue;
    }
    Json value = (*problem)[name];
    if (value.is_null()) continue;
    // With a network named, the mode in effect is written: an empty text becomes "shortestPaths"
    // for a tsp problem and "edges" for other kinds. Without a network the given value stays as it
    // is.
    if (std::string_view(name) == "networkMode" && hasNetwork) value = networkMode_();
    if (std::string_view(name) == "matrix") {
      Json set = Json::object();
      for (const auto& [field, v] : value.items())
        if (!v.is_null()) set[field] = v;
      value = std::move(set);
    }
    entry[name] = std::move(value);
  }
  // The loop skips a null mode, so the default is added here.
  if (hasNetwork && !entry.contains("networkMode")) entry["networkMode"] = networkMode_();
  return entry;
}

// The order of writing decides who wins: mapped results may replace objVal, but solvingTime and
// native are written after them and always come from the job's answer.
Json ScenarioSolver::resultsEntry(const Json& native) const {
  Json results = Json::object();
  results["objVal"] = memberOrNull(native, "objVal");
  if (mapResults_) {
    const Json mapped = mapResults_(native);
    if (mapped.is_object())
      for (const auto& [name, value] : mapped.items()) results[name] = value;
  }
  results["solvingTime"] = memberOrNull(native, "solvingTime");
  results["native"] = native;
  return results;
}

// Relies on the state left by the latest prepare, such as the problem, the mapper and the
// warnings, so the answer must belong to that problem. It changes none of it.
Json ScenarioSolver::finish(const Json& answer) const {
  Json document = Json::object();
  document["format"] = SOLUTION_FORMAT;
  document["version"] = VERSION;
  document["created"] = utcTimestamp();
  // Identifies the scenario as given, without the data variant, while the units below come from
  // the working scenario.
  document["scenario"] = Json{{"id", scenario->id()}, {"hash", scenario->dataHash()}};
  document["problem"] = problemEntry();
  const Json status = memberOrNull(answer, "status");
  document["status"] = status;
  document["message"] = memberOrNull(answer, "message");
  document["units"] = s->record()["units"];
  if (isFilledText(valueUnit)) document["valueUnit"] = valueUnit;
  if (matrixInfo.is_object() && !matrixInfo.empty()) document["matrixInfo"] = matrixInfo;

  // Any other status keeps its message and gives a document without results.
  if (status == "solution") {
    // The client gets a document whatever the mapping does: the job's result is
    // already taken out of the queue and the native results stay in the answer.
    try {
      // The right side is evaluated first, so a mapping that throws leaves no "results" member
      // behind.
      document["results"] = resultsEntry(memberOrNull(answer, "results"));
    } catch (const ScenarioException& e) {
      document["status"] = "error";
      document["message"] = e.what();
    } catch (const std::exception& e) {
      document["status"] = "error";
      document["message"] = failurePrefix() + "the results could not be mapped - " + e.what();
    } catch (...) {
      document["status"] = "error";
      document["message"] = failurePrefix() + "the results could not be mapped";
    }
  }

  if (!warnings.empty()) {
    document["warnings"] = warnings;
    document["warningCodes"] = warningCodes;
  }
  return document;
}

// Only failures of the results mapping turn into a document of status "error"; exceptions from
// prepare or from the backend pass through to the caller.
Json ScenarioSolver::solve(const base::Record& problemRecord, const Json& parameters) {
  return finish(backend.solve(prepare(problemRecord, parameters)));
}

}  // namespace carvantaCore
