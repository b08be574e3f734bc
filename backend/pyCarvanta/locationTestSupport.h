#pragma once
// Helpers of the location models' tests: a private installation of the
// modelling-language program (the recording fake, which runs the built program
// or answers with canned files), random instances and brute-force optima.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/json.h"
#include "pyCarvanta/assignmentModel.h"
#include "pyCarvanta/locationTools.h"
#include "pyCarvanta/logger.h"
#include "pyCarvanta/pMedian.h"

namespace pyCarvanta::testing {

using Matrix = std::vector<std::vector<double>>;

// For the life of the object: MODRAHOME is a private installation whose
// program records every run's arguments and then runs the built program
// (real) or copies canned result files; TMPDIR is a private folder, so that
// what the runs leave behind can be seen.
class ModraEnv {
 public:
  explicit ModraEnv(bool real = true);
  ~ModraEnv();
  ModraEnv(const ModraEnv&) = delete;
  ModraEnv& operator=(const ModraEnv&) = delete;

  // The model files of the source tree, the given logger, and uniform draws
  // from a seeded generator.
  LocationSettings settings(Logger* logger = nullptr, std::uint64_t seed = 7) const;
  // The argument lines of the runs so far.
  std::vector<std::string> runs() const;
  // The option words of each run (from "-solver" up to "-mmsg").
  std::vector<std::string> runOptions() const;
  // Every run answers with a solution file without solution.
  void answerNoSolution();
  // Every run answers with a messages file of errors.
  void answerErrors();
  // Relaxation runs (without a gap option) are solved by the built program,
  // every other run answers without solution.
  void solveOnlyRelaxations();
  // Nothing is left in the temporary folder.
  bool leftNothing() const;
  const std::filesystem::path& tmp() const { return tmp_; }

 private:
  std::filesystem::path home_;
  std::filesystem::path tmp_;
  std::optional<std::string> savedTmp_, savedHome_;
};

// A random instance: sources and destinations at points of a square, integer
// costs (rounded distances), demands 1..9, supplies that allow a solution.
struct Instance {
  Matrix costs;
  std::vector<double> demands, supplies, fixedCosts;
  base::Json costsJson() const;
  base::Json demandsJson() const;
  base::Json suppliesJson() const;
  base::Json fixedCostsJson() const;
};
Instance randomInstance(std::uint64_t seed, int sources, int destinations, int p = 1);

// Every subset of 0..n-1 of size k (k < 0: of every size but 0).
std::vector<std::vector<int>> subsets(int n, int k);

// Brute-force optima over the open sets.
double pMedianOptimum(const Instance& in, int p, bool weighted);
double pCentreOptimum(const Instance& in, int p, bool weighted);
double wlpOptimum(const Instance& in);
// Capacitated: split demand by a min-cost flow per open set; single source by
// search over the assignments (small instances only). pMedian: costs count
// per destination (times its demand when weighted); wlp: per unit.
double capPMedianOptimum(const Instance& in, int p, bool weighted, bool singleSource);
double capWlpOptimum(const Instance& in, bool singleSource);
double capPCentreOptimum(const Instance& in, int p, bool singleSource);

// Checks of a solution: open count, every destination served by open sources
// with shares summing to 1 (0/1 when single source), within supplies.
struct Assignment {
  std::vector<int> active;
  std::vector<std::vector<double>> shares;
};
std::string faultOf(const Instance& in, const Assignment& a, std::optional<int> p, bool cap, bool singleSource);
// The objective of a solution by our formulations.
double pMedianValue(const Instance& in, const Assignment& a, bool weighted);
double pCentreValue(const Instance& in, const Assignment& a, bool weighted);
double wlpValue(const Instance& in, const Assignment& a);
// The open sources and the shares of a solved model.
Assignment assignmentOf(const detail::AssignmentModel& model);

// A seeded case of the p-median and p-centre oracles: the instance's size, p,
// and the model's switches.
struct PLocationCase {
  const char* name;
  std::uint64_t seed;
  int sources, destinations, p;
  bool cap, weighted, singleSource;
};
// The case's model (PMedian or PCentre) on `in` with a tight gap, solved.
template <class Model>
std::unique_ptr<Model> solvedPLocation(const PLocationCase& c, const Instance& in, const ModraEnv& env) {
  auto model = std::make_unique<Model>(
      c.p, in.costsJson(), in.suppliesJson(), in.demandsJson(), c.cap, c.weighted,
      PMedianOptions{
          .mipGap = 1e-06, .maxSolvingTime = 60, .isSingleSource = c.singleSource, .settings = env.settings()});
  model->solve();
  return model;
}

}  // namespace pyCarvanta::testing
