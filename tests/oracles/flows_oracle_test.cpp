// The flow models against GLPK's routines, linked here apart from the
// product: the out-of-kilter min-cost flow, Ford-Fulkerson max flow, and the
// simplex method on a multi-commodity LP built with GLPK's API. Instances are
// seeded and made here; every flow is checked for bounds and conservation.
#include <glpk.h>
#include <gtest/gtest.h>

#include <cmath>

#include "pyCarvanta/nwf/maxFlow.h"
#include "pyCarvanta/nwf/minCostFlow.h"
#include "pyCarvanta/nwf/multiCommodityFlow.h"
#include "pyCarvanta/nwf/multiModalFlow.h"
#include "pyCarvanta/nwf/multiStageWlp.h"
#include "tests/oracles/flowInstances.h"

namespace oracles {
namespace {

using base::Json;
namespace nwf = pyCarvanta::nwf;

// GLPK keeps one such block per vertex and reaches the fields through the byte offsets handed to
// its routines. rhs is an input, supply minus demand; pi and cut are room for node results, which
// the tests do not read.
struct VertexData {
  double rhs, pi, cut;
};
// The block of one arc: low, cap and cost are inputs, x receives the flow that GLPK finds. Fields
// may be reordered freely, since the calls name them by offsetof.
struct ArcData {
  double low, cap, cost, x;
};

// The network as a GLPK graph; unlimited arcs get `unlimited` as capacity.
class Graph {
 public:
  // The two sizes make GLPK allocate a data block with each vertex and arc; with a size of 0 the
  // data pointers used below would be null.
  Graph(const Network& net, double unlimited) : graph_(glp_create_graph(sizeof(VertexData), sizeof(ArcData))) {
    glp_add_vertices(graph_, static_cast<int>(net.nodes));
    for (std::int64_t v = 0; v < net.nodes; ++v) {
      // GLPK numbers vertices from 1, hence the + 1 here and at both arc ends: node 0 is vertex 1.
      // A source with 17 units gets rhs 17, a sink that wants 12 gets -12.
      auto* data = static_cast<VertexData*>(graph_->v[v + 1]->data);
      *data = {static_cast<double>(net.supply[v] - net.demand[v]), 0, 0};
    }
    for (std::size_t e = 0; e < net.arcs.size(); ++e) {
      // Parallel arcs of the network stay separate arcs here, each with its own cost and capacity.
      // The order of the initializer is that of the fields: low, cap, cost, x.
      glp_arc* arc =
          glp_add_arc(graph_, static_cast<int>(net.arcs[e].first + 1), static_cast<int>(net.arcs[e].second + 1));
      *static_cast<ArcData*>(arc->data) = {0, net.cap[e] < 0 ? unlimited : static_cast<double>(net.cap[e]),
                                           static_cast<double>(net.cost[e]), 0};
    }
  }
  // This frees the data blocks too, so a pointer from get() must not outlive the object.
  ~Graph() { glp_delete_graph(graph_); }
  glp_graph* get() const { return graph_; }

