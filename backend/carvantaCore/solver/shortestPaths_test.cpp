#include "carvantaCore/solver/shortestPaths.h"

#include <gtest/gtest.h>

#include <random>

namespace carvantaCore {
namespace {

using Ids = std::vector<std::string>;

std::vector<Arc> undirected(const std::vector<Arc>& edges) {
  std::vector<Arc> arcs;
  for (const Arc& e : edges) {
    arcs.push_back(e);
    arcs.push_back({e.head, e.tail, e.value});
  }
  return arcs;
}

TEST(ShortestPaths, SumsAlongTheWayAndZeroToItself) {
  ShortestPaths sp(undirected({{"A", "B", 1}, {"B", "C", 2}}), {"A", "B", "C", "X"});
  EXPECT_EQ(sp.distance("A", "C"), 3.0);
  EXPECT_EQ(sp.distance("C", "A"), 3.0);
  EXPECT_EQ(sp.distance("A", "A"), 0.0);
  EXPECT_EQ(sp.path("A", "C"), (Ids{"A", "B", "C"}));
  EXPECT_EQ(sp.path("B", "B"), (Ids{"B"}));
  // A node on no arc reaches only itself.
  EXPECT_EQ(sp.distance("X", "X"), 0.0);
  EXPECT_EQ(sp.distance("X", "A"), std::nullopt);
  EXPECT_EQ(sp.distance("A", "X"), std::nullopt);
}

TEST(ShortestPaths, DirectedArcsLeadOneWayAndUnreachableHasNoPath) {
  ShortestPaths sp({{"A", "B", 1}, {"B", "C", 1}}, {"A", "C"});
  EXPECT_EQ(sp.distance("A", "C"), 2.0);
  EXPECT_EQ(sp.distance("C", "A"), std::nullopt);
  EXPECT_TRUE(sp.path("C", "A").empty());
}

TEST(ShortestPaths, TiesKeepTheFirstWayFoundInTextOrder) {
  // A-B, A-C, B-D, C-D all 1: (1, B) leaves the queue before (1, C).
  ShortestPaths sp(undirected({{"A", "B", 1}, {"A", "C", 1}, {"B", "D", 1}, {"C", "D", 1}}), {"A"});
  EXPECT_EQ(sp.path("A", "D"), (Ids{"A", "B", "D"}));
  // Ties follow text order character by character: N10 comes before N9.
  ShortestPaths sp2(undirected({{"S", "N9", 1}, {"S", "N10", 1}, {"N9", "T", 1}, {"N10", "T", 1}}), {"S"});
  EXPECT_EQ(sp2.path("S", "T"), (Ids{"S", "N10", "T"}));
}

TEST(ShortestPaths, RepeatedPairKeepsItsPlaceAndTakesTheLaterValue) {
  ShortestPaths sp({{"A", "B", 5}, {"A", "C", 1}, {"C", "B", 1}, {"A", "B", 1}}, {"A"});
  EXPECT_EQ(sp.distance("A", "B"), 1.0);
  // With the direct arc at value 1 and A-C-B at 2, the direct arc wins.
  EXPECT_EQ(sp.path("A", "B"), (Ids{"A", "B"}));
}

// Against Floyd-Warshall on random graphs: every distance, and every returned
// path is a real way whose arc values sum to the distance.
TEST(ShortestPaths, AgreesWithFloydWarshallOnRandomGraphs) {
  std::mt19937_64 rng(7);
  for (int round = 0; round < 20; ++round) {
    const int n = 2 + static_cast<int>(rng() % 12);
    std::vector<Arc> arcs;
    std::vector<std::vector<double>> w(n, std::vector<double>(n, 1e300));
    Ids ids;
    for (int i = 0; i < n; ++i) ids.push_back("N" + std::to_string(i));
    for (int k = 0; k < 3 * n; ++k) {
      int a = static_cast<int>(rng() % n), b = static_cast<int>(rng() % n);
      if (a == b) continue;
      double v = static_cast<double>(rng() % 10);
      arcs.push_back({ids[a], ids[b], v});
      w[a][b] = v;  // the later value of a repeated pair counts
    }
    auto fw = w;
    for (int i = 0; i < n; ++i) fw[i][i] = 0;
    for (int k = 0; k < n; ++k)
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) fw[i][j] = std::min(fw[i][j], fw[i][k] + fw[k][j]);
    ShortestPaths sp(arcs, ids);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        auto d = sp.distance(ids[i], ids[j]);
        bool onArc = sp.path(ids[i], ids[i]).size() == 1;
        ASSERT_TRUE(onArc);
        if (fw[i][j] >= 1e299) {
          EXPECT_FALSE(d.has_value());
          continue;
        }
        ASSERT_TRUE(d.has_value()) << i << "->" << j;
        EXPECT_DOUBLE_EQ(*d, fw[i][j]);
        auto way = sp.path(ids[i], ids[j]);
        ASSERT_FALSE(way.empty());
        EXPECT_EQ(way.front(), ids[i]);
        EXPECT_EQ(way.back(), ids[j]);
        double sum = 0;
        for (std::size_t k = 1; k < way.size(); ++k)
          sum += w[std::stoi(way[k - 1].substr(1))][std::stoi(way[k].substr(1))];
        EXPECT_DOUBLE_EQ(sum, fw[i][j]);
      }
  }
}

}  // namespace
}  // namespace carvantaCore
