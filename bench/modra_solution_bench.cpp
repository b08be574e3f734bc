// Reading the solution file of a large run as the modelling-language client does
// (ModraSolutions::readSolution): a 1000 x 1000 transportation LP, 1,000,000
// variables and 2,000 constraints in the layout modra writes (about 120 MB).
// The file is written once into a temporary folder; each iteration reads it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "base/paths.h"
#include "pyModra/ModraSolution.h"

namespace {

// The counts in the file's header and the loops that write the entries both derive from this, so
// they stay in step.
constexpr int SIDE = 1000;

std::string writeSolutionFile(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / "Tpp.msol";
  std::ofstream out(file, std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ModraSolutions version=\"1.1\">\n\t<general>\n"
      << "\t\t<instanceName>Tpp.modra</instanceName>\n\t\t<nrOfVariables>" << SIDE * SIDE
      << "</nrOfVariables>\n\t\t<nrOfConstraints>" << 2 * SIDE << "</nrOfConstraints>\n"
      << "\t\t<objectiveName>total</objectiveName>\n\t\t<objectiveSense>minimize</objectiveSense>\n"
      << "\t\t<nrOfSolutions>1</nrOfSolutions>\n\t\t<solverName>CLP</solverName>\n"
      << "\t\t<solverMsg>Optimal solution found</solverMsg>\n\t</general>\n"
      << "\t<solution idx=\"0\" status=\"optimal\" value=\"105872.43700000015\">\n";
  // A fixed seed gives each run the same costs, which keeps file size and timings comparable.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> cost(1, 500);
  char line[256];
  for (int i = 1, idx = 0; i <= SIDE; ++i)
    for (int j = 1; j <= SIDE; ++j, ++idx) {
      // Indices 0, 997, 1994 and so on up to 999,991 are active, 1004 variables in all. They get a
      // marginal of 0, and the others a random cost with 17 significant digits, enough to restore
      // the double exactly.
      const double activity = idx % 997 == 0 ? 45.5 : 0.0;
      std::snprintf(line, sizeof line,
                    "\t\t<variable idx=\"%d\" name=\"x[%d,%d]\" type=\"C\" activity=\"%.17g\" lowerBound=\"0.0\" "
                    "upperBound=\"inf\" marginal=\"%.17g\"/>\n",
                    idx, i, j, activity, activity > 0 ? 0.0 : cost(rng));
      out << line;
    }
  // The index counts from 0 but the name from 1: k = 0 writes supplies[1], and the last entry is
  // supplies[2000].
  for (int k = 0; k < 2 * SIDE; ++k) {
    std::snprintf(line, sizeof line,
                  "\t\t<constraint idx=\"%d\" name=\"supplies[%d]\" type=\"C\" activity=\"%.17g\" lowerBound=\"0.0\" "
                  "upperBound=\"%.17g\" marginal=\"-0.0\"/>\n",
                  k, k + 1, 90.5, 120.25);
    out << line;
  }
  out << "\t</solution>\n</ModraSolutions>\n";
  // The stream's destructor flushes and closes the file on return, before the caller opens it.
  return file.string();
}

void BM_ReadLargeSolution(benchmark::State& state) {
  const std::filesystem::path folder = base::makeTempDir("modra_solution_bench_");
  const std::string file = writeSolutionFile(folder);
  std::size_t variables = 0;
  // A fresh object per iteration makes each one read the file from the start; its construction and
  // destruction are timed too.
  for (auto _ : state) {
    pyModra::ModraSolutions solutions(file);
    solutions.readSolution();
    variables = solutions.solution()->variables().size();
    benchmark::DoNotOptimize(solutions);
  }
  state.counters["variables"] = static_cast<double>(variables);
  // The size has to be asked for before the folder is removed.
  state.counters["fileBytes"] = static_cast<double>(std::filesystem::file_size(file));
  std::filesystem::remove_all(folder);
}
// Three fixed iterations bound the run time, instead of letting the library choose a count.
BENCHMARK(BM_ReadLargeSolution)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
