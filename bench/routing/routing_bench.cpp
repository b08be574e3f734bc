// Benchmark of the routing engine on reference instances: builds each instance the way our
// VRP and TSP models build theirs, solves it within a time limit, and prints the objective,
// the vehicles used, the gap to the best-known value and the time taken.
//
//   routing_bench [--time SECONDS] [--work MOVES] FILE...
//   routing_bench --all [--instances DIR] [--jobs N] [--time SECONDS]
//   routing_bench --deadline [--time SECONDS] [--customers N]
//   either with [--routes DIR]: each solution also goes to DIR/<instance>.sol
//   and with [--seed N]: the search's random seed (default: the engine's own), to judge a
//   change over several runs under the same work budget
//
// With --all it solves every instance of the shared reference sets (Solomon, Li & Lim,
// TSPLIB, CVRPLIB A and X) at 1 s and at 10 s (or at the given --time only), N solves at
// a time (each on one thread), and prints per instance its vehicles, value and gap, then
// per family the mean and largest gap, the instances with more vehicles than the best
// known and those without a solution.
//
// With --deadline it solves generated models of N customers (default 1000: capacities only,
// windows, windows on long routes, pickup and delivery with windows; and N/10 customers with
// windows, with and without pairs, and 200 vehicles per customer, each vehicle a class of its
// own) at the given time limit (default 1 s) and prints how long each solve took beyond it;
// the target is at most kDeadlineMargin.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "instances.h"
#include "routing/engine.h"
#include "routing/routing.h"

namespace {

struct Outcome {
  bool found = false;
  int64_t distance = 0;  // scaled, fixed costs taken out
  int vehicles = 0;
  double seconds = 0;
  std::vector<std::vector<int>> routes;  // node numbers in visiting order, depot left out
  double cost = 0;                       // distance in the instance's own measure
};

// The distance of the routes as the instance's best-known values count it: the rounded
// matrix for TSPLIB and CVRPLIB, real Euclidean distance for the time-window sets.
double routesCost(const bench::Instance& in, const std::vector<std::vector<int>>& routes) {
  const bool real = in.kind == "vrptw" || in.kind == "pdptw";
  auto arc = [&in, real](int a, int b) {
    if (!real) return static_cast<double>(in.dist[static_cast<size_t>(a)][static_cast<size_t>(b)]);
    const auto& p = in.xy[static_cast<size_t>(a)];
    const auto& q = in.xy[static_cast<size_t>(b)];
    return std::hypot(p.first - q.first, p.second - q.second);
  };
  double total = 0;
  for (const auto& route : routes) {
    int previous = in.depot;
    for (int node : route) total += arc(previous, node), previous = node;
    total += arc(previous, in.depot);
  }
  return total;
}

std::string costText(const bench::Instance& in, const Outcome& outcome) {
  char buffer[48];
  if (in.kind == "vrptw" || in.kind == "pdptw")
    std::snprintf(buffer, sizeof buffer, "%.2f", outcome.cost);
  else
    std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(std::llround(outcome.cost)));
  return buffer;
}

// Writes routes in CVRPLIB's solution layout: "Route #r: i j ..." per used vehicle, then "Cost V".
bool writeSolution(const std::filesystem::path& folder, const bench::Instance& in, const Outcome& outcome) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::ofstream out(folder / (in.name + ".sol"));
  if (!out) return false;
  int number = 0;
  for (const auto& route : outcome.routes) {
    out << "Route #" << ++number << ":";
    for (int node : route) out << ' ' << node;
    out << '\n';
  }
  out << "Cost " << costText(in, outcome) << '\n';
  return static_cast<bool>(out.flush());
}

