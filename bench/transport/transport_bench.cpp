// Seconds per solve of the transportation and Chinese-postman models, seeded
// instances, one run each. Prints one line per instance.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#include "pyCarvanta/Tpp.h"
#include "pyCarvanta/cpp.h"

using base::Json;
using namespace pyCarvanta;

namespace {

double seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Json randomValues(std::mt19937_64& rng, int count, int lo, int hi) {
  Json out = Json::array();
  // Both bounds are included: for 1 to 10 the remainder is 0 to 9, and `lo` shifts it.
  for (int k = 0; k < count; ++k) out.push_back(lo + static_cast<int>(rng() % static_cast<std::uint64_t>(hi - lo + 1)));
  return out;
}

Json randomMatrix(std::mt19937_64& rng, int m, int n, int lo, int hi) {
  Json out = Json::array();
  for (int i = 0; i < m; ++i) out.push_back(randomValues(rng, n, lo, hi));
  return out;
}

// Only the instances whose line names this text (all when empty).
std::string only;

// Checked before an instance draws its data, so a skipped one costs nothing.
bool wanted(const std::string& name) { return only.empty() || name.find(only) != std::string::npos; }

void tpp(const std::string& name, int m, int n, TppOptions o, bool fixedCosts) {
  if (!wanted("tpp " + name)) return;
  // The seed depends on the size alone, 8040 for 8 x 40, so an instance stays the same whichever
  // others run, and the two 20 x 200 instances share costs and demands.
  std::mt19937_64 rng(static_cast<std::uint64_t>(m * 1000 + n));
  const Json costs = randomMatrix(rng, m, n, 1, 100);
  const Json demands = randomValues(rng, n, 1, 10);
  std::int64_t demand = 0;
  for (const Json& d : demands) demand += d.get<std::int64_t>();
  // Equal supplies that always cover the demand: the division loses less than one unit per
  // supplier and each gets 10 more. A demand of 220 over 8 suppliers gives 27 + 10 = 37 each, 296
  // in total.
  const Json supplies = Json(std::vector<std::int64_t>(static_cast<std::size_t>(m), demand / m + 10));
  // Drawn last, so that fixed costs leave the costs and demands of the same seed unchanged.
  if (fixedCosts) o.fixedCosts = randomMatrix(rng, m, n, 50, 200);
  o.modelFolder = CARVANTA_MODEL_FOLDER;
  Tpp model(costs, supplies, demands, o);
  // A solve that throws prints a line of its own, and the remaining instances still run.
  try {
    const double s = seconds([&] { model.solve(); });
    std::printf("tpp %-22s %4d x %-5d %8.2f s  objective %.2f  edges %zu\n", name.c_str(), m, n, s,
                model.getObjValue().get<double>(), model.edges().size());
  } catch (const std::exception& e) {
    std::printf("tpp %-22s %4d x %-5d failed: %s\n", name.c_str(), m, n, e.what());
  }
  // Shows the line before the next solve starts, even when the output goes to a file or pipe.
  std::fflush(stdout);
}

// A k x k grid of two-way streets with weights 1..9.
void cppGrid(int k) {
  // The name carries no size, so a filter text takes all the grids or none.
  if (!wanted("cpp grid")) return;
  std::mt19937_64 rng(static_cast<std::uint64_t>(k));
  Json edges = Json::array(), types = Json::array(), weights = Json::array();
  for (int r = 0; r < k; ++r)
    for (int c = 0; c < k; ++c) {
      // Nodes are numbered row by row, and each links only to its right and lower neighbour, so no
      // street is listed twice. For k = 10, node 23 joins 24 and 33, and the grid has 180 edges.
      const int v = r * k + c;
      if (c + 1 < k) edges.push_back({v, v + 1});
      if (r + 1 < k) edges.push_back({v, v + k});
    }
  for (std::size_t e = 0; e < edges.size(); ++e) {
    types.push_back(1);
    weights.push_back(1 + static_cast<int>(rng() % 9));
  }
  // The handler's default gap.
  Cpp model(edges, types, weights, 0, {.mipGap = 0.001, .maxSolvingTime = 120, .modelFolder = CARVANTA_MODEL_FOLDER});
  const double s = seconds([&] { model.solve(); });
  std::printf("cpp grid %3d x %-3d %5zu edges %8.2f s  objective %.0f  tour %zu nodes\n", k, k, edges.size(), s,
              model.getObjValue().get<double>(), model.getEulerTour().size());
  std::fflush(stdout);
}

}  // namespace

// transport_bench [TEXT]: TEXT picks the instances by their lines ("exact LP", "cpp").
int main(int argc, char** argv) {
  if (argc > 1) only = argv[1];
  // Set before the first model is built; the 1 replaces a value already in the environment.
  setenv("MODRAHOME", CARVANTA_MODRAHOME, 1);
  // The names serve only the printed line and the filter; the options and the last argument are
  // what change the model.
  tpp("min (exact LP)", 100, 100, {}, false);
  tpp("min (exact LP)", 300, 300, {}, false);
  tpp("min (exact LP)", 1000, 1000, {}, false);
  tpp("fixed costs (exact)", 8, 40, {.maxSolvingTime = 60}, true);
  tpp("fixed costs (heuristic)", 11, 90, {.maxSolvingTime = 60}, true);
  tpp("fixed costs (heuristic)", 30, 300, {.maxSolvingTime = 120}, true);
  tpp("minimax (heuristic)", 20, 200, {.objSense = "minimax", .maxSolvingTime = 120}, false);
  tpp("single source (heuristic)", 20, 200, {.isSingleSource = true, .maxSolvingTime = 120}, false);
  cppGrid(10);
  cppGrid(20);
  cppGrid(30);
  return 0;
}
