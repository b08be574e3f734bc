#include "routing/genetic.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "routing/neighbours.h"
#include "routing/routeExchange.h"

namespace routing {
namespace {

// Population sizes of the hybrid genetic search for vehicle routing: mu survivors and lambda
// children per group before a selection, the elite kept by cost, the neighbours that measure
// diversity, the granular neighbourhood of the local search.
constexpr int kMu = 25, kLambda = 40, kElite = 4, kClose = 5, kGranular = 20;
constexpr int kInitial = 4 * kMu;
// The initial population takes at most this share of the budget.
constexpr double kInitialShare = 0.2;
// A restart after this many children without a better best solution.
constexpr int kStall = 20000;
// The price of excess load adapts every so many children towards this share of feasible ones.
constexpr int kPenaltyEvery = 100;
constexpr double kFeasibleShare = 0.2;
constexpr double kPenaltyLow = 0.1, kPenaltyHigh = 100000;
// A route of the split carries at most this multiple of the capacity.
constexpr double kMostLoad = 1.5;
// Arc costs beyond this are left to the general search (sums are taken in doubles).
constexpr int64_t kLargestArc = int64_t{1} << 40;
// Times beyond this are left to the general search: the time warp of a route sums them in int64.
constexpr int64_t kLatestTime = int64_t{1} << 50;
// Beyond this many customers the guided search is kept.
constexpr size_t kMostCustomers = 400;
// With windows: on 200 and 400 customers the guided search did as well or better within 10 s
// (fewer routes on the larger ones), on 100 the population search far better.
constexpr size_t kMostWindowedCustomers = 150;
// With windows: the first price of a unit of time warp (per distance over travel time).
constexpr double kFirstWarpPrice = 10;
// With windows: the share of a wait that counts in the neighbours' proximity.
constexpr double kWaitWeight = 0.2;

int64_t loadLimit(const Problem& p, const DimensionData& d) {
  const size_t start = static_cast<size_t>(p.startOf[0]), end = static_cast<size_t>(p.endOf[0]);
  const Wide room = static_cast<Wide>(std::min(d.hi[end], d.capacity[0])) - d.lo[start] -
                    d.transit[static_cast<size_t>(p.nodeOf[start])];
  return clampToInt64(room);
}

// The load-like dimension among the checked ones (a value per visit, no slack), or -1.
int loadDimension(const Problem& p) {
  for (int dim : p.checkedDims) {
    const DimensionData& d = p.dims[static_cast<size_t>(dim)];
    if (d.unary && d.slackMax == 0) return dim;
  }
  return -1;
}

// The time dimension among the checked ones (a transit per arc), or -1.
int timeDimension(const Problem& p) {
  for (int dim : p.checkedDims)
    if (!p.dims[static_cast<size_t>(dim)].unary) return dim;
  return -1;
}

void addWindows(const Problem& p, const std::vector<int>& index, size_t granular, LoadModel& m) {
  const DimensionData& d = p.dims[static_cast<size_t>(timeDimension(p))];
  const size_t size = index.size();
  m.open.resize(size);
  m.close.resize(size);
  m.travel.resize(size * size);
  for (size_t a = 0; a < size; ++a) {
    const size_t i = static_cast<size_t>(index[a]);
    m.open[a] = d.lo[i];
    m.close[a] = std::min(d.hi[i], d.capacity[0]);
    for (size_t b = 0; b < size; ++b)
      // A travel beyond the horizon is never on time, however much further it goes: it stands
      // just beyond the horizon, so that sums of travels stay inside int64.
      m.travel[a * size + b] =
          a == b ? 0 : std::min(p.transit(timeDimension(p), index[a], index[b]), d.capacity[0] + 1);
  }
  const size_t end = static_cast<size_t>(p.endOf[0]);
  m.endOpen = d.lo[end];
  m.endClose = std::min(d.hi[end], d.capacity[0]);
  // Neighbours by distance plus the least wait (a fifth of it) and the least time warp between
  // the two windows, the nearer way round.
  auto proximity = [&m](size_t a, size_t b) {
    const size_t stride = m.open.size();
    const int64_t t = m.travel[a * stride + b];
    const int64_t wait = std::max<int64_t>(0, m.open[b] - t - m.close[a]);
    const int64_t warp = std::max<int64_t>(0, m.open[a] + t - m.close[b]);
    return m.dist[a * stride + b] + kWaitWeight * static_cast<double>(wait) + static_cast<double>(warp);
  };
  std::vector<std::pair<double, int>> order;
  for (size_t a = 1; a < size; ++a) {
    order.clear();
    for (size_t b = 1; b < size; ++b)
      if (b != a) order.emplace_back(std::min(proximity(a, b), proximity(b, a)), static_cast<int>(b));
    const size_t count = std::min(granular, order.size());
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count), order.end());
    m.near[a].clear();
    for (size_t k = 0; k < count; ++k) m.near[a].push_back(order[k].second);
  }
  // Reversed routes keep neither their windows nor their times.
  m.symmetric = false;
}

