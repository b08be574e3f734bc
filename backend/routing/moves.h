#pragma once
// Evaluating and applying a move: a move is the new content of one or two routes, each
// given as pieces of the current solution. The engine computes the change of the search
// cost in O(pieces), checks feasibility only for improving moves, and applies a move by
// rebuilding the routes it changes. A move that joins two customers by an arc no route can
// take (the second's range ends before the first's earliest arrival) is refused without
// the full check.
#include <array>
#include <vector>

#include "routing/budget.h"
#include "routing/routeChecker.h"
#include "routing/solution.h"

namespace routing {

struct NewRoute {
  int route = -1;
  std::array<Piece, 8> pieces{};
  int count = 0;
  // Adds a piece of route r (positions from..to); empty ranges are left out.
  void part(int r, int from, int to, bool reversed = false) {
    if (from <= to) pieces[static_cast<size_t>(count++)] = routePart(r, from, to, reversed);
  }
  void single(int index) { pieces[static_cast<size_t>(count++)] = singleVisit(index); }
};

class MoveEngine {
 public:
  MoveEngine(Solution& solution, RouteChecker& checker, Budget& budget);

  // The change of the search cost if the routes took this content.
  Wide delta(const NewRoute* routes, int count) const;
  bool feasible(const NewRoute* routes, int count);
  // Applies the move when it lowers the search cost and is feasible. With several vehicle
  // classes, a route whose new content its vehicle cannot take may move to an empty
  // vehicle of another class that can, or trade vehicles with another route.
  bool improve(const NewRoute* routes, int count);
  void apply(const NewRoute* routes, int count);

  // The visits at the ends of the arcs the last applied move changed.
  const std::vector<int>& touched() const { return touched_; }
  Solution& solution() { return solution_; }
  Budget& budget() { return budget_; }
  RouteChecker& checker() { return checker_; }
  Wide trueCost() const { return trueCost_; }
  // After the solution was changed directly.
  void resync() {
    trueCost_ = solution_.cost();
    refreshEmpty();
  }
  // The first empty route of a vehicle class, or -1.
  int emptyRoute(int vehicleClass) const { return emptyByClass_[static_cast<size_t>(vehicleClass)]; }

 private:
  // The route `bad` of the move, whose vehicle cannot take its new content, goes to an empty
  // vehicle of another class (rehome) or trades vehicles with a route of another class that
  // the move leaves alone (trade); the two routes of a move may also trade their vehicles.
  bool rehome(const NewRoute* routes, int count, int bad);
  bool trade(const NewRoute* routes, int count, int bad);
  bool swapVehicles(const NewRoute* routes);
  // The content of a route (from a route's start to a route's end) on the vehicle of route
  // `target`; false when the content is not of that form or has too many pieces.
  bool onVehicleOf(const NewRoute& content, int target, NewRoute& out) const;
  int classOf(int route) const;
  // A new arc between two pieces that no route can take.
  bool joinsClosedArc(const NewRoute* routes, int count) const;
  void refreshEmpty();

  Solution& solution_;
  RouteChecker& checker_;
  Budget& budget_;
  Wide trueCost_;
  std::vector<int> touched_;
  std::array<std::vector<int>, 3> spelled_;
  std::vector<int> emptyByClass_;  // the first empty route of every vehicle class, or -1
  // Per pair of customer indices (numIndices * numIndices), 1 when the arc is closed; empty
  // when no arc is closed or the problem is too large for the table.
  std::vector<char> closedArc_;
};

}  // namespace routing
