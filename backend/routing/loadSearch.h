#pragma once
// Local search on routes from one depot where a route may carry more than the capacity at a
// price per unit of excess: relocating one customer or two in a row (also reversed),
// swapping one or two customers for one or two, 2-opt within a route and both kinds of
// 2-opt* between routes, each customer tried against its nearest customers (granular
// neighbourhood), and SWAP* between routes that hold neighbours, until no move lowers
// distance plus the price of excess. Moves that reverse a part of a route price the reversal
// from each route's cumulative costs both ways; there is one load per customer.
// With time windows a route may also be late at a price per unit of time warp: each route
// keeps the schedule summary of every prefix and suffix, so that a move between routes is
// priced in constant time, and the stretches within it that the moves of one customer share
// (routeStretches.h), so that a move within a route is too, reversals included; moves that
// reverse a part of a route between routes are left out there.
#include <cstdint>
#include <initializer_list>
#include <set>
#include <vector>

#include "routing/budget.h"
#include "routing/routeStretches.h"
#include "routing/timeWarp.h"

namespace routing {

// Customers are numbered 1 .. customers; 0 is the depot.
struct LoadModel {
  int customers = 0;
  int routes = 0;  // the most routes a solution may use
  int64_t capacity = 0;
  std::vector<int64_t> demand;  // per node
  std::vector<double> dist;     // (customers + 1)^2, by from and to
  bool symmetric = true;
  std::vector<std::vector<int>> near;  // per node: the nearest customers, nearest first
  // Time windows; none when travel is empty. Per node its window (the depot's: the route
  // start's), the route end's window, and the travel time by from and to (with the service
  // at the node left).
  std::vector<int64_t> open, close;
  int64_t endOpen = 0, endClose = 0;
  std::vector<int64_t> travel;

  double d(int a, int b) const {
    return dist[static_cast<size_t>(a) * static_cast<size_t>(customers + 1) + static_cast<size_t>(b)];
  }
  bool windowed() const { return !travel.empty(); }
  int64_t t(int a, int b) const {
    return travel[static_cast<size_t>(a) * static_cast<size_t>(customers + 1) + static_cast<size_t>(b)];
  }
};

using LoadRoutes = std::vector<std::vector<int>>;  // per route its customers, in order

double routesDistance(const LoadModel& model, const LoadRoutes& routes);
int64_t routesExcess(const LoadModel& model, const LoadRoutes& routes);
// The total time warp of the routes, 0 without windows.
int64_t routesWarp(const LoadModel& model, const LoadRoutes& routes);

class LoadSearch {
 public:
  LoadSearch(const LoadModel& model, Rng& rng, Budget& budget);
  // Descends from the given routes (at most model.routes of them) with the given price per
  // unit of excess load and per unit of time warp; the result replaces them, empty routes
  // left out. Stops early when the budget ends (the routes are then still a complete solution).
  void run(LoadRoutes& routes, double penalty, double warpPenalty = 0);

 private:
  bool isDepot(int node) const { return node > n_; }
  int client(int node) const { return isDepot(node) ? 0 : node; }
  int startOf(int r) const { return n_ + 1 + r; }
  int endOf(int r) const { return n_ + 1 + routes_ + r; }
  double cost(int a, int b) const { return model_.d(client(a), client(b)); }
  double price(int64_t load) const {
    return load > model_.capacity ? penalty_ * static_cast<double>(load - model_.capacity) : 0.0;
  }
  int64_t demand(int node) const { return model_.demand[static_cast<size_t>(client(node))]; }
  // Time warp: a node's own window, the travel between nodes, the price of a route's warp.
  const WarpSegment& window(int node) const { return windows_[static_cast<size_t>(node)]; }
  // The schedule of route r's customers at positions from .. to, from its table.
  const WarpSegment& between(int r, int from, int to) const;
  int64_t travel(int a, int b) const { return model_.t(client(a), client(b)); }
  double warpPrice(int64_t warp) const { return warpPenalty_ * static_cast<double>(warp); }
  // The warp of the route prefix up to p, the given nodes, then the route suffix from q.
  int64_t warpThrough(int p, std::initializer_list<int> middle, int q) const;
  // The warp of a route made of pieces of routes: positions from .. to (to < from: backwards).
  struct Piece {
    int route, from, to;
  };
  int64_t warpOf(std::initializer_list<Piece> pieces) const;
  // The change of the price of a route's warp when it is made of these pieces of itself (the
  // first a prefix, the last a suffix); infinite when delta plus the least change is no gain.
  double intraWarpChange(double delta, std::initializer_list<Piece> pieces) const;
  // The change of the warp's price when routes a and b take these warps (a == b: one route).
  double warpChange(int a, int64_t warpA, int b, int64_t warpB) const;
  int pos(int node) const { return pos_[static_cast<size_t>(node)]; }
  // The price of u's route's warp and v's: no move gains more from the windows.
  double warpAtStake() const {
    return warpPrice(warp_[static_cast<size_t>(ru_)]) + (rv_ != ru_ ? warpPrice(warp_[static_cast<size_t>(rv_)]) : 0.0);
  }
  double exactSwapStar(int a, int b, int u, int afterU, int v, int afterV);

  void setRoute(int r, const std::vector<int>& customers);  // link, then update
  void link(int r, const std::vector<int>& customers);      // next_ and prev_ only
  void update(int r);
  void insertAfter(int u, int after);
  void swapNodes(int u, int v);
  std::vector<int> sequence(int r) const;

