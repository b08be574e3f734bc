// The built program, run as the client runs it: argument vectors, data on
// standard input or through -filealias, result files parsed here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>
#include <utility>

#include "base/json.h"
#include "base/paths.h"
#include "base/process.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string testdata(const std::string& name) { return std::string(MODRA_TESTDATA) + "/" + name; }

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Finished {
  int exitCode = -1;
  std::string out, err;
};

class Program {
 public:
  // Starts modra with stdin from a file holding input (or /dev/null); through
  // the launcher program with its arguments when one is given.
  Program(const fs::path& dir, const std::vector<std::string>& args, const std::string& input = "",
          const std::vector<std::string>& launcher = {}, const std::string& program = MODRA_PROGRAM)
      : dir_(dir) {
    fs::path in = dir / "stdin.txt";
    std::ofstream(in) << input;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (dir / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> all = launcher;
    all.push_back(program);
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int rc = posix_spawn(&pid_, all[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start modra");
  }
  ~Program() {
    if (pid_ > 0) {
      base::killProcessTree(pid_);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }

  Finished wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    return finished(status);
  }

  // None when the program runs on after `limit` (it is killed with the Program).
  std::optional<Finished> waitFor(std::chrono::milliseconds limit) {
    for (const auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) return finished(status);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }

 private:
  Finished finished(int status) {
    pid_ = 0;
    Finished f;
    f.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    f.out = slurp(dir_ / "stdout.txt");
    f.err = slurp(dir_ / "stderr.txt");
    return f;
  }

  fs::path dir_;
  pid_t pid_ = 0;
};

struct Element {
  std::string type;
  double activity = 0;
  std::string marginal;
};

// What the client reads of a solution file.
struct Solution {
  std::map<std::string, std::string> general;
  std::string status;
  double value = 0;
  std::map<std::string, Element> variables, constraints;
};

Solution readSolution(const fs::path& path) {
  static const std::regex general(R"(<(\w+)>([^<]*)</\1>)");
  static const std::regex solution(R"re(<solution idx="([^"]*)" status="([^"]*)" value="([^"]*)")re");
  static const std::regex element(
      R"re(<(variable|constraint) idx="([^"]*)" name="([^"]*)" type="([^"]*)" activity="([^"]*)" lowerBound="([^"]*)" upperBound="([^"]*)" marginal="([^"]*)")re");
  Solution s;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, element)) {
      auto& list = m[1] == "variable" ? s.variables : s.constraints;
      list[m[3]] = {m[4], std::stod(m[5]), m[8]};
    } else if (std::regex_search(line, m, solution)) {
      s.status = m[2];
      s.value = std::stod(m[3]);
    } else if (std::regex_search(line, m, general)) {
      s.general[m[1]] = m[2];
    }
  }
  return s;
}

struct MessageLine {
  std::string type, location, description;
};

struct Messages {
  std::string status;
  std::vector<MessageLine> list;
};

Messages readMessages(const fs::path& path) {
  static const std::regex status(R"(<generalStatus>([^<]*)</generalStatus>)");
  static const std::regex message(
      R"re(<message type="([^"]*)" module="([^"]*)" location="([^"]*)" description="([^"]*)"/>)re");
  Messages ms;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, status)) ms.status = m[1];
    if (std::regex_search(line, m, message)) ms.list.push_back({m[1], m[3], m[4]});
  }
  return ms;
}

class ModraProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = base::makeTempDir("modra_test_"); }
  void TearDown() override { fs::remove_all(dir_); }

  // The client's command line for a model of the test data.
  std::vector<std::string> args(const std::string& model, std::vector<std::string> options,
                                std::vector<std::string> data) {
    std::vector<std::string> a{testdata(model), "-solution", msol().string(), "-solver", "highs"};
    a.insert(a.end(), options.begin(), options.end());
    a.insert(a.end(), {"-mmsg", mmsg().string()});
    a.insert(a.end(), data.begin(), data.end());
    return a;
  }
  Finished run(const std::vector<std::string>& a, const std::string& input = "") {
    return Program(dir_, a, input).wait();
  }
  fs::path msol() const { return dir_ / "m.msol"; }
  fs::path mmsg() const { return dir_ / "m.mmsg"; }

  fs::path dir_;
};

TEST_F(ModraProgramTest, HelpNamesDataStdin) {
  Finished f = run({"-h"});
  EXPECT_EQ(f.exitCode, 0);
  EXPECT_NE(f.out.find("-data-stdin"), std::string::npos);
}

TEST_F(ModraProgramTest, TransportationLpWithDataOnStandardInput) {
  Finished f = run(args("transport.modra", {}, {"-data-stdin", "{}.mdat"}), slurp(testdata("transport.mdat")));
  ASSERT_EQ(f.exitCode, 0) << f.err;
  EXPECT_EQ(readMessages(mmsg()).status, "normal");
  Solution s = readSolution(msol());
  EXPECT_EQ(s.general["nrOfSolutions"], "1");
  EXPECT_EQ(s.general["nrOfVariables"], "6");
  EXPECT_EQ(s.general["nrOfConstraints"], "5");
  EXPECT_EQ(s.general["objectiveName"], "cost");
  EXPECT_EQ(s.status, "optimal");
  EXPECT_DOUBLE_EQ(s.value, 125);
  ASSERT_EQ(s.variables.count("x[1,2]"), 1u);
  EXPECT_EQ(s.variables["x[1,2]"].type, "C");
  EXPECT_DOUBLE_EQ(s.variables["x[2,2]"].activity, 25);
  // source 1 is used up and cheaper: one more unit there saves 1
  EXPECT_DOUBLE_EQ(std::stod(s.constraints["supplies[1]"].marginal), -1);
  EXPECT_DOUBLE_EQ(std::stod(s.constraints["supplies[2]"].marginal), 0);
  EXPECT_DOUBLE_EQ(s.constraints["demands[2]"].activity, 25);
  EXPECT_NE(f.out.find("Optimal"), std::string::npos);  // progress lines
}