Outcome solve(const bench::Instance& in, int64_t seconds, int64_t work, uint64_t seed) {
  using namespace routing;
  const int n = static_cast<int>(in.dist.size());
  const bool tsp = in.kind == "tsp";
  const int vehicles = tsp ? 1 : in.vehicles;
  RoutingIndexManager manager(n, vehicles, in.depot);
  RoutingModel model(manager);
  const auto* m = &manager;
  const int distance = model.RegisterTransitCallback([&in, m](int64_t a, int64_t b) {
    return in.dist[static_cast<size_t>(m->IndexToNode(a))][static_cast<size_t>(m->IndexToNode(b))];
  });
  model.SetArcCostEvaluatorOfAllVehicles(distance);
  // Vehicles first on the time-window sets: one vehicle costs more than any distance saved.
  const bool vehiclesFirst = in.kind == "vrptw" || in.kind == "pdptw";
  int64_t rowMaxima = 0;
  for (const auto& row : in.dist) rowMaxima += *std::max_element(row.begin(), row.end());
  const int64_t fixedCost = vehiclesFirst ? 10 * rowMaxima : 0;
  if (fixedCost > 0) model.SetFixedCostOfAllVehicles(fixedCost);
  if (!in.window.empty()) {
    const int time = model.RegisterTransitCallback([&in, m](int64_t a, int64_t b) {
      const size_t from = static_cast<size_t>(m->IndexToNode(a)), to = static_cast<size_t>(m->IndexToNode(b));
      return in.dist[from][to] + in.service[from];
    });
    int64_t horizon = rowMaxima;
    for (int64_t s : in.service) horizon += s;
    int64_t windows = 0;
    for (const auto& w : in.window) windows = std::max({windows, w.first, w.second});
    horizon += windows;
    model.AddDimension(time, horizon, horizon, false, "Time");
    RoutingDimension& t = model.GetDimensionOrDie("Time");
    for (int node = 0; node < n; ++node)
      if (node != in.depot)
        t.CumulVar(manager.NodeToIndex(node))
            .SetRange(in.window[static_cast<size_t>(node)].first,
                      std::min(in.window[static_cast<size_t>(node)].second, horizon));
    const auto& w = in.window[static_cast<size_t>(in.depot)];
    for (int v = 0; v < vehicles; ++v) {
      t.CumulVar(model.Start(v)).SetRange(w.first, std::min(w.second, horizon));
      t.CumulVar(model.End(v)).SetRange(w.first, std::min(w.second, horizon));
    }
    for (int v = 0; v < vehicles; ++v) model.AddVariableMinimizedByFinalizer(t.CumulVar(model.End(v)));
    for (int v = 0; v < vehicles; ++v) model.AddVariableMaximizedByFinalizer(t.CumulVar(model.Start(v)));
  }
  if (!tsp) {
    const int demand = model.RegisterUnaryTransitCallback(
        [&in, m](int64_t a) { return in.demand[static_cast<size_t>(m->IndexToNode(a))]; });
    model.AddDimensionWithVehicleCapacity(
        demand, 0,
        in.capacities.empty() ? std::vector<int64_t>(static_cast<size_t>(vehicles), in.capacity) : in.capacities, true,
        "Capacity");
  }
  if (!in.pairs.empty()) {
    model.AddDimension(distance, 0, rowMaxima, true, "Dist");
    RoutingDimension& d = model.GetDimensionOrDie("Dist");
    for (const auto& [pickup, delivery] : in.pairs) {
      const int64_t p = manager.NodeToIndex(pickup), q = manager.NodeToIndex(delivery);
      model.AddPickupAndDelivery(p, q);
      model.solver().AddEquality(model.VehicleVar(p), model.VehicleVar(q));
      model.solver().AddLessOrEqual(d.CumulVar(p), d.CumulVar(q));
    }
  }
  RoutingSearchParameters parameters = DefaultRoutingSearchParameters();
  parameters.first_solution_strategy =
      in.pairs.empty() ? FirstSolutionStrategy::PATH_CHEAPEST_ARC : FirstSolutionStrategy::PARALLEL_CHEAPEST_INSERTION;
  parameters.local_search_metaheuristic = LocalSearchMetaheuristic::GUIDED_LOCAL_SEARCH;
  parameters.time_limit.seconds = seconds;
  parameters.work_limit = work;
  const auto start = std::chrono::steady_clock::now();
  // The solve behind SolveWithParameters, with the seed chosen (the default repeats it).
  SearchOptions options;
  options.seed = seed;
  const std::unique_ptr<Assignment> solution = solveModel(model, parameters, options);
  Outcome outcome;
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!solution) return outcome;
  outcome.found = true;
  for (int v = 0; v < vehicles; ++v) {
    if (!model.IsVehicleUsed(*solution, v)) continue;
    ++outcome.vehicles;
    std::vector<int> route;
    for (int64_t index = solution->Value(model.NextVar(model.Start(v))); !model.IsEnd(index);
         index = solution->Value(model.NextVar(index)))
      route.push_back(manager.IndexToNode(index));
    outcome.routes.push_back(std::move(route));
  }
  outcome.distance = solution->ObjectiveValue() - fixedCost * outcome.vehicles;
  outcome.cost = routesCost(in, outcome.routes);
  return outcome;
}

// A solve may end this much after its time limit: the step that is under way when the limit
// passes ends first.
constexpr double kDeadlineMargin = 0.25;

