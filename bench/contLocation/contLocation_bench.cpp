// Figures of the continuous location models on seeded random customers in a
// patch of Europe (lat 36..60, lon -9..28), weights 1..10:
//   geometry: weberPoint and minimaxPoint of 1000 weighted points (targets
//             2 ms and 20 ms), enclosingCap of 100,000 points (50 ms);
//   starts:   the mean time of one random start, from solves of n = 1000,
//             p = 10 with nrOfStarts 1 and 21 at maxSolvingTime 60 (targets:
//             p-median 50 ms, p-centre 500 ms; the difference also carries
//             the scatter of the discrete start), and measured directly on
//             the stages;
//   budget:   20 starts at maxSolvingTime 60 (target: done within 62 s), with
//             the starts done and the peak memory;
//   memory N: the peak memory of a one-start solve of N customers (the
//             discrete start holds an N x N matrix and a discrete model).
// Usage: contLocation_bench [geometry | starts | budget | memory N]...; no
// argument: geometry, starts and budget.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "pyCarvanta/contLocation/contLocation.h"
#include "pyCarvanta/contLocation/enclosingCap.h"
#include "pyCarvanta/contLocation/minimaxPoint.h"
#include "pyCarvanta/contLocation/weberPoint.h"

namespace {

using base::Json;
using namespace pyCarvanta::contLocation;
using Clock = std::chrono::steady_clock;

double secondsOf(const std::function<void()>& run) {
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The best of `repeats` runs, in milliseconds.
double bestMs(int repeats, const std::function<void()>& run) {
  double best = 1e300;
  for (int i = 0; i < repeats; ++i) best = std::min(best, secondsOf(run));
  return best * 1000;
}

struct Customers {
  Json coordinates = Json::array();
  Json demands = Json::array();
  std::vector<std::array<double, 2>> pairs;
  Weights weights;
};

Customers customers(int n, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  auto uniform = [&] { return static_cast<double>(random() >> 11) * 0x1.0p-53; };
  Customers c;
  c.weights.resize(n);
  for (int j = 0; j < n; ++j) {
    const double lat = 36 + 24 * uniform(), lon = -9 + 37 * uniform();
    const int w = 1 + static_cast<int>(uniform() * 10);
    c.coordinates.push_back({lat, lon});
    c.demands.push_back(w);
    c.pairs.push_back({lat, lon});
    c.weights[j] = w;
  }
  return c;
}

// Peak resident memory in MB of this process and of its largest waited-for child.
std::pair<double, double> peakMb() {
  rusage self{}, children{};
  getrusage(RUSAGE_SELF, &self);
  getrusage(RUSAGE_CHILDREN, &children);
  return {self.ru_maxrss / 1024.0, children.ru_maxrss / 1024.0};
}

std::unique_ptr<ContLocation> model(bool centre, const Customers& c, int p, int starts, int seconds) {
  ContLocationOptions options{.nrOfStarts = starts,
                              .maxSolvingTime = seconds,
                              .settings = pyCarvanta::LocationSettings{.modelFolder = CONTLOC_BENCH_MODELS}};
  if (centre) return std::make_unique<ContPCentre>(p, c.coordinates, c.demands, nullptr, options);
  return std::make_unique<ContPMedian>(p, c.coordinates, c.demands, nullptr, options);
}

void geometry() {
  const Customers c = customers(1000, 1);
  const Points A = toXyz(c.pairs);
  std::printf("weberPoint    1000 weighted points: %8.3f ms (target 2 ms)\n",
              bestMs(20, [&] { weberPoint(A, c.weights); }));
  std::printf("minimaxPoint  1000 weighted points: %8.3f ms (target 20 ms)\n",
              bestMs(10, [&] { minimaxPoint(A, c.weights); }));
  const Customers many = customers(100000, 2);
  const Points B = toXyz(many.pairs);
  std::printf("enclosingCap 100000 points:         %8.3f ms (target 50 ms)\n", bestMs(5, [&] { enclosingCap(B); }));
}

void starts() {
  const Customers c = customers(1000, 3);
  for (bool centre : {false, true}) {
    const char* kind = centre ? "p-centre" : "p-median";
    auto one = model(centre, c, 10, 1, 60);
    const double t1 = secondsOf([&] { one->solve(); });
    auto many = model(centre, c, 10, 21, 60);
    const double t21 = secondsOf([&] { many->solve(); });
    std::printf(
        "%s n=1000 p=10: nrOfStarts 1 %7.2f s, 21 %7.2f s (%lld starts): %7.1f ms per random start "
        "(target %s)\n",
        kind, t1, t21, static_cast<long long>(many->startsDone()), (t21 - t1) * 1000 / 20, centre ? "500 ms" : "50 ms");
    // The stages alone: a random start and its improvement.
    auto stages = model(centre, c, 10, 1, 3600);
    stages->setDeadline(1e300);
    const double t = secondsOf([&] {
      for (int i = 0; i < 20; ++i) stages->improve_(stages->randomStart_());
    });
    std::printf("%s n=1000 p=10: random start and improvement alone %7.1f ms (mean of 20, %lld iterations)\n", kind,
                t * 1000 / 20, static_cast<long long>(stages->getNrOfIterations()));
  }
}

void budget() {
  const Customers c = customers(1000, 4);
  for (bool centre : {false, true}) {
    auto m = model(centre, c, 10, 20, 60);
    const double t = secondsOf([&] { m->solve(); });
    const auto [self, child] = peakMb();
    std::printf(
        "%s n=1000 p=10, 20 starts at maxSolvingTime 60: %6.2f s (target 62 s), %lld starts done, "
        "objective %.4f km; peak memory %.0f MB here, %.0f MB in a child\n",
        centre ? "p-centre" : "p-median", t, static_cast<long long>(m->startsDone()), m->getObjValue(), self, child);
  }
}

void memory(int n) {
  const Customers c = customers(n, 5);
  auto m = model(false, c, 10, 1, 60);
  const double t = secondsOf([&] { m->solve(); });
  const auto [self, child] = peakMb();
  std::printf("p-median n=%d p=10, one start: %6.2f s, peak memory %.0f MB here, %.0f MB in a child\n", n, t, self,
              child);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("MODRAHOME", CONTLOC_BENCH_MODRAHOME, 0);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) args = {"geometry", "starts", "budget"};
  try {
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (args[i] == "geometry") geometry();
      if (args[i] == "starts") starts();
      if (args[i] == "budget") budget();
      if (args[i] == "memory" && i + 1 < args.size()) memory(std::atoi(args[++i].c_str()));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "failed: %s\n", e.what());
    return 1;
  }
  return 0;
}