LoadModel modelOf(const Problem& p, int routes, int windowNeighbours) {
  LoadModel m;
  const int n = static_cast<int>(p.customers.size());
  m.customers = n;
  m.routes = std::min(routes, n);
  const bool windowed = timeDimension(p) >= 0;
  const bool countFirst = windowed && vehiclesFirst(p);
  std::vector<int> index(1, p.startOf[0]);
  index.insert(index.end(), p.customers.begin(), p.customers.end());
  const size_t size = static_cast<size_t>(n) + 1;
  m.dist.resize(size * size);
  // A used vehicle's fixed cost is charged half on the way out and half on the way back,
  // which keeps costs symmetric; an empty route costs nothing.
  // When the route count comes first, it is bounded instead and only distance counts.
  const double half = countFirst ? 0.0 : static_cast<double>(p.fixedCost) / 2;
  for (size_t a = 0; a < size; ++a)
    for (size_t b = 0; b < size; ++b)
      m.dist[a * size + b] =
          a == b ? 0.0 : static_cast<double>(p.arcCost(index[a], index[b])) + (a == 0 || b == 0 ? half : 0.0);
  m.symmetric = p.symmetricCost;
  m.demand.assign(size, 0);
  m.capacity = kInt64Max / 4;
  if (loadDimension(p) >= 0) {
    const DimensionData& d = p.dims[static_cast<size_t>(loadDimension(p))];
    m.capacity = loadLimit(p, d);
    for (size_t c = 1; c < size; ++c)
      m.demand[c] = d.transit[static_cast<size_t>(p.nodeOf[static_cast<size_t>(index[c])])];
  }
  // Customer-to-customer arcs carry no share of the fixed cost: the problem's nearest lists
  // are the model's, renumbered.
  std::vector<int> number(static_cast<size_t>(p.numIndices), 0);
  for (size_t c = 1; c < size; ++c) number[static_cast<size_t>(index[c])] = static_cast<int>(c);
  const std::vector<std::vector<int>> near = nearestByArcs(p, kGranular);
  m.near.resize(size);
  for (size_t c = 1; c < size; ++c)
    for (int v : near[static_cast<size_t>(index[c])]) m.near[c].push_back(number[static_cast<size_t>(v)]);
  if (windowed) addWindows(p, index, static_cast<size_t>(windowNeighbours > 0 ? windowNeighbours : kGranular), m);
  return m;
}

// Two vehicles or more, all from and back to one depot, two customers or more and no pairs; arc
// costs and the fixed cost within the bound the population searches price in doubles.
bool oneDepotNoPairs(const Problem& p) {
  if (p.numVehicles < 2 || p.customers.size() < 2 || p.emptyRange) return false;
  if (p.fixedCost < 0 || p.fixedCost > kLargestArc) return false;
  for (int partner : p.partner)
    if (partner >= 0) return false;
  const int depot = p.nodeOf[static_cast<size_t>(p.startOf[0])];
  for (int v = 0; v < p.numVehicles; ++v)
    if (p.nodeOf[static_cast<size_t>(p.startOf[static_cast<size_t>(v)])] != depot ||
        p.nodeOf[static_cast<size_t>(p.endOf[static_cast<size_t>(v)])] != depot)
      return false;
  for (int64_t c : p.cost)
    if (c > kLargestArc || c < -kLargestArc) return false;
  return true;
}

}  // namespace