int runDeadline(int64_t seconds, int customers, uint64_t seed) {
  const struct {
    const char* kind;
    bool longRoutes;
    bool classes;  // a tenth of the customers, 200 vehicles per customer, each of a capacity of its own
  } models[] = {{"cvrp", false, false}, {"vrptw", false, false}, {"vrptw", true, false}, {"pdptw", false, false},
                {"pdptw", true, false}, {"vrptw", false, true},  {"pdptw", false, true}};
  std::printf("%-26s %5s %6s %4s %7s %8s %8s\n", "model", "n", "fleet", "veh", "limit s", "time s", "over s");
  int late = 0;
  for (const auto& m : models) {
    bench::Instance instance =
        bench::generatedInstance(m.kind, m.classes ? std::max(1, customers / 10) : customers, m.longRoutes, 1);
    if (m.classes) {
      instance.vehicles = 200 * static_cast<int>(instance.dist.size() - 1);
      for (int v = 0; v < instance.vehicles; ++v) instance.capacities.push_back(instance.capacity + v);
      instance.name += "-classes";
    }
    const Outcome outcome = solve(instance, seconds, 0, seed);
    const double over = outcome.seconds - static_cast<double>(seconds);
    late += over > kDeadlineMargin ? 1 : 0;
    std::printf("%-26s %5zu %6d %4s %7lld %8.2f %8.2f%s\n", instance.name.c_str(), instance.dist.size(),
                instance.vehicles, outcome.found ? std::to_string(outcome.vehicles).c_str() : "none",
                static_cast<long long>(seconds), outcome.seconds, over, over > kDeadlineMargin ? "  late" : "");
    std::fflush(stdout);
  }
  std::printf("\n%d of %zu solves ended more than %.2f s after their limit\n", late, std::size(models),
              kDeadlineMargin);
  return 0;
}

struct Family {
  const char* folder;
  const char* name;
};
constexpr Family kFamilies[] = {{"solomon", "Solomon"},
                                {"lilim", "Li & Lim"},
                                {"tsplib", "TSPLIB"},
                                {"cvrplib_A", "CVRP A"},
                                {"cvrplib_X", "CVRP X"}};

struct Run {
  std::string file;
  std::string family;
  bench::Instance instance;
  std::optional<bench::BestKnown> best;
  Outcome outcome;
};

double gapOf(const Run& run) { return 100.0 * (run.outcome.cost - run.best->value) / run.best->value; }

std::vector<std::string> instanceFiles(const std::filesystem::path& folder) {
  std::vector<std::string> files;
  if (!std::filesystem::is_directory(folder)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".txt" || ext == ".tsp" || ext == ".vrp"))
      files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

