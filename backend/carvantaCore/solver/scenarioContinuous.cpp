// The scenario side of the continuous location problems (contpmedian,
// contpcentre).
#include "carvantaCore/solver/scenarioContinuous.h"

#include <algorithm>
#include <utility>

#include "carvantaCore/solver/routingValues.h"
#include "carvantaCore/solver/scenario.h"

namespace carvantaCore {

using base::Json;

namespace {

// A parameter's truth value (null, false, 0 and empty values are false); the
// default only when the parameter is absent.
bool flagOf(const Json& par, const char* key, bool otherwise) {
  auto it = par.find(key);
  if (it == par.end()) return otherwise;
  return truthy(*it);
}

// Returns a reference to one shared null when the key is absent, so callers can read without a
// presence check. An absent key and an explicit null look alike here, unlike in flagOf.
const Json& parameter(const Json& par, const char* key) {
  static const Json none = nullptr;
  auto it = par.find(key);
  return it == par.end() ? none : *it;
}

// Anything but a number counts as 1, which leaves the costs unchanged.
double factorOf(const base::Record& node) {
  const Json& f = node["costFactor"];
  return isNumber(f) ? numberOf(f) : 1.0;
}

}  // namespace

ScenarioSolver::Preparation ScenarioSolver::contpmedian_() { return continuous_("contpmedian"); }
ScenarioSolver::Preparation ScenarioSolver::contpcentre_() { return continuous_("contpcentre"); }

// Checks the parameters, builds the item for the model and keeps in the mapping what the answer
// alone does not tell. The warnings are raised in a fixed order: capacities, then cost factors,
// then great-circle distances.
ScenarioSolver::Preparation ScenarioSolver::continuous_(const std::string& type) {
  const std::string prefix = failurePrefix();
  const NodeList customers = role_("destinations", "customer");
  // A whole number such as 2.0 is taken as 2, while 2.5, true and the text "2" give no count and
  // are refused.
  const std::optional<long long> p = count_(parameter(par, "p"));
  if (!p || *p < 1) throw ScenarioException(prefix + "parameter p (number of facilities) is needed");
  const Json caps = parameter(par, "capacities");
  // Giving capacities is enough to make the problem capacitated: capacities 100 alone yields true,
  // but with isCapacitated null it yields false and the warning below.
  const bool capacitated = flagOf(par, "isCapacitated", !caps.is_null());
  const bool weighted = flagOf(par, "isDemandWeighted", type == "contpmedian");

  Json coordinates = Json::array(), demands = Json::array();
  for (const Node* n : customers) {
    coordinates.push_back((*n)["coordinates"]);
    const Json& d = (*n)["demand"];
    demands.push_back(d.is_null() ? Json(1) : d);
  }
  Json item = Json::object();
  item["type"] = type;
  item["p"] = *p;
  item["coordinates"] = std::move(coordinates);
  // An explicit null takes the default true here, unlike the two flags above, where null means
  // false.
  item["isSingleSource"] = parameter(par, "isSingleSource").is_null() ? Json(true) : par["isSingleSource"];
  item["nrOfStarts"] = parameter(par, "nrOfStarts");
  item["isDemandWeighted"] = weighted;
  // Copied rather than moved, because the mapping takes over the same list further down.
  item["demands"] = demands;
  const Json common = common_();
  // The common fields are laid on last, so one with the same name would replace a field set above.
  for (const auto& [key, value] : common.items()) item[key] = value;

  if (capacitated) {
    // A single value passes unchanged and holds for each facility; a list must have exactly p
    // entries, because the mapper reads it by facility index.
    if (caps.is_null() || (caps.is_array() && static_cast<long long>(caps.size()) != *p))
      throw ScenarioException(prefix +
                              "capacitated - parameter capacities needed, one value for all facilities or a list of " +
                              std::to_string(*p) + " values");
    item["capacities"] = caps;
  } else if (!caps.is_null()) {
    warn_("capacitiesIgnored", "capacities are ignored with isCapacitated false");
  }

  std::vector<double> factors;
  for (const Node* n : customers) factors.push_back(factorOf(*n));
  // The centre problem warns about cost factors and then sets them to 1, so the mapper can
  // multiply by the factor for both types. For the median problem the item carries the list only
  // when some factor differs from 1.
  if (type == "contpcentre") {
    warnIgnored_(customers, {"costFactor"});
    std::fill(factors.begin(), factors.end(), 1.0);
  } else if (std::any_of(factors.begin(), factors.end(), [](double f) { return f != 1.0; })) {
    item["costFactors"] = factors;
  }
  // A missing matrixSource also differs from "beeline" and so brings the warning.
  if (base::memberOrNull(opts, "matrixSource") != "beeline")
    warn_("greatCircle", "continuous location problems use great-circle distances, not the road network");

  const Json& unit = s->record()["units"]["distance"];
  valueUnit = unit;

  ContinuousMapping mapping;
  mapping.prefix = prefix;
  mapping.type = type;
  for (const Node* n : customers) mapping.customers.push_back((*n)["id"].get<std::string>());
  // The labels are made when the answer is mapped: a p beyond the customers is
  // refused by the model, and no list of p labels is built before that.
  mapping.facilities = static_cast<std::size_t>(*p);
  mapping.demands = std::move(demands);
  mapping.factors = std::move(factors);
  mapping.capacities = capacitated ? caps : Json(nullptr);
  mapping.capacitated = capacitated;
  mapping.weighted = weighted;
  // The model answers in km: for metres the scale is 1000 / 1 = 1000, for km it is 1000 / 1000 =
  // 1.
  mapping.scale = 1000.0 / metresPer(unit);
  // The mapper owns its mapping by move, so it can run later, when the answer arrives, without
  // reading the solver's state.
  return {std::move(item), [mapping = std::move(mapping)](const Json& r) { return mapContinuousResults(mapping, r); }};
}

// The list lengths are checked first, because the loops below index them by customer and facility
// without further bounds checks.
Json mapContinuousResults(const ContinuousMapping& m, const Json& r) {
  const std::size_t n = m.customers.size(), p = m.facilities;
  auto label = [](std::size_t k) { return "F" + std::to_string(k + 1); };
  auto misfit = [&](const std::string& what) {
    return ScenarioException(m.prefix + "the answer does not fit the problem: " + what);
  };
  const Json locations = base::memberOrNull(r, "locations");
  const Json assigned = base::memberOrNull(r, "assignments");
  const Json distances = base::memberOrNull(r, "customerDistances");
  const Json flows = base::memberOrNull(r, "flows");
  if (!locations.is_array() || locations.size() != p)
    throw misfit("locations needs one entry per facility (" + std::to_string(p) + ")");
  if (!assigned.is_array() || assigned.size() != n || !distances.is_array() || distances.size() != n)
    throw misfit("assignments and customerDistances need one entry per customer (" + std::to_string(n) + ")");
  // Absent, null or empty flows mean that a served customer gets its whole demand from its
  // assigned facility.
  const bool withFlows = flows.is_array() && !flows.empty();
  if (withFlows) {
    bool fits = flows.size() == p;
    for (const Json& row : flows) fits = fits && row.is_array() && row.size() == n;
    if (!fits) throw misfit("flows needs one row per facility and one column per customer");
  }

  Json entries = Json::array();
  std::vector<Json> loads(p, Json(0));
  std::vector<long long> counts(p, 0);
  Json longest = 0, total = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const std::optional<long long> k = ScenarioSolver::count_(assigned[j]);
    // Valid indices run from -1 to p - 1. With p = 2, index 1 is F2, -1 marks an unserved customer
    // and 2 is refused.
    if (!k || *k < -1 || *k >= static_cast<long long>(p))
      throw misfit("assignment of customer " + m.customers[j] + " names no facility");
    // An unserved customer gets no entry and adds nothing to loads, counts or distances.
    if (*k < 0) continue;
    const std::size_t i = static_cast<std::size_t>(*k);
    const Json flow = withFlows ? flows[i][j] : m.demands[j];
    if (!isNumber(flow) || !isNumber(distances[j])) throw misfit("flows and distances must be numbers");
    const double distance = numberOf(distances[j]) * m.scale;
    const double demand = isNumber(m.demands[j]) ? numberOf(m.demands[j]) : 1.0;
    const double weight = m.factors[j] * (m.weighted ? demand : 1.0);
    // The part of the demand that the named facility delivers: flow 6 of demand 10 gives 0.6. A
    // zero demand takes 1 instead of dividing by zero.
    const double share = m.capacitated && demand != 0 ? numberOf(flow) / demand : 1.0;
    // For the median problem share 0.6, weight 10 and distance 5 cost 30; the centre problem
    // leaves the share out.
    const double costs = (m.type == "contpmedian" ? share : 1.0) * weight * distance;
    entries.push_back(Json{{"from", label(i)},
                           {"to", m.customers[j]},
                           {"flow", flow},
                           {"distance", distance},
                           {"value", distance},
                           {"costs", costs}});
    loads[i] = addNumbers(loads[i], flow);
    ++counts[i];
    // The first entry sets the value whatever its distance; with no entries the initial 0 remains.
    if (entries.size() == 1 || distance > longest.get<double>()) longest = distance;
    total = addNumbers(total, Json(distance));
  }

