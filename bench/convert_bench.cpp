// The legacy converter on generated files, each at a base size and at twice that
// size (the figures should grow about linearly):
//   Nwfx/20000   nodes, 3 edges per node, capacities on some;
//   Tppx/300     sources x destinations (x 1.414 for twice the entries), "M" in
//                a tenth of the costs, a capacity matrix;
//   SameId/20000 node rows of one id at different places ("#k" ids).
// Read: the text to the parsed file; Build: the converter on the parsed file;
// Convert: convertText (reading, building, validation). The peak memory of the
// process is printed at the end.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "carvantaCore/convert/convertX.h"
#include "carvantaCore/convert/converters.h"
#include "carvantaCore/convert/legacyReader.h"

namespace {

using base::Json;
namespace cx = carvantaCore::convertX;

// The generator is the only state carried between calls, so each call moves on the caller's
// sequence. std::to_string writes six decimals.
std::string coordinate(std::mt19937_64& rng, double low, double high) {
  return std::to_string(std::uniform_real_distribution<double>(low, high)(rng));
}

// The fixed seed makes read, build and convert work on the same text for a given size. The counts
// written above the NODES and EDGES tables must equal the rows that follow.
std::string nwfx(int nodes) {
  std::mt19937_64 rng(7);
  std::string t = "NWFX 2.1\nGenerated flows\nOPTIONS\nDistFunc\tGreatCircle\nNODES\n" + std::to_string(nodes) +
                  "\nID\tName\tx\ty\tVolume\tMinCap\tMaxCap\n";
  for (int i = 0; i < nodes; ++i) {
    // For 20000 nodes, node 0 gets 10000 and the 9999 other even nodes get -1 each, so the volumes
    // sum to 1; odd nodes get 0.
    const int volume = i == 0 ? nodes / 2 : (i % 2 == 0 ? -1 : 0);
    t += "N" + std::to_string(i) + "\tNode " + std::to_string(i) + "\t" + coordinate(rng, 6, 15) + "\t" +
         coordinate(rng, 47, 55) + "\t" + std::to_string(volume) + "\t0\t" + (i % 3 == 0 ? "M" : "500") + "\n";
  }
  const int edges = 3 * nodes;
  t += "EDGES\n" + std::to_string(edges) + "\nFrom\tTo\tMaxCap\tMinCap\n";
  // Both bounds are inclusive, hence nodes - 1. The ends are drawn independently, so loops and
  // repeated edges can occur.
  std::uniform_int_distribution<int> pick(0, nodes - 1);
  for (int e = 0; e < edges; ++e)
    t += "N" + std::to_string(pick(rng)) + "\tN" + std::to_string(pick(rng)) + "\t" + (e % 4 == 0 ? "M" : "100") +
         "\t" + (e % 10 == 0 ? "1" : "0") + "\n";
  return t;
}

std::string tppx(int side) {
  std::mt19937_64 rng(11);
  std::string t = "TPPX 3.1\nGenerated transport\nOPTIONS\nSubjectTo\tCapacities\n";
  for (const char* table : {"SOURCES", "DESTINATIONS"}) {
    // The table's first letter picks the last column's heading and also prefixes the ids, which
    // keeps S0 and D0 apart.
    t += std::string(table) + "\n" + std::to_string(side) + "\nID\tName\tx\ty\t" +
         (table[0] == 'S' ? "Supply" : "Demand") + "\n";
    // The amounts depend on the index alone, so supply and demand balance: with 300 rows, each
    // side has six rounds of 10 to 59, 10350 in total.
    for (int i = 0; i < side; ++i)
      t += std::string(1, table[0]) + std::to_string(i) + "\tPlace " + std::to_string(i) + "\t" +
           coordinate(rng, 6, 15) + "\t" + coordinate(rng, 47, 55) + "\t" + std::to_string(10 + i % 50) + "\n";
  }
  std::uniform_int_distribution<int> percent(0, 99);
  for (const char* matrix : {"COSTS", "CAPACITIES"}) {
    t += std::string(matrix) + "\n";
    for (int i = 0; i < side; ++i) {
      for (int j = 0; j < side; ++j) {
        if (j > 0) t += '\t';
        // One draw decides both the "M" and the number: costs are "M" below 10, otherwise 10 to
        // 99; capacities are "M" below 20, otherwise 70 to 149.
        const int p = percent(rng);
        // Both names start with C, so the second letter tells COSTS from CAPACITIES.
        t += matrix[1] == 'O' ? (p < 10 ? "M" : std::to_string(p)) : (p < 20 ? "M" : std::to_string(50 + p));
      }
      t += '\n';
    }
    t += '\n';
  }
  return t;
}

std::string sameId(int rows) {
  std::string t = "NWFX 2.1\nOne id everywhere\nNODES\n" + std::to_string(rows) + "\nID\tx\ty\tVolume\n";
  // A step of 1e-4 survives the six decimals, so every row has its own x: 8.000000, 8.000100 and
  // so on. The volumes 1 and -1 cancel from two rows up.
  for (int i = 0; i < rows; ++i)
    t += "Depot\t" + std::to_string(8 + i * 1e-4) + "\t50\t" + (i == 0 ? "1" : i == 1 ? "-1" : "0") + "\n";
  return t + "EDGES\n0\nFrom\tTo\n";
}

// Only build calls the converter directly; convertText is given just the text and the name.
struct Fixture {
  std::string (*make)(int);
  const char* name;
  cx::Converter converter;
};
const Fixture NWFX{nwfx, "n.NWFX", cx::convertNwfx};
const Fixture TPPX{tppx, "t.TPPX", cx::convertTppx};
const Fixture SAME_ID{sameId, "s.NWFX", cx::convertNwfx};

void read(benchmark::State& state, const Fixture& f) {
  const std::string text = f.make(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(cx::parse(text, f.name));
  // Set after the loop, when the iteration count is final.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Parsing happens once, outside the timed loop, and every iteration converts the same const data.
void build(benchmark::State& state, const Fixture& f) {
  const Json data = cx::parse(f.make(static_cast<int>(state.range(0))), f.name);
  for (auto _ : state) benchmark::DoNotOptimize(f.converter(data, "bench", f.name));
}

void convert(benchmark::State& state, const Fixture& f) {
  const std::string text = f.make(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(cx::convertText(text, f.name));
}

BENCHMARK_CAPTURE(read, Nwfx, NWFX)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(build, Nwfx, NWFX)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convert, Nwfx, NWFX)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
// 424 x 424 gives 179776 entries per matrix against 90000 for 300 x 300.
BENCHMARK_CAPTURE(read, Tppx, TPPX)->Arg(300)->Arg(424)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(build, Tppx, TPPX)->Arg(300)->Arg(424)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convert, Tppx, TPPX)->Arg(300)->Arg(424)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read, SameId, SAME_ID)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(build, SameId, SAME_ID)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convert, SameId, SAME_ID)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // ru_maxrss is a high-water mark in kilobytes on Linux, so the figure covers all the benchmarks
  // run; filter to one case to see its own peak.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory: %.0f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}
