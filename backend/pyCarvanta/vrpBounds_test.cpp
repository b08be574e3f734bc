/*
 * Runs the bounds over a table of small models, each changing one shared base input and naming the
 * expected verdict. Limits are often tried on both sides of the boundary, because a false proof
 * would reject a solvable model.
 */
#include "pyCarvanta/vrpBounds.h"

#include <gtest/gtest.h>

namespace pyCarvanta {
namespace {

using Matrix = std::vector<std::vector<std::int64_t>>;

// Three nodes, depot 0, travel 10 between any two nodes.
VrpBoundsInput base3() {
  VrpBoundsInput in;
  in.nodes = 3;
  in.depot = 0;
  // Both vehicles can carry a demand of 2, and without distance or time functions the other two
  // checks stay off, so the base input proves nothing.
  in.demand = [](int node) { return node == 0 ? 0 : 2; };
  in.capacities = {5, 3};
  return in;
}

// With this arc value, the quickest round trip to either customer takes 10 + 10 = 20.
std::int64_t ten(int, int) { return 10; }

TEST(VrpBoundsTest, ProvesOnlyWhatNoRouteCanDo) {
  // The matrices are static so that the lambdas below can use them without a capture, which their
  // conversion to a plain function pointer requires.
  static const Matrix openWindows{{0, 1000}, {0, 1000}, {0, 1000}};
  static const Matrix tight{{0, 1000}, {0, 5}, {0, 1000}};
  static const Matrix lateReturn{{0, 15}, {0, 1000}, {0, 1000}};
  static const Matrix closedAfterHorizon{{0, 1000}, {900, 1000}, {0, 1000}};
  static const Matrix depotLate{{50, 1000}, {0, 55}, {0, 1000}};
  static const Matrix beforeZero{{-5, 1000}, {0, 1000}, {0, 1000}};
  struct {
    const char* name;
    void (*change)(VrpBoundsInput&);
    bool infeasible;
  } cases[] = {
      {"nothing to prove", [](VrpBoundsInput&) {}, false},
      {"a demand above every capacity", [](VrpBoundsInput& in) { in.demand = [](int n) { return n == 2 ? 6 : 0; }; },
       true},
      {"a demand that fits the largest vehicle",
       [](VrpBoundsInput& in) { in.demand = [](int n) { return n == 2 ? 5 : 0; }; }, false},
      {"a delivery larger than every capacity",
       [](VrpBoundsInput& in) { in.demand = [](int n) { return n == 2 ? -6 : 0; }; }, true},
      {"the depot's own demand is not judged",
       [](VrpBoundsInput& in) { in.demand = [](int n) { return n == 0 ? 9 : 0; }; }, false},
      {"no vehicles: left to the search", [](VrpBoundsInput& in) { in.capacities.clear(); }, false},
      {"round trip longer than a route may be",
       [](VrpBoundsInput& in) {
         in.distance = ten;
         // The round trip of 20 exceeds 19.
         in.maxDist = 19;
       },
       true},
      {"round trip exactly as long as allowed",
       [](VrpBoundsInput& in) {
         in.distance = ten;
         // The comparison is strict, so 20 against 20 is no proof.
         in.maxDist = 20;
       },
       false},
      {"a detour is shorter than the direct way",
       [](VrpBoundsInput& in) {
         // Judged by the direct arc, node 2 would need 100 + 5 = 105 and be rejected wrongly.
         in.distance = [](int a, int b) { return (a == 0 && b == 2) ? 100 : 5; };
         in.maxDist = 15;  // 0 -> 1 -> 2 -> 0 has 15
       },
       false},
      {"negative lengths prove nothing",
       [](VrpBoundsInput& in) {
         in.distance = [](int a, int b) { return a == b ? 0 : -1; };
         // Even an empty route of length 0 would break this limit, so the result shows that the
         // negative arcs switched the check off.
         in.maxDist = -5;
       },
       false},
      {"windows that every node can meet",
       [](VrpBoundsInput& in) {
         in.time = ten;
         in.horizon = 1000;
         in.windows = &openWindows;
       },
       false},
      {"a window that closes before the quickest arrival",
       [](VrpBoundsInput& in) {
         in.time = ten;
         in.horizon = 1000;
         // Node 1 is reached at 10 at the earliest, but closes at 5.
         in.windows = &tight;
       },
       true},
      {"no way back before the depot closes",
       [](VrpBoundsInput& in) {
         in.time = ten;
         in.horizon = 1000;
         // Node 1 is reached at 10 and left for a return at 20, after the depot closes at 15.
         in.windows = &lateReturn;
       },
       true},
      {"a window beyond the horizon",
       [](VrpBoundsInput& in) {
         in.time = ten;
         in.horizon = 800;
         // The horizon cuts the window of node 1 to [900, 800], so waiting until 900 already
         // misses its end.
         in.windows = &closedAfterHorizon;
       },
       true},
      {"the depot opens too late for a node",
       [](VrpBoundsInput& in) {
         in.time = ten;
         in.horizon = 1000;
         in.windows = &depotLate;  // 50 + 10 > 55
       },
       true},
      {"a depot window from before time zero",
       [](VrpBoundsInput& in) {
         in.time = ten;
         in.horizon = 1000;
         // The start range is clipped to [0, 1000], which still leaves room to depart.
         in.windows = &beforeZero;
       },
       false},
      {"a fixed start before time zero",
       [](VrpBoundsInput& in) {
         in.time = ten;
         in.horizon = 1000;
         in.windows = &beforeZero;
         // The start is pinned to -5, while time cannot go below 0.
         in.fixedStart = true;
       },
       true},
      {"a span shorter than any round trip",
       [](VrpBoundsInput& in) {
         in.time = ten;
         in.horizon = 1000;
         in.maxTime = 19;
       },
       true},
      {"a ride that cannot be short enough",
       [](VrpBoundsInput& in) {
         in.time = ten;
         in.horizon = 1000;
         // The ride from node 1 to node 2 takes at least 10, one more than its limit of 9.
         in.rides = {{1, 2, 9}};
       },
       true},
      {"a ride that fits",
       [](VrpBoundsInput& in) {
         in.time = ten;
         in.horizon = 1000;
         in.rides = {{1, 2, 10}};
       },
       false},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh input, so no setting carries over to the next one.
    VrpBoundsInput in = base3();
    c.change(in);
    EXPECT_EQ(isProvenInfeasible(in), c.infeasible) << c.name;
  }
}

}  // namespace
}  // namespace pyCarvanta
