// Figures of the location models on OR-Library instances, as the handlers run
// them (item defaults: gap 0.001; a budget of 30 s each): objective, best-known
// value, gap and wall-clock time. Target: every run under 30 s.
// With the argument "large": the uncapacitated p-median of 1000 random points
// (p = 10) at maxSolvingTime 30, each progress line with its time; target: done
// within the budget and its grace.
// Usage: location_bench [repeats, default 1 | large]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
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
    std::printf("%-6s %-8s no result (%s); %.2f s\n", name.c_str(), kind.c_str(), note.c_str(), seconds);
    return;
  }
  if (best <= 0) {
    std::printf("%-6s %-8s objective %12.2f  (no best-known value)          %6.2f s\n", name.c_str(), kind.c_str(),
                value, seconds);
    return;
  }
  std::printf("%-6s %-8s objective %12.2f  best known %12.2f  gap %6.3f %%  %6.2f s\n", name.c_str(), kind.c_str(),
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

// Euclidean distances of n seeded random points in a 1000 x 1000 square.
Json randomMatrix(std::size_t n) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> coordinate(0, 1000);
  std::vector<std::pair<double, double>> points(n);
  for (auto& [x, y] : points) x = coordinate(random), y = coordinate(random);
  Json rows = Json::array();
  for (const auto& [xi, yi] : points) {
    Json row = Json::array();
    for (const auto& [xj, yj] : points) row.push_back(std::hypot(xi - xj, yi - yj));
    rows.push_back(std::move(row));
  }
  return rows;
}

int large() {
  TimedLogger logger;
  const pyCarvanta::LocationSettings settings{.modelFolder = LOCATION_BENCH_MODELS, .logger = &logger};
  const std::size_t n = 1000;
  const Json matrix = randomMatrix(n);
  const Json ones(std::vector<int>(n, 1)), zeros(std::vector<int>(n, 0));
  const pyCarvanta::PMedianOptions options{.mipGap = 0.001, .maxSolvingTime = 30, .settings = settings};
  report(
      "rnd1000", "pmedian",
      [&] {
        pyCarvanta::PMedian m(10, matrix, zeros, ones, false, false, options);
        m.solve();
        return m.getObjValue();
      },
      0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("MODRAHOME", LOCATION_BENCH_MODRAHOME, 0);
  if (argc > 1 && std::string(argv[1]) == "large") return large();
  const int repeats = argc > 1 ? std::atoi(argv[1]) : 1;
  const fs::path instances = e2e::instancesFolder().value_or(LOCATION_BENCH_INSTANCES);
  const pyCarvanta::LocationSettings settings{.modelFolder = LOCATION_BENCH_MODELS};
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
