#pragma once
// The frame of the assignment models (p-median, p-centre, warehouse location):
// sources are the rows of a cost matrix, destinations its columns; a model
// opens sources and gives every destination shares of its demand from open
// sources. Small instances are solved at once as a mixed-integer model over
// every pair; larger ones by relax-and-fix: the linear relaxation over the
// pairs within per-source cost tolerances (widened until it has a solution),
// then the integer model with a random part of the pairs that the relaxation
// left at 0 held at 0, for at most five tries within the time budget.
//
// Results use 1-based source numbers in the destination mapping (-1: none) and
// 0-based positions everywhere else, as the location handlers expect.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "pyCarvanta/exception.h"
#include "pyCarvanta/locationTools.h"
#include "pyModra/Modra.h"

namespace pyCarvanta::detail {

// What tells the three kinds apart.
struct AssignmentKind {
  std::string fileName;                   // the model file, e.g. "pMedian.modra"
  std::string loggerName;                 // module word of the progress lines
  std::int64_t nodeThreshold = 0;         // relax-and-fix above this size measure
  bool bigMEdges = false;                 // capacitated edges leave out costs of bigM or more
  double tolFactor = 1.25;                // scale of the base tolerances
  bool appendTolerances = true;           // each tolerance call appends (else replaces)
  bool countTriesAfterIncrement = false;  // the final exception names the next try
};

// One source-destination pair, both 1-based.
using Pair = std::pair<std::int64_t, std::int64_t>;

class AssignmentModel {
 public:
  virtual ~AssignmentModel();
  AssignmentModel(const AssignmentModel&) = delete;
  AssignmentModel& operator=(const AssignmentModel&) = delete;

  // Solves the model and fills the results; CarvException with a text holding
  // "No solution" when none is found; a ModraException of a failed run and
  // file-system errors pass unchanged.
  void solve();

  double getObjValue() const { return totalCosts_; }
  const std::vector<int>& getActiveSources() const { return activeSources_; }
  const std::vector<std::int64_t>& getDestSourceMapping() const { return destSourceMapping_; }
  // [sources x destinations]; 0 where no share above 1e-06 was recorded.
  const std::vector<std::vector<double>>& getShares() const { return shares_; }
  bool isSolution() const { return solutionStatus; }

  bool solutionStatus = false;

  // What the constructor derived and the heuristic's state, for callers that
  // report it and for tests of the steps below.
  std::int64_t nrOfSources() const { return nrOfSources_; }
  std::int64_t nrOfDestinations() const { return nrOfDestinations_; }
  std::int64_t nrOfNodes() const { return nrOfNodes_; }
  double mipGap() const { return mipGap_; }
  std::int64_t maxSolvingTime() const { return maxSolvingTime_; }
  bool isCap() const { return isCap_ == 1; }
  bool isSingleSource() const { return isSingleSource_ == 1; }
  const base::Json& supplies() const { return suppliesJson_; }
  const base::Json& demands() const { return demandsJson_; }
  const std::vector<Pair>& edges() const { return edges_; }
  const base::Json& vCosts() const { return vCosts_; }
  const std::vector<double>& costTolSrc() const { return costTolSrc_; }
  double costTolAdder() const { return costTolAdder_; }
  void setCostTolAdder(double adder) { costTolAdder_ = adder; }
  const std::vector<Pair>& fixedEdges() const { return fixedEdges_; }

  // The steps of the heuristic. setCostTol: the base tolerance of every source
  // (appended or replacing, by kind). checkCostTol: whether a tolerance below 1
  // remains, that is whether widening can still admit edges. setEdges: the pairs
  // within the tolerances (all pairs without capacities), widened pass by pass
  // until every destination has one; a destination that can never get one is
  // no solution.
  void setCostTol();
  bool checkCostTol() const;
  void setEdges();
  void setCostTolSrc(std::vector<double> tolerances) { costTolSrc_ = std::move(tolerances); }

 protected:
  // Checks in this order: maxSolvingTime, mipGap, the fixed costs when the
  // kind has them (fixedCosts not null), the cost matrix, supplies and demands
  // (CarvException).
  AssignmentModel(AssignmentKind kind, const base::Json& varCosts, const base::Json& supplies,
                  const base::Json& demands, bool isCap, bool isSingleSource, const base::Json& mipGap,
                  const base::Json& maxSolvingTime, LocationSettings settings, const base::Json* fixedCosts = nullptr);

  // The parameters of the kind's model file, in the order it is given them.
  // Called once per solve, after the frame has made its sets and the
  // parameters it fills per run (c_, isRelaxed_), which the list must hold.
  virtual std::vector<pyModra::ModraParameterPtr> makeParameters() = 0;
  // A scalar parameter with its value.
  static pyModra::ModraParameterPtr scalar(const std::string& name, const base::Json& value);
  // The objective value of a solution read back, from the solver's value and
  // the shares just read; the solver's value itself unless the kind says else.
  virtual double valueOf(double solverValue) const { return solverValue; }
  const std::vector<std::vector<double>>& costRows() const { return costs_; }

  pyModra::ModraSetPtr sources_, destinations_, edgesSet_, fixedEdgesSet_;
  pyModra::ModraParameterPtr c_, isRelaxed_;
  base::Json fixedCostsJson_, suppliesJson_, demandsJson_;
  int isCap_ = 0;
  int isSingleSource_ = 1;

 private:
  struct SolveState;
  void log(const std::string& line) const;
  void prepareRunData();
  void checkCapacitatedEdges() const;
  std::unique_ptr<pyModra::Modra> newRun(const ModelCopy& copy, const std::vector<std::string>& options,
                                         bool optionsFirst);
  void relaxationPhase(SolveState& state, const ModelCopy& copy);
  void allEdges();
  void fixVariables();
  void readSolution();
  [[noreturn]] void noSolution(const std::string& text) const;

  AssignmentKind kind_;
  LocationSettings settings_;
  std::int64_t maxSolvingTime_ = 10;
  double mipGap_ = 0.001;
  base::Json varCosts_;
  std::vector<std::vector<double>> costs_;
  std::int64_t nrOfSources_ = 0;
  std::int64_t nrOfDestinations_ = 0;
  std::int64_t nrOfNodes_ = 0;
  std::vector<Pair> edges_;
  base::Json vCosts_ = base::Json::array();
  double costTolAdder_ = 0;
  std::vector<double> maxCostSrc_, minCostSrc_, avgCostSrc_, costTolSrc_;
  double totalCosts_ = 0;
  std::vector<int> activeSources_;
  std::vector<std::int64_t> destSourceMapping_;
  std::vector<std::vector<double>> shares_;
  std::vector<Pair> fixedEdges_;
  base::Json fixVarProb_ = 0.4;
  std::vector<pyModra::ModraParameterPtr> params_;
  std::unique_ptr<pyModra::Modra> model_;
};

// A list of pairs as the values of a rank-2 set.
base::Json pairList(const std::vector<Pair>& pairs);

}  // namespace pyCarvanta::detail
