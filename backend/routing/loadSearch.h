#pragma once
// Local search on routes from one depot where a route may carry more than the capacity at a
// price per unit of excess: relocating one customer or two in a row (also reversed),
// swapping one or two customers for one or two, 2-opt within a route and both kinds of
// 2-opt* between routes, each customer tried against its nearest customers (granular
// neighbourhood), and SWAP* between routes that hold neighbours, until no move lowers
// distance plus the price of excess. Moves that reverse a part of a route price the reversal
// from each route's cumulative costs both ways; there is one load per customer.
#include <cstdint>
#include <set>
#include <vector>

#include "routing/budget.h"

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

  double d(int a, int b) const {
    return dist[static_cast<size_t>(a) * static_cast<size_t>(customers + 1) + static_cast<size_t>(b)];
  }
};

using LoadRoutes = std::vector<std::vector<int>>;  // per route its customers, in order

double routesDistance(const LoadModel& model, const LoadRoutes& routes);
int64_t routesExcess(const LoadModel& model, const LoadRoutes& routes);

class LoadSearch {
 public:
  LoadSearch(const LoadModel& model, Rng& rng, Budget& budget);
  // Descends from the given routes (at most model.routes of them) with the given price per
  // unit of excess load; the result replaces them, empty routes left out. Stops early when
  // the budget ends (the routes are then still a complete solution).
  void run(LoadRoutes& routes, double penalty);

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

  void setRoute(int r, const std::vector<int>& customers);
  void update(int r);
  void insertAfter(int u, int after);
  void swapNodes(int u, int v);
  std::vector<int> sequence(int r) const;

  void setU(int u);
  void setV(int v);
  bool relocate();            // u after v
  bool relocatePair();        // u, x after v
  bool relocateReversed();    // x, u after v
  bool swapOne();             // u with v
  bool swapPairOne();         // u, x with v
  bool swapPairs();           // u, x with v, y
  bool twoOpt();              // within a route: reverse x .. v
  bool twoOptStarReversed();  // u -> v and x -> y
  bool twoOptStar();          // u -> y and v -> x
  // SWAP*: u of route a and v of route b change routes, each to its cheapest position in
  // the other route (or u, or v, alone moves to its cheapest position there).
  struct Insertions {
    double cost[3];
    int after[3];  // insert after this node; -1: none
  };
  bool swapStar(int a, int b);
  void cheapestInsertions(int u, int r, Insertions& out) const;
  double insertionWithout(const Insertions& options, int u, int removed, int& after) const;
  void swapStarPass(int loop);
  bool interPrune(double delta) const { return delta >= price(load_[ru_]) + price(load_[rv_]); }
  void applied(int r1, int r2);

  const LoadModel& model_;
  Rng& rng_;
  Budget& budget_;
  int n_, routes_;
  double penalty_ = 1;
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
  int moves_ = 0;
  bool improved_ = false;
  // The move's context: u, its successor x and their route; v, y and theirs.
  int u_ = 0, x_ = 0, uPrev_ = 0, xNext_ = 0, ru_ = 0;
  int v_ = 0, y_ = 0, vPrev_ = 0, yNext_ = 0, rv_ = 0;
  int64_t du_ = 0, dx_ = 0, dv_ = 0, dy_ = 0;
};

}  // namespace routing
