// The scenario side of the discrete location and covering problems (wlp,
// pmedian, pcentre, scp, mcp), and the whole-number reading of a parameter that
// the location kinds share.
#include "carvantaCore/solver/scenarioDiscrete.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <set>
#include <utility>

#include "carvantaCore/solver/routingValues.h"
#include "carvantaCore/solver/scenario.h"

namespace carvantaCore {

using base::Json;

namespace {

constexpr std::size_t kListedLabels = 5;
// Shares up to this size count as zero, so that a numerical remainder in a split answer does not
// become an assignment record.
constexpr double kShareFloor = 1e-6;

// The text "M" means no connection in a value matrix and unlimited in a demand. It is no number,
// so get<double> must not be reached for it.
bool isM(const Json& v) { return v.is_string() && v.get_ref<const std::string&>() == "M"; }

// A missing key and an explicit null both take the default; a given false or 0 does not.
bool truthyPar(const Json& par, const char* key, bool otherwise) {
  auto it = par.find(key);
  if (it == par.end() || it->is_null()) return otherwise;
  return truthy(*it);
}

// The item's matrix: the models take numbers only, `noWay` for a pair without
// a connection.
Json itemMatrix(const Json& values, const Json& noWay = Json(DISCRETE_NO_WAY)) {
  Json rows = Json::array();
  for (const Json& row : values) {
    Json line = Json::array();
    for (const Json& v : row) line.push_back(isM(v) ? noWay : v);
    rows.push_back(std::move(line));
  }
  return rows;
}

// An index of the answer that names one of `count` entries.
std::optional<std::size_t> indexIn(const Json& v, std::size_t count) {
  // Unlike an entry of `assignments`, where -1 stands for nobody, a negative index is refused
  // here. The sign is tested before the cast, which would turn -1 into a huge number.
  const std::optional<long long> i = ScenarioSolver::count_(v);
  if (!i || *i < 0 || static_cast<unsigned long long>(*i) >= count) return std::nullopt;
  return static_cast<std::size_t>(*i);
}

}  // namespace

// Seven nodes give five labels followed by " and 2 more"; an empty list gives an empty text.
std::string nodeListText(const std::vector<const base::Record*>& list) {
  std::string text;
  for (std::size_t i = 0; i < list.size() && i < kListedLabels; ++i) text += (i ? ", " : "") + nodeName(*list[i]);
  if (list.size() > kListedLabels) text += " and " + std::to_string(list.size() - kListedLabels) + " more";
  return text;
}

// Reads a whole number however it is written: 3 and 3.0 both give 3, while 2.5, true and "3" give
// nothing. Parameters and solver answers both pass through here.
std::optional<long long> ScenarioSolver::count_(const Json& v) {
  if (v.is_number_integer()) {
    // An unsigned value above LLONG_MAX would come out of the conversion below as a negative
    // number.
    if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX))
      return std::nullopt;
    return v.get<long long>();
  }
  if (!v.is_number_float()) return std::nullopt;  // truth values, texts, null
  const double d = v.get<double>();
  // trunc leaves infinity unchanged, so the comparison alone would let it pass as whole.
  if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
  // The doubles in [-2^63, 2^63) convert exactly; beyond that there is no long long.
  if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) return std::nullopt;
  return static_cast<long long>(d);
}

ScenarioSolver::Preparation ScenarioSolver::wlp_() { return discrete_("wlp"); }
ScenarioSolver::Preparation ScenarioSolver::pmedian_() { return discrete_("pmedian"); }
ScenarioSolver::Preparation ScenarioSolver::pcentre_() { return discrete_("pcentre"); }
ScenarioSolver::Preparation ScenarioSolver::scp_() { return discrete_("scp"); }
ScenarioSolver::Preparation ScenarioSolver::mcp_() { return discrete_("mcp"); }

