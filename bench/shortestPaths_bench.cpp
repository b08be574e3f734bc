// All-pairs shortest ways on random geometric networks (E about 3N):
// prints nodes, arcs, seconds and peak memory for each size.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "carvantaCore/solver/shortestPaths.h"

using carvantaCore::Arc;

namespace {

// Nodes uniform in the unit square; each node joined to its 3 nearest
// neighbours found on a grid of cells (undirected, value = Euclidean length).
std::vector<Arc> geometricNetwork(int n, std::mt19937_64& rng, std::vector<std::string>& ids) {
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<double> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    x[i] = u(rng);
    y[i] = u(rng);
    ids.push_back("N" + std::to_string(i));
  }
  // About two nodes fall into each cell: n = 500 gives sqrt(250) = 15.8, so g = 15 and 225 cells.
  // The lower bound of 1 matters for n = 1, where the root truncates to 0.
  int g = std::max(1, static_cast<int>(std::sqrt(n / 2.0)));
  std::vector<std::vector<int>> cells(g * g);
  // The clamp to g - 1 keeps a coordinate whose product rounds up to g inside the last cell.
  auto cellOf = [&](int i) { return std::min(g - 1, int(x[i] * g)) * g + std::min(g - 1, int(y[i] * g)); };
  for (int i = 0; i < n; ++i) cells[cellOf(i)].push_back(i);
  std::vector<Arc> arcs;
  for (int i = 0; i < n; ++i) {
    int cx = std::min(g - 1, int(x[i] * g)), cy = std::min(g - 1, int(y[i] * g));
    std::vector<std::pair<double, int>> near;
    // Candidates come from the node's own cell and the adjoining ones, so the search does not grow
    // with n.
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) {
        int a = cx + dx, b = cy + dy;
        if (a < 0 || b < 0 || a >= g || b >= g) continue;
        for (int j : cells[a * g + b])
          if (j != i) near.push_back({std::hypot(x[i] - x[j], y[i] - y[j]), j});
      }
    std::sort(near.begin(), near.end());
    for (std::size_t k = 0; k < near.size() && k < 3; ++k) {
      // Both directions are stored per choice. Two nodes that choose each other therefore appear
      // twice in each direction, and the count can reach 6n.
      arcs.push_back({ids[i], ids[near[k].second], near[k].first});
      arcs.push_back({ids[near[k].second], ids[i], near[k].first});
    }
  }
  return arcs;
}

long peakKiB() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  // Linux gives this in KiB, as a high-water mark of the process that never falls, so a small size
  // run after a larger one still shows the larger peak.
  return r.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes = {500, 2500, 10000};
  if (argc > 1) {
    sizes.clear();
    for (int k = 1; k < argc; ++k) sizes.push_back(std::atoi(argv[k]));
  }
  std::printf("%8s %8s %10s %12s\n", "nodes", "arcs", "seconds", "peak MiB");
  for (int n : sizes) {
    // Seeding anew for each size makes its network independent of the sizes run before it.
    std::mt19937_64 rng(42);
    std::vector<std::string> ids;
    auto arcs = geometricNetwork(n, rng, ids);
    auto t0 = std::chrono::steady_clock::now();
    carvantaCore::ShortestPaths sp(arcs, ids);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    volatile auto d = sp.distance(ids[0], ids[n - 1]);
    (void)d;
    std::printf("%8d %8zu %10.3f %12.1f\n", n, arcs.size(), s, peakKiB() / 1024.0);
  }
}