  Json nodes = Json::object();
  for (std::size_t i = 0; i < p; ++i) {
    Json facility = {{"coordinates", locations[i]}, {"load", loads[i]}, {"nrOfAssigned", counts[i]}};
    if (m.capacitated) {
      const Json capacity = m.capacities.is_array() ? m.capacities[i] : m.capacities;
      facility["capacity"] = capacity;
      // A capacity of zero has no ratio, so its utilization is null.
      const bool some = isNumber(capacity) && numberOf(capacity) != 0;
      facility["utilization"] = some ? Json(numberOf(loads[i]) / numberOf(capacity)) : Json(nullptr);
    }
    nodes[label(i)] = std::move(facility);
  }
  // nrOfOpen is p itself and so includes facilities that serve nobody.
  const Json summary = {{"nrOfOpen", static_cast<long long>(p)},
                        {"nrOfAssigned", entries.size()},
                        {"longestAssignment", longest},
                        {"totalDistance", total}};
  const Json objVal = base::memberOrNull(r, "objVal");
  // The objective is scaled like the distances, 2.5 km becoming 2500 in metres; a value that is no
  // number is passed on as it came.
  return Json{{"objVal", isNumber(objVal) ? Json(numberOf(objVal) * m.scale) : objVal},
              {"nodes", std::move(nodes)},
              {"assignments", std::move(entries)},
              {"summary", summary}};
}

}  // namespace carvantaCore
