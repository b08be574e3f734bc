// Scenario::parse and Scenario::toText of the app on a document with 10,000
// nodes and 30,000 edges (target: below 200 ms each).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>

#include "app/model/scenario.h"

namespace {

// Builds the text on the first call and keeps it for both benchmarks, which fetch it before their
// timed loops; the fixed seed repeats the same draws on each run.
const std::string& bigDocument() {
  static const std::string text = [] {
    app::Scenario s = app::Scenario::empty();
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> lat(47.0, 55.0), lon(6.0, 15.0), amount(1.0, 500.0);
    for (int i = 0; i < 10000; ++i) {
      app::Node n = s.addNode({lat(random), lon(random)}, {i % 3 == 0 ? "supplier" : "customer"});
      // Rounds to one decimal: 123.456 becomes 1234.56, then 1235, then 123.5.
      n.set(i % 3 == 0 ? "supply" : "demand", std::round(amount(random) * 10) / 10);
      n.setAddress("Hauptstraße " + std::to_string(i) + ", Köln");
    }
    app::Network road = s.addNetwork("Road", false);
    for (int i = 0; i < 30000; ++i) {
      // Edge 0 joins N1 to N4, edge 1 joins N2 to N11. Pairs repeat after 10,000 edges, so each
      // occurs three times; none is a loop, as 6i + 3 is odd.
      app::Edge e = road.addEdge("N" + std::to_string(1 + i % 10000), "N" + std::to_string(1 + (i * 7 + 3) % 10000));
      e.set("capacity", amount(random));
      e.set("minFlow", 0);
    }
    app::JsonObject parameters;
    parameters.set("objSense", "min");
    s.addProblem("tpp", "Transport", parameters).setNetwork(std::string("Road"));
    return s.toText();
  }();
  return text;
}

void parse(benchmark::State& state) {
  const std::string& text = bigDocument();
  for (auto _ : state) benchmark::DoNotOptimize(app::Scenario::parse(text));
  // Bytes of one pass times the passes run, which gives the throughput.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void toText(benchmark::State& state) {
  // Parsed once before the loop, so that only the writing is timed.
  app::Scenario s = app::Scenario::parse(bigDocument());
  for (auto _ : state) benchmark::DoNotOptimize(s.toText());
}

BENCHMARK(parse)->Unit(benchmark::kMillisecond);
BENCHMARK(toText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