// The data of the transportation example (two sources, three destinations)
// with other numbers: its supplies, its demands and its cost rates by rows.
std::string transportData(const std::vector<double>& supplies, const std::vector<double>& demands,
                          const std::vector<std::vector<double>>& costs) {
  std::string text = "%I set < \n1 \n2 \n>\n%J set < 1..3 >\n%a[I]  <\n";
  for (double s : supplies) text += base::formatReal(s) + "\n";
  text += ">\n%b[J]  <\n";
  for (double d : demands) text += base::formatReal(d) + "\n";
  text += ">\n%c[I,J]  <\n";
  for (const auto& row : costs) {
    for (double c : row) text += base::formatReal(c) + " ";
    text += "\n";
  }
  return text + ">\n";
}

// Cost rates of 1e18 and more: the solver called the example infeasible, and
// from 1e25 on it aborted; the optimum is that of the plain rates (125 at the
// same flows), the objective and the duals multiplied by the factor.
TEST_F(ModraProgramTest, HugeCostRatesGiveTheOptimumOfThePlainOnes) {
  for (double factor : {1e18, 1e22, 1e300}) {
    SCOPED_TRACE(factor);
    std::vector<std::vector<double>> costs = {{2, 4, 5}, {3, 1, 7}};
    for (auto& row : costs)
      for (double& c : row) c *= factor;
    Finished f =
        run(args("transport.modra", {}, {"-data-stdin", "{}.mdat"}), transportData({20, 35}, {10, 25, 15}, costs));
    ASSERT_EQ(f.exitCode, 0) << f.err;
    EXPECT_EQ(readMessages(mmsg()).status, "normal");
    Solution s = readSolution(msol());
    ASSERT_EQ(s.status, "optimal") << s.general["solverMsg"];
    EXPECT_NEAR(s.value / factor, 125, 1e-9);
    EXPECT_DOUBLE_EQ(s.variables["x[2,2]"].activity, 25);
    EXPECT_NEAR(std::stod(s.constraints["supplies[1]"].marginal) / factor, -1, 1e-9);
  }
}

// Where no power of two brings the numbers within the solver's reach, the run
// ends in an error that says why: objective coefficients too far apart (it
// called the feasible problem infeasible), and right-hand sides of 1e30 beside
// ordinary ones, whose rows keep them under any factors. A huge rate that the
// optimum does not use is solved as before, and an infinite supply is still
// none: with a rate below 0 the problem is unbounded.
TEST_F(ModraProgramTest, NumbersBeyondTheSolverEndInAnErrorThatSaysWhy) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::vector<double> supplies, demands;
    std::vector<std::vector<double>> costs;
    std::string error;      // empty: a normal run ...
    std::string solverMsg;  // ... without a solution for this reason; both empty: the optimum 125
  };
  const std::vector<Case> cases = {
      // source 2 must ship 5 units at the rate of 1e24 to destination 2
      {{20, 35},
       {10, 25, 15},
       {{2, 4, 5}, {3, 1e24, 7}},
       "the solver found no solution, yet there is one: the objective coefficients lie too far apart for it (that "
       "of x[2,2] is 1e+24, that of x[1,1] is 2.0)",
       ""},
      {{20, 35}, {10, 25, 15}, {{2, 4, 5}, {3, 1, 1e24}}, "", ""},
      // a demand of 2e30 that the supplies cannot meet
      {{1e30, 35},
       {2e30, 25, 15},
       {{2, 4, 5}, {3, 1, 7}},
       "the solver cannot decide whether there is a solution: the right-hand side of supplies[1] is 1e+30, and it "
       "decides that only where bounds, right-hand sides and coefficients lie below 1e+15",
       ""},
      {{inf, 35}, {10, 25, 15}, {{-1, 4, 5}, {3, 1, 7}}, "", "Problem is unbounded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error + c.solverMsg);
    std::error_code ec;
    fs::remove(msol(), ec);
    Finished f =
        run(args("transport.modra", {}, {"-data-stdin", "{}.mdat"}), transportData(c.supplies, c.demands, c.costs));
    ASSERT_EQ(f.exitCode, 0) << f.err;
    const Messages m = readMessages(mmsg());
    if (c.error.empty()) {
      EXPECT_EQ(m.status, "normal");
      Solution s = readSolution(msol());
      if (c.solverMsg.empty()) {
        EXPECT_DOUBLE_EQ(s.value, 125);
      } else {
        EXPECT_EQ(s.general["nrOfSolutions"], "0");
        EXPECT_EQ(s.general["solverMsg"], c.solverMsg);
      }
      continue;
    }
    EXPECT_EQ(m.status, "error");
    ASSERT_EQ(m.list.size(), 1u);
    EXPECT_EQ(m.list[0].description, c.error);
  }
}

