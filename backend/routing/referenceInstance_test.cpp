// One reference instance with a generous bound: berlin52 (TSPLIB, EUC_2D, optimum 7542)
// within 2 % after a fixed work budget. The figures against time limits are in bench/routing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "routing/routing.h"

namespace routing {
namespace {

// Returns the points in file order and drops the id, so node k is row k + 1. A file that cannot be
// opened gives an empty list, which the caller's size check catches.
std::vector<std::pair<double, double>> readCoordinates(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::pair<double, double>> xy;
  std::string line;
  bool coordinates = false;
  while (std::getline(in, line)) {
    if (line.rfind("NODE_COORD_SECTION", 0) == 0) {
      coordinates = true;
      continue;
    }
    if (!coordinates || line.rfind("EOF", 0) == 0) continue;
    std::istringstream row(line);
    int id;
    double x, y;
    if (row >> id >> x >> y) xy.emplace_back(x, y);
  }
  return xy;
}

TEST(ReferenceInstance, Berlin52WithinTwoPercent) {
  const char* instances = std::getenv("CARVANTA_INSTANCES");
  if (!instances) GTEST_SKIP() << "CARVANTA_INSTANCES is not set";
  const auto xy = readCoordinates(std::string(instances) + "/tsplib/berlin52.tsp");
  ASSERT_EQ(xy.size(), 52u);
  RoutingIndexManager manager(52, 1, 0);
  RoutingModel model(manager);
  // The callback receives routing indices, not nodes, and captures xy and manager by reference, so
  // both must outlive the solve.
  const int cost = model.RegisterTransitCallback([&](int64_t a, int64_t b) {
    const auto& p = xy[static_cast<size_t>(manager.IndexToNode(a))];
    const auto& q = xy[static_cast<size_t>(manager.IndexToNode(b))];
    // Adding 0.5 before the cast rounds to the nearest integer: 3.6 becomes 4 and 3.4 becomes 3.
    // The optimum holds only for distances rounded this way.
    return static_cast<int64_t>(std::hypot(p.first - q.first, p.second - q.second) + 0.5);
  });
  model.SetArcCostEvaluatorOfAllVehicles(cost);
  RoutingSearchParameters parameters = DefaultRoutingSearchParameters();
  parameters.work_limit = 300000;
  const Assignment* solution = model.SolveWithParameters(parameters);
  ASSERT_NE(solution, nullptr);
  // A value below the optimum would point to wrong distances or an incomplete tour.
  EXPECT_GE(solution->ObjectiveValue(), 7542);
  // Integer division makes the bound 7692.
  EXPECT_LE(solution->ObjectiveValue(), 7542 * 102 / 100);
}

}  // namespace
}  // namespace routing