bool capacityOnly(const Problem& p) {
  if (!oneDepotNoPairs(p) || p.checkedDims.size() > 1) return false;
  if (!p.finalizers.empty() || !p.differences.empty()) return false;
  const size_t start0 = static_cast<size_t>(p.startOf[0]), end0 = static_cast<size_t>(p.endOf[0]);
  const int depot = p.nodeOf[start0];
  for (int dim : p.checkedDims) {
    const DimensionData& d = p.dims[static_cast<size_t>(dim)];
    if (!d.unary || !d.nonNegativeTransits) return false;
    // The load at the start, at its least, and the most the end may hold.
    const Wide first = static_cast<Wide>(d.lo[start0]) + d.transit[static_cast<size_t>(depot)];
    const Wide top = std::min(d.hi[end0], d.capacity[0]);
    if (loadLimit(p, d) < 0) return false;
    for (int v = 0; v < p.numVehicles; ++v) {
      const size_t vi = static_cast<size_t>(v);
      const size_t start = static_cast<size_t>(p.startOf[vi]), end = static_cast<size_t>(p.endOf[vi]);
      if (d.span[vi] != kInt64Max || d.capacity[vi] != d.capacity[0] || d.lo[start] != d.lo[start0] ||
          d.hi[end] != d.hi[end0] || d.lo[end] > first)
        return false;
    }
    // Loads only grow along a route: every customer's range must hold whatever the end holds.
    for (int c : p.customers)
      if (d.lo[static_cast<size_t>(c)] > first || d.hi[static_cast<size_t>(c)] < top) return false;
  }
  return true;
}

bool populationSearchFits(const Problem& p) { return p.customers.size() <= kMostCustomers && capacityOnly(p); }

bool vehiclesFirst(const Problem& p) {
  // No solution travels more than every node's longest arc.
  Wide longest = 0;
  for (int a = 0; a < p.numNodes; ++a) {
    Wide most = 0;
    for (int b = 0; b < p.numNodes; ++b) {
      const Wide c = p.cost.empty() ? 0
                     : p.unaryCost
                         ? p.cost[static_cast<size_t>(a)]
                         : p.cost[static_cast<size_t>(a) * static_cast<size_t>(p.numNodes) + static_cast<size_t>(b)];
      most = std::max(most, c);
    }
    longest += most;
  }
  return p.fixedCost > 0 && static_cast<Wide>(p.fixedCost) > longest;
}

bool windowsOnly(const Problem& p) {
  if (!oneDepotNoPairs(p) || p.checkedDims.empty() || p.checkedDims.size() > 2) return false;
  // Finalizers only choose the times that the read-out reports.
  if (!p.differences.empty()) return false;
  const int depot = p.nodeOf[static_cast<size_t>(p.startOf[0])];
  const int time = timeDimension(p), load = loadDimension(p);
  if (time < 0 || static_cast<int>(p.checkedDims.size()) != 1 + (load >= 0 ? 1 : 0)) return false;
  const size_t start0 = static_cast<size_t>(p.startOf[0]), end0 = static_cast<size_t>(p.endOf[0]);
  for (int dim : {time, load}) {
    if (dim < 0) continue;
    const DimensionData& d = p.dims[static_cast<size_t>(dim)];
    if (!d.nonNegativeTransits) return false;
    for (int v = 0; v < p.numVehicles; ++v) {
      const size_t vi = static_cast<size_t>(v);
      const size_t start = static_cast<size_t>(p.startOf[vi]), end = static_cast<size_t>(p.endOf[vi]);
      if (d.span[vi] != kInt64Max || d.capacity[vi] != d.capacity[0] || d.lo[start] != d.lo[start0] ||
          d.hi[start] != d.hi[start0] || d.lo[end] != d.lo[end0] || d.hi[end] != d.hi[end0])
        return false;
    }
  }
  // Time: waiting as long as a route needs (slack up to the horizon), and the times of a
  // schedule far enough inside int64 for sums over a route.
  const DimensionData& t = p.dims[static_cast<size_t>(time)];
  if (t.slackMax < t.capacity[0] || t.capacity[0] > kLatestTime) return false;
  for (int64_t lo : t.lo)
    if (lo > kLatestTime) return false;
  if (load >= 0) {
    // Loads only grow along a route: every customer's range holds whatever the end holds.
    const DimensionData& d = p.dims[static_cast<size_t>(load)];
    const Wide first = static_cast<Wide>(d.lo[start0]) + d.transit[static_cast<size_t>(depot)];
    const Wide top = std::min(d.hi[end0], d.capacity[0]);
    if (loadLimit(p, d) < 0 || d.lo[end0] > first) return false;
    for (int c : p.customers)
      if (d.lo[static_cast<size_t>(c)] > first || d.hi[static_cast<size_t>(c)] < top) return false;
  }
  return true;
}

