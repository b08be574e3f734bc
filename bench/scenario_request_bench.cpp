// The cost of receiving a large scenario over the line protocol: carvantaStdio
// reads a `solveScenario` request for a problem that the scenario lacks, so it
// parses and validates the whole document and refuses it (400) without solving.
// Prints the time of each request and the host's peak resident memory.
//
//   scenario_request_bench [--nodes N] [--edges E] [--requests R] [--unknownNode 1]
//
// With --unknownNode 1 the last edge names a node that does not exist, so the
// document check refuses the scenario (422) after every field has passed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "base/json.h"
#include "tests/e2e/stdioProcess.h"

namespace {

using base::Json;
using Clock = std::chrono::steady_clock;

struct Settings {
  long nodes = 100000;
  long edges = 1000000;
  long requests = 3;
  bool unknownNode = false;
};

Settings parse(int argc, char** argv) {
  Settings s;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const long value = std::atol(argv[i + 1]);
    if (name == "--nodes")
      s.nodes = value;
    else if (name == "--edges")
      s.edges = value;
    else if (name == "--requests")
      s.requests = value;
    else if (name == "--unknownNode")
      s.unknownNode = value != 0;
  }
  return s;
}

// Nodes with roles, quantities and (one in ten) variant values; two networks
// with capacities, transport modes, commodities and variant values at some edges.
Json scenario(const Settings& s) {
  std::mt19937_64 rng(7);
  auto below = [&rng](long n) { return static_cast<long>(rng() % static_cast<unsigned long>(n)); };
  auto unit = [&rng] { return static_cast<double>(rng() >> 11) / 9007199254740992.0; };
  const char* roles[] = {"supplier", "customer", "candidate", "transit", "depot"};
  Json nodes = Json::array();
  for (long i = 0; i < s.nodes; ++i) {
    Json node = {{"id", "N" + std::to_string(i)},
                 {"name", "Node " + std::to_string(i)},
                 {"coordinates", {47 + 6 * unit(), 6 + 8 * unit()}},
                 {"roles", {roles[i % 5]}}};
    if (i % 4 == 0) node["supply"] = 1 + below(500);
    if (i % 4 == 1) {
      node["demand"] = 1 + below(500);
      node["demands"] = {{"C1", 9 * unit()}, {"C2", 3}};
    }
    if (i % 4 == 2) node["capacity"] = "M";
    if (below(10) == 0) node["variants"] = {{"V1", {{"demand", 1 + below(90)}}}, {"V2", {{"serviceTime", nullptr}}}};
    nodes.push_back(std::move(node));
  }
  Json networks = Json::object();
  for (int k = 0; k < 2; ++k) {
    Json edges = Json::array();
    const long count = k == 0 ? s.edges / 2 : s.edges - s.edges / 2;
    for (long e = 0; e < count; ++e) {
      Json edge = {{"from", "N" + std::to_string(below(s.nodes))}, {"to", "N" + std::to_string(below(s.nodes))}};
      const long p = below(100);
      if (p < 30) edge["capacity"] = p < 10 ? Json("M") : Json(1 + below(99));
      if (p < 5) edge["modes"] = {{"road", {{"costPerKm", 1.1}}}, {"rail", {{"capacity", "M"}}}};
      if (p >= 95) edge["commodities"] = {{"C1", {{"costPerKm", 0.7}}}};
      if (p == 50) edge["variants"] = {{"V1", {{"capacity", 1 + below(99)}}}};
      edges.push_back(std::move(edge));
    }
    networks["net" + std::to_string(k)] = {{"directed", k == 0}, {"edges", std::move(edges)}};
  }
  if (s.unknownNode && s.edges > 0) networks["net1"]["edges"].back()["to"] = "nowhere";
  return Json{{"id", "bench"},
              {"nodes", std::move(nodes)},
              {"networks", std::move(networks)},
              {"commodities", {{{"id", "C1"}}, {{"id", "C2"}}}},
              {"modes", {{{"id", "road"}}, {{"id", "rail"}}}},
              {"variants", {{{"id", "V1"}}, {{"id", "V2"}}}},
              {"vehicles", {{{"id", "T"}, {"capacity", 10}, {"depot", "N4"}}}},
              {"problems", {{{"name", "flow"}, {"type", "mincostflow"}, {"network", "net0"}, {"variant", "V1"}}}}};
}

// The peak resident memory of a process in MB, from /proc.
double peakMb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const Settings s = parse(argc, argv);
  const std::string line =
      base::writeProtocol(Json{{"jsonrpc", "2.0"},
                               {"id", 1},
                               {"method", "solveScenario"},
                               {"params", {{"scenario", scenario(s)}, {"problem", "not in the scenario"}}}});
  e2e::StdioProcess host(e2e::StdioOptions{.args = {"--noMatrixCache"}});
  host.readMessage();  // ready
  std::printf("%ld nodes, %ld edges, request of %.1f MB\n", s.nodes, s.edges, static_cast<double>(line.size()) / 1e6);
  for (long r = 0; r < s.requests; ++r) {
    const auto start = Clock::now();
    host.send(line);
    const Json answer = host.readAnswer(1);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const std::string message = answer.contains("error") ? answer["error"].value("message", "") : "accepted";
    std::printf("request %ld: %.2f s (%s)\n", r + 1, seconds, message.substr(0, 80).c_str());
  }
  std::printf("host peak resident memory: %.0f MB\n", peakMb(host.pid()));
  host.send(R"({"jsonrpc":"2.0","id":"end","method":"shutdown"})");
  host.waitExit();
  return 0;
}