// The bottleneck rows z >= c y carry the cost rates in the matrix: with rates
// of 1e15 and more the run ended in the error that the solver cannot decide,
// and from 1e20 on the relaxation stopped without a solution. The optimum is
// that of the plain rates times the factor (the largest rate in use is 5, the
// relaxation's 35/12); of the relaxation's duals those of
// the demands scale with the factor and those of the bottleneck rows stay.
TEST_F(ModraProgramTest, HugeRatesInTheRowsOfABottleneckModelGiveTheOptimumOfThePlainOnes) {
  const std::vector<std::vector<double>> rates = {{2, 4, 5}, {3, 1, 7}};
  const auto solve = [&](double factor, bool relaxed) {
    std::vector<std::vector<double>> costs = rates;
    for (auto& row : costs)
      for (double& c : row) c *= factor;
    std::error_code ec;
    fs::remove(msol(), ec);
    Finished f = run(args("bottleneck.modra", {}, {"-data-stdin", "{}.mdat"}),
                     transportData({20, 35}, {10, 25, 15}, costs) + "%relaxed < " + (relaxed ? "1" : "0") + " >\n");
    EXPECT_EQ(f.exitCode, 0) << f.err;
    const Messages m = readMessages(mmsg());
    EXPECT_EQ(m.status, "normal") << (m.list.empty() ? "" : m.list[0].description);
    return readSolution(msol());
  };
  for (bool relaxed : {false, true}) {
    Solution plain = solve(1, relaxed);
    ASSERT_EQ(plain.status, "optimal") << plain.general["solverMsg"];
    EXPECT_NEAR(plain.value, relaxed ? 35.0 / 12 : 5, 1e-9);
    for (double factor : {1e15, 1e18, 1e20, 1e100}) {
      SCOPED_TRACE(std::to_string(relaxed) + " " + base::formatReal(factor));
      Solution s = solve(factor, relaxed);
      ASSERT_EQ(s.status, "optimal") << s.general["solverMsg"];
      EXPECT_NEAR(s.value / factor, plain.value, 1e-9);
      // every demand met; the integer answer ships only over rates within 5
      for (std::size_t j = 1; j <= 3; ++j)
        EXPECT_GE(s.constraints["demands[" + std::to_string(j) + "]"].activity,
                  (std::vector<double>{10, 25, 15})[j - 1] - 1e-6);
      if (!relaxed) {
        for (std::size_t i = 1; i <= 2; ++i)
          for (std::size_t j = 1; j <= 3; ++j)
            if (s.variables["x[" + std::to_string(i) + "," + std::to_string(j) + "]"].activity > 1e-6) {
              EXPECT_LE(rates[i - 1][j - 1], 5) << i << "," << j;
            }
        continue;
      }
      EXPECT_NEAR(std::stod(s.constraints["demands[3]"].marginal) / factor,
                  std::stod(plain.constraints["demands[3]"].marginal), 1e-9);
      EXPECT_NEAR(std::stod(s.constraints["bottleneck[1,3]"].marginal),
                  std::stod(plain.constraints["bottleneck[1,3]"].marginal), 1e-9);
    }
  }
}

