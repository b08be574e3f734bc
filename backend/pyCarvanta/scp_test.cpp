// The covering models solved by the built modelling-language program, against
// brute force over the open sets, and the worked examples of their mappings.
#include "pyCarvanta/scp.h"

#include <gtest/gtest.h>

#include <limits>

#include "pyCarvanta/locationTestSupport.h"
#include "pyCarvanta/mcp.h"

namespace pyCarvanta {
namespace {

using base::Json;
using testing::Instance;
using testing::ModraEnv;

constexpr double kInf = std::numeric_limits<double>::infinity();

// The radius within which each destination has a source: the largest of the
// nearest distances, shrunk a little so that some destinations need care.
double radiusOf(const Instance& in) {
  double r = 0;
  for (std::size_t j = 0; j < in.demands.size(); ++j) {
    double nearest = kInf;
    for (const auto& row : in.costs) nearest = std::min(nearest, row[j]);
    r = std::max(r, nearest);
  }
  return r + 5;
}

bool covers(const Instance& in, const std::vector<int>& open, std::size_t j, double radius) {
  for (int i : open)
    if (in.costs[i][j] <= radius) return true;
  return false;
}

TEST(ScpOracle, MatchesBruteForce) {
  ModraEnv env;
  for (std::uint64_t seed : {41u, 42u, 43u}) {
    const Instance in = testing::randomInstance(seed, 12, 20);
    const double radius = radiusOf(in);
    Scp model(in.costsJson(), radius, {.maxSolvingTime = 60, .settings = env.settings()});
    model.setFixedCosts(in.fixedCostsJson());
    model.solve();
    ASSERT_TRUE(model.isSolution());
    double best = kInf;
    for (const auto& open : testing::subsets(12, -1)) {
      bool all = true;
      for (std::size_t j = 0; j < in.demands.size() && all; ++j) all = covers(in, open, j, radius);
      if (!all) continue;
      double cost = 0;
      for (int i : open) cost += in.fixedCosts[i];
      best = std::min(best, cost);
    }
    EXPECT_DOUBLE_EQ(model.getObjValue(), best) << seed;
    std::vector<int> open;
    for (int i = 0; i < 12; ++i)
      if (model.getActiveSources()[i] == 1) open.push_back(i);
    for (std::size_t j = 0; j < in.demands.size(); ++j) {
      EXPECT_TRUE(covers(in, open, j, radius));
      EXPECT_GE(model.getDestSourceMappingSingleSource()[j].get<int>(), 1);
    }
  }
  EXPECT_TRUE(env.leftNothing());
}

TEST(McpOracle, MatchesBruteForce) {
  ModraEnv env;
  for (std::uint64_t seed : {51u, 52u}) {
    const Instance in = testing::randomInstance(seed, 12, 25);
    const double radius = 25;
    for (int budget : {2, 4}) {
      Mcp model(in.costsJson(), radius, budget, in.demandsJson(), {.settings = env.settings()});
      model.solve();
      double best = 0;
      for (const auto& open : testing::subsets(12, -1)) {
        if (static_cast<int>(open.size()) > budget) continue;
        double covered = 0;
        for (std::size_t j = 0; j < in.demands.size(); ++j)
          if (covers(in, open, j, radius)) covered += in.demands[j];
        best = std::max(best, covered);
      }
      EXPECT_DOUBLE_EQ(model.getObjValue(), best) << seed << " " << budget;
      int opened = 0;
      for (int v : model.getActiveSources()) opened += v;
      EXPECT_LE(opened, budget);
    }
  }
}

// Equal distances go to the lower number; a destination that no open source
// covers gets no list and -1; source numbers, not positions.
TEST(Covering, WorkedExamples) {
  ModraEnv env;
  Scp ties(Json::array({Json::array({4, 6}), Json::array({4, 9})}), 10, {.settings = env.settings()});
  ties.setFixedCosts(Json::array({1, 1}));
  ties.solve();
  EXPECT_EQ(ties.getActiveSources(), (std::vector<int>{1, 0}));
  EXPECT_EQ(ties.getDestSourceMapping(), base::parseJson("[[1], [1]]"));

  Scp two(Json::array({Json::array({5, 20}), Json::array({15, 8})}), 10, {.settings = env.settings()});
  two.solve();
  EXPECT_EQ(two.getActiveSources(), (std::vector<int>{1, 1}));
  EXPECT_EQ(two.getDestSourceMapping(), base::parseJson("[[1], [2]]"));
  EXPECT_EQ(two.getDestSourceMappingSingleSource(), base::parseJson("[1, 2]"));

  // Budget 2 of three sources: sources 1 and 3 cover everything; the middle
  // destination lies within both, at the same distance.
  Mcp mcp(base::parseJson("[[1, 3, 50], [40, 40, 40], [50, 3, 1]]"), 5, 2, Json::array({1, 1, 1}),
          {.settings = env.settings()});
  mcp.solve();
  EXPECT_EQ(mcp.getActiveSources(), (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(mcp.getDestSourceMapping(), base::parseJson("[[1], [1, 3], [3]]"));
  EXPECT_EQ(mcp.getDestSourceMappingSingleSource(), base::parseJson("[1, 1, 3]"));
  EXPECT_DOUBLE_EQ(mcp.getObjValue(), 3);
}

TEST(Covering, NoSolution) {
  ModraEnv env;
  // A destination beyond the radius of every source.
  Scp scp(Json::array({Json::array({1, 50})}), 10, {.settings = env.settings()});
  EXPECT_THROW(scp.solve(), CarvException);
  EXPECT_FALSE(scp.isSolution());
  EXPECT_EQ(scp.getDestSourceMappingSingleSource(), base::parseJson("[0, 0]"));
  // A budget below every source's cost covers nothing: no solution.
  Mcp mcp(Json::array({Json::array({1, 2})}), 10, 0.5, Json::array({1, 1}), {.settings = env.settings()});
  try {
    mcp.solve();
    FAIL() << "solved";
  } catch (const CarvException& e) {
    EXPECT_STREQ(e.what(), "No solution has been found");
  }
  EXPECT_FALSE(mcp.isSolution());
  EXPECT_EQ(mcp.getDestSourceMappingSingleSource(), base::parseJson("[-1, -1]"));
  EXPECT_TRUE(env.leftNothing());
}

}  // namespace
}  // namespace pyCarvanta
