#pragma once
// Descent with granular neighbourhoods and an active-node queue (don't-look bits):
// relocate and or-opt (chains of 1 to 3, both directions), exchange and cross-exchange,
// 2-opt, 2-opt*, moves into an empty route, and pair relocate / pair exchange. A descent
// from all nodes (after activateAll) also tries SWAP* between neighbouring routes, where the
// model allows it, each time no active node is left; the short descents that follow a few
// activated nodes do without it, since its pass over route pairs would cost more than the
// few improvements it finds there.
#include <functional>
#include <utility>
#include <vector>

#include "routing/insertion.h"
#include "routing/moves.h"
#include "routing/neighbours.h"
#include "routing/swapStar.h"

namespace routing {

class LocalSearch {
 public:
  LocalSearch(MoveEngine& engine, const Neighbours& neighbours);

  // Improves until no active node has an improving move or the budget ends.
  // Returns false when the budget ended first.
  bool descend();
  void activate(int index);
  void activateAll();
  // Called after every applied move (to record a new best solution).
  void setOnMove(std::function<void()> hook) { onMove_ = std::move(hook); }

 private:
  bool improveNode(int u);
  bool applied();  // after an applied move: activate its nodes, call the hook

  // Operators (ops_*.cpp); each applies the first improving move it finds.
  bool chainMoves(int u, int v);
  bool crossExchange(int u, int v);
  bool exchange(int u, int v);
  bool twoOpt(int u, int v);
  bool twoOptStar(int u, int v);
  bool intoEmptyRoute(int u);
  bool pairRelocate(int u);
  bool pairExchange(int u, int v);

  // No pair leaves positions a..b of the route.
  bool chainIsClosed(int route, int a, int b) const { return !pairs_ || pairsStayIn(route, a, b); }
  bool pairsStayIn(int route, int a, int b) const;
  // The search cost of an arc, and of visits from..to of a route taken forward or reversed.
  Wide arc(int from, int to) const { return solution_.costs().arc(from, to); }
  static Wide along(const Route& route, int from, int to, bool reversed) {
    const size_t a = static_cast<size_t>(from), b = static_cast<size_t>(to);
    return reversed ? route.bwd[b] - route.bwd[a] : route.fwd[b] - route.fwd[a];
  }
  // A move priced directly that does not lower the cost counts as evaluated and is dropped
  // before it is spelled out for the move engine (which prices it again the same way).
  bool worthless(Wide delta) {
    if (delta < 0) return false;
    engine_.budget().spend();
    return true;
  }
  bool moveChain(int route, int a, int b, bool reversed, int target, int after);
  bool sameClass(int r1, int r2) const;
  int emptyRouteOfClass(int vehicleClass) const;

  MoveEngine& engine_;
  Solution& solution_;
  const Problem& problem_;
  const Neighbours& neighbours_;
  const bool pairs_;  // the problem has pairs
  std::vector<int> queue_;
  size_t head_ = 0;
  std::vector<char> queued_;
  std::function<void()> onMove_;
  struct PairMove {
    Wide delta;
    int route;
    Placement at;
  };
  PlacementScan scan_;
  std::vector<PairMove> moves_;
  SwapStar swapStar_;
  bool fullDescent_ = false;  // since activateAll, until the descent ends
};

}  // namespace routing
