// The Chinese-postman model solved by the built modelling-language program:
// small cases with known tours, parallel streets, a run without solution, and
// seeded random graphs against independent oracles (GLPK's min-cost flow for
// directed graphs, a brute-force matching of the odd nodes for undirected ones,
// and for mixed ones a min-cost flow for every way of walking the two-way edges).
#include <glpk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "pyCarvanta/cpp.h"
#include "pyCarvanta/modelRun_test.h"

namespace pyCarvanta {
namespace {

using base::Json;
using base::parseJson;

class CppSolve : public ModelRunTest {
 protected:
  CppOptions options(CppOptions o = {}) {
    o.modelFolder = CARVANTA_MODEL_FOLDER;
    o.logger = &log_;
    return o;
  }
};

struct Edge {
  std::int64_t a, b;
  int type;  // 0 one-way, 1 two-way
  std::int64_t w;
};

struct Instance {
  std::vector<Edge> edges;
  std::int64_t start = 0;
  Json edgeList() const {
    Json out = Json::array();
    for (const Edge& e : edges) out.push_back(Json::array({e.a, e.b}));
    return out;
  }
  Json types() const {
    Json out = Json::array();
    for (const Edge& e : edges) out.push_back(e.type);
    return out;
  }
  Json weights() const {
    Json out = Json::array();
    for (const Edge& e : edges) out.push_back(e.w);
    return out;
  }
};

// A tour is valid when it is closed at the start, every step follows an
// allowed direction of some edge, every edge is used at least once and its
// length (each step at its cheapest allowed edge) equals the objective.
void expectValidTour(const Cpp& model, const Instance& inst) {
  ASSERT_TRUE(model.isEulerTour());
  const Json tour = model.getEulerTour();
  const Json usages = model.getEdgeUsages();
  ASSERT_GE(tour.size(), 2u);
  EXPECT_EQ(tour.front(), inst.start);
  EXPECT_EQ(tour.back(), inst.start);
  std::map<std::pair<std::int64_t, std::int64_t>, std::int64_t> cheapest;
  for (const Edge& e : inst.edges) {
    for (int d = 0; d < (e.type == 1 ? 2 : 1); ++d) {
      const auto key = d == 0 ? std::make_pair(e.a, e.b) : std::make_pair(e.b, e.a);
      auto [it, fresh] = cheapest.emplace(key, e.w);
      if (!fresh) it->second = std::min(it->second, e.w);
    }
  }
  double length = 0;
  for (std::size_t i = 0; i + 1 < tour.size(); ++i) {
    auto it = cheapest.find({tour[i].get<std::int64_t>(), tour[i + 1].get<std::int64_t>()});
    ASSERT_NE(it, cheapest.end()) << "no edge for the step " << tour[i] << " " << tour[i + 1];
    length += static_cast<double>(it->second);
  }
  ASSERT_EQ(usages.size(), inst.edges.size());
  std::int64_t steps = 0;
  double used = 0;
  for (std::size_t e = 0; e < usages.size(); ++e) {
    EXPECT_GE(usages[e].get<std::int64_t>(), 1) << "edge " << e;
    steps += usages[e].get<std::int64_t>();
    used += static_cast<double>(usages[e].get<std::int64_t>() * inst.edges[e].w);
  }
  EXPECT_EQ(steps + 1, static_cast<std::int64_t>(tour.size()));
  EXPECT_NEAR(length, model.getObjValue().get<double>(), 1e-6);
  EXPECT_NEAR(used, model.getObjValue().get<double>(), 1e-6);
}

TEST_F(CppSolve, SmallCasesGiveTheirToursAndUsages) {
  struct Case {
    Instance inst;
    Json tour, usages;
    double objective;
  } cases[] = {
      {{{{0, 1, 1, 5}}, 0}, {0, 1, 0}, {2}, 10},
      {{{{0, 1, 0, 1}, {1, 2, 0, 2}, {2, 0, 0, 3}}, 1}, {1, 2, 0, 1}, {1, 1, 1}, 6},
      // Two one-way edges between the same nodes: each counts its own traversal.
      {{{{0, 1, 0, 2}, {1, 0, 0, 3}}, 0}, {0, 1, 0}, {1, 1}, 5},
      // Two parallel two-way streets: one way along each, not both on one.
      {{{{0, 1, 1, 4}, {0, 1, 1, 4}}, 0}, {0, 1, 0}, {1, 1}, 8},
      // A one-way street beside a two-way one between the same nodes.
      {{{{0, 1, 1, 4}, {1, 0, 0, 4}}, 0}, {0, 1, 0}, {1, 1}, 8},
  };
  for (const Case& c : cases) {
    Cpp model(c.inst.edgeList(), c.inst.types(), c.inst.weights(), c.inst.start, options());
    model.solve();
    ASSERT_TRUE(model.isEulerTour());
    EXPECT_EQ(model.getEulerTour(), c.tour);
    EXPECT_EQ(model.getEdgeUsages(), c.usages);
    EXPECT_EQ(model.getObjValue(), c.objective);
    expectValidTour(model, c.inst);
  }
  EXPECT_EQ(log_.lines.front(), "info|pyCarvanta.cpp|Optimisation of CPP has been started");
  EXPECT_TRUE(leftovers().empty());
}

// The data say whether some edge is one-way (hasOneWay, on which the model's
// cut settings depend): the model here is the postman model with a check of
// that flag against its edges, which fails the run where it is wrong or missing.
TEST_F(CppSolve, TheDataFlagNetworksWithAOneWayEdge) {
  const std::filesystem::path folder = tmp_ / "checked";
  std::filesystem::create_directories(folder);
  std::string text = base::readFile(std::filesystem::path(CARVANTA_MODEL_FOLDER) / "cpp.modra");
  const std::size_t end = text.rfind("end;");
  ASSERT_NE(end, std::string::npos);
  text.insert(end, "check hasOneWay = if card({(k,i,j) in Arcs: f[k,i,j] = 0}) > 0 then 1 else 0;\n");
  base::writeFileAtomic(folder / "cpp.modra", text, 0644);
  CppOptions checked = options();
  checked.modelFolder = folder;
  const Instance cases[] = {
      {{{0, 1, 1, 5}, {1, 2, 1, 1}, {2, 0, 1, 2}}, 0},  // two-way only
      {{{0, 1, 0, 1}, {1, 2, 1, 2}, {2, 0, 0, 3}}, 1},  // mixed
      {{{0, 1, 0, 1}, {1, 0, 0, 2}}, 0},                // one-way only
  };
  for (const Instance& inst : cases) {
    Cpp model(inst.edgeList(), inst.types(), inst.weights(), inst.start, checked);
    model.solve();
    EXPECT_TRUE(model.isEulerTour()) << base::textOf(inst.types());
    expectValidTour(model, inst);
  }
}

TEST_F(CppSolve, OptionsAndARunWithoutSolution) {
  const Instance inst{{{0, 1, 0, 1}}, 0};  // one one-way edge: no closed tour
  Cpp model(inst.edgeList(), inst.types(), inst.weights(), 0, options());
  model.solve();
  EXPECT_FALSE(model.isEulerTour());
  EXPECT_EQ(model.getEulerTour(), Json::array());
  EXPECT_EQ(model.getEdgeUsages(), Json::array());
  EXPECT_EQ(model.getObjValue(), 0);
  EXPECT_EQ(model.optionTexts(), (std::vector<std::string>{"-solver highs", "-opt highs time_limit=30"}));
  EXPECT_EQ(log_.lines.back(), "info|pyCarvanta.cpp| ... No solution has been found");

  Cpp gap(inst.edgeList(), Json{1}, inst.weights(), 0, options({.mipGap = 0.001, .maxSolvingTime = 10}));
  gap.solve();
  EXPECT_TRUE(gap.isEulerTour());
  EXPECT_EQ(gap.optionTexts(),
            (std::vector<std::string>{"-solver highs", "-opt highs time_limit=10", "-opt highs mip_rel_gap=0.001"}));
}

// The extra traversals of a directed postman tour: a min-cost flow that sends
// each node's surplus of entering arcs over the arcs to the nodes with a surplus
// of leaving ones; none when no flow balances them.
std::optional<double> minCostOfImbalances(const Instance& inst, std::int64_t n) {
  struct V {
    double rhs;
  };
  struct A {
    double low, cap, cost, x;
  };
  glp_graph* g = glp_create_graph(sizeof(V), sizeof(A));
  glp_add_vertices(g, static_cast<int>(n));
  std::vector<double> delta(static_cast<std::size_t>(n), 0);
  for (const Edge& e : inst.edges) {
    if (e.a == e.b) continue;  // a loop balances itself (and GLPK's flow refuses it)
    delta[static_cast<std::size_t>(e.b)] += 1;
    delta[static_cast<std::size_t>(e.a)] -= 1;
    glp_arc* arc = glp_add_arc(g, static_cast<int>(e.a) + 1, static_cast<int>(e.b) + 1);
    A data{0, 1000, static_cast<double>(e.w), 0};
    std::memcpy(arc->data, &data, sizeof data);
  }
  for (std::int64_t v = 0; v < n; ++v) {
    V data{delta[static_cast<std::size_t>(v)]};
    std::memcpy(g->v[v + 1]->data, &data, sizeof data);
  }
  double sol = 0;
  const int rc = glp_mincost_okalg(g, offsetof(V, rhs), offsetof(A, low), offsetof(A, cap), offsetof(A, cost), &sol,
                                   offsetof(A, x), -1);
  glp_delete_graph(g);
  if (rc == GLP_ENOPFS) return std::nullopt;
  EXPECT_EQ(rc, 0);
  return sol;
}

TEST_F(CppSolve, DirectedPostmanMatchesTheMinCostFlowOfTheImbalances) {
  std::mt19937_64 rng(7);
  auto below = [&](std::int64_t k) { return static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(k)); };
  for (int round = 0; round < 12; ++round) {
    const std::int64_t n = 3 + below(5);
    Instance inst;
    // A cycle through every node keeps the graph strongly connected.
    std::vector<std::int64_t> order(static_cast<std::size_t>(n));
    for (std::int64_t v = 0; v < n; ++v) order[static_cast<std::size_t>(v)] = v;
    std::shuffle(order.begin(), order.end(), rng);
    std::set<std::pair<std::int64_t, std::int64_t>> pairs;
    for (std::size_t k = 0; k < order.size(); ++k) pairs.insert({order[k], order[(k + 1) % order.size()]});
    for (std::int64_t extra = below(2 * n); extra > 0; --extra) {
      const std::int64_t a = below(n), b = below(n);
      if (a != b) pairs.insert({a, b});
    }
    double total = 0;
    for (const auto& [a, b] : pairs) {
      inst.edges.push_back({a, b, 0, 1 + below(9)});
      total += static_cast<double>(inst.edges.back().w);
    }
    inst.start = below(n);
    SCOPED_TRACE("round " + std::to_string(round));
    Cpp model(inst.edgeList(), inst.types(), inst.weights(), inst.start, options());
    model.solve();
    expectValidTour(model, inst);
    const std::optional<double> extra = minCostOfImbalances(inst, n);
    ASSERT_TRUE(extra.has_value());
    EXPECT_NEAR(model.getObjValue().get<double>(), total + *extra, 1e-6);
  }
}

// Some optimal tour walks each two-way edge either once each way or in one
// direction only (both ways and three times or more, it can drop a walk each
// way), so the best of the directed postman problems of the 3^m ways of
// walking the m two-way edges is the optimum. Odd numbers of edges at nodes,
// loops, parallel and zero-weight edges included.
TEST_F(CppSolve, MixedPostmanMatchesTheBestWayOfWalkingTheTwoWayEdges) {
  std::mt19937_64 rng(13);
  auto below = [&](std::int64_t k) { return static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(k)); };
  for (int round = 0; round < 16; ++round) {
    const std::int64_t n = 3 + below(5);
    Instance inst;
    // A cycle through every node, of one-way and two-way edges, keeps every
    // node in reach of every other.
    std::vector<std::int64_t> order(static_cast<std::size_t>(n));
    for (std::int64_t v = 0; v < n; ++v) order[static_cast<std::size_t>(v)] = v;
    std::shuffle(order.begin(), order.end(), rng);
    // Edges between the same two nodes weigh the same, so that the check of the
    // tour can weigh each step.
    std::map<std::pair<std::int64_t, std::int64_t>, std::int64_t> weightOf;
    auto add = [&](std::int64_t a, std::int64_t b, std::int64_t w) {
      w = weightOf.emplace(std::minmax(a, b), w).first->second;
      inst.edges.push_back({a, b, static_cast<int>(below(2)), w});
    };
    for (std::size_t k = 0; k < order.size(); ++k) add(order[k], order[(k + 1) % order.size()], below(10));
    for (std::int64_t extra = below(n + 2); extra > 0; --extra) add(below(n), below(n), 1 + below(9));
    std::vector<std::size_t> twoWay;
    for (std::size_t e = 0; e < inst.edges.size(); ++e) {
      if (inst.edges[e].type == 1 && twoWay.size() < 6)
        twoWay.push_back(e);
      else
        inst.edges[e].type = 0;
    }
    std::optional<double> best;
    std::size_t patterns = 1;
    for (std::size_t k = 0; k < twoWay.size(); ++k) patterns *= 3;
    for (std::size_t p = 0; p < patterns; ++p) {
      Instance directed;
      double total = 0;
      std::size_t code = p, next = 0;
      for (std::size_t e = 0; e < inst.edges.size(); ++e) {
        const Edge& edge = inst.edges[e];
        int way = 0;  // 0 forward, 1 backward, 2 both
        if (next < twoWay.size() && twoWay[next] == e) {
          way = static_cast<int>(code % 3);
          code /= 3;
          ++next;
        }
        if (way != 1) directed.edges.push_back({edge.a, edge.b, 0, edge.w});
        if (way != 0) directed.edges.push_back({edge.b, edge.a, 0, edge.w});
        total += static_cast<double>(edge.w) * (way == 2 ? 2 : 1);
      }
      const std::optional<double> extra = minCostOfImbalances(directed, n);
      if (extra && (!best || total + *extra < *best)) best = total + *extra;
    }
    inst.start = inst.edges[static_cast<std::size_t>(below(static_cast<std::int64_t>(inst.edges.size())))].a;
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(best.has_value());
    Cpp model(inst.edgeList(), inst.types(), inst.weights(), inst.start, options());
    model.solve();
    expectValidTour(model, inst);
    EXPECT_NEAR(model.getObjValue().get<double>(), *best, 1e-6);
  }
}

