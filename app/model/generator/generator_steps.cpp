/*
 * Computes the separate steps that turn chosen cities and random node values into a usable
 * problem. The distance function km_ underlies both the choice of cities and the search for the
 * farthest pair; each of these uses a cheap geometric filter first and lets km_ decide, so the
 * result equals that of a plain search. The other steps work on the finished groups: supplies or
 * capacities are raised to meet the demand, and empty required parameters are filled from the
 * farthest pair, the candidate count and the settings. Random numbers are drawn only while the
 * cities are shuffled.
 */
#include "app/model/generator/generator_steps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>

#include "app/model/generator/km_index.h"
#include "app/model/geo.h"

namespace app {
namespace {

constexpr double kMeanEarthRadiusKm = 6371.0088;

// Haversine formula, used by km_ when the ellipsoidal distance has no result.
double sphericalKm(GeoPoint a, GeoPoint b) {
  const double rad = std::numbers::pi / 180.0;
  const double dLat = (b.lat - a.lat) * rad, dLon = (b.lon - a.lon) * rad;
  const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(a.lat * rad) * std::cos(b.lat * rad) * std::sin(dLon / 2) * std::sin(dLon / 2);
  // A NaN has to leave here: std::min(1.0, NaN) yields 1.0, which would turn an invalid position
  // into half the Earth's circumference, about 20015 km, instead of the 0 that km_ gives for it.
  // The min itself keeps rounding from pushing the argument of asin above 1.
  if (!std::isfinite(h)) return h;
  return 2 * kMeanEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(h)));
}

double numberOr0(const Json& value) { return value.isNumber() ? value.asNumber() : 0; }

const std::vector<Node>& group(const GroupMap& groups, const std::string& key) {
  // The static empty vector lets a missing group be returned by reference, without adding the key
  // to the map.
  static const std::vector<Node> none;
  auto it = groups.find(key);
  return it == groups.end() ? none : it->second;
}

bool isSet(const JsonObject& parameters, const std::string& key) {
  const Json* v = parameters.find(key);
  return v && !v->isNull();
}

}  // namespace

double amountOf_(const Node& node, const std::string& key, const std::optional<std::string>& commodity) {
  const Json value = node[key];
  if (!commodity) return numberOr0(value);
  // With a commodity given, a plain number under the key counts as 0, not as the amount of that
  // commodity.
  if (!value.isObject()) return 0;
  return numberOr0(value.asObject().get(*commodity));
}

double km_(GeoPoint a, GeoPoint b) {
  if (a == b) return 0;
  const std::optional<double> metres = vincentyMetres(a, b);
  const double kilometres = metres ? *metres / 1000.0 : sphericalKm(a, b);
  if (!std::isfinite(kilometres)) return 0;
  // Whole kilometres make ties common: two cities less than half a kilometre apart are at distance
  // 0. Callers compare these rounded values, so their strict or non-strict comparisons decide
  // which city or pair wins.
  return std::round(kilometres);  // std::round: halves away from zero
}