int runAll(const std::string& root, int jobs, const std::vector<int64_t>& limits, int64_t work,
           const std::string& routes, uint64_t seed) {
  std::vector<Run> runs;
  for (const Family& family : kFamilies)
    for (const std::string& file : instanceFiles(std::filesystem::path(root) / family.folder)) {
      Run run;
      run.file = file;
      run.family = family.name;
      try {
        run.instance = bench::readInstance(file);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), e.what());
        continue;
      }
      run.best = bench::bestKnown(file, run.instance.name);
      runs.push_back(std::move(run));
    }
  if (runs.empty()) {
    std::fprintf(stderr, "no instances under %s\n", root.c_str());
    return 1;
  }
  for (const int64_t limit : limits) {
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < std::max(1, jobs); ++w)
      workers.emplace_back([&] {
        for (size_t k = next++; k < runs.size(); k = next++) runs[k].outcome = solve(runs[k].instance, limit, work, seed);
      });
    for (std::thread& worker : workers) worker.join();
    if (!routes.empty())
      for (const Run& run : runs)
        if (run.outcome.found && !writeSolution(routes, run.instance, run.outcome))
          std::fprintf(stderr, "%s: cannot write its solution under %s\n", run.instance.name.c_str(), routes.c_str());
    const std::string budget = work > 0 ? ", at most " + std::to_string(work) + " moves" : std::string();
    std::printf("\n== time limit %lld s%s, one thread per solve, %d at a time\n", static_cast<long long>(limit),
                budget.c_str(), jobs);
    std::printf("%-12s %-9s %5s %4s %12s %14s %8s %7s\n", "instance", "family", "n", "veh", "value", "best known",
                "gap %", "time s");
    for (const Run& run : runs) {
      std::string bestText = "-", gap = "-", value = "none", vehicles = "-";
      char buffer[32];
      if (run.best) {
        std::snprintf(buffer, sizeof buffer, "%.3f", run.best->value);
        bestText = (run.best->vehicles ? std::to_string(*run.best->vehicles) + "/" : std::string()) + buffer;
      }
      if (run.outcome.found) {
        value = costText(run.instance, run.outcome);
        vehicles = std::to_string(run.outcome.vehicles);
        if (run.best) {
          std::snprintf(buffer, sizeof buffer, "%.2f", gapOf(run));
          gap = buffer;
        }
      }
      std::printf("%-12s %-9s %5zu %4s %12s %14s %8s %7.2f\n", run.instance.name.c_str(), run.family.c_str(),
                  run.instance.dist.size(), vehicles.c_str(), value.c_str(), bestText.c_str(), gap.c_str(),
                  run.outcome.seconds);
    }
    std::printf("\n%-9s %9s %10s %9s %15s %11s\n", "family", "instances", "mean gap %", "max gap %", "more vehicles",
                "no solution");
    for (const Family& family : kFamilies) {
      int count = 0, gaps = 0, more = 0, none = 0;
      double sum = 0, largest = 0;
      for (const Run& run : runs) {
        if (run.family != family.name) continue;
        ++count;
        if (!run.outcome.found) {
          ++none;
          continue;
        }
        if (!run.best) continue;
        const double gap = gapOf(run);
        sum += gap;
        largest = gaps == 0 ? gap : std::max(largest, gap);
        ++gaps;
        if (run.best->vehicles && run.outcome.vehicles > *run.best->vehicles) ++more;
      }
      if (count == 0) continue;
      std::printf("%-9s %9d %10.2f %9.2f %15d %11d\n", family.name, count, gaps ? sum / gaps : 0.0, largest, more,
                  none);
    }
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int64_t seconds = 10, work = 0;
  bool all = false, deadline = false, timeGiven = false;
  int customers = 1000;
  int jobs = 1;
  std::string root = "/work/shared/bench/instances";
  std::string routes;
  uint64_t seed = routing::SearchOptions{}.seed;
  std::vector<std::string> files;
  for (int k = 1; k < argc; ++k) {
    if (!std::strcmp(argv[k], "--time") && k + 1 < argc)
      seconds = std::stoll(argv[++k]), timeGiven = true;
    else if (!std::strcmp(argv[k], "--work") && k + 1 < argc)
      work = std::stoll(argv[++k]);
    else if (!std::strcmp(argv[k], "--all"))
      all = true;
    else if (!std::strcmp(argv[k], "--deadline"))
      deadline = true;
    else if (!std::strcmp(argv[k], "--customers") && k + 1 < argc)
      customers = std::stoi(argv[++k]);
    else if (!std::strcmp(argv[k], "--instances") && k + 1 < argc)
      root = argv[++k];
    else if (!std::strcmp(argv[k], "--jobs") && k + 1 < argc)
      jobs = std::stoi(argv[++k]);
    else if (!std::strcmp(argv[k], "--routes") && k + 1 < argc)
      routes = argv[++k];
    else if (!std::strcmp(argv[k], "--seed") && k + 1 < argc)
      seed = std::stoull(argv[++k]);
    else
      files.emplace_back(argv[k]);
  }
  if (all)
    return runAll(root, jobs, timeGiven ? std::vector<int64_t>{seconds} : std::vector<int64_t>{1, 10}, work, routes,
                  seed);
  if (deadline) return runDeadline(timeGiven ? seconds : 1, customers, seed);
  if (files.empty()) {
    std::fprintf(stderr,
                 "usage: routing_bench [--time SECONDS] [--work MOVES] [--routes DIR] [--seed N] FILE...\n"
                 "       routing_bench --all [--instances DIR] [--jobs N] [--time SECONDS] [--work MOVES] [--routes DIR] [--seed N]\n"
                 "       routing_bench --deadline [--time SECONDS] [--customers N] [--seed N]\n");
    return 2;
  }
  std::printf("%-10s %-6s %5s %12s %4s %14s %8s %7s\n", "instance", "kind", "n", "objective", "veh", "best known",
              "gap %", "time s");
  int status = 0;
  for (const std::string& file : files) {
    try {
      const bench::Instance instance = bench::readInstance(file);
      const Outcome outcome = solve(instance, seconds, work, seed);
      const auto best = bench::bestKnown(file, instance.name);
      const double objective = outcome.cost;
      if (outcome.found && !routes.empty() && !writeSolution(routes, instance, outcome)) {
        std::fprintf(stderr, "%s: cannot write its solution under %s\n", instance.name.c_str(), routes.c_str());
        status = 1;
      }
      std::string bestText = "-", gap = "-";
      if (best) {
        bestText =
            (best->vehicles ? std::to_string(*best->vehicles) + "/" : std::string()) + std::to_string(best->value);
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.2f", 100.0 * (objective - best->value) / best->value);
        gap = buffer;
      }
      if (!outcome.found)
        std::printf("%-10s %-6s %5zu %12s %4s %14s %8s %7.2f\n", instance.name.c_str(), instance.kind.c_str(),
                    instance.dist.size(), "none", "-", bestText.c_str(), "-", outcome.seconds);
      else
        std::printf("%-10s %-6s %5zu %12s %4d %14s %8s %7.2f\n", instance.name.c_str(), instance.kind.c_str(),
                    instance.dist.size(), costText(instance, outcome).c_str(), outcome.vehicles, bestText.c_str(),
                    gap.c_str(), outcome.seconds);
      std::fflush(stdout);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", file.c_str(), e.what());
      status = 1;
    }
  }
  return status;
}
