// Figures of the location models on OR-Library instances, as the handlers run
// them (item defaults: gap 0.001; a budget of 30 s each): objective, best-known
// value, gap and wall-clock time. Target: every run under 30 s.
// With the argument "large": generated cases (seeded) at maxSolvingTime 30, each
// progress line with its time: p-median and p-centre of 500 and 1000 random
// points (p = 10 and 50), capacitated single-source warehouse location of 100 x
// 500, set and maximal covering of 2000 x 300 and 5000 x 500 (radius 60);
// target: done within the budget and its grace. A second word keeps the cases
// whose name or kind contains it. Figures before and after in README.md.
// Usage: location_bench [repeats, default 1 | large [filter]]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "pyCarvanta/mcp.h"
#include "pyCarvanta/pCentre.h"
#include "pyCarvanta/pMedian.h"
#include "pyCarvanta/scp.h"
#include "pyCarvanta/wlp.h"
#include "tests/e2e/orlibInstances.h"

namespace {

namespace fs = std::filesystem;
using base::Json;
using Clock = std::chrono::steady_clock;

void report(const std::string& name, const std::string& kind, const std::function<double()>& run, double best) {
  const auto start = Clock::now();
  double value = 0;
  std::string note;
  try {
    value = run();
  } catch (const std::exception& e) {
    note = e.what();
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!note.empty()) {
    std::printf("%-12s %-8s no result (%s); %.2f s\n", name.c_str(), kind.c_str(), note.c_str(), seconds);
    return;
  }
  if (best <= 0) {
    std::printf("%-12s %-8s objective %12.2f  (no best-known value)          %6.2f s\n", name.c_str(), kind.c_str(),
                value, seconds);
    return;
  }
  std::printf("%-12s %-8s objective %12.2f  best known %12.2f  gap %6.3f %%  %6.2f s\n", name.c_str(), kind.c_str(),
              value, best, 100.0 * (value - best) / best, seconds);
}

// Progress lines of a model with the seconds since the logger was made.
class TimedLogger : public base::Logger {
 public:
  void debug(std::string_view, std::string_view) override {}
  void info(std::string_view, std::string_view message) override { print(message); }
  void warning(std::string_view, std::string_view message) override { print(message); }
  void error(std::string_view, std::string_view message) override { print(message); }

