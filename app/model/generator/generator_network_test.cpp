/*
 * Tests generated networks from two sides. Whole scenarios built from fixed seeds are checked for
 * properties such as reachability, carried demand and edge order, while the pair and flow steps
 * are compared for exact equality with slow, literal versions written here. A typical test takes
 * settings from defaults, changes a mean or a count, calls make, and turns node ids back into
 * indexes before judging the edges. Because the comparisons are exact, the literal versions must
 * keep the same tie-breaking and arc order as the generator. The last tests use a few hand-placed
 * nodes whose results can be worked out on paper.
 */
#include "app/model/generator/generator_network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "app/base/assets.h"
#include "app/base/json_text.h"
#include "app/model/generator/generator.h"
#include "app/model/generator/point_sets_test.h"
#include "app/modules/modules.h"

namespace app {
namespace {

// The asset is parsed on the first call and kept in a function static, so the returned reference
// stays valid for the whole run and later calls cost nothing.
const std::vector<City>& germanCities() {
  static const std::vector<City> cities =
      citiesIn(parseCities(*resourceAssets()("assets/data/cities.tsv")), {"DE"}, std::nullopt);
  return cities;
}

// Starts from the means the module's own plan proposes, so a test states only what it changes. The
// module id must be known, since the result of moduleFor is dereferenced unchecked.
GeneratorSettings defaults(const std::string& module, std::int64_t seed) {
  GeneratorSettings s;
  s.module = module;
  s.variation = 0.3;
  s.integers = true;
  s.seed = seed;
  s.means = GeneratorPlan::of(*moduleFor(module)).defaultMeans();
  return s;
}

// City names pass through unchanged. "Net" becomes the network's name, which the undirected test
// looks for again in the problem.
Scenario make(const GeneratorSettings& s, const std::vector<City>& cities = germanCities()) {
  return generate(s, cities, [](const std::string& c) { return c; }, {{"Road", "Rail"}, "S", "Net", "P", "V"});
}

std::map<std::string, std::size_t> indexes(const Scenario& s) {
  std::map<std::string, std::size_t> index;
  // The right side of an assignment is evaluated before the left, so size() is read before the new
  // key is inserted: the first node gets 0, the second 1.
  for (const Node& n : s.nodes()) index[n.id()] = index.size();
  return index;
}

// The nodes reached from `root` over the edges, forward or backward.
std::set<std::size_t> reached(std::size_t n, const std::vector<std::pair<std::size_t, std::size_t>>& arcs,
                              std::size_t root, bool backward) {
  std::set<std::size_t> seen{root};
  std::vector<std::size_t> todo{root};
  while (!todo.empty()) {
    const std::size_t v = todo.back();
    todo.pop_back();
    // The pair is taken by value, so the swap below reverses a local copy and leaves the caller's
    // arcs alone.
    for (auto [a, b] : arcs) {
      if (backward) std::swap(a, b);
      if (a == v && seen.insert(b).second) todo.push_back(b);
    }
  }
  // More nodes than n would mean that an arc names an index outside the node list.
  EXPECT_LE(seen.size(), n);
  return seen;
}

// Keeps the order of the edges in the first network, because some tests compare the arcs with the
// orientation records position by position.
std::vector<std::pair<std::size_t, std::size_t>> arcsOf(const Scenario& s) {
  const auto index = indexes(s);
  std::vector<std::pair<std::size_t, std::size_t>> arcs;
  for (const Edge& e : s.networks()[0].edges()) arcs.emplace_back(index.at(e.from()), index.at(e.to()));
  return arcs;
}

// A commodity's entry of a node's map value, 0 without one.
double entry(const Node& node, const char* key, const std::string& commodity) {
  // Without a map under the key the result is 0 as well, so callers can add up entries over nodes
  // of any role.
  const Json many = node[key];
  if (!many.isObject()) return 0;
  const Json value = many.asObject().get(commodity);
  return value.isNumber() ? value.asNumber() : 0;
}

// An independent check: the largest flow from the supplies to the demands over the
// given arcs (node capacities of candidates, edge capacities, none = unlimited),
// by depth-first augmenting paths on whole numbers; with a commodity, from its
// supplies to its demands alone.
double maxFlow(const Scenario& s, bool bothWays, const std::optional<std::string>& commodity = std::nullopt) {
  // Each node is split in two so that its own capacity can be an arc: i is where flow enters, n +
  // i where it leaves. With 3 nodes, node 1 enters at 1 and leaves at 4, the source is 6 and the
  // sink 7.
  const auto index = indexes(s);
  const std::size_t n = s.nodes().size(), source = 2 * n, sink = 2 * n + 1;
  const double unlimited = 1e9;
  std::vector<std::vector<double>> cap(2 * n + 2, std::vector<double>(2 * n + 2, 0));
  for (const Node& node : s.nodes()) {
    const std::size_t i = index.at(node.id());
    const auto roles = node.roles();
    const bool candidate = std::find(roles.begin(), roles.end(), "candidate") != roles.end();
    // Flow through a node must cross this arc, including the node's own supply, which enters at i.
    // Nodes that are not candidates let everything pass.
    cap[i][n + i] = candidate && node["capacity"].isNumber() ? node["capacity"].asNumber() : unlimited;
    // Capacities are not shared out here: the one commodity may use each edge in full. The result
    // is therefore an upper bound on what it gets next to the others.
    if (commodity) {
      cap[source][i] += entry(node, "supplies", *commodity);
      cap[n + i][sink] += entry(node, "demands", *commodity);
      continue;
    }
    if (node["supply"].isNumber()) cap[source][i] += node["supply"].asNumber();
    if (node["demand"].isNumber()) cap[n + i][sink] += node["demand"].asNumber();
  }
  std::set<std::pair<std::size_t, std::size_t>> pairs;  // a two-way pair counts once when both ways
  for (const Edge& e : s.networks()[0].edges()) {
    const std::size_t a = index.at(e.from()), b = index.at(e.to());
    // A pair with a record for each direction appears as two edges. With bothWays each edge
    // already opens both directions, so counting the second would double the capacity.
    if (bothWays && !pairs.insert({std::min(a, b), std::max(a, b)}).second) continue;
    const double c = e["capacity"].isNumber() ? e["capacity"].asNumber() : unlimited;
    cap[n + a][b] += c;
    if (bothWays) cap[n + b][a] += c;
  }
  double total = 0;
  for (;;) {
    std::vector<bool> seen(cap.size(), false);
    // Returns the amount that reached the sink, or 0 from a dead end. Marks in seen last for one
    // round, so a vertex that failed is not tried again until the next path changes the
    // capacities.
    std::function<double(std::size_t, double)> dfs = [&](std::size_t v, double limit) -> double {
      if (v == sink) return limit;
      seen[v] = true;
      for (std::size_t w = 0; w < cap.size(); ++w) {
        if (seen[w] || cap[v][w] <= 0) continue;
        const double pushed = dfs(w, std::min(limit, cap[v][w]));
        if (pushed > 0) {
          cap[v][w] -= pushed;
          // The opposite direction gains what was pushed, which lets a later path take back an
          // earlier choice. Without it the search could stop below the maximum.
          cap[w][v] += pushed;
          return pushed;
        }
      }
      return 0;
    };
    const double pushed = dfs(source, unlimited * 10);
    // On whole numbers each successful round adds at least 1 to the total, so the loop ends.
    if (pushed <= 0) return total;
    total += pushed;
  }
}

// Counts plain numbers only; a map of demands per commodity adds 0, which is why the commodity
// test sums its entries itself.
double totalDemand(const Scenario& s) {
  double d = 0;
  for (const Node& n : s.nodes()) d += n["demand"].isNumber() ? n["demand"].asNumber() : 0;
  return d;
}

// Without the flow step (no capacities, or not enough of them) the depth-first
// orientation keeps every node reachable from every other.
TEST(GeneratedNetwork, DirectedNetworksAreStronglyConnected) {
  // By default maxflow has edge capacities but no demand, and the other three have no edge
  // capacity, so the flow step leaves these orientations as the search made them.
  for (const char* module : {"maxflow", "mincostflow", "multicommodity", "multimodal"})
    for (std::int64_t seed : {1, 2, 3, 4711}) {
      const Scenario s = make(defaults(module, seed));
      ASSERT_EQ(s.networks().size(), 1u);
      EXPECT_TRUE(s.networks()[0].directed());
      const auto arcs = arcsOf(s);
      const std::size_t n = s.nodes().size();
      // Two searches from node 0 are enough: if 0 reaches every node and every node reaches 0,
      // then any node gets to any other by way of 0.
      EXPECT_EQ(reached(n, arcs, 0, false).size(), n) << module << " " << seed;
      EXPECT_EQ(reached(n, arcs, 0, true).size(), n) << module << " " << seed;
    }
}

TEST(GeneratedNetwork, TheFlowStepCarriesTheDemandWhenTheCapacitiesCan) {
  int carried = 0;
  for (const char* module : {"mincostflow", "multistagewlp"})
    for (std::int64_t seed = 1; seed <= 12; ++seed) {
      GeneratorSettings settings = defaults(module, seed);
      settings.means["edge.capacity"] = std::string(module) == "mincostflow" ? 60 : 150;
      const Scenario s = make(settings);
      const double demand = totalDemand(s);
      // With each edge open both ways the flow is at least as large as under any orientation, so a
      // shortfall here means that no turning of the edges could carry the demand.
      if (maxFlow(s, true) < demand) continue;  // not even both ways: the depth-first orientation stays
      ++carried;
      EXPECT_GE(maxFlow(s, false), demand) << module << " " << seed;
    }
  // The skip above could leave nothing to check. Of the 24 runs more than 4 must get as far as the
  // real expectation.
  EXPECT_GT(carried, 4) << "the cases should mostly be feasible";
}

// One flow of the commodities' sums could turn an edge against a commodity whose
// supplies lie elsewhere: with edges far wider than the demand, 8 of seeds 1 to 40
// left some customer's demand of one commodity out of reach of that commodity's
// supplies, and the backend found no solution.
TEST(GeneratedNetwork, TheFlowStepCarriesEveryCommodity) {
  for (std::int64_t seed = 1; seed <= 12; ++seed) {
    GeneratorSettings settings = defaults("multicommodity", seed);
    settings.variation = 0.5;
    settings.cover = true;
    settings.commodityCount = 3;
    settings.means["edge.capacity"] = 2000;
    const Scenario s = make(settings);
    for (const char* commodity : {"G1", "G2", "G3"}) {
      double demand = 0;
      for (const Node& n : s.nodes()) demand += entry(n, "demands", commodity);
      // With a demand of 0 the next expectation would hold for any network.
      ASSERT_GT(demand, 0);
      // Each commodity is measured alone on the full edge capacities. This shows that its own
      // supplies can reach its demands in the chosen directions, not that the three fit together.
      EXPECT_GE(maxFlow(s, false, commodity), demand) << "seed " << seed << " " << commodity;
    }
  }
}

TEST(GeneratedNetwork, UndirectedEdgesRunFromTheEarlierNode) {
  for (const char* module : {"cpp", "shortestpath"}) {
    const Scenario s = make(defaults(module, 4711));
    EXPECT_FALSE(s.networks()[0].directed());
    std::set<std::pair<std::size_t, std::size_t>> seen;
    for (const auto& [a, b] : arcsOf(s)) {
      EXPECT_LT(a, b) << module;
      EXPECT_TRUE(seen.insert({a, b}).second) << "a pair is never repeated";
    }
    // A network that connects n nodes needs at least n - 1 edges, the size of the spanning tree.
    EXPECT_GE(seen.size(), s.nodes().size() - 1);
    EXPECT_EQ(s.problems()[0].network(), "Net");
  }
}

// The smallest network: its single pair is a bridge, so the undirected module gets one edge and
// the directed one an edge each way.
TEST(GeneratedNetwork, TwoNodes) {
  const std::vector<City> two{{"A", {52, 13}, "DE"}, {"B", {52.5, 13.5}, "DE"}};
  GeneratorSettings cpp = defaults("cpp", 1);
  cpp.counts["nodes"] = 2;
  EXPECT_EQ(make(cpp, two).networks()[0].edges().size(), 1u);
  GeneratorSettings maxflow = defaults("maxflow", 1);
  maxflow.counts["nodes"] = 2;
  const std::vector<Edge> edges = make(maxflow, two).networks()[0].edges();
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(edges[0].from(), edges[1].to());
  EXPECT_EQ(edges[0].to(), edges[1].from());
  // Both directions take their values from the same pair. Capacities drawn separately for each
  // edge would usually differ.
  EXPECT_TRUE(deepEquals(edges[0]["capacity"], edges[1]["capacity"]));
  EXPECT_TRUE(edges[0]["capacity"].isInt());
}

TEST(GeneratedNetwork, MaxflowStartsAtTheSourceAndKeepsTheSearchOrientation) {
  const Scenario s = make(defaults("maxflow", 4711));
  const std::vector<Node> nodes = s.nodes();
  const auto index = indexes(s);
  // The orientation search must start at the problem's source, so the expected records are built
  // from that node rather than from node 0.
  const std::size_t source = index.at(s.problems()[0].parameters().get("source").asString());
  const std::vector<EdgePair> pairs = edges_(nodes);
  std::vector<EdgeRecord> expected = directed_(nodes, pairs, {source});
  const auto arcs = arcsOf(s);
  ASSERT_EQ(arcs.size(), expected.size());
  for (std::size_t k = 0; k < arcs.size(); ++k) {
    EXPECT_EQ(arcs[k].first, expected[k].from);
    EXPECT_EQ(arcs[k].second, expected[k].to);
  }
  // The root's first edge leaves it.
  EXPECT_TRUE(std::any_of(arcs.begin(), arcs.end(), [&](const auto& a) { return a.first == source; }));
}

TEST(GeneratedNetwork, MincostflowWithoutCapacitiesKeepsTheSearchOrientation) {
  const Scenario s = make(defaults("mincostflow", 4711));
  const std::vector<Node> nodes = s.nodes();
  const std::vector<EdgePair> pairs = edges_(nodes);
  // directed_ searches from the first entry, so node 0 decides the orientation here.
  std::vector<std::size_t> suppliers{0, 1, 2};
  const std::vector<EdgeRecord> expected = directed_(nodes, pairs, suppliers);
  const auto arcs = arcsOf(s);
  ASSERT_EQ(arcs.size(), expected.size());
  for (std::size_t k = 0; k < arcs.size(); ++k) EXPECT_EQ(arcs[k], (std::pair{expected[k].from, expected[k].to}));
  for (const Edge& e : s.networks()[0].edges()) EXPECT_TRUE(e["capacity"].isNull());
}

TEST(GeneratedNetwork, MultimodalShortEdgesAreRoadOnly) {
  const Scenario s = make(defaults("multimodal", 4711));
  std::vector<double> lengths;
  for (const Edge& e : s.networks()[0].edges())
    lengths.push_back(km_(s.node(e.from())->position(), s.node(e.to())->position()));
  std::vector<double> sorted = lengths;
  std::sort(sorted.begin(), sorted.end());
  // With an even count this is the upper of the two middle lengths: for 1, 2, 3, 4 it is 3, and
  // two edges lie strictly below it.
  const double median = sorted[sorted.size() / 2];
  std::size_t roadOnly = 0;
  const std::vector<Edge> edges = s.networks()[0].edges();
  for (std::size_t k = 0; k < edges.size(); ++k) {
    const Json modes = edges[k]["modes"];
    if (lengths[k] < median) {
      ++roadOnly;
      EXPECT_EQ(writeJsonLine(modes), R"({"M1":{}})");
    } else {
      EXPECT_TRUE(modes.isNull());
    }
  }
  EXPECT_GT(roadOnly, 0u);
  // At most half the edges can be strictly shorter than sorted[size / 2], whatever ties there are.
  EXPECT_LE(roadOnly, edges.size() / 2);
}

// The pairs as their definition reads: a table of all distances, Prim over the tree
// nodes in joining order and for each over the free nodes by index, then each
// node's two nearest others by a stable sort.
std::vector<EdgePair> pairsByDefinition(const std::vector<Node>& nodes) {
  const std::size_t n = nodes.size();
  std::vector<std::vector<double>> d(n, std::vector<double>(n, 0));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) d[i][j] = d[j][i] = km_(nodes[i].position(), nodes[j].position());
  std::vector<EdgePair> pairs;
  // Puts the smaller index first and drops pairs already present, so a neighbour pair that is also
  // a tree pair keeps its earlier place.
  auto add = [&](std::size_t a, std::size_t b) {
    const EdgePair p{std::min(a, b), std::max(a, b)};
    if (std::find(pairs.begin(), pairs.end(), p) == pairs.end()) pairs.push_back(p);
  };
  std::vector<std::size_t> tree{0};
  std::vector<bool> inTree(n, false);
  inTree[0] = true;
  while (tree.size() < n) {
    // The value n stands for no choice yet. The test of from == n comes first in the condition
    // below, so d is never read at [n][n].
    std::size_t from = n, to = n;
    // The strict comparison keeps the first of equally short pairs, which gives the tie rule: the
    // node that joined the tree earliest, then the lowest free index.
    for (std::size_t a : tree)
      for (std::size_t i = 0; i < n; ++i)
        if (!inTree[i] && (from == n || d[a][i] < d[from][to])) from = a, to = i;
    add(from, to);
    tree.push_back(to);
    inTree[to] = true;
  }
  for (std::size_t a = 0; a < n; ++a) {
    std::vector<std::size_t> others;
    for (std::size_t i = 0; i < n; ++i)
      if (i != a) others.push_back(i);
    // Equal distances keep their index order, so for node 0 with nodes 1 and 2 equally far away, 1
    // comes first. An unstable sort could swap them and change the order of the pairs.
    std::stable_sort(others.begin(), others.end(), [&](std::size_t x, std::size_t y) { return d[a][x] < d[a][y]; });
    // With two nodes in total there is just one other to take.
    for (std::size_t k = 0; k < std::min<std::size_t>(2, others.size()); ++k) add(a, others[k]);
  }
  return pairs;
}

TEST(GeneratedNetwork, PairsAsByTheirDefinition) {
  for (const testing::PointSet& set : testing::pointSets(4)) {
    Scenario s = Scenario::empty();
    std::vector<Node> nodes;
    // The definition compares tree nodes with free nodes anew at each step, which grows with the
    // cube of the count; 200 points keep it quick.
    for (std::size_t i = 0; i < set.points.size() && i < 200; ++i) nodes.push_back(s.addNode(set.points[i], {}));
    EXPECT_EQ(edges_(nodes), pairsByDefinition(nodes)) << set.name;
  }
  // And a generated network of 200 German cities.
  GeneratorSettings settings = defaults("cpp", 4711);
  settings.counts["nodes"] = 200;
  const Scenario generated = make(settings);
  const std::vector<Node> nodes = generated.nodes();
  std::vector<EdgePair> edges;
  const auto index = indexes(generated);
  for (const Edge& e : generated.networks()[0].edges()) edges.emplace_back(index.at(e.from()), index.at(e.to()));
  // cpp is undirected, so its edges follow the pairs one to one, smaller index first. Comparing
  // them covers the path through the whole generator and not just edges_.
  EXPECT_EQ(edges, pairsByDefinition(nodes));
}

// The flow step as its definition reads: a fresh breadth-first search from the
// source for every path, each vertex's arcs in their order of creation.
std::vector<EdgeRecord> alongFlowByDefinition(const std::vector<Node>& nodes, const std::vector<EdgePair>& pairs,
                                              const std::vector<JsonObject>& values,
                                              const std::vector<EdgeRecord>& records) {
  // The same split of nodes as in maxFlow, but with arc lists in place of a matrix, because here
  // the order of the arcs decides which of several maximum flows is found.
  const std::size_t n = nodes.size(), source = 2 * n, sink = 2 * n + 1;
  std::vector<std::size_t> head;
  std::vector<double> residual;
  std::vector<std::vector<std::size_t>> out(2 * n + 2);
  // Arcs are stored in twos: the forward arc at an even index and its reverse right after it, so a
  // ^ 1 gives the partner. The reverse starts at 0 and later holds what the forward arc carries.
  auto arc = [&](std::size_t from, std::size_t to, double capacity) {
    out[from].push_back(head.size());
    head.push_back(to);
    residual.push_back(capacity);
    out[to].push_back(head.size());
    head.push_back(from);
    residual.push_back(0);
  };
  auto number = [](const Json& v) { return v.isNumber() ? v.asNumber() : 0.0; };
  double demand = 0;
  bool capacities = false;
  for (std::size_t i = 0; i < n; ++i) {
    const auto roles = nodes[i].roles();
    const bool candidate = std::find(roles.begin(), roles.end(), "candidate") != roles.end();
    capacities = capacities || (candidate && nodes[i]["capacity"].isNumber());
    arc(i, n + i, candidate && nodes[i]["capacity"].isNumber() ? nodes[i]["capacity"].asNumber() : 1e12);
    if (number(nodes[i]["supply"]) > 0) arc(source, i, number(nodes[i]["supply"]));
    if (number(nodes[i]["demand"]) > 0) arc(n + i, sink, number(nodes[i]["demand"]));
    demand += std::max(0.0, number(nodes[i]["demand"]));
  }
  for (const JsonObject& v : values) capacities = capacities || v.get("capacity").isNumber();
  // Without any capacity or any demand there is nothing to turn the edges for.
  if (!capacities || !(demand > 0)) return records;
  std::vector<std::size_t> forward;
  for (std::size_t j = 0; j < pairs.size(); ++j) {
    const Json c = values[j].get("capacity");
    // Remembers the arc from the first to the second node of pair j. As each call of arc adds two
    // entries, the opposite direction lies at forward[j] + 2.
    forward.push_back(head.size());
    arc(n + pairs[j].first, pairs[j].second, c.isNumber() ? c.asNumber() : 1e12);
    arc(n + pairs[j].second, pairs[j].first, c.isNumber() ? c.asNumber() : 1e12);
  }
  double flow = 0;
  for (;;) {
    std::vector<std::size_t> via(2 * n + 2, head.size());
    std::vector<bool> seen(2 * n + 2, false);
    std::deque<std::size_t> queue{source};
    seen[source] = true;
    while (!queue.empty() && !seen[sink]) {
      const std::size_t v = queue.front();
      queue.pop_front();
      // Breadth-first with arcs in order of creation fixes which shortest path is used. Another
      // order could reach the same flow with different edge directions.
      for (std::size_t a : out[v])
        if (!seen[head[a]] && residual[a] > 1e-9) {
          seen[head[a]] = true;
          via[head[a]] = a;
          queue.push_back(head[a]);
        }
    }
    if (!seen[sink]) break;
    double push = std::numeric_limits<double>::infinity();
    // Walks back from the sink: via[v] is the arc that reached v, and the head of its partner is
    // the vertex it came from.
    for (std::size_t v = sink; v != source; v = head[via[v] ^ 1]) push = std::min(push, residual[via[v]]);
    for (std::size_t v = sink; v != source; v = head[via[v] ^ 1]) {
      residual[via[v]] -= push;
      residual[via[v] ^ 1] += push;
    }
    flow += push;
  }
  // A flow short of the demand turns nothing, not even the edges it used. The small margin absorbs
  // rounding in the sums.
  if (flow < demand - 1e-6) return records;
  std::vector<EdgeRecord> result;
  for (const EdgeRecord& r : records) {
    // The partner's residual is the flow carried, so this is the flow from first to second less
    // the flow back. With 10 one way and 4 the other it gives 6, and the edge points from first to
    // second.
    const double net = residual[forward[r.pair] ^ 1] - residual[(forward[r.pair] + 2) ^ 1];
    const auto both =
        std::count_if(records.begin(), records.end(), [&](const EdgeRecord& o) { return o.pair == r.pair; });
    // A bridge keeps both its records, and a pair without net flow keeps the direction the search
    // gave it, which still helps to connect the nodes.
    if (both > 1 || std::fabs(net) < 1e-9)
      result.push_back(r);
    else
      result.push_back({r.pair, net > 0 ? pairs[r.pair].first : pairs[r.pair].second,
                        net > 0 ? pairs[r.pair].second : pairs[r.pair].first});
  }
  return result;
}

// Networks whose capacities carry the demand tightly, so that many paths use up
// their arcs: the edges are turned as a fresh search for every path turns them.
TEST(GeneratedNetwork, FlowStepAsByItsDefinition) {
  int turned = 0;
  for (const char* module : {"multistagewlp", "mincostflow"})
    for (std::int64_t seed : {1, 2, 3}) {
      GeneratorSettings settings = defaults(module, seed);
      settings.counts = {{"sources", 12}, {"warehouses", 20}, {"destinations", 40}, {"transit", 30}};
      settings.cover = true;  // supplies up to the demand
      const Scenario s = make(settings);
      const std::vector<Node> nodes = s.nodes();
      const std::vector<EdgePair> pairs = edges_(nodes);
      const std::vector<EdgeRecord> records = directed_(nodes, pairs, {0});
      for (double capacity : {150.0, 400.0, 1000.0}) {
        std::vector<JsonObject> values(pairs.size());
        // Spreads the capacities over seven steps: for 150 they run from 37.5 at j = 0 to 262.5 at
        // j = 6, then repeat. Uneven widths make paths fill different arcs.
        for (std::size_t j = 0; j < pairs.size(); ++j) values[j].set("capacity", capacity * (1 + j % 7) / 4);
        const std::vector<EdgeRecord> expected = alongFlowByDefinition(nodes, pairs, values, records);
        EXPECT_EQ(alongFlow_(nodes, pairs, values, records), expected) << module << " " << seed << " " << capacity;
        turned += expected != records;
      }
    }
  // If both sides returned the records unchanged, the comparison would prove little. More than 6
  // of the 18 cases must really turn an edge.
  EXPECT_GT(turned, 6) << "most cases should carry the demand";
}

// Hand-made networks for the exact orders.
class Handmade : public ::testing::Test {
 protected:
  // Nodes are added to the fixture's scenario, but just the new ones are returned. A second call
  // in the same test therefore starts again at index 0, since edges_ counts by position in the
  // vector.
  std::vector<Node> line(std::initializer_list<GeoPoint> at) {
    std::vector<Node> nodes;
    for (GeoPoint p : at) nodes.push_back(s.addNode(p, {}));
    return nodes;
  }
  Scenario s = Scenario::empty();
};

TEST_F(Handmade, TreePairsThenNewNeighbourPairs) {
  // On the equator at 0, 1, 3 and 3.5 degrees: the tree 0-1, 1-2, 2-3; node 0's
  // second nearest is 2 (new), node 1's are 0 and 2 (both known), node 3's 2 and 1.
  const std::vector<Node> nodes = line({{0, 0}, {0, 1}, {0, 3}, {0, 3.5}});
  EXPECT_EQ(edges_(nodes), (std::vector<EdgePair>{{0, 1}, {1, 2}, {2, 3}, {0, 2}, {1, 3}}));
  EXPECT_EQ(edges_(line({{0, 0}, {0, 1}})), (std::vector<EdgePair>{{0, 1}}));
  // Ties go to the earliest tree node, then the lowest index: 1 and 2 lie equally far from 0.
  Scenario t = Scenario::empty();
  std::vector<Node> tie{t.addNode({0, 0}, {}), t.addNode({1, 0}, {}), t.addNode({-1, 0}, {})};
  // The tree takes 0-1, then 0-2. Node 1 has 0 as its nearest and 2 as its second, which adds the
  // one new pair.
  EXPECT_EQ(edges_(tie), (std::vector<EdgePair>{{0, 1}, {0, 2}, {1, 2}}));
}

TEST_F(Handmade, DepthFirstOrientation) {
  // A triangle 0-1-2 and a pendant 3 on node 2: the cycle one way round, the bridge both ways.
  const std::vector<Node> nodes = line({{0, 0}, {0, 1}, {0.5, 0.5}, {0, 3}});
  const std::vector<EdgePair> pairs{{0, 1}, {1, 2}, {0, 2}, {2, 3}};
  // Without a start node the search begins at node 0.
  const std::vector<EdgeRecord> records = directed_(nodes, pairs, {});
  // The three pairs of the triangle give one record each and the bridge gives two.
  ASSERT_EQ(records.size(), 5u);
  std::vector<std::pair<std::size_t, std::size_t>> arcs;
  for (const EdgeRecord& r : records) arcs.emplace_back(r.from, r.to);
  EXPECT_EQ(reached(4, arcs, 0, false).size(), 4u);
  EXPECT_EQ(reached(4, arcs, 0, true).size(), 4u);
  EXPECT_EQ(records[3].pair, 3u);
  EXPECT_EQ(records[4].pair, 3u);
  // Of the bridge's two records the one leading away from the root comes first.
  EXPECT_EQ((std::pair{records[3].from, records[3].to}), (std::pair<std::size_t, std::size_t>{2, 3}));
  EXPECT_EQ((std::pair{records[4].from, records[4].to}), (std::pair<std::size_t, std::size_t>{3, 2}));
  for (std::size_t k = 1; k < records.size(); ++k) EXPECT_LE(records[k - 1].pair, records[k].pair);
}

TEST_F(Handmade, AlongTheFlow) {
  // A supplier S, a customer C needing 15 and a transit node A; every edge carries
  // 10. Searching from S orients S→A→C and closes the cycle with C→S, which the flow
  // needs the other way round.
  std::vector<Node> nodes = line({{0, 0}, {0, 1}, {0.5, 2}});  // S, A, C
  nodes[0].set("supply", 20);
  nodes[2].set("demand", 15);
  const std::vector<EdgePair> pairs{{0, 1}, {1, 2}, {0, 2}};
  std::vector<JsonObject> values(3);
  for (JsonObject& v : values) v.set("capacity", 10);
  const std::vector<EdgeRecord> searched{{0, 0, 1}, {1, 1, 2}, {2, 2, 0}};
  // The direct edge can bring 10 and the way over A the remaining 5. Pair 2 thus carries flow from
  // S to C and is turned from 2→0 to 0→2.
  EXPECT_EQ(alongFlow_(nodes, pairs, values, searched), (std::vector<EdgeRecord>{{0, 0, 1}, {1, 1, 2}, {2, 0, 2}}));
  // Demand beyond the capacities: unchanged.
  nodes[2].set("demand", 25);
  // The two edges into C carry 20 together, 5 short of the demand.
  EXPECT_EQ(alongFlow_(nodes, pairs, values, searched), searched);
  // No capacity anywhere: unchanged.
  nodes[2].set("demand", 15);
  EXPECT_EQ(alongFlow_(nodes, pairs, std::vector<JsonObject>(3), searched), searched);
  // A candidate's capacity limits what passes through it.
  nodes[1].setRoles({"candidate"});
  nodes[1].set("capacity", 2);
  // Now 10 arrive directly and 2 through A, 12 of the 15 needed, so the records stay as searched.
  EXPECT_EQ(alongFlow_(nodes, pairs, values, searched), searched);
}

}  // namespace
}  // namespace app
