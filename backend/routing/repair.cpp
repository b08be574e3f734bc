#include "routing/repair.h"

#include <algorithm>

#include "routing/construction.h"

namespace routing {
namespace {

// Without pairs: at most so many entities ejected from one route for one insertion, found
// in at most so many search steps per route.
constexpr int kMaxEjected = 3;
constexpr int64_t kEjectionSteps = 4000;
// Without pairs, a route elimination that succeeds is repeated from the same solution, each
// time emptying the next of the smallest routes, at most this many times in all, with at most
// twice the ejection steps that the first one took; the cheapest result is kept. Where the
// elimination lands decides much of the distance that the search reaches afterwards.
constexpr int kLandings = 3;

}  // namespace

Repair::Repair(MoveEngine& engine, const std::vector<Entity>& entities, Rng& rng)
    : engine_(engine),
      solution_(engine.solution()),
      problem_(engine.solution().problem()),
      entities_(entities),
      rng_(rng),
      inserter_(engine),
      entityOf_(static_cast<size_t>(engine.solution().problem().numIndices), -1),
      weight_(entities.size(), 1),
      segments_(engine.solution().problem()),
      ejection_(engine.solution().problem(), engine.solution().costs(), entities, entityOf_) {
  for (size_t e = 0; e < entities.size(); ++e) {
    paired_ = paired_ || entities[e].second >= 0;
    entityOf_[static_cast<size_t>(entities[e].first)] = static_cast<int>(e);
    if (entities[e].second >= 0) entityOf_[static_cast<size_t>(entities[e].second)] = static_cast<int>(e);
  }
}

Wide Repair::visitsCost(const std::vector<int>& visits) const {
  Wide total = 0;
  for (size_t k = 1; k < visits.size(); ++k) total += solution_.costs().arc(visits[k - 1], visits[k]);
  return total;
}

bool Repair::insertCheapest(int e, bool allowNewRoutes) {
  Insertion best;
  for (int r = 0; r < solution_.numRoutes(); ++r) {
    if (solution_.route(r).empty()) continue;
    Insertion insertion = inserter_.best(entities_[static_cast<size_t>(e)], r);
    if (insertion.found && (!best.found || insertion.delta < best.delta)) best = insertion;
  }
  if (allowNewRoutes)
    for (int r : emptyRoutesByClass(solution_)) {
      if (r < 0) continue;
      Insertion insertion = inserter_.best(entities_[static_cast<size_t>(e)], r);
      if (insertion.found && (!best.found || insertion.delta < best.delta)) best = insertion;
    }
  if (!best.found) return false;
  engine_.apply(&best.route, 1);
  return true;
}

bool Repair::insertInto(int e, int vehicle, const std::vector<int>& visits, std::vector<int>& result, Wide& delta) {
  const Entity& entity = entities_[static_cast<size_t>(e)];
  const CostModel& c = solution_.costs();
  const int m = static_cast<int>(visits.size());
  segments_.build(vehicle, visits);
  // Candidates that the dimensions allow, as (cost change, code): code = (i * m + k) * 2 +
  // order, inserting the first of the order after position i and the second after k.
  positions_.clear();
  int64_t work = 0;
  const bool whole = !problem_.differences.empty();
  if (entity.second >= 0 && !whole) {
    // The dimensions decide: the first of the cheapest, found in one sweep per order.
    Placement best{};
    const bool found = cheapestPair(segments_, c, entity, {}, work, best);
    engine_.budget().spend(work);
    if (!found) return false;
    positions_.emplace_back(best.delta, (best.i * m + best.k) * 2 + (best.swapped ? 1 : 0));
  } else if (entity.second < 0) {
    for (int i = 0; i <= m - 2; ++i) {
      ++work;
      if (!segments_.singleFeasible(i, entity.first)) continue;
      const int a = visits[static_cast<size_t>(i)], b = visits[static_cast<size_t>(i + 1)];
      positions_.emplace_back(c.arc(a, entity.first) + c.arc(entity.first, b) - c.arc(a, b), (i * m + i) * 2);
    }
  } else {
    work = static_cast<int64_t>(m - 1) * m / 2;
    for (int order = 0; order < (entity.ordered ? 1 : 2); ++order) {
      const int x = order == 0 ? entity.first : entity.second;
      const int y = order == 0 ? entity.second : entity.first;
      for (int i = 0; i <= m - 2; ++i)
        segments_.pairScan(i, x, y, [&](int k) {
          const int a = visits[static_cast<size_t>(i)], b = visits[static_cast<size_t>(i + 1)];
          const int d = visits[static_cast<size_t>(k)], f = visits[static_cast<size_t>(k + 1)];
          Wide change;
          if (i == k)
            change = c.arc(a, x) + c.arc(x, y) + c.arc(y, b) - c.arc(a, b);
          else
            change = c.arc(a, x) + c.arc(x, b) - c.arc(a, b) + c.arc(d, y) + c.arc(y, f) - c.arc(d, f);
          positions_.emplace_back(change, (i * m + k) * 2 + order);
        });
    }
  }
  if (entity.second < 0 || whole) engine_.budget().spend(work);
  if (positions_.empty()) return false;
  // Without cumul constraints between indices the dimensions decide: the cheapest wins
  // (ties by position). Otherwise the candidates are tried cheapest first on the whole route.
  if (whole)
    std::stable_sort(positions_.begin(), positions_.end(),
                     [](const auto& p, const auto& q) { return p.first < q.first; });
  else
    std::rotate(positions_.begin(),
                std::min_element(positions_.begin(), positions_.end(),
                                 [](const auto& p, const auto& q) { return p.first < q.first; }),
                positions_.end());
  RouteChecker& checker = engine_.checker();
  for (const auto& [change, code] : positions_) {
    const int order = code % 2, i = code / 2 / m, k = code / 2 % m;
    const int x = order == 0 ? entity.first : entity.second;
    const int y = order == 0 ? entity.second : entity.first;
    trial_.clear();
    for (int j = 0; j < m; ++j) {
      trial_.push_back(visits[static_cast<size_t>(j)]);
      if (j == i) trial_.push_back(x);
      if (y >= 0 && j == k) trial_.push_back(y);
    }
    if (!whole || checker.feasibleVisits(vehicle, trial_)) {
      result = trial_;
      delta = change;
      return true;
    }
    if (engine_.budget().exhausted()) return false;
  }
  return false;
}

bool Repair::ejectAndInsert(int e, bool several) {
  if (!several) return ejectOneAndInsert(e);
  Ejection best;
  int bestRoute = -1;
  const bool whole = !problem_.differences.empty();
  for (int r = 0; r < solution_.numRoutes(); ++r) {
    const Route& route = solution_.route(r);
    if (route.empty()) continue;
    std::function<bool(const std::vector<int>&)> accept;
    if (whole)
      accept = [this, &route](const std::vector<int>& visits) {
        return engine_.checker().feasibleVisits(route.vehicle, visits);
      };
    const bool found = best.found;
    const int64_t weight = best.weight;
    const Wide delta = best.delta;
    engine_.budget().spend(ejection_.search(route, e, weight_, kMaxEjected, kEjectionSteps, accept, best));
    if (best.found && (!found || best.weight != weight || best.delta != delta)) bestRoute = r;
    if (engine_.budget().exhausted()) return false;
  }
  if (!best.found) return false;
  solution_.setRoute(bestRoute, best.visits);
  engine_.resync();
  for (int ejected : best.ejected) pool_.push_back(ejected);
  return true;
}

bool Repair::ejectOneAndInsert(int e) {
  int64_t bestWeight = -1;
  Wide bestDelta = 0;
  int bestRoute = -1, bestEjected = -1;
  for (int r = 0; r < solution_.numRoutes(); ++r) {
    const Route& route = solution_.route(r);
    if (route.empty()) continue;
    const Wide before = route.fwd.back();
    for (size_t k = 1; k + 1 < route.visits.size(); ++k) {
      const int w = route.visits[k];
      const int ew = entityOf_[static_cast<size_t>(w)];
      if (ew < 0 || entities_[static_cast<size_t>(ew)].first != w) continue;  // each entity once
      const int64_t weight = weight_[static_cast<size_t>(ew)];
      if (bestWeight >= 0 && weight > bestWeight) continue;
      const int partner = entities_[static_cast<size_t>(ew)].second;
      reduced_.clear();
      for (int index : route.visits)
        if (index != w && index != partner) reduced_.push_back(index);
      Wide delta = 0;
      if (!insertInto(e, route.vehicle, reduced_, trial_, delta)) continue;
      delta += visitsCost(reduced_) - before;
      if (bestWeight < 0 || weight < bestWeight || (weight == bestWeight && delta < bestDelta)) {
        bestWeight = weight;
        bestDelta = delta;
        bestRoute = r;
        bestEjected = ew;
        bestVisits_ = trial_;
      }
      if (engine_.budget().exhausted()) return false;
    }
  }
  if (bestRoute < 0) return false;
  solution_.setRoute(bestRoute, bestVisits_);
  engine_.resync();
  pool_.push_back(bestEjected);
  return true;
}

void Repair::perturb() {
  const std::vector<int>& customers = problem_.customers;
  if (customers.empty()) return;
  for (int attempt = 0, moved = 0; attempt < 30 && moved < 5; ++attempt) {
    const int u = customers[static_cast<size_t>(rng_.below(static_cast<int>(customers.size())))];
    const int v = customers[static_cast<size_t>(rng_.below(static_cast<int>(customers.size())))];
    if (u == v || !solution_.placed(u) || !solution_.placed(v)) continue;
    if (problem_.partner[static_cast<size_t>(u)] >= 0) continue;
    const int A = solution_.routeOf(u), B = solution_.routeOf(v);
    if (A == B) continue;
    const int i = solution_.posOf(u), j = solution_.posOf(v);
    const int mA = static_cast<int>(solution_.route(A).visits.size());
    const int mB = static_cast<int>(solution_.route(B).visits.size());
    NewRoute next[2];
    next[0].route = A;
    next[0].part(A, 0, i - 1);
    next[0].part(A, i + 1, mA - 1);
    next[1].route = B;
    next[1].part(B, 0, j);
    next[1].single(u);
    next[1].part(B, j + 1, mB - 1);
    engine_.budget().spend();
    if (mA <= 3) continue;  // never empty a route here
    if (!engine_.feasible(next, 2)) continue;
    engine_.apply(next, 2);
    ++moved;
  }
}

Repair::Standing Repair::standing() const {
  return {solution_.unplacedCount(), solution_.idleMustUse(), engine_.trueCost()};
}

bool Repair::run(bool allowNewRoutes, int64_t maxSteps, double shareEnd) {
  pool_.clear();
  for (size_t e = 0; e < entities_.size(); ++e)
    if (!solution_.placed(entities_[e].first)) pool_.push_back(static_cast<int>(e));
  std::reverse(pool_.begin(), pool_.end());
  // Ejections may leave more entities out than they started with: the state that lacks least
  // (then the cheapest) is kept, and it is what a run that does not place everything ends with.
  Standing best = standing();
  bestVersions_.clear();
  solution_.snapshotInto(best_, bestVersions_);
  auto giveUp = [&] {
    if (best < standing()) {
      solution_.restore(best_);
      engine_.resync();
    }
    return false;
  };
  // With pairs, route elimination ejects one entity per insertion (measured better: the ruin
  // and recreate that such models take turns with removes routes there). A start that is being
  // placed ejects several all the same: where the loads fill the fleet all but exactly, a
  // customer gets into a small vehicle only when several others leave it together.
  const bool several = !paired_ || allowNewRoutes;
  int64_t steps = 0;
  while (!pool_.empty()) {
    if (engine_.budget().exhausted() || steps >= maxSteps) return giveUp();
    if (shareEnd < 1.0 && engine_.budget().beyond(shareEnd)) return giveUp();
    const int e = pool_.back();
    pool_.pop_back();
    if (!insertCheapest(e, allowNewRoutes)) {
      ++weight_[static_cast<size_t>(e)];
      if (!ejectAndInsert(e, several)) pool_.insert(pool_.begin(), e);
      perturb();
      ++steps;
    }
    const Standing now = standing();
    if (now < best) {
      best = now;
      solution_.snapshotInto(best_, bestVersions_);
    }
  }
  lastSteps_ = steps;
  return true;
}

bool Repair::reinsert(int64_t maxSteps, double shareEnd) {
  std::fill(weight_.begin(), weight_.end(), 1);
  return run(false, maxSteps, shareEnd);
}

bool Repair::eliminateRoute(int attempt, int64_t maxSteps, double shareEnd) {
  std::vector<std::pair<int, int>> sizes;
  // A vehicle that must be used keeps its route.
  for (int r = 0; r < solution_.numRoutes(); ++r)
    if (!solution_.route(r).empty() && !problem_.mustUseVehicle(solution_.route(r).vehicle))
      sizes.emplace_back(solution_.route(r).customers(), r);
  if (sizes.size() <= 1) return false;
  std::sort(sizes.begin(), sizes.end());
  const size_t choices = std::min<size_t>(sizes.size(), 3);
  const auto saved = solution_.snapshot();
  std::vector<std::vector<int>> chosen;
  Wide chosenCost = engine_.trueCost();
  int64_t firstSteps = 0;
  bool chosenIsCurrent = false;
  const int landings = paired_ ? 1 : kLandings;
  for (int t = 0; t < landings; ++t) {
    if (t > 0) {
      if (engine_.budget().exhausted() || engine_.budget().beyond(shareEnd)) break;
      solution_.restore(saved);
      engine_.resync();
    }
    const int pick = sizes[static_cast<size_t>(attempt + t) % choices].second;
    const Route& route = solution_.route(pick);
    solution_.setRoute(pick, {route.visits.front(), route.visits.back()});
    engine_.resync();
    std::fill(weight_.begin(), weight_.end(), 1);
    const bool placed = run(false, t == 0 ? maxSteps : std::min(maxSteps, 2 * firstSteps + 50), shareEnd);
    if (t == 0) firstSteps = lastSteps_;
    if (placed && onLanding_) onLanding_();
    chosenIsCurrent = placed && engine_.trueCost() < chosenCost;
    if (chosenIsCurrent) {
      chosen = solution_.snapshot();
      chosenCost = engine_.trueCost();
    } else if (t == 0) {
      break;
    }
  }
  if (!chosenIsCurrent) {
    solution_.restore(chosen.empty() ? saved : chosen);
    engine_.resync();
  }
  return !chosen.empty();
}

}  // namespace routing
