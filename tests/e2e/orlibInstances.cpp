/*
 * Turns OR-Library text files into the JSON fields of solver requests and looks up the reference
 * value to compare an answer with. Each reader opens its file through one helper that throws on
 * failure, reads numbers in file order and returns a matrix with one row per source. The caller
 * adds the problem type and limits.
 */
#include "tests/e2e/orlibInstances.h"

#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace e2e {

using base::Json;
namespace fs = std::filesystem;

namespace {

std::ifstream open(const fs::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return in;
}

}  // namespace

std::optional<fs::path> instancesFolder() {
  const char* v = std::getenv("CARVANTA_INSTANCES");
  // An empty value counts as unset, so the OR-Library tests skip instead of looking in an empty
  // path.
  if (v == nullptr || *v == '\0') return std::nullopt;
  return fs::path(v);
}

Json pmedInstance(const fs::path& file) {
  std::ifstream in = open(file);
  int n = 0, edges = 0, p = 0;
  in >> n >> edges >> p;
  // A quarter of the maximum, so adding two unreachable distances in the relaxation below cannot
  // overflow.
  const long long inf = std::numeric_limits<long long>::max() / 4;
  std::vector<std::vector<long long>> d(n, std::vector<long long>(n, inf));
  for (int i = 0; i < n; ++i) d[i][i] = 0;
  for (int e = 0; e < edges; ++e) {
    int i = 0, j = 0;
    long long c = 0;
    in >> i >> j >> c;
    d[i - 1][j - 1] = d[j - 1][i - 1] = c;
  }
  // Floyd-Warshall: k must stay the outermost loop, since each pass builds on paths through the
  // earlier intermediate nodes. With edges 0-1 of 4 and 1-2 of 3, pass k=1 lowers d[0][2] to 7.
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        if (d[i][k] + d[k][j] < d[i][j]) d[i][j] = d[i][k] + d[k][j];
  Json rows = Json::array();
  for (const auto& row : d) rows.push_back(row);
  return Json{{"varCosts", std::move(rows)}, {"p", p}};
}

Json capInstance(const fs::path& file) {
  std::ifstream in = open(file);
  int m = 0, n = 0;
  in >> m >> n;
  Json supplies = Json::array(), fixedCosts = Json::array(), demands = Json::array();
  for (int i = 0; i < m; ++i) {
    double capacity = 0, fixed = 0;
    in >> capacity >> fixed;
    supplies.push_back(capacity);
    fixedCosts.push_back(fixed);
  }
  std::vector<std::vector<double>> perUnit(m, std::vector<double>(n));
  for (int j = 0; j < n; ++j) {
    double demand = 0;
    in >> demand;
    demands.push_back(demand);
    for (int i = 0; i < m; ++i) {
      double cost = 0;
      in >> cost;
      // The file runs customer by customer, the matrix source by source, hence the swapped
      // indices. A cost of 100 for a demand of 20 becomes 5 per unit.
      perUnit[i][j] = cost / demand;
    }
  }
  Json rows = Json::array();
  for (const auto& row : perUnit) rows.push_back(row);
  return Json{{"varCosts", std::move(rows)}, {"fixedCosts", fixedCosts}, {"supplies", supplies}, {"demands", demands}};
}

Json scpInstance(const fs::path& file) {
  std::ifstream in = open(file);
  int rows = 0, cols = 0;
  in >> rows >> cols;
  Json fixedCosts = Json::array();
  for (int c = 0; c < cols; ++c) {
    int cost = 0;
    in >> cost;
    fixedCosts.push_back(cost);
  }
  // Uncovered pairs stay at 1, so a radius of 0 admits just the listed columns.
  std::vector<std::vector<int>> distances(cols, std::vector<int>(rows, 1));
  for (int r = 0; r < rows; ++r) {
    int k = 0;
    in >> k;
    for (int t = 0; t < k; ++t) {
      int c = 0;
      in >> c;
      distances[c - 1][r] = 0;
    }
  }
  Json matrix = Json::array();
  for (const auto& row : distances) matrix.push_back(row);
  return Json{{"distances", std::move(matrix)}, {"fixedCosts", fixedCosts}};
}

double bestKnown(const fs::path& folder, const std::string& instance) {
  std::ifstream in = open(folder / "BKS.tsv");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, value;
    std::getline(fields, name, '\t');
    std::getline(fields, value, '\t');
    // The first matching row wins; columns after the second are ignored.
    if (name == instance) return std::stod(value);
  }
  throw std::runtime_error(instance + " not in " + (folder / "BKS.tsv").string());
}

}  // namespace e2e
