#pragma once
// Entities that are inserted as a whole (a single customer, or the two indices of a pair)
// and their cheapest feasible insertion into a route.
#include <vector>

#include "routing/moves.h"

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

class Inserter {
 public:
  explicit Inserter(MoveEngine& engine) : engine_(engine) {}
  // The cheapest feasible insertion of an entity into route r (nothing when none is feasible).
  Insertion best(const Entity& entity, int r);

 private:
  MoveEngine& engine_;
  std::vector<std::pair<Wide, NewRoute>> candidates_;
};

}  // namespace routing
