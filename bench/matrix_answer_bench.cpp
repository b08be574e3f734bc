// The `matrix` request with bee-line distances over the real pipes of
// carvantaStdio: for each number of points a fresh host answers one request, and
// the bench prints the answer line's size, the time until its last byte came in
// and the host's peak resident memory (VmHWM) after it. The line's digest tells
// two builds apart that should write the same bytes.
//
//   matrix_answer_bench [POINTS] [MODE] [--rounded]
//   matrix_answer_bench 500,1000,2000,4000 distances
// CARVANTA_STDIO names another build of the host (for a before/after table).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/sha256.h"
#include "tests/e2e/stdioProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<long> sizesOf(const std::string& text) {
  std::vector<long> out;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) out.push_back(std::stol(item));
  return out;
}

// The peak resident memory of a process in MB.
double peakMb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return -1;
}

std::string request(long points, const std::string& mode, bool rounded) {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> lat(47.3, 55.0), lon(5.9, 15.0);
  base::Json coordinates = base::Json::array();
  for (long i = 0; i < points; ++i) coordinates.push_back({lat(rng), lon(rng)});
  base::Json params = {{"coordinates", std::move(coordinates)},
                       {"matrixSource", "beeline"},
                       {"matrixMode", mode},
                       {"rounded", rounded}};
  return base::writeProtocol({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "matrix"}, {"params", std::move(params)}});
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  bool rounded = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--rounded")
      rounded = true;
    else
      args.emplace_back(argv[i]);
  }
  const std::vector<long> sizes = sizesOf(args.size() > 0 ? args[0] : "500,1000,2000,4000");
  const std::string mode = args.size() > 1 ? args[1] : "distances";
  std::printf("bee-line matrix answers, mode %s%s (%s)\n", mode.c_str(), rounded ? ", rounded" : "",
              e2e::stdioProgram().c_str());
  std::printf("%8s %12s %10s %12s  %s\n", "points", "line bytes", "answer s", "host peak MB", "sha256 of the line");
  for (long points : sizes) {
    const std::string line = request(points, mode, rounded);
    e2e::StdioProcess host({.args = {"--maxProblems", "1"}});
    if (!host.readLine()) {  // ready
      std::fprintf(stderr, "no ready notification:\n%s", host.stderrText().c_str());
      return 1;
    }
    const double before = peakMb(host.pid());
    const auto t0 = Clock::now();
    host.send(line);
    const std::optional<std::string> answer = host.readLine(std::chrono::minutes(10));
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    if (!answer) {
      std::fprintf(stderr, "no answer at %ld points:\n%s", points, host.stderrText().c_str());
      return 1;
    }
    const double peak = peakMb(host.pid());
    std::printf("%8ld %12zu %10.3f %12.0f  %.16s (at ready %.0f MB)\n", points, answer->size(), seconds, peak,
                base::sha256Hex(*answer).c_str(), before);
    std::fflush(stdout);
    host.closeInput();
    host.waitExit();
  }
  return 0;
}
