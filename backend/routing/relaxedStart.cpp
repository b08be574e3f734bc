#include "routing/relaxedStart.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "routing/construction.h"
#include "routing/costModel.h"
#include "routing/firstSolution.h"
#include "routing/guidedSearch.h"
#include "routing/localSearch.h"
#include "routing/moves.h"
#include "routing/neighbours.h"
#include "routing/repair.h"
#include "routing/routeChecker.h"
#include "routing/ruinRecreate.h"
#include "routing/solution.h"

namespace routing {
namespace {

// The most a limit is relaxed by: far beyond any schedule's times, far inside int64.
constexpr int64_t kMostExcess = int64_t{1} << 42;
// The descent evaluates whole routes for every move it tries: beyond so many customers it would
// not get far within its share of the budget.
constexpr int kMostRelaxedCustomers = 300;
// The neighbours per customer of the search on the relaxed model (the search's default).
constexpr int kNeighbours = 30;
// Entities moved at random by one kick of the descent, at most.
constexpr int kKickedEntities = 4;

// A slack cap the relaxation loosens: below the dimension's largest capacity, on a
// dimension that is no load (a load's check assumes no slack) and whose checks with slack
// hold (transits that are not negative, or slack already).
bool slackRelaxed(const Problem& p, int dim) {
  const DimensionData& d = p.dims[static_cast<size_t>(dim)];
  if (RouteChecker::isLoad(p, dim)) return false;
  if (d.slackMax == 0 && !d.nonNegativeTransits) return false;
  return d.slackMax < *std::max_element(d.capacity.begin(), d.capacity.end());
}

// The limits of a problem, and the setting of their relaxed values in a copy of it.
class Limits {
 public:
  Limits(const Problem& p, Problem& relaxed) : relaxed_(relaxed) {
    for (int dim : p.checkedDims) {
      const DimensionData& d = p.dims[static_cast<size_t>(dim)];
      if (std::any_of(d.span.begin(), d.span.end(), [](int64_t s) { return s != kInt64Max; }))
        spans_.emplace_back(dim, d.span);
      if (slackRelaxed(p, dim)) slacks_.emplace_back(dim, d.slackMax);
    }
    for (const auto& [dim, slack] : slacks_)
      if (std::none_of(spans_.begin(), spans_.end(), [dim = dim](const auto& spans) { return spans.first == dim; }))
        unspanned_.push_back(dim);
    for (const Problem::Difference& c : p.differences) differences_.push_back(c.limit);
  }

  // Vehicle's limits (and those of every vehicle for vehicle -1) relaxed by t.
  void relax(int vehicle, int64_t t) {
    for (const auto& [dim, spans] : spans_) {
      std::vector<int64_t>& relaxed = relaxed_.dims[static_cast<size_t>(dim)].span;
      for (size_t v = 0; v < spans.size(); ++v)
        if (vehicle < 0 || static_cast<int>(v) == vehicle)
          relaxed[v] = spans[v] == kInt64Max ? kInt64Max : capAdd(spans[v], t);
    }
    for (const auto& [dim, slack] : slacks_) relaxed_.dims[static_cast<size_t>(dim)].slackMax = capAdd(slack, t);
    for (size_t k = 0; k < differences_.size(); ++k) relaxed_.differences[k].limit = capAdd(differences_[k], t);
    for (int dim : unspanned_) {
      std::vector<int64_t>& relaxed = relaxed_.dims[static_cast<size_t>(dim)].span;
      if (vehicle < 0)
        std::fill(relaxed.begin(), relaxed.end(), kInt64Max);
      else
        relaxed[static_cast<size_t>(vehicle)] = kInt64Max;
    }
  }

  // Whether some slack cap is relaxed: a route's waits then count beside its excess.
  bool capsWaits() const { return !slacks_.empty(); }

  // Vehicle's limits relaxed by t and, on every dimension whose slack cap is relaxed, the
  // route of these visits waiting at most `waits` in all (no longer than its transits and them).
  void relaxWaits(int vehicle, const std::vector<int>& visits, int64_t t, int64_t waits) {
    relax(vehicle, t);
    for (const auto& [dim, slack] : slacks_) {
      DimensionData& d = relaxed_.dims[static_cast<size_t>(dim)];
      int64_t transits = 0;
      for (size_t k = 1; k < visits.size(); ++k)
        transits = capAdd(transits, relaxed_.transit(dim, visits[k - 1], visits[k]));
      int64_t& span = d.span[static_cast<size_t>(vehicle)];
      span = std::min(span, capAdd(transits, waits));
    }
  }