// Small integer programs on which cbc's probing cut off the optimum and gave a
// worse point as optimal (36 and -21), without a warning: in the first with its
// preprocessing only, in the second also without it.
TEST_F(ModraProgramTest, SmallIntegerProgramsGetTheirOptimumWhereProbingCutsItOff) {
  struct Case {
    std::vector<std::vector<double>> rows;  // the coefficients, then the row's lower and upper end
    std::vector<double> cost, upper;
    double optimum;
    std::vector<double> x;
  };
  const double far = 1e6;
  const std::vector<Case> cases = {
      {{{-9, 0, 0, -far, 0},
        {0, -24, 3, -93, -21},
        {24, 22, -11, 44, 61},
        {-8, 0, -25, -far, -25},
        {-14, -6, 0, -80, far}},
       {7, 18, -7},
       {4, 4, 1},
       25,
       {2, 1, 1}},
      {{{10, 8, 0, 17, -6, 26, far}, {1, 1, 5, -4, 0, -10, far}},
       {13, -8, 8, 9, -5},
       {2, 3, 2, 3, 3},
       -25,
       {0, 3, 0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(base::formatReal(c.optimum));
    const std::size_t n = c.cost.size();
    std::string data = "%V set < 1.." + std::to_string(n) + " >\n%R set < 1.." + std::to_string(c.rows.size()) + " >\n";
    std::string a = "%A[R,V]  <\n", lo = "%lo[R]  <\n", hi = "%hi[R]  <\n", cost = "%cost[V]  <\n", ub = "%ub[V]  <\n";
    for (const auto& row : c.rows) {
      for (std::size_t v = 0; v < n; ++v) a += base::formatReal(row[v]) + " ";
      a += "\n";
      lo += base::formatReal(row[n]) + "\n";
      hi += base::formatReal(row[n + 1]) + "\n";
    }
    for (std::size_t v = 0; v < n; ++v) {
      cost += base::formatReal(c.cost[v]) + "\n";
      ub += base::formatReal(c.upper[v]) + "\n";
    }
    data += a + ">\n" + lo + ">\n" + hi + ">\n" + cost + ">\n" + ub + ">\n";
    Finished f = run(args("small_mip.modra", {}, {"-data-stdin", "{}.mdat"}), data);
    ASSERT_EQ(f.exitCode, 0) << f.err;
    const Messages m = readMessages(mmsg());
    ASSERT_EQ(m.status, "normal") << (m.list.empty() ? "" : m.list[0].description);
    Solution s = readSolution(msol());
    ASSERT_EQ(s.status, "optimal") << s.general["solverMsg"];
    EXPECT_DOUBLE_EQ(s.value, c.optimum);
    for (std::size_t v = 0; v < n; ++v)
      EXPECT_DOUBLE_EQ(s.variables["x[" + std::to_string(v + 1) + "]"].activity, c.x[v]) << v + 1;
  }
}

TEST_F(ModraProgramTest, ArcSetsDirectiveGivesTheConservationRowsTheArcsOfEachNode) {
  Finished f = run(args("arc_flow.modra", {}, {"-data-stdin", "{}.mdat"}), slurp(testdata("arc_flow.mdat")));
  ASSERT_EQ(f.exitCode, 0) << f.err;
  EXPECT_EQ(readMessages(mmsg()).status, "normal");
  Solution s = readSolution(msol());
  // 5 units from 0 to 3: 0-1-2-3 costs 3 a unit, 0-1-3 costs 7, 0-2-3 costs 5
  EXPECT_DOUBLE_EQ(s.value, 15);
  EXPECT_DOUBLE_EQ(s.variables["x[1,2]"].activity, 5);
  EXPECT_EQ(s.variables.count("x[1,3]"), 0u);  // zero flows are not listed
  EXPECT_DOUBLE_EQ(s.constraints["balance[2]"].activity, 0);
}

TEST_F(ModraProgramTest, FixedChargeMipWithFileAliasAndDisplayDirective) {
  std::string model = testdata("fixed_charge.modra");
  std::string alias = model.substr(0, model.size() - 6) + ".mdat=" + testdata("fixed_charge.mdat");
  Finished f = run(args("fixed_charge.modra", {"-opt", "highs", "mip_rel_gap=0"}, {"-filealias", alias}));
  ASSERT_EQ(f.exitCode, 0) << f.err;
  Solution s = readSolution(msol());
  EXPECT_EQ(s.general["solverName"], "CBC");
  EXPECT_DOUBLE_EQ(s.value, 135);
  EXPECT_EQ(s.general["variablesDisplayOptions"], "x nonZeros, y nonZeros");
  EXPECT_TRUE(s.constraints.empty());
  for (const auto& [name, e] : s.variables) {
    EXPECT_NE(e.activity, 0) << name;
    if (name[0] == 'y') {
      EXPECT_EQ(e.type, "B");
    }
    EXPECT_EQ(e.marginal, "-");
  }
  EXPECT_EQ(s.variables.count("x[1,north]"), 1u);
}

TEST_F(ModraProgramTest, RelaxWhenSolvesTheLinearRelaxation) {
  std::string data = "%isRelaxed < 1 >\n" + slurp(testdata("fixed_charge.mdat"));
  Finished f = run(args("fixed_charge.modra", {}, {"-data-stdin", "{}.mdat"}), data);
  ASSERT_EQ(f.exitCode, 0) << f.err;
  Solution s = readSolution(msol());
  EXPECT_EQ(s.general["solverName"], "CLP");
  EXPECT_LT(s.value, 135);
  EXPECT_EQ(s.variables["y[1]"].type, "C");
  EXPECT_NE(s.variables["y[1]"].marginal, "-");
}

TEST_F(ModraProgramTest, IntegerWhenMakesTheNamedVariablesIntegerForTheirData) {
  struct Case {
    const char* data;
    double value;
    const char* xType;
    const char* nType;
    const char* status;
  };
  // Continuous: item 1 whole, item 2 for 0.9; whole: item 1 and one n.
  for (const Case& c : {Case{"%whole < 1 >\n", 8, "B", "I", "normal"}, Case{"%whole < 0 >\n", 8.6, "C", "C", "normal"},
                        Case{"", 8.6, "C", "C", "warning"}}) {
    Finished f =
        run(args("integer_when.modra", {"-opt", "highs", "mip_rel_gap=0"}, {"-data-stdin", "{}.mdat"}), c.data);
    ASSERT_EQ(f.exitCode, 0) << f.err;
    EXPECT_EQ(readMessages(mmsg()).status, c.status) << c.data;
    Solution s = readSolution(msol());
    EXPECT_NEAR(s.value, c.value, 1e-9) << c.data;
    EXPECT_EQ(s.variables["x[1]"].type, c.xType) << c.data;
    EXPECT_EQ(s.variables["n"].type, c.nType) << c.data;
  }
}

TEST_F(ModraProgramTest, SenseParameterChoosesTheSense) {
  for (auto [goal, sense, value] : {std::tuple{"0", "minimize", 3.0}, std::tuple{"1", "maximize", 11.0}}) {
    Finished f = run(args("sense.modra", {}, {"-data-stdin", "{}.mdat"}), std::string("%goal < ") + goal + " >\n");
    ASSERT_EQ(f.exitCode, 0) << f.err;
    Solution s = readSolution(msol());
    EXPECT_EQ(s.general["objectiveSense"], sense);
    EXPECT_DOUBLE_EQ(s.value, value);
  }
}

TEST_F(ModraProgramTest, InfeasibleModelGivesNoSolutionAndTheReason) {
  Finished f = run(args("infeasible.modra", {}, {}));
  ASSERT_EQ(f.exitCode, 0) << f.err;
  EXPECT_EQ(readMessages(mmsg()).status, "normal");
  Solution s = readSolution(msol());
  EXPECT_EQ(s.general["nrOfSolutions"], "0");
  EXPECT_EQ(s.general["solverMsg"], "Problem is infeasible");
  EXPECT_TRUE(s.status.empty());
}

TEST_F(ModraProgramTest, ModelAndDataErrorsAreMessagesWithTheirLocation) {
  struct Case {
    std::string model, data, location;
  };
  const std::vector<Case> cases = {
      {"syntax_error.modra", "", "syntax_error.modra:5"},
      // a text holding a double quote could inject data syntax: refused
      {"transport.modra", "%I set < \n\"a\"b\" \n>\n", "transport.mdat:2"},
      {"transport.modra", "%I set < \n1 \n>\n%J set < 1..1 >\n%a[I]  <\nnan\n>\n", "transport.mdat:6"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> data;
    if (!c.data.empty()) data = {"-data-stdin", "{}.mdat"};
    fs::remove(msol());
    Finished f = run(args(c.model, {}, data), c.data);
    ASSERT_EQ(f.exitCode, 0) << f.err;
    Messages m = readMessages(mmsg());
    EXPECT_EQ(m.status, "error") << c.location;
    ASSERT_EQ(m.list.size(), 1u) << c.location;
    EXPECT_EQ(m.list[0].type, "error");
    EXPECT_EQ(m.list[0].location, c.location) << m.list[0].description;
    EXPECT_FALSE(fs::exists(msol()));
  }
}

// "{}" in the data's name stands for the model's name, also when that name holds "{}" itself.
TEST_F(ModraProgramTest, TheDataNameTakesTheModelsNameOnce) {
  const fs::path model = dir_ / "t{}.modra";
  fs::copy_file(testdata("transport.modra"), model);
  std::vector<std::string> a = args("transport.modra", {}, {"-data-stdin", "{}-{}.mdat"});
  a[0] = model.string();
  Program p(dir_, a, "%I set < \n\"a\"b\" \n>\n");
  const std::optional<Finished> f = p.waitFor(60s);
  ASSERT_TRUE(f) << "the program did not end";
  ASSERT_EQ(f->exitCode, 0) << f->err;
  Messages m = readMessages(mmsg());
  ASSERT_EQ(m.list.size(), 1u);
  EXPECT_EQ(m.list[0].location, "t{}-t{}.mdat:2");
}

// A data file that is missing or no file is reported as such, not read as empty
// data (after which the model would miss its values).
TEST_F(ModraProgramTest, ADataFileThatCannotBeReadIsADataError) {
  fs::create_directory(dir_ / "folder.mdat");
  for (const fs::path& file : {dir_ / "missing.mdat", dir_ / "folder.mdat"}) {
    const std::string model = testdata("transport.modra");
    Finished f =
        run(args("transport.modra", {}, {"-filealias", model.substr(0, model.size() - 6) + ".mdat=" + file.string()}));
    ASSERT_EQ(f.exitCode, 0) << f.err;
    Messages m = readMessages(mmsg());
    EXPECT_EQ(m.status, "error") << file;
    ASSERT_EQ(m.list.size(), 1u) << file;
    EXPECT_EQ(m.list[0].location, "transport.mdat") << file;
    EXPECT_EQ(m.list[0].description, "the data file " + file.string() + " cannot be read");
    EXPECT_FALSE(fs::exists(msol())) << file;
  }
}

// Ranges are counted without overflow, and all ranges of the data together stay within a bound
// that real models never reach; the refusal is a message of the data.
TEST_F(ModraProgramTest, RangesBeyondTheirBoundAreDataErrors) {
  const struct {
    std::string data;
    std::string description;
  } cases[] = {
      {"%I set < 1..2 >\n%J set < -9223372036854775808..0 >\n", "range '-9223372036854775808..0'"},
      {"%I set < 1..2 >\n%J set < 0(2)9223372036854775807 >\n", "range '0(2)9223372036854775807'"},
      {"%I set < 1..600000 >\n%J set < 1..600000 >\n", "range '1..600000'"},
  };
  for (const auto& c : cases) {
    Finished f = run(args("transport.modra", {}, {"-data-stdin", "{}.mdat"}), c.data);
    ASSERT_EQ(f.exitCode, 0) << f.err;
    Messages m = readMessages(mmsg());
    EXPECT_EQ(m.status, "error") << c.data;
    ASSERT_EQ(m.list.size(), 1u) << c.data;
    EXPECT_EQ(m.list[0].location, "transport.mdat:2") << c.data;
    EXPECT_EQ(m.list[0].description,
              c.description + " has too many elements: the ranges of the data may have 1000000 elements in all");
  }
}

// A dense array repeats its index texts with every value: long ones cannot make a small data text
// expand without end.
TEST_F(ModraProgramTest, ADenseArrayOfLongIndexTextsIsADataError) {
  const std::string data = "%I set < \n\"" + std::string(100000, 'x') + "\" \n>\n%J set < 1..1000 >\n%a[J,I]  <\n" +
                           [] {
                             std::string values;
                             for (int k = 0; k < 1000; ++k) values += "1\n";
                             return values;
                           }() +
                           ">\n";
  Finished f = run(args("transport.modra", {}, {"-data-stdin", "{}.mdat"}), data);
  ASSERT_EQ(f.exitCode, 0) << f.err;
  Messages m = readMessages(mmsg());
  EXPECT_EQ(m.status, "error");
  ASSERT_EQ(m.list.size(), 1u);
  EXPECT_EQ(m.list[0].description,
            "the array a expands to more than 67108864 bytes of model data with the index texts of its values");
  EXPECT_FALSE(fs::exists(msol()));
}

TEST_F(ModraProgramTest, UnknownOptionsAreWarnings) {
  Finished f = run(args("infeasible.modra", {"-opt", "highs", "presolve=off", "-colour", "red"}, {}));
  ASSERT_EQ(f.exitCode, 0) << f.err;
  Messages m = readMessages(mmsg());
  EXPECT_EQ(m.status, "warning");
  EXPECT_EQ(m.list.size(), 2u);
}

// The precompile step writes its three files and solves nothing; the server's
// run of those files, with the data under the model's data name, solves.
TEST_F(ModraProgramTest, PrecompileStepAndTheServersRunOfItsFiles) {
  const fs::path a = dir_ / "a";
  Finished pre = run({testdata("transport.modra"), "-o-opt", a.string() + ".optmodra", "-o-pre",
                      a.string() + ".premodra", "-o-extern", a.string() + ".extdata", "-modules", "precomp",
                      "-no-warn-unused", "-solver", "cbc", "-mmsg", mmsg().string()});
  ASSERT_EQ(pre.exitCode, 0) << pre.err;
  EXPECT_EQ(readMessages(mmsg()).status, "normal");
  EXPECT_FALSE(fs::exists(msol()));
  std::ifstream opt(a.string() + ".optmodra");
  std::vector<std::string> lines;
  for (std::string line; std::getline(opt, line);) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"# options of the precompile step of transport.modra",
                                             "I;model file;;;;;;;;1;\"" + testdata("transport.modra") + "\"",
                                             "SOLVER;solver;;;;;;;;1;\"cbc\"", "MMSG;messages file;;;;;;;;0",
                                             "DATA;data file;;;;;;;;1;\":\""}));

  // On the server: the files under the model's alias, the data as its .mdat.
  const fs::path job = dir_ / "job";
  fs::create_directory(job);
  fs::copy_file(a.string() + ".premodra", job / "transport.premodra");
  fs::copy_file(a.string() + ".optmodra", job / "transport.optmodra");
  fs::copy_file(a.string() + ".extdata", job / "transport.extdata");
  fs::copy_file(testdata("transport.mdat"), job / "transport.mdat");
  Finished server =
      run({"-i-opt", (job / "transport.optmodra").string(), "-i-pre", (job / "transport.premodra").string(),
           "-i-extern", (job / "transport.extdata").string(), "-filealias",
           "/elsewhere/transport.mdat=" + (job / "transport.mdat").string(), "-basename", "transport", "-mark-used",
           "solutionAscii", "solutionCsv", "-solution", msol().string(), "-mmsg", mmsg().string()});
  ASSERT_EQ(server.exitCode, 0) << server.err;
  EXPECT_EQ(readMessages(mmsg()).status, "normal");
  Solution s = readSolution(msol());
  EXPECT_DOUBLE_EQ(s.value, 125);
  EXPECT_EQ(s.general["instanceName"], "transport.modra");
}

