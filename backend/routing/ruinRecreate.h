#pragma once
// Ruin and recreate: strings of adjacent visits are removed from a few routes around a
// random seed customer (a pair's partner goes with its mate), then put back one entity at a
// time at its cheapest feasible place, each place passed by with a small chance (blink
// insertion), in a random, demand, far, close or window order, or by regret (the entity that
// would lose most by not getting its cheapest route first). Steps are accepted by
// simulated annealing on the objective. Removing a whole route and recreating without
// opening one, with the entities that fit nowhere kept aside, is route minimisation.
#include <functional>
#include <vector>

#include "routing/insertion.h"

namespace routing {

// How the annealing ruins and recreates: the ruin's size as a multiple of the usual, and the
// recreate by regret instead of the blink order.
struct RuinStyle {
  double size = 1.0;
  bool regret = false;
};

class RuinRecreate {
 public:
  RuinRecreate(MoveEngine& engine, const std::vector<Entity>& entities, Rng& rng);

  // Removes strings around a random seed customer; the entities removed are in removed().
  // size: the number of strings, as a multiple of the usual (about ten customers in all).
  void ruin(double size = 1.0);
  // So many ruins in a row; removed() lists the entities of all of them.
  void ruinSeveral(int times);
  // Puts back every removed entity; opens a route only when allowed. False when some entity
  // fits nowhere (it is then left unplaced). In the blink order, or by regret: the entity whose
  // cheapest place beats its cheapest place on any other route by the most goes first (one that
  // fits on a single route before all others).
  bool recreate(bool allowNewRoutes, bool byRegret = false);
  const std::vector<int>& removed() const { return removed_; }
  // Like recreate, but goes on past the entities that fit nowhere (they are left unplaced).
  void recreateAll(bool allowNewRoutes);

  // Route minimisation: empties one small route and ruins and recreates, without opening a
  // route, keeping the entities that fit nowhere aside; a step is kept when fewer entities, or
  // ones left out less often so far, stay aside. True when every entity found a place before
  // the budget share shareEnd (one route fewer); else the solution is as it was.
  bool removeRoute(double shareEnd);

  // Simulated annealing of ruin-and-recreate steps on the objective, until the budget share
  // shareEnd; the temperature falls from `hot` to `cold` (shares of the mean arc cost) over
  // the shares [shareStart, shareEnd]. onAccepted runs after every accepted step. The solution
  // is left as the last accepted one.
  void anneal(double shareStart, double shareEnd, double hot, double cold, const std::function<void()>& onAccepted,
              RuinStyle style = {});

 private:
  void restoreCurrent();  // back to current_
  void buildAdjacency();  // at the first ruin: models that never ruin do not pay for it
  void removeString(int route, int around, int length);
  void removeIndex(int index);
  void sortRemoved();
  bool insertEntity(int e, bool allowNewRoutes);
  // The cheapest place of the entity in route r that the dimensions allow, each place
  // passed by with a small chance; false when none is left.
  bool cheapestBlinking(const Entity& entity, int r, Placement& best);
  bool usable(int r, bool allowNewRoutes) const;
  bool recreateByRegret(bool allowNewRoutes);
  double meanArcCost() const;
  double uniform() { return static_cast<double>(rng_.next() >> 11) * (1.0 / 9007199254740992.0); }

  MoveEngine& engine_;
  Solution& solution_;
  const Problem& problem_;
  const std::vector<Entity>& entities_;
  Rng& rng_;
  PlacementScan scan_;
  std::vector<int> entityOf_;               // per index
  std::vector<std::vector<int>> adjacent_;  // per customer: the nearest customers, nearest first
  bool adjacencyBuilt_ = false;
  std::vector<int64_t> demand_;                     // per entity
  std::vector<int64_t> depotDistance_;              // per entity
  std::vector<int64_t> windowStart_, windowWidth_;  // per entity; empty without windows
  std::vector<int> removed_;                        // entities
  std::vector<int> aside_, currentAside_;           // entities left unplaced
  std::vector<int64_t> absences_;                   // per entity: how often it was left aside
  int minimiseAttempt_ = 0;                         // picks among the smallest routes
  std::vector<char> ruinedRoute_;                   // per route
  std::vector<char> gone_;                          // per index, during a ruin
  std::vector<int> visits_;
  std::vector<char> blocked_;  // per position of a route, while a pair's place is sought
  struct Candidate {
    Wide delta;
    int route;
    Placement at;
  };
  std::vector<Candidate> candidates_;
  struct Cached {
    uint64_t version = ~uint64_t{0};
    bool any = false;
    Placement at{};
  };
  std::vector<Cached> cache_;     // per removed entity and route
  std::vector<char> regretDone_;  // per removed entity
  // The solution the annealing holds, with the versions of its routes.
  std::vector<std::vector<int>> current_;
  std::vector<uint64_t> versions_;
};

}  // namespace routing
