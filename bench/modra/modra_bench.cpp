// Figures of the modra program, run as the client runs it (data text on standard
// input), printed to standard output:
//   - a 1000 x 1000 transportation LP (1e6 columns): translation time, solve time,
//     peak memory of modra and of the cbc child;
//   - OR-Library p-median instances pmed1 and pmed2 as a MIP, solved to optimality.
// Usage: modra_bench [transport size, default 1000]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/paths.h"
#include "base/process.h"

// The program must declare environ itself; runModra hands it to posix_spawn so that the child gets
// this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Peak resident set (VmHWM) of a process in MiB, 0 when it is gone.
double peakMiB(pid_t pid) {
  // The kernel writes the value in kB, and std::stod skips the blanks before it and stops at the
  // unit: "VmHWM:  2048 kB" gives 2.0.
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  // Also reached for a process that has ended but was not yet waited for, since its status has no
  // VmHWM line. The sampler's std::max then keeps the earlier peak.
  return 0;
}

// The three phases adjoin, so translate, solve and results add up to total. An exitCode of -1
// stands for a child ended by a signal.
struct RunFigures {
  double translate = 0;  // start until the problem is generated
  double solve = 0;      // from then until the solver's result is read back
  double results = 0;    // writing the result files, until modra has ended
  double total = 0;
  // Highest values the sampler saw; solverMiB is the largest single descendant process, not the
  // sum over all of them.
  double modraMiB = 0, solverMiB = 0;
  int exitCode = -1;
  std::string solution;  // the .msol text
};