 private:
  Problem& relaxed_;
  std::vector<std::pair<int, std::vector<int64_t>>> spans_;  // per dimension with a span: the spans per vehicle
  std::vector<std::pair<int, int64_t>> slacks_;              // per dimension with a slack cap: the cap
  std::vector<int64_t> differences_;
  std::vector<int> unspanned_;  // the dimensions with a relaxed slack cap and no span
};

// Loads beyond what a vehicle holds, weighed against the relaxation of the other limits: in a
// copy of the problem the loads hold everything, and a route's weighed overload is part of its
// excess. Where the vehicles hold little beyond what the customers need, a descent that keeps
// every load can seldom move a customer at all.
class Overload {
 public:
  // Loosens the loads of `loose` (a copy of p); none where p has no load.
  Overload(const Problem& p, Problem& loose) : p_(p) {
    int64_t demand = 0, demands = 0;
    for (int dim : p.checkedDims) {
      if (!RouteChecker::isLoad(p, dim)) continue;
      dims_.push_back(dim);
      const DimensionData& d = p.dims[static_cast<size_t>(dim)];
      int64_t total = 0;
      for (int c : p.customers) total = capAdd(total, d.transit[static_cast<size_t>(p.nodeOf[static_cast<size_t>(c)])]);
      demand = capAdd(demand, total);
      demands += static_cast<int64_t>(p.customers.size());
      DimensionData& l = loose.dims[static_cast<size_t>(dim)];
      for (int64_t& c : l.capacity) c = capAdd(c, total);
      for (int i = 0; i < p.numIndices; ++i)
        if (p.vehicleOf[static_cast<size_t>(i)] < 0 ||
            p.endOf[static_cast<size_t>(p.vehicleOf[static_cast<size_t>(i)])] == i)
          l.hi[static_cast<size_t>(i)] = capAdd(l.hi[static_cast<size_t>(i)], total);
    }
    // A unit of load weighs what a mean transit between customers on the first dimension whose
    // limits are relaxed does per unit of a mean demand: a customer moved to a full vehicle
    // costs about what one more visit would.
    int timed = -1;
    for (int dim : p.checkedDims) {
      const DimensionData& d = p.dims[static_cast<size_t>(dim)];
      if (slackRelaxed(p, dim) || std::any_of(d.span.begin(), d.span.end(), [](int64_t s) { return s != kInt64Max; })) {
        timed = dim;
        break;
      }
    }
    if (timed < 0 && !p.differences.empty()) timed = p.differences.front().dim;
    if (dims_.empty() || demand <= 0 || timed < 0) {
      dims_.clear();
      return;
    }
    Wide transits = 0;
    for (int a : p.customers)
      for (int b : p.customers) transits += std::max<int64_t>(0, p.transit(timed, a, b));
    const Wide pairs = static_cast<Wide>(p.customers.size()) * static_cast<Wide>(p.customers.size());
    const double perVisit = static_cast<double>(transits) / static_cast<double>(pairs);
    weight_ = std::max<int64_t>(
        1, static_cast<int64_t>(perVisit * static_cast<double>(demands) / static_cast<double>(demand)));
  }

  bool any() const { return !dims_.empty(); }

  // The weighed load of the visits beyond what the vehicle holds.
  int64_t of(int vehicle, const std::vector<int>& visits) const {
    int64_t over = 0;
    const size_t v = static_cast<size_t>(vehicle);
    const size_t start = static_cast<size_t>(p_.startOf[v]), end = static_cast<size_t>(p_.endOf[v]);
    for (int dim : dims_) {
      const DimensionData& d = p_.dims[static_cast<size_t>(dim)];
      int64_t load = d.lo[start];
      for (size_t k = 0; k + 1 < visits.size(); ++k)
        load = capAdd(load, d.transit[static_cast<size_t>(p_.nodeOf[static_cast<size_t>(visits[k])])]);
      over = capAdd(over, std::max<int64_t>(0, capSub(load, std::min(d.capacity[v], d.hi[end]))));
    }
    const Wide weighed = static_cast<Wide>(over) * static_cast<Wide>(weight_);
    return weighed > static_cast<Wide>(kMostExcess) ? kMostExcess : static_cast<int64_t>(weighed);
  }

