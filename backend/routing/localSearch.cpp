/*
 * Runs the descent from a queue of active nodes. Each node popped is tried against its neighbours,
 * the first improving move is applied, and the nodes at the joints of that move are queued again,
 * so work stays near what changed. When a descent begun by activateAll drains the queue, a
 * SwapStar pass may refill it, and the descent ends once that pass applies nothing. The queue, its
 * head and the queued flags must change together.
 */
#include "routing/localSearch.h"

#include <algorithm>

namespace routing {

LocalSearch::LocalSearch(MoveEngine& engine, const Neighbours& neighbours)
    : engine_(engine),
      solution_(engine.solution()),
      problem_(engine.solution().problem()),
      neighbours_(neighbours),
      pairs_(std::any_of(problem_.partner.begin(), problem_.partner.end(), [](int p) { return p >= 0; })),
      queued_(static_cast<size_t>(engine.solution().problem().numIndices), 0),
      scan_(engine),
      swapStar_(engine, neighbours) {}

// The flag keeps an index from waiting twice. Route starts and ends are dropped here, so callers
// may pass the engine's touched list unfiltered.
void LocalSearch::activate(int index) {
  if (problem_.isEndpoint(index) || queued_[static_cast<size_t>(index)]) return;
  queued_[static_cast<size_t>(index)] = 1;
  queue_.push_back(index);
}

void LocalSearch::activateAll() {
  for (int c : problem_.customers) activate(c);
  for (int r = 0; r < solution_.numRoutes(); ++r) swapStar_.changed(r);
  fullDescent_ = true;
}

bool LocalSearch::applied() {
  for (int index : engine_.touched()) {
    activate(index);
    swapStar_.changed(solution_.routeOf(index));
  }
  if (onMove_) onMove_();
  return true;
}

bool LocalSearch::descend() {
  for (;;) {
    while (head_ < queue_.size()) {
      // Nodes not yet popped stay queued with their flags set, so a later descent resumes with
      // them.
      if (engine_.budget().exhausted()) return fullDescent_ = false;
      const int u = queue_[head_++];
      // Cleared before the node is tried, so that a move touching u can queue it again.
      queued_[static_cast<size_t>(u)] = 0;
      if (head_ > 4096 && head_ * 2 > queue_.size()) {
        // Drops the consumed front once it is over half the queue: with head_ at 5000 and 9000
        // entries, 10000 > 9000 and 4000 remain.
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
      }
      if (!solution_.placed(u)) continue;
      if (improveNode(u)) activate(u);
    }
    queue_.clear();
    head_ = 0;
    // The exchanges activate the nodes they move; without any, this is a local optimum.
    if (!fullDescent_ || !swapStar_.pass([this] { applied(); })) {
      fullDescent_ = false;
      return !engine_.budget().exhausted();
    }
  }
}

bool LocalSearch::improveNode(int u) {
  const bool paired = problem_.partner[static_cast<size_t>(u)] >= 0;
  for (int v : neighbours_.of(u)) {
    if (!solution_.placed(v)) continue;
    if (chainMoves(u, v)) return applied();
    if (solution_.routeOf(u) == solution_.routeOf(v)) {
      if (twoOpt(u, v)) return applied();
      if (exchange(u, v)) return applied();
    } else {
      if (exchange(u, v)) return applied();
      if (crossExchange(u, v)) return applied();
      if (twoOptStar(u, v)) return applied();
      if (paired && pairExchange(u, v)) return applied();
    }
    if (engine_.budget().exhausted()) return false;
  }
  if (paired && pairRelocate(u)) return applied();
  if (intoEmptyRoute(u)) return applied();
  return false;
}

// For positions 2..4, a partner at position 5 or in another route gives false; visits without a
// partner never matter.
bool LocalSearch::pairsStayIn(int route, int a, int b) const {
  const Route& r = solution_.route(route);
  for (int k = a; k <= b; ++k) {
    const int partner = problem_.partner[static_cast<size_t>(r.visits[static_cast<size_t>(k)])];
    if (partner < 0) continue;
    if (solution_.routeOf(partner) != route) return false;
    const int at = solution_.posOf(partner);
    if (at < a || at > b) return false;
  }
  return true;
}

bool LocalSearch::sameClass(int r1, int r2) const {
  return problem_.vehicleClass[static_cast<size_t>(solution_.route(r1).vehicle)] ==
         problem_.vehicleClass[static_cast<size_t>(solution_.route(r2).vehicle)];
}

int LocalSearch::emptyRouteOfClass(int vehicleClass) const { return engine_.emptyRoute(vehicleClass); }

}  // namespace routing
