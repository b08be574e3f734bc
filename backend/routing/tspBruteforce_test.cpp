// Travelling-salesman models in the five route shapes our TSP model builds (round trip,
// both ends fixed, start fixed, end fixed through a dummy start, both free through a dummy
// depot), over asymmetric matrices with forbidden arcs priced at a prohibitive cost. The
// engine must find the brute-force optimum, exactly and by its heuristic search, and every
// route must have the shape of its mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "routing/problem.h"
#include "routing/readout.h"
#include "routing/routing.h"
#include "routing/search.h"

namespace routing {
namespace {

enum Mode { kRoundTrip, kBothFixed, kStartFixed, kEndFixed, kBothOpen };
const char* const kModeNames[] = {"round trip", "both fixed", "start fixed", "end fixed", "both open"};

using Matrix = std::vector<std::vector<int64_t>>;

struct Tsp {
  Mode mode;
  int n;     // caller's nodes
  int s, e;  // caller's start and end
  Matrix m;  // prepared matrix (with the dummy node first in the end-fixed and both-open modes)
};

uint64_t next(uint64_t& state) {
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  return state >> 33;
}

Tsp makeTsp(uint64_t seed, Mode mode, int n, bool forbidden) {
  uint64_t state = seed * 977 + static_cast<uint64_t>(mode);
  Tsp t{mode, n, static_cast<int>(next(state) % static_cast<uint64_t>(n)), 0, {}};
  t.e = static_cast<int>(next(state) % static_cast<uint64_t>(n));
  if (mode == kBothFixed && seed % 4 == 0) t.e = t.s;  // start and end at one node
  if (mode == kBothFixed && t.e == t.s && seed % 4 != 0) t.e = (t.s + 1) % n;
  Matrix w(static_cast<size_t>(n), std::vector<int64_t>(static_cast<size_t>(n), 0));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      w[static_cast<size_t>(i)][static_cast<size_t>(j)] = i == j ? 0 : static_cast<int64_t>(next(state) % 100);
  if (forbidden) {  // a random directed subset of arcs allowed; the others cost bigM
    int64_t longest = 0;
    for (auto& row : w) longest = std::max(longest, *std::max_element(row.begin(), row.end()));
    const int64_t bigM = std::max<int64_t>(1, longest) * (n + 1);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        if (i != j && next(state) % 3 == 0) w[static_cast<size_t>(i)][static_cast<size_t>(j)] = bigM;
  }
  if (mode == kStartFixed)
    for (auto& row : w) row[static_cast<size_t>(t.s)] = 0;
  if (mode == kEndFixed || mode == kBothOpen) {
    Matrix x(static_cast<size_t>(n + 1), std::vector<int64_t>(static_cast<size_t>(n + 1), 0));
    for (int k = 0; k < n; ++k) {
      if (mode == kEndFixed && k == t.e) continue;  // the end's row is all zeros
      for (int j = 0; j < n; ++j)
        x[static_cast<size_t>(k + 1)][static_cast<size_t>(j + 1)] = w[static_cast<size_t>(k)][static_cast<size_t>(j)];
    }
    w = x;
  }
  t.m = w;
  return t;
}

struct Model {
  std::unique_ptr<RoutingIndexManager> manager;
  std::unique_ptr<RoutingModel> model;
};

Model build(const Tsp& t) {
  Model built;
  const int N = static_cast<int>(t.m.size());
  if (t.mode == kBothFixed)
    built.manager = std::make_unique<RoutingIndexManager>(N, 1, std::vector<int>{t.s}, std::vector<int>{t.e});
  else if (t.mode == kEndFixed)
    built.manager = std::make_unique<RoutingIndexManager>(N, 1, std::vector<int>{0}, std::vector<int>{t.e + 1});
  else if (t.mode == kBothOpen)
    built.manager = std::make_unique<RoutingIndexManager>(N, 1, 0);
  else
    built.manager = std::make_unique<RoutingIndexManager>(N, 1, t.s);
  built.model = std::make_unique<RoutingModel>(*built.manager);
  const RoutingIndexManager* manager = built.manager.get();
  const Matrix* m = &t.m;
  const int cost = built.model->RegisterTransitCallback([manager, m](int64_t a, int64_t b) {
    return (*m)[static_cast<size_t>(manager->IndexToNode(a))][static_cast<size_t>(manager->IndexToNode(b))];
  });
  built.model->SetArcCostEvaluatorOfAllVehicles(cost);
  return built;
}

// The caller's route, read as our TSP model reads it.
std::vector<int> readRoute(const Tsp& t, const Model& built, const Assignment& a) {
  const bool dummy = t.mode == kEndFixed || t.mode == kBothOpen;
  std::vector<int> route;
  int64_t index = built.model->Start(0);
  while (!built.model->IsEnd(index)) {
    if (!dummy)
      route.push_back(built.manager->IndexToNode(index));
    else if (index != 0)
      route.push_back(built.manager->IndexToNode(index) - 1);
    index = a.Value(built.model->NextVar(index));
  }
  if (t.mode == kRoundTrip || t.mode == kBothFixed) route.push_back(built.manager->IndexToNode(index));
  if (t.mode == kEndFixed) route.push_back(built.manager->IndexToNode(index) - 1);
  return route;
}

// The prepared-matrix cost of a caller's route in its mode (what the objective must be).
int64_t routeCost(const Tsp& t, const std::vector<int>& route) {
  const bool dummy = t.mode == kEndFixed || t.mode == kBothOpen;
  std::vector<int> nodes;
  if (dummy) nodes.push_back(0);
  for (int r : route) nodes.push_back(dummy ? r + 1 : r);
  if (t.mode == kStartFixed) nodes.push_back(t.s);
  if (t.mode == kBothOpen) nodes.push_back(0);
  if (nodes.size() == 2) return 0;  // a vehicle that visits nothing costs nothing, start and end apart or not
  int64_t total = 0;
  for (size_t k = 1; k < nodes.size(); ++k)
    total += t.m[static_cast<size_t>(nodes[k - 1])][static_cast<size_t>(nodes[k])];
  return total;
}

// Every admissible route in the mode, by permutation.
int64_t bruteForce(const Tsp& t) {
  std::vector<int> free;
  for (int k = 0; k < t.n; ++k) {
    if ((t.mode == kRoundTrip || t.mode == kBothFixed || t.mode == kStartFixed) && k == t.s) continue;
    if ((t.mode == kBothFixed || t.mode == kEndFixed) && k == t.e) continue;
    free.push_back(k);
  }
  int64_t best = std::numeric_limits<int64_t>::max();
  do {
    std::vector<int> route;
    if (t.mode != kEndFixed && t.mode != kBothOpen) route.push_back(t.s);
    route.insert(route.end(), free.begin(), free.end());
    if (t.mode == kRoundTrip) route.push_back(t.s);
    if (t.mode == kBothFixed || t.mode == kEndFixed) route.push_back(t.e);
    best = std::min(best, routeCost(t, route));
  } while (std::next_permutation(free.begin(), free.end()));
  return best;
}

// The route has the mode's shape: every caller's node once (the start twice in a round trip
// and when both fixed ends are one node), at the fixed places.
std::string shapeProblems(const Tsp& t, const std::vector<int>& route) {
  std::vector<int> count(static_cast<size_t>(t.n), 0);
  for (int r : route) {
    if (r < 0 || r >= t.n) return "node out of range";
    ++count[static_cast<size_t>(r)];
  }
  const bool closed = t.mode == kRoundTrip || (t.mode == kBothFixed && t.s == t.e);
  if (route.size() != static_cast<size_t>(t.n + (closed ? 1 : 0))) return "wrong number of entries";
  for (int k = 0; k < t.n; ++k)
    if (count[static_cast<size_t>(k)] != ((closed && k == t.s) ? 2 : 1)) return "a node missing or repeated";
  if (t.mode != kEndFixed && t.mode != kBothOpen && route.front() != t.s) return "wrong start";
  if (t.mode == kRoundTrip && route.back() != t.s) return "wrong end";
  if ((t.mode == kBothFixed || t.mode == kEndFixed) && route.back() != t.e) return "wrong end";
  return "";
}

TEST(TspBruteForce, EveryModeFindsTheOptimumWithAValidRoute) {
  for (int mode = kRoundTrip; mode <= kBothOpen; ++mode)
    for (int n = 1; n <= 9; ++n)
      for (int seed = 1; seed <= (n <= 3 ? 2 : 5); ++seed) {
        const bool forbidden = seed % 2 == 0;
        const Tsp t = makeTsp(static_cast<uint64_t>(seed), static_cast<Mode>(mode), n, forbidden);
        SCOPED_TRACE(std::string(kModeNames[mode]) + ", n " + std::to_string(n) + ", seed " + std::to_string(seed));
        const int64_t optimum = bruteForce(t);
        RoutingSearchParameters parameters = DefaultRoutingSearchParameters();
        parameters.work_limit = 40000;
        Model built = build(t);
        const Assignment* exact = built.model->SolveWithParameters(parameters);
        ASSERT_NE(exact, nullptr);
        const std::vector<int> route = readRoute(t, built, *exact);
        EXPECT_EQ(shapeProblems(t, route), "");
        EXPECT_EQ(routeCost(t, route), exact->ObjectiveValue());
        EXPECT_EQ(exact->ObjectiveValue(), optimum);

        const Problem problem = compileProblem(*built.model);
        const SearchResult result = searchProblem(problem, parameters, SearchOptions{.exactSmall = false});
        ASSERT_TRUE(result.found);
        const auto heuristic = readOut(problem, result.routes);
        const std::vector<int> other = readRoute(t, built, *heuristic);
        EXPECT_EQ(shapeProblems(t, other), "");
        EXPECT_EQ(routeCost(t, other), heuristic->ObjectiveValue());
        EXPECT_EQ(heuristic->ObjectiveValue(), optimum);
      }
}

}  // namespace
}  // namespace routing