 private:
  const Problem& p_;
  std::vector<int> dims_;
  int64_t weight_ = 1;
};

// The least relaxation under which a route is feasible.
class Excess {
 public:
  Excess(Limits& limits, RouteChecker& checker, Budget& budget, const Overload* overload = nullptr)
      : limits_(limits), checker_(checker), budget_(budget), overload_(overload) {}

  // The excess of the route when it is at most bound, else bound + 1.
  int64_t of(int vehicle, const std::vector<int>& visits, int64_t bound) {
    const int64_t loaded = overload_ ? overload_->of(vehicle, visits) : 0;
    if (loaded > bound) return bound + 1;
    return loaded + timed(vehicle, visits, bound - loaded);
  }

  bool capsWaits() const { return limits_.capsWaits(); }

  // The least total wait of the route under the relaxation t at which it is feasible (its excess
  // less its weighed overload) when it is at most bound, else bound + 1; 0 where no slack cap is
  // relaxed. Most routes wait little: the search doubles its step from 0 before it bisects.
  int64_t waitsOf(int vehicle, const std::vector<int>& visits, int64_t excess, int64_t bound) {
    const int64_t t = excess - (overload_ ? overload_->of(vehicle, visits) : 0);
    if (!limits_.capsWaits() || waitsAt(vehicle, visits, t, 0)) return 0;
    int64_t lo = 0, hi = 1;  // infeasible at lo
    while (hi < bound && !waitsAt(vehicle, visits, t, hi)) {
      lo = hi;
      hi = hi > bound / 2 ? bound : 2 * hi + 1;
    }
    if (hi >= bound) {
      if (!waitsAt(vehicle, visits, t, bound)) return bound + 1;
      hi = bound;
    }
    while (hi - lo > 1) {
      const int64_t mid = lo + (hi - lo) / 2;
      (waitsAt(vehicle, visits, t, mid) ? hi : lo) = mid;
    }
    return hi;
  }

 private:
  int64_t timed(int vehicle, const std::vector<int>& visits, int64_t bound) {
    // Most routes tried break the bound: that check comes first.
    if (!feasibleAt(vehicle, visits, bound)) return bound + 1;
    if (bound == 0 || feasibleAt(vehicle, visits, 0)) return 0;
    int64_t lo = 0, hi = bound;  // infeasible at lo, feasible at hi
    while (hi - lo > 1) {
      const int64_t mid = lo + (hi - lo) / 2;
      (feasibleAt(vehicle, visits, mid) ? hi : lo) = mid;
    }
    return hi;
  }

  bool waitsAt(int vehicle, const std::vector<int>& visits, int64_t t, int64_t waits) {
    limits_.relaxWaits(vehicle, visits, t, waits);
    budget_.spend(1 + static_cast<int64_t>(visits.size()) / 4);
    return checker_.feasibleVisits(vehicle, visits);
  }

  bool feasibleAt(int vehicle, const std::vector<int>& visits, int64_t t) {
    limits_.relax(vehicle, t);
    // A check concatenates every visit; a move the search evaluates, a few pieces.
    budget_.spend(1 + static_cast<int64_t>(visits.size()) / 4);
    return checker_.feasibleVisits(vehicle, visits);
  }

  Limits& limits_;
  RouteChecker& checker_;
  Budget& budget_;
  const Overload* overload_;
};

// The descent on (total excess, total waits, cost) over routes given by their visits, one per
// vehicle. Where a slack cap is relaxed, a route of excess t may wait up to t at each visit,
// so that routes of one excess may lack much or little: their total wait tells them apart.
class ExcessDescent {
 public:
  ExcessDescent(const Problem& p, const CostModel& costs, const std::vector<Entity>& entities, Excess& excess,
                Budget& budget, Rng& rng, double shareEnd)
      : p_(p),
        costs_(costs),
        entities_(entities),
        excess_(excess),
        budget_(budget),
        rng_(rng),
        shareEnd_(shareEnd),
        routeOf_(static_cast<size_t>(p.numIndices), -1),
        paired_(std::any_of(entities.begin(), entities.end(), [](const Entity& e) { return e.second >= 0; })) {}