// The cheapest pairing of the odd nodes over shortest ways, by trying every pairing.
double bestMatching(std::vector<std::int64_t> odd, const std::vector<std::vector<double>>& dist) {
  if (odd.empty()) return 0;
  double best = std::numeric_limits<double>::infinity();
  const std::int64_t first = odd.front();
  for (std::size_t k = 1; k < odd.size(); ++k) {
    std::vector<std::int64_t> rest;
    for (std::size_t r = 1; r < odd.size(); ++r)
      if (r != k) rest.push_back(odd[r]);
    best = std::min(best,
                    dist[static_cast<std::size_t>(first)][static_cast<std::size_t>(odd[k])] + bestMatching(rest, dist));
  }
  return best;
}

TEST_F(CppSolve, UndirectedPostmanMatchesTheBestMatchingOfTheOddNodes) {
  std::mt19937_64 rng(11);
  auto below = [&](std::int64_t k) { return static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(k)); };
  for (int round = 0; round < 12; ++round) {
    const std::int64_t n = 3 + below(6);
    Instance inst;
    std::set<std::pair<std::int64_t, std::int64_t>> pairs;
    for (std::int64_t v = 1; v < n; ++v) pairs.insert({below(v), v});  // a random spanning tree
    for (std::int64_t extra = below(n); extra > 0; --extra) {
      const std::int64_t a = below(n), b = below(n);
      if (a != b && !pairs.count({b, a})) pairs.insert({a, b});
    }
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<std::vector<double>> dist(static_cast<std::size_t>(n),
                                          std::vector<double>(static_cast<std::size_t>(n), inf));
    std::vector<int> degree(static_cast<std::size_t>(n), 0);
    double total = 0;
    for (const auto& [a, b] : pairs) {
      const std::int64_t w = 1 + below(9);
      inst.edges.push_back({a, b, 1, w});
      total += static_cast<double>(w);
      const auto sa = static_cast<std::size_t>(a), sb = static_cast<std::size_t>(b);
      dist[sa][sb] = dist[sb][sa] = std::min(dist[sa][sb], static_cast<double>(w));
      ++degree[sa];
      ++degree[sb];
    }
    for (std::size_t v = 0; v < dist.size(); ++v) dist[v][v] = 0;
    for (std::size_t k = 0; k < dist.size(); ++k)
      for (std::size_t i = 0; i < dist.size(); ++i)
        for (std::size_t j = 0; j < dist.size(); ++j) dist[i][j] = std::min(dist[i][j], dist[i][k] + dist[k][j]);
    std::vector<std::int64_t> odd;
    for (std::int64_t v = 0; v < n; ++v)
      if (degree[static_cast<std::size_t>(v)] % 2 == 1) odd.push_back(v);
    inst.start = below(n);
    SCOPED_TRACE("round " + std::to_string(round));
    Cpp model(inst.edgeList(), inst.types(), inst.weights(), inst.start, options());
    model.solve();
    expectValidTour(model, inst);
    EXPECT_NEAR(model.getObjValue().get<double>(), total + bestMatching(odd, dist), 1e-6);
  }
}

}  // namespace
}  // namespace pyCarvanta
