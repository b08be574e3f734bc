#pragma once
// Solves a generated problem with the `cbc` program: MPS file in the run folder,
// the child run with time limit and gap, the solution file read back.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modra/commandLine.h"
#include "modra/message.h"
#include "modra/problem.h"
#include "modra/solutionReader.h"

namespace modra {

struct SolveResult {
  SolverStatus status = SolverStatus::Unknown;
  bool hasSolution = false;
  bool hasDuals = false;   // a linear program: duals and reduced costs are valid
  std::string solverName;  // "CBC" or "CLP"
  std::string solverMsg;
  std::vector<double> columnValue;
  std::vector<double> columnDual;  // for the problem as given (signs of a maximisation restored)
  std::vector<double> rowDual;
};

struct SolveSetup {
  std::string program;           // the cbc program
  std::filesystem::path folder;  // the run folder
  bool relax = false;
  SolverSettings settings;
  std::function<void(std::string_view)> output;  // the solver's lines
  std::function<void(pid_t)> started;
  // Where the time limit ends when it counts from the program's start: the
  // solver gets only what the translation left of it.
  std::optional<std::chrono::steady_clock::time_point> deadline;
  // A linear program goes to the primal simplex method (#@primal-simplex).
  bool primalSimplex = false;
};

// Solver faults (the program cannot be started, ends abnormally) become error messages.
SolveResult solveProblem(const Problem& problem, const SolveSetup& setup, std::vector<Message>& messages);

// The files the solver writes into the run folder.
inline constexpr const char* kMpsFile = "problem.mps";
inline constexpr const char* kStatusFile = "status.txt";
inline constexpr const char* kValuesFile = "values.bin";
inline constexpr const char* kBasisFile = "basis.bas";

// Whether the values are a solution of the mixed-integer problem: whole where
// the column is integer, within the bounds of every column and row (small
// tolerances).
bool isMipIncumbent(const Problem& problem, const std::vector<double>& values);

// The argument vector of the cbc child; without preprocessing on request; a
// linear program by the primal simplex method on request; a large
// mixed-integer problem (lpFirst) first solved as a linear program (with its
// presolve), so that the search starts from that optimum, and from the basis
// of a linear first step when one is given.
std::vector<std::string> cbcArguments(const std::string& program, const std::filesystem::path& mps,
                                      const std::filesystem::path& status, const std::filesystem::path& values,
                                      const SolverSettings& settings, bool preprocess = true, bool primal = false,
                                      bool lpFirst = false,
                                      const std::optional<std::filesystem::path>& startBasis = std::nullopt);

// The argument vector of the linear first step of a large mixed-integer
// problem: its linear program alone (with presolve), the optimal basis written
// to `basis`.
std::vector<std::string> cbcLinearStepArguments(const std::string& program, const std::filesystem::path& mps,
                                                const std::filesystem::path& status,
                                                const std::filesystem::path& values, const std::filesystem::path& basis,
                                                const SolverSettings& settings);

}  // namespace modra
