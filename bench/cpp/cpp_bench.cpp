// Stages of a Chinese-postman job on large street networks, each with its time
// and the peak resident memory of the process while it runs:
//   check    the item's validation and the handler's checks (distinct nodes, arcs)
//   model    the run through the modelling-language program: data out,
//            translation, solver, solution back (the program's own peak apart)
//   tour     the traversal checks and the Euler tour inside the model's solve
//   tour*    the Euler tour once more on its own, from the used arcs in arc order
//   answer   the answer's texts: solver process to host, host to the client
//   scenario the scenario side's connectivity check and result mapping, and
//            the mapped results as text
// One line per case; "-" where a stage does not run (no solution).
//
//   cpp_bench [--sizes 1000,10000,50000,200000] [--kinds directed,mixed,undirected]
//             [--shapes grid,road] [--time SECONDS]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "carvantaCore/handlers/routingHandlers.h"
#include "carvantaCore/requests/items.h"
#include "carvantaCore/solver/scenarioCpp.h"
#include "pyCarvanta/cpp.h"

namespace {

using base::Json;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

// The peak resident memory of this process since the last reset, in MB.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
double peakMb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}
double childrenPeakMb() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct Stage {
  double s = -1, mb = -1;
};

template <typename F>
Stage measure(F&& step) {
  resetPeak();
  const auto t0 = Clock::now();
  step();
  return {seconds(t0, Clock::now()), peakMb()};
}

// The progress lines of the model, with the time each came.
class StampLogger : public base::Logger {
 public:
  void debug(std::string_view, std::string_view) override {}
  void info(std::string_view, std::string_view m) override { lines.emplace_back(Clock::now(), std::string(m)); }
  void warning(std::string_view, std::string_view) override {}
  void error(std::string_view, std::string_view) override {}
  std::vector<std::pair<Clock::time_point, std::string>> lines;
};

struct Network {
  std::vector<std::pair<std::int64_t, std::int64_t>> edges;
  std::vector<int> types;  // 0 one-way, 1 two-way
  std::vector<double> weights;
};

// The edges whose both ends lie in the largest part in which every node
// reaches every other along the permitted directions, nodes renumbered.
Network largestStrongPart(const Network& in, std::int64_t nodes) {
  std::vector<std::vector<std::int64_t>> out(static_cast<std::size_t>(nodes)), back(static_cast<std::size_t>(nodes));
  for (std::size_t e = 0; e < in.edges.size(); ++e) {
    const auto [a, b] = in.edges[e];
    out[a].push_back(b);
    back[b].push_back(a);
    if (in.types[e] == 1) {
      out[b].push_back(a);
      back[a].push_back(b);
    }
  }
  // Kosaraju: finishing order on the graph, then parts on the reversed one.
  std::vector<std::int64_t> order;
  std::vector<char> seen(static_cast<std::size_t>(nodes), 0);
  for (std::int64_t root = 0; root < nodes; ++root) {
    if (seen[root]) continue;
    std::vector<std::pair<std::int64_t, std::size_t>> stack{{root, 0}};
    seen[root] = 1;
    while (!stack.empty()) {
      auto& [v, i] = stack.back();
      if (i < out[v].size()) {
        const std::int64_t w = out[v][i++];
        if (!seen[w]) {
          seen[w] = 1;
          stack.push_back({w, 0});
        }
      } else {
        order.push_back(v);
        stack.pop_back();
      }
    }
  }
  std::vector<std::int64_t> part(static_cast<std::size_t>(nodes), -1);
  std::vector<std::int64_t> sizes;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (part[*it] >= 0) continue;
    const auto id = static_cast<std::int64_t>(sizes.size());
    sizes.push_back(0);
    std::vector<std::int64_t> stack{*it};
    part[*it] = id;
    while (!stack.empty()) {
      const std::int64_t v = stack.back();
      stack.pop_back();
      ++sizes[id];
      for (std::int64_t w : back[v])
        if (part[w] < 0) {
          part[w] = id;
          stack.push_back(w);
        }
    }
  }
  const auto best = std::max_element(sizes.begin(), sizes.end()) - sizes.begin();
  std::vector<std::int64_t> number(static_cast<std::size_t>(nodes), -1);
  std::int64_t next = 0;
  Network kept;
  for (std::size_t e = 0; e < in.edges.size(); ++e) {
    const auto [a, b] = in.edges[e];
    if (part[a] != best || part[b] != best) continue;
    if (number[a] < 0) number[a] = next++;
    if (number[b] < 0) number[b] = next++;
    kept.edges.emplace_back(number[a], number[b]);
    kept.types.push_back(in.types[e]);
    kept.weights.push_back(in.weights[e]);
  }
  return kept;
}