  // From routes feasible under the largest relaxation; true once no route exceeds a limit.
  bool run(std::vector<std::vector<int>> routes) {
    routes_ = std::move(routes);
    excessOf_.assign(routes_.size(), 0);
    waitsOf_.assign(routes_.size(), 0);
    costOf_.assign(routes_.size(), 0);
    total_ = 0;
    waits_ = 0;
    cost_ = 0;
    for (size_t r = 0; r < routes_.size(); ++r) {
      excessOf_[r] = excess_.of(static_cast<int>(r), routes_[r], kMostExcess);
      if (excessOf_[r] > kMostExcess) return false;
      waitsOf_[r] = excess_.waitsOf(static_cast<int>(r), routes_[r], excessOf_[r], kMostExcess);
      costOf_[r] = routeCost(routes_[r]);
      total_ += excessOf_[r];
      waits_ += waitsOf_[r];
      cost_ += costOf_[r];
      for (int index : routes_[r]) routeOf_[static_cast<size_t>(index)] = static_cast<int>(r);
    }
    auto best = std::make_tuple(total_, waits_, cost_);
    std::vector<std::vector<int>> bestRoutes = routes_;
    while (total_ > 0 && !over()) {
      descend();
      if (std::make_tuple(total_, waits_, cost_) < best) {
        best = std::make_tuple(total_, waits_, cost_);
        bestRoutes = routes_;
      } else if (std::make_pair(total_, waits_) > std::make_pair(std::get<0>(best), std::get<1>(best))) {
        reset(bestRoutes);
      }
      if (total_ > 0) kick();
    }
    if (std::get<0>(best) == 0) routes_ = bestRoutes;
    return std::get<0>(best) == 0;
  }

  const std::vector<std::vector<int>>& routes() const { return routes_; }

 private:
  bool over() { return budget_.exhausted() || budget_.beyond(shareEnd_); }

  Wide routeCost(const std::vector<int>& visits) const {
    Wide total = 0;
    for (size_t k = 1; k < visits.size(); ++k) total += costs_.trueArc(visits[k - 1], visits[k]);
    return total;
  }

  void setRoute(int r, std::vector<int> visits, int64_t excess, int64_t waits) {
    const size_t ri = static_cast<size_t>(r);
    const Wide cost = routeCost(visits);
    total_ += excess - excessOf_[ri];
    waits_ += waits - waitsOf_[ri];
    cost_ += cost - costOf_[ri];
    excessOf_[ri] = excess;
    waitsOf_[ri] = waits;
    costOf_[ri] = cost;
    routes_[ri] = std::move(visits);
    for (int index : routes_[ri]) routeOf_[static_cast<size_t>(index)] = r;
  }

  void reset(const std::vector<std::vector<int>>& routes) {
    for (size_t r = 0; r < routes.size(); ++r) {
      if (routes[r] == routes_[r]) continue;
      setExact(static_cast<int>(r), routes[r]);
    }
  }

  // Route r taking these visits, feasible under the largest relaxation.
  void setExact(int r, const std::vector<int>& visits) {
    const int64_t excess = excess_.of(r, visits, kMostExcess);
    setRoute(r, visits, excess, excess_.waitsOf(r, visits, excess, kMostExcess));
  }

  // A route with no customer that its vehicle must not be left with.
  bool forbidden(int r, const std::vector<int>& visits) const { return visits.size() <= 2 && p_.mustUseVehicle(r); }

  // The routes an entity may move to: every route in use, and the first empty one of every
  // vehicle class.
  std::vector<int> targets() const {
    std::vector<int> result;
    std::vector<char> classSeen(static_cast<size_t>(p_.numClasses), 0);
    for (size_t r = 0; r < routes_.size(); ++r) {
      if (routes_[r].size() > 2) {
        result.push_back(static_cast<int>(r));
        continue;
      }
      char& seen = classSeen[static_cast<size_t>(p_.vehicleClass[r])];
      if (!seen) result.push_back(static_cast<int>(r));
      seen = 1;
    }
    return result;
  }

  // Improving moves until none is left or the budget ends.
  void descend() {
    bool improved = true;
    std::vector<int> order(entities_.size());
    for (size_t e = 0; e < order.size(); ++e) order[e] = static_cast<int>(e);
    while (improved && total_ > 0 && !over()) {
      improved = false;
      rng_.shuffle(order.begin(), order.end());
      for (int e : order) {
        if (total_ == 0 || over()) return;
        improved = relocate(e) || improved;
      }
      for (size_t r = 0; r < routes_.size(); ++r) {
        if (total_ == 0 || over()) return;
        improved = moveChains(static_cast<int>(r)) || improved;
        improved = reverse(static_cast<int>(r)) || improved;
      }
      for (int e : order) {
        if (total_ == 0 || over()) return;
        if (entities_[static_cast<size_t>(e)].second < 0) improved = exchange(e) || improved;
      }
      // Tails are exchanged only where a whole pass of the moves above lowered nothing, and not
      // among pairs (a cut between a pair's visits parts them): taken among the other moves, or
      // with pairs, they led the descent away from plans the others reach.
      for (size_t r = 0; r < routes_.size() && !improved && !paired_; ++r) {
        if (total_ == 0 || over()) return;
        improved = exchangeTails(static_cast<int>(r));
      }
    }
  }