bool windowedPopulationFits(const Problem& p) { return p.customers.size() <= kMostWindowedCustomers && windowsOnly(p); }

GeneticSearch::GeneticSearch(MoveEngine& engine, LocalSearch& polish, Rng& rng, BestSolution& best, int routeBound,
                             Breeding breeding)
    : engine_(engine),
      polish_(polish),
      solution_(engine.solution()),
      problem_(engine.solution().problem()),
      rng_(rng),
      best_(best),
      model_(modelOf(engine.solution().problem(), routeBound > 0 ? routeBound : engine.solution().problem().numVehicles,
                     breeding.neighbours)),
      search_(model_, rng, engine.budget()),
      windowed_(model_.windowed()),
      countFirst_(windowed_ && vehiclesFirst(problem_)),
      byRoutes_(windowed_ && breeding.byRoutes),
      byStrings_(windowed_ && breeding.byStrings),
      stringOdds_(std::max(1, breeding.stringOdds)),
      tourOdds_(std::max(1, breeding.tourOdds)) {
  indexOf_.assign(1, -1);
  indexOf_.insert(indexOf_.end(), problem_.customers.begin(), problem_.customers.end());
  // The price of one unit of excess starts at the largest arc per largest demand.
  double longest = 0;
  int64_t heaviest = 1;
  for (double d : model_.dist) longest = std::max(longest, d);
  for (int64_t q : model_.demand) heaviest = std::max(heaviest, q);
  penalty_ = std::clamp(longest / static_cast<double>(heaviest), kPenaltyLow, 1000.0);
  split_.limit = model_.capacity;
  if (windowed_) {
    // One unit of time warp starts at some units of distance per unit of travel time: a lower
    // price loses the engine's own solution to late routes in the first generations.
    double slowest = 1;
    for (int64_t t : model_.travel) slowest = std::max(slowest, static_cast<double>(t));
    warpPenalty_ = std::clamp(kFirstWarpPrice * longest / slowest, kPenaltyLow, 1000.0);
    split_.startOpen = model_.open[0];
    split_.startClose = model_.close[0];
    split_.endOpen = model_.endOpen;
    split_.endClose = model_.endClose;
  }
}

double GeneticSearch::cost(const Individual& individual) const {
  return individual.distance + penalty_ * static_cast<double>(individual.excess) +
         warpPenalty_ * static_cast<double>(individual.warp);
}

double GeneticSearch::objective(const Individual& individual) const {
  return individual.distance +
         (countFirst_ ? static_cast<double>(problem_.fixedCost) * static_cast<double>(individual.routes.size()) : 0.0);
}

GeneticSearch::Individual GeneticSearch::make(LoadRoutes routes) const {
  Individual individual;
  individual.distance = routesDistance(model_, routes);
  individual.excess = routesExcess(model_, routes);
  individual.warp = routesWarp(model_, routes);
  const size_t size = static_cast<size_t>(model_.customers) + 1;
  individual.next.assign(size, 0);
  individual.prev.assign(size, 0);
  // Routes in a chain: each next route is the one whose first or last customer is nearest to
  // the last customer so far (then travelled from that end), so that the giant tour keeps
  // neighbours close for the crossover.
  std::vector<char> used(routes.size(), 0);
  int last = 0;
  for (size_t taken = 0; taken < routes.size(); ++taken) {
    size_t pick = routes.size();
    bool flip = false;
    double nearest = 0;
    for (size_t k = 0; k < routes.size(); ++k) {
      if (used[k]) continue;
      for (bool back : {false, true}) {
        if (back && !model_.symmetric) continue;  // a route is travelled one way only
        const double d = model_.d(last, back ? routes[k].back() : routes[k].front());
        if (pick == routes.size() || d < nearest) {
          pick = k;
          flip = back;
          nearest = d;
        }
      }
    }
    used[pick] = 1;
    std::vector<int>& route = routes[pick];
    if (flip) std::reverse(route.begin(), route.end());
    for (size_t k = 0; k < route.size(); ++k) {
      const size_t c = static_cast<size_t>(route[k]);
      individual.tour.push_back(route[k]);
      individual.prev[c] = k > 0 ? route[k - 1] : 0;
      individual.next[c] = k + 1 < route.size() ? route[k + 1] : 0;
    }
    last = route.back();
  }
  individual.routes = std::move(routes);
  return individual;
}