std::vector<City> pick_(const std::vector<City>& cities, std::size_t n, RandomSource& random) {
  if (cities.size() < n) {
    JsonObject args;
    args.set("n", static_cast<std::int64_t>(n));
    args.set("cities", static_cast<std::int64_t>(cities.size()));
    throw GeneratorException("ui.generator.tooFew", args);
  }
  if (n == 0) return {};
  GeoPoint sw{cities[0].position.lat, cities[0].position.lon}, ne = sw;
  for (const City& c : cities) {
    sw.lat = std::min(sw.lat, c.position.lat);
    sw.lon = std::min(sw.lon, c.position.lon);
    ne.lat = std::max(ne.lat, c.position.lat);
    ne.lon = std::max(ne.lon, c.position.lon);
  }
  const double width = km_(sw, {sw.lat, ne.lon});
  const double height = km_(sw, {ne.lat, sw.lon});
  // 0.7 times the radius of a circle with one city's share of the bounding box: 100 km by 100 km
  // and n = 10 give 0.7 × 17.8, about 12.5 km. A box without width or height gives 0.
  double spacing = 0.7 * std::sqrt(width * height / (static_cast<double>(n) * std::numbers::pi));

  std::vector<const City*> order;
  order.reserve(cities.size());
  for (const City& c : cities) order.push_back(&c);
  // Fisher–Yates shuffle from the back, with size - 1 draws whatever n is. Later passes reuse this
  // order and draw nothing, so changing the number or order of draws changes the cities picked for
  // a seed.
  for (std::size_t i = order.size(); i-- > 1;) std::swap(order[i], order[random.below(i + 1)]);

  // A city is chosen when no chosen one lies nearer than the spacing; the index
  // asks only the chosen cities that may lie that near. It covers the cities of the
  // order up to the one at hand and doubles when a pass goes beyond them, since a
  // pass often ends long before the order does.
  std::vector<GeoPoint> positions;
  positions.reserve(order.size());
  for (const City* c : order) positions.push_back(c->position);
  std::optional<KmIndex> chosenIndex;
  std::size_t covered = 0;
  std::vector<std::size_t> chosen;
  for (;;) {
    for (std::size_t k = 0; k < order.size(); ++k) {
      // True at the very start, as covered is 0, and again when a pass reaches the end of the
      // indexed prefix. For n = 10 the prefix is 84 cities, then 168, up to the whole order.
      if (k == covered) {
        covered = std::min(order.size(), std::max<std::size_t>(2 * covered, 2 * n + 64));
        chosenIndex.emplace(
            std::vector<GeoPoint>(positions.begin(), positions.begin() + static_cast<std::ptrdiff_t>(covered)), false);
        // The rebuilt index knows the positions but not which are chosen, so those of the current
        // pass are inserted again. Position numbers stay valid because the index covers a prefix
        // of the same order.
        for (std::size_t c : chosen) chosenIndex->insert(c);
      }
      const GeoPoint at = positions[k];
      if (chosenIndex->any(at, spacing, [&](std::size_t o) { return !(km_(at, positions[o]) >= spacing); })) continue;
      chosen.push_back(k);
      chosenIndex->insert(k);
      if (chosen.size() == n) {
        std::vector<City> out;
        for (std::size_t p : chosen) out.push_back(*order[p]);
        return out;
      }
    }
    // Erased before the list is cleared, since the list is the only record of what this pass
    // inserted; the index itself is kept for the next pass.
    for (std::size_t k : chosen) chosenIndex->erase(k);
    chosen.clear();
    // Spacing shrinks until it is below 1 km and then becomes 0, for example 1.2, 0.84, 0. At 0 no
    // city is turned down, and as there are at least n cities the loop ends.
    spacing = spacing >= 1 ? 0.7 * spacing : 0;
  }
}

std::optional<std::pair<std::size_t, std::size_t>> farthest_(const std::vector<Node>& nodes) {
  if (nodes.size() < 2) return std::nullopt;
  const std::size_t n = nodes.size();
  std::vector<GeoPoint> at;
  std::vector<std::array<double, 3>> direction;  // from the Earth's centre, of length 1
  for (const Node& node : nodes) {
    at.push_back(node.position());
    if (const auto xyz = earthCentred(at.back())) {
      const double length = std::hypot((*xyz)[0], (*xyz)[1], (*xyz)[2]);
      direction.push_back({(*xyz)[0] / length, (*xyz)[1] / length, (*xyz)[2] / length});
    }
  }
  std::pair<std::size_t, std::size_t> best{0, 1};
  double bestKm = km_(at[0], at[1]);
  auto visit = [&](std::size_t a, std::size_t b) {
    const double d = km_(at[a], at[b]);
    // Strictly greater, so the first pair met keeps its place among equals.
    if (d > bestKm) {
      best = {a, b};
      bestKm = d;
    }
  };
  // With a position left out, the entries of direction no longer line up with the node indexes, so
  // this branch uses only the positions in at.
  if (direction.size() < n) {  // a position off the ellipsoid: every pair
    for (std::size_t a = 0; a < n; ++a)
      for (std::size_t b = 0; b < n; ++b) visit(a, b);
    return best;
  }

  // Every ordered pair in turn, as above, would take the first of the farthest; only
  // pairs that may reach the distance of the widest pair seen from the centre can be
  // among the farthest, so only they are measured, in the same order.
  auto cosine = [&](std::size_t a, std::size_t b) {
    return direction[a][0] * direction[b][0] + direction[a][1] * direction[b][1] + direction[a][2] * direction[b][2];
  };
  // The smallest cosine belongs to the widest angle. Its distance gives a high bound early, so
  // that km_, far dearer than a dot product, runs for few pairs.
  std::pair<std::size_t, std::size_t> widest{0, 1};
  double least = cosine(0, 1);
  for (std::size_t a = 0; a < n; ++a)
    for (std::size_t b = a + 1; b < n; ++b)
      if (const double c = cosine(a, b); c < least) {
        least = c;
        widest = {a, b};
      }
  const double bound = cosineOfAtLeast(std::max(bestKm, km_(at[widest.first], at[widest.second])));
  for (std::size_t a = 0; a < n; ++a)
    for (std::size_t b = 0; b < n; ++b)
      if (a != b && cosine(a, b) <= bound) visit(a, b);
  return best;
}

long long locations_(const GroupMap& groups) {
  long long candidates = 0;
  for (const Node& n : group(groups, "sources")) {
    const std::vector<std::string> roles = n.roles();
    candidates += std::find(roles.begin(), roles.end(), "candidate") != roles.end() ? 1 : 0;
  }
  // Integer division after adding 2 rounds up: 6 candidates give 2, 7 give 3, and none gives 0,
  // which is raised to 1.
  return std::max(1LL, (candidates + 2) / 3);
}

