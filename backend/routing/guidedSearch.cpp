#include "routing/guidedSearch.h"

#include <algorithm>
#include <cmath>

namespace routing {
namespace {

constexpr double kLambdaShare = 0.1;
// Route elimination after the first descent: until this share of the budget is used or this
// many attempts in a row failed; later one attempt every so many local optima.
constexpr double kEliminationShare = 0.5;
constexpr int kEliminationFailures = 12;
constexpr int kOptimaBetweenEliminations = 500;
// One attempt ends after this share of the budget: an attempt at a route count that cannot
// be reached would otherwise take all the time that the distance needs.
constexpr double kAttemptShare = 0.1;
// Ejection steps per elimination attempt: a base and a share per customer.
constexpr int64_t kEliminationSteps = 50, kEliminationStepsPerCustomer = 40;

// With pairs: a short first route elimination, then in turn route minimisation
// (when fixed costs pay; after failures more rarely), ruin and recreate by simulated
// annealing, and guided local search (with a short route elimination now and then), each
// for a share of the budget, each from the best solution. The annealing's temperature falls
// from kHot to kCold mean arc costs in its share.
constexpr double kFirstEliminationShare = 0.15;
constexpr int kFirstEliminationFailures = 3;
constexpr double kMinimiseSlice = 0.1, kAnnealSlice = 0.1, kGuidedSlice = 0.05;
constexpr double kHot = 1.0, kCold = 0.01;
// Pairs with windows on long routes: a few routes of many pairs each, whose order the windows
// hold tight. A local optimum there is deep (a better plan moves many pairs between routes at
// once) and the usual temperature stays in it for most of the budget; their annealing starts
// hotter, and after each turn that found no better solution hotter again, up to so many times.
constexpr double kLongPairsHot = 5.0, kLongPairsCold = 0.05;
constexpr int kLongPairsReheats = 2;
// There the ejection pool seldom empties a route of many pairs, and where a removal lands decides
// much of what the distance can reach: the first route minimisation goes by strings, each attempt
// for at most this share of the budget.
constexpr double kLongPairsFirstShare = 0.2;
// Routes count as long when the load alone would allow at least so many customers per route.
constexpr double kLongRouteCustomers = 20.0;
// After a route removed by strings, so many further removals from the same solution; each
// landing is annealed for this share of the budget.
constexpr int kFurtherRemovals = 5;
constexpr double kLandingAnneal = 0.01;
// Routes count as short when they hold fewer customers than this on average; the annealing's ruins
// there are so many times the usual size.
constexpr int kShortRouteCustomers = 20;
constexpr double kShortRouteRuin = 2.5;
// Within guided local search there, one short elimination attempt every so many local optima.
constexpr double kShortAttemptShare = 0.03;

// An elite of so many distinct solutions at the fewest routes (distinct: at least this share of
// broken pairs), fed by the landings of route elimination and the best of every slice. The guided
// search on windowed models with a fixed vehicle cost starts a slice from another member once it
// has not improved within kStallShare of the budget; a member searched from before is kicked first.
constexpr size_t kEliteSize = 5;
constexpr double kDistinct = 0.05;
constexpr double kStallShare = 0.04;
// A kick: so many ruins, the entities that fit nowhere then placed by the ejection pool (so many
// steps, at most kKickShare of the budget); kept when it is as many routes as before and
// distinct from where it started, else tried again so many times.
constexpr int kKickRuins = 3, kKickTries = 5;
constexpr int64_t kKickSteps = 300;
constexpr double kKickShare = 0.02;
// Long routes with windows: after so many turns without a better solution, a new landing.
constexpr int kStaleTurns = 2;
constexpr int kPairStaleTurns = 1;

bool windowedModel(const Problem& p) {
  for (int dim : p.checkedDims) {
    const DimensionData& d = p.dims[static_cast<size_t>(dim)];
    if (!d.unary && p.narrowsRanges(d)) return true;
  }
  return false;
}

// Pickup and delivery pairs: ruin and recreate pays there (a pair moves only with its partner,
// and the local search's pair moves rarely get out of a local optimum).
bool pairedModel(const Problem& p) {
  for (int c : p.customers)
    if (p.partner[static_cast<size_t>(c)] >= 0) return true;
  return false;
}

// Windows alone on long routes: guided local search stays in the optimum it first reaches,
// which the route elimination's last step decides, while ruin and recreate moves whole strings
// between those few routes. On short routes (many vehicles) the long phase of the ejection
// pool reaches fewer vehicles, so those models keep the guided search with it.
bool longRoutesWithWindows(const Problem& p) {
  bool windows = false;
  for (int dim : p.checkedDims) {
    const DimensionData& d = p.dims[static_cast<size_t>(dim)];
    windows = windows || (!d.unary && p.narrowsRanges(d));
  }
  if (!windows || p.fixedCost <= 0 || p.numVehicles == 0) return false;
  return static_cast<double>(p.customers.size()) / p.fewestRoutes() >= kLongRouteCustomers;
}

// Several vehicles with room to spare and few customers: guided local search alone stays in the
// first optimum it reaches where a cheaper plan needs one more route (or a vehicle of another
// class) first, a step up: moving one customer into an empty vehicle costs the vehicle and its
// two arcs, and the moves that then pay come only after it. Ruin and recreate, which opens a
// route where the annealing can take its cost, takes turns with it there as it does with pairs.
// Where the fleet holds little more than the demand, or on larger models, the guided search's
// long runs pay more than the turns.
constexpr size_t kTurnsCustomers = 120;
constexpr int kRoomFifths = 6;  // the fleet holds at least 6/5 of the demand

bool smallFleetWithRoom(const Problem& p) {
  if (p.numVehicles < 2 || p.customers.size() > kTurnsCustomers) return false;
  for (const DimensionData& d : p.dims) {
    if (!d.unary || d.slackMax != 0 || !d.nonNegativeTransits) continue;
    Wide demand = 0, room = 0;
    for (int c : p.customers) demand += d.transit[static_cast<size_t>(p.nodeOf[static_cast<size_t>(c)])];
    for (int64_t capacity : d.capacity) room += capacity;
    if (5 * room < kRoomFifths * demand) return false;
  }
  return true;
}

// The fewest routes that any solution needs: by the loads, and on every checked dimension whose
// transits are never negative by how long a route may last. Each customer leaves over an arc of at
// least its cheapest outgoing transit (its service, where the transits hold it, included) and each
// route starts over one of at least the cheapest transit from a start; no route lasts longer than
// its end's bound less its start's (or its span limit). Route elimination below this count cannot
// succeed.
int provenFewestRoutes(const Problem& p) {
  Wide fewest = static_cast<Wide>(p.fewestRoutes());
  if (p.numVehicles == 0 || p.customers.empty()) return static_cast<int>(fewest);
  for (int dim : p.checkedDims) {
    const DimensionData& d = p.dims[static_cast<size_t>(dim)];
    if (d.unary || !d.nonNegativeTransits) continue;
    Wide longest = 0;
    for (int v = 0; v < p.numVehicles; ++v) {
      const size_t start = static_cast<size_t>(p.startOf[static_cast<size_t>(v)]);
      const size_t end = static_cast<size_t>(p.endOf[static_cast<size_t>(v)]);
      const Wide lasts = std::min<Wide>(static_cast<Wide>(d.hi[end]) - d.lo[start], d.span[static_cast<size_t>(v)]);
      longest = std::max(longest, lasts);
    }
    Wide leave = 0, first = kInt64Max;
    for (int c : p.customers) {
      Wide cheapest = kInt64Max;
      for (int b : p.customers)
        if (b != c) cheapest = std::min<Wide>(cheapest, p.transit(dim, c, b));
      for (int v = 0; v < p.numVehicles; ++v) {
        cheapest = std::min<Wide>(cheapest, p.transit(dim, c, p.endOf[static_cast<size_t>(v)]));
        first = std::min<Wide>(first, p.transit(dim, p.startOf[static_cast<size_t>(v)], c));
      }
      leave += cheapest;
    }
    if (longest <= first) continue;
    fewest = std::max(fewest, (leave + (longest - first) - 1) / (longest - first));
  }
  return static_cast<int>(std::min<Wide>(fewest, p.numVehicles));
}

}  // namespace

GuidedSearch::GuidedSearch(MoveEngine& engine, LocalSearch& search, CostModel& costs, Repair& repair,
                           RuinRecreate& ruin, BestSolution& best)
    : engine_(engine),
      search_(search),
      costs_(costs),
      repair_(repair),
      ruin_(ruin),
      best_(best),
      solution_(engine.solution()),
      problem_(engine.solution().problem()),
      pairsAlternate_(pairedModel(engine.solution().problem())),
      longWindows_(!pairsAlternate_ && longRoutesWithWindows(engine.solution().problem())),
      turns_(pairsAlternate_ || longWindows_ || smallFleetWithRoom(engine.solution().problem())),
      windowed_(windowedModel(engine.solution().problem())),
      elite_(engine.solution().problem(), kEliteSize, kDistinct),
      fewestRoutes_(engine.solution().problem().fixedCost > 0 ? provenFewestRoutes(engine.solution().problem()) : 0) {}

int GuidedSearch::usedRoutes() const {
  int used = 0;
  for (int r = 0; r < solution_.numRoutes(); ++r) used += solution_.route(r).empty() ? 0 : 1;
  return used;
}

void GuidedSearch::record() {
  if (!solution_.complete()) return;
  const Wide cost = engine_.trueCost();
  if (slice_.offer(solution_, cost)) sliceImproved_ = engine_.budget().fraction();
  best_.offer(solution_, cost);
}

RuinStyle GuidedSearch::annealStyle() const {
  // On short routes larger ruins, put back by regret: a better solution there often moves pairs
  // among several routes at once, and a customer that fits on few routes must go in first.
  int used = 0, placed = 0;
  for (int r = 0; r < solution_.numRoutes(); ++r) {
    if (solution_.route(r).empty()) continue;
    ++used;
    placed += solution_.route(r).customers();
  }
  return used > 0 && placed < kShortRouteCustomers * used ? RuinStyle{kShortRouteRuin, true} : RuinStyle{};
}

void GuidedSearch::eliminateRoutes(double shareEnd, int failuresAllowed) {
  int failures = 0;
  while (failures < failuresAllowed && usedRoutes() > fewestRoutes_ && !engine_.budget().exhausted() &&
         !engine_.budget().beyond(shareEnd)) {
    const int64_t steps =
        kEliminationSteps + kEliminationStepsPerCustomer * static_cast<int64_t>(problem_.customers.size());
    const double end = std::min(shareEnd, engine_.budget().fraction() + kAttemptShare);
    std::vector<std::vector<int>> before = solution_.snapshot();
    if (repair_.eliminateRoute(attempts_++, steps, end)) {
      parent_ = std::move(before);
      failures = 0;
      search_.activateAll();
      search_.descend();
      record();
    } else {
      ++failures;
    }
  }
}

bool GuidedSearch::penalise() {
  // The arcs of highest utility cost / (1 + penalty); the fixed vehicle cost is no arc feature.
  Wide bestCost = 0;
  int bestPenalty = 0;
  bool any = false;
  std::vector<std::pair<int, int>> chosen;
  for (int r = 0; r < solution_.numRoutes(); ++r) {
    const Route& route = solution_.route(r);
    if (route.empty()) continue;
    for (size_t k = 1; k < route.visits.size(); ++k) {
      const int a = route.visits[k - 1], b = route.visits[k];
      const Wide cost = problem_.arcCost(a, b);
      const int penalty = costs_.penalty(a, b);
      // cost / (1 + penalty) compared without division.
      const Wide lhs = cost * (1 + bestPenalty), rhs = bestCost * (1 + penalty);
      if (!any || lhs > rhs) {
        any = true;
        bestCost = cost;
        bestPenalty = penalty;
        chosen.assign(1, {a, b});
      } else if (lhs == rhs) {
        chosen.emplace_back(a, b);
      }
    }
  }
  if (!any) return false;
  if (!costs_.penalised()) {
    Wide total = 0;
    int arcs = 0;
    for (int r = 0; r < solution_.numRoutes(); ++r) {
      const Route& route = solution_.route(r);
      if (route.empty()) continue;
      for (size_t k = 1; k < route.visits.size(); ++k) {
        total += problem_.arcCost(route.visits[k - 1], route.visits[k]);
        ++arcs;
      }
    }
    const double perArc = arcs > 0 ? static_cast<double>(total) / arcs : 0.0;
    costs_.setLambda(std::max<int64_t>(1, std::llround(kLambdaShare * CostModel::kScale * std::max(0.0, perArc))));
  }
  if (chosen.size() > 8) chosen.resize(8);
  for (const auto& [a, b] : chosen) {
    costs_.addPenalty(a, b);
    search_.activate(a);
    search_.activate(b);
  }
  // Arcs of a symmetric problem are penalised both ways; refresh every route they touch.
  std::vector<int> touched;
  for (const auto& [a, b] : chosen)
    for (int r : {solution_.routeOf(a), solution_.routeOf(b)})
      if (std::find(touched.begin(), touched.end(), r) == touched.end()) touched.push_back(r);
  for (int r : touched) solution_.refreshCosts(r);
  engine_.budget().spend();
  return true;
}

void GuidedSearch::refreshAll() {
  for (int r = 0; r < solution_.numRoutes(); ++r) solution_.refreshCosts(r);
}

void GuidedSearch::restoreBest() {
  if (!best_.found) return;
  solution_.restore(best_.routes);
  engine_.resync();
}

void GuidedSearch::onTrueCosts(const std::function<void()>& step, bool backToBest) {
  const int64_t lambda = costs_.lambda();
  costs_.setLambda(0);
  refreshAll();
  step();
  costs_.setLambda(lambda);
  refreshAll();
  if (backToBest) restoreBest();
}

void GuidedSearch::offer() {
  if (solution_.complete()) elite_.offer(solution_.snapshot(), engine_.trueCost());
}

bool GuidedSearch::kick() {
  const std::vector<std::vector<int>> start = solution_.snapshot();
  const int routes = usedRoutes();
  for (int t = 0; t < kKickTries; ++t) {
    if (t > 0) {
      solution_.restore(start);
      engine_.resync();
    }
    ruin_.ruinSeveral(kKickRuins);
    ruin_.recreateAll(false);
    if (solution_.unplacedCount() > 0)
      repair_.reinsert(kKickSteps, std::min(1.0, engine_.budget().fraction() + kKickShare));
    if (solution_.complete() && usedRoutes() == routes && elite_.distance(solution_.snapshot(), start) >= kDistinct)
      return true;
  }
  solution_.restore(start);
  engine_.resync();
  return false;
}

void GuidedSearch::endSlice() {
  // A member improved by its slice gives way to the result (which may be close to another member).
  if (slice_.found && sliceFrom_ >= 0 && slice_.cost < sliceFromCost_) elite_.drop(sliceFrom_);
  sliceFrom_ = -1;
  if (best_.found) elite_.offer(best_.routes, best_.cost);
  if (slice_.found) elite_.offer(slice_.routes, slice_.cost);
  slice_.found = false;
  slice_.versions.clear();
}

bool GuidedSearch::reland(bool pool, double shareEnd, bool stay) {
  if (parent_.empty()) return false;
  bool landed = false;
  onTrueCosts([&] {
    solution_.restore(parent_);
    engine_.resync();
    const int64_t steps =
        kEliminationSteps + kEliminationStepsPerCustomer * static_cast<int64_t>(problem_.customers.size());
    landed = pool ? repair_.eliminateRoute(attempts_++, steps, shareEnd) : ruin_.removeRoute(shareEnd);
    landed = landed && solution_.complete();
    if (landed) {
      search_.activateAll();
      search_.descend();
      record();
      offer();
    }
  }, !stay);
  if (stay && !landed) restoreBest();
  return landed;
}

bool GuidedSearch::startSlice(bool perturb) {
  endSlice();
  sliceImproved_ = engine_.budget().fraction();
  if (elite_.size() == 0) return false;
  size_t pick = elite_.size();
  for (size_t k = 0; k < elite_.size() && pick == elite_.size(); ++k)
    if (elite_.member(k).slices == 0) pick = k;
  if (pick == elite_.size()) {
    // The cheapest every other slice, the others in turn.
    const int turn = slices_++;
    pick = turn % 2 == 0 || elite_.size() == 1 ? 0 : 1 + static_cast<size_t>(turn / 2) % (elite_.size() - 1);
  }
  Elite::Member& member = elite_.member(pick);
  const bool fresh = member.slices++ == 0;
  const std::vector<std::vector<int>> start = member.routes;
  sliceFrom_ = member.id;
  sliceFromCost_ = member.cost;
  costs_.clearPenalties();
  solution_.restore(start);
  engine_.resync();
  if (perturb && !fresh) kick();
  record();
  return true;
}

void GuidedSearch::guide(double shareEnd) {
  search_.activateAll();
  while (!engine_.budget().exhausted() && !engine_.budget().beyond(shareEnd)) {
    if (!penalise()) break;
    search_.descend();
    record();
    // Not on long routes with windows: there the short attempts took the slices and failed.
    if (problem_.fixedCost > 0 && !longWindows_ && ++optima_ % kOptimaBetweenEliminations == 0)
      eliminateRoutes(std::min(1.0, engine_.budget().fraction() + kShortAttemptShare), 1);
  }
}

bool GuidedSearch::minimise(bool pool, double shareEnd) {
  if (usedRoutes() <= fewestRoutes_) return false;
  bool fewer = false;
  Budget& budget = engine_.budget();
  onTrueCosts([&] {
    const int64_t steps =
        kEliminationSteps + kEliminationStepsPerCustomer * static_cast<int64_t>(problem_.customers.size());
    const Wide before = best_.cost;
    const std::vector<std::vector<int>> start = solution_.snapshot();
    fewer = pool ? repair_.eliminateRoute(attempts_++, steps, shareEnd) : ruin_.removeRoute(shareEnd);
    fewer = fewer && solution_.unplacedCount() == 0 && engine_.trueCost() < before;
    if (fewer) parent_ = start;
    // A route removed by strings: the same from other small routes (where the removal lands
    // decides much of what the distance can reach). With pairs every landing is annealed briefly
    // and the best result kept (the landing's own cost tells little of where it leads); else the
    // cheapest landing is kept.
    if (fewer && !pool && pairsAlternate_) {
      const RuinStyle style = annealStyle();
      auto settle = [&] {
        offer();
        record();
        ruin_.anneal(
            budget.fraction(), std::min(1.0, budget.fraction() + kLandingAnneal), kHot, kCold, [this] { record(); },
            style);
      };
      settle();
      for (int k = 0; k < kFurtherRemovals && !budget.exhausted() && !budget.beyond(shareEnd); ++k) {
        solution_.restore(start);
        engine_.resync();
        if (ruin_.removeRoute(shareEnd) && solution_.unplacedCount() == 0) settle();
      }
    } else if (fewer && !pool) {
      offer();
      std::vector<std::vector<int>> chosen = solution_.snapshot();
      Wide chosenCost = engine_.trueCost();
      for (int k = 0; k < kFurtherRemovals && !budget.exhausted() && !budget.beyond(shareEnd); ++k) {
        solution_.restore(start);
        engine_.resync();
        const bool removed = ruin_.removeRoute(shareEnd) && solution_.unplacedCount() == 0;
        if (removed) offer();
        if (removed && engine_.trueCost() < chosenCost) {
          chosen = solution_.snapshot();
          chosenCost = engine_.trueCost();
        }
      }
      solution_.restore(chosen);
      engine_.resync();
    }
    if (fewer) record();
  });
  return fewer;
}

void GuidedSearch::alternate() {
  Budget& budget = engine_.budget();
  const bool fewerRoutesPay = problem_.fixedCost > 0;
  int failures = 0, wait = 0, stale = 0;
  if (fewerRoutesPay && pairsAlternate_ && windowed_ && !annealStyle().regret) {
    // Pairs with windows on long routes: one route fewer by strings (its landings annealed, the
    // best kept) until an attempt fails; the next attempt goes to the ejection pool.
    while (!budget.exhausted() && minimise(false, std::min(1.0, budget.fraction() + kLongPairsFirstShare))) {
    }
    failures = 1;
    wait = 1 << failures;
  } else if (fewerRoutesPay) {
    eliminateRoutes(kFirstEliminationShare, kFirstEliminationFailures);
  }
  while (!engine_.budget().exhausted()) {
    // On long routes with windows, after turns that found no better solution and once one route
    // fewer failed twice, a new landing at the count from the solution before the last route
    // elimination.
    if (longWindows_ && fewerRoutesPay && stale >= kStaleTurns && failures >= 2 && !parent_.empty()) {
      stale = 0;
      reland(relands_++ % 2 == 1, std::min(1.0, budget.fraction() + kMinimiseSlice));
      continue;
    }
    if (fewerRoutesPay && wait-- <= 0) {
      // Route minimisation, by strings and by the ejection pool in turn.
      const bool fewer = minimise(failures % 2 == 1, std::min(1.0, budget.fraction() + kMinimiseSlice));
      if (fewer) {
        failures = wait = 0;
        continue;
      }
      ++failures;
      wait = 1 << std::min(failures, 4);
    }
    const Wide before = best_.cost;
    if (longWindows_) {
      // From an elite member, annealing, then guided search from where the annealing ends; the
      // guided search's best goes to the elite.
      startSlice(false);
      onTrueCosts(
          [&] {
            ruin_.anneal(budget.fraction(), std::min(1.0, budget.fraction() + kAnnealSlice), kHot, kCold,
                         [this] { record(); });
          },
          false);
      slice_.found = false;
      record();
      guide(std::min(1.0, budget.fraction() + kGuidedSlice));
      endSlice();
    } else if (const RuinStyle style = annealStyle(); style.regret && stale >= kPairStaleTurns && kick()) {
      // With pairs on short routes, after a turn without a better solution: annealing from the best
      // solution kicked, and guided search from where it ends.
      onTrueCosts(
          [&] {
            ruin_.anneal(
                budget.fraction(), std::min(1.0, budget.fraction() + kAnnealSlice), kHot, kCold, [this] { record(); },
                style);
          },
          false);
      guide(std::min(1.0, budget.fraction() + kGuidedSlice));
    } else if (pairsAlternate_ && windowed_ && !style.regret && stale >= kPairStaleTurns &&
               reland(false, std::min(1.0, budget.fraction() + kMinimiseSlice), true)) {
      // With pairs on long routes, after a turn without a better solution: a new landing at the
      // count by strings from the solution before the last route elimination, annealed, and guided
      // search from where it ends (the best solution's optimum is deep there; reheating it seldom
      // leaves it).
      onTrueCosts(
          [&] {
            ruin_.anneal(
                budget.fraction(), std::min(1.0, budget.fraction() + kAnnealSlice), kLongPairsHot, kLongPairsCold,
                [this] { record(); }, style);
          },
          false);
      guide(std::min(1.0, budget.fraction() + kGuidedSlice));
    } else {
      // With pairs both from the best solution.
      const bool deep = windowed_ && !style.regret;
      const double reheat = deep ? static_cast<double>(1 << std::min(stale, kLongPairsReheats)) : 1.0;
      const double hot = (deep ? kLongPairsHot : kHot) * reheat, cold = (deep ? kLongPairsCold : kCold) * reheat;
      onTrueCosts([&] {
        ruin_.anneal(
            budget.fraction(), std::min(1.0, budget.fraction() + kAnnealSlice), hot, cold, [this] { record(); }, style);
      });
      guide(std::min(1.0, budget.fraction() + kGuidedSlice));
    }
    restoreBest();
    stale = best_.cost < before ? 0 : stale + 1;
  }
}

void GuidedSearch::run() {
  if (problem_.customers.empty()) return;
  search_.setOnMove([this] { record(); });
  repair_.setOnLanding([this] { offer(); });
  search_.activateAll();
  search_.descend();
  record();
  if (turns_) {
    alternate();
    search_.setOnMove(nullptr);
    repair_.setOnLanding(nullptr);
    return;
  }
  const bool fewerRoutesPay = problem_.fixedCost > 0;
  if (fewerRoutesPay) eliminateRoutes(kEliminationShare, kEliminationFailures);
  int optima = 0;
  while (!engine_.budget().exhausted()) {
    if (!penalise()) break;
    search_.descend();
    record();
    if (fewerRoutesPay && ++optima % kOptimaBetweenEliminations == 0) eliminateRoutes(0.9, 1);
    // A stalled search on a windowed model where fewer routes pay goes on from another elite member.
    if (fewerRoutesPay && windowed_ && engine_.budget().fraction() - sliceImproved_ > kStallShare && startSlice(true)) {
      search_.activateAll();
      search_.descend();
      record();
    }
  }
  endSlice();
  search_.setOnMove(nullptr);
  repair_.setOnLanding(nullptr);
}

}  // namespace routing
