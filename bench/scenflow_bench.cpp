// Preparing a mincostflow problem of a scenario whose network has 2,000 nodes
// and 6,000 edges, with bee-line matrices from the matrix service and no cache
// (target: below 1 s). The preparation fetches the distances and durations of
// every pair of the network's nodes in one request, so the matrix of 4,000,000
// pairs dominates.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "base/json.h"
#include "base/logger.h"
#include "carvantaCore/geo/matrixService.h"
#include "carvantaCore/scenario/scenarioDocument.h"
#include "carvantaCore/solver/scenario.h"
#include "carvantaCore/solver/scenarioBackend.h"

namespace {

using base::Json;
using namespace carvantaCore;

constexpr int NODES = 2000;
constexpr int EDGES = 6000;

class QuietLogger : public base::Logger {
 public:
  void debug(std::string_view, std::string_view) override {}
  void info(std::string_view, std::string_view) override {}
  void warning(std::string_view, std::string_view) override {}
  void error(std::string_view, std::string_view) override {}
};

// A ring through every node (so that each is on the network) and random edges
// besides; every tenth node supplies, every tenth (shifted by five) demands.
Json flowScenario() {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> lat(47.3, 55.0), lon(5.9, 15.0), capacity(50, 500);
  std::uniform_int_distribution<int> pick(0, NODES - 1);
  Json nodes = Json::array();
  for (int i = 0; i < NODES; ++i) {
    Json node = {{"id", "N" + std::to_string(i)}, {"coordinates", {lat(rng), lon(rng)}}};
    if (i % 10 == 0)
      node.update({{"roles", {"supplier"}}, {"supply", 60}});
    else if (i % 10 == 5)
      node.update({{"roles", {"customer"}}, {"demand", 50}});
    else
      node["roles"] = {"transit"};
    nodes.push_back(std::move(node));
  }
  Json edges = Json::array();
  for (int e = 0; e < EDGES; ++e) {
    const int from = e < NODES ? e : pick(rng);
    const int to = e < NODES ? (e + 1) % NODES : pick(rng);
    Json edge = {{"from", "N" + std::to_string(from)}, {"to", "N" + std::to_string(to)}};
    if (e % 3 == 0) edge["capacity"] = capacity(rng);
    edges.push_back(std::move(edge));
  }
  return {{"id", "flows"},
          {"units", {{"distance", "km"}, {"time", "min"}}},
          {"matrix", {{"matrixSource", "beeline"}, {"costPerKm", 1.2}}},
          {"nodes", std::move(nodes)},
          {"networks", {{"roads", {{"directed", true}, {"edges", std::move(edges)}}}}},
          {"problems", {{{"name", "Cheapest"}, {"type", "mincostflow"}, {"network", "roads"}}}}};
}

const Json& document() {
  static const Json doc = flowScenario();
  return doc;
}

// The item as solveScenario builds it for a scenario already validated.
void BM_PrepareMinCostFlow(benchmark::State& state) {
  const Scenario::Ptr scenario = Scenario::read(document());
  QuietLogger logger;
  MatrixService matrices;
  CoreBackend backend(logger, matrices);
  const base::Record& problem = *scenario->problems().front();
  std::size_t arcs = 0;
  for (auto _ : state) {
    ScenarioSolver solver(scenario, backend);
    const Json item = solver.prepare(problem);
    arcs = item["edges"].size();
    benchmark::DoNotOptimize(item);
  }
  state.counters["arcs"] = static_cast<double>(arcs);
}
BENCHMARK(BM_PrepareMinCostFlow)->Unit(benchmark::kMillisecond)->MinTime(5);

// The same with the scenario's validation, as a request that brings it does.
void BM_ValidateAndPrepareMinCostFlow(benchmark::State& state) {
  QuietLogger logger;
  MatrixService matrices;
  CoreBackend backend(logger, matrices);
  for (auto _ : state) {
    const Scenario::Ptr scenario = Scenario::read(document());
    ScenarioSolver solver(scenario, backend);
    benchmark::DoNotOptimize(solver.prepare(*scenario->problems().front()));
  }
}
BENCHMARK(BM_ValidateAndPrepareMinCostFlow)->Unit(benchmark::kMillisecond)->MinTime(5);

}  // namespace

BENCHMARK_MAIN();