TEST_F(ModraProgramTest, CommandLineFaultsGoToStandardErrorWithExitCode) {
  Finished f = run({testdata("transport.modra"), "-mmsg", mmsg().string()});
  EXPECT_EQ(f.exitCode, 2);
  EXPECT_NE(f.err.find("-solution"), std::string::npos);
  EXPECT_FALSE(fs::exists(mmsg()));
}

TEST_F(ModraProgramTest, TimeLimitOnAHardMipReturnsTheIncumbent) {
  fs::path log = dir_ / "solver log" / "cbc.log";
  fs::create_directory(log.parent_path());
  // the log path holds a blank: the client splits it into two words
  std::string logWord = log.string();
  std::string head = logWord.substr(0, logWord.find(' ')), tail = logWord.substr(logWord.find(' ') + 1);
  auto start = std::chrono::steady_clock::now();
  Finished f =
      run(args("hard_mip.modra", {"-opt", "highs", "time_limit=2", "-opt", "highs", "log_file=" + head, tail}, {}));
  auto took = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(f.exitCode, 0) << f.err;
  Solution s = readSolution(msol());
  EXPECT_EQ(s.general["nrOfSolutions"], "1");
  EXPECT_EQ(s.status, "feasible");
  EXPECT_NE(s.general["solverMsg"].find("Time limit"), std::string::npos);
  EXPECT_GT(s.value, 0);
  for (const auto& [name, e] : s.variables) EXPECT_EQ(e.type, "B") << name;
  // 2 s, the grace of 3 s and a wide margin for a loaded machine
  EXPECT_LT(took, 60s);
  EXPECT_NE(slurp(log).find("CBC"), std::string::npos);
}

