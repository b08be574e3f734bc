// Connection values of the scenario solver: the matrix kind of a problem, the raw
// matrices of the matrix service and the value of one connection.
#include <unordered_map>

#include "carvantaCore/scenario/scenarioRecords.h"
#include "carvantaCore/solver/scenario.h"

namespace carvantaCore {

using base::Json;

namespace {

// The matrix options that a raw-matrix request carries; cost rates never go out,
// costs are computed here from the unrounded distances and durations.
constexpr const char* kSentOptions[] = {"travelmode",   "matrixSource", "detourFactor",
                                        "averageSpeed", "timeFactor",   "noCache"};

// Zero, null and non-numeric rates count as not set, so {"costPerKm": 0} alone does not make kind_
// choose costs.
bool isRate(const Json& v) { return v.is_number() && v.get<double>() != 0; }
double rateOf(const Json& v) { return isRate(v) ? v.get<double>() : 0.0; }

// Finds the factor by a plain search over the table's name and factor pairs. A unit that is not a
// text matches no name and fails like an unknown one.
template <class Table>
double unitFactor(const Table& table, const Json& unit) {
  for (const auto& [name, factor] : table)
    if (unit.is_string() && unit.get_ref<const std::string&>() == name) return factor;
  throw ScenarioException("unknown unit " + base::textOf(unit));
}

// Checks the shape only, not the cells. Zero rows are matched by an empty array.
bool isMatrixOf(const Json& m, std::size_t rows, std::size_t cols) {
  if (!m.is_array() || m.size() != rows) return false;
  for (const Json& row : m)
    if (!row.is_array() || row.size() != cols) return false;
  return true;
}

}  // namespace

// An explicit matrixMode wins over defaultKind, which wins over the choice by rates. With
// costPerHour 30 and no mode, an empty default gives costs, while the default distances stays
// distances. Also sets valueUnit to fit the result.
std::string ScenarioSolver::kind_(const std::string& defaultKind) {
  const Json mode = par.value("matrixMode", Json(nullptr));
  const bool rate = isRate(opts.value("costPerKm", Json(nullptr))) || isRate(opts.value("costPerHour", Json(nullptr)));
  // Stays empty when matrixMode is neither null nor a text, and then ends in the wrong matrixMode
  // failure below.
  std::string kind;
  if (mode.is_null())
    kind = !defaultKind.empty() ? defaultKind : rate ? "costs" : "distances";
  else if (mode.is_string())
    kind = mode.get<std::string>();
  // Without a rate every cost would be 0. The check comes before valueUnit is assigned, so a
  // refused mode leaves the unit as it was.
  if (kind == "costs" && !rate)
    throw ScenarioException(failurePrefix() + "matrixMode costs needs costPerKm and/or costPerHour");
  const Json& units = s->record()["units"];
  if (kind == "distances")
    valueUnit = units["distance"];
  else if (kind == "times")
    valueUnit = units["time"];
  else if (kind == "costs")
    valueUnit = "costs";
  else
    throw ScenarioException(failurePrefix() + "wrong matrixMode " + base::textOf(mode) +
                            " - distances, times or costs expected");
  return kind;
}

// Fetches distances and durations in one request. Cell [i][j] of both results runs from rows[i] to
// cols[j].
std::pair<Json, Json> ScenarioSolver::rawMatrix_(const NodeList& rows, const NodeList& cols) {
  Json coordinates = Json::array(), sources = Json::array(), destinations = Json::array();
  std::unordered_map<std::string, std::size_t> position;
  auto place = [&](const Node* node) {
    // position.size() is read before the insertion, so a new id gets the index its coordinates are
    // about to take. Rows C, A, C become 0, 1, 0 with two points sent.
    auto [it, fresh] = position.emplace((*node)["id"].get<std::string>(), position.size());
    if (fresh) coordinates.push_back((*node)["coordinates"]);
    return it->second;
  };
  for (const Node* node : rows) sources.push_back(place(node));
  for (const Node* node : cols) destinations.push_back(place(node));

  Json payload = {{"coordinates", std::move(coordinates)},
                  {"sources", std::move(sources)},
                  {"destinations", std::move(destinations)},
                  {"matrixMode", "both"},
                  {"rounded", false}};
  for (const char* name : kSentOptions)
    if (const Json v = opts.value(name, Json(nullptr)); !v.is_null()) payload[name] = v;

  Json answer = backend.matrix(payload);
  // An answer that is no object becomes an empty one, so it fails at the shape check below.
  if (!answer.is_object()) answer = Json::object();
  // Later origins are laid over earlier ones field by field: {"source": "cache"} changes the
  // source and keeps a status already there.
  if (const Json info = answer.value("matrixInfo", Json(nullptr)); info.is_object() && !info.empty()) {
    Json merged = matrixInfo.is_object() ? matrixInfo : Json::object();
    for (const auto& [name, value] : info.items()) merged[name] = value;
    matrixInfo = std::move(merged);
  }
  // Moved out, not copied: a flow network's square matrix can be millions of values.
  auto take = [&answer](const char* key) { return answer.contains(key) ? std::move(answer[key]) : Json(nullptr); };
  Json distances = take("distances");
  Json durations = take("durations");
  // Callers index [i][j] without checks of their own and rely on this one.
  if (!isMatrixOf(distances, rows.size(), cols.size()) || !isMatrixOf(durations, rows.size(), cols.size()))
    throw ScenarioException("matrix: the answer holds no distances and durations of " + std::to_string(rows.size()) +
                            " x " + std::to_string(cols.size()) + " nodes");
  return {std::move(distances), std::move(durations)};
}

// Takes metres and seconds. 12500 m and 900 s at 2 per km and 40 per hour cost 12.5 * 2 + 0.25 *
// 40 = 35.
double ScenarioSolver::value_(const std::string& kind, double d, double t) const {
  const Json& units = s->record()["units"];
  if (kind == "distances") return d / unitFactor(TO_M, units["distance"]);
  if (kind == "times") return t / unitFactor(TO_S, units["time"]);
  // Reached for every other kind, which from kind_ can only be costs. A rate that is not set adds
  // 0.
  return d / 1000.0 * rateOf(opts.value("costPerKm", Json(nullptr))) +
         t / 3600.0 * rateOf(opts.value("costPerHour", Json(nullptr)));
}

// A null limit means no limit, and a count equal to the limit still passes.
void ScenarioSolver::checkNodeLimit(std::size_t nrOfNodes) const {
  if (nodeLimit_.is_null() || static_cast<double>(nrOfNodes) <= nodeLimit_.get<double>()) return;
  throw ScenarioException(failurePrefix() + "number of nodes " + std::to_string(nrOfNodes) +
                          " size exceeds maximum of " + base::textOf(nodeLimit_));
}

}  // namespace carvantaCore