// Builds the item and the results mapper for all five kinds. `located` kinds assign customers to
// sites and may have capacities; `covering` kinds need a radius. M keeps its "M" texts to the end:
// the item gets converted copies, and the mapper takes over M itself.
ScenarioSolver::Preparation ScenarioSolver::discrete_(const std::string& type) {
  const std::string prefix = failurePrefix();
  const bool located = type == "wlp" || type == "pmedian" || type == "pcentre";
  const bool covering = type == "scp" || type == "mcp";

  const NodeList S = role_("sources", "candidate");
  const NodeList D = role_("destinations", "customer");
  // Only wlp leaves the choice of kind without a suggestion; the other four pass "distances".
  const std::string kind = type == "wlp" ? kind_() : kind_("distances");
  Json M = matrix_(S, D, kind);
  if (type == "wlp" || type == "pmedian")
    M = costFactors_(M, D, kind);
  else
    warnIgnored_(D, {"costFactor"});
  warnIgnored_(S, {"fixed"});
  warnIgnored_(D, {"assignedTo"});

  // Demands: 1 where none is given; the total demand and the models need numbers.
  Json demands = Json::array();
  // Collects every offender first, so that one message names them all. It must be thrown before
  // the demands are read as doubles further down.
  NodeList unlimitedDemand;
  for (const Node* n : D) {
    const Json& d = (*n)["demand"];
    if (isM(d)) unlimitedDemand.push_back(n);
    demands.push_back(d.is_null() ? Json(1) : d);
  }
  if (!unlimitedDemand.empty())
    throw ScenarioException(prefix + "unlimited demand (M) is not supported by " + type + ": " +
                            nodeListText(unlimitedDemand));

  // Never true for scp and mcp, even if the parameter is set; for them capacities are only shown
  // in the results.
  const bool capacitated = located && truthyPar(par, "isCapacitated", false);
  Json capacities = Json::array();
  NodeList open;
  for (const Node* n : S) {
    capacities.push_back((*n)["capacity"]);
    if (unlimited((*n)["capacity"])) open.push_back(n);
  }
  if (capacitated && !open.empty()) {
    // A candidate without capacity gets the total demand, which no assignment can exceed, so the
    // limit never binds. Demands 3, 4 and 5 give the integer 12; with 4.5 in place of 4 the sum
    // stays a double, 12.5.
    double total = 0;
    for (const Json& d : demands) total += d.get<double>();
    const bool whole = std::all_of(demands.begin(), demands.end(), [](const Json& d) { return d.is_number_integer(); });
    for (Json& c : capacities)
      if (unlimited(c)) c = whole ? Json(static_cast<long long>(total)) : Json(total);
    const std::string list = nodeListText(open);
    warn_("unlimitedCapacity", "without capacity, so unlimited: " + list, Json{{"nodes", list}});
  }

  Json fixedCosts = Json::array();
  for (const Node* n : S) {
    const Json& f = (*n)["fixedCost"];
    // Anything but a non-zero number becomes the integer 0, also a missing value or a text.
    fixedCosts.push_back(f.is_number() && f != 0 ? f : Json(0));
  }

  std::optional<long long> p;
  if (type == "pmedian" || type == "pcentre") {
    // Through count_ a p of 2.0 is accepted as 2, while 2.5, a missing p and a text all end in the
    // same message.
    p = count_(par.value("p", Json(nullptr)));
    if (!p || *p < 1) throw ScenarioException(prefix + "parameter p (number of locations) is needed");
    // p is at least 1 by now, so the unsigned cast keeps its value. Using all candidates is
    // allowed.
    if (static_cast<unsigned long long>(*p) > S.size())
      throw ScenarioException(prefix + "p = " + std::to_string(*p) + " locations, but only " +
                              std::to_string(S.size()) + " candidates");
  }
  if (covering && par.value("radius", Json(nullptr)).is_null())
    throw ScenarioException(prefix + "parameter radius is needed");
  if (type == "mcp" && par.value("maxSrcCost", Json(nullptr)).is_null())
    throw ScenarioException(prefix + "parameter maxSrcCost (budget) is needed");

  // A radius that is no number is refused by the item's validation.
  if (type == "scp" && par["radius"].is_number() && !par["radius"].is_boolean()) {
    // scp has to cover every customer, so one out of reach makes the problem unsolvable, and it is
    // named here before any solving. mcp may leave customers uncovered and skips this.
    const Json& radius = par["radius"];
    NodeList uncovered;
    for (std::size_t j = 0; j < D.size(); ++j) {
      bool reached = false;
      for (const Json& row : M) {
        const Json& v = row[j];
        // A customer exactly at the radius counts as covered. The isM test has to come first,
        // since "M" cannot be read as a double.
        if (!isM(v) && v.get<double>() <= radius.get<double>()) reached = true;
      }
      if (!reached) uncovered.push_back(D[j]);
    }
    if (!uncovered.empty()) {
      // The hint looks for the role the problem uses for its sources, which a text under
      // roles.sources may replace.
      std::string role = "candidate";
      if (auto roles = par.find("roles"); roles != par.end() && roles->is_object())
        if (auto e = roles->find("sources"); e != roles->end() && e->is_string()) role = e->get<std::string>();
      NodeList inactive;
      for (const base::Record* n : s->record().records("nodes")) {
        const Json& active = (*n)["active"];
        const Json& roles = (*n)["roles"];
        // Only an explicit false counts as inactive. The distance of these nodes to the uncovered
        // customers is not examined, so the hint does not promise that activating them helps.
        if (active.is_boolean() && !active.get<bool>() &&
            std::find(roles.begin(), roles.end(), Json(role)) != roles.end())
          inactive.push_back(n);
      }
      std::string hint;
      if (!inactive.empty()) {
        std::string labels;
        for (std::size_t i = 0; i < inactive.size() && i < kListedLabels; ++i)
          labels += (i ? ", " : "") + nodeName(*inactive[i]);
        hint = " (inactive candidates are not used: " + labels + ")";
      }
      throw ScenarioException(prefix + "no candidate within the radius of " + nodeListText(uncovered) + hint);
    }
  }

  // Fixed costs always count for wlp and never for pmedian and pcentre. If the parameter is not
  // given, mcp uses them and scp does not.
  const bool useFixed = type == "wlp" || (covering && truthyPar(par, "useFixedCosts", type == "mcp"));
  Json item = Json::object();
  item["type"] = type;
  if (type == "wlp") {
    item["varCosts"] = itemMatrix(M);
    item["fixedCosts"] = fixedCosts;
    item["demands"] = demands;
    item["isCapacitated"] = capacitated;
  } else if (located) {
    // p has a value here: the only kinds reaching this branch are pmedian and pcentre, checked
    // above.
    item["p"] = *p;
    item["varCosts"] = itemMatrix(M);
    item["demands"] = demands;
    item["isCapacitated"] = capacitated;
    item["isDemandWeighted"] = truthyPar(par, "isDemandWeighted", false);
  } else {
    // A pair without a connection covers nothing, also within a radius of
    // DISCRETE_NO_WAY or more: it lies just beyond such a radius.
    const Json& radius = par["radius"];
    // With radius 5 the usual no-way value is already far outside. With radius 2000000000 it would
    // lie inside and cover everything, so the next double above the radius is used instead.
    const bool vast = radius.is_number() && !radius.is_boolean() && std::isfinite(radius.get<double>()) &&
                      radius.get<double>() >= static_cast<double>(DISCRETE_NO_WAY);
    item["distances"] =
        itemMatrix(M, vast ? Json(std::nextafter(radius.get<double>(), HUGE_VAL)) : Json(DISCRETE_NO_WAY));
    item["radius"] = radius;
    item["fixedCosts"] = useFixed ? fixedCosts : Json(nullptr);
    if (type == "mcp") {
      item["demands"] = demands;
      item["maxSrcCost"] = par["maxSrcCost"];
    }
  }
  if (capacitated) {
    // These are the filled-up capacities, so the item holds a number where a candidate had no
    // limit.
    item["supplies"] = capacities;
    item["isSingleSource"] = truthyPar(par, "isSingleSource", true);
  }
  const Json common = common_();
  // Merged last: a common entry with the same key replaces what was set above.
  for (const auto& [key, value] : common.items()) item[key] = value;

  // Concerns the covering kinds only; a wlp whose fixed costs are all 0 goes through.
  if (covering && useFixed && std::all_of(fixedCosts.begin(), fixedCosts.end(), [](const Json& f) { return f == 0; }))
    throw ScenarioException(prefix +
                            "useFixedCosts, but all candidates have the fixed costs 0 - fixedCost of the candidates "
                            "or useFixedCosts false");

  DiscreteMapping mapping;
  mapping.prefix = prefix;
  mapping.type = type;
  // The records show a finite capacity whenever the problem asks for capacities,
  // for the covering kinds too: their load is the demand a candidate covers.
  const bool showCapacities = truthyPar(par, "isCapacitated", false);
  for (std::size_t i = 0; i < S.size(); ++i) {
    // Read from the record again, not from `capacities`: there an unlimited candidate already
    // carries the total demand, which would appear as a real capacity and give a misleading
    // utilization.
    const Json& capacity = (*S[i])["capacity"];
    mapping.candidates.push_back({(*S[i])["id"].get<std::string>(), nodeName(*S[i]), fixedCosts[i],
                                  showCapacities && !unlimited(capacity) ? capacity : Json(nullptr)});
  }
  for (std::size_t j = 0; j < D.size(); ++j)
    mapping.customers.push_back({(*D[j])["id"].get<std::string>(), nodeName(*D[j]), demands[j].get<double>()});
  // M is given away here, so nothing below may use it. Keeping "M" instead of the no-way number
  // lets the mapper recognise an assignment without a connection.
  mapping.values = std::move(M);
  mapping.useFixed = useFixed;
  mapping.weighted = type == "wlp" || (located && truthyPar(par, "isDemandWeighted", false));
  // Reads the item after the common entries are merged. The key exists only when `capacitated`
  // holds, and the short circuit avoids adding a null entry to the item otherwise.
  mapping.multi = capacitated && item["isSingleSource"] == false;
  // The mapper owns its mapping by move, so it does not depend on this call's local data.
  return {std::move(item), [mapping = std::move(mapping)](const Json& r) { return mapDiscreteResults(mapping, r); }};
}

