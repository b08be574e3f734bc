// The per-refresh questions of the screens to the application state on a p-median
// problem of 5,000 customers and 50 candidates with a stored solution: the
// pre-solve checks, the filtered node list, the solution's analysis and, per node,
// whether a customer is served (target: below 10 ms for the set). "AfterAnEdit"
// changes one demand first, as a keystroke in the node form does; "warm" asks
// again without a change, as the second and later panels of a refresh do.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <random>
#include <string>
#include <utility>

#include "bench/app_bench_state.h"

namespace {

struct Fixture : bench::AppBenchState {
  Fixture() {
    app::Scenario s = app::Scenario::empty();
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> lat(50.0, 54.0), lon(8.0, 14.0), amount(1.0, 50.0);
    for (int i = 0; i < 50; ++i) s.addNode({lat(random), lon(random)}, {"candidate"}).set("capacity", 5000);
    for (int i = 0; i < 5000; ++i)
      s.addNode({lat(random), lon(random)}, {"customer"}).set("demand", std::round(amount(random)));
    app::JsonObject parameters;
    parameters.set("p", 10);
    parameters.set("isCapacitated", true);
    s.addProblem("pmedian", "Sites", parameters);
    state.openScenario(s);
    app::JsonObject nodes;
    app::JsonArray assignments;
    for (int i = 0; i < 10; ++i) {
      app::JsonObject r;
      r.set("open", 1);
      r.set("capacity", 5000);
      r.set("load", 2500);
      nodes.set("N" + std::to_string(1 + i * 5), r);
    }
    for (int i = 0; i < 5000; ++i) {
      if (i % 100 == 99) continue;  // a few unserved
      app::JsonObject a;
      a.set("from", "N" + std::to_string(1 + (i % 10) * 5));
      a.set("to", "N" + std::to_string(51 + i));
      a.set("flow", 10);
      assignments.push(a);
    }
    app::JsonObject results;
    results.set("nodes", nodes);
    results.set("assignments", assignments);
    app::JsonObject solution;
    solution.set("status", "solution");
    solution.set("results", results);
    const auto [edges, ids] = state.structure();
    state.solutions["Sites"] = app::SolutionState{solution, state.editCount, edges, ids};
  }

  std::size_t refresh() {
    std::size_t n = state.nodeProblems().size() + state.filteredNodes().size();
    const auto analysis = state.analysis();
    n += analysis ? analysis->uses.size() : 0;
    for (const app::Node& node : state.scenario().nodes()) n += state.customerServed(node.id()).value_or(false);
    return n;
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void refresh(benchmark::State& st) {
  Fixture& f = fixture();
  for (auto _ : st) benchmark::DoNotOptimize(f.refresh());
}
BENCHMARK(refresh)->Unit(benchmark::kMillisecond);

void refreshAfterAnEdit(benchmark::State& st) {
  Fixture& f = fixture();
  int k = 0;
  for (auto _ : st) {
    f.state.edit([&](app::Scenario& s) { s.node("N60")->set("demand", 1 + (++k % 7)); });
    benchmark::DoNotOptimize(f.refresh());
  }
}
BENCHMARK(refreshAfterAnEdit)->Unit(benchmark::kMillisecond);

// The screens' questions, each timed alone.
using Question = std::size_t (*)(app::AppState&);
const std::pair<const char*, Question> kQuestions[] = {
    {"nodeProblems", [](app::AppState& s) { return s.nodeProblems().size(); }},
    {"filteredNodes", [](app::AppState& s) { return s.filteredNodes().size(); }},
    {"analysis", [](app::AppState& s) { return s.analysis()->uses.size(); }},
    {"customerServed",
     [](app::AppState& s) {
       std::size_t n = 0;
       for (const app::Node& node : s.scenario().nodes()) n += s.customerServed(node.id()).value_or(false);
       return n;
     }},
};

// After an edit (the caches by edit count are cold).
void afterAnEdit(benchmark::State& st, Question question) {
  Fixture& f = fixture();
  int k = 0;
  for (auto _ : st) {
    st.PauseTiming();
    f.state.edit([&](app::Scenario& s) { s.node("N60")->set("demand", 1 + (++k % 7)); });
    st.ResumeTiming();
    benchmark::DoNotOptimize(question(f.state));
  }
}

// Asked again without an edit, as a second panel asks.
void warm(benchmark::State& st, Question question) {
  Fixture& f = fixture();
  f.state.edit([&](app::Scenario& s) { s.node("N60")->set("demand", 3); });
  benchmark::DoNotOptimize(question(f.state));
  for (auto _ : st) benchmark::DoNotOptimize(question(f.state));
}

void edit(benchmark::State& st) {
  Fixture& f = fixture();
  int k = 0;
  for (auto _ : st) f.state.edit([&](app::Scenario& s) { s.node("N60")->set("demand", 1 + (++k % 7)); });
}
BENCHMARK(edit)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  for (const auto& [name, question] : kQuestions) {
    benchmark::RegisterBenchmark((std::string("afterAnEdit/") + name).c_str(), afterAnEdit, question)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("warm/") + name).c_str(), warm, question)->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