LoadRoutes GeneticSearch::chained(const Individual& individual) {
  // The giant tour holds the routes one after the other, each next one near the last.
  LoadRoutes routes;
  for (int c : individual.tour) {
    if (individual.prev[static_cast<size_t>(c)] == 0) routes.emplace_back();
    routes.back().push_back(c);
  }
  return routes;
}

double GeneticSearch::distance(const Individual& a, const Individual& b) const {
  // Broken pairs: the customers whose arc to the next visit in a is not in b (either way),
  // and those that start a route in a but not in b.
  // Counted without branches: which arcs break is close to random.
  int broken = 0;
  const int *aNext = a.next.data(), *aPrev = a.prev.data(), *bNext = b.next.data(), *bPrev = b.prev.data();
  for (size_t c = 1; c < a.next.size(); ++c) {
    broken += static_cast<int>(aNext[c] != bNext[c]) & static_cast<int>(aNext[c] != bPrev[c]);
    broken += static_cast<int>(aPrev[c] == 0) & static_cast<int>(bPrev[c] != 0) & static_cast<int>(bNext[c] != 0);
  }
  return static_cast<double>(broken) / static_cast<double>(model_.customers);
}

void GeneticSearch::add(Group& group, Individual individual) {
  std::vector<double> row;
  row.reserve(group.members.size() + 1);
  for (size_t k = 0; k < group.members.size(); ++k) {
    const double d = distance(individual, group.members[k]);
    row.push_back(d);
    group.distances[k].push_back(d);
  }
  row.push_back(0.0);
  group.distances.push_back(std::move(row));
  group.members.push_back(std::move(individual));
  if (static_cast<int>(group.members.size()) >= kMu + kLambda) selectSurvivors(group);
}

std::vector<double> GeneticSearch::biasedFitness(const Group& group) const {
  const size_t n = group.members.size();
  std::vector<double> fitness(n, 0.0);
  if (n < 2) return fitness;
  std::vector<size_t> byCost(n), byDiversity(n);
  std::vector<double> costs(n), diversity(n, 0.0);
  for (size_t k = 0; k < n; ++k) costs[k] = cost(group.members[k]);
  std::iota(byCost.begin(), byCost.end(), 0);
  std::stable_sort(byCost.begin(), byCost.end(), [&](size_t a, size_t b) { return costs[a] < costs[b]; });
  const size_t close = std::min<size_t>(kClose, n - 1);
  for (size_t k = 0; k < n; ++k) {
    // The `close` nearest members, nearest first (kept by insertion as the row is read), summed
    // in that order.
    double nearest[kClose] = {};
    size_t kept = 0;
    const std::vector<double>& row = group.distances[k];
    for (size_t j = 0; j < n; ++j) {
      if (j == k) continue;
      const double d = row[j];
      if (kept == close && !(d < nearest[close - 1])) continue;
      size_t at = kept < close ? kept++ : close - 1;
      for (; at > 0 && nearest[at - 1] > d; --at) nearest[at] = nearest[at - 1];
      nearest[at] = d;
    }
    diversity[k] = std::accumulate(nearest, nearest + close, 0.0) / static_cast<double>(close);
  }
  std::iota(byDiversity.begin(), byDiversity.end(), 0);
  std::stable_sort(byDiversity.begin(), byDiversity.end(),
                   [&](size_t a, size_t b) { return diversity[a] > diversity[b]; });
  const double scale = 1.0 / static_cast<double>(n - 1);
  const double weight = 1.0 - static_cast<double>(kElite) / static_cast<double>(n);
  for (size_t k = 0; k < n; ++k) {
    fitness[byCost[k]] += static_cast<double>(k) * scale;
    fitness[byDiversity[k]] += weight * static_cast<double>(k) * scale;
  }
  return fitness;
}