  // The improving move found since the last reset: routes r and s (s -1: none) with new
  // visits. The first one found is taken: an exact excess is needed only for it.
  struct Move {
    bool found = false;
    int64_t total = 0, waits = 0;
    Wide cost = 0;
    int r = -1, s = -1;
    int64_t excessR = 0, excessS = 0, waitsR = 0, waitsS = 0;
    std::vector<int> visitsR, visitsS;
  };

  void resetMove() {
    move_.found = false;
    move_.total = total_;
    move_.waits = waits_;
    move_.cost = cost_;
  }

  // Route r taking visits a (of excess knownA and waits knownWaitsA, or unknown when
  // negative) and route s (unless -1) visits b: kept, and true, when it lowers (total excess,
  // total waits, cost). Each excess and wait is computed only up to the bound that still makes
  // the move an improvement.
  bool consider(int r, const std::vector<int>& a, int64_t knownA, int64_t knownWaitsA, int s,
                const std::vector<int>& b) {
    const size_t ri = static_cast<size_t>(r);
    Wide cost = cost_ - costOf_[ri] + routeCost(a);
    int64_t others = total_ - excessOf_[ri];
    int64_t otherWaits = waits_ - waitsOf_[ri];
    if (s >= 0) {
      cost += routeCost(b) - costOf_[static_cast<size_t>(s)];
      others -= excessOf_[static_cast<size_t>(s)];
      otherWaits -= waitsOf_[static_cast<size_t>(s)];
    }
    const bool waited = excess_.capsWaits();
    const int64_t room = move_.total - others;
    const int64_t bound = waited || cost < move_.cost ? room : room - 1;
    if (bound < 0) return false;
    const int64_t excessA = knownA >= 0 ? knownA : excess_.of(r, a, bound);
    if (excessA > bound) return false;
    const int64_t excessB = s >= 0 ? excess_.of(s, b, bound - excessA) : 0;
    if (excessB > bound - excessA) return false;
    const int64_t total = others + excessA + excessB;
    int64_t waitsA = 0, waitsB = 0;
    if (waited) {
      // A lower total excess takes any waits; an equal one fewer waits, or as many at a lower cost.
      const int64_t waitRoom =
          total < move_.total ? kMostExcess : move_.waits - otherWaits - (cost < move_.cost ? 0 : 1);
      if (waitRoom < 0) return false;
      waitsA = knownWaitsA >= 0 ? knownWaitsA : excess_.waitsOf(r, a, excessA, waitRoom);
      if (waitsA > waitRoom) return false;
      waitsB = s >= 0 ? excess_.waitsOf(s, b, excessB, waitRoom - waitsA) : 0;
      if (waitsB > waitRoom - waitsA) return false;
    }
    move_.found = true;
    move_.total = total;
    move_.waits = otherWaits + waitsA + waitsB;
    move_.cost = cost;
    move_.r = r;
    move_.s = s;
    move_.excessR = excessA;
    move_.excessS = excessB;
    move_.waitsR = waitsA;
    move_.waitsS = waitsB;
    move_.visitsR = a;
    if (s >= 0) move_.visitsS = b;
    return true;
  }

  bool applyMove() {
    if (!move_.found) return false;
    setRoute(move_.r, move_.visitsR, move_.excessR, move_.waitsR);
    if (move_.s >= 0) setRoute(move_.s, move_.visitsS, move_.excessS, move_.waitsS);
    return true;
  }

  // Route r without the visits in [from, to] and without the visits of entity e (e -1: none).
  void reduce(int r, int from, int to, int e) {
    const std::vector<int>& visits = routes_[static_cast<size_t>(r)];
    const int x = e >= 0 ? entities_[static_cast<size_t>(e)].first : -1;
    const int y = e >= 0 ? entities_[static_cast<size_t>(e)].second : -1;
    reduced_.clear();
    for (int k = 0; k < static_cast<int>(visits.size()); ++k) {
      const int index = visits[static_cast<size_t>(k)];
      if ((k < from || k > to) && index != x && index != y) reduced_.push_back(index);
    }
  }

