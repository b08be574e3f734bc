/*
 * Runs a table of small arc lists through hasNegativeCycle and checks each answer, printing the
 * row's name on a mismatch.
 */
#include "pyCarvanta/nwf/negativeCycle.h"

#include <gtest/gtest.h>

namespace pyCarvanta::nwf {
namespace {

TEST(NegativeCycleTest, FindsOnlyCyclesOfNegativeTotal) {
  struct Case {
    const char* name;
    std::int64_t nodes;
    std::vector<CostArc> arcs;
    bool cycle;
  };
  // The row with cycle 3 -> 4 -> 3 (total -1) has no path from node 0; it is found because every
  // distance starts at 0.
  const std::vector<Case> cases = {
      {"no arcs", 3, {}, false},
      {"negative arcs without a cycle", 3, {{0, 1, -5}, {1, 2, -5}}, false},
      {"cycle of total 0", 2, {{0, 1, -3}, {1, 0, 3}}, false},
      {"cycle of total -1", 3, {{0, 1, 2}, {1, 2, -4}, {2, 0, 1}}, true},
      {"self-contained cycle far from node 0", 5, {{3, 4, -1}, {4, 3, 0}, {0, 1, 5}}, true},
      {"negative cycle of one arc", 2, {{1, 1, -1}}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(hasNegativeCycle(c.nodes, c.arcs), c.cycle) << c.name;
}

}  // namespace
}  // namespace pyCarvanta::nwf
