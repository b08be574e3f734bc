// cbc's 0-1/2 cut generator ends the whole solver, with exit code 0 and no
// result files, when it finds no memory for its graph (a 50,000-edge undirected
// postman network). MODRAHOME names the program whose solver's first search of
// every run ends so and whose other runs are cbc's own: the job still gets its
// tour, from the search that the program makes once more without those cuts.
#include <gtest/gtest.h>

#include <string>

#include "base/json.h"
#include "tests/e2e/hostTest.h"

namespace e2e {
namespace {

using base::Json;

class ZeroHalfE2e : public HostTest {
 protected:
  StdioOptions hostOptions() const override {
    return StdioOptions{.args = {"--noMatrixCache"}, .env = {{"MODRAHOME", ZERO_HALF_MODRAHOME}}};
  }
};

TEST_F(ZeroHalfE2e, APostmanTourAfterTheSolverGaveUpItsZeroHalfCuts) {
  // Two-way streets round a square and across it: the crossing street, between
  // the two nodes of odd degree, is walked twice.
  const Json item = {{"type", "cpp"},
                     {"edges", {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}}},
                     {"edgeWeights", {1, 1, 1, 1, 1}},
                     {"edgeTypes", {1, 1, 1, 1, 1}},
                     {"startNode", 0}};
  const Json answer = solve(item);
  ASSERT_EQ(answer["status"], "solution") << answer.dump();
  EXPECT_DOUBLE_EQ(answer["results"]["objVal"].get<double>(), 6) << answer.dump();
}

}  // namespace
}  // namespace e2e