// A street grid of about `edges` edges (directed: one-way streets whose
// directions alternate, the border running round), or a road-like network: a
// jittered grid of crossings with streets left out and diagonals added, so that
// many crossings have an odd number of streets (directed: the grid's directions,
// diagonals either way).
// Mixed: about half of the streets two-way. Weights: metres along the street.
Network network(const std::string& shape, const std::string& kind, std::int64_t edges, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  auto uniform = [&] { return static_cast<double>(rng() >> 11) / 9007199254740992.0; };
  const bool road = shape == "road";
  std::int64_t w = 2 * std::max<std::int64_t>(1, static_cast<std::int64_t>(std::sqrt(edges / (road ? 2.6 : 2.0)) / 2));
  const std::int64_t h = w;
  std::vector<std::pair<double, double>> at;
  for (std::int64_t y = 0; y < h; ++y)
    for (std::int64_t x = 0; x < w; ++x)
      at.emplace_back(100.0 * static_cast<double>(x) + (road ? 30 * (uniform() - 0.5) : 0),
                      100.0 * static_cast<double>(y) + (road ? 30 * (uniform() - 0.5) : 0));
  Network net;
  auto add = [&](std::int64_t a, std::int64_t b, bool forward) {
    if (!forward) std::swap(a, b);
    int type = 0;
    if (kind == "undirected" || (kind == "mixed" && uniform() < 0.5)) type = 1;
    const double dx = at[a].first - at[b].first, dy = at[a].second - at[b].second;
    net.edges.emplace_back(a, b);
    net.types.push_back(type);
    net.weights.push_back(std::round(std::sqrt(dx * dx + dy * dy) * (road ? 1.0 + 0.3 * uniform() : 1.0) * 10) / 10);
  };
  for (std::int64_t y = 0; y < h; ++y)
    for (std::int64_t x = 0; x < w; ++x) {
      const std::int64_t v = y * w + x;
      // Rows run west on even y, east on odd y; columns south on even x, north on odd x.
      if (x + 1 < w && (!road || uniform() < 0.8)) add(v, v + 1, y % 2 == 1);
      if (y + 1 < h && (!road || uniform() < 0.8)) add(v, v + w, x % 2 == 0);
      if (road && x + 1 < w && y + 1 < h && uniform() < 0.3) add(v, v + w + 1, uniform() < 0.5);
    }
  return largestStrongPart(net, w * h);
}

std::string idOf(std::int64_t position) {
  std::string digits = std::to_string(position);
  return "n" + std::string(digits.size() < 7 ? 7 - digits.size() : 0, '0') + digits;  // text order = position order
}

std::string cell(const Stage& s) {
  if (s.s < 0) return "         -         ";
  char text[40];
  std::snprintf(text, sizeof text, "%8.3f s %6.0f MB", s.s, s.mb);
  return text;
}

