#pragma once
// SWAP*: a customer u of route A and a customer v of route B change routes, each going to
// its cheapest position in the other route (not necessarily the place the other one left).
// For a pair of routes the three cheapest insertion positions of every customer in the
// other route are found first; every one of the |A| x |B| exchanges is then priced in O(1),
// since at most two of those positions disappear with the customer taken out.
//
// Route pairs are tried where a customer of one route is among the granular neighbours of a
// customer of the other (in either direction), and only when one of the two changed since
// the pair was last tried. It runs on models whose every checked dimension is a load (a
// value per visit, no slack, customer ranges that never bind) and that have no pairs and no
// cumul constraints: a route's feasibility is then its total load, checked in O(1). The
// chosen exchange still goes through the move engine, which prices and checks it in full.
#include <cstdint>
#include <functional>
#include <vector>

#include "routing/moves.h"
#include "routing/neighbours.h"

namespace routing {

class SwapStar {
 public:
  SwapStar(MoveEngine& engine, const Neighbours& neighbours);

  // Whether the model allows the O(1) checks.
  static bool applies(const Problem& problem);
  bool enabled() const { return enabled_; }
  // Route r changed: its visits, or the search cost of its arcs.
  void changed(int r);
  // Tries every due pair of routes once and applies each improving exchange it finds,
  // calling applied() after it. Returns whether any was applied.
  bool pass(const std::function<void()>& applied);

 private:
  struct Slot {
    Wide cost;
    int after;  // insertion after this position; -1: none
  };
  struct Cheapest {
    Slot slot[3];
    void add(Wide cost, int after);
  };
  struct Exchange {
    Wide delta = 0;
    int i = -1, j = -1;            // the positions of u in A and of v in B
    int uAfter = -1, vAfter = -1;  // u goes after this position of B, v after this of A
  };

  bool tryPair(int a, int b);
  // For every customer of route `from`, its three cheapest positions in route `into`.
  void cheapestPositions(int from, int into, std::vector<Cheapest>& out) const;
  // The cheapest place of x in route r once the visit at position gone left it: in that
  // place, or at one of the cached positions not next to it. Sets `after` to the position
  // of r that x follows.
  Wide bestPlace(const Cheapest& cached, int r, int gone, int x, int& after) const;
  // Route r with `out` taken out and `in` added, on every checked dimension.
  bool loadFits(int r, const std::vector<int64_t>& load, int out, int in) const;
  void totalLoad(int r, std::vector<int64_t>& load) const;
  void spellOut(int a, int b, const Exchange& e, NewRoute* next) const;
  void markAdjacent(int a);

  MoveEngine& engine_;
  const Solution& solution_;
  const Problem& problem_;
  const Neighbours& neighbours_;
  bool enabled_ = false;
  std::vector<std::vector<int>> reverse_;  // per index: the customers that list it as a neighbour
  std::vector<uint64_t> modified_;         // per route: clock of its last change
  std::vector<uint64_t> tested_;           // per route: clock when its pairs were last tried
  uint64_t clock_ = 0;
  std::vector<char> adjacent_;  // per route, scratch
  std::vector<int> adjacentList_;
  std::vector<Wide> removalA_, removalB_;
  std::vector<Cheapest> intoB_, intoA_;
  std::vector<int64_t> loadA_, loadB_;  // per checked dimension: the routes' total loads
};

}  // namespace routing