 private:
  void print(std::string_view message) {
    const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    std::printf("  %7.2f s %.*s\n", seconds, static_cast<int>(message.size()), message.data());
  }
  Clock::time_point start_ = Clock::now();
};

// The model files: $LOCATION_BENCH_MODELS (to time an older copy of them), else
// those of the source tree.
fs::path modelFolder() {
  const char* folder = std::getenv("LOCATION_BENCH_MODELS");
  return folder != nullptr ? fs::path(folder) : fs::path(LOCATION_BENCH_MODELS);
}

// n seeded random points in a 1000 x 1000 square.
std::vector<std::pair<double, double>> randomPoints(std::size_t n, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> coordinate(0, 1000);
  std::vector<std::pair<double, double>> points(n);
  for (auto& [x, y] : points) x = coordinate(random), y = coordinate(random);
  return points;
}

// Euclidean distances from every point of `from` (rows) to every point of `to`.
Json distances(const std::vector<std::pair<double, double>>& from, const std::vector<std::pair<double, double>>& to) {
  Json rows = Json::array();
  for (const auto& [xi, yi] : from) {
    Json row = Json::array();
    for (const auto& [xj, yj] : to) row.push_back(std::hypot(xi - xj, yi - yj));
    rows.push_back(std::move(row));
  }
  return rows;
}

// Seeded draws of the relax-and-fix heuristics, so that two builds of the
// program can be compared run for run (the product never seeds them).
pyCarvanta::UniformDraw seededUniform(std::uint64_t seed) {
  auto random = std::make_shared<std::mt19937_64>(seed);
  return [random] { return std::uniform_real_distribution<double>(0, 1)(*random); };
}

// One generated case: its name, its kind and how it is solved.
struct LargeCase {
  std::string name;
  std::string kind;
  std::function<double(const pyCarvanta::LocationSettings&)> run;
};

template <typename Model>
LargeCase medianCase(const std::string& kind, std::size_t n, int p) {
  return {"rnd" + std::to_string(n) + "p" + std::to_string(p), kind, [n, p](const pyCarvanta::LocationSettings& s) {
            const auto points = randomPoints(n, 7);
            const Json matrix = distances(points, points);
            const Json ones(std::vector<int>(n, 1)), zeros(std::vector<int>(n, 0));
            Model m(p, matrix, zeros, ones, false, false, {.mipGap = 0.001, .maxSolvingTime = 30, .settings = s});
            m.solve();
            return m.getObjValue();
          }};
}

// Covering: `sources` candidate points, `destinations` customer points, radius
// 60, fixed costs 1 to 100.
Json coveringCosts(std::size_t sources) {
  std::mt19937_64 random(11);
  std::uniform_int_distribution<int> cost(1, 100);
  Json costs = Json::array();
  for (std::size_t i = 0; i < sources; ++i) costs.push_back(cost(random));
  return costs;
}

LargeCase scpCase(std::size_t sources, std::size_t destinations) {
  return {"rnd" + std::to_string(sources) + "x" + std::to_string(destinations), "scp",
          [=](const pyCarvanta::LocationSettings& s) {
            const Json matrix = distances(randomPoints(sources, 3), randomPoints(destinations, 5));
            pyCarvanta::Scp m(matrix, 60, {.mipGap = 0.001, .maxSolvingTime = 30, .settings = s});
            m.setFixedCosts(coveringCosts(sources));
            m.solve();
            return m.getObjValue();
          }};
}

LargeCase mcpCase(std::size_t sources, std::size_t destinations, int budget) {
  return {"rnd" + std::to_string(sources) + "x" + std::to_string(destinations) + "b" + std::to_string(budget), "mcp",
          [=](const pyCarvanta::LocationSettings& s) {
            const Json matrix = distances(randomPoints(sources, 3), randomPoints(destinations, 5));
            std::mt19937_64 random(13);
            std::uniform_int_distribution<int> demand(1, 100);
            Json demands = Json::array();
            for (std::size_t j = 0; j < destinations; ++j) demands.push_back(demand(random));
            pyCarvanta::Mcp m(matrix, 60, budget, demands, {.mipGap = 0.001, .maxSolvingTime = 30, .settings = s});
            m.setFixedCosts(coveringCosts(sources));
            m.solve();
            return m.getObjValue();
          }};
}

// Capacitated single-source warehouse location: costs per unit of demand are
// distances, fixed costs 5000 to 15000, supplies three times the mean share.
LargeCase wlpCase(std::size_t sources, std::size_t destinations) {
  return {"rnd" + std::to_string(sources) + "x" + std::to_string(destinations), "wlp",
          [=](const pyCarvanta::LocationSettings& s) {
            const Json matrix = distances(randomPoints(sources, 17), randomPoints(destinations, 19));
            std::mt19937_64 random(23);
            std::uniform_int_distribution<int> demand(5, 35), fixed(5000, 15000);
            Json demands = Json::array(), fixedCosts = Json::array(), supplies = Json::array();
            double total = 0;
            for (std::size_t j = 0; j < destinations; ++j) {
              demands.push_back(demand(random));
              total += demands.back().get<double>();
            }
            for (std::size_t i = 0; i < sources; ++i) {
              fixedCosts.push_back(fixed(random));
              supplies.push_back(std::ceil(3 * total / static_cast<double>(sources)));
            }
            pyCarvanta::Wlp m(matrix, fixedCosts, supplies, demands, true,
                              {.mipGap = 0.001, .maxSolvingTime = 30, .isSingleSource = true, .settings = s});
            m.solve();
            return m.getObjValue();
          }};
}

std::vector<LargeCase> largeCases() {
  using pyCarvanta::PCentre;
  using pyCarvanta::PMedian;
  return {medianCase<PMedian>("pmedian", 500, 10),
          medianCase<PMedian>("pmedian", 500, 50),
          medianCase<PMedian>("pmedian", 1000, 10),
          medianCase<PMedian>("pmedian", 1000, 50),
          medianCase<PCentre>("pcentre", 500, 10),
          medianCase<PCentre>("pcentre", 500, 50),
          medianCase<PCentre>("pcentre", 1000, 10),
          medianCase<PCentre>("pcentre", 1000, 50),
          wlpCase(100, 500),
          scpCase(2000, 300),
          scpCase(5000, 500),
          mcpCase(2000, 300, 500),
          mcpCase(5000, 500, 500)};
}

// The generated cases whose name or kind contains the filter (all without
// one), each at a 30 s budget with seeded draws.
int large(const std::string& filter) {
  for (const LargeCase& c : largeCases()) {
    if (!filter.empty() && c.name.find(filter) == std::string::npos && c.kind.find(filter) == std::string::npos &&
        (c.kind + " " + c.name) != filter)
      continue;
    TimedLogger logger;
    const pyCarvanta::LocationSettings settings{
        .modelFolder = modelFolder(), .logger = &logger, .uniform = seededUniform(42)};
    report(
        c.name, c.kind, [&] { return c.run(settings); }, 0);
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("MODRAHOME", LOCATION_BENCH_MODRAHOME, 0);
  if (argc > 1 && std::string(argv[1]) == "large") return large(argc > 2 ? argv[2] : "");
  const int repeats = argc > 1 ? std::atoi(argv[1]) : 1;
  const fs::path instances = e2e::instancesFolder().value_or(LOCATION_BENCH_INSTANCES);
  const pyCarvanta::LocationSettings settings{.modelFolder = modelFolder()};
  const Json budget = 30, gap = 0.001;
  try {
    for (int r = 0; r < repeats; ++r) {
      for (const char* name : {"pmed1", "pmed2"}) {
        const Json item = e2e::pmedInstance(instances / "orlib_pmed" / (std::string(name) + ".txt"));
        const std::size_t n = item["varCosts"].size();
        const Json ones(std::vector<int>(n, 1)), zeros(std::vector<int>(n, 0));
        const pyCarvanta::PMedianOptions options{.mipGap = gap, .maxSolvingTime = budget, .settings = settings};
        report(
            name, "pmedian",
            [&] {
              pyCarvanta::PMedian m(item["p"], item["varCosts"], zeros, ones, false, false, options);
              m.solve();
              return m.getObjValue();
            },
            e2e::bestKnown(instances / "orlib_pmed", name));
        report(
            name, "pcentre",
            [&] {
              pyCarvanta::PCentre m(item["p"], item["varCosts"], zeros, ones, false, false, options);
              m.solve();
              return m.getObjValue();
            },
            0);
      }
      const Json cap = e2e::capInstance(instances / "orlib_cap" / "cap71.txt");
      report(
          "cap71", "wlp",
          [&] {
            pyCarvanta::Wlp m(cap["varCosts"], cap["fixedCosts"], cap["supplies"], cap["demands"], true,
                              {.mipGap = gap, .maxSolvingTime = budget, .isSingleSource = true, .settings = settings});
            m.solve();
            return m.getObjValue();
          },
          e2e::bestKnown(instances / "orlib_cap", "cap71"));
      const Json scp = e2e::scpInstance(instances / "orlib_scp" / "scp41.txt");
      report(
          "scp41", "scp",
          [&] {
            pyCarvanta::Scp m(scp["distances"], 0, {.mipGap = gap, .maxSolvingTime = budget, .settings = settings});
            m.setFixedCosts(scp["fixedCosts"]);
            m.solve();
            return m.getObjValue();
          },
          e2e::bestKnown(instances / "orlib_scp", "scp41"));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "location_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
