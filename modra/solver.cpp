#include "modra/solver.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "base/json.h"
#include "base/paths.h"
#include "modra/cbcRunner.h"
#include "modra/dataText.h"
#include "modra/mpsWriter.h"
#include "modra/scaling.h"

namespace modra {

namespace {

constexpr const char* kModule = "solver";

// A problem without columns: nothing to solve, only the rows' bounds to check.
SolveResult solveEmpty(const Problem& problem, bool lp) {
  SolveResult r;
  r.solverName = lp ? "CLP" : "CBC";
  r.hasDuals = lp;
  r.rowDual.assign(problem.rows.size(), 0.0);
  bool feasible = true;
  for (const Row& row : problem.rows)
    if (row.lower > 0 || row.upper < 0) feasible = false;
  r.status = feasible ? SolverStatus::Optimal : SolverStatus::Infeasible;
  r.hasSolution = feasible;
  r.solverMsg = feasible ? "Optimal solution found" : "Problem is infeasible";
  return r;
}

std::string seconds(double s) { return base::formatReal(s); }

// The objective coefficients that cbc takes are below this: its simplex aborts
// on a larger one (an assertion), unless its presolve removes the column first.
constexpr double kLargestCost = 1e25;

// The first objective coefficient that cbc cannot take, in words.
std::optional<std::string> costBeyondSolver(const Problem& problem) {
  for (const Column& column : problem.columns)
    if (!(std::fabs(column.cost) < kLargestCost))
      return "the objective coefficient of " + column.name + " is " + base::formatReal(column.cost) +
             ": the solver takes none of " + base::formatReal(kLargestCost) + " or more";
  return std::nullopt;
}

// cbc's simplex works with absolute tolerances: from an objective coefficient
// of about 1e15 on it called feasible linear programs infeasible and stopped at
// points that were not optimal. A problem with larger coefficients goes to it
// with its objective multiplied by a power of two that brings the largest to at
// most this; the product is exact, so the values are those of the problem as
// given, and its duals are multiplied back.
constexpr double kLargestSolverCost = 0x1p43;  // about 8.8e12
// The scaled objective must keep its smallest nonzero coefficient at this or
// more, well above the solver's dual tolerance (1e-7), where it would count as
// 0: the objective is then scaled only when its coefficients lie within the
// precision of a double (2^53) of each other.
constexpr double kSmallestSolverCost = 0x1p-10;

// How the objective goes to the solver.
struct ObjectiveScale {
  int exponent = 0;  // the coefficients are multiplied by 2^exponent
  // Coefficients beyond kLargestSolverCost that no power of two brings within
  // the solver's range together with the smallest: the objective goes as it
  // is, and its answers are questioned.
  bool tooWide = false;
  std::size_t largest = 0, smallest = 0;  // the columns of the largest and smallest nonzero |cost|
};

// Without rescaled rows and columns only an objective beyond the solver's
// range is scaled (down). With them (lift) its largest coefficient is brought
// to between 1 and 2, or higher where the smallest would then lie below
// kSmallestSolverCost: the solver's own scaling called a balanced p-centre
// problem infeasible with an objective coefficient of 2^42.
ObjectiveScale objectiveScale(const Problem& problem, bool lift = false) {
  ObjectiveScale scale;
  double largest = 0, smallest = kInfinity;
  for (std::size_t j = 0; j < problem.columns.size(); ++j) {
    const double cost = std::fabs(problem.columns[j].cost);
    if (cost == 0 || !std::isfinite(cost)) continue;
    if (cost > largest) largest = cost, scale.largest = j;
    if (cost < smallest) smallest = cost, scale.smallest = j;
  }
  if (largest == 0) return scale;
  // x = f 2^e with f in [0.5, 1): largest 2^(43 - e) = f 2^43 lies below the
  // bound, largest 2^(1 - e) in [1, 2), smallest 2^(-9 - e) at 2^-10 or more.
  int largestExponent = 0, smallestExponent = 0;
  std::frexp(largest, &largestExponent);
  std::frexp(smallest, &smallestExponent);
  const int highest = std::ilogb(kLargestSolverCost) - largestExponent;
  const int lowest = std::ilogb(kSmallestSolverCost) + 1 - smallestExponent;
  if (lift) {
    const int exponent = std::max(1 - largestExponent, lowest);
    if (exponent > highest)
      scale.tooWide = true;
    else
      scale.exponent = exponent;
    return scale;
  }
  if (!(largest > kLargestSolverCost)) return scale;
  if (std::ldexp(smallest, highest) < kSmallestSolverCost)
    scale.tooWide = true;
  else
    scale.exponent = highest;
  return scale;
}

// From this many columns on, a mixed-integer problem is first solved as a
// linear program: the root of cbc's search, solved without that presolve, took
// minutes on location models of 250,000 columns where this takes seconds;
// smaller problems keep cbc's own start (p-centre models of 10,000 columns were
// 1-2 s slower with it).
constexpr std::size_t kLpFirstColumns = 20000;

// How far an incumbent may lie from whole numbers and from its bounds (relative
// to bounds beyond 1).
constexpr double kIntegerTolerance = 1e-5;
constexpr double kFeasibilityTolerance = 1e-6;

// cbc's warning when its preprocessing has left no integer column.
constexpr std::string_view kNothingLeftToBranchOn = "Cbc3007W";
// cbc's note that the solution of its preprocessed model does not fit the
// original one ("possible tolerance issue - try without preprocessing"); it
// then reports that solution as optimal all the same.
constexpr std::string_view kPostprocessedInfeasible = "Cgl0013I";
// Without preprocessing cbc 2.10 can find such a problem infeasible and then
// crash on its way out. This line of its output comes before the crash; the
// run without preprocessing goes through stdbuf so that it is not lost in
// cbc's output buffer.
constexpr std::string_view kFoundInfeasible = "Problem is infeasible";
constexpr const char* kLineBuffered = "/usr/bin/stdbuf";
// cbc 2.10's 0-1/2 cut generator ends the whole program, with exit code 0 and
// without its result files, when it cannot allocate its separation graph, whose
// tables grow with the square of the columns (refused on a 50,000-edge
// undirected postman network of 99,224 integer columns, after 10 s of its
// search). This is the last line it prints. The search then goes once more
// without those cuts, in what is left of the limit.
constexpr std::string_view kZeroHalfGaveUp = "Cannot proceed with 0-1/2 cut separation";

// The time since `begin`, in whole milliseconds.
std::chrono::milliseconds since(std::chrono::steady_clock::time_point begin) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
}

// A limit as the solver's option takes it, in seconds.
double inSeconds(std::chrono::milliseconds limit) { return static_cast<double>(limit.count()) / 1000.0; }

SolveResult stoppedWithoutSolution() {
  SolveResult r;
  r.solverName = "CBC";
  r.status = SolverStatus::StoppedNoSolution;
  r.solverMsg = "Time limit reached without a solution";
  return r;
}

// Mixed-integer problems of up to this many columns get a second search
// without preprocessing and probing after one with them that ended: on small
// integer programs cbc's preprocessing and its probing cut off the optimum and
// gave a worse point as optimal, without a word of warning (cbc on 13 of 7,000
// random ones of 3 to 10 columns, general integers or binaries, none of 5,200
// without both; this program on 2 of 3,000 with general integers). Larger
// problems were not seen to suffer from it, and their second search would
// cost time: up to three times as long on p-centre models of 50 destinations.
constexpr std::size_t kSecondSearchColumns = 1000;
// The second search takes at most the time of the first, and no less than
// this (within the time limit).
constexpr std::chrono::milliseconds kLeastSecondSearch{250};

// The first line of the solver's status file (empty when there is none).
std::string statusLineOf(const std::filesystem::path& status) {
  try {
    const std::string text = base::readFile(status);
    return text.substr(0, text.find('\n'));
  } catch (const std::runtime_error&) {
    return "";
  }
}

// The objective (less is better) of the point a search left, when it is an
// incumbent of the problem.
std::optional<double> incumbentValue(const Problem& problem, const std::filesystem::path& status,
                                     const std::filesystem::path& values) {
  const SolverStatus s = statusOfLine(statusLineOf(status));
  if (s != SolverStatus::Optimal && s != SolverStatus::Stopped) return std::nullopt;
  std::size_t mpsRows = 0;
  for (const Row& row : problem.rows) mpsRows += row.type != RowType::Free ? 1 : 0;
  try {
    const SavedSolution saved = readSavedSolution(base::readFile(values), mpsRows, problem.columns.size());
    if (!isMipIncumbent(problem, saved.columnValue)) return std::nullopt;
    double value = 0;
    for (std::size_t j = 0; j < problem.columns.size(); ++j) value += problem.columns[j].cost * saved.columnValue[j];
    return problem.maximize ? -value : value;
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

// Bounds, right-hand sides and matrix coefficients from this size on are too
// large for the solver: it takes bounds of 1e20 and more for none, and the
// absolute tolerances of its simplex break from about here on, where it then
// called problems with a solution infeasible or unbounded.
constexpr double kLargestSolverValue = 1e15;
constexpr const char* kLargestSolverValueText = "1e+15";

// Rows and columns go to the solver rescaled from this size of a bound,
// right-hand side or matrix coefficient on: with the bottleneck rows of a
// transportation problem at rates of 2e14 to 6e14 it gave a plan of a largest
// rate a third above the least as optimal.
constexpr double kLargestUnscaledValue = 0x1p43;  // about 8.8e12

// The first bound, right-hand side or matrix coefficient of `limit` or more in
// the problem the solver gets, in words with its number in the problem as
// given (the stand-ins of the data's infinities aside).
std::optional<std::string> valueBeyondSolver(const Problem& given, const Problem& problem,
                                             double limit = kLargestSolverValue) {
  const auto large = [limit](double v) { return std::fabs(v) >= limit && std::fabs(v) < kDataInfinity; };
  const auto said = [](const std::string& what, const std::string& name, double v) {
    return "the " + what + " of " + name + " is " + base::formatReal(v);
  };
  for (std::size_t i = 0; i < given.rows.size(); ++i) {
    const Row& row = given.rows[i];
    const Row& named = problem.rows[i];
    if (row.type == RowType::Free) continue;
    if (large(row.lower))
      return said(row.type == RowType::Double ? "lower end" : "right-hand side", named.name, named.lower);
    if (large(row.upper))
      return said(row.type == RowType::Double ? "upper end" : "right-hand side", named.name, named.upper);
  }
  for (std::size_t j = 0; j < given.columns.size(); ++j) {
    const Column& column = given.columns[j];
    const Column& named = problem.columns[j];
    if (large(column.lower)) return said("lower bound", named.name, named.lower);
    if (large(column.upper)) return said("upper bound", named.name, named.upper);
    for (std::size_t k = given.columnStart[j]; k < given.columnStart[j + 1]; ++k) {
      const Row& row = given.rows[static_cast<std::size_t>(given.rowIndex[k])];
      if (row.type != RowType::Free && large(given.value[k]))
        return "the coefficient of " + named.name + " in " + row.name + " is " + base::formatReal(problem.value[k]);
    }
  }
  return std::nullopt;
}

// Whether the values lie within the bounds of every column and row (small
// tolerances, relative to bounds beyond 1 and, with termsCount, to the size of
// the terms of a row), and, when asked, are whole where the column is integer.
bool fits(const Problem& problem, const std::vector<double>& values, bool whole, bool termsCount) {
  if (values.size() != problem.columns.size()) return false;
  const auto within = [](double v, double lower, double upper, double size) {
    return v >= lower - kFeasibilityTolerance * std::max({1.0, std::fabs(lower), size}) &&
           v <= upper + kFeasibilityTolerance * std::max({1.0, std::fabs(upper), size});
  };
  std::vector<double> activity(problem.rows.size(), 0.0), size(problem.rows.size(), 0.0);
  for (std::size_t j = 0; j < values.size(); ++j) {
    const Column& c = problem.columns[j];
    const double v = values[j];
    if (!std::isfinite(v) || !within(v, c.lower, c.upper, 0)) return false;
    if (whole && c.type != 'C' && std::fabs(v - std::nearbyint(v)) > kIntegerTolerance) return false;
    for (std::size_t k = problem.columnStart[j]; k < problem.columnStart[j + 1]; ++k) {
      const auto i = static_cast<std::size_t>(problem.rowIndex[k]);
      activity[i] += problem.value[k] * v;
      if (termsCount) size[i] += std::fabs(problem.value[k] * v);
    }
  }
  for (std::size_t i = 0; i < problem.rows.size(); ++i) {
    const Row& row = problem.rows[i];
    if (row.type != RowType::Free && !within(activity[i], row.lower, row.upper, size[i])) return false;
  }
  return true;
}

}  // namespace

bool isMipIncumbent(const Problem& problem, const std::vector<double>& values) {
  return fits(problem, values, true, false);
}

std::vector<std::string> cbcArguments(const std::string& program, const std::filesystem::path& mps,
                                      const std::filesystem::path& status, const std::filesystem::path& values,
                                      const SolverSettings& settings, bool preprocess, bool primal, bool lpFirst,
                                      const std::optional<std::filesystem::path>& startBasis) {
  std::vector<std::string> argv{program, mps.string()};
  if (!preprocess) {
    argv.push_back("-preprocess");
    argv.push_back("off");
  }
  if (settings.timeLimit) {
    argv.push_back("-sec");
    argv.push_back(seconds(*settings.timeLimit));
  }
  if (settings.mipRelGap) {
    argv.push_back("-ratioGap");
    argv.push_back(base::formatReal(*settings.mipRelGap));
  }
  for (const std::string& cuts : settings.cutsOff) {
    argv.push_back("-" + cuts + "Cuts");
    argv.emplace_back("off");
  }
  // Only the status line of the text solution is read (it lists the nonzero
  // columns); the values come in full precision from the binary file. (cbc's
  // "-printMask" would shorten the text but crashes cbc 2.10 on larger problems.)
  if (lpFirst && startBasis) {
    argv.emplace_back("-basisI");
    argv.push_back(startBasis->string());
  }
  if (lpFirst) argv.emplace_back("-dualS");
  for (const char* a : {primal ? "-primalS" : "-solve", "-solution"}) argv.emplace_back(a);
  argv.push_back(status.string());
  argv.push_back("-saveSolution");
  argv.push_back(values.string());
  return argv;
}

std::vector<std::string> cbcLinearStepArguments(const std::string& program, const std::filesystem::path& mps,
                                                const std::filesystem::path& status,
                                                const std::filesystem::path& values, const std::filesystem::path& basis,
                                                const SolverSettings& settings) {
  std::vector<std::string> argv{program, mps.string()};
  if (settings.timeLimit) {
    argv.push_back("-sec");
    argv.push_back(seconds(*settings.timeLimit));
  }
  for (std::string a : {std::string("-dualS"), std::string("-basisO"), basis.string(), std::string("-solution"),
                        status.string(), std::string("-saveSolution"), values.string()})
    argv.push_back(std::move(a));
  return argv;
}

namespace {

// The first step of a large mixed-integer problem: its linear program alone.
// A whole optimum of it is the optimum of the problem, and cbc's preprocessing
// and search are spared (seconds on location models of 250,000 columns whose
// linear optimum is whole); otherwise its basis is left in the run folder for
// the search to start from, and the time it took is taken off the limit. Gives
// the result when the step settles the problem.
std::optional<SolveResult> linearStep(const Problem& problem, const SolveSetup& setup, const std::filesystem::path& mps,
                                      SolverRun& run, SolverSettings& settings, std::vector<Message>& messages) {
  const auto statusFile = setup.folder / kStatusFile;
  const auto valuesFile = setup.folder / kValuesFile;
  SolverRun step = run;
  step.argv = cbcLinearStepArguments(setup.program, mps, statusFile, valuesFile, setup.folder / kBasisFile, settings);
  const auto begin = std::chrono::steady_clock::now();
  SolverOutcome outcome;
  try {
    outcome = runSolver(step);
  } catch (const std::runtime_error& e) {
    messages.push_back(errorMessage(kModule, "", e.what()));
    SolveResult r;
    r.solverName = "CBC";
    return r;
  }
  if (outcome.killed) {
    SolveResult r = stoppedWithoutSolution();
    r.solverMsg += " (the solver did not stop in time)";
    return r;
  }
  if (outcome.exitCode == 0 && outcome.signal == 0) {
    std::string statusLine;
    try {
      const std::string text = base::readFile(statusFile);
      statusLine = text.substr(0, text.find('\n'));
    } catch (const std::runtime_error&) {
    }
    const SolverStatus status = statusOfLine(statusLine);
    if (status == SolverStatus::Infeasible && !outcome.interrupted) {
      SolveResult r;
      r.solverName = "CBC";
      r.status = SolverStatus::Infeasible;
      r.solverMsg = "Problem is infeasible";
      return r;
    }
    if (status == SolverStatus::Optimal || status == SolverStatus::Stopped) {
      std::size_t mpsRows = 0;
      for (const Row& row : problem.rows) mpsRows += row.type != RowType::Free ? 1 : 0;
      try {
        SavedSolution saved = readSavedSolution(base::readFile(valuesFile), mpsRows, problem.columns.size());
        if (isMipIncumbent(problem, saved.columnValue)) {
          SolveResult r;
          r.solverName = "CBC";
          const bool optimal = status == SolverStatus::Optimal && !outcome.interrupted;
          r.status = optimal ? SolverStatus::Optimal : SolverStatus::Stopped;
          r.solverMsg = optimal ? "Optimal solution found" : "Time limit reached; best solution found";
          r.hasSolution = true;
          r.columnValue = std::move(saved.columnValue);
          return r;
        }
      } catch (const std::runtime_error&) {  // the search below decides
      }
    }
  }
  std::error_code ec;
  std::filesystem::remove(statusFile, ec);
  std::filesystem::remove(valuesFile, ec);
  if (outcome.interrupted) return stoppedWithoutSolution();
  if (run.timeLimit) {
    const auto used = since(begin);
    run.timeLimit = *run.timeLimit - used;
    if (run.timeLimit->count() <= 0) return stoppedWithoutSolution();
    settings.timeLimit = inSeconds(*run.timeLimit);
  }
  return std::nullopt;
}

SolveResult solveScaled(const Problem& problem, const SolveSetup& setup, const ObjectiveScale& scale,
                        std::vector<Message>& messages) {
  const bool lp = setup.relax || !problem.isMip();
  if (!lp && scale.exponent == 0) {
    if (const auto cost = costBeyondSolver(problem)) {
      messages.push_back(errorMessage(kModule, "", *cost));
      SolveResult r;
      r.solverName = "CBC";
      return r;
    }
  }

  const auto mps = setup.folder / kMpsFile;
  const auto statusFile = setup.folder / kStatusFile;
  const auto valuesFile = setup.folder / kValuesFile;
  writeMps(problem, setup.relax, mps, scale.exponent);
  // our row number of each row of the MPS file
  std::vector<std::size_t> mpsRows;
  for (std::size_t i = 0; i < problem.rows.size(); ++i)
    if (problem.rows[i].type != RowType::Free) mpsRows.push_back(i);

  std::ofstream log;
  if (setup.settings.logFile) {
    log.open(*setup.settings.logFile, std::ios::trunc);
    if (!log)
      messages.push_back(warningMessage(kModule, "", "the log file " + *setup.settings.logFile + " cannot be written"));
  }
  SolverRun run;
  SolverSettings settings = setup.settings;
  if (settings.timeLimit) {
    const auto limit = std::chrono::milliseconds(static_cast<long long>(std::ceil(*settings.timeLimit * 1000)));
    // The grace belongs to the whole limit, also when the solver gets less of it.
    run.grace = graceFor(limit);
    run.timeLimit = limit;
    if (setup.deadline) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(*setup.deadline - std::chrono::steady_clock::now());
      if (left <= std::chrono::milliseconds(0)) {
        SolveResult r;
        r.solverName = lp ? "CLP" : "CBC";
        r.status = SolverStatus::StoppedNoSolution;
        r.solverMsg = "Time limit reached without a solution";
        return r;
      }
      run.timeLimit = left;
      settings.timeLimit = inSeconds(left);
    }
  }
  const bool lpFirst = !lp && problem.columns.size() >= kLpFirstColumns;
  bool preprocessedAway = false, foundInfeasible = false, zeroHalfGaveUp = false;
  run.output = [&](std::string_view line) {
    if (line.find(kFoundInfeasible) != std::string_view::npos) foundInfeasible = true;
    if (line.find(kZeroHalfGaveUp) != std::string_view::npos) zeroHalfGaveUp = true;
    if (line.find(kNothingLeftToBranchOn) != std::string_view::npos ||
        line.find(kPostprocessedInfeasible) != std::string_view::npos)
      preprocessedAway = true;
    if (log.is_open()) log << line << '\n';
    if (setup.output) setup.output(line);
  };
  run.started = setup.started;
  std::optional<std::filesystem::path> startBasis;
  if (lpFirst) {
    std::optional<SolveResult> settled = linearStep(problem, setup, mps, run, settings, messages);
    if (settled) return *settled;
    if (std::error_code ec; std::filesystem::exists(setup.folder / kBasisFile, ec))
      startBasis = setup.folder / kBasisFile;
  }
  run.argv = cbcArguments(setup.program, mps, statusFile, valuesFile, settings, true, lp && setup.primalSimplex,
                          lpFirst, startBasis);

  SolveResult r;
  r.solverName = lp ? "CLP" : "CBC";
  SolverOutcome outcome;
  try {
    const auto begin = std::chrono::steady_clock::now();
    outcome = runSolver(run);
    if (std::error_code ec; !lp && zeroHalfGaveUp && outcome.exitCode == 0 && outcome.signal == 0 &&
                            !outcome.interrupted && !outcome.killed && !std::filesystem::exists(statusFile, ec)) {
      SolverRun again = run;
      SolverSettings againSettings = settings;
      if (run.timeLimit) {
        const auto used = since(begin);
        again.timeLimit = *run.timeLimit - used;
        againSettings.timeLimit = inSeconds(*again.timeLimit);
      }
      if (!again.timeLimit || again.timeLimit->count() > 0) {
        const std::string note =
            "MODRA: the solver ended without a solution file: its 0-1/2 cuts found no memory for their graph; "
            "solving again without them" +
            (again.timeLimit ? " in the remaining " + seconds(*againSettings.timeLimit) + " s" : std::string());
        if (log.is_open()) log << note << '\n';
        if (setup.output) setup.output(note);
        // This search and every later one of this run go without them.
        if (std::find(settings.cutsOff.begin(), settings.cutsOff.end(), "zeroHalf") == settings.cutsOff.end())
          settings.cutsOff.emplace_back("zeroHalf");
        againSettings.cutsOff = settings.cutsOff;
        again.argv =
            cbcArguments(setup.program, mps, statusFile, valuesFile, againSettings, true, false, lpFirst, startBasis);
        outcome = runSolver(again);
      }
    }
    // cbc's preprocessing can reduce a mixed-integer problem to nothing, or
    // lose feasibility on the way back, and then report a solution as optimal
    // that is not; on some small problems it aborts on an assertion of its
    // own (OsiClpSolverInterface::crunch, seen on a bottleneck transportation
    // model with single sourcing) where the search without it goes through.
    // Either way: solve it again without preprocessing, within what is left
    // of the limit.
    const bool ended = outcome.exitCode == 0 && outcome.signal == 0 && !outcome.interrupted && !outcome.killed;
    const bool crashed = outcome.signal != 0 && !outcome.interrupted && !outcome.killed;
    if (!lp && ((preprocessedAway && ended) || crashed)) {
      bool timeLeft = true;
      if (run.timeLimit) {
        const auto used = since(begin);
        run.timeLimit = *run.timeLimit - used;
        settings.timeLimit = inSeconds(*run.timeLimit);
        timeLeft = run.timeLimit->count() > 0;
      }
      if (timeLeft) {
        run.argv =
            cbcArguments(setup.program, mps, statusFile, valuesFile, settings, false, false, lpFirst, startBasis);
        if (std::error_code ec; std::filesystem::exists(kLineBuffered, ec))
          run.argv.insert(run.argv.begin(), {kLineBuffered, "-oL"});
        foundInfeasible = false;
        outcome = runSolver(run);
        if (outcome.signal != 0 && foundInfeasible && !outcome.interrupted && !outcome.killed) {
          r.status = SolverStatus::Infeasible;
          r.solverMsg = "Problem is infeasible";
          return r;
        }
      }
    } else if (!lp && ended && problem.columns.size() <= kSecondSearchColumns) {
      // The second search: its point counts where it is an incumbent better
      // than the first one's, or where the first found none.
      const auto used = since(begin);
      const std::optional<double> first = incumbentValue(problem, statusFile, valuesFile);
      const bool firstInfeasible = statusOfLine(statusLineOf(statusFile)) == SolverStatus::Infeasible;
      std::chrono::milliseconds limit = std::max(kLeastSecondSearch, used);
      if (run.timeLimit) limit = std::min(limit, *run.timeLimit - used);
      if ((first || firstInfeasible) && limit.count() > 0) {
        const auto keptStatus = setup.folder / "status.first", keptValues = setup.folder / "values.first";
        std::error_code ec;
        std::filesystem::rename(statusFile, keptStatus, ec);
        std::filesystem::rename(valuesFile, keptValues, ec);
        SolverRun second = run;
        SolverSettings secondSettings = settings;
        second.timeLimit = limit;
        secondSettings.timeLimit = inSeconds(limit);
        second.argv = cbcArguments(setup.program, mps, statusFile, valuesFile, secondSettings, false);
        second.argv.insert(second.argv.begin() + 2, {"-probing", "off"});
        if (std::filesystem::exists(kLineBuffered, ec)) second.argv.insert(second.argv.begin(), {kLineBuffered, "-oL"});
        const SolverOutcome secondOutcome = runSolver(second);
        const bool secondEnded = secondOutcome.exitCode == 0 && secondOutcome.signal == 0 && !secondOutcome.killed;
        const std::optional<double> better =
            secondEnded ? incumbentValue(problem, statusFile, valuesFile) : std::nullopt;
        if (better && (!first || *better < *first - kFeasibilityTolerance * std::max(1.0, std::fabs(*first)))) {
          outcome = secondOutcome;
        } else {
          std::filesystem::rename(keptStatus, statusFile, ec);
          std::filesystem::rename(keptValues, valuesFile, ec);
        }
        std::filesystem::remove(keptStatus, ec);
        std::filesystem::remove(keptValues, ec);
      }
    }
  } catch (const std::runtime_error& e) {
    messages.push_back(errorMessage(kModule, "", e.what()));
    return r;
  }
  if (log.is_open()) log.flush();
  if (outcome.killed) {
    r.status = SolverStatus::StoppedNoSolution;
    r.solverMsg = "Time limit reached without a solution (the solver did not stop in time)";
    return r;
  }
  // A crash or an exit code other than 0 leaves no result to trust (a watchdog
  // interrupt ends cbc normally).
  if (outcome.signal != 0 || outcome.exitCode != 0) {
    std::string how = outcome.signal ? "was ended by signal " + std::to_string(outcome.signal)
                                     : "ended with exit code " + std::to_string(outcome.exitCode);
    // A linear program, which is tried all the same (its presolve may remove
    // the column), then says why.
    if (outcome.signal == SIGABRT && scale.exponent == 0)
      if (const auto cost = costBeyondSolver(problem)) how += " - " + *cost;
    messages.push_back(errorMessage(kModule, "", "the solver " + how));
    return r;
  }
  std::string statusLine;
  try {
    std::string text = base::readFile(statusFile);
    statusLine = text.substr(0, text.find('\n'));
  } catch (const std::runtime_error&) {
    messages.push_back(errorMessage(kModule, "", "the solver ended without a solution file"));
    return r;
  }
  r.status = statusOfLine(statusLine);
  // A linear program stopped early has no solution to speak of.
  if (lp && r.status == SolverStatus::Stopped) r.status = SolverStatus::StoppedNoSolution;
  const bool timeUp = outcome.interrupted || statusLine.find("time") != std::string::npos;
  switch (r.status) {
    case SolverStatus::Optimal: r.solverMsg = "Optimal solution found"; break;
    case SolverStatus::Stopped:
      r.solverMsg = timeUp ? "Time limit reached; best solution found" : "Solver stopped; best solution found";
      break;
    case SolverStatus::StoppedNoSolution:
      r.solverMsg = timeUp ? "Time limit reached without a solution" : "Solver stopped without a solution";
      break;
    case SolverStatus::Infeasible: r.solverMsg = "Problem is infeasible"; break;
    case SolverStatus::Unbounded: r.solverMsg = "Problem is unbounded"; break;
    case SolverStatus::Unknown: r.solverMsg = "Solver status: " + statusLine; break;
  }
  if (r.status != SolverStatus::Optimal && r.status != SolverStatus::Stopped) return r;
  SavedSolution saved;
  try {
    saved = readSavedSolution(base::readFile(valuesFile), mpsRows.size(), problem.columns.size());
  } catch (const std::runtime_error& e) {
    messages.push_back(errorMessage(kModule, "", e.what()));
    return r;
  }
  // Stopped in its first step, the linear program, cbc writes that program's
  // point as if it were an incumbent: it is none unless it is whole and feasible.
  if (lpFirst && r.status == SolverStatus::Stopped && !isMipIncumbent(problem, saved.columnValue)) {
    r.status = SolverStatus::StoppedNoSolution;
    r.solverMsg = timeUp || settings.timeLimit.has_value() ? "Time limit reached without a solution"
                                                           : "Solver stopped without a solution";
    return r;
  }
  r.hasSolution = true;
  const double sign = problem.maximize ? -1.0 : 1.0;
  r.columnValue = std::move(saved.columnValue);
  r.hasDuals = lp;
  if (lp) {
    // the duals of the objective as given: the scaled one's multiplied back
    const auto unscaled = [&](double d) { return sign * std::ldexp(d, -scale.exponent); };
    r.columnDual = std::move(saved.columnDual);
    for (double& d : r.columnDual) d = unscaled(d);
    r.rowDual.assign(problem.rows.size(), 0.0);
    for (std::size_t k = 0; k < mpsRows.size(); ++k) r.rowDual[mpsRows[k]] = unscaled(saved.rowDual[k]);
  }
  return r;
}

}  // namespace

SolveResult solveProblem(const Problem& problem, const SolveSetup& setup, std::vector<Message>& messages) {
  const bool lp = setup.relax || !problem.isMip();
  if (problem.columns.empty()) return solveEmpty(problem, lp);
  // A row or column whose lower bound lies above its upper one admits no
  // point; the MPS file could only state it as a range of the wrong side.
  const auto inverted = [](double lower, double upper) {
    return lower > upper + kFeasibilityTolerance * std::max(1.0, std::fabs(upper));
  };
  bool empty = false;
  for (const Row& row : problem.rows) empty = empty || (row.type != RowType::Free && inverted(row.lower, row.upper));
  for (const Column& column : problem.columns) empty = empty || inverted(column.lower, column.upper);
  if (empty) {
    SolveResult r;
    r.solverName = lp ? "CLP" : "CBC";
    r.status = SolverStatus::Infeasible;
    r.solverMsg = "Problem is infeasible";
    return r;
  }

  // Numbers beyond the solver's reach: the rows and columns go to it rescaled
  // (a minimax row z >= d y with distances d of 1e20 becomes one of numbers
  // near 1), and so does the objective with them.
  const std::optional<std::string> large = valueBeyondSolver(problem, problem);
  std::optional<Scaling> scaling;
  std::optional<Problem> rescaled;
  if (valueBeyondSolver(problem, problem, kLargestUnscaledValue)) {
    scaling = balancedScaling(problem);
    rescaled = scaledProblem(problem, *scaling);
  }
  const auto noPoint = [](const SolveResult& r) {
    return r.status == SolverStatus::Infeasible || r.status == SolverStatus::Unbounded;
  };
  const auto answered = [&](const SolveResult& r) { return r.hasSolution && fits(problem, r.columnValue, !lp, true); };
  SolveResult r;
  ObjectiveScale scale;
  if (rescaled) {
    scale = objectiveScale(*rescaled, true);
    std::vector<Message> scaledMessages;
    r = solveScaled(*rescaled, setup, scale, scaledMessages);
    unscaleValues(*scaling, r.columnValue);
    unscaleDuals(*scaling, r.rowDual, r.columnDual);
    // An answer that breaks a row of the problem as given, or a verdict on
    // numbers still beyond the solver: the problem goes to it as it is.
    if ((r.hasSolution && !answered(r)) || (noPoint(r) && valueBeyondSolver(*rescaled, problem)))
      rescaled.reset();
    else
      messages.insert(messages.end(), scaledMessages.begin(), scaledMessages.end());
  }
  if (!rescaled) {
    scale = objectiveScale(problem);
    r = solveScaled(problem, setup, scale, messages);
  }
  const Problem& given = rescaled ? *rescaled : problem;
  const auto failed = [&](const std::string& why) {
    messages.push_back(errorMessage(kModule, "", why));
    SolveResult none;
    none.solverName = r.solverName;
    return none;
  };
  const std::optional<std::string> beyond = rescaled ? valueBeyondSolver(*rescaled, problem) : large;
  if (beyond && noPoint(r))
    return failed("the solver cannot decide whether there is a solution: " + *beyond +
                  ", and it decides that only where bounds, right-hand sides and coefficients lie below " +
                  kLargestSolverValueText);
  if (large && r.hasSolution && !answered(r))
    return failed("the solver's answer breaks a bound or a row: " + *large + ", and it keeps to none of " +
                  kLargestSolverValueText + " or more reliably");
  if (!scale.tooWide || r.status != SolverStatus::Infeasible) return r;
  // With coefficients that far apart the solver has called feasible problems
  // infeasible: whether a point exists does not depend on the objective, so
  // the problem without one decides.
  Problem plain = given;
  for (Column& column : plain.columns) column.cost = 0;
  SolveSetup check = setup;
  check.settings.logFile.reset();  // the log keeps the run that counts
  std::vector<Message> checkMessages;
  if (!solveScaled(plain, check, ObjectiveScale{}, checkMessages).hasSolution) return r;
  const Column& largest = problem.columns[scale.largest];
  const Column& smallest = problem.columns[scale.smallest];
  return failed(
      "the solver found no solution, yet there is one: the objective coefficients lie too far apart for it (that of " +
      largest.name + " is " + base::formatReal(largest.cost) + ", that of " + smallest.name + " is " +
      base::formatReal(smallest.cost) + ")");
}

}  // namespace modra
