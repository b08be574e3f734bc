// A scenario of 10,000 nodes and 50,000 edges (one network, with transport
// modes, commodities and data variants at some of them): validating it with
// every record rule and the document check, its data hash, and resolving a data
// variant (a copy of the given fields, the merge and a second validation).
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "base/json.h"
#include "carvantaCore/scenario/scenarioDocument.h"

namespace {

using base::Json;
using carvantaCore::Scenario;

constexpr int NODES = 10000;
constexpr int EDGES = 50000;

// The fixed seed gives the same document on every run of a build. All values come from one
// generator in sequence, so an added, removed or moved draw changes everything after it.
Json largeScenario() {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> lat(47.3, 55.0), lon(5.9, 15.0), amount(1, 500);
  std::uniform_int_distribution<int> pick(0, NODES - 1), percent(0, 99);
  const char* roles[] = {"supplier", "customer", "candidate", "transit"};

  Json nodes = Json::array();
  for (int i = 0; i < NODES; ++i) {
    Json node = {{"id", "N" + std::to_string(i)},
                 {"name", "Node " + std::to_string(i)},
                 {"coordinates", {lat(rng), lon(rng)}},
                 {"roles", {roles[i % 4]}}};
    // The remainder of i by 4 also picks the role above, so the fields follow it: suppliers get a
    // supply, customers a total demand and one per commodity, candidates the capacity "M", and
    // transit nodes nothing more.
    if (i % 4 == 0) node["supply"] = amount(rng);
    if (i % 4 == 1) {
      node["demand"] = amount(rng);
      node["demands"] = {{"C1", amount(rng)}, {"C2", amount(rng)}};
    }
    if (i % 4 == 2) node["capacity"] = "M";
    if (percent(rng) < 10) node["variants"] = {{"V1", {{"demand", amount(rng)}, {"serviceTime", nullptr}}}};
    nodes.push_back(std::move(node));
  }

  Json edges = Json::array();
  for (int e = 0; e < EDGES; ++e) {
    // Both ends are drawn independently, so an edge may lead back to its own node and several
    // edges may join the same two nodes.
    Json edge = {{"from", "N" + std::to_string(pick(rng))}, {"to", "N" + std::to_string(pick(rng))}};
    // One draw decides all the optional fields, so they overlap in fixed bands. For example, 3
    // gives capacity "M" and modes, 7 only "M", 20 a numeric capacity, 50 only a variant and 97
    // only commodities; 60 leaves the edge plain. About 500 of the 50,000 edges thus carry a
    // variant.
    const int p = percent(rng);
    if (p < 30) edge["capacity"] = p < 10 ? Json("M") : Json(amount(rng));
    if (p < 5) edge["modes"] = {{"road", {{"costPerKm", 1.1}}}, {"rail", {{"capacity", "M"}}}};
    if (p >= 95) edge["commodities"] = {{"C1", {{"costPerKm", 0.7}}}};
    if (p == 50) edge["variants"] = {{"V1", {{"capacity", amount(rng)}}}};
    edges.push_back(std::move(edge));
  }

  return Json{{"id", "bench"},
              {"name", "10k nodes, 50k edges"},
              {"nodes", std::move(nodes)},
              {"networks", {{"road", {{"directed", true}, {"edges", std::move(edges)}}}}},
              {"commodities", {{{"id", "C1"}}, {{"id", "C2"}}}},
              {"modes", {{{"id", "road"}}, {{"id", "rail"}}}},
              {"variants", {{{"id", "V1"}}, {{"id", "V2"}}}},
              {"problems", {{{"name", "flow"}, {"type", "mincostflow"}, {"network", "road"}, {"variant", "V1"}}}}};
}

// Built on the first call and then shared, so that all benchmarks here measure the same input.
const Json& document() {
  static const Json doc = largeScenario();
  return doc;
}

// Each iteration reads the finished Json anew, without parsing text. DoNotOptimize keeps the
// compiler from dropping a result that nothing uses.
void BM_Validate(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Scenario::read(document()));
}
BENCHMARK(BM_Validate)->Unit(benchmark::kMillisecond);

void BM_DataHash(benchmark::State& state) {
  // Read once before the loop, so validation stays out of the hash time. The counter shows how
  // many bytes of data text the scenario has.
  const Scenario::Ptr scenario = Scenario::read(document());
  state.counters["hashedBytes"] = static_cast<double>(scenario->dataText().size());
  for (auto _ : state) benchmark::DoNotOptimize(scenario->dataHash());
}
BENCHMARK(BM_DataHash)->Unit(benchmark::kMillisecond);

// What the core facade and the solution document need of a received scenario.
void BM_ValidateAndHash(benchmark::State& state) {
  // Every iteration hashes a newly read scenario, unlike BM_DataHash, which asks the same one
  // again and again.
  for (auto _ : state) benchmark::DoNotOptimize(Scenario::read(document())->dataHash());
}
BENCHMARK(BM_ValidateAndHash)->Unit(benchmark::kMillisecond);

void BM_ParseValidateAndHash(benchmark::State& state) {
  // The text is written before the loop, so only parsing it is added to the work of
  // BM_ValidateAndHash. The difference between the two times is roughly the cost of parsing.
  const std::string text = base::writeProtocol(document());
  state.counters["documentBytes"] = static_cast<double>(text.size());
  for (auto _ : state) benchmark::DoNotOptimize(Scenario::read(base::parseJson(text))->dataHash());
}
BENCHMARK(BM_ParseValidateAndHash)->Unit(benchmark::kMillisecond);

void BM_WithVariant(benchmark::State& state) {
  const Scenario::Ptr scenario = Scenario::read(document());
  // V1 is the variant that the generated nodes and edges carry values for; V2 is declared but has
  // none, so it would give the merge no fields to work on.
  for (auto _ : state) benchmark::DoNotOptimize(scenario->withVariant("V1"));
}
BENCHMARK(BM_WithVariant)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
