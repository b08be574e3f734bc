// generate() for 100 and 500 nodes picked from the cities of all countries
// (targets: 1 s and 5 s): a tour (cities only) and a route-inspection problem
// (cities and the generated network).
#include <benchmark/benchmark.h>

#include "app/base/assets.h"
#include "app/model/generator/generator.h"

namespace {

const std::vector<app::City>& cities() {
  static const std::vector<app::City> all = app::parseCities(*app::resourceAssets()("assets/data/cities.tsv"));
  return all;
}

void generateNodes(benchmark::State& state, const char* module) {
  app::GeneratorSettings settings;
  settings.module = module;
  settings.counts["nodes"] = state.range(0);
  settings.variation = 0.2;
  std::int64_t seed = 4711;
  for (auto _ : state) {
    settings.seed = seed++;
    benchmark::DoNotOptimize(app::generate(settings, cities(), [](const std::string& c) { return c; },
                                           {{"Road", "Rail"}, "Random", "Network", "Problem", "Truck"}));
  }
}

BENCHMARK_CAPTURE(generateNodes, tsp, "tsp")->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(generateNodes, cpp, "cpp")->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