void cover_(const GroupMap& groups, const std::vector<std::string>& commodityIds, bool integers, bool capacitated,
            std::optional<long long> p) {
  const std::vector<Node>& sources = group(groups, "sources");
  const std::vector<Node>& destinations = group(groups, "destinations");
  struct Balance {
    std::string supplyKey, demandKey;
    std::optional<std::string> commodity;
    double factor;
  };
  std::vector<Balance> balances;
  // Capacities take precedence: when capacitated, commodity ids are ignored and the demand is
  // multiplied by 1.25 to leave some slack.
  if (capacitated)
    balances.push_back({"capacity", "demand", std::nullopt, 1.25});
  else if (!commodityIds.empty())
    for (const std::string& id : commodityIds) balances.push_back({"supplies", "demands", id, 1.0});
  else
    balances.push_back({"supply", "demand", std::nullopt, 1.0});

  for (const Balance& b : balances) {
    std::vector<double> offered;
    for (const Node& n : sources) offered.push_back(amountOf_(n, b.supplyKey, b.commodity));
    // Only p locations may open, so the p largest capacities must suffice. With 100, 60, 40 and p
    // = 1, 100 is set against the need. A p that is absent, negative or not below the number of
    // sources counts them all.
    if (capacitated && p && *p >= 0 && static_cast<std::size_t>(*p) < offered.size()) {
      std::sort(offered.begin(), offered.end(), std::greater<>());
      offered.resize(static_cast<std::size_t>(*p));
    }
    double available = 0, needed = 0;
    for (double v : offered) available += v;
    for (const Node& n : destinations) needed += amountOf_(n, b.demandKey, b.commodity);
    needed *= b.factor;
    // Nothing is scaled down, and a total of 0 is left alone because no ratio could raise it.
    if (!(available > 0 && available < needed)) continue;

    // Multiplied before it is divided: a whole result stays exact, so rounding up
    // adds nothing to it (7 × (87 / 21) is a little above 29, 7 × 87 / 21 is 29).
    // Values too large for the product are scaled by the ratio instead.
    auto scaled = [&](double v) -> Json {
      const double product = v * needed;
      const double x = std::isfinite(product) ? product / available : v * (needed / available);
      // Rounding up keeps the total at or above the need. Below 2^53 a double holds whole numbers
      // exactly and the cast fits; larger values stay real.
      if (integers && std::fabs(x) < 0x1p53) return static_cast<std::int64_t>(std::ceil(x));
      return x;
    };
    // All sources are scaled, also those beyond the p largest. The node is copied, but set through
    // the copy reaches the scenario's node.
    for (Node n : sources) {
      // Read anew for each balance, so the entries scaled for an earlier commodity are kept.
      Json value = n[b.supplyKey];
      if (!b.commodity) {
        if (value.isNumber()) n.set(b.supplyKey, scaled(value.asNumber()));
        continue;
      }
      if (!value.isObject()) continue;
      // A fresh map, so that a map shared with the base values is not changed through a variant.
      JsonObject entries = value.deepCopy().asObject();
      const Json* entry = entries.find(*b.commodity);
      if (!entry || !entry->isNumber()) continue;
      entries.set(*b.commodity, scaled(entry->asNumber()));
      n.set(b.supplyKey, entries);
    }
  }
}

void parameters_(Problem& problem, const ModuleSpec& module, const GroupMap& groups,
                 const GeneratorSettings& settings) {
  const long long locations = locations_(groups);
  const std::vector<Node>& nodes = group(groups, "nodes");
  const auto pair = farthest_(nodes);
  JsonObject parameters = problem.parameters();
  for (const FieldSpec& field : module.parameters) {
    // Visibility is judged against the parameters as filled so far, so the order of the module's
    // fields can matter. A value already set is not replaced.
    if (!field.required || !field.isVisible(parameters) || isSet(parameters, field.key)) continue;
    const std::string& key = field.key;
    if ((key == "startNode" || key == "source") && pair)
      parameters.set(key, nodes[pair->first].id());
    else if ((key == "endNode" || key == "sink") && pair)
      parameters.set(key, nodes[pair->second].id());
    else if (key == "p")
      parameters.set(key, static_cast<std::int64_t>(locations));
    else if (key == "maxSrcCost") {
      // The budget follows the mean, not the drawn costs: a mean of 10000 and 6 candidates give
      // 10000 × 2 = 20000. Without a mean, or for an integer field, it is the number of locations.
      const std::optional<double> cost = settings.mean("sources.fixedCost");
      if (field.kind == FieldKind::integer || !cost)
        parameters.set(key, static_cast<std::int64_t>(locations));
      else
        parameters.set(key, *cost * static_cast<double>(locations));
    }
  }
}

}  // namespace app