 private:
  glp_graph* graph_;
};

// Over the supplies this gives the finite capacity that the oracles use for unlimited arcs.
double total(const std::vector<std::int64_t>& values) {
  double sum = 0;
  for (std::int64_t v : values) sum += static_cast<double>(v);
  return sum;
}

// checkFlow takes real supplies and demands because the max flow test passes a computed flow value
// there.
std::vector<double> reals(const std::vector<std::int64_t>& values) { return {values.begin(), values.end()}; }

// Limited capacities are numbers and unlimited ones the text "M", so the JSON type alone tells
// them apart.
bool isUnlimitedCap(const Json& cap) { return cap.is_string(); }

void expectSame(double ours, double theirs) { EXPECT_NEAR(ours, theirs, 1e-6 * std::max(1.0, std::fabs(theirs))); }

class FlowOracles : public ::testing::Test {
 protected:
  // GLPK's routines print their progress by default, which would bury the test's own output.
  void SetUp() override { glp_term_out(GLP_OFF); }
};

TEST_F(FlowOracles, MinCostFlowAgreesWithOutOfKilter) {
  struct Case {
    std::uint64_t seed;
    std::int64_t nodes, arcs, sources, sinks, supply;
  };
  for (const Case& c :
       {Case{1, 30, 120, 3, 3, 50}, Case{2, 200, 1500, 5, 5, 300}, Case{3, 1000, 10000, 10, 10, 1000}}) {
    // The same network goes to both solvers. In the smallest case 27 of the 120 arcs are the
    // unlimited skeleton, which guarantees a solution, so the test may insist on one.
    const Network net = netgen(c.seed, c.nodes, c.arcs, c.sources, c.sinks, c.supply);
    nwf::MinCostFlow flow(
        net.edgesJson(), Network::json(net.cost), Network::json(net.supply),
        {.demands = Network::json(net.demand), .maxCaps = net.capsJson(), .maxSolvingTime = 120, .balance = "exact"});
    flow.solve();
    ASSERT_TRUE(flow.isSolution()) << flow.getMessage();
    // all costs are positive: no optimum sends more than the total supply over an arc
    Graph graph(net, total(net.supply));
    // The routine returns 0 only when it found an optimum, and only then is the value written here
    // meaningful.
    double optimum = 0;
    ASSERT_EQ(glp_mincost_okalg(graph.get(), offsetof(VertexData, rhs), offsetof(ArcData, low), offsetof(ArcData, cap),
                                offsetof(ArcData, cost), &optimum, offsetof(ArcData, x), offsetof(VertexData, pi)),
              0)
        << c.seed;
    // Only the costs are compared, since several flows can share the optimal cost. Our own flow is
    // therefore tested for bounds and conservation and not against GLPK's x.
    expectSame(flow.getObjValue().get<double>(), optimum);
    EXPECT_EQ(checkFlow(net, flow.getFlows(), reals(net.supply), reals(net.demand)), "") << c.seed;
  }
}

// GLPK's graph has no node capacities, so the test models each as an arc: a capped node becomes an
// entry and an exit joined by an arc of capacity 20. Our solver gets the unsplit network with the
// limits as nodeMaxCaps.
TEST_F(FlowOracles, NodeCapacitiesAgreeWithANetworkSplitByTheTest) {
  for (std::uint64_t seed : {11, 12, 13}) {
    const Network net = netgen(seed, 40, 200, 2, 2, 60);
    // every fifth transshipment node passes at most 20
    Json nodeMax = Json::array();
    Network split = net;
    for (std::int64_t v = 0; v < net.nodes; ++v) {
      // Nodes 0 and 1 are the sources and 38 and 39 the sinks, so the capped ones are 5, 10, up to
      // 35. None has supply or demand of its own, so what enters it is exactly what passes
      // through.
      const bool capped = v >= 2 && v < net.nodes - 2 && v % 5 == 0;
      nodeMax.push_back(capped ? Json(20) : Json(nullptr));
      if (!capped) continue;
      // The exit gets the next free number: 40 for node 5, 41 for node 10. Supply and demand need
      // an entry for it, as Graph reads both for every node.
      const std::int64_t out = split.nodes++;
      split.supply.push_back(0);
      split.demand.push_back(0);
      // Arcs out of v now leave from the exit, while arcs into v stay. This must come before the
      // joining arc is added, or that arc would be moved too and become a loop at the exit.
      for (auto& arc : split.arcs)
        if (arc.first == v) arc.first = out;
      split.arcs.emplace_back(v, out);
      split.cost.push_back(0);
      split.cap.push_back(20);
    }
    nwf::MinCostFlow flow(
        net.edgesJson(), Network::json(net.cost), Network::json(net.supply),
        {.demands = Network::json(net.demand), .maxCaps = net.capsJson(), .nodeMaxCaps = nodeMax, .balance = "exact"});
    flow.solve();
    // The split network has more nodes but no more supply, so the total of the original still
    // bounds what an unlimited arc needs.
    Graph graph(split, total(net.supply));
    double optimum = 0;
    const int status =
        glp_mincost_okalg(graph.get(), offsetof(VertexData, rhs), offsetof(ArcData, low), offsetof(ArcData, cap),
                          offsetof(ArcData, cost), &optimum, offsetof(ArcData, x), offsetof(VertexData, pi));
    // The node limits can cut off the skeleton paths, so an instance may have no feasible flow.
    // Both solvers must then agree on that, and there is no cost to compare.
    ASSERT_TRUE(status == 0 || status == GLP_ENOPFS);
    ASSERT_EQ(flow.isSolution(), status == 0) << seed << " " << flow.getMessage();
    if (status != 0) continue;
    expectSame(flow.getObjValue().get<double>(), optimum);
    const Json through = flow.getNodeFlows();
    for (std::int64_t v = 0; v < net.nodes; ++v) {
      if (!nodeMax[v].is_null()) {
        EXPECT_LE(through[v].get<double>(), 20 + 1e-6);
      }
    }
    // Checked on the unsplit network, since our flows have one entry per original arc and know
    // nothing of the added ones.
    EXPECT_EQ(checkFlow(net, flow.getFlows(), reals(net.supply), reals(net.demand)), "");
  }
}

TEST_F(FlowOracles, MaxFlowAgreesWithFordFulkerson) {
  struct Case {
    std::uint64_t seed;
    std::int64_t a, b;
  };
  for (const Case& c : {Case{21, 3, 4}, Case{22, 5, 6}, Case{23, 10, 10}}) {
    // The grids give 36, 150 and 1000 nodes. Links between frames draw capacities from 1 to 100
    // and form the bottleneck.
    const Network net = rmfgen(c.seed, c.a, c.b, 1, 100);
    nwf::MaxFlow flow(net.edgesJson(), net.source, net.sink, net.capsJson(), {.maxSolvingTime = 120});
    flow.solve();
    ASSERT_TRUE(flow.isSolution()) << flow.getMessage();
    // Every arc from rmfgen has a capacity, so the value for unlimited arcs is not used.
    Graph graph(net, 0);
    double maximal = 0;
    ASSERT_EQ(glp_maxflow_ffalg(graph.get(), static_cast<int>(net.source + 1), static_cast<int>(net.sink + 1),
                                offsetof(ArcData, cap), &maximal, offsetof(ArcData, x), offsetof(VertexData, cut)),
              0);
    expectSame(flow.getObjValue().get<double>(), maximal);
    // A max flow has no given supply, so the flow value is put in at the source and taken out at
    // the sink. Conservation then also proves that our flow really carries GLPK's maximum from end
    // to end.
    std::vector<double> supply(static_cast<std::size_t>(net.nodes), 0), demand = supply;
    supply[net.source] = maximal;
    demand[net.sink] = maximal;
    EXPECT_EQ(checkFlow(net, flow.getFlows(), supply, demand), "") << c.seed;
  }
}

// The multi-commodity LP written with GLPK's API: x[e][k] >= 0, conservation
// per node and commodity, joint capacity per limited arc.
double multiCommodityOptimum(const Network& net, const std::vector<std::vector<std::int64_t>>& cost,
                             const std::vector<std::vector<std::int64_t>>& balance, const std::vector<double>& factor) {
  // Columns are numbered e * K + k + 1 and conservation rows v * K + k + 1, both from 1 as GLPK
  // wants. With two commodities, arc 3 and commodity 1 give column 8. The cost rows must follow
  // the order of net.arcs.
  const int E = static_cast<int>(net.arcs.size()), K = static_cast<int>(factor.size()), N = static_cast<int>(net.nodes);
  glp_prob* lp = glp_create_prob();
  glp_set_obj_dir(lp, GLP_MIN);
  glp_add_cols(lp, E * K);
  for (int e = 0; e < E; ++e)
    for (int k = 0; k < K; ++k) {
      glp_set_col_bnds(lp, e * K + k + 1, GLP_LO, 0, 0);
      glp_set_obj_coef(lp, e * K + k + 1, static_cast<double>(cost[e][k]));
    }
  // GLPK ignores element 0 of the three arrays, so each starts with a filler, and the count passed
  // to glp_load_matrix is one less than the size.
  std::vector<int> rows{0}, cols{0};
  std::vector<double> values{0};
  glp_add_rows(lp, N * K);
  // For a fixed row GLPK reads only the first bound. Outflow minus inflow must equal supply minus
  // demand, hence 1 at the tail of an arc and -1 at its head below.
  for (int v = 0; v < N; ++v)
    for (int k = 0; k < K; ++k) glp_set_row_bnds(lp, v * K + k + 1, GLP_FX, static_cast<double>(balance[v][k]), 0);
  for (int e = 0; e < E; ++e)
    for (int k = 0; k < K; ++k) {
      // An arc from a node to itself would put two entries in the same row and column, which
      // glp_load_matrix rejects; netgen makes no such arcs.
      rows.push_back(static_cast<int>(net.arcs[e].first) * K + k + 1);
      cols.push_back(e * K + k + 1);
      values.push_back(1);
      rows.push_back(static_cast<int>(net.arcs[e].second) * K + k + 1);
      cols.push_back(e * K + k + 1);
      values.push_back(-1);
    }
  for (int e = 0; e < E; ++e) {
    // An unlimited arc needs no row. For the others the amounts weighted by factor share the
    // capacity: with factors 1 and 2, 4 units of the first and 3 of the second use 10.
    if (net.cap[e] < 0) continue;
    const int row = glp_add_rows(lp, 1);
    glp_set_row_bnds(lp, row, GLP_UP, 0, static_cast<double>(net.cap[e]));
    for (int k = 0; k < K; ++k) {
      rows.push_back(row);
      cols.push_back(e * K + k + 1);
      values.push_back(factor[k]);
    }
  }
  glp_load_matrix(lp, static_cast<int>(rows.size()) - 1, rows.data(), cols.data(), values.data());
  glp_smcp parm;
  glp_init_smcp(&parm);
  parm.presolve = GLP_ON;
  // Checks that do not stop the test are used because the ASSERT macros need a function that
  // returns void. A return of 0 says only that the solver finished, so the status is tested as
  // well.
  EXPECT_EQ(glp_simplex(lp, &parm), 0);
  EXPECT_EQ(glp_get_status(lp), GLP_OPT);
  const double optimum = glp_get_obj_val(lp);
  glp_delete_prob(lp);
  return optimum;
}

TEST_F(FlowOracles, MultiCommodityAgreesWithTheSimplexMethod) {
  for (std::uint64_t seed : {31, 32}) {
    const Network net = netgen(seed, 60, 400, 3, 3, 80);
    // Only the supplies and demands of this network are used; its arcs are dropped.
    const Network other = netgen(seed + 100, 60, 400, 3, 3, 40);  // a second commodity between other ends
    Random random(seed);
    const std::vector<double> factor{1, 2};
    std::vector<std::vector<std::int64_t>> cost, balance;
    Json costs = Json::array(), supplies = Json::array(), demands = Json::array(), factors = Json::array();
    for (std::size_t e = 0; e < net.arcs.size(); ++e) {
      // The second commodity pays up to 20 more per unit on the same arc, so the two are not
      // interchangeable. Our JSON and the vectors for GLPK are filled side by side to keep them
      // equal.
      cost.push_back({net.cost[e], net.cost[e] + random.between(0, 20)});
      costs.push_back(cost.back());
      factors.push_back(factor);
    }
    for (std::int64_t v = 0; v < net.nodes; ++v) {
      // the second commodity flows from the sinks of the first to its sources
      const std::int64_t s1 = other.demand[v], d1 = other.supply[v];
      balance.push_back({net.supply[v] - net.demand[v], s1 - d1});
      supplies.push_back({net.supply[v], s1});
      demands.push_back({net.demand[v], d1});
    }
    // the skeleton only runs from the sources to the sinks: add its reverse for commodity 1
    Network both = net;
    Json edges = net.edgesJson(), caps = net.capsJson();
    for (std::size_t e = 0; e < net.arcs.size(); ++e) {
      // Only skeleton arcs are unlimited, so this adds exactly their 27 reversals. The loop runs
      // over net while both grows, so the added arcs are not reversed again.
      if (net.cap[e] >= 0) continue;
      both.arcs.emplace_back(net.arcs[e].second, net.arcs[e].first);
      both.cost.push_back(net.cost[e]);
      both.cap.push_back(-1);
      // Edges, capacities, costs and factors each grow by one entry here, in the same order as
      // both.arcs, so that index e means the same arc for our solver and for GLPK.
      cost.push_back({net.cost[e], net.cost[e]});
      edges.push_back({net.arcs[e].second, net.arcs[e].first});
      caps.push_back("M");
      costs.push_back(cost.back());
      factors.push_back(factor);
    }
    nwf::MultiCommodityFlow flow(
        edges, costs, supplies,
        {.demands = demands, .maxCaps = caps, .capacityFactors = factors, .maxSolvingTime = 120, .balance = "exact"});
    flow.solve();
    ASSERT_TRUE(flow.isSolution()) << flow.getMessage();
    expectSame(flow.getObjValue().get<double>(), multiCommodityOptimum(both, cost, balance, factor));
    // per commodity a flow that keeps its bounds and conservation
    for (int k = 0; k < 2; ++k) {
      Json column = Json::array();
      std::vector<double> s, d;
      // Flows come as one row per arc with one entry per commodity; this picks the column of
      // commodity k as a plain flow.
      for (const Json& row : flow.getFlows()) column.push_back(row[k]);
      for (std::int64_t v = 0; v < net.nodes; ++v) {
        s.push_back(supplies[v][k].get<double>());
        d.push_back(demands[v][k].get<double>());
      }
      // The capacity binds the weighted sum and not a single commodity, so the limits are lifted
      // here and the check covers signs and conservation.
      Network unlimited = both;
      for (auto& c : unlimited.cap) c = -1;
      EXPECT_EQ(checkFlow(unlimited, column, s, d), "") << seed << " commodity " << k;
    }
  }
}

// A mixed-integer program written with GLPK's API and solved to optimality.
class Mip {
 public:
  // Every program built with this class minimizes.
  Mip() : lp_(glp_create_prob()) { glp_set_obj_dir(lp_, GLP_MIN); }
  ~Mip() { glp_delete_prob(lp_); }
  // Returns GLPK's column number, which starts at 1 and is what row() expects in its terms. A
  // negative upper means no upper bound; for a binary column upper is ignored, as GLP_BV sets the
  // bounds 0 and 1 itself.
  int column(double cost, bool binary, double upper = -1) {
    const int j = glp_add_cols(lp_, 1);
    glp_set_obj_coef(lp_, j, cost);
    if (binary)
      glp_set_col_kind(lp_, j, GLP_BV);
    else if (upper >= 0)
      glp_set_col_bnds(lp_, j, GLP_DB, 0, upper);
    else
      glp_set_col_bnds(lp_, j, GLP_LO, 0, 0);
    return j;
  }
  // sum of coefficient x column, with type GLP_FX / GLP_UP / GLP_LO and the bound
  void row(const std::vector<std::pair<int, double>>& terms, int type, double bound) {
    const int i = glp_add_rows(lp_, 1);
    // The bound is passed as both lower and upper; GLPK reads the side that the type calls for.
    glp_set_row_bnds(lp_, i, type, bound, bound);
    // Entries are only collected here and reach GLPK in optimum(). A column may occur once per
    // row, as GLPK rejects duplicates.
    for (const auto& [j, a] : terms) {
      rows_.push_back(i);
      cols_.push_back(j);
      values_.push_back(a);
    }
  }
  // Call this after the last column and row. Without the presolver glp_intopt would need an
  // optimal basis of the relaxed LP first, so presolve must stay on.
  double optimum() {
    glp_load_matrix(lp_, static_cast<int>(rows_.size()) - 1, rows_.data(), cols_.data(), values_.data());
    glp_iocp parm;
    glp_init_iocp(&parm);
    parm.presolve = GLP_ON;
    // A gap of 0 asks for the true optimum; the tests ask our solvers for the same, otherwise both
    // could stop at different costs.
    parm.mip_gap = 0;
    EXPECT_EQ(glp_intopt(lp_, &parm), 0);
    EXPECT_EQ(glp_mip_status(lp_), GLP_OPT);
    return glp_mip_obj_val(lp_);
  }

