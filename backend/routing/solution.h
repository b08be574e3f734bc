#pragma once
// The search state: one route per vehicle as a visit vector (start, customers, end) with
// position maps and cached prefix and suffix summaries (costs along and against the
// route, dimension segments), rebuilt in O(route length) when a route changes.
#include <cstdint>
#include <vector>

#include "routing/costModel.h"
#include "routing/problem.h"
#include "routing/segment.h"

namespace routing {

// A piece of a new route: visits from..to (positions) of a route, forward or reversed;
// with route -1 the single index `from`.
struct Piece {
  int route;
  int from;
  int to;
  bool reversed;
};
inline Piece singleVisit(int index) { return Piece{-1, index, index, false}; }
inline Piece routePart(int route, int from, int to, bool reversed = false) { return Piece{route, from, to, reversed}; }

struct Route {
  int vehicle = 0;
  std::vector<int> visits;
  std::vector<Wide> fwd;             // fwd[k]: cost of visits[0..k] along the route
  std::vector<Wide> bwd;             // bwd[k]: cost of visits[0..k] travelled backwards
  std::vector<DimSegment> pre, suf;  // [k * checked dimensions + j]: visits[0..k] and visits[k..]
  // [k * checked dimensions + j], k up to the visit count: the transits of visits[0..k-1] on
  // checked dimension j when its transit is a value per visit (0 otherwise).
  std::vector<int64_t> loadBefore;
  Wide cost = 0;         // the objective's cost of the route
  bool paired = false;   // visits an index of a pair
  bool limited = false;  // visits an index with a cumul constraint
  int customers() const { return static_cast<int>(visits.size()) - 2; }
  bool empty() const { return visits.size() <= 2; }
};

class Solution {
 public:
  Solution(const Problem& problem, const CostModel& costs);
  Solution(const Solution&) = default;
  Solution& operator=(const Solution& other);

  const Problem& problem() const { return *problem_; }
  const CostModel& costs() const { return *costs_; }
  int numRoutes() const { return static_cast<int>(routes_.size()); }
  const Route& route(int r) const { return routes_[static_cast<size_t>(r)]; }
  int routeOf(int index) const { return routeOf_[static_cast<size_t>(index)]; }
  int posOf(int index) const { return posOf_[static_cast<size_t>(index)]; }
  bool placed(int index) const { return routeOf_[static_cast<size_t>(index)] >= 0; }
  int unplacedCount() const { return unplaced_; }
  // The vehicles that must be used (Problem::mustUse) whose routes are empty.
  int idleMustUse() const { return idleMustUse_; }
  // Every customer placed and every vehicle that must be used in use: a solution to keep.
  bool complete() const { return unplaced_ == 0 && idleMustUse_ == 0; }
  // Raised by every change of route r.
  uint64_t version(int r) const { return version_[static_cast<size_t>(r)]; }

  // Replaces the visits of route r (start and end included) and rebuilds its caches.
  void setRoute(int r, std::vector<int> visits);
  // Rebuilds the cost caches of route r (after penalties changed).
  void refreshCosts(int r);
  Wide cost() const;  // the objective, over all routes

  // Search cost of a new route made of pieces; O(number of pieces).
  Wide pieceCost(const Piece* pieces, int count) const;
  // The visits the pieces spell out.
  void spell(const Piece* pieces, int count, std::vector<int>& out) const;
  // The dimension segment of one piece on checked dimension j.
  DimSegment pieceSegment(const Piece& piece, int j) const;
  int firstOf(const Piece& piece) const;
  int lastOf(const Piece& piece) const;

  std::vector<std::vector<int>> snapshot() const;
  // Brings a snapshot up to date, copying only the routes changed since versions were taken.
  void snapshotInto(std::vector<std::vector<int>>& routes, std::vector<uint64_t>& versions) const;
  void restore(const std::vector<std::vector<int>>& routes);

 private:
  void rebuild(Route& route);

  const Problem* problem_;
  const CostModel* costs_;
  std::vector<Route> routes_;
  std::vector<int> routeOf_, posOf_;
  std::vector<uint64_t> version_;  // per route, raised by every change
  uint64_t changes_ = 0;
  int unplaced_ = 0;
  int idleMustUse_ = 0;
};

// Whether routes (one per vehicle, start and end included) leave no vehicle that must be used empty.
bool mustUseVehiclesUsed(const Problem& problem, const std::vector<std::vector<int>>& routes);

}  // namespace routing