void GeneticSearch::selectSurvivors(Group& group) {
  while (static_cast<int>(group.members.size()) > kMu) {
    const std::vector<double> fitness = biasedFitness(group);
    // The worst by biased fitness, a clone of another member first.
    size_t worst = 0;
    bool worstClone = false;
    for (size_t k = 0; k < group.members.size(); ++k) {
      bool clone = false;
      for (size_t j = 0; j < group.members.size() && !clone; ++j) clone = j != k && group.distances[k][j] <= 0.0;
      if (k == 0 || (clone && !worstClone) || (clone == worstClone && fitness[k] > fitness[worst])) {
        worst = k;
        worstClone = clone;
      }
    }
    group.members.erase(group.members.begin() + static_cast<std::ptrdiff_t>(worst));
    group.distances.erase(group.distances.begin() + static_cast<std::ptrdiff_t>(worst));
    for (std::vector<double>& row : group.distances) row.erase(row.begin() + static_cast<std::ptrdiff_t>(worst));
  }
}

const GeneticSearch::Individual& GeneticSearch::tournament(const std::vector<double>& feasibleFitness,
                                                           const std::vector<double>& otherFitness) {
  const int total = static_cast<int>(feasible_.members.size() + overloaded_.members.size());
  const int a = rng_.below(total), b = rng_.below(total);
  auto fitnessOf = [&](int k) {
    const size_t f = feasible_.members.size();
    return static_cast<size_t>(k) < f ? feasibleFitness[static_cast<size_t>(k)]
                                      : otherFitness[static_cast<size_t>(k) - f];
  };
  const int pick = fitnessOf(a) <= fitnessOf(b) ? a : b;
  const size_t f = feasible_.members.size();
  return static_cast<size_t>(pick) < f ? feasible_.members[static_cast<size_t>(pick)]
                                       : overloaded_.members[static_cast<size_t>(pick) - f];
}

std::vector<int> GeneticSearch::crossover(const std::vector<int>& a, const std::vector<int>& b) {
  // Ordered crossover: a's tour from `from` to `to` (cyclically), then b's other customers
  // in b's order from after `to`.
  const int n = static_cast<int>(a.size());
  std::vector<int> child(static_cast<size_t>(n), 0);
  std::vector<char> taken(static_cast<size_t>(n) + 1, 0);
  const int from = rng_.below(n);
  int to = rng_.below(n);
  while (n > 1 && to == from) to = rng_.below(n);
  for (int k = from;; k = (k + 1) % n) {
    child[static_cast<size_t>(k)] = a[static_cast<size_t>(k)];
    taken[static_cast<size_t>(a[static_cast<size_t>(k)])] = 1;
    if (k == to) break;
  }
  int put = (to + 1) % n;
  for (int step = 1; step <= n; ++step) {
    const int c = b[static_cast<size_t>((to + step) % n)];
    if (taken[static_cast<size_t>(c)]) continue;
    child[static_cast<size_t>(put)] = c;
    put = (put + 1) % n;
  }
  engine_.budget().spend(n);
  return child;
}

