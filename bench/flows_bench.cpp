// Times of the flow models (through the modelling-language program and its
// solver) on seeded NETGEN- and RMFGEN-style networks, with GLPK's
// out-of-kilter and Ford-Fulkerson routines beside them, and the largest
// memory of a solver run. Prints one line per case; targets in brackets.
#include <glpk.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pyCarvanta/nwf/maxFlow.h"
#include "pyCarvanta/nwf/minCostFlow.h"
#include "pyCarvanta/nwf/multiCommodityFlow.h"
#include "pyCarvanta/package.h"
#include "tests/oracles/flowInstances.h"

namespace {

using base::Json;
using Clock = std::chrono::steady_clock;
namespace nwf = pyCarvanta::nwf;
using oracles::Network;

// GLPK keeps one of these blocks inside each vertex and reaches its fields through the byte
// offsets passed to its routines. Only rhs is input; pi and cut are room for results that nothing
// here reads.
struct VertexData {
  double rhs, pi, cut;
};
// The same scheme per arc: low, cap and cost go in, and x receives the flow.
struct ArcData {
  double low, cap, cost, x;
};

// Builds the GLPK twin of a network. A negative capacity means no limit and is replaced by
// `unlimited`. The caller must free the graph with glp_delete_graph.
glp_graph* graphOf(const Network& net, double unlimited) {
  glp_graph* g = glp_create_graph(sizeof(VertexData), sizeof(ArcData));
  glp_add_vertices(g, static_cast<int>(net.nodes));
  // GLPK counts vertices from 1 and the network from 0, so node v is vertex v + 1. The right-hand
  // side is net: supply 8 and demand 3 give 5, and a pure demand node gets a negative value.
  for (std::int64_t v = 0; v < net.nodes; ++v)
    *static_cast<VertexData*>(g->v[v + 1]->data) = {static_cast<double>(net.supply[v] - net.demand[v]), 0, 0};
  for (std::size_t e = 0; e < net.arcs.size(); ++e) {
    glp_arc* a = glp_add_arc(g, static_cast<int>(net.arcs[e].first + 1), static_cast<int>(net.arcs[e].second + 1));
    *static_cast<ArcData*>(a->data) = {0, net.cap[e] < 0 ? unlimited : static_cast<double>(net.cap[e]),
                                       static_cast<double>(net.cost[e]), 0};
  }
  return g;
}

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The largest resident memory of a child so far (the modelling-language
// program and its solver), in MB.
double childrenMegabytes() {
  // Counts only children that have ended and been waited for, and gives the largest single one,
  // not a sum. The figure never falls during a run, so a small case after a large one still shows
  // the large one's memory. Linux reports kilobytes, hence the division.
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double total(const std::vector<std::int64_t>& values) {
  double sum = 0;
  for (std::int64_t v : values) sum += static_cast<double>(v);
  return sum;
}

void minCost(std::int64_t nodes, std::int64_t arcs, double target) {
  const Network net = oracles::netgen(7, nodes, arcs, nodes / 100, nodes / 100, nodes);
  // The clock starts before the JSON arguments are built, so the model's time includes that
  // conversion; the GLPK time further down leaves out building its graph.
  const auto start = Clock::now();
  nwf::MinCostFlow flow(
      net.edgesJson(), Network::json(net.cost), Network::json(net.supply),
      {.demands = Network::json(net.demand), .maxCaps = net.capsJson(), .maxSolvingTime = 600, .balance = "exact"});
  flow.solve();
  const double ours = seconds(start);
  // The whole supply serves as the capacity of unlimited arcs, a finite number that GLPK can work
  // with.
  glp_graph* g = graphOf(net, total(net.supply));
  double optimum = 0;
  const auto kilterStart = Clock::now();
  glp_mincost_okalg(g, offsetof(VertexData, rhs), offsetof(ArcData, low), offsetof(ArcData, cap),
                    offsetof(ArcData, cost), &optimum, offsetof(ArcData, x), offsetof(VertexData, pi));
  const double kilter = seconds(kilterStart);
  glp_delete_graph(g);
  // The objective is read only if there is a solution. The tolerance is relative: an optimum of
  // 2,000,000 allows a difference of 2.
  std::printf(
      "min-cost LP %lld nodes / %lld arcs: %.2f s [%.0f s], okalg %.2f s, objective %s, solver memory %.0f MB\n",
      static_cast<long long>(nodes), static_cast<long long>(arcs), ours, target, kilter,
      flow.isSolution() && std::fabs(flow.getObjValue().get<double>() - optimum) <= 1e-6 * std::fabs(optimum)
          ? "equal"
          : "DIFFERS",
      childrenMegabytes());
}

void maxFlow(std::int64_t a, std::int64_t b, double target) {
  const Network net = oracles::rmfgen(8, a, b, 1, 1000);
  const auto start = Clock::now();
  nwf::MaxFlow flow(net.edgesJson(), net.source, net.sink, net.capsJson(), {.maxSolvingTime = 600});
  flow.solve();
  const double ours = seconds(start);
  glp_graph* g = graphOf(net, 0);
  double maximal = 0;
  const auto ffStart = Clock::now();
  glp_maxflow_ffalg(g, static_cast<int>(net.source + 1), static_cast<int>(net.sink + 1), offsetof(ArcData, cap),
                    &maximal, offsetof(ArcData, x), offsetof(VertexData, cut));
  const double ff = seconds(ffStart);
  glp_delete_graph(g);
  // A missing solution also prints DIFFERS.
  std::printf("max flow %lld nodes / %zu arcs: %.2f s [%.0f s], ffalg %.2f s, maximal flow %s\n",
              static_cast<long long>(net.nodes), net.arcs.size(), ours, target, ff,
              flow.isSolution() && std::fabs(flow.getObjValue().get<double>() - maximal) <= 1e-6 * maximal ? "equal"
                                                                                                           : "DIFFERS");
}

void multiCommodity(std::int64_t nodes, std::int64_t arcs, int commodities, double target) {
  const Network net = oracles::netgen(9, nodes, arcs, nodes / 100, nodes / 100, nodes);
  oracles::Random random(9);
  Json costs = Json::array(), supplies = Json::array(), demands = Json::array(), caps = Json::array();
  // Costs form one row per arc with one entry per commodity, drawn from a single random stream, so
  // reordering these loops changes the instance. A capacity of 40 with 5 commodities becomes 200
  // jointly, and a negative one becomes "M".
  for (std::size_t e = 0; e < net.arcs.size(); ++e) {
    Json row = Json::array();
    for (int k = 0; k < commodities; ++k) row.push_back(net.cost[e] + random.between(0, 10));
    costs.push_back(row);
    // joint capacities: every commodity may use the arc's own capacity
    caps.push_back(net.cap[e] < 0 ? Json("M") : Json(net.cap[e] * commodities));
  }
  // Each commodity repeats the full supply and demand of the base network. With the capacities
  // scaled likewise, a flow that fits the base network can be used by all commodities at once.
  for (std::int64_t v = 0; v < net.nodes; ++v) {
    supplies.push_back(Json(std::vector<std::int64_t>(static_cast<std::size_t>(commodities), net.supply[v])));
    demands.push_back(Json(std::vector<std::int64_t>(static_cast<std::size_t>(commodities), net.demand[v])));
  }
  // Here costs, supplies, demands and capacities are ready before the clock starts; only the edge
  // list is still converted within the time.
  const auto start = Clock::now();
  nwf::MultiCommodityFlow flow(net.edgesJson(), costs, supplies,
                               {.demands = demands, .maxCaps = caps, .maxSolvingTime = 600, .balance = "exact"});
  flow.solve();
  // No reference optimum is computed for this case, so the line tells only whether it was solved,
  // or else the model's message.
  std::printf("multi-commodity LP, %d commodities, %lld nodes / %zu arcs: %.2f s [%.0f s], %s\n", commodities,
              static_cast<long long>(nodes), net.arcs.size(), seconds(start), target,
              flow.isSolution() ? "solved" : flow.getMessage().c_str());
}

}  // namespace

// Without arguments every case once; else the named cases (mincost, maxflow,
// commodities, mincost-large), each as often as --runs N says (default 1).
int main(int argc, char** argv) {
  pyCarvanta::applyModraHomeDefault(CARVANTA_MODRAHOME);
  glp_term_out(GLP_OFF);
  // The last argument of each call is the target in seconds, which is printed but not enforced.
  const std::vector<std::pair<std::string, std::function<void()>>> cases = {
      {"mincost", [] { minCost(1000, 10000, 1); }},
      {"maxflow", [] { maxFlow(13, 14, 1); }},
      {"commodities", [] { multiCommodity(1000, 10000, 5, 5); }},
      {"mincost-large", [] { minCost(10000, 100000, 15); }},
  };
  std::vector<std::string> chosen;
  int runs = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      // Text that is not a number counts as 0 and is raised to 1. A final --runs without a value
      // falls through to the unknown-case branch.
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::none_of(cases.begin(), cases.end(), [&](const auto& c) { return c.first == arg; })) {
      std::fprintf(stderr, "unknown case %s (mincost, maxflow, commodities, mincost-large)\n", arg.c_str());
      return 2;
    } else {
      chosen.push_back(arg);
    }
  }
  // Cases run in table order, not in the order named, and naming one twice does not repeat it.
  for (const auto& [name, run] : cases)
    if (chosen.empty() || std::find(chosen.begin(), chosen.end(), name) != chosen.end())
      for (int k = 0; k < runs; ++k) run();
  return 0;
}
