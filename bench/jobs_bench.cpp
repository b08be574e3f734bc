// The job queue over the real line protocol, with the test host (its no-op
// handler kinds) for --maxProblems 1, 2 and 8:
//   throughput: no-op jobs per second from `solve` to the final `jobStatus`
//               and `result`, with up to --window jobs open at a time;
//   cancel latency: from `cancel` of a running job to its "cancelled"
//               notification (the solver process is killed and replaced);
//   host memory: the host's resident size after the jobs and after as many
//               again (flat when finished and fetched jobs leave nothing).
//
//   jobs_bench [--jobs N] [--window W] [--cancels M]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/json.h"
#include "tests/e2e/stdioProcess.h"

namespace {

using base::Json;
using Clock = std::chrono::steady_clock;

struct Settings {
  long jobs = 2000;
  long window = 40;  // below the queue's limit of 50 open jobs
  long cancels = 20;
};

Settings parse(int argc, char** argv) {
  Settings s;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const long value = std::atol(argv[i + 1]);
    if (name == "--jobs")
      s.jobs = value;
    else if (name == "--window")
      s.window = value;
    else if (name == "--cancels")
      s.cancels = value;
  }
  return s;
}

bool isStatus(const Json& m, const char* status) {
  return m.value("method", "") == "jobStatus" && m["params"]["status"] == status;
}
bool isFinal(const Json& m) {
  if (m.value("method", "") != "jobStatus") return false;
  const std::string status = m["params"]["status"];
  return status != "waiting" && status != "running";
}

void solve(e2e::StdioProcess& host, const Json& problem) {
  host.send(base::writeProtocol(Json{{"id", "s"}, {"method", "solve"}, {"params", problem}}));
}

// Jobs per second with `window` jobs open at most.
double throughput(e2e::StdioProcess& host, const Settings& s) {
  long sent = 0, finished = 0, fetched = 0;
  const auto begin = Clock::now();
  while (sent < std::min(s.window, s.jobs)) {
    solve(host, Json{{"type", "sleep"}});
    ++sent;
  }
  while (fetched < s.jobs) {
    const Json m = host.readMessage();
    if (isFinal(m)) {
      ++finished;
      host.send(base::writeProtocol(Json{{"id", "r"}, {"method", "result"}, {"params", {{"id", m["params"]["id"]}}}}));
      if (sent < s.jobs) {
        solve(host, Json{{"type", "sleep"}});
        ++sent;
      }
    } else if (m.value("id", Json()) == "r") {
      ++fetched;
    } else if (m.contains("error")) {
      std::fprintf(stderr, "refused: %s\n", m.dump().c_str());
      std::exit(1);
    }
  }
  return static_cast<double>(s.jobs) / std::chrono::duration<double>(Clock::now() - begin).count();
}

// Milliseconds from `cancel` to the "cancelled" notification, one per round.
std::vector<double> cancelLatencies(e2e::StdioProcess& host, const Settings& s) {
  std::vector<double> result;
  for (long i = 0; i < s.cancels; ++i) {
    solve(host, Json{{"type", "sleep"}, {"seconds", 600}});
    std::string id;
    for (;;) {
      const Json m = host.readMessage();
      if (isStatus(m, "running")) {
        id = m["params"]["id"];
        break;
      }
    }
    const auto begin = Clock::now();
    host.send(base::writeProtocol(Json{{"id", "c"}, {"method", "cancel"}, {"params", {{"id", id}}}}));
    for (;;) {
      const Json m = host.readMessage();
      if (isStatus(m, "cancelled") && m["params"]["id"] == id) break;
    }
    result.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
  }
  return result;
}

// The resident size of a process in kB (VmRSS), or -1.
long residentKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
  return -1;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  const Settings s = parse(argc, argv);
  std::printf("%-12s %8s %12s %14s %14s %14s %12s %12s\n", "maxProblems", "jobs", "jobs/s", "cancel p50 ms",
              "cancel p90 ms", "cancel max ms", "host kB", "host kB 2x");
  for (int slots : {1, 2, 8}) {
    e2e::StdioProcess host(
        {.args = {"--maxProblems", std::to_string(slots), "--noMatrixCache"}, .program = JOBS_TEST_STDIO});
    if (host.readMessage()["method"] != "ready") return 1;
    const double rate = throughput(host, s);
    const long once = residentKb(host.pid());
    throughput(host, s);
    const long twice = residentKb(host.pid());
    const std::vector<double> cancels = cancelLatencies(host, s);
    std::printf("%-12d %8ld %12.1f %14.1f %14.1f %14.1f %12ld %12ld\n", slots, s.jobs, rate, percentile(cancels, 0.5),
                percentile(cancels, 0.9), percentile(cancels, 1.0), once, twice);
    host.closeInput();
    host.waitExit();
  }
  return 0;
}