// The limit covers the whole run: a translation of a second or more leaves the
// solver only the rest of it, so the run ends by the limit and its grace.
TEST_F(ModraProgramTest, TheSolverGetsWhatTheTranslationLeftOfTheTimeLimit) {
  const fs::path log = dir_ / "cbc.log";
  const auto start = std::chrono::steady_clock::now();
  Finished f = run(
      args("slow_hard_mip.modra", {"-opt", "highs", "time_limit=6", "-opt", "highs", "log_file=" + log.string()}, {}));
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(f.exitCode, 0) << f.err;
  Solution s = readSolution(msol());
  EXPECT_NE(s.general["solverMsg"].find("Time limit"), std::string::npos) << s.general["solverMsg"];
  if (s.general["solverMsg"] == "Time limit reached without a solution") {
    // On a slow build of a loaded machine the translation can take the whole
    // limit: then the solver must not have been started at all.
    EXPECT_GE(took, 6s);
    EXPECT_EQ(slurp(log).find(" -sec "), std::string::npos);
    return;
  }
  const std::string text = slurp(log);
  const auto at = text.find(" -sec ");
  ASSERT_NE(at, std::string::npos) << text.substr(0, 500);
  const double seconds = std::stod(text.substr(at + 6));
  EXPECT_GT(seconds, 0);
  EXPECT_LT(seconds, 5.5);  // the translation alone takes well over half a second
}

TEST_F(ModraProgramTest, TimeLimitZeroIsTheSmallestLimitNotASignal) {
  Finished f = run(args("hard_mip.modra", {"-opt", "highs", "time_limit=0"}, {}));
  ASSERT_EQ(f.exitCode, 0) << f.err;
  Solution s = readSolution(msol());
  EXPECT_NE(s.general["solverMsg"].find("Time limit"), std::string::npos) << s.general["solverMsg"];
  EXPECT_EQ(f.err.find("signal"), std::string::npos) << f.err;
}

// A limit that no run reaches, as large as a number of seconds can be written,
// leaves the solver without a limit; the clocks of the run cannot count to it.
TEST_F(ModraProgramTest, ATimeLimitTooLongToCountIsNoLimit) {
  for (const char* seconds : {"1e10", "1e300"}) {
    const fs::path log = dir_ / "cbc.log";
    Finished f =
        run(args("transport.modra",
                 {"-opt", "highs", std::string("time_limit=") + seconds, "-opt", "highs", "log_file=" + log.string()},
                 {"-data-stdin", "{}.mdat"}),
            slurp(testdata("transport.mdat")));
    ASSERT_EQ(f.exitCode, 0) << seconds << ": " << f.err;
    Solution s = readSolution(msol());
    EXPECT_EQ(s.general["solverMsg"], "Optimal solution found") << seconds;
    EXPECT_DOUBLE_EQ(s.value, 125) << seconds;
    EXPECT_EQ(slurp(log).find(" -sec "), std::string::npos) << seconds;
  }
}

// A large mixed-integer problem is first solved as a linear program: a whole
// optimum of it is the answer without a search; otherwise the search finds the
// optimum the linear program misses.
TEST_F(ModraProgramTest, LargeMipWithAWholeLinearOptimumNeedsNoSearch) {
  struct Case {
    const char* data;
    double value;
    std::size_t searches;
  };
  for (const Case& c : {Case{"", 150, 0}, Case{"%diagonal < 149.5 >\n", 152, 1}}) {
    const fs::path log = dir_ / "cbc.log";
    Finished f = run(
        args("large_assignment.modra", {"-opt", "highs", "mip_rel_gap=0", "-opt", "highs", "log_file=" + log.string()},
             {"-data-stdin", "{}.mdat"}),
        c.data);
    ASSERT_EQ(f.exitCode, 0) << f.err;
    Solution s = readSolution(msol());
    EXPECT_EQ(s.status, "optimal") << c.data;
    EXPECT_EQ(s.general["solverMsg"], "Optimal solution found") << c.data;
    EXPECT_DOUBLE_EQ(s.value, c.value) << c.data;
    std::size_t ones = 0;
    for (const auto& [name, e] : s.variables) {
      EXPECT_EQ(e.type, "B") << name;
      if (e.activity == 1) ++ones;
    }
    EXPECT_EQ(ones, 150u) << c.data;  // whole values, one pair per row
    // cbc echoes its command line once per run; a search is asked for by "-solve"
    std::istringstream text(slurp(log));
    std::size_t runs = 0, searches = 0;
    for (std::string line; std::getline(text, line);) {
      if (line.rfind("command line - ", 0) != 0) continue;
      ++runs;
      if (line.find(" -solve ") != std::string::npos) ++searches;
    }
    EXPECT_EQ(runs, c.searches + 1) << c.data;
    EXPECT_EQ(searches, c.searches) << c.data;
  }
}