  void setU(int u);
  void setV(int v);
  template <bool W>
  bool relocate();  // u after v
  template <bool W>
  bool relocatePair();  // u, x after v
  template <bool W>
  bool relocateReversed();  // x, u after v
  template <bool W>
  bool swapOne();  // u with v
  template <bool W>
  bool swapPairOne();  // u, x with v
  template <bool W>
  bool swapPairs();  // u, x with v, y
  template <bool W>
  bool twoOpt();  // within a route: reverse x .. v
  template <bool W>
  bool twoOptStarReversed();  // u -> v and x -> y
  template <bool W>
  bool twoOptStar();  // u -> y and v -> x
  // SWAP*: u of route a and v of route b change routes, each to its cheapest position in
  // the other route (or u, or v, alone moves to its cheapest position there).
  struct Insertions {
    double cost[3];
    int after[3];  // insert after this node; -1: none
  };
  template <bool W>
  bool swapStar(int a, int b);
  template <bool W>
  void cheapestInsertions(int u, int r, Insertions& out) const;
  // Where a customer leaves from: its neighbours, the arc that joins them once it has left and
  // the change of taking it out; with windows also the price of its route's warp and the most
  // that any visit in its place can take off that price (as a change, at most 0).
  struct Leaving {
    int prev, next;
    double arc, change, now, relief;
  };
  template <bool W>
  void leaving(const std::vector<int>& customers, std::vector<Leaving>& out) const;
  // Of the listed places, the first (the cheapest) that does not touch the removed customer
  // that left `gap`; -1: none.
  static int firstUsable(const Insertions& options, int removed, const Leaving& gap);
  // The cheapest place of u in the route that a customer left (gap): that place, whose distance
  // is inPlace, or the listed one.
  template <bool W>
  double insertionWithout(const Insertions& options, int listed, int u, const Leaving& gap, double inPlace,
                          int& after) const;
  template <bool W>
  void swapStarPass(int loop);
  // One descent over every customer and SWAP*, with windows (W) or without.
  template <bool W>
  void descend();
  template <bool W>
  bool interPrune(double delta) const {
    return delta >=
           price(load_[static_cast<size_t>(ru_)]) + price(load_[static_cast<size_t>(rv_)]) + (W ? warpAtStake() : 0.0);
  }
  void applied(int r1, int r2);

  const LoadModel& model_;
  Rng& rng_;
  Budget& budget_;
  int n_, routes_;
  double penalty_ = 1, warpPenalty_ = 0;
  const bool windowed_;
  std::vector<WarpSegment> forward_, backward_;  // per node: its route's prefix up to it, suffix from it
  std::vector<int64_t> warp_;                    // per route
  std::vector<std::vector<int>> nodes_;          // per route: its nodes, depots included (with windows)
  // Per route with windows, per arc p -> q of it: what a visit inserted between p and q is priced
  // on (the time warp of the prefix up to p and of the suffix from q, apart: the warp is
  // warp + the lateness at the visit and at q).
  struct Gap {
    int from;                  // p
    int fromClient, toClient;  // p and q as rows of the model's tables
    int64_t end, warp;         // the earliest start at p after the prefix, the prefix's warp plus the suffix's
    int64_t latest;            // the latest start at q that adds no warp to the suffix
    double arc;                // cost(p, q)
  };
  std::vector<std::vector<Gap>> gaps_;
  // With windows, per customer u and per node p as rows of the model's tables: the arc p -> u
  // (arcsTo_) and u -> p (arcsFrom_), each its distance and travel time, so that u's insertions
  // read two short rows instead of a column of each table.
  struct Arc {
    double dist;
    int64_t time;
  };
  std::vector<Arc> arcsTo_, arcsFrom_;
  std::vector<WarpSegment> windows_;  // per node
  // Per route, the schedules of its stretches of customers, by the line of a fixed first or
  // last position, built as far as asked for after the route changed.
  mutable RouteStretches stretches_;
  std::vector<int> next_, prev_, route_, pos_;
  std::vector<int64_t> cumLoad_;         // per node: load from the route start up to the node
  std::vector<double> along_, against_;  // per node: cost from the route start to it, and back
  std::vector<int> tested_;              // per customer: the move count when last tried
  std::vector<int64_t> load_;            // per route
  std::vector<int> size_, modified_;
  std::set<int> empty_;
  std::vector<int> order_;
  std::vector<int> swapTested_;  // per route: the move count when SWAP* last tried it
  std::vector<Insertions> intoB_, intoA_;
  std::vector<int> seqA_, seqB_, mark_;
  std::vector<Leaving> outA_, outB_;  // SWAP*: per customer of routes a and b, where it leaves from
  int moves_ = 0;
  bool improved_ = false;
  // The move's context: u, its successor x and their route; v, y and theirs.
  int u_ = 0, x_ = 0, uPrev_ = 0, xNext_ = 0, ru_ = 0;
  int v_ = 0, y_ = 0, vPrev_ = 0, yNext_ = 0, rv_ = 0;
  int64_t du_ = 0, dx_ = 0, dv_ = 0, dy_ = 0;
  // The arcs around u, around v and between them that most moves of the pair price (setV
  // reads those between them, so it comes after setU).
  double uPrevU_ = 0, uX_ = 0, xU_ = 0, xXNext_ = 0, uPrevX_ = 0, uPrevXNext_ = 0;
  double vPrevV_ = 0, vY_ = 0, yYNext_ = 0;
  double vU_ = 0, uY_ = 0, xY_ = 0, vX_ = 0, uPrevV_ = 0, vPrevU_ = 0;
};

}  // namespace routing
