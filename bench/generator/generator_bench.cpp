// generate() for 100 to 10,000 nodes picked from the cities of all countries, one
// new seed per run. Each line's label gives its target: 100 nodes within 1 s, 500
// within 5 s, 2,000 within 2 s, 5,000 within 5 s, 10,000 within 10 s.
//   tsp            the choice of cities and the farthest pair
//   cpp            with an undirected network (spanning tree and nearest neighbours)
//   maxflow        a directed network searched from the farthest pair, default means
//   multistagewlp  four node groups, default means: the flow step turns the edges
#include <benchmark/benchmark.h>

#include <string>

#include "app/base/assets.h"
#include "app/model/generator/generator.h"
#include "app/modules/modules.h"

namespace {

const std::vector<app::City>& cities() {
  static const std::vector<app::City> all = app::parseCities(*app::resourceAssets()("assets/data/cities.tsv"));
  return all;
}

std::string target(std::int64_t nodes) {
  switch (nodes) {
    case 100: return "target 1 s";
    case 500: return "target 5 s";
    case 2000: return "target 2 s";
    case 5000: return "target 5 s";
    default: return "target 10 s";
  }
}

// `nodes` in all, shared out over the groups as their default counts are.
void generateNodes(benchmark::State& state, const char* module, bool defaultMeans) {
  const app::GeneratorPlan plan = app::GeneratorPlan::of(*app::moduleFor(module));
  app::GeneratorSettings settings;
  settings.module = module;
  settings.variation = 0.2;
  if (defaultMeans) settings.means = plan.defaultMeans();
  std::int64_t share = 0;
  for (const app::GeneratorGroup& g : plan.groups()) share += plan.defaultCount(g);
  for (const app::GeneratorGroup& g : plan.groups())
    settings.counts[g.key] = state.range(0) * plan.defaultCount(g) / share;
  std::int64_t seed = 4711;
  for (auto _ : state) {
    settings.seed = seed++;
    benchmark::DoNotOptimize(app::generate(settings, cities(), [](const std::string& c) { return c; },
                                           {{"Road", "Rail"}, "Random", "Network", "Problem", "Truck"}));
  }
  state.SetLabel(target(state.range(0)));
}

void sizes(benchmark::internal::Benchmark* b) {
  for (std::int64_t nodes : {100, 500, 2000, 5000, 10000}) b->Arg(nodes);
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(generateNodes, tsp, "tsp", false)->Apply(sizes);
BENCHMARK_CAPTURE(generateNodes, cpp, "cpp", false)->Apply(sizes);
BENCHMARK_CAPTURE(generateNodes, maxflow, "maxflow", true)->Apply(sizes);
BENCHMARK_CAPTURE(generateNodes, multistagewlp, "multistagewlp", true)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