 private:
  glp_prob* lp_;
  // Element 0 is the filler that GLPK skips, as in multiCommodityOptimum.
  std::vector<int> rows_{0}, cols_{0};
  std::vector<double> values_{0};
};

TEST_F(FlowOracles, MultiModalAgreesWithGlpkMip) {
  for (std::uint64_t seed : {41, 42, 43}) {
    const Network net = netgen(seed, 10, 30, 2, 2, 20);
    Random random(seed);
    const int modes = 2;
    // The total supply, 20, replaces a missing capacity, because the rows that link x and y need a
    // finite factor.
    const double bound = total(net.supply);
    Json costs = Json::array(), fixed = Json::array(), minCaps = Json::array(), maxCaps = Json::array();
    Mip mip;
    std::vector<std::vector<std::pair<int, double>>> balance(static_cast<std::size_t>(net.nodes));
    for (std::size_t e = 0; e < net.arcs.size(); ++e) {
      Json c = Json::array(), f = Json::array(), lo = Json::array(), hi = Json::array();
      for (int k = 0; k < modes; ++k) {
        // mode 0 dear and free of fixed costs, mode 1 cheap with fixed costs and a minimum; some not offered
        const bool offered = k == 0 || random.between(0, 3) > 0;
        // The draws for mode 1 are made even when it is not offered, so the number of draws per
        // arc does not depend on the outcome.
        const std::int64_t rate = k == 0 ? net.cost[e] : random.between(1, 20);
        const std::int64_t fixedCost = k == 0 ? 0 : random.between(5, 60);
        const std::int64_t least = k == 0 ? 0 : random.between(0, 3);
        const std::int64_t cap = net.cap[e];
        // A null rate tells our solver that the mode is missing on this arc; the GLPK program just
        // gets no columns for it.
        c.push_back(offered ? Json(rate) : Json(nullptr));
        f.push_back(fixedCost);
        lo.push_back(least);
        hi.push_back(cap < 0 ? Json("M") : Json(cap));
        if (!offered) continue;
        const double upper = cap < 0 ? bound : static_cast<double>(cap);
        const int x = mip.column(static_cast<double>(rate), false);
        const int y = mip.column(static_cast<double>(fixedCost), true);
        // Flow needs y = 1, which costs the fixed amount, and must then reach the minimum. With a
        // capacity of 7 and a minimum of 3, y = 1 allows 3 to 7 and y = 0 only 0.
        mip.row({{x, 1}, {y, -upper}}, GLP_UP, 0);
        mip.row({{x, 1}, {y, -static_cast<double>(least)}}, GLP_LO, 0);
        balance[net.arcs[e].first].emplace_back(x, 1);
        balance[net.arcs[e].second].emplace_back(x, -1);
      }
      costs.push_back(c);
      fixed.push_back(f);
      minCaps.push_back(lo);
      maxCaps.push_back(hi);
    }
    // One row per node sums over both modes, so goods may arrive by one mode and leave by the
    // other.
    for (std::int64_t v = 0; v < net.nodes; ++v)
      mip.row(balance[v], GLP_FX, static_cast<double>(net.supply[v] - net.demand[v]));
    nwf::MultiModalFlow flow(net.edgesJson(), costs, Network::json(net.supply),
                             {.demands = Network::json(net.demand),
                              .fixedCosts = fixed,
                              .minCaps = minCaps,
                              .maxCaps = maxCaps,
                              .mipGap = 0.0,
                              .maxSolvingTime = 120,
                              .balance = "exact"});
    flow.solve();
    ASSERT_TRUE(flow.isSolution()) << flow.getMessage();
    expectSame(flow.getObjValue().get<double>(), mip.optimum());
    // each mode within its own limit, the modes together conserve the flow
    Json totals = Json::array();
    const Json flows = flow.getFlows();
    for (std::size_t e = 0; e < flows.size(); ++e) {
      for (int k = 0; k < modes; ++k) {
        const double x = flows[e][k].get<double>();
        EXPECT_GE(x, -1e-6);
        // A mode that is not offered must carry nothing, and an unlimited one is held to the total
        // supply.
        const double limit = costs[e][k].is_null()           ? 0
                             : isUnlimitedCap(maxCaps[e][k]) ? total(net.supply)
                                                             : maxCaps[e][k].get<double>();
        EXPECT_LE(x, limit + 1e-6);
      }
      totals.push_back(flows[e][0].get<double>() + flows[e][1].get<double>());
    }
    // Each mode has the arc's capacity for itself, so on an arc of capacity 7 the sum may reach
    // 14. The limits were tested per mode above and are lifted here.
    Network unlimited = net;
    for (auto& c : unlimited.cap) c = -1;
    EXPECT_EQ(checkFlow(unlimited, totals, reals(net.supply), reals(net.demand)), "") << seed;
  }
}

TEST_F(FlowOracles, MultiStageWarehouseLocationAgreesWithGlpkMip) {
  // sources 0, 1; warehouses 2, 3, 4 (opening costs, capacities); customers 5 .. 8
  for (std::uint64_t seed : {51, 52, 53}) {
    Random random(seed);
    const std::vector<std::int64_t> sources{0, 1}, warehouses{2, 3, 4}, customers{5, 6, 7, 8};
    std::vector<std::int64_t> demand(9, 0), supply(9, 0), opening(9, 0);
    Json capacity = Json::array();
    for (int v = 0; v < 9; ++v) capacity.push_back(nullptr);
    std::int64_t wanted = 0;
    // The demand is stored first and then added, so wanted ends as the sum of the four demands,
    // between 8 and 24.
    for (std::int64_t c : customers) wanted += demand[c] = random.between(2, 6);
    // The division rounds down and the second source takes the rest, so supply matches demand
    // exactly: 15 splits into 7 and 8.
    supply[0] = wanted / 2;
    supply[1] = wanted - supply[0];
    for (std::int64_t w : warehouses) {
      opening[w] = random.between(10, 40);
      // Tight draws are possible: for 17 units, three capacities of 5 hold only 15. The test
      // insists on a solution, so a new seed must give a feasible instance. Nodes other than
      // warehouses keep null.
      capacity[w] = random.between(wanted / 3, wanted);
    }
    Json edges = Json::array();
    std::vector<std::int64_t> cost;
    for (std::int64_t s : sources)
      for (std::int64_t w : warehouses) {
        // Six arcs lead into the warehouses and twelve out of them; cost gets its entry in the
        // same order as edges.
        edges.push_back({s, w});
        cost.push_back(random.between(1, 9));
      }
    for (std::int64_t w : warehouses)
      for (std::int64_t c : customers) {
        edges.push_back({w, c});
        cost.push_back(random.between(1, 9));
      }
    nwf::MultiStageWlp wlp(edges, Json(cost), Json(supply),
                           {.demands = Json(demand),
                            .nodeFixedCosts = Json(opening),
                            .nodeMaxCaps = capacity,
                            .isSingleSource = true,
                            .maxSolvingTime = 120,
                            .mipGap = 0.0,
                            .balance = "exact"});
    wlp.solve();
    ASSERT_TRUE(wlp.isSolution()) << wlp.getMessage();

    Mip mip;
    // Holds column numbers, with 0, which is no GLPK column, for nodes that are not warehouses.
    std::vector<int> open(9, 0);
    std::vector<std::vector<std::pair<int, double>>> balance(9), through(9), assigned(9);
    for (std::int64_t w : warehouses) open[w] = mip.column(static_cast<double>(opening[w]), true);
    for (std::size_t e = 0; e < edges.size(); ++e) {
      const std::int64_t i = edges[e][0], j = edges[e][1];
      const int x = mip.column(static_cast<double>(cost[e]), false);
      balance[i].emplace_back(x, 1);
      balance[j].emplace_back(x, -1);
      // Only arrivals are collected: the balance rows make departures equal, so limiting the
      // inflow limits the whole throughput.
      if (j >= 2 && j <= 4) through[j].emplace_back(x, 1);
      if (j >= 5) {
        const int z = mip.column(0, true);  // the one warehouse that supplies customer j
        // Flow on this arc needs z = 1; wanted is large enough not to restrict it further.
        mip.row({{x, 1}, {z, -static_cast<double>(wanted)}}, GLP_UP, 0);
        assigned[j].emplace_back(z, 1);
      }
    }
    for (int v = 0; v < 9; ++v) mip.row(balance[v], GLP_FX, static_cast<double>(supply[v] - demand[v]));
    for (std::int64_t w : warehouses) {
      auto terms = through[w];
      // The opening column carries the capacity: a closed warehouse may take in 0, an open one up
      // to its capacity, and opening it adds its cost to the objective.
      terms.emplace_back(open[w], -capacity[w].get<double>());
      mip.row(terms, GLP_UP, 0);
    }
    // At most one supplier is enough, because every demand is at least 2 and so none cannot occur.
    for (std::int64_t c : customers) mip.row(assigned[c], GLP_UP, 1);
    expectSame(wlp.getObjValue().get<double>(), mip.optimum());
    // The three cost parts reported by our solver must add up to its objective value.
    expectSame(wlp.getObjValue().get<double>(), wlp.getVarCosts().get<double>() + wlp.getFixedCosts().get<double>() +
                                                    wlp.getOpeningCosts().get<double>());
    // every customer from one warehouse
    const Json flows = wlp.getFlows();
    for (std::int64_t c : customers) {
      int from = 0;
      // Amounts up to 1e-9 count as solver noise and not as a second supplier.
      for (std::size_t e = 0; e < edges.size(); ++e)
        if (edges[e][1] == c && flows[e].get<double>() > 1e-9) ++from;
      EXPECT_EQ(from, 1) << seed << " customer " << c;
    }
  }
}

}  // namespace
}  // namespace oracles