void runCase(const std::string& shape, const std::string& kind, std::int64_t size, int timeLimit) {
  const Network net = network(shape, kind, size, 20270102 + static_cast<std::uint64_t>(size));
  Json edges = Json::array(), weights = Json::array(), types = Json::array();
  std::int64_t nodes = 0;
  for (std::size_t e = 0; e < net.edges.size(); ++e) {
    edges.push_back(Json::array({net.edges[e].first, net.edges[e].second}));
    weights.push_back(net.weights[e]);
    types.push_back(net.types[e]);
    nodes = std::max({nodes, net.edges[e].first + 1, net.edges[e].second + 1});
  }
  const Json item = {{"type", "cpp"},         {"edges", edges},           {"edgeWeights", weights},
                     {"edgeTypes", types},    {"startNode", 0},           {"maxSolvingTime", timeLimit}};

  StampLogger log;
  std::unique_ptr<carvantaCore::CppHandler> handler;
  const Stage check = measure([&] {
    const Json valid = carvantaCore::validateProblem(item, "cpp");
    handler = std::make_unique<carvantaCore::CppHandler>(valid, log, Json::object());
  });
  resetPeak();
  const auto solveStart = Clock::now();
  std::string failure;
  try {
    handler->solve();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  const double solvePeak = peakMb();
  Stage model, tour, tourAlone, answer, scenario;
  auto stamp = [&](const std::string& text, std::size_t from) {
    for (std::size_t i = from; i < log.lines.size(); ++i)
      if (log.lines[i].second == text) return i;
    return log.lines.size();
  };
  const std::size_t modelDone = stamp(" ... done", 0), tourStart = stamp(" ... finding Euler tour", 0);
  if (modelDone < log.lines.size()) model = {seconds(solveStart, log.lines[modelDone].first), solvePeak};
  std::string status = !failure.empty() ? "failed: " + failure : handler->isSolution() ? "solution" : "no solution";
  std::size_t traversals = 0;
  if (failure.empty() && handler->isSolution() && tourStart < log.lines.size()) {
    const std::size_t tourDone = stamp(" ... done", tourStart + 1);
    if (tourDone < log.lines.size()) tour = {seconds(log.lines[tourStart].first, log.lines[tourDone].first), solvePeak};
    const Json results = handler->results();
    const Json& steps = results.at("eulerTour");
    traversals = steps.size() - 1;

    // The used arcs in arc order, as the model hands them to the tour: the
    // networks have no parallel streets, so a step names its arc.
    std::map<std::pair<std::int64_t, std::int64_t>, std::size_t> count;
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) ++count[{steps[i].get<std::int64_t>(), steps[i + 1].get<std::int64_t>()}];
    std::vector<pyCarvanta::CppArc> used;
    for (std::size_t e = 0; e < net.edges.size(); ++e) {
      const auto [a, b] = net.edges[e];
      used.insert(used.end(), count[{a, b}], {a, b});
      if (net.types[e] == 1) used.insert(used.end(), count[{b, a}], {b, a});
    }
    std::optional<pyCarvanta::CppArc> start;
    for (const pyCarvanta::CppArc& arc : used)
      if (arc.tail == 0) {
        start = arc;
        break;
      }
    std::vector<std::int64_t> again;
    tourAlone = measure([&] { again = pyCarvanta::eulerTour(used, start); });
    if (Json(again) != steps) status += ", the tour on its own differs";

    answer = measure([&] {
      Json done = Json::object();
      done["isSolution"] = true;
      done["objVal"] = handler->objVal();
      done["results"] = results;
      done["size"] = handler->size();
      done["solvingTime"] = 1.0;
      const std::string pipeText = base::writeProtocol(Json::array({"done", "job", std::move(done)}));
      const Json received = base::parseJson(pipeText);
      const std::string line = base::writeProtocol(
          {{"jsonrpc", "2.0"}, {"id", "r1"}, {"result", {{"id", "job"}, {"status", "solution"}, {"results", received[2]["results"]}}}});
      if (line.empty()) status += ", no answer text";
    });

    scenario = measure([&] {
      carvantaCore::CppMapping mapping;
      std::vector<std::string> labels;
      for (std::int64_t p = 0; p < nodes; ++p) {
        mapping.ids.push_back(idOf(p));
        labels.push_back(idOf(p));
      }
      for (std::size_t e = 0; e < net.edges.size(); ++e) {
        mapping.edgeEnds.emplace_back(idOf(net.edges[e].first), idOf(net.edges[e].second));
        mapping.edges.push_back(net.edges[e]);
        mapping.types.push_back(net.types[e]);
        mapping.weights.push_back(net.weights[e]);
      }
      carvantaCore::checkCppConnected(mapping.edges, mapping.types, 0, labels, "problem P: ");
      const Json mapped = carvantaCore::mapCppResults(mapping, results);
      if (base::writeProtocol(mapped).empty()) status += ", no mapped text";
    });
  }
  // The weight of the tour (the answer's objective), to compare models by.
  std::string weight = "-";
  if (failure.empty() && handler->isSolution()) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", handler->objVal().get<double>());
    weight = text;
  }
  std::printf(
      "%-4s %-10s %7zu edges %7lld nodes %8zu traversals %12s weight | check %s | model %s (modra %5.0f MB) | "
      "tour %s | tour* %s | answer %s | scenario %s | %s\n",
      shape.c_str(), kind.c_str(), net.edges.size(), static_cast<long long>(nodes), traversals, weight.c_str(),
      cell(check).c_str(), cell(model).c_str(), childrenPeakMb(), cell(tour).c_str(), cell(tourAlone).c_str(),
      cell(answer).c_str(), cell(scenario).c_str(), status.c_str());
  std::fflush(stdout);
}

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) out.push_back(item);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> sizes = split("1000,10000,50000,200000"), kinds = split("directed,mixed,undirected"),
                           shapes = split("grid,road");
  int timeLimit = 60;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i], value = argv[i + 1];
    if (option == "--sizes") sizes = split(value);
    if (option == "--kinds") kinds = split(value);
    if (option == "--shapes") shapes = split(value);
    if (option == "--time") timeLimit = std::atoi(value.c_str());
  }
  setenv("MODRAHOME", CARVANTA_MODRAHOME, 1);
  for (const std::string& size : sizes)
    for (const std::string& shape : shapes)
      for (const std::string& kind : kinds) runCase(shape, kind, std::stoll(size), timeLimit);
  return 0;
}