// cbc's 0-1/2 cut generator ends the whole solver, with exit code 0 and no
// result files, when it finds no memory for its graph. The program then
// searches once more without those cuts, if the limit leaves time, and says so;
// a search that ends so again, or a limit used up, is an error as before. The
// solver here is a stand-in whose searches end so (by FAKE_ZERO_HALF), and
// whose other runs are cbc's own.
TEST_F(ModraProgramTest, ASearchThatGivesUpItsZeroHalfCutsGoesOnceMoreWithoutThem) {
  const struct {
    const char* mode;
    std::vector<std::string> limit;
    bool solved;
    std::size_t runs, withoutZeroHalf;  // the solver's command lines in its log
  } rows[] = {
      {"once", {}, true, 3, 2},  // the search again, then the second search of a small problem
      {"once", {"-opt", "highs", "time_limit=60"}, true, 3, 2},
      {"always", {}, false, 2, 1},
      {"late", {"-opt", "highs", "time_limit=1"}, false, 1, 0},  // the limit is used up
  };
  const std::string data = "%isRelaxed < 0 >\n" + slurp(testdata("fixed_charge.mdat"));
  const char* before = std::getenv("FAKE_ZERO_HALF");
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  for (const auto& row : rows) {
    const std::string name = std::string(row.mode) + (row.limit.empty() ? "" : " " + row.limit.back());
    fs::remove(msol());
    const fs::path log = dir_ / "cbc.log";
    std::vector<std::string> options = row.limit;
    options.insert(options.end(), {"-opt", "highs", "mip_rel_gap=0", "-opt", "highs", "log_file=" + log.string()});
    ::setenv("FAKE_ZERO_HALF", row.mode, 1);
    Finished f = Program(dir_, args("fixed_charge.modra", options, {"-data-stdin", "{}.mdat"}), data, {},
                         MODRA_ZERO_HALF_PROGRAM)
                     .wait();
    ASSERT_EQ(f.exitCode, 0) << name << ": " << f.err;
    const std::string text = slurp(log);
    std::istringstream lines(text);
    std::size_t runs = 0, withoutZeroHalf = 0, notes = 0;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("MODRA: the solver ended without a solution file: its 0-1/2 cuts found no memory", 0) == 0) {
        ++notes;
        EXPECT_NE(f.out.find(line), std::string::npos) << name << ": " << line;  // also among the progress lines
        EXPECT_EQ(line.find("remaining") != std::string::npos, !row.limit.empty()) << name << ": " << line;
      }
      if (line.rfind("command line - ", 0) != 0) continue;
      ++runs;
      if (line.find(" -zeroHalfCuts off ") != std::string::npos) ++withoutZeroHalf;
    }
    EXPECT_EQ(runs, row.runs) << name << "\n" << text;
    EXPECT_EQ(withoutZeroHalf, row.withoutZeroHalf) << name << "\n" << text;
    EXPECT_EQ(notes, row.withoutZeroHalf > 0 ? 1u : 0u) << name << "\n" << text;
    const Messages m = readMessages(mmsg());
    if (row.solved) {
      EXPECT_EQ(m.status, "normal") << name;
      Solution s = readSolution(msol());
      EXPECT_EQ(s.general["solverMsg"], "Optimal solution found") << name;
      EXPECT_DOUBLE_EQ(s.value, 135) << name;
    } else {
      EXPECT_EQ(m.status, "error") << name;
      ASSERT_EQ(m.list.size(), 1u) << name;
      EXPECT_EQ(m.list[0].description, "the solver ended without a solution file") << name;
      EXPECT_FALSE(fs::exists(msol())) << name;
    }
  }
  if (saved)
    ::setenv("FAKE_ZERO_HALF", saved->c_str(), 1);
  else
    ::unsetenv("FAKE_ZERO_HALF");
}

// The cut generators of #@cuts-off are off in every search the solver makes:
// the first, the second one of a small problem, and the one again without the
// 0-1/2 cuts after a search that gave them up (the stand-in solver); for data
// that does not meet the condition the solver keeps them.
TEST_F(ModraProgramTest, CutsOffReachesEverySearchForItsData) {
  const struct {
    const char* data;
    const char* zeroHalf;  // the stand-in's mode, none: cbc itself
    std::size_t searches, withoutCuts, withoutZeroHalf;
    const char* status;
  } rows[] = {
      {"%fewCuts < 1 >\n", nullptr, 2, 2, 0, "normal"},
      {"%fewCuts < 0 >\n", nullptr, 2, 0, 0, "normal"},
      {"", nullptr, 2, 0, 0, "warning"},  // fewCuts has no value: the cuts stay, with a warning
      {"%fewCuts < 1 >\n", "once", 3, 3, 2, "normal"},
  };
  const char* before = std::getenv("FAKE_ZERO_HALF");
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  for (const auto& row : rows) {
    const std::string name = std::string(row.data) + (row.zeroHalf ? row.zeroHalf : "cbc");
    fs::remove(msol());
    const fs::path log = dir_ / "cbc.log";
    if (row.zeroHalf) ::setenv("FAKE_ZERO_HALF", row.zeroHalf, 1);
    Finished f =
        Program(dir_,
                args("cuts_off.modra", {"-opt", "highs", "mip_rel_gap=0", "-opt", "highs", "log_file=" + log.string()},
                     {"-data-stdin", "{}.mdat"}),
                row.data + slurp(testdata("fixed_charge.mdat")), {},
                row.zeroHalf ? MODRA_ZERO_HALF_PROGRAM : MODRA_PROGRAM)
            .wait();
    ASSERT_EQ(f.exitCode, 0) << name << ": " << f.err;
    const std::string text = slurp(log);
    std::istringstream lines(text);
    std::size_t searches = 0, withoutCuts = 0, withoutZeroHalf = 0;
    for (std::string line; std::getline(lines, line);) {
      EXPECT_EQ(line.find("No match"), std::string::npos) << name << ": " << line;  // cbc knows every option
      if (line.rfind("command line - ", 0) != 0 || line.find(" -solve ") == std::string::npos) continue;
      ++searches;
      if (line.find(" -gomoryCuts off -twoMirCuts off ") != std::string::npos) ++withoutCuts;
      if (line.find(" -zeroHalfCuts off ") != std::string::npos) ++withoutZeroHalf;
    }
    EXPECT_EQ(searches, row.searches) << name << "\n" << text;
    EXPECT_EQ(withoutCuts, row.withoutCuts) << name << "\n" << text;
    EXPECT_EQ(withoutZeroHalf, row.withoutZeroHalf) << name << "\n" << text;
    EXPECT_EQ(readMessages(mmsg()).status, row.status) << name;
    Solution s = readSolution(msol());
    EXPECT_EQ(s.general["solverMsg"], "Optimal solution found") << name;
    EXPECT_DOUBLE_EQ(s.value, 135) << name;
  }
  if (saved)
    ::setenv("FAKE_ZERO_HALF", saved->c_str(), 1);
  else
    ::unsetenv("FAKE_ZERO_HALF");
}