// Finds the smallest radius at which every customer has a candidate: the largest of the customers'
// nearest values. Nearest values of 3, 7 and 5 give 7 and name the second customer.
Json ScenarioSolver::coveringRadius(const base::Record& problemRecord, const Json& parameters) {
  setup_(problemRecord, parameters);
  const NodeList S = role_("sources", "candidate");
  const NodeList D = role_("destinations", "customer");
  const std::string kind = kind_("distances");
  const Json M = matrix_(S, D, kind);
  Json radius = 0;
  const Node* farthest = nullptr;
  for (std::size_t j = 0; j < D.size(); ++j) {
    std::optional<Json> nearest;
    for (const Json& row : M) {
      const Json& v = row[j];
      if (!isM(v) && (!nearest || v.get<double>() < nearest->get<double>())) nearest = v;
    }
    // One customer without any connection settles it: no radius is enough, so the radius is null
    // and that customer is named.
    if (!nearest) return Json{{"radius", nullptr}, {"unit", valueUnit}, {"customer", nodeName(*D[j])}};
    // Strictly greater: of equal nearest values the first customer is named.
    if (!farthest || nearest->get<double>() > radius.get<double>()) {
      // The first customer enters this block even at distance 0, so a name is available when all
      // nearest values are 0; the radius then simply stays 0.
      if (nearest->get<double>() > radius.get<double>()) radius = *nearest;
      farthest = D[j];
    }
  }
  return Json{{"radius", radius}, {"unit", valueUnit}, {"customer", nodeName(*farthest)}};
}

