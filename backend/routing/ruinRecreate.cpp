/*
 * Improves a routing solution by taking groups of visits out and inserting them again elsewhere. A
 * step starts with a ruin, which changes the routes and leaves the entities it took out in
 * removed_; a recreate then orders that list and inserts from it. The annealing and the route
 * removal repeat such steps: they hold the last kept solution in current_ and versions_ and roll
 * back to it when a step fails or is rejected. Most lists hold entity numbers, not indices, and
 * entityOf_ translates. After routes are written directly, the engine must be resynced before it
 * is used again.
 */
#include "routing/ruinRecreate.h"

#include <algorithm>
#include <cmath>

#include "routing/neighbours.h"

namespace routing {
namespace {

// Strings: about this many customers removed per step, strings at most this long.
constexpr double kMeanRemoved = 10.0;
constexpr double kLongestString = 10.0;
// A split string keeps a run of visits in its middle; each further kept visit with this chance.
constexpr double kSplitGrowth = 0.5;
// Each feasible place is passed by with this chance (one in so many).
constexpr uint64_t kBlinkOneIn = 100;
// A recreate opens a route only when its fixed cost is below so many temperatures (else the
// step would not be accepted anyway).
constexpr double kNewRouteTemperatures = 20.0;
// The nearest customers a ruin walks through from its seed.
constexpr int kAdjacent = 80;

}  // namespace

// Prepares the sort keys once, one value per entity in the order of entities. That list is held by
// reference and addressed by position, so it must outlive this object and keep its order.
RuinRecreate::RuinRecreate(MoveEngine& engine, const std::vector<Entity>& entities, Rng& rng)
    : engine_(engine),
      solution_(engine.solution()),
      problem_(engine.solution().problem()),
      entities_(entities),
      rng_(rng),
      scan_(engine),
      entityOf_(static_cast<size_t>(engine.solution().problem().numIndices), -1),
      gone_(static_cast<size_t>(engine.solution().problem().numIndices), 0) {
  const Problem& p = problem_;
  for (size_t e = 0; e < entities.size(); ++e) {
    // Both indices of a pair lead to the same entity, so a ruin that meets either one takes out
    // both. An index that belongs to no entity keeps -1 and cannot be removed.
    entityOf_[static_cast<size_t>(entities[e].first)] = static_cast<int>(e);
    if (entities[e].second >= 0) entityOf_[static_cast<size_t>(entities[e].second)] = static_cast<int>(e);
  }
  // Demand: the first load-like dimension (a value per node, no slack); windows: the first
  // checked dimension whose customer ranges are narrower than its capacity.
  const DimensionData* load = nullptr;
  const DimensionData* window = nullptr;
  for (const DimensionData& d : p.dims)
    if (d.unary && d.slackMax == 0 && d.nonNegativeTransits) {
      load = &d;
      break;
    }
  for (int dim : p.checkedDims) {
    const DimensionData& d = p.dims[static_cast<size_t>(dim)];
    if (!d.unary && p.narrowsRanges(d)) {
      window = &d;
      break;
    }
  }
  // One start stands in for all vehicles: the distances only order the insertions, so a fleet with
  // several starts is still served correctly.
  const int depot = p.numVehicles > 0 ? p.startOf.front() : 0;
  for (const Entity& entity : entities) {
    const size_t first = static_cast<size_t>(entity.first);
    // The keys look at an entity's first index only, for a pair too. Without a load dimension
    // every demand is 0, and the demand order then keeps the shuffled one.
    demand_.push_back(load ? load->transit[static_cast<size_t>(p.nodeOf[first])] : 0);
    depotDistance_.push_back(p.arcCost(depot, entity.first));
    // Without such a dimension both window vectors stay empty, which sortRemoved reads as a sign
    // to leave the window orders out of its draw.
    if (window) {
      windowStart_.push_back(window->lo[first]);
      windowWidth_.push_back(window->hi[first] - window->lo[first]);
    }
  }
}

void RuinRecreate::buildAdjacency() {
  adjacencyBuilt_ = true;
  adjacent_ = nearestByArcs(problem_, kAdjacent);
}

// Marks the index's whole entity as gone and lists it once. The routes themselves stay untouched
// here; the caller rewrites them. When a string later reaches the partner of a pair already taken,
// the mark in gone_ stops a second entry in removed_.
void RuinRecreate::removeIndex(int index) {
  if (gone_[static_cast<size_t>(index)]) return;
  const int e = entityOf_[static_cast<size_t>(index)];
  if (e < 0) return;
  const Entity& entity = entities_[static_cast<size_t>(e)];
  gone_[static_cast<size_t>(entity.first)] = 1;
  if (entity.second >= 0) gone_[static_cast<size_t>(entity.second)] = 1;
  removed_.push_back(e);
}

// Takes length visits out of a window of the route that covers the position of around. Length must
// lie between 1 and the route's customer count. More visits can go than that, as partners outside
// the window leave with their mates.
void RuinRecreate::removeString(int route, int around, int length) {
  const Route& r = solution_.route(route);
  const int card = r.customers();
  const int pos = solution_.posOf(around);
  int kept = 0;
  if (length < card && uniform() < 0.5) {
    kept = 1;
    while (length + kept < card && uniform() < kSplitGrowth) ++kept;
  }
  const int total = length + kept;
  // Customers sit at positions 1 to card, between the route's two ends. These bounds keep the
  // window inside them and over pos: with card 10, pos 4 and total 3, lo is 2 and hi is 4, so the
  // window is 2-4, 3-5 or 4-6.
  const int lo = std::max(1, pos - total + 1), hi = std::min(pos, card - total + 1);
  const int start = lo + rng_.below(hi - lo + 1);
  // The kept run can start at any offset up to length, so it always fits in the window. With start
  // 3, length 4 and kept 2 the window is 3-8; keepFrom 5 spares 5 and 6 and removes 3, 4, 7 and 8.
  const int keepFrom = kept > 0 ? start + rng_.below(length + 1) : -1;
  for (int k = start; k < start + total; ++k) {
    if (kept > 0 && k >= keepFrom && k < keepFrom + kept) continue;
    removeIndex(r.visits[static_cast<size_t>(k)]);
  }
}

// Works in two phases: strings are first only marked in gone_ while the routes stay as they were,
// then each marked route is rewritten or spared. gone_ must be all zero on entry and is so again
// on return. removed_ may end up empty, which callers have to expect.
void RuinRecreate::ruin(double size) {
  if (!adjacencyBuilt_) buildAdjacency();
  removed_.clear();
  ruinedRoute_.assign(static_cast<size_t>(solution_.numRoutes()), 0);
  int placed = 0, used = 0;
  for (int r = 0; r < solution_.numRoutes(); ++r) {
    if (solution_.route(r).empty()) continue;
    placed += solution_.route(r).customers();
    ++used;
  }
  // Guards the division by used below, and the draw of a seed when there are no customers at all.
  if (used == 0) return;
  const double meanLength = static_cast<double>(placed) / used;
  const double longest = std::min(kLongestString, meanLength);
  // Shorter strings are made up for by more of them. At size 1, a mean route length of 10 or more
  // gives 40 / 11 - 1 = 2.6, so one to three strings; a mean length of 4 gives 40 / 5 - 1 = 7, so
  // one to seven.
  const double mostStrings = 4.0 * kMeanRemoved * size / (1.0 + longest) - 1.0;
  const int strings = 1 + static_cast<int>(uniform() * std::max(1.0, mostStrings));
  int ruined = 0;
  const std::vector<int>& customers = problem_.customers;
  int seed = -1;
  // Unplaced customers cannot seed a ruin. The tries are limited so that a solution with few
  // placed customers does not hold the loop; without a seed nothing is removed.
  for (int attempt = 0; attempt < 20 && seed < 0; ++attempt) {
    const int c = customers[static_cast<size_t>(rng_.below(static_cast<int>(customers.size())))];
    if (solution_.placed(c) && !gone_[static_cast<size_t>(c)]) seed = c;
  }
  if (seed >= 0) {
    const std::vector<int>& near = adjacent_[static_cast<size_t>(seed)];
    for (size_t k = 0; k <= near.size() && ruined < strings; ++k) {
      const int c = k == 0 ? seed : near[k - 1];
      if (!solution_.placed(c) || gone_[static_cast<size_t>(c)]) continue;
      const int r = solution_.routeOf(c);
      // One string per route: the walk moves on until it meets a route not yet hit, so the strings
      // spread over neighbouring routes.
      if (ruinedRoute_[static_cast<size_t>(r)]) continue;
      const int card = solution_.route(r).customers();
      const int most = std::max(1, std::min(card, static_cast<int>(longest)));
      removeString(r, c, 1 + rng_.below(most));
      ruinedRoute_[static_cast<size_t>(r)] = 1;
      ++ruined;
    }
  }
  // A route that its removals break (waiting beyond a slack cap, windows without the triangle
  // inequality) keeps its visits.
  bool kept = false;
  // Each route is tested with all its removals at once. If they break it, its marks are cleared
  // and it stays as it was, which leaves its entities in removed_ although they are still placed;
  // the erase below drops them.
  for (int r = 0; r < solution_.numRoutes(); ++r) {
    if (!ruinedRoute_[static_cast<size_t>(r)]) continue;
    visits_.clear();
    for (int index : solution_.route(r).visits)
      if (!gone_[static_cast<size_t>(index)]) visits_.push_back(index);
    if (engine_.checker().feasibleVisits(solution_.route(r).vehicle, visits_)) {
      solution_.setRoute(r, visits_);
      continue;
    }
    kept = true;
    for (int index : solution_.route(r).visits) gone_[static_cast<size_t>(index)] = 0;
  }
  if (kept)
    removed_.erase(std::remove_if(removed_.begin(), removed_.end(),
                                  [this](int e) { return solution_.placed(entities_[static_cast<size_t>(e)].first); }),
                   removed_.end());
  for (int e : removed_) {
    gone_[static_cast<size_t>(entities_[static_cast<size_t>(e)].first)] = 0;
    if (entities_[static_cast<size_t>(e)].second >= 0)
      gone_[static_cast<size_t>(entities_[static_cast<size_t>(e)].second)] = 0;
  }
  engine_.budget().spend(static_cast<int64_t>(removed_.size()) + used);
  engine_.resync();
}

// Each ruin clears removed_, so the lists are gathered on the side. They cannot overlap, because
// what an earlier round took out is no longer placed and is passed over by the later ones.
void RuinRecreate::ruinSeveral(int times) {
  std::vector<int> all;
  for (int k = 0; k < times; ++k) {
    ruin();
    all.insert(all.end(), removed_.begin(), removed_.end());
  }
  removed_ = std::move(all);
}

void RuinRecreate::sortRemoved() {
  // Orders by weight: random 4, demand 4, far 2, close 1, window width and start 2 each.
  const bool windows = !windowStart_.empty();
  const int total = windows ? 15 : 11;
  // The draw is used up by subtracting the weights in turn: a pick of 9 becomes 5, then 1, then -1
  // and gives the far order. Without windows the pick is at most 10, which ends at the close
  // order, so the empty window keys are never read.
  int pick = rng_.below(total);
  auto by = [this](const std::vector<int64_t>& key, bool descending) {
    std::stable_sort(removed_.begin(), removed_.end(), [&key, descending](int a, int b) {
      const int64_t x = key[static_cast<size_t>(a)], y = key[static_cast<size_t>(b)];
      return descending ? x > y : x < y;
    });
  };
  // A random order first: it breaks the ties of the sorted orders.
  rng_.shuffle(removed_.begin(), removed_.end());
  if ((pick -= 4) < 0) return;
  if ((pick -= 4) < 0) return by(demand_, true);
  if ((pick -= 2) < 0) return by(depotDistance_, true);
  if ((pick -= 1) < 0) return by(depotDistance_, false);
  if ((pick -= 2) < 0) return by(windowWidth_, false);
  by(windowStart_, false);
}

// On false the value of best is not to be used. The random draws are made anew on every call, so
// two calls on an unchanged route can give different places.
bool RuinRecreate::cheapestBlinking(const Entity& entity, int r, Placement& best) {
  if (entity.second < 0) {
    bool any = false;
    for (const Placement& at : scan_.scan(entity, r)) {
      if (rng_.next() % kBlinkOneIn == 0) continue;
      if (!any || at.delta < best.delta) best = at;
      any = true;
    }
    return any;
  }
  // A pair passes by positions rather than places, each half as often: a place takes two
  // positions, so it is still passed by about once in kBlinkOneIn, and the cheapest of the
  // others is found in one sweep.
  blocked_.resize(solution_.route(r).visits.size() - 1);
  // There is one flag per gap between neighbouring visits, and each is rewritten here, so nothing
  // carries over from the last route. Two gaps at 1 in 200 each block a place with a chance of 1 -
  // 0.995 * 0.995, about 1 %.
  for (char& position : blocked_) position = rng_.next() % (2 * kBlinkOneIn) == 0 ? 1 : 0;
  return scan_.cheapest(entity, r, best, blocked_);
}

// Inserts the entity at once at the best place found, or returns false and changes nothing. Among
// equal costs the first route scanned wins.
bool RuinRecreate::insertEntity(int e, bool allowNewRoutes) {
  const Entity& entity = entities_[static_cast<size_t>(e)];
  const bool whole = !problem_.differences.empty();
  candidates_.clear();
  Candidate best{0, -1, {}};
  for (int r = 0; r < solution_.numRoutes(); ++r) {
    const Route& route = solution_.route(r);
    // Of the empty routes only the one the engine names for a vehicle class is tried, so
    // interchangeable empty vehicles are not scanned one after another.
    if (route.empty() &&
        (!allowNewRoutes || engine_.emptyRoute(problem_.vehicleClass[static_cast<size_t>(route.vehicle)]) != r))
      continue;
    if (!whole) {
      Placement at{};
      if (cheapestBlinking(entity, r, at) && (best.route < 0 || at.delta < best.delta)) best = {at.delta, r, at};
      continue;
    }
    for (const Placement& at : scan_.scan(entity, r)) {
      if (rng_.next() % kBlinkOneIn == 0) continue;
      candidates_.push_back({at.delta, r, at});
    }
  }
  if (whole) {
    // With constraints between indices, a place that suits its own route can still be refused. All
    // places are therefore gathered and checked from the cheapest up, and the first that passes is
    // taken.
    std::stable_sort(candidates_.begin(), candidates_.end(),
                     [](const Candidate& x, const Candidate& y) { return x.delta < y.delta; });
    for (const Candidate& c : candidates_) {
      const NewRoute next = placed(c.route, static_cast<int>(solution_.route(c.route).visits.size()), entity, c.at);
      if (engine_.feasible(&next, 1)) {
        engine_.apply(&next, 1);
        return true;
      }
    }
    return false;
  }
  if (best.route < 0) return false;
  const NewRoute next =
      placed(best.route, static_cast<int>(solution_.route(best.route).visits.size()), entity, best.at);
  engine_.apply(&next, 1);
  return true;
}

bool RuinRecreate::usable(int r, bool allowNewRoutes) const {
  const Route& route = solution_.route(r);
  return !route.empty() ||
         (allowNewRoutes && engine_.emptyRoute(problem_.vehicleClass[static_cast<size_t>(route.vehicle)]) == r);
}

// Each round inserts one entity, chosen by comparing the best places of all those left. When it
// returns false, the entities inserted so far stay in their routes and the caller has to roll
// back.
bool RuinRecreate::recreateByRegret(bool allowNewRoutes) {
  const size_t routes = static_cast<size_t>(solution_.numRoutes());
  const size_t count = removed_.size();
  // One row per removed entity, one column per route. An insertion changes one route's version, so
  // the next round rescans that column only; the other places, with the outcome of their random
  // skips, are reused.
  cache_.assign(count * routes, Cached{});
  std::vector<char>& done = regretDone_;
  done.assign(count, 0);
  for (size_t left = count; left > 0; --left) {
    size_t pick = count;
    Wide pickRegret = 0, pickDelta = 0;
    bool pickAlone = false;  // the pick has a place on one route only
    for (size_t j = 0; j < count; ++j) {
      if (done[j]) continue;
      const Entity& entity = entities_[static_cast<size_t>(removed_[j])];
      bool any = false, second = false;
      Wide first = 0, next = 0;
      for (size_t r = 0; r < routes; ++r) {
        Cached& c = cache_[j * routes + r];
        if (!usable(static_cast<int>(r), allowNewRoutes)) continue;
        if (c.version != solution_.version(static_cast<int>(r))) {
          c.version = solution_.version(static_cast<int>(r));
          c.any = cheapestBlinking(entity, static_cast<int>(r), c.at);
        }
        if (!c.any) continue;
        // Keeps the two lowest costs in one pass. Costs 7, 3, 5 give first 7, then first 3 with
        // next 7, then next 5: a regret of 2.
        if (!any || c.at.delta < first) {
          next = first;
          second = any;
          first = c.at.delta;
          any = true;
        } else if (!second || c.at.delta < next) {
          next = c.at.delta;
          second = true;
        }
      }
      if (!any) {
        // Fits nowhere: the rest stay unplaced.
        for (size_t k = 0; k < count; ++k)
          if (!done[k]) aside_.push_back(removed_[k]);
        return false;
      }
      const bool alone = !second;
      const Wide regret = alone ? 0 : next - first;
      // An entity with one route left goes before any with a choice. Within the same kind the
      // larger regret wins, then the lower cost, then the earlier place in the order sortRemoved
      // left.
      const bool better = pick == count || (alone && !pickAlone) ||
                          (alone == pickAlone && (regret > pickRegret || (regret == pickRegret && first < pickDelta)));
      if (better) {
        pick = j;
        pickRegret = regret;
        pickDelta = first;
        pickAlone = alone;
      }
    }
    // The pick's best route.
    size_t bestRoute = routes;
    for (size_t r = 0; r < routes; ++r) {
      const Cached& c = cache_[pick * routes + r];
      if (!usable(static_cast<int>(r), allowNewRoutes) || !c.any || c.version != solution_.version(static_cast<int>(r)))
        continue;
      if (bestRoute == routes || c.at.delta < cache_[pick * routes + bestRoute].at.delta) bestRoute = r;
    }
    const Entity& entity = entities_[static_cast<size_t>(removed_[pick])];
    const int r = static_cast<int>(bestRoute);
    const NewRoute next =
        placed(r, static_cast<int>(solution_.route(r).visits.size()), entity, cache_[pick * routes + bestRoute].at);
    engine_.apply(&next, 1);
    done[pick] = 1;
  }
  return true;
}

bool RuinRecreate::recreate(bool allowNewRoutes, bool byRegret) {
  sortRemoved();
  // Constraints between indices need a check per candidate place: those models take the blink order.
  if (byRegret && problem_.differences.empty()) {
    aside_.clear();
    return recreateByRegret(allowNewRoutes);
  }
  for (int e : removed_)
    if (!insertEntity(e, allowNewRoutes)) return false;
  return true;
}

void RuinRecreate::recreateAll(bool allowNewRoutes) {
  sortRemoved();
  aside_.clear();
  for (int e : removed_)
    if (!insertEntity(e, allowNewRoutes)) aside_.push_back(e);
}

// Rewrites only the routes whose version moved since the snapshot. The version is read again after
// the write, or the next call would take the restored route for a changed one.
void RuinRecreate::restoreCurrent() {
  for (int r = 0; r < solution_.numRoutes(); ++r) {
    if (solution_.version(r) == versions_[static_cast<size_t>(r)]) continue;
    solution_.setRoute(r, current_[static_cast<size_t>(r)]);
    versions_[static_cast<size_t>(r)] = solution_.version(r);
  }
  engine_.resync();
}

// Works on the live solution and keeps a full copy to go back to when the budget runs out. Routes
// that a later ruin empties stay closed as well, since no insertion here may open one.
bool RuinRecreate::removeRoute(double shareEnd) {
  Budget& budget = engine_.budget();
  std::vector<std::pair<int, int>> sizes;
  // A vehicle that must be used keeps its route.
  for (int r = 0; r < solution_.numRoutes(); ++r)
    if (!solution_.route(r).empty() && !problem_.mustUseVehicle(solution_.route(r).vehicle))
      sizes.emplace_back(solution_.route(r).customers(), r);
  if (sizes.size() <= 1) return false;
  std::sort(sizes.begin(), sizes.end());
  // Successive calls rotate through the three smallest candidates, so a route that could not be
  // removed does not block the next attempt.
  const int pick = sizes[static_cast<size_t>(minimiseAttempt_++) % std::min<size_t>(sizes.size(), 3)].second;
  const std::vector<std::vector<int>> saved = solution_.snapshot();
  removed_.clear();
  for (int k = 1; k <= solution_.route(pick).customers(); ++k)
    removeIndex(solution_.route(pick).visits[static_cast<size_t>(k)]);
  for (int e : removed_) {
    gone_[static_cast<size_t>(entities_[static_cast<size_t>(e)].first)] = 0;
    if (entities_[static_cast<size_t>(e)].second >= 0)
      gone_[static_cast<size_t>(entities_[static_cast<size_t>(e)].second)] = 0;
  }
  // The route keeps just its start and end. This is done after the marks are cleared, since the
  // loop above still reads its visits.
  solution_.setRoute(pick, {solution_.route(pick).visits.front(), solution_.route(pick).visits.back()});
  engine_.resync();
  recreateAll(false);
  absences_.assign(entities_.size(), 0);
  for (int e : aside_) ++absences_[static_cast<size_t>(e)];
  solution_.snapshotInto(current_, versions_);
  currentAside_ = aside_;
  auto weight = [this](const std::vector<int>& entities) {
    int64_t total = 0;
    for (int e : entities) total += absences_[static_cast<size_t>(e)];
    return total;
  };
  while (!currentAside_.empty()) {
    if (budget.exhausted() || budget.beyond(shareEnd)) {
      solution_.restore(saved);
      engine_.resync();
      return false;
    }
    ruin();
    budget.spend();
    removed_.insert(removed_.end(), currentAside_.begin(), currentAside_.end());
    recreateAll(false);
    // Both sets are weighed before this step's absences are counted. One entity left out 5 times
    // weighs more than two left out once each, so even a larger set can be kept. Counts also rise
    // after rejected steps, so a set that stays stuck grows heavier until another replaces it.
    const bool better = aside_.size() < currentAside_.size() || weight(aside_) < weight(currentAside_);
    for (int e : aside_) ++absences_[static_cast<size_t>(e)];
    if (better) {
      solution_.snapshotInto(current_, versions_);
      currentAside_ = aside_;
    } else {
      restoreCurrent();
    }
  }
  return true;
}

// Averages over all arcs of the used routes, those from and to the route ends included. With no
// used route it is 0, so the temperature is 0 too and only a lower cost is accepted.
double RuinRecreate::meanArcCost() const {
  Wide total = 0;
  int arcs = 0;
  for (int r = 0; r < solution_.numRoutes(); ++r) {
    const Route& route = solution_.route(r);
    if (route.empty()) continue;
    for (size_t k = 1; k < route.visits.size(); ++k) total += problem_.arcCost(route.visits[k - 1], route.visits[k]);
    arcs += static_cast<int>(route.visits.size()) - 1;
  }
  return arcs > 0 ? static_cast<double>(total) / arcs : 0.0;
}

// Both hot and cold must be above 0, as the cooling takes a power of their ratio. onAccepted has
// to leave the routes as they are, because the snapshot and the current cost are taken before it
// runs.
void RuinRecreate::anneal(double shareStart, double shareEnd, double hot, double cold,
                          const std::function<void()>& onAccepted, RuinStyle style) {
  Budget& budget = engine_.budget();
  solution_.snapshotInto(current_, versions_);
  Wide currentCost = engine_.trueCost();
  const double mean = meanArcCost();
  const double span = std::max(1e-9, shareEnd - shareStart);
  while (!budget.exhausted() && !budget.beyond(shareEnd)) {
    const double progress = std::clamp((budget.fraction() - shareStart) / span, 0.0, 1.0);
    // Falls by equal factors over equal shares: from hot 1 to cold 0.01, the halfway temperature
    // is 0.1 of the mean arc cost.
    const double temperature = mean * hot * std::pow(cold / hot, progress);
    ruin(style.size);
    // Spent before the check below, so that a ruin that removes nothing still uses budget and the
    // loop can end.
    budget.spend();
    if (removed_.empty()) continue;
    // A new route is opened only when its fixed cost could be accepted at all.
    if (recreate(static_cast<double>(problem_.fixedCost) < kNewRouteTemperatures * temperature, style.regret)) {
      // Accepted when below the current cost plus -T ln U, U uniform in (0, 1].
      const Wide cost = engine_.trueCost();
      // uniform() can return 0, whose logarithm is infinite, hence the floor. At temperature 100 a
      // draw of 0.5 accepts a rise in cost of up to about 69.
      const double allowance = -temperature * std::log(std::max(uniform(), 1e-300));
      if (static_cast<double>(cost) < static_cast<double>(currentCost) + allowance) {
        solution_.snapshotInto(current_, versions_);
        currentCost = cost;
        onAccepted();
        continue;
      }
    }
    // Reached both when an entity found no place and when the cost was refused.
    restoreCurrent();
  }
}

}  // namespace routing