  // Entity e taken out of its route and placed where (total excess, cost) falls.
  bool relocate(int e) {
    const Entity& entity = entities_[static_cast<size_t>(e)];
    const int r = routeOf_[static_cast<size_t>(entity.first)];
    if (r < 0) return false;
    reduce(r, 1, 0, e);
    const int64_t reducedExcess = excess_.of(r, reduced_, kMostExcess);
    if (reducedExcess > kMostExcess) return false;
    const int64_t reducedWaits = excess_.waitsOf(r, reduced_, reducedExcess, kMostExcess);
    resetMove();
    for (int s : targets()) {
      if (s != r && forbidden(r, reduced_)) continue;
      const std::vector<int>& base = s == r ? reduced_ : routes_[static_cast<size_t>(s)];
      const int m = static_cast<int>(base.size());
      for (int order = 0; order < (entity.second >= 0 && !entity.ordered ? 2 : 1); ++order) {
        const int x = order == 0 ? entity.first : entity.second;
        const int y = order == 0 ? entity.second : entity.first;
        for (int i = 0; i + 1 < m; ++i)
          for (int k = i; k + 1 < m && (y >= 0 || k == i); ++k) {
            if (over()) return false;
            trial_.clear();
            for (int j = 0; j < m; ++j) {
              trial_.push_back(base[static_cast<size_t>(j)]);
              if (j == i) trial_.push_back(x);
              if (y >= 0 && j == k) trial_.push_back(y);
            }
            if (s == r ? consider(r, trial_, -1, -1, -1, trial_)
                       : consider(r, reduced_, reducedExcess, reducedWaits, s, trial_))
              return applyMove();
          }
      }
    }
    return false;
  }

  // Chains of two and three visits of route r moved elsewhere, forward or reversed.
  bool moveChains(int r) {
    bool moved = false;
    for (int length = 2; length <= 3; ++length)
      for (int from = 1; from + length < static_cast<int>(routes_[static_cast<size_t>(r)].size()); ++from) {
        const std::vector<int>& visits = routes_[static_cast<size_t>(r)];
        chain_.assign(visits.begin() + from, visits.begin() + from + length);
        reduce(r, from, from + length - 1, -1);
        const int64_t reducedExcess = excess_.of(r, reduced_, kMostExcess);
        if (reducedExcess > kMostExcess) continue;
        const int64_t reducedWaits = excess_.waitsOf(r, reduced_, reducedExcess, kMostExcess);
        resetMove();
        for (int s : targets()) {
          if (move_.found) break;
          if (s != r && forbidden(r, reduced_)) continue;
          const std::vector<int>& base = s == r ? reduced_ : routes_[static_cast<size_t>(s)];
          for (int reversed = 0; reversed < 2 && !move_.found; ++reversed)
            for (int i = 0; i + 1 < static_cast<int>(base.size()) && !move_.found; ++i) {
              if (over()) return moved;
              trial_.assign(base.begin(), base.begin() + i + 1);
              if (reversed)
                trial_.insert(trial_.end(), chain_.rbegin(), chain_.rend());
              else
                trial_.insert(trial_.end(), chain_.begin(), chain_.end());
              trial_.insert(trial_.end(), base.begin() + i + 1, base.end());
              if (s == r)
                consider(r, trial_, -1, -1, -1, trial_);
              else
                consider(r, reduced_, reducedExcess, reducedWaits, s, trial_);
            }
        }
        moved = applyMove() || moved;
      }
    return moved;
  }

  // A reversal of a part of route r.
  bool reverse(int r) {
    const int m = static_cast<int>(routes_[static_cast<size_t>(r)].size());
    resetMove();
    for (int i = 1; i + 2 < m; ++i)
      for (int k = i + 1; k + 1 < m; ++k) {
        if (over()) return false;
        trial_ = routes_[static_cast<size_t>(r)];
        std::reverse(trial_.begin() + i, trial_.begin() + k + 1);
        if (consider(r, trial_, -1, -1, -1, trial_)) return applyMove();
      }
    return false;
  }