// Works in stages: check the lengths, make a record for each candidate, add one record per
// assignment while loads build up, then derive utilization and totals. Sizes are checked before
// any index is used, so a misshapen answer ends in an exception rather than in a wrong read.
Json mapDiscreteResults(const DiscreteMapping& m, const Json& r) {
  const std::size_t nS = m.candidates.size(), nD = m.customers.size();
  auto misfit = [&](const std::string& what) {
    return ScenarioException(m.prefix + "the answer does not fit the problem: " + what);
  };
  // An answer that is no object becomes null here and fails the length checks, which is why the
  // later code may treat r as an object.
  const Json active = r.is_object() ? r.value("activeSources", Json(nullptr)) : Json(nullptr);
  const Json assigned = r.is_object() ? r.value("assignments", Json(nullptr)) : Json(nullptr);
  if (!active.is_array() || active.size() != nS)
    throw misfit("activeSources needs one entry per candidate (" + std::to_string(nS) + ")");
  if (!assigned.is_array() || assigned.size() != nD)
    throw misfit("assignments needs one entry per customer (" + std::to_string(nD) + ")");

  Json nodes = Json::object();
  long long nrOfOpen = 0;
  std::vector<bool> isOpen(nS);
  for (std::size_t i = 0; i < nS; ++i) {
    // 1.0 is read as 1; a truth value is refused.
    const std::optional<long long> open = ScenarioSolver::count_(active[i]);
    if (!open) throw misfit("activeSources entry " + std::to_string(i) + " is not 0 or 1");
    nodes[m.candidates[i].id] = Json{{"open", *open}};
    isOpen[i] = *open != 0;
    nrOfOpen += *open;
  }
  for (std::size_t i = 0; i < nS; ++i) {
    // A closed candidate gets no fixedCost entry, so the sum over the records below charges opened
    // ones only.
    if (!isOpen[i]) continue;
    Json& rec = nodes[m.candidates[i].id];
    if (m.useFixed) rec["fixedCost"] = m.candidates[i].fixedCost;
    if (!m.candidates[i].capacity.is_null()) rec["capacity"] = m.candidates[i].capacity;
  }

  const Json* shares = nullptr;
  // Shares matter only if customers may be split. Missing or empty, they leave `assignments` to
  // decide, each customer then going whole to one candidate.
  if (m.multi && r.contains("shares") && r["shares"].is_array() && !r["shares"].empty()) {
    shares = &r["shares"];
    bool fits = shares->size() == nS;
    for (const Json& row : *shares) fits = fits && row.is_array() && row.size() == nD;
    if (!fits) throw misfit("shares needs one row per candidate and one column per customer");
    for (const Json& row : *shares)
      for (const Json& v : row)
        if (!v.is_number()) throw misfit("shares holds a value that is not a number");
  }

  Json records = Json::array();
  std::set<std::string> served;
  double totalVar = 0, covered = 0, demandSum = 0;
  std::optional<double> longest;
  for (std::size_t j = 0; j < nD; ++j) {
    const DiscreteMapping::Customer& c = m.customers[j];
    demandSum += c.demand;
    std::vector<std::pair<std::size_t, double>> parts;
    if (shares) {
      for (std::size_t i = 0; i < nS; ++i) {
        const double share = (*shares)[i][j].get<double>();
        if (share > kShareFloor) parts.emplace_back(i, share);
      }
      // Largest share first, equal shares in candidate order: 0.3, 0 and 0.7 give candidate 2,
      // then candidate 0.
      std::stable_sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    } else {
      const std::optional<long long> a = ScenarioSolver::count_(assigned[j]);
      // -1 means the customer is not served; it passes the check but produces no part and so no
      // record.
      if (!a || *a < -1 || *a >= static_cast<long long>(nS))
        throw misfit("assignment of customer " + c.name + " names no candidate");
      if (*a >= 0) parts.emplace_back(static_cast<std::size_t>(*a), 1.0);
    }
    for (const auto& [i, share] : parts) {
      const Json& value = m.values[i][j];
      // The stored matrix has the text "M" where there is no connection, so such an assignment is
      // refused instead of being priced.
      if (!value.is_number())
        throw ScenarioException(m.prefix + "customer " + c.name + " is assigned to candidate " + m.candidates[i].name +
                                ", which has no connection to it");
      const double v = value.get<double>();
      const double flow = c.demand * share;
      Json rec = {{"from", m.candidates[i].id}, {"to", c.id}, {"flow", flow}, {"value", value}};
      if (m.multi) rec["share"] = share;
      std::optional<double> costs;
      // With value 4, demand 10 and share 0.3 the flow is 3: wlp and a weighted pmedian cost 12,
      // an unweighted pmedian 1.2. pcentre ignores the share and costs 40 or 4. The covering kinds
      // get no costs.
      if (m.type == "pcentre")
        costs = m.weighted ? v * c.demand : v;
      else if (m.type == "wlp" || m.type == "pmedian")
        costs = m.weighted ? v * flow : v * share;
      if (costs) rec["costs"] = *costs;
      totalVar += costs ? *costs : v;
      covered += flow;
      // Compares plain values, without demand or share, also in weighted problems.
      longest = longest ? std::max(*longest, v) : v;
      // A set, because a split customer has several records but is served once.
      served.insert(c.id);
      records.push_back(std::move(rec));
      Json& from = nodes[m.candidates[i].id];
      // The load entry appears with the first assignment; an open candidate without customers has
      // none and is read as 0 for the utilization.
      from["load"] = from.value("load", 0.0) + flow;
      from["nrOfAssigned"] = from.value("nrOfAssigned", 0) + 1;
    }
  }
  double totalFixed = 0;
  for (auto& [id, rec] : nodes.items()) {
    // A capacity of 0 gets no utilization, which avoids a division by zero.
    if (rec.contains("capacity") && rec["capacity"].is_number() && rec["capacity"].get<double>() != 0)
      rec["utilization"] = rec.value("load", 0.0) / rec["capacity"].get<double>();
    if (rec.contains("fixedCost") && rec["fixedCost"].is_number()) totalFixed += rec["fixedCost"].get<double>();
  }

  const bool covering = m.type == "scp" || m.type == "mcp";
  Json summary = Json::object();
  summary["nrOfOpen"] = nrOfOpen;
  summary["nrOfAssigned"] = served.size();
  if (m.useFixed) summary["totalFixedCosts"] = totalFixed;
  if (m.type == "wlp" || m.type == "pmedian") summary["totalVarCosts"] = totalVar;
  if (longest) summary["longestAssignment"] = *longest;
  if (covering) {
    // Counting records equals counting covered customers here: the covering kinds are never split,
    // so each customer has at most one.
    summary["nrOfUncovered"] = static_cast<long long>(nD) - static_cast<long long>(records.size());
    summary["coveredDemand"] = covered;
    // Covering 7 of a total demand of 10 gives 0.7; without any demand the ratio is undefined and
    // null is reported.
    summary["coverage"] = demandSum == 0 ? Json(nullptr) : Json(covered / demandSum);
  }

  Json out = {{"nodes", std::move(nodes)}, {"assignments", std::move(records)}, {"summary", std::move(summary)}};
  // Optional in the answer. If present, it lists for each customer the indices of candidates,
  // which are turned into ids; an index outside the candidates, -1 included, refuses the whole
  // answer.
  if (r.contains("coveringSources")) {
    const Json& cs = r["coveringSources"];
    if (!cs.is_array() || cs.size() != nD) throw misfit("coveringSources needs one entry per customer");
    Json coveringMap = Json::object();
    for (std::size_t j = 0; j < nD; ++j) {
      Json ids = Json::array();
      if (!cs[j].is_array()) throw misfit("coveringSources entry " + std::to_string(j) + " is not a list");
      for (const Json& i : cs[j]) {
        const std::optional<std::size_t> at = indexIn(i, nS);
        if (!at) throw misfit("coveringSources of customer " + m.customers[j].name + " names no candidate");
        ids.push_back(m.candidates[*at].id);
      }
      coveringMap[m.customers[j].id] = std::move(ids);
    }
    out["covering"] = std::move(coveringMap);
  }
  return out;
}

}  // namespace carvantaCore
