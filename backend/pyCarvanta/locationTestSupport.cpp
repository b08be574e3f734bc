/*
 * Gives the location tests a controlled solver environment and independent optima to compare with.
 * ModraEnv points MODRAHOME and TMPDIR at fresh directories with a fake solver, steers it through
 * FAKE_ variables and cleans up when destroyed. Separately, randomInstance draws a small problem,
 * and the optimum functions solve it by trying subsets of sources, with minCostFlow or
 * bestSingleSource for the capacitated forms. The value functions and faultOf measure an
 * Assignment taken from a model, so its claimed objective can be checked against its own shares.
 */
#include "pyCarvanta/locationTestSupport.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "base/paths.h"

namespace pyCarvanta::testing {

namespace fs = std::filesystem;
using base::Json;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

std::optional<std::string> env(const char* name) {
  // Keeps an unset variable apart from one set to an empty text, so that restore can bring back
  // either state.
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

void restore(const char* name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

Json jsonOf(const std::vector<double>& v) {
  Json a = Json::array();
  // The cast cuts off fractions. Instances from randomInstance hold whole numbers only, so the
  // model sees the same figures as the brute-force functions.
  for (double x : v) a.push_back(static_cast<std::int64_t>(x));
  return a;
}

// Min-cost flow from the open sources (capacities) to the destinations
// (demands, integral) by successive shortest paths; +inf when not all demand
// can be served. cost(i, j): per unit; allowed(i, j): whether the arc exists.
double minCostFlow(const std::vector<int>& open, const Instance& in, const std::function<double(int, int)>& cost,
                   const std::function<bool(int, int)>& allowed) {
  const int S = static_cast<int>(open.size());
  const int D = static_cast<int>(in.demands.size());
  // Nodes 0 to S - 1 are the open sources, S to S + D - 1 the destinations, followed by src and
  // sink. With S = 2 and D = 3, destination 1 is node 3 and the sink is node 6.
  const int n = S + D + 2, src = S + D, sink = S + D + 1;
  struct Arc {
    int to;
    double cap, cost;
  };
  std::vector<Arc> arcs;
  std::vector<std::vector<int>> out(n);
  // Each arc is stored directly before its reverse, so e ^ 1 finds the partner: 4 and 5 belong
  // together. The reverse starts without capacity and with the negated cost, which lets a later
  // path take flow back. Adding an arc any other way would break the pairing.
  auto add = [&](int a, int b, double cap, double c) {
    out[a].push_back(static_cast<int>(arcs.size()));
    arcs.push_back({b, cap, c});
    out[b].push_back(static_cast<int>(arcs.size()));
    arcs.push_back({a, 0, -c});
  };
  double need = 0;
  for (int k = 0; k < S; ++k) add(src, k, in.supplies[open[k]], 0);
  for (int j = 0; j < D; ++j) {
    add(S + j, sink, in.demands[j], 0);
    need += in.demands[j];
  }
  for (int k = 0; k < S; ++k)
    for (int j = 0; j < D; ++j)
      if (allowed(open[k], j)) add(k, S + j, kInf, cost(open[k], j));
  double flow = 0, total = 0;
  while (flow < need - 1e-9) {
    std::vector<double> dist(n, kInf);
    std::vector<int> via(n, -1);
    dist[src] = 0;
    // Bellman-Ford, because reverse arcs have negative costs once flow runs on them. A round
    // without an improvement ends the search early.
    for (int round = 0; round < n; ++round) {
      bool changed = false;
      for (int a = 0; a < n; ++a) {
        if (dist[a] == kInf) continue;
        // The two small tolerances keep rounding remains from counting as free capacity or as a
        // shorter path.
        for (int e : out[a])
          if (arcs[e].cap > 1e-9 && dist[a] + arcs[e].cost < dist[arcs[e].to] - 1e-12) {
            dist[arcs[e].to] = dist[a] + arcs[e].cost;
            via[arcs[e].to] = e;
            changed = true;
          }
      }
      if (!changed) break;
    }
    // Demand is still open but no path has capacity left, so this set of sources cannot serve
    // everything.
    if (dist[sink] == kInf) return kInf;
    double push = kInf;
    // Walks back from the sink; the partner of the arc into v points at v's predecessor. The push
    // is finite because every path leaves src through an arc limited by a supply.
    for (int v = sink; v != src; v = arcs[via[v] ^ 1].to) push = std::min(push, arcs[via[v]].cap);
    for (int v = sink; v != src; v = arcs[via[v] ^ 1].to) {
      arcs[via[v]].cap -= push;
      arcs[via[v] ^ 1].cap += push;
    }
    flow += push;
    // dist[sink] is the cost of one unit along this path, including the refunds of reverse arcs.
    total += push * dist[sink];
  }
  return total;
}

// The least cost of a single-source assignment to the open sources within
// their supplies; cost(i, j) of serving j from i. +inf when there is none.
double bestSingleSource(const std::vector<int>& open, const Instance& in, const std::function<double(int, int)>& cost,
                        bool bottleneck) {
  const int D = static_cast<int>(in.demands.size());
  std::vector<double> left;
  for (int i : open) left.push_back(in.supplies[i]);
  double best = kInf;
  // Assigns destination j to each source with room in turn and recurses to j + 1. The supply is
  // given back after each try, so left is unchanged when the call returns.
  std::function<void(int, double)> go = [&](int j, double sofar) {
    // Cutting here is right only while costs are not negative: then neither a sum nor a maximum
    // can fall as more destinations are added.
    if (sofar >= best) return;
    if (j == D) {
      best = sofar;
      return;
    }
    for (std::size_t k = 0; k < open.size(); ++k) {
      if (left[k] < in.demands[j]) continue;
      left[k] -= in.demands[j];
      const double c = cost(open[k], j);
      go(j + 1, bottleneck ? std::max(sofar, c) : sofar + c);
      left[k] += in.demands[j];
    }
  };
  // The maximum starts at -inf so that the first cost always replaces it; the sum starts at 0.
  go(0, bottleneck ? -kInf : 0);
  return best;
}

}  // namespace

ModraEnv::ModraEnv(bool real) {
  // The old values must be read before the setenv calls below replace them. The directories are
  // also made first, while TMPDIR still has its former value.
  savedHome_ = env("MODRAHOME");
  savedTmp_ = env("TMPDIR");
  home_ = base::makeTempDir("location_home_");
  tmp_ = base::makeTempDir("location_tmp_");
  fs::create_directories(home_ / "bin");
  const fs::path bin = home_ / "bin" / "modra";
  fs::copy_file(fs::path(CARVANTA_LOCATION_TESTDATA) / "fakes" / "modra", bin);
  // Makes the copied program executable whatever mode the test data file has.
  chmod(bin.c_str(), 0755);
  setenv("MODRAHOME", home_.c_str(), 1);
  setenv("TMPDIR", tmp_.c_str(), 1);
  setenv("FAKE_RUNS", (home_ / "runs").c_str(), 1);
  if (real) {
    setenv("FAKE_REAL", (std::string(CARVANTA_TEST_MODRAHOME) + "/bin/modra").c_str(), 1);
  } else {
    unsetenv("FAKE_REAL");
  }
  // Clears answers set earlier in the process, so each environment starts without a prepared
  // result.
  unsetenv("FAKE_MSOL");
  unsetenv("FAKE_MMSG");
  unsetenv("FAKE_EXIT");
  unsetenv("FAKE_RELAX_REAL");
}

ModraEnv::~ModraEnv() {
  restore("MODRAHOME", savedHome_);
  restore("TMPDIR", savedTmp_);
  for (const char* v : {"FAKE_RUNS", "FAKE_REAL", "FAKE_MSOL", "FAKE_MMSG", "FAKE_EXIT", "FAKE_RELAX_REAL"})
    unsetenv(v);
  // The error_code overloads report a failed removal instead of throwing, which would end the
  // program from a destructor.
  std::error_code ec;
  fs::remove_all(home_, ec);
  fs::remove_all(tmp_, ec);
}

LocationSettings ModraEnv::settings(Logger* logger, std::uint64_t seed) const {
  // Copies of the uniform function share this engine and continue one random stream. A captured
  // engine by value would restart the stream in each copy.
  auto engine = std::make_shared<std::mt19937_64>(seed);
  return LocationSettings{.modelFolder = CARVANTA_LOCATION_MODELS, .logger = logger, .uniform = [engine] {
                            // Keeps the top 53 bits and scales them by 2^-53, which gives a value
                            // from 0 up to but not including 1.
                            return static_cast<double>((*engine)() >> 11) * 0x1.0p-53;
                          }};
}

std::vector<std::string> ModraEnv::runs() const {
  // If no run has been recorded, the file does not open and the list is empty.
  std::ifstream in(home_ / "runs");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> ModraEnv::runOptions() const {
  std::vector<std::string> result;
  for (const auto& line : runs()) {
    auto from = line.find("-solver");
    auto to = line.find(" -mmsg");
    // A line without -solver gives an empty entry, so indexes still match runs(). Without " -mmsg"
    // the length is huge and substr takes the rest of the line.
    result.push_back(from == std::string::npos ? "" : line.substr(from, to - from));
  }
  return result;
}

void ModraEnv::answerNoSolution() {
  unsetenv("FAKE_REAL");
  setenv("FAKE_MSOL", (std::string(CARVANTA_LOCATION_TESTDATA) + "/no_solution.msol").c_str(), 1);
  setenv("FAKE_MMSG", (std::string(CARVANTA_LOCATION_TESTDATA) + "/run_normal.mmsg").c_str(), 1);
}

void ModraEnv::answerErrors() {
  unsetenv("FAKE_REAL");
  setenv("FAKE_MSOL", (std::string(CARVANTA_LOCATION_TESTDATA) + "/no_solution.msol").c_str(), 1);
  // Uses the same solution file as answerNoSolution; only the message file differs.
  setenv("FAKE_MMSG", (std::string(CARVANTA_LOCATION_TESTDATA) + "/run_errors.mmsg").c_str(), 1);
}

void ModraEnv::solveOnlyRelaxations() {
  answerNoSolution();
  setenv("FAKE_RELAX_REAL", (std::string(CARVANTA_TEST_MODRAHOME) + "/bin/modra").c_str(), 1);
}

// Meaningful only while this object lives, since TMPDIR points at tmp_ for that time.
bool ModraEnv::leftNothing() const { return fs::is_empty(tmp_); }

Json Instance::costsJson() const {
  Json m = Json::array();
  for (const auto& row : costs) m.push_back(jsonOf(row));
  return m;
}
Json Instance::demandsJson() const { return jsonOf(demands); }
Json Instance::suppliesJson() const { return jsonOf(supplies); }
Json Instance::fixedCostsJson() const { return jsonOf(fixedCosts); }

Instance randomInstance(std::uint64_t seed, int sources, int destinations, int p) {
  std::mt19937_64 g(seed);
  auto draw = [&](int n) { return static_cast<int>(g() % static_cast<std::uint64_t>(n)); };
  Instance in;
  std::vector<std::pair<int, int>> s, d;
  for (int i = 0; i < sources; ++i) s.emplace_back(draw(100), draw(100));
  for (int j = 0; j < destinations; ++j) d.emplace_back(draw(100), draw(100));
  double total = 0;
  for (int j = 0; j < destinations; ++j) {
    // Demands lie between 1 and 9 and are never 0, which capPMedianOptimum needs when it divides
    // by them.
    in.demands.push_back(1 + draw(9));
    total += in.demands.back();
  }
  for (int i = 0; i < sources; ++i) {
    std::vector<double> row;
    for (int j = 0; j < destinations; ++j)
      row.push_back(std::round(std::hypot(s[i].first - d[j].first, s[i].second - d[j].second)));
    in.costs.push_back(std::move(row));
    // Any p sources together can serve the total demand, with room to spare,
    // though no single one can serve much more than its part.
    in.supplies.push_back(std::ceil(total * 1.35 / p) + 9 + draw(5));
    // Fixed costs lie between 50 and 199.
    in.fixedCosts.push_back(50 + draw(150));
  }
  return in;
}

std::vector<std::vector<int>> subsets(int n, int k) {
  std::vector<std::vector<int>> all;
  // Each mask is one subset, bit i standing for source i. Starting at 1 leaves out the empty set,
  // and n must stay below 32 for the shift. For n = 3 and k = 2 the masks 3, 5 and 6 give {0, 1},
  // {0, 2} and {1, 2}; a negative k keeps every size.
  for (std::uint32_t mask = 1; mask < (1u << n); ++mask) {
    std::vector<int> s;
    for (int i = 0; i < n; ++i)
      if (mask & (1u << i)) s.push_back(i);
    if (k < 0 || static_cast<int>(s.size()) == k) all.push_back(std::move(s));
  }
  return all;
}

double pMedianOptimum(const Instance& in, int p, bool weighted) {
  double best = kInf;
  for (const auto& open : subsets(static_cast<int>(in.costs.size()), p)) {
    double total = 0;
    for (std::size_t j = 0; j < in.demands.size(); ++j) {
      double c = kInf;
      // Without capacities the destinations do not compete, so each simply takes its cheapest open
      // source.
      for (int i : open) c = std::min(c, in.costs[i][j]);
      total += c * (weighted ? in.demands[j] : 1);
    }
    best = std::min(best, total);
  }
  return best;
}

double pCentreOptimum(const Instance& in, int p, bool weighted) {
  double best = kInf;
  for (const auto& open : subsets(static_cast<int>(in.costs.size()), p)) {
    double largest = -kInf;
    for (std::size_t j = 0; j < in.demands.size(); ++j) {
      double c = kInf;
      for (int i : open) c = std::min(c, in.costs[i][j] * (weighted ? in.demands[j] : 1));
      // The objective is the worst destination, each already served by its best open source.
      largest = std::max(largest, c);
    }
    best = std::min(best, largest);
  }
  return best;
}

double wlpOptimum(const Instance& in) {
  double best = kInf;
  // The number of sources is free here, so every non-empty subset is tried and the fixed costs
  // decide how many are worth opening.
  for (const auto& open : subsets(static_cast<int>(in.costs.size()), -1)) {
    double total = 0;
    for (int i : open) total += in.fixedCosts[i];
    for (std::size_t j = 0; j < in.demands.size(); ++j) {
      double c = kInf;
      for (int i : open) c = std::min(c, in.costs[i][j]);
      total += c * in.demands[j];
    }
    best = std::min(best, total);
  }
  return best;
}

double capPMedianOptimum(const Instance& in, int p, bool weighted, bool singleSource) {
  double best = kInf;
  for (const auto& open : subsets(static_cast<int>(in.costs.size()), p)) {
    // This is the cost of serving the whole destination. The flow counts units of demand, so it is
    // divided by the demand there: an unweighted cost of 12 for demand 4 is 3 per unit, and all
    // four units add up to 12 again.
    auto cost = [&](int i, int j) { return in.costs[i][j] * (weighted ? in.demands[j] : 1); };
    double value = singleSource ? bestSingleSource(open, in, cost, false)
                                : minCostFlow(
                                      open, in, [&](int i, int j) { return cost(i, j) / in.demands[j]; },
                                      [](int, int) { return true; });
    best = std::min(best, value);
  }
  return best;
}

double capWlpOptimum(const Instance& in, bool singleSource) {
  double best = kInf;
  for (const auto& open : subsets(static_cast<int>(in.costs.size()), -1)) {
    double fixed = 0;
    for (int i : open) fixed += in.fixedCosts[i];
    // A cost per unit, which the flow takes as it is; single sourcing moves whole destinations and
    // multiplies by the demand.
    auto unit = [&](int i, int j) { return in.costs[i][j]; };
    double value = singleSource ? bestSingleSource(
                                      open, in, [&](int i, int j) { return unit(i, j) * in.demands[j]; }, false)
                                : minCostFlow(open, in, unit, [](int, int) { return true; });
    best = std::min(best, fixed + value);
  }
  return best;
}

double capPCentreOptimum(const Instance& in, int p, bool singleSource) {
  double best = kInf;
  for (const auto& open : subsets(static_cast<int>(in.costs.size()), p)) {
    if (singleSource) {
      best = std::min(best, bestSingleSource(
                                open, in, [&](int i, int j) { return in.costs[i][j]; }, true));
      continue;
    }
    std::vector<double> levels;
    // The optimum is the cost of some used pair, so only the costs of the open sources need to be
    // tried.
    for (int i : open) levels.insert(levels.end(), in.costs[i].begin(), in.costs[i].end());
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    // The least level whose pairs can carry every demand (feasibility grows with it).
    auto feasible = [&](double t) {
      // All costs are 0 because only the answer finite or infinite matters.
      return minCostFlow(
                 open, in, [](int, int) { return 0.0; }, [&](int i, int j) { return in.costs[i][j] <= t; }) < kInf;
    };
    // The highest level allows every pair. If even that fails, the supplies are too small and the
    // subset is skipped.
    if (levels.empty() || !feasible(levels.back())) continue;
    std::size_t lo = 0, hi = levels.size() - 1;
    // levels[hi] stays feasible and everything below lo is infeasible. With four levels feasible
    // from index 2, mid 1 moves lo to 2, then mid 2 moves hi to 2 and the search ends.
    while (lo < hi) {
      const std::size_t mid = (lo + hi) / 2;
      if (feasible(levels[mid])) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    best = std::min(best, levels[lo]);
  }
  return best;
}

std::string faultOf(const Instance& in, const Assignment& a, std::optional<int> p, bool cap, bool singleSource) {
  // Collects all faults in one text, so an empty result means that the assignment is valid.
  std::ostringstream fault;
  int open = 0;
  for (int v : a.active) open += v;
  if (p && open != *p) fault << open << " sources open, not " << *p << "; ";
  std::vector<double> used(in.costs.size(), 0);
  for (std::size_t j = 0; j < in.demands.size(); ++j) {
    double sum = 0;
    for (std::size_t i = 0; i < in.costs.size(); ++i) {
      const double s = a.shares[i][j];
      if (s == 0) continue;
      if (a.active[i] != 1) fault << "destination " << j << " served by closed source " << i << "; ";
      if (singleSource && std::abs(s - 1) > 1e-6) fault << "destination " << j << " split; ";
      sum += s;
      // Shares are fractions of a destination; multiplied by its demand they become load,
      // comparable with the supply.
      used[i] += s * in.demands[j];
    }
    // Catches both unserved and overserved destinations, since zero shares were skipped and add
    // nothing.
    if (std::abs(sum - 1) > 1e-6) fault << "destination " << j << " served " << sum << "; ";
  }
  if (cap)
    for (std::size_t i = 0; i < in.costs.size(); ++i)
      if (used[i] > in.supplies[i] + 1e-6) fault << "source " << i << " over its supply; ";
  return fault.str();
}

double pMedianValue(const Instance& in, const Assignment& a, bool weighted) {
  double total = 0;
  for (std::size_t i = 0; i < in.costs.size(); ++i)
    for (std::size_t j = 0; j < in.demands.size(); ++j)
      total += a.shares[i][j] * in.costs[i][j] * (weighted ? in.demands[j] : 1);
  return total;
}

double pCentreValue(const Instance& in, const Assignment& a, bool weighted) {
  // Any positive share counts with the full cost of its pair, however small the share. Without one
  // the result stays -inf.
  double largest = -kInf;
  for (std::size_t i = 0; i < in.costs.size(); ++i)
    for (std::size_t j = 0; j < in.demands.size(); ++j)
      if (a.shares[i][j] > 0) largest = std::max(largest, in.costs[i][j] * (weighted ? in.demands[j] : 1));
  return largest;
}

double wlpValue(const Instance& in, const Assignment& a) {
  double total = 0;
  for (std::size_t i = 0; i < in.costs.size(); ++i) {
    // An open source pays its fixed cost even if it serves nobody.
    if (a.active[i] == 1) total += in.fixedCosts[i];
    for (std::size_t j = 0; j < in.demands.size(); ++j) total += a.shares[i][j] * in.costs[i][j] * in.demands[j];
  }
  return total;
}

Assignment assignmentOf(const detail::AssignmentModel& model) { return {model.getActiveSources(), model.getShares()}; }

}  // namespace pyCarvanta::testing