  // Route r's visits after a cut exchanged with those of another route after a cut (each route
  // keeps its own start and end): where a route is a chain of visits that follow one another in
  // time, two chains that cross are mended so.
  bool exchangeTails(int r) {
    const std::vector<int>& a = routes_[static_cast<size_t>(r)];
    if (a.size() <= 2) return false;
    resetMove();
    for (int s : targets()) {
      if (s == r) continue;
      const std::vector<int>& b = routes_[static_cast<size_t>(s)];
      for (size_t i = 0; i + 1 < a.size(); ++i)
        for (size_t j = 0; j + 1 < b.size(); ++j) {
          if (i + 2 == a.size() && j + 2 == b.size()) continue;  // nothing moves
          if (i == 0 && j == 0) continue;                        // the routes trade places only
          if (over()) return false;
          trial_.assign(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(i) + 1);
          trial_.insert(trial_.end(), b.begin() + static_cast<std::ptrdiff_t>(j) + 1, b.end() - 1);
          trial_.push_back(a.back());
          chain_.assign(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(j) + 1);
          chain_.insert(chain_.end(), a.begin() + static_cast<std::ptrdiff_t>(i) + 1, a.end() - 1);
          chain_.push_back(b.back());
          if (forbidden(r, trial_) || forbidden(s, chain_)) continue;
          if (consider(r, trial_, -1, -1, s, chain_)) return applyMove();
        }
    }
    return false;
  }

  // An exchange of single customer e with another single customer.
  bool exchange(int e) {
    const int u = entities_[static_cast<size_t>(e)].first;
    const int r = routeOf_[static_cast<size_t>(u)];
    if (r < 0) return false;
    resetMove();
    for (const Entity& other : entities_) {
      const int v = other.first;
      if (other.second >= 0 || v == u) continue;
      const int s = routeOf_[static_cast<size_t>(v)];
      if (over()) return false;
      trial_ = routes_[static_cast<size_t>(r)];
      if (s == r) {
        std::replace(trial_.begin(), trial_.end(), u, -1);
        std::replace(trial_.begin(), trial_.end(), v, u);
        std::replace(trial_.begin(), trial_.end(), -1, v);
        if (consider(r, trial_, -1, -1, -1, trial_)) return applyMove();
        continue;
      }
      std::replace(trial_.begin(), trial_.end(), u, v);
      chain_ = routes_[static_cast<size_t>(s)];
      std::replace(chain_.begin(), chain_.end(), v, u);
      if (consider(r, trial_, -1, -1, s, chain_)) return applyMove();
    }
    return false;
  }

  // A few entities moved to random places that the largest relaxation allows.
  void kick() {
    if (entities_.empty()) return;
    const int count = 1 + rng_.below(kKickedEntities);
    for (int moved = 0, attempt = 0; moved < count && attempt < 20 * kKickedEntities && !over(); ++attempt) {
      const int e = rng_.below(static_cast<int>(entities_.size()));
      const Entity& entity = entities_[static_cast<size_t>(e)];
      const int r = routeOf_[static_cast<size_t>(entity.first)];
      reduce(r, 1, 0, e);
      const std::vector<int> reach = targets();
      const int s = reach[static_cast<size_t>(rng_.below(static_cast<int>(reach.size())))];
      if (s != r && forbidden(r, reduced_)) continue;
      const std::vector<int>& base = s == r ? reduced_ : routes_[static_cast<size_t>(s)];
      const int m = static_cast<int>(base.size());
      int i = rng_.below(m - 1), k = i;
      if (entity.second >= 0) {
        k = rng_.below(m - 1);
        if (k < i) std::swap(i, k);
      }
      trial_.clear();
      for (int j = 0; j < m; ++j) {
        trial_.push_back(base[static_cast<size_t>(j)]);
        if (j == i) trial_.push_back(entity.first);
        if (entity.second >= 0 && j == k) trial_.push_back(entity.second);
      }
      const int64_t t = excess_.of(s, trial_, kMostExcess);
      if (t > kMostExcess) continue;
      if (s != r) {
        const int64_t reducedExcess = excess_.of(r, reduced_, kMostExcess);
        if (reducedExcess > kMostExcess) continue;
        setRoute(r, reduced_, reducedExcess, excess_.waitsOf(r, reduced_, reducedExcess, kMostExcess));
      }
      setRoute(s, trial_, t, excess_.waitsOf(s, trial_, t, kMostExcess));
      ++moved;
    }
  }