// Runs modra once and times its phases by the moments at which its progress lines are read from a
// pipe, while a second thread samples memory. The files in dir have fixed names, so runs sharing a
// folder must follow one another.
RunFigures runModra(const fs::path& dir, const std::string& model, const std::string& dataText,
                    const std::vector<std::string>& options) {
  fs::path in = dir / "data.txt", msol = dir / "bench.msol", mmsg = dir / "bench.mmsg";
  // The temporary stream is closed at the end of this statement, so the whole text is on disk
  // before the child opens it. Feeding a file rather than a second pipe also means that this
  // process never blocks on writing input.
  std::ofstream(in) << dataText;
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> args{MODRA_PROGRAM, model, "-solution", msol.string(), "-solver", "highs"};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"-mmsg", mmsg.string(), "-data-stdin", "{}.mdat"});
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must therefore stay unchanged until
  // posix_spawn has returned.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  RunFigures f;
  pid_t pid = 0;
  // Taken before the spawn, so the start of the process counts as translation time.
  auto start = Clock::now();
  if (posix_spawn(&pid, MODRA_PROGRAM, &actions, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot start modra");
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its write end, or the getline loop below would never see the end of
  // the stream after the child has ended.
  close(out[1]);

  std::atomic<bool> done{false};
  // Descendants are listed anew in each round because the solver starts later than modra. VmHWM is
  // itself a high-water mark, so a 20 ms pause loses only growth after a process's last sample.
  // The main thread leaves both memory fields alone until join.
  std::thread sampler([&] {
    while (!done) {
      f.modraMiB = std::max(f.modraMiB, peakMiB(pid));
      for (pid_t c : base::descendantsOf(pid)) f.solverMiB = std::max(f.solverMiB, peakMiB(c));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  // Both marks begin at start: if no line about the variables comes, translate is 0 and the whole
  // run counts as solve.
  Clock::time_point generated = start, solved = start;
  bool isGenerated = false, isSolved = false;
  FILE* stream = fdopen(out[0], "r");
  char* line = nullptr;
  size_t cap = 0;
  while (getline(&line, &cap, stream) > 0) {
    std::string l(line);
    if (l.rfind("MODRA: ", 0) != 0) continue;
    // Two prefixed lines matter: the first containing " variables, " ends the translation, and the
    // next prefixed line, whatever it says, ends the solve. Later lines are still read, so that
    // the child cannot block on a full pipe.
    if (!isGenerated && l.find(" variables, ") != std::string::npos) {
      generated = Clock::now();
      isGenerated = true;
    } else if (isGenerated && !isSolved) {
      solved = Clock::now();  // the line with the solver's message
      isSolved = true;
    }
  }
  free(line);
  fclose(stream);
  int status = 0;
  waitpid(pid, &status, 0);
  // Taken before the join, which may wait for the sampler's last sleep and would otherwise
  // lengthen the results phase.
  auto end = Clock::now();
  done = true;
  sampler.join();
  f.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  f.translate = seconds(generated - start);
  // Without a solver line the rest of the run counts as solve, and results becomes 0.
  if (!isSolved) solved = end;
  f.solve = seconds(solved - generated);
  f.results = seconds(end - solved);
  f.total = seconds(end - start);
  std::ifstream sol(msol);
  // If the file cannot be opened the text stays empty, and general and objective then return "?"
  // and "none".
  f.solution.assign(std::istreambuf_iterator<char>(sol), {});
  return f;
}

// Returns the text of the first element with this name. The name goes into the pattern unescaped,
// so it must hold no regex characters.
std::string general(const std::string& solution, const std::string& name) {
  std::smatch m;
  if (std::regex_search(solution, m, std::regex("<" + name + ">([^<]*)</" + name + ">"))) return m[1];
  return "?";
}

// The pattern needs the attributes in the order idx, status, value. A status of "optimal" with a
// value of "5819" gives "5819 (optimal)".
std::string objective(const std::string& solution) {
  std::smatch m;
  if (std::regex_search(solution, m, std::regex(R"re(<solution idx="0" status="([^"]*)" value="([^"]*)")re")))
    return m[2].str() + " (" + m[1].str() + ")";
  return "none";
}

void transport(const fs::path& dir, int n) {
  // The fixed seed and the plain remainders, instead of a library distribution, give the same data
  // with every standard library.
  std::mt19937_64 rng(20240613);
  std::ostringstream data;
  data << "%I set < 1.." << n << " >\n%J set < 1.." << n << " >\n%a[I]  <\n";
  // These values lie in 1000..1099 and those of the next list in 900..999, so for any positive n
  // the first list has the larger sum.
  for (int i = 0; i < n; ++i) data << 1000 + static_cast<int>(rng() % 100) << "\n";
  data << ">\n%b[J]  <\n";
  for (int j = 0; j < n; ++j) data << 900 + static_cast<int>(rng() % 100) << "\n";
  data << ">\n%c[I,J]  <\n";
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) data << 1 + static_cast<int>(rng() % 1000) << " ";
    data << "\n";
  }
  data << ">\n";
  RunFigures f = runModra(dir, MODRA_TRANSPORT_MODEL, data.str(), {});
  std::printf("transportation LP %dx%d (%s columns, %s rows), data text %.1f MiB\n", n, n,
              general(f.solution, "nrOfVariables").c_str(), general(f.solution, "nrOfConstraints").c_str(),
              static_cast<double>(data.str().size()) / (1024.0 * 1024.0));
  std::printf("  exit %d, solver %s: %s, objective %s\n", f.exitCode, general(f.solution, "solverName").c_str(),
              general(f.solution, "solverMsg").c_str(), objective(f.solution).c_str());
  std::printf("  translation %.2f s, solve %.2f s, result files %.2f s, total %.2f s\n", f.translate, f.solve,
              f.results, f.total);
  std::printf("  peak memory: modra %.0f MiB, cbc %.0f MiB\n", f.modraMiB, f.solverMiB);
}

// OR-Library p-median file: "n edges p", then "i j cost" lines; distances are the
// shortest paths of the undirected graph, a later duplicate edge replacing an earlier one.
std::string pmedianData(const fs::path& file, int& nodes, int& p) {
  std::ifstream in(file);
  int edges = 0;
  in >> nodes >> edges >> p;
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<std::vector<double>> d(nodes, std::vector<double>(nodes, inf));
  for (int i = 0; i < nodes; ++i) d[i][i] = 0;
  for (int e = 0; e < edges; ++e) {
    int i, j;
    double c;
    in >> i >> j >> c;
    // The file counts nodes from 1, the table from 0. Plain assignment, not a minimum, is what
    // lets a later duplicate win.
    d[i - 1][j - 1] = d[j - 1][i - 1] = c;
  }
  // Floyd-Warshall: the intermediate node must be the outermost loop. With legs of 3 and 4 and a
  // direct edge of 9, the entry becomes 7. Infinity marks pairs not joined so far and never wins
  // the comparison.
  for (int k = 0; k < nodes; ++k)
    for (int i = 0; i < nodes; ++i)
      for (int j = 0; j < nodes; ++j)
        if (d[i][k] + d[k][j] < d[i][j]) d[i][j] = d[i][k] + d[k][j];
  std::ostringstream data;
  data << "%N set < 1.." << nodes << " >\n%p < " << p << " >\n%d[N,N]  <\n";
  for (int i = 0; i < nodes; ++i) {
    for (int j = 0; j < nodes; ++j) data << static_cast<long long>(d[i][j]) << " ";
    data << "\n";
  }
  data << ">\n";
  return data.str();
}

void pmedian(const fs::path& dir, const fs::path& instances, const std::string& name, const std::string& best) {
  int nodes = 0, p = 0;
  std::string data = pmedianData(instances / "orlib_pmed" / (name + ".txt"), nodes, p);
  // A relative gap of 0 keeps HiGHS from stopping at a solution that is merely within its default
  // tolerance of the bound, which could differ from the best known value.
  RunFigures f =
      runModra(dir, std::string(MODRA_BENCH_DIR) + "/pmedian.modra", data, {"-opt", "highs", "mip_rel_gap=0"});
  std::printf(
      "%s (n=%d, p=%d): objective %s, best known %s; translation %.2f s, solve %.2f s, total %.2f s;"
      " peak memory modra %.0f MiB, cbc %.0f MiB\n",
      name.c_str(), nodes, p, objective(f.solution).c_str(), best.c_str(), f.translate, f.solve, f.total, f.modraMiB,
      f.solverMiB);
}

}  // namespace

int main(int argc, char** argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 1000;
  const char* env = std::getenv("CARVANTA_INSTANCES");
  // A variable that is set but empty counts as unset, and the built-in folder is used.
  fs::path instances = env && *env ? env : MODRA_INSTANCES;
  fs::path dir = base::makeTempDir("modra_bench_");
  try {
    transport(dir, n);
    pmedian(dir, instances, "pmed1", "5819");
    pmedian(dir, instances, "pmed2", "4093");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "modra_bench: %s\n", e.what());
    fs::remove_all(dir);
    return 1;
  }
  fs::remove_all(dir);
  return 0;
}
