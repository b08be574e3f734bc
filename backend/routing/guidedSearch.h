#pragma once
// Guided local search: descend; at every local optimum penalise the arcs of highest
// cost / (1 + penalty), and search on cost + lambda * penalties, lambda being a share of
// the first local optimum's cost per arc. The best solution by true cost is kept. With a
// fixed vehicle cost, route elimination runs after the first descent and now and then later;
// an elite of distinct solutions at the fewest routes gives the search new starts once it stalls.
// With pairs, on long routes with windows and on small models whose fleet has room to spare, it
// takes turns with ruin and recreate (and route minimisation where fixed costs pay).
#include <functional>
#include <vector>

#include "routing/elite.h"
#include "routing/localSearch.h"
#include "routing/repair.h"
#include "routing/ruinRecreate.h"

namespace routing {

struct BestSolution {
  bool found = false;
  Wide cost = 0;
  std::vector<std::vector<int>> routes;
  std::vector<uint64_t> versions;  // of the solution's routes that routes copies

  // Keeps the solution, of the given cost, when none is kept yet or it costs less; true when kept.
  bool offer(const Solution& solution, Wide solutionCost) {
    if (found && solutionCost >= cost) return false;
    found = true;
    cost = solutionCost;
    solution.snapshotInto(routes, versions);
    return true;
  }
};

class GuidedSearch {
 public:
  GuidedSearch(MoveEngine& engine, LocalSearch& search, CostModel& costs, Repair& repair, RuinRecreate& ruin,
               BestSolution& best);
  void run();
  void record();

 private:
  bool penalise();  // false when there is no arc to penalise
  void eliminateRoutes(double shareEnd, int failuresAllowed);
  // One route fewer by the ejection pool or by strings; true when the objective fell.
  bool minimise(bool pool, double shareEnd);
  // Route minimisation, ruin and recreate, and guided local search in turn.
  void alternate();
  // Guided local search until the budget share shareEnd.
  void guide(double shareEnd);
  // Runs a step on the objective's costs (penalties left aside), then goes back to the best
  // solution unless told to stay where the step ended.
  void onTrueCosts(const std::function<void()>& step, bool backToBest = true);
  // Slices: searches from an elite member. The slice's best solution goes to the elite when it ends.
  void endSlice();
  // Ends the slice and starts one from an elite member (none searched from yet first, else
  // the cheapest and the others in turn); with penalties afresh, and perturbed by ruin and
  // recreate when perturb is set and the member was searched from before.
  bool startSlice(bool perturb);
  void offer();  // the solution as it stands, to the elite
  // Strings ruined in several places, put back by ruin and recreate and the ejection pool without
  // opening a route, until the result is distinct from the start; false (and the solution as it
  // was) when no try came out so.
  bool kick();
  // From the solution before the last route elimination that succeeded, a new elimination by the
  // ejection pool or by strings until the budget share shareEnd; its landing, after a descent,
  // goes to the elite. False when no landing came. The solution is then the best one, or the
  // landing when told to stay there.
  bool reland(bool pool, double shareEnd, bool stay = false);
  void restoreBest();
  int usedRoutes() const;
  RuinStyle annealStyle() const;  // by the solution's routes: larger ruins and regret where they are short
  void refreshAll();

  MoveEngine& engine_;
  LocalSearch& search_;
  CostModel& costs_;
  Repair& repair_;
  RuinRecreate& ruin_;
  BestSolution& best_;
  Solution& solution_;
  const Problem& problem_;
  const bool pairsAlternate_;  // take turns with ruin and recreate
  const bool longWindows_;     // windows alone on long routes: the same turns
  const bool turns_;           // those two, and small models whose fleet has room to spare
  int attempts_ = 0;
  int optima_ = 0;       // local optima of guide()
  const bool windowed_;  // some checked dimension narrows the customers' ranges
  Elite elite_;
  BestSolution slice_;        // the best solution since the slice started
  double sliceImproved_ = 0;  // budget share at the slice's last improvement
  int slices_ = 0;
  int relands_ = 0;
  std::vector<std::vector<int>> parent_;  // before the last route elimination that succeeded
  int64_t sliceFrom_ = -1;                // the elite member the slice started from
  Wide sliceFromCost_ = 0;
  const int fewestRoutes_;  // no solution has fewer routes: route elimination stops there
};

}  // namespace routing
