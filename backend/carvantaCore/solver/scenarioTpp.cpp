// The scenario side of transportation problems: the tpp item, the contribution
// matrix of a maximising problem, and the results mapper.
#include "carvantaCore/solver/scenarioTpp.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "carvantaCore/solver/routingValues.h"
#include "carvantaCore/solver/scenario.h"

namespace carvantaCore {

using base::Json;

namespace {

// A flow counts as shipped above this.
constexpr double kFlowFloor = 1e-9;
// The largest discount of a synthetic maxflow contribution below 1.
constexpr double kRateDiscount = 0.0001;

// In a rate matrix M marks a pair without a connection. The type is tested first because get_ref
// throws on a value that is not a string.
bool isM(const Json& v) { return v.is_string() && v.get_ref<const std::string&>() == "M"; }

bool isPlainNumber(const Json& v) { return v.is_number(); }  // truth values are no numbers

// A switch that is absent counts as off.
bool switchedOn(const Json& par, const char* key) {
  auto it = par.find(key);
  return it != par.end() && truthy(*it);
}

Json parameter(const Json& par, const char* key) { return par.value(key, Json(nullptr)); }

// a x b, an integer when both are.
Json product(const Json& a, const Json& b) {
  if (a.is_number_integer() && b.is_number_integer()) return a.get<long long>() * b.get<long long>();
  return numberOf(a) * numberOf(b);
}

Json idsOf(const ScenarioSolver::NodeList& list) {
  Json ids = Json::array();
  for (const base::Record* n : list) ids.push_back((*n)["id"]);
  return ids;
}

// The ids key the results and the names serve the error messages. Both are copied, so the places
// do not depend on the node records afterwards.
std::vector<TppMapping::Place> placesOf(const ScenarioSolver::NodeList& list) {
  std::vector<TppMapping::Place> places;
  for (const base::Record* n : list) places.push_back({(*n)["id"].get<std::string>(), nodeName(*n)});
  return places;
}

// The value of a quantity field, or `otherwise` where it is not given (or, with
// zeroAsAbsent, 0 or false).
Json quantityOr(const base::Record& node, const char* field, const Json& otherwise, bool zeroAsAbsent) {
  const Json& v = node[field];
  // The flag matters for an upper bound: a maxSupply of 0 is kept as 0, where zeroAsAbsent would
  // replace it with the full supply.
  if (v.is_null() || (zeroAsAbsent && !truthy(v))) return otherwise;
  return v;
}

}  // namespace

// Builds the item for the solver together with the function that maps its answer back. The rate
// matrix comes first, maxflow is then rewritten as a maximising problem, and the ranges,
// capacities and fixed costs are added last. The suppliers in S give the rows and the customers in
// D the columns of each matrix, and mapTppResults relies on the same order.
ScenarioSolver::Preparation ScenarioSolver::tpp_() {
  const std::string prefix = failurePrefix();
  const NodeList S = role_("sources", "supplier");
  const NodeList D = role_("destinations", "customer");
  required_(S, "supply", "supply");
  required_(D, "demand", "demand");

  Json sense = par.contains("objSense") ? par["objSense"] : Json("min");
  const bool isMax = sense == "max";
  const bool isMaxFlow = sense == "maxflow";
  Json minBlock = parameter(par, "minBlock");
  Json maxBlock = parameter(par, "maxBlock");

  Json C;
  if (isMax) {
    C = contributions_(S, D);
  } else {
    const std::string kind = kind_();
    C = costFactors_(matrix_(S, D, kind), D, kind);
  }
  // R keeps the rates that the results report, C is what the solver gets. They differ under
  // maxflow, where C is replaced by synthetic contributions.
  Json R = C;

  if (isMaxFlow) {
    // The item's own check of the bounds does not see them under maxflow.
    if (!minBlock.is_null() && !isPlainNumber(minBlock))
      throw ScenarioException(prefix + "parameter minBlock must be a number");
    if (!unlimited(maxBlock) && !isPlainNumber(maxBlock))
      throw ScenarioException(prefix + "parameter maxBlock must be a number or M");
    // M is tested first, since reading it as a number would throw. The bounds themselves are
    // allowed: with minBlock 5 a rate of 5 stays open and 4 is blocked.
    auto blocked = [&](const Json& c) {
      if (isM(c)) return true;
      if (!minBlock.is_null() && c.get<double>() < minBlock.get<double>()) return true;
      return !unlimited(maxBlock) && c.get<double>() > maxBlock.get<double>();
    };
    double cMax = 0;
    bool any = false;
    for (Json& row : R)
      for (Json& c : row) {
        if (blocked(c)) {
          // Written into R, so the mapper treats a blocked pair like one without a connection and
          // refuses a flow over it.
          c = "M";
          continue;
        }
        // The first open rate seeds the maximum, so a start value of 0 cannot win over negative
        // rates.
        cMax = any ? std::max(cMax, c.get<double>()) : c.get<double>();
        any = true;
      }
    // Keeps the division below defined when no pair is open or the largest rate is 0.
    if (!any || cMax == 0) cMax = 1;
    // Copied after the blocking, so that C has the same M cells as R.
    C = R;
    for (Json& row : C)
      for (Json& c : row)
        if (!isM(c)) c = 1 - (kRateDiscount * c.get<double>()) / cMax;
    // The bounds are stated in the original rates and are already applied; against contributions
    // close to 1 they would mean something else.
    minBlock = nullptr;
    maxBlock = nullptr;
    // From here on the item says max, while isMaxFlow still remembers what the scenario asked for.
    sense = "max";
    if (switchedOn(par, "useFixedCosts")) warn_("maxflowFixedCosts", "objSense maxflow: the fixed costs are ignored");
  }

  // Stays null when no network is named or none has that key; pairMatrix then returns its default
  // in each cell.
  const base::Record* net = nullptr;
  if (const Json& name = (*problem)["network"]; name.is_string() && !name.get_ref<const std::string&>().empty())
    for (const auto& [key, candidate] : s->record().recordMap("networks"))
      if (name == key) net = candidate;

  Json supplies = Json::array(), demands = Json::array();
  for (const Node* n : S) supplies.push_back((*n)["supply"]);
  for (const Node* n : D) demands.push_back((*n)["demand"]);

  Json item = Json::object();
  item["type"] = "tpp";
  item["varCosts"] = C;
  item["supplies"] = supplies;
  item["demands"] = demands;
  item["objSense"] = sense;
  item["isSingleSource"] = par.contains("isSingleSource") ? par["isSingleSource"] : Json(false);
  item["minBlock"] = minBlock;
  item["maxBlock"] = maxBlock;
  item["sourceNames"] = idsOf(S);
  item["destinationNames"] = idsOf(D);
  const Json common = common_();
  // Overwrites fields of the same name set so far. The ranges, capacities and fixed costs come
  // later and win over the common fields.
  for (const auto& [key, value] : common.items()) item[key] = value;

  // Ranges of the node quantities; maxflow without ranges ships from 0 up to each quantity.
  auto ranges = [&](const NodeList& list, const char* quantity, const char* low, const char* high,
                    const char* switchName, const char* lowKey, const char* highKey) {
    Json lows = Json::array(), highs = Json::array();
    // Tested before maxflow, so given ranges also apply there.
    if (switchedOn(par, switchName)) {
      for (const Node* n : list) {
        lows.push_back(quantityOr(*n, low, 0, true));
        // A missing upper bound falls back to the node's own quantity.
        highs.push_back(quantityOr(*n, high, (*n)[quantity], false));
      }
    } else if (isMaxFlow) {
      for (const Node* n : list) {
        lows.push_back(0);
        highs.push_back((*n)[quantity]);
      }
    } else {
      // Neither key is added, so the item carries no ranges for this side.
      return;
    }
    item[lowKey] = std::move(lows);
    item[highKey] = std::move(highs);
  };
  ranges(S, "supply", "minSupply", "maxSupply", "useSupplyRanges", "minSupplies", "maxSupplies");
  ranges(D, "demand", "minDemand", "maxDemand", "useDemandRanges", "minDemands", "maxDemands");

  // One edge attribute per supplier-customer pair; only edges stored from a
  // supplier to a customer count, the later of two for one pair wins.
  auto pairMatrix = [&](const char* attr, const Json& otherwise) {
    Json m = Json::array();
    for (std::size_t i = 0; i < S.size(); ++i) m.push_back(Json::array());
    for (Json& row : m)
      for (std::size_t j = 0; j < D.size(); ++j) row.push_back(otherwise);
    if (!net) return m;
    std::unordered_map<std::string, std::size_t> from, to;
    for (std::size_t i = 0; i < S.size(); ++i) from.emplace((*S[i])["id"].get<std::string>(), i);
    for (std::size_t j = 0; j < D.size(); ++j) to.emplace((*D[j])["id"].get<std::string>(), j);
    for (const base::Record* edge : net->records("edges")) {
      const Json& v = (*edge)[attr];
      // Skipped before the cell is written, so a later edge without this attribute does not erase
      // the value of an earlier one.
      if (v.is_null()) continue;
      auto i = from.find((*edge)["from_"].get<std::string>());
      auto j = to.find((*edge)["to"].get<std::string>());
      // An edge stored from customer to supplier fails this lookup, unless its ends also hold the
      // opposite roles.
      if (i != from.end() && j != to.end()) m[i->second][j->second] = v;
    }
    return m;
  };

  // Stays null while capacities are switched off, which mapTppResults tells by is_array().
  Json capacities = nullptr;
  if (switchedOn(par, "useCapacities")) {
    // Pairs without an edge or a capacity on it are left at M.
    capacities = pairMatrix("capacity", "M");
    item["capacities"] = capacities;
  }
  if (switchedOn(par, "useFixedCosts") && !isMaxFlow) item["fixedCosts"] = pairMatrix("fixedCost", 0);

  TppMapping mapping{.prefix = prefix,
                     .suppliers = placesOf(S),
                     .customers = placesOf(D),
                     .rates = std::move(R),
                     .capacities = std::move(capacities),
                     .isMax = isMax,
                     .isMaxFlow = isMaxFlow};
  // The function owns its mapping and can be called after S, D and the other locals are gone.
  return {std::move(item), [mapping = std::move(mapping)](const Json& r) { return mapTppResults(mapping, r); }};
}

// Computes price minus unit cost minus transport cost for each pair: a price of 20, a unit cost of
// 5 and transport of 3 give 12. Missing prices, unit costs or rates raise a warning and count as
// 0, and unconnected pairs stay M.
Json ScenarioSolver::contributions_(const NodeList& S, const NodeList& D) {
  const bool priced = std::any_of(D.begin(), D.end(), [](const Node* n) { return !(*n)["price"].is_null(); }) ||
                      std::any_of(S.begin(), S.end(), [](const Node* n) { return !(*n)["unitCost"].is_null(); });
  if (!priced)
    warn_("maxWithoutPrices",
          "objSense max without price (customers) and unitCost (suppliers) - the contribution is only the negative "
          "transport costs");

  auto rate = [&](const char* key) {
    const Json v = opts.value(key, Json(nullptr));
    // A rate of 0 counts as not given, so two zero rates lead to the branch without transport
    // costs.
    return v.is_number() && v.get<double>() != 0;
  };
  Json T;
  if (rate("costPerKm") || rate("costPerHour")) {
    T = costFactors_(matrix_(S, D, "costs"), D, "costs");
  } else {
    warn_("maxWithoutCostRates", "objSense max without costPerKm and costPerHour - no transport costs");
    T = Json::array();
    for (std::size_t i = 0; i < S.size(); ++i) T.push_back(Json::array());
    for (Json& row : T)
      for (std::size_t j = 0; j < D.size(); ++j) row.push_back(0);
    // Without rates a network still decides which pairs are connected.
    if (const Json& name = (*problem)["network"]; name.is_string() && !name.get_ref<const std::string&>().empty()) {
      // Fetched for its M cells alone; the distances themselves do not enter the contribution.
      const Json distances = matrix_(S, D, "distances");
      for (std::size_t i = 0; i < S.size(); ++i)
        for (std::size_t j = 0; j < D.size(); ++j)
          if (isM(distances[i][j])) T[i][j] = "M";
    }
  }
  // Set for both branches, as the result is in costs even where distances were asked for above.
  valueUnit = "costs";

  Json out = Json::array();
  for (std::size_t i = 0; i < S.size(); ++i) {
    const Json unitCost = quantityOr(*S[i], "unitCost", 0, true);
    Json row = Json::array();
    for (std::size_t j = 0; j < D.size(); ++j) {
      const Json& t = T[i][j];
      // Must come before the arithmetic, since M is a string and cannot be negated.
      if (isM(t)) {
        row.push_back("M");
        continue;
      }
      const Json price = quantityOr(*D[j], "price", 0, true);
      row.push_back(addNumbers(addNumbers(price, negated(unitCost)), negated(t)));
    }
    out.push_back(std::move(row));
  }
  return out;
}

// Checks the shape of the answer before reading from it, then builds the summary by objective, the
// flow per node and the list of shipments. An answer that does not fit, or ships over an
// unconnected pair, raises a ScenarioException.
Json mapTppResults(const TppMapping& m, const Json& r) {
  const std::size_t nS = m.suppliers.size(), nD = m.customers.size();
  auto misfit = [&](const std::string& what) {
    return ScenarioException(m.prefix + "the answer does not fit the problem: " + what);
  };
  auto numbers = [](const Json& list, std::size_t size) {
    return list.is_array() && list.size() == size && std::all_of(list.begin(), list.end(), isPlainNumber);
  };
  // An answer that is no object is read as having no flows and ends in the misfit error below; the
  // reads after that check can count on an object.
  const Json flows = r.is_object() ? r.value("flows", Json(nullptr)) : Json(nullptr);
  bool fits = flows.is_array() && flows.size() == nS;
  // The test of fits in the loop condition keeps flows from being indexed when the number of rows
  // is wrong.
  for (std::size_t i = 0; fits && i < nS; ++i) fits = numbers(flows[i], nD);
  if (!fits)
    throw misfit("flows needs one row per supplier (" + std::to_string(nS) + ") and one number per customer (" +
                 std::to_string(nD) + ")");
  const Json sourceFlows = r.value("sourceFlows", Json(nullptr));
  const Json destinationFlows = r.value("destinationFlows", Json(nullptr));
  if (!numbers(sourceFlows, nS)) throw misfit("sourceFlows needs one number per supplier");
  if (!numbers(destinationFlows, nD)) throw misfit("destinationFlows needs one number per customer");

  // An answer can only ship over a pair without a connection when the model had
  // to serve a customer at its no-connection cost: that is no solution.
  for (std::size_t i = 0; i < nS; ++i)
    for (std::size_t j = 0; j < nD; ++j)
      if (flows[i][j].get<double>() > kFlowFloor && isM(m.rates[i][j]))
        throw ScenarioException(m.prefix + "customer " + m.customers[j].name + " receives a flow from supplier " +
                                m.suppliers[i].name + ", which has no connection to it");

  Json summary = Json::object();
  if (m.isMaxFlow) {
    // Recomputed from the flows and the original rates, because the solver worked with
    // contributions close to 1. Two shipments of 10 at rates 2 and 3 give a flow of 20 and costs
    // of 50.
    Json total = 0, costs = 0;
    std::vector<Json> used;
    for (std::size_t i = 0; i < nS; ++i)
      for (std::size_t j = 0; j < nD; ++j) {
        const Json& f = flows[i][j];
        total = addNumbers(total, f);
        // The total takes in every flow, but costs and rates count just those above the floor.
        if (f.get<double>() > kFlowFloor && !isM(m.rates[i][j])) {
          costs = addNumbers(costs, product(f, m.rates[i][j]));
          used.push_back(m.rates[i][j]);
        }
      }
    summary["totalFlow"] = total;
    summary["totalCosts"] = costs;
    summary["totalVarCosts"] = costs;
    // Without a shipment there is no smallest or largest rate, and dereferencing the end iterator
    // would be undefined.
    if (!used.empty()) {
      auto less = [](const Json& a, const Json& b) { return a.get<double>() < b.get<double>(); };
      summary["minCostRate"] = *std::min_element(used.begin(), used.end(), less);
      summary["maxCostRate"] = *std::max_element(used.begin(), used.end(), less);
    }
  } else if (m.isMax) {
    // Checked before the reads below: r is const, and operator[] on a const object requires the
    // key to exist.
    for (const char* key : {"totalVarCosts", "totalFixedCosts", "totalFlow", "minCostRate", "maxCostRate"})
      if (!isPlainNumber(r.value(key, Json(nullptr)))) throw misfit(std::string(key) + " is not a number");
    // The varCosts of the item held contributions, so the variable total is the contribution here.
    // Fixed costs come off it: 120 less 20 nets 100.
    summary["totalContribution"] = r["totalVarCosts"];
    summary["totalFixedCosts"] = r["totalFixedCosts"];
    summary["netContribution"] = addNumbers(r["totalVarCosts"], negated(r["totalFixedCosts"]));
    summary["totalFlow"] = r["totalFlow"];
    summary["minContributionRate"] = r["minCostRate"];
    summary["maxContributionRate"] = r["maxCostRate"];
  } else {
    // A total that the answer lacks is left out rather than treated as an error.
    for (const char* key :
         {"totalCosts", "totalVarCosts", "totalFixedCosts", "totalFlow", "minCostRate", "maxCostRate"})
      if (r.contains(key)) summary[key] = r[key];
  }

  // A node that is supplier and customer keeps its place and the received quantity.
  Json nodes = Json::object();
  for (std::size_t i = 0; i < nS; ++i) nodes[m.suppliers[i].id] = Json{{"flow", sourceFlows[i]}};
  // Must follow the supplier loop: for an id in both lists this assignment replaces the shipped
  // quantity with the received one.
  for (std::size_t j = 0; j < nD; ++j) nodes[m.customers[j].id] = Json{{"flow", destinationFlows[j]}};

  Json assignments = Json::array();
  for (std::size_t i = 0; i < nS; ++i)
    for (std::size_t j = 0; j < nD; ++j) {
      const Json& f = flows[i][j];
      // The same floor as in the connection check above, so a listed rate is never M.
      if (f.get<double>() <= kFlowFloor) continue;
      Json a = {{"from", m.suppliers[i].id}, {"to", m.customers[j].id}, {"flow", f}, {"rate", m.rates[i][j]}};
      const Json cap = m.capacities.is_array() ? m.capacities[i][j] : Json(nullptr);
      const Json use = utilization(f, cap);
      for (const auto& [key, value] : use.items()) a[key] = value;
      assignments.push_back(std::move(a));
    }

  Json out = Json::object();
  // Read before summary is moved from. The other objectives set no objVal here.
  if (m.isMaxFlow) out["objVal"] = summary["totalFlow"];
  out["summary"] = std::move(summary);
  out["nodes"] = std::move(nodes);
  out["assignments"] = std::move(assignments);
  return out;
}

}  // namespace carvantaCore
