#include "routing/routeExchange.h"

#include <algorithm>
#include <limits>

#include "routing/timeWarp.h"

namespace routing {
namespace {

// The ruin of strings: about so many customers removed in all, at most so many in a row, and
// one position in so many passed over when they are put back.
constexpr double kRuinedCustomers = 10;
constexpr int kLongestString = 10;
constexpr int kBlinkOdds = 100;

// A route with its schedule from the depot up to each position and from each position back.
struct Priced {
  std::vector<int> customers;
  int64_t load = 0;
  std::vector<WarpSegment> forward, backward;  // per position of the route with its depots
};

WarpSegment windowOf(const LoadModel& m, int node) {
  return WarpSegment::visit(m.open[static_cast<size_t>(node)], m.close[static_cast<size_t>(node)]);
}

void reprice(const LoadModel& m, Priced& route) {
  route.load = 0;
  for (int c : route.customers) route.load += m.demand[static_cast<size_t>(c)];
  if (!m.windowed()) return;
  const size_t size = route.customers.size() + 2;
  auto node = [&](size_t k) { return k == 0 || k + 1 == size ? 0 : route.customers[k - 1]; };
  auto window = [&](size_t k) {
    return k + 1 == size ? WarpSegment::visit(m.endOpen, m.endClose) : windowOf(m, node(k));
  };
  route.forward.resize(size);
  route.backward.resize(size);
  route.forward[0] = window(0);
  for (size_t k = 1; k < size; ++k) route.forward[k] = join(route.forward[k - 1], m.t(node(k - 1), node(k)), window(k));
  route.backward[size - 1] = window(size - 1);
  for (size_t k = size - 1; k-- > 0;)
    route.backward[k] = join(window(k), m.t(node(k), node(k + 1)), route.backward[k + 1]);
}

double loadPrice(const LoadModel& m, const RoutePrices& prices, int64_t load) {
  return load > m.capacity ? prices.load * static_cast<double>(load - m.capacity) : 0.0;
}

// Puts every customer of `missing` back, one after the other, where it costs least; with blinks,
// each position is passed over with a small chance (the cheapest position that is not).
void putBack(const LoadModel& m, std::vector<Priced>& routes, const std::vector<int>& missing,
             const RoutePrices& prices, Budget& budget, Rng* blinks = nullptr) {
  for (int c : missing) {
    double best = std::numeric_limits<double>::infinity();
    size_t bestRoute = 0, bestAfter = 0;
    const int64_t demand = m.demand[static_cast<size_t>(c)];
    for (size_t r = 0; r < routes.size(); ++r) {
      const Priced& route = routes[r];
      const size_t stops = route.customers.size();
      const double loads = loadPrice(m, prices, route.load + demand) - loadPrice(m, prices, route.load);
      const int64_t warpNow = m.windowed() ? route.forward.back().warp : 0;
      for (size_t k = 0; k <= stops; ++k) {  // after position k of the route with its depots
        const int before = k == 0 ? 0 : route.customers[k - 1], after = k == stops ? 0 : route.customers[k];
        double delta = loads + m.d(before, c) + m.d(c, after) - m.d(before, after);
        if (m.windowed()) {
          const WarpSegment s =
              join(join(route.forward[k], m.t(before, c), windowOf(m, c)), m.t(c, after), route.backward[k + 1]);
          delta += prices.warp * static_cast<double>(s.warp - warpNow);
        }
        if (delta < best && (blinks == nullptr || blinks->below(kBlinkOdds) != 0)) {
          best = delta;
          bestRoute = r;
          bestAfter = k;
        }
      }
      budget.spend(static_cast<int64_t>(stops) + 1);
    }
    Priced& chosen = routes[bestRoute];
    chosen.customers.insert(chosen.customers.begin() + static_cast<std::ptrdiff_t>(bestAfter), c);
    reprice(m, chosen);
  }
}

}  // namespace

LoadRoutes ruinStrings(const LoadModel& model, const LoadRoutes& parent, const RoutePrices& prices, Rng& rng,
                       Budget& budget) {
  const size_t size = static_cast<size_t>(model.customers) + 1;
  std::vector<Priced> routes(parent.size());
  std::vector<int> routeOf(size, -1), position(size, 0);
  size_t customers = 0;
  for (size_t r = 0; r < parent.size(); ++r) {
    routes[r].customers = parent[r];
    customers += parent[r].size();
    for (size_t k = 0; k < parent[r].size(); ++k) {
      routeOf[static_cast<size_t>(parent[r][k])] = static_cast<int>(r);
      position[static_cast<size_t>(parent[r][k])] = static_cast<int>(k);
    }
  }
  if (customers == 0) return parent;
  // Strings as long as the routes are on average, at most the longest; as many as bring the
  // removed customers to about their number in all.
  const double perRoute = static_cast<double>(customers) / static_cast<double>(parent.size());
  const double longest = std::min(static_cast<double>(kLongestString), perRoute);
  const double mostStrings = 4 * kRuinedCustomers / (1 + longest) - 1;
  const int strings = 1 + rng.below(std::max(1, static_cast<int>(mostStrings)));
  // The seed and then its nearest customers, each in a route not yet ruined.
  std::vector<int> around(1, 1 + rng.below(model.customers));
  const std::vector<int>& near = model.near[static_cast<size_t>(around[0])];
  around.insert(around.end(), near.begin(), near.end());
  std::vector<char> ruined(routes.size(), 0);
  std::vector<int> missing;
  int done = 0;
  for (int c : around) {
    if (done >= strings) break;
    const int r = routeOf[static_cast<size_t>(c)];
    if (r < 0 || ruined[static_cast<size_t>(r)]) continue;
    ruined[static_cast<size_t>(r)] = 1;
    ++done;
    std::vector<int>& route = routes[static_cast<size_t>(r)].customers;
    const int stops = static_cast<int>(route.size());
    const int length = 1 + rng.below(std::max(1, std::min(stops, static_cast<int>(longest))));
    // A string of that length that holds c, at a random offset.
    const int at = position[static_cast<size_t>(c)];
    const int first = std::clamp(at - rng.below(length), 0, stops - length);
    missing.insert(missing.end(), route.begin() + first, route.begin() + first + length);
    route.erase(route.begin() + first, route.begin() + first + length);
  }
  budget.spend(static_cast<int64_t>(customers));
  // Put back in a random order or the farthest from the depot first.
  if (rng.below(2) == 0) {
    rng.shuffle(missing.begin(), missing.end());
  } else {
    std::stable_sort(missing.begin(), missing.end(), [&model](int a, int b) { return model.d(0, a) > model.d(0, b); });
  }
  for (Priced& route : routes) reprice(model, route);
  putBack(model, routes, missing, prices, budget, &rng);
  LoadRoutes child;
  for (Priced& route : routes)
    if (!route.customers.empty()) child.push_back(std::move(route.customers));
  return child;
}

double penalisedCost(const LoadModel& model, const LoadRoutes& routes, const RoutePrices& prices) {
  return routesDistance(model, routes) + prices.load * static_cast<double>(routesExcess(model, routes)) +
         prices.warp * static_cast<double>(routesWarp(model, routes));
}

LoadRoutes exchangeRoutes(const LoadModel& model, const LoadRoutes& from, const LoadRoutes& into,
                          const RoutePrices& prices, Rng& rng, Budget& budget) {
  const int na = static_cast<int>(from.size()), nb = static_cast<int>(into.size());
  const size_t size = static_cast<size_t>(model.customers) + 1;
  std::vector<int> routeA(size, -1), routeB(size, -1);
  for (int r = 0; r < na; ++r)
    for (int c : from[static_cast<size_t>(r)]) routeA[static_cast<size_t>(c)] = r;
  for (int r = 0; r < nb; ++r)
    for (int c : into[static_cast<size_t>(r)]) routeB[static_cast<size_t>(c)] = r;
  const int moved = 1 + rng.below(std::min(na, nb));
  int startA = rng.below(na), startB = startA < nb ? startA : 0;
  auto taken = [moved](int route, int start, int routes) { return (route - start + routes) % routes < moved; };
  // The customers in one run but not in the other.
  auto difference = [&](int a, int b) {
    int count = 0;
    for (size_t c = 1; c < size; ++c) count += taken(routeA[c], a, na) != taken(routeB[c], b, nb) ? 1 : 0;
    budget.spend(static_cast<int64_t>(size));
    return count;
  };
  // Shift either run by one route while that brings the two closer.
  int now = difference(startA, startB);
  for (int shifts = 0; shifts < na + nb && now > 0; ++shifts) {
    const int options[4][2] = {{(startA + na - 1) % na, startB},
                               {(startA + 1) % na, startB},
                               {startA, (startB + nb - 1) % nb},
                               {startA, (startB + 1) % nb}};
    int bestOption = -1, best = now;
    for (int k = 0; k < 4; ++k) {
      const int d = difference(options[k][0], options[k][1]);
      if (d < best) {
        best = d;
        bestOption = k;
      }
    }
    if (bestOption < 0) break;
    startA = options[bestOption][0];
    startB = options[bestOption][1];
    now = best;
  }
  // Two children: the routes taken over keep their customers and the others lose them, or the
  // other way round. Both lack the customers of the replaced routes that the run taken over lacks.
  std::vector<Priced> first, second;
  std::vector<int> missing;
  for (int k = 0; k < nb; ++k) {
    const int b = (startB + k) % nb;
    Priced one, two;
    if (k < moved) {
      for (int c : from[static_cast<size_t>((startA + k) % na)]) {
        one.customers.push_back(c);
        if (taken(routeB[static_cast<size_t>(c)], startB, nb)) two.customers.push_back(c);
      }
      for (int c : into[static_cast<size_t>(b)])
        if (!taken(routeA[static_cast<size_t>(c)], startA, na)) missing.push_back(c);
    } else {
      for (int c : into[static_cast<size_t>(b)]) {
        two.customers.push_back(c);
        if (!taken(routeA[static_cast<size_t>(c)], startA, na)) one.customers.push_back(c);
      }
    }
    first.push_back(std::move(one));
    second.push_back(std::move(two));
  }
  rng.shuffle(missing.begin(), missing.end());
  LoadRoutes children[2];
  int child = 0;
  for (std::vector<Priced>* routes : {&first, &second}) {
    for (Priced& route : *routes) reprice(model, route);
    putBack(model, *routes, missing, prices, budget);
    for (Priced& route : *routes)
      if (!route.customers.empty()) children[child].push_back(std::move(route.customers));
    ++child;
  }
  return penalisedCost(model, children[0], prices) <= penalisedCost(model, children[1], prices) ? children[0]
                                                                                                : children[1];
}

}  // namespace routing
