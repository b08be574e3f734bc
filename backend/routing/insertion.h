#pragma once
// Entities that are inserted as a whole (a single customer, or the two indices of a pair)
// and their cheapest feasible insertion into a route.
#include <vector>

#include "routing/moves.h"
#include "routing/visitSegments.h"

namespace routing {

struct Entity {
  int first;
  int second;  // -1 for a single customer
  bool ordered;
};

// One entity per single customer and per pair, in index order of their first index.
std::vector<Entity> makeEntities(const Problem& problem);

struct Insertion {
  bool found = false;
  Wide delta = 0;
  NewRoute route;
};

// A place for an entity in a route: its first index (of the order) after position i, its
// second after position k (i <= k), and the change of the search cost.
struct Placement {
  Wide delta;
  int i, k;
  bool swapped;  // an unordered pair with its second index first
};

// The entity's new route: route r with the placement.

// The first of the cheapest placements of a pair on the route that segments summarise, in its
// order and, when unordered, with its second index first (swapped; the first order wins ties),
// in one sweep per order. blocked and tried as for VisitSegments::cheapestPair. False when none.
bool cheapestPair(const VisitSegments& segments, const CostModel& costs, const Entity& pair,
                  const std::vector<char>& blocked, int64_t& tried, Placement& out);
NewRoute placed(int r, int routeSize, const Entity& entity, const Placement& at);

// Every placement of an entity into route r that the dimensions allow, in the order
// (order, i, k), with its cost change; the route's vehicle, pairs on the route and pair
// order are respected by construction, cumul constraints between indices are not checked.
// Spends one unit of work per position tried. adjacentPairs: a pair's two indices only
// next to each other (a scan in O(route) instead of O(route^2)).
class PlacementScan {
 public:
  explicit PlacementScan(MoveEngine& engine) : engine_(engine), segments_(engine.solution().problem()) {}
  const std::vector<Placement>& scan(const Entity& entity, int r, bool adjacentPairs = false);
  // The first of the cheapest placements that scan lists, without listing them: a pair in
  // one sweep over the route, spending one unit of work per summary it extends or closes.
  // blocked: per position (the route's size - 1 entries) or empty; nothing goes after a
  // blocked position. False when no placement is left.
  bool cheapest(const Entity& entity, int r, Placement& out, const std::vector<char>& blocked = {});

 private:
  MoveEngine& engine_;
  VisitSegments segments_;
  std::vector<Placement> placements_;
};

class Inserter {
 public:
  explicit Inserter(MoveEngine& engine) : engine_(engine), scan_(engine) {}
  // The cheapest feasible insertion of an entity into route r (nothing when none is feasible).
  Insertion best(const Entity& entity, int r, bool adjacentPairs = false);

 private:
  MoveEngine& engine_;
  PlacementScan scan_;
  std::vector<Placement> sorted_;
};

}  // namespace routing
