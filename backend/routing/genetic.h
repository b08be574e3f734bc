#pragma once
// A population search for models whose only constraint is a load within one capacity that
// every vehicle shares: parents by binary tournament, ordered crossover of their giant
// tours, the optimal split of the child's tour into routes, education by a local search
// that prices excess load, and survivors chosen by cost and by broken-pairs distance to the
// others, in two groups (feasible and overloaded); the price of excess adapts so that about
// a fifth of the children are feasible, and the population restarts when the best stalls.
// With time windows the routes may also be late at a price per unit of time warp that adapts
// the same way, and the number of routes is bounded by the engine's solution at the start
// (which route elimination has reduced); it may breed half of its children by exchanging whole
// routes between the parents instead, and a third from one parent by the ruin of a few strings
// (routeExchange.h). Only solutions that the engine's route checks accept become the result.
#include <vector>

#include "routing/guidedSearch.h"
#include "routing/loadSearch.h"
#include "routing/localSearch.h"
#include "routing/split.h"

namespace routing {

// True when the population search serves the problem exactly: every vehicle starts and
// ends at one depot and is alike on every dimension, at most one dimension takes part in
// the checks and it only sums a non-negative value per visit within a limit (no windows,
// spans, pairs or cumul constraints).
bool capacityOnly(const Problem& problem);
// capacityOnly with at most 400 customers: on larger problems the guided search did as well
// or better within the same time.
bool populationSearchFits(const Problem& problem);
// True when the population search with time warp serves the problem exactly: one depot,
// vehicles alike on every dimension, one dimension with a transit per arc and waiting as long
// as needed (time windows), at most one more that sums a non-negative value per visit with no
// slack (a load), no spans, pairs or cumul constraints.
bool windowsOnly(const Problem& problem);
// A fixed vehicle cost above any distance a solution can travel: fewer routes always pay.
bool vehiclesFirst(const Problem& problem);
// windowsOnly, with at most 150 customers: on larger ones the guided search did as well or better.
bool windowedPopulationFits(const Problem& problem);

// How the population search with windows breeds its children.
struct Breeding {
  // Of the children not bred by strings, all but one in `tourOdds` take whole routes of one
  // parent into the other (half of them at the usual 2); the others come from the parents'
  // giant tours.
  bool byRoutes = false;
  // Per customer, the neighbours the local search tries; 0: as many as without windows.
  int neighbours = 0;
  // One child in `stringOdds` (a third at the usual 3) comes from one parent that loses a few
  // strings of customers, put back where they cost least (routeExchange.h), before the other
  // kinds share the rest.
  bool byStrings = false;
  int stringOdds = 3;
  int tourOdds = 2;
};

class GeneticSearch {
 public:
  // The engine's solution must be complete; it seeds the population. polish descends on the
  // engine's solution and is used on every new best solution. With windows (windowsOnly) no
  // solution uses more routes than the engine's solution.
  // routeBound > 0: at most so many routes instead of the fleet (with windows, where the
  // route count comes first: vehiclesFirst).
  // breeding applies with windows only.
  GeneticSearch(MoveEngine& engine, LocalSearch& polish, Rng& rng, BestSolution& best, int routeBound = 0,
                Breeding breeding = {});
  // Runs until the budget or its share shareEnd ends; the best solution found is in best.
  // A later call goes on with the same population.
  void run(double shareEnd = 1.0);
  // Makes the first members only, as run(0.0) does; with windows, after `members` of them (0:
  // never) it makes no more when their least time warp is `warpShare` of the depot's window or
  // more (leastWarpShare): the bound is then out of reach.
  void firstMembers(int members = 0, double warpShare = 0.0);
  // From now on breeds by the shares of `breeding` (with windows; the neighbours of the local
  // search stay those given at the start).
  void breedAs(const Breeding& breeding);
  // With windows: the least time warp of a member as a share of the depot's window (0 when
  // one is on time, or without windows).
  double leastWarpShare() const;

 private:
  struct Individual {
    LoadRoutes routes;
    std::vector<int> tour;  // the customers route after route
    double distance = 0;
    int64_t excess = 0;
    int64_t warp = 0;
    std::vector<int> next, prev;  // per customer: its neighbours on its route, 0 for the depot
  };
  struct Group {
    std::vector<Individual> members;
    std::vector<std::vector<double>> distances;  // broken-pairs distances between members
  };

  Individual make(LoadRoutes routes) const;
  double cost(const Individual& individual) const;
  void educate(LoadRoutes routes);
  void add(Group& group, Individual individual);
  void offer(const Individual& individual);  // a feasible one that may be a new best
  void selectSurvivors(Group& group);
  std::vector<double> biasedFitness(const Group& group) const;
  const Individual& tournament(const std::vector<double>& feasibleFitness, const std::vector<double>& otherFitness);
  std::vector<int> crossover(const std::vector<int>& a, const std::vector<int>& b);
  // The individual's routes in the order of its giant tour.
  static LoadRoutes chained(const Individual& individual);
  LoadRoutes split(const std::vector<int>& tour);
  double distance(const Individual& a, const Individual& b) const;
  void adaptPenalty(bool loadFeasible, bool timeFeasible);
  // The objective of a feasible individual, as the engine counts it (fixed costs included).
  double objective(const Individual& individual) const;
  // New random members, up to the population's first size or its share of the budget; with
  // checkAfter > 0, none after that many when leastWarpShare() is warpShare or more.
  void initialise(int checkAfter = 0, double warpShare = 0.0);
  LoadRoutes fromSolution() const;
  bool toSolution(const LoadRoutes& routes);

  MoveEngine& engine_;
  LocalSearch& polish_;
  Solution& solution_;
  const Problem& problem_;
  Rng& rng_;
  BestSolution& best_;
  LoadModel model_;
  std::vector<int> indexOf_;  // per customer of the model: its index in the problem
  LoadSearch search_;
  SplitTour split_;
  const bool windowed_;
  const bool countFirst_;  // with windows and vehicles first: distances leave out the fixed cost
  bool byRoutes_;
  bool byStrings_;
  int stringOdds_, tourOdds_;
  double penalty_ = 1, warpPenalty_ = 0;
  Group feasible_, overloaded_;
  int educated_ = 0, feasibleEducated_ = 0, onTimeEducated_ = 0;
  int sinceBest_ = 0;
  double bestDistance_ = 0;
  bool haveBest_ = false;
  bool started_ = false;
};

}  // namespace routing