LoadRoutes GeneticSearch::split(const std::vector<int>& tour) {
  const size_t n = tour.size();
  split_.size = static_cast<int>(n);
  split_.out.resize(n);
  split_.back.resize(n);
  split_.next.resize(n > 0 ? n - 1 : 0);
  split_.load.resize(n);
  for (size_t k = 0; k < n; ++k) {
    split_.out[k] = model_.d(0, tour[k]);
    split_.back[k] = model_.d(tour[k], 0);
    if (k + 1 < n) split_.next[k] = model_.d(tour[k], tour[k + 1]);
    split_.load[k] = model_.demand[static_cast<size_t>(tour[k])];
  }
  if (windowed_) {
    split_.travelOut.resize(n);
    split_.travelBack.resize(n);
    split_.travelNext.resize(n > 0 ? n - 1 : 0);
    split_.visitOpen.resize(n);
    split_.visitClose.resize(n);
    for (size_t k = 0; k < n; ++k) {
      const int c = tour[k];
      split_.travelOut[k] = model_.t(0, c);
      split_.travelBack[k] = model_.t(c, 0);
      if (k + 1 < n) split_.travelNext[k] = model_.t(c, tour[k + 1]);
      split_.visitOpen[k] = model_.open[static_cast<size_t>(c)];
      split_.visitClose[k] = model_.close[static_cast<size_t>(c)];
    }
    split_.warpPenalty = warpPenalty_;
  }
  split_.penalty = penalty_;
  split_.most = static_cast<int64_t>(std::min(kMostLoad * static_cast<double>(model_.capacity), 1e18));
  engine_.budget().spend(static_cast<int64_t>(n));
  SplitResult cuts = splitTour(split_, model_.routes);
  if (!cuts.found) {
    // Too few routes for the usual bound: let routes carry any load.
    split_.most = kInt64Max;
    cuts = splitTour(split_, model_.routes);
  }
  LoadRoutes routes;
  for (size_t k = 0; k < cuts.starts.size(); ++k) {
    const size_t end = k + 1 < cuts.starts.size() ? static_cast<size_t>(cuts.starts[k + 1]) : n;
    routes.emplace_back(tour.begin() + cuts.starts[k], tour.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return routes;
}

void GeneticSearch::adaptPenalty(bool loadFeasible, bool timeFeasible) {
  ++educated_;
  feasibleEducated_ += loadFeasible ? 1 : 0;
  onTimeEducated_ += timeFeasible ? 1 : 0;
  if (educated_ < kPenaltyEvery) return;
  auto adapt = [this](int feasible, double& penalty) {
    const double share = static_cast<double>(feasible) / static_cast<double>(educated_);
    // With windows far faster while none is feasible: at a tight route count that share would
    // otherwise take most of the budget.
    const double raise = windowed_ && feasible == 0 ? 2.0 : 1.2;
    if (share < kFeasibleShare - 0.05) penalty = std::min(kPenaltyHigh, penalty * raise);
    if (share > kFeasibleShare + 0.05) penalty = std::max(kPenaltyLow, penalty * 0.85);
  };
  adapt(feasibleEducated_, penalty_);
  if (windowed_) adapt(onTimeEducated_, warpPenalty_);
  educated_ = feasibleEducated_ = onTimeEducated_ = 0;
}

void GeneticSearch::educate(LoadRoutes routes) {
  search_.run(routes, penalty_, warpPenalty_);
  Individual child = make(std::move(routes));
  const bool feasible = child.excess == 0 && child.warp == 0;
  adaptPenalty(child.excess == 0, child.warp == 0);
  if (feasible) {
    offer(child);
    add(feasible_, std::move(child));
    return;
  }
  // Half of the overloaded children get a repair at ten times the price.
  LoadRoutes repaired;
  const bool repair = rng_.below(2) == 0;
  if (repair) repaired = child.routes;
  add(overloaded_, std::move(child));
  if (!repair) return;
  search_.run(repaired, penalty_ * 10, warpPenalty_ * 10);
  if (routesExcess(model_, repaired) > 0 || routesWarp(model_, repaired) > 0) return;
  Individual fixed = make(std::move(repaired));
  offer(fixed);
  add(feasible_, std::move(fixed));
}

bool GeneticSearch::toSolution(const LoadRoutes& routes) {
  const Problem& p = problem_;
  for (int r = 0; r < solution_.numRoutes(); ++r)
    if (!solution_.route(r).empty()) {
      const int v = solution_.route(r).vehicle;
      solution_.setRoute(r, {p.startOf[static_cast<size_t>(v)], p.endOf[static_cast<size_t>(v)]});
    }
  std::vector<int> visits;
  for (size_t k = 0; k < routes.size(); ++k) {
    const int r = static_cast<int>(k);
    const int v = solution_.route(r).vehicle;
    visits.assign(1, p.startOf[static_cast<size_t>(v)]);
    for (int c : routes[k]) visits.push_back(indexOf_[static_cast<size_t>(c)]);
    visits.push_back(p.endOf[static_cast<size_t>(v)]);
    // The engine's own check stands behind the model's load sums.
    if (!engine_.checker().feasibleVisits(v, visits)) return false;
    solution_.setRoute(r, visits);
  }
  engine_.resync();
  return solution_.unplacedCount() == 0;
}

LoadRoutes GeneticSearch::fromSolution() const {
  std::vector<int> localOf(static_cast<size_t>(problem_.numIndices), 0);
  for (size_t c = 1; c < indexOf_.size(); ++c) localOf[static_cast<size_t>(indexOf_[c])] = static_cast<int>(c);
  LoadRoutes routes;
  for (int r = 0; r < solution_.numRoutes(); ++r) {
    const Route& route = solution_.route(r);
    if (route.empty()) continue;
    routes.emplace_back();
    for (size_t k = 1; k + 1 < route.visits.size(); ++k)
      routes.back().push_back(localOf[static_cast<size_t>(route.visits[k])]);
  }
  return routes;
}

void GeneticSearch::offer(const Individual& individual) {
  const double value = objective(individual);
  if (haveBest_ && value >= bestDistance_) return;
  if (static_cast<int>(individual.routes.size()) > solution_.numRoutes() || !toSolution(individual.routes)) return;
  haveBest_ = true;
  bestDistance_ = value;
  sinceBest_ = 0;
  // The engine's own descent on the new best, then the engine's cost decides.
  polish_.activateAll();
  polish_.descend();
  const Wide cost = engine_.trueCost();
  if (!best_.offer(solution_, cost)) return;
  bestDistance_ = std::min(bestDistance_, static_cast<double>(cost));
}

void GeneticSearch::initialise(int checkAfter, double warpShare) {
  std::vector<int> tour(static_cast<size_t>(model_.customers));
  std::iota(tour.begin(), tour.end(), 1);
  // At most a share of what is left of the budget, but a few members in any case.
  const double end = engine_.budget().fraction() + kInitialShare * (1.0 - engine_.budget().fraction());
  for (int made = 0; made < kInitial && !engine_.budget().exhausted() && (made < 4 || !engine_.budget().beyond(end));
       ++made) {
    if (checkAfter > 0 && made == checkAfter && leastWarpShare() >= warpShare) return;
    rng_.shuffle(tour.begin(), tour.end());
    educate(split(tour));
  }
}

void GeneticSearch::breedAs(const Breeding& breeding) {
  byRoutes_ = windowed_ && breeding.byRoutes;
  byStrings_ = windowed_ && breeding.byStrings;
  stringOdds_ = std::max(1, breeding.stringOdds);
  tourOdds_ = std::max(1, breeding.tourOdds);
}

double GeneticSearch::leastWarpShare() const {
  if (!windowed_) return 0.0;
  int64_t least = kInt64Max;
  for (const Group* group : {&feasible_, &overloaded_})
    for (const Individual& member : group->members) least = std::min(least, member.warp);
  if (least == kInt64Max) return 0.0;
  const double window = static_cast<double>(std::max<int64_t>(1, model_.close[0] - model_.open[0]));
  return static_cast<double>(least) / window;
}

void GeneticSearch::firstMembers(int members, double warpShare) {
  if (started_) return;
  started_ = true;
  // The given solution is the first member; it is the result until a better one is found.
  best_.offer(solution_, engine_.trueCost());
  LoadRoutes seed = fromSolution();
  // More routes than the bound: the seed's customers in their order, split again.
  if (static_cast<int>(seed.size()) > model_.routes) {
    seed = split(make(std::move(seed)).tour);
  } else if (windowed_) {
    // The engine's own local optimum joins as it is (its education may leave it late).
    Individual given = make(seed);
    if (given.excess == 0 && given.warp == 0) {
      haveBest_ = true;
      bestDistance_ = objective(given);
      add(feasible_, std::move(given));
    }
  }
  educate(std::move(seed));
  initialise(members, warpShare);
}

void GeneticSearch::run(double shareEnd) {
  firstMembers();
  while (!engine_.budget().exhausted() && !engine_.budget().beyond(shareEnd)) {
    if (sinceBest_ >= kStall) {
      feasible_ = Group{};
      overloaded_ = Group{};
      sinceBest_ = 0;
      initialise();
      continue;
    }
    if (feasible_.members.empty() && overloaded_.members.empty()) break;
    const std::vector<double> a = biasedFitness(feasible_), b = biasedFitness(overloaded_);
    const Individual& first = tournament(a, b);
    const Individual& second = tournament(a, b);
    ++sinceBest_;
    // On long routes a crossover of two parents leaves the child far from both: some of the
    // children there keep one parent but a few strings.
    if (byStrings_ && rng_.below(stringOdds_) == 0) {
      educate(ruinStrings(model_, chained(first), {penalty_, warpPenalty_}, rng_, engine_.budget()));
      continue;
    }
    // Children that take whole routes of one parent into the other: with windows the order of
    // a giant tour says little about which customers share a route on time.
    if (byRoutes_ && rng_.below(tourOdds_) < tourOdds_ - 1) {
      LoadRoutes child =
          exchangeRoutes(model_, chained(first), chained(second), {penalty_, warpPenalty_}, rng_, engine_.budget());
      educate(std::move(child));
      continue;
    }
    const std::vector<int> child = crossover(first.tour, second.tour);
    educate(split(child));
  }
}

}  // namespace routing