// GLPK's translation cannot be stopped from inside: past the time limit and the solver's grace the
// program ends with the reason in the messages file and leaves no run folder.
TEST_F(ModraProgramTest, TranslationPastTheTimeLimitIsStoppedWithAMessage) {
  const fs::path tmp = dir_ / "tmp";
  fs::create_directory(tmp);
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before ? before : "";
  ::setenv("TMPDIR", tmp.c_str(), 1);
  const auto start = std::chrono::steady_clock::now();
  Finished f = run(args("slow_translation.modra", {"-opt", "highs", "time_limit=1"}, {}));
  const auto took = std::chrono::steady_clock::now() - start;
  if (before)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  ASSERT_EQ(f.exitCode, 0) << f.err;
  Messages m = readMessages(mmsg());
  EXPECT_EQ(m.status, "error");
  ASSERT_EQ(m.list.size(), 1u);
  EXPECT_EQ(m.list[0].location, "slow_translation.modra");
  EXPECT_EQ(m.list[0].description, "the translation of the model ran past the time limit of 1 s and was stopped");
  EXPECT_FALSE(fs::exists(msol()));
  EXPECT_TRUE(fs::is_empty(tmp));
  EXPECT_LT(took, 60s);  // 1 s and the grace of 3 s; the whole translation takes minutes
}

// GLPK aborts on a fault of its own, here no memory for the arrays of a problem of a million
// columns; the program instead fails with GLPK's reason and leaves no run folder.
TEST_F(ModraProgramTest, AFaultOfTheTranslatorFailsTheRunWithItsReason) {
  const fs::path tmp = dir_ / "tmp";
  fs::create_directory(tmp);
  std::vector<std::string> launcher;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  const auto setEnv = [&saved](const std::string& name, const std::string& value) {
    const char* before = std::getenv(name.c_str());
    saved.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
  };
  setEnv("TMPDIR", tmp.string());
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The sanitizers reserve far more address space than any limit would allow; their allocator
  // refuses the large arrays instead.
  for (const char* name : {"ASAN_OPTIONS", "TSAN_OPTIONS"}) {
    const char* before = std::getenv(name);
    setEnv(name, std::string(before ? before : "") + (before && *before ? ":" : "") +
                     "allocator_may_return_null=1:max_allocation_size_mb=4");
  }
#else
  launcher = {"/usr/bin/prlimit", "--as=" + std::to_string(100 << 20)};
#endif
  Finished f = Program(dir_, args("wide.modra", {}, {}), "", launcher).wait();
  for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
    if (it->second) {
      ::setenv(it->first.c_str(), it->second->c_str(), 1);
    } else {
      ::unsetenv(it->first.c_str());
    }
  }
  EXPECT_EQ(f.exitCode, 1) << f.err;
  EXPECT_NE(f.err.find("modra: the translation of the model failed: glp_alloc: no memory available"), std::string::npos)
      << f.err;
  EXPECT_FALSE(fs::exists(msol()));
  EXPECT_TRUE(fs::is_empty(tmp));
}

// The command line of a running process, its arguments split at the NUL bytes.
std::vector<std::string> commandLineOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::vector<std::string> words;
  for (std::string word; std::getline(in, word, '\0');) words.push_back(word);
  return words;
}

TEST_F(ModraProgramTest, TerminationWhileSolvingLeavesNoProcessAndNoRunFolder) {
  const struct {
    const char* model;
    // A word of the solver's command line once it runs where the test stops it.
    const char* solverWord;
  } rows[] = {
      {"hard_mip.modra", "-solve"},
      // Stopped in its search, after the linear first step left its basis in the run folder.
      {"large_hard_mip.modra", "-basisI"},
  };
  for (const auto& row : rows) {
    Program p(dir_, args(row.model, {}, {}));
    // Wait until the solver runs on the problem file: its command line names the
    // run folder (the program's own output may not have shown it yet).
    std::vector<pid_t> children;
    fs::path runFolder;
    for (auto deadline = std::chrono::steady_clock::now() + 120s;
         runFolder.empty() && std::chrono::steady_clock::now() < deadline;) {
      std::this_thread::sleep_for(50ms);
      children = base::descendantsOf(p.pid());
      for (pid_t c : children) {
        const std::vector<std::string> words = commandLineOf(c);
        if (std::find(words.begin(), words.end(), row.solverWord) == words.end()) continue;
        for (const std::string& word : words)
          if (fs::path(word).filename() == "problem.mps") runFolder = fs::path(word).parent_path();
      }
    }
    ASSERT_FALSE(runFolder.empty()) << row.model << ": the solver did not start";
    EXPECT_NE(runFolder.filename().string().find("modra_run_"), std::string::npos) << runFolder;
    std::this_thread::sleep_for(200ms);
    ::kill(p.pid(), SIGTERM);
    Finished f = p.wait();
    EXPECT_EQ(f.exitCode, 128 + SIGTERM) << row.model;
    for (auto deadline = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < deadline;) {
      bool alive = false;
      for (pid_t c : children) alive = alive || base::processExists(c);
      if (!alive) break;
      std::this_thread::sleep_for(20ms);
    }
    for (pid_t c : children) EXPECT_FALSE(base::processExists(c)) << row.model << ": " << c;
    EXPECT_FALSE(fs::exists(runFolder)) << row.model << ": " << runFolder;
  }
}

}  // namespace
