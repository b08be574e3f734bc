#pragma once
// Readers of the reference instance files: TSPLIB (EUC_2D), CVRPLIB (Augerat, EUC_2D),
// Solomon VRPTW and Li & Lim PDPTW, and of the best-known values in BKS.tsv.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct Instance {
  std::string name;
  std::string kind;  // "tsp", "cvrp", "vrptw", "pdptw"
  int depot = 0;
  int vehicles = 1;
  int64_t capacity = 0;
  std::vector<int64_t> capacities;            // per vehicle, when they differ; empty: each has capacity
  int64_t scale = 1;                          // distances, times and windows are multiplied by this and rounded
  std::vector<std::vector<int64_t>> dist;     // scaled
  std::vector<std::pair<double, double>> xy;  // coordinates as read
  std::vector<int64_t> demand;
  std::vector<std::pair<int64_t, int64_t>> window;  // scaled; empty without windows
  std::vector<int64_t> service;                     // scaled
  std::vector<std::pair<int, int>> pairs;           // pickup, delivery
};

// Reads a file by its format (TSPLIB/CVRPLIB by their keywords, Solomon by "VEHICLE", Li &
// Lim by a first line of three numbers). Throws std::runtime_error on a file it cannot read.
Instance readInstance(const std::string& path);

// A random instance of a kind above ("cvrp", "vrptw", "pdptw") with so many customers around
// a central depot, scaled as the Solomon and Li & Lim files are: windows in a day of 1000
// time units, a stop of 10 at every customer, demands of 1 to 10. longRoutes: capacities and windows
// that let a route serve a hundred customers and more. The same seed gives the same instance.
Instance generatedInstance(const std::string& kind, int customers, bool longRoutes, uint64_t seed);

struct BestKnown {
  std::optional<int> vehicles;
  double value = 0;
};
// The best-known value of an instance from the BKS.tsv beside its file (Solomon: the
// hierarchical row of the 100-customer instance).
std::optional<BestKnown> bestKnown(const std::string& path, const std::string& name);

}  // namespace bench