  const Problem& p_;
  const CostModel& costs_;
  const std::vector<Entity>& entities_;
  Excess& excess_;
  Budget& budget_;
  Rng& rng_;
  double shareEnd_;
  std::vector<int> routeOf_;  // per index
  bool paired_;               // some entity is a pair
  std::vector<std::vector<int>> routes_;
  std::vector<int64_t> excessOf_, waitsOf_;
  std::vector<Wide> costOf_;
  int64_t total_ = 0, waits_ = 0;
  Wide cost_ = 0;
  std::vector<int> reduced_, trial_, chain_;
  Move move_;
};

}  // namespace

bool relaxedStartApplies(const Problem& p) {
  if (static_cast<int>(p.customers.size()) > kMostRelaxedCustomers) return false;
  if (!p.differences.empty()) return true;
  for (int dim : p.checkedDims) {
    const DimensionData& d = p.dims[static_cast<size_t>(dim)];
    if (std::any_of(d.span.begin(), d.span.end(), [](int64_t s) { return s != kInt64Max; })) return true;
    if (slackRelaxed(p, dim)) return true;
  }
  return false;
}

std::vector<std::vector<int>> relaxedStart(const Problem& p, const std::vector<Entity>& entities, Budget& budget,
                                           uint64_t seed, FirstSolutionStrategy::Value strategy, double shareEnd) {
  Problem relaxed = p;
  Limits limits(p, relaxed);
  limits.relax(-1, kMostExcess);
  CostModel costs(relaxed);
  RouteChecker checker(relaxed);
  Solution solution(relaxed, costs);
  MoveEngine engine(solution, checker, budget);
  Rng rng(seed);
  const std::vector<std::vector<int>> empty = solution.snapshot();
  if (strategy == FirstSolutionStrategy::PARALLEL_CHEAPEST_INSERTION)
    parallelCheapestInsertion(engine, entities);
  else
    pathCheapestArc(engine, entities);
  Repair repair(engine, entities, rng);
  const int64_t steps = 1000 + 100 * static_cast<int64_t>(entities.size());
  // The relaxed model is placed as the model's own start was, by one round of repair and then
  // by the turns of the two strategies' starts, within half of the share: with the limits
  // relaxed its windows, capacities and pairs may still take those turns.
  const double placed = budget.fraction() + (shareEnd - budget.fraction()) / 2;
  if (solution.unplacedCount() > 0 && !budget.exhausted()) repair.run(true, steps, placed);
  if (solution.unplacedCount() > 0 && !budget.exhausted())
    repairInTurns(engine, entities, repair, seed, strategy, empty, placed);
  if (!solution.complete()) return {};
  // Excess 0: the limits are those of the problem itself; its own checker has the last word.
  auto kept = [&p](const std::vector<std::vector<int>>& routes) {
    RouteChecker own(p);
    for (size_t v = 0; v < routes.size(); ++v)
      if (!own.feasibleVisits(static_cast<int>(v), routes[v])) return std::vector<std::vector<int>>{};
    return routes;
  };
  // The descent may overload a vehicle, at a weight (Overload); the start it is given keeps every load.
  Problem loose = relaxed;
  Overload overload(p, loose);
  Limits looseLimits(p, loose);
  looseLimits.relax(-1, kMostExcess);
  RouteChecker looseChecker(loose);
  const bool overloads = overload.any();
  Excess excess(overloads ? looseLimits : limits, overloads ? looseChecker : checker, budget,
                overloads ? &overload : nullptr);
  const double quarter = budget.fraction() + (shareEnd - budget.fraction()) / 4;
  ExcessDescent descent(relaxed, costs, entities, excess, budget, rng, quarter);
  if (descent.run(solution.snapshot())) return kept(descent.routes());
  if (budget.exhausted() || budget.beyond(shareEnd)) return {};
  // Where limits and cost go together (a route's duration is mostly its travel), the cheapest
  // routes under the relaxed limits are a start of least excess: the search itself finds them,
  // until two thirds of the share left, and the descent goes on from the best.
  limits.relax(-1, kMostExcess);
  Budget part = budget.until(budget.fraction() + (shareEnd - budget.fraction()) * 2 / 3);
  const int64_t before = part.work();
  MoveEngine searched(solution, checker, part);
  searched.resync();
  Repair searchRepair(searched, entities, rng);
  RuinRecreate ruin(searched, entities, rng);
  const Neighbours neighbours(relaxed, kNeighbours);
  LocalSearch search(searched, neighbours);
  BestSolution best;
  GuidedSearch guided(searched, search, costs, searchRepair, ruin, best);
  guided.record();
  guided.run();
  budget.spend(part.work() - before);
  if (!best.found) return {};
  ExcessDescent fromBest(relaxed, costs, entities, excess, budget, rng, shareEnd);
  if (fromBest.run(best.routes)) return kept(fromBest.routes());
  return {};
}

}  // namespace routing
