#pragma once
// The transportation model: flows from sources to destinations over a matrix of
// cost rates, with optional fixed costs, edge capacities, supply and demand
// ranges, single sourcing, bounds on the usable cost rates and a bottleneck
// (minimax) objective. Solved by the model file Tpp.modra: exactly for small
// instances, by relax-and-fix for large ones with fixed costs, single sourcing
// or minimax.
//
//   Tpp model(costs, supplies, demands, TppOptions{.objSense = "minimax"});
//   model.solve();                       // TppException "... No solution ..." when none
//   if (model.isSolution()) use(model.getFlows());
//
// Inputs are dynamic values as they come with a request: numbers keep their
// kind (integer or real), and the text "M" or null stands for bigM (no
// connection as a cost rate, unlimited as a bound).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "pyCarvanta/exception.h"
#include "pyCarvanta/logger.h"

namespace pyModra {
class Modra;
}

namespace pyCarvanta {

inline constexpr std::int64_t bigM = 1000000000;
inline constexpr const char* kTppLogger = "pyCarvanta.Tpp";

class TppException : public CarvException {
 public:
  explicit TppException(const std::string& message) : CarvException(message) {}
};

// bigM for null and for the text "M" (any case, white space around), else the value itself.
base::Json toNumM(const base::Json& val);
// A new list of toNumM of every element; TppException "Carvanta error: Wrong vector " for no list.
base::Json toNumMVector(const base::Json& vector);
// A new matrix of toNumM of every entry; TppException "Carvanta error: Wrong
// matrix. It is not an array." when the matrix or a row is no list.
base::Json toNumMMatrix(const base::Json& matrix);

// One supply node (Destination: one demand node). Quantities pass setNum.
class TppNode {
 public:
  TppNode(std::int64_t idx, std::string name, const base::Json& quantity, const base::Json& minQuantity = 0,
          const base::Json& maxQuantity = bigM);
  std::int64_t idx() const { return idx_; }
  const std::string& name() const { return name_; }
  const base::Json& flow() const { return flow_; }
  void resetFlow() { flow_ = 0; }
  // Adds the amount (setNum); the flow keeps its value when the amount is no number.
  void incFlow(const base::Json& flow);

 protected:
  std::int64_t idx_;
  std::string name_;
  base::Json quantity_, min_, max_;
  base::Json flow_ = 0;
};

class Source : public TppNode {
 public:
  using TppNode::TppNode;
  const base::Json& supply() const { return quantity_; }
  const base::Json& minSupply() const { return min_; }
  const base::Json& maxSupply() const { return max_; }
};

class Destination : public TppNode {
 public:
  using TppNode::TppNode;
  const base::Json& demand() const { return quantity_; }
  const base::Json& minDemand() const { return min_; }
  const base::Json& maxDemand() const { return max_; }
};

struct TppOptions {
  base::Json fixedCosts = nullptr;
  base::Json capacities = nullptr;
  base::Json minSupplies = nullptr;
  base::Json maxSupplies = nullptr;
  base::Json minDemands = nullptr;
  base::Json maxDemands = nullptr;
  base::Json objSense = "min";
  base::Json isSingleSource = false;
  base::Json minBlock = nullptr;
  base::Json maxBlock = nullptr;
  base::Json sourceNames = nullptr;
  base::Json destinationNames = nullptr;
  base::Json mipGap = 0.001;
  base::Json maxSolvingTime = 300;
  base::Json solverLogFile = nullptr;
  // Receives the progress lines of solve (may be null; not owned).
  Logger* logger = nullptr;
  // Where Tpp.modra lies; empty: the package's model folder.
  std::filesystem::path modelFolder{};
};

// A pair (source number, destination number), both counted from 1.
using TppEdge = std::pair<std::int64_t, std::int64_t>;

class Tpp {
 public:
  // Checks every input in a fixed order and raises at the first bad one
  // (TppException, or CarvException from the shared checks).
  Tpp(const base::Json& varCosts, const base::Json& supplies, const base::Json& demands, TppOptions options = {});
  ~Tpp();
  Tpp(const Tpp&) = delete;
  Tpp& operator=(const Tpp&) = delete;

  // Solves the model; TppException with a text containing "No solution" when no
  // solution is found. A failure of the modelling-language program leaves as
  // its ModraException.
  void solve();

  bool isSolution() const { return solutionStatus_; }
  const base::Json& getObjValue() const { return objValue_; }
  const base::Json& getTotalCosts() const { return totalCosts_; }
  const base::Json& getTotalVarCosts() const { return totalVarCosts_; }
  const base::Json& getTotalFixedCosts() const { return totalFixedCosts_; }
  const base::Json& getTotalFlow() const { return totalFlow_; }
  const base::Json& getFlows() const { return flows_; }
  base::Json getSourceFlows() const;
  base::Json getDestinationFlows() const;
  std::pair<base::Json, base::Json> getMinMaxCostRate() const { return {minCostRate_, maxCostRate_}; }
  const std::vector<Source>& getSources() const { return sources_; }
  const std::vector<Destination>& getDestinations() const { return destinations_; }
  const base::Json& getTotalSupply() const { return totalSupply_; }
  const base::Json& getTotalDemand() const { return totalDemand_; }
  const std::string& getSolutionStatus() const { return solutionStatusMsg_; }

  // What the constructor derived, for the tests of the checks.
  int objSense() const { return objSense_; }
  double mipGap() const { return mipGap_; }
  std::int64_t maxSolvingTime() const { return maxSolvingTime_; }
  const base::Json& minBlock() const { return minBlock_; }
  const base::Json& maxBlock() const { return maxBlock_; }
  const std::string& solverLogFile() const { return solverLogFile_; }
  const std::vector<base::Json>& minCostSrc() const { return minCostSrc_; }
  const std::vector<base::Json>& maxCostSrc() const { return maxCostSrc_; }
  const std::vector<double>& avgCostSrc() const { return avgCostSrc_; }
  // The edges and fixed edges of the latest run.
  const std::vector<TppEdge>& edges() const { return edges_; }
  const std::vector<TppEdge>& fixedEdges() const { return fixedEdges_; }
  // Per edge of edges(): the value of the objective (the rate, or -bigM under
  // max for the edges of a destination that had none).
  const std::vector<base::Json>& edgeValues() const { return vCosts_; }
  const std::vector<double>& costTolSrc() const { return costTolSrc_; }
  // The option texts of the latest run.
  const std::vector<std::string>& runOptions() const { return runOptions_; }

  // The seconds of the budget left after `elapsed` seconds: the elapsed time
  // rounded to the nearest whole number (halves to even) is taken off.
  static std::int64_t remainingSeconds(std::int64_t budget, double elapsed);
  // The time limit of a relaxation pass: the whole seconds left, at least 1.
  static std::int64_t passSeconds(std::int64_t budget, double elapsed);

  // For tests: the draws of the fixing step (default: the process's generator)
  // and the clock of the budget, in seconds since any fixed point.
  void setDraw(std::function<double()> draw) { draw_ = std::move(draw); }
  void setClock(std::function<double()> clock) { clock_ = std::move(clock); }
  // For tests: the node count above which the heuristic is used (default 100).
  void setNodeHeuristics(std::int64_t nodes) { nodeHeuristics_ = nodes; }

 private:
  struct RunData;
  void resetSolution();
  void checkMatrix(const base::Json& matrix, const std::string& name) const;
  base::Json rangeVector(const base::Json& vector, const base::Json& defaultValue, const std::string& name) const;
  std::vector<std::string> names(const base::Json& names, std::int64_t length, const std::string& prefix,
                                 const std::string& name) const;
  void setCostTol();
  bool checkCostTol() const;
  void setEdges(bool everyRate = false);
  void addEdge(std::int64_t i, std::int64_t j, const std::optional<base::Json>& cost = std::nullopt);
  void checkEdges();
  void fixVariables();
  void readSolution();
  bool solveModel();
  void newModel(RunData& data, bool relaxed, std::int64_t timeLimit);
  void finalRun(RunData& data, std::int64_t timeLimit);
  void log(const std::string& line) const;
  double now() const;

  Logger* logger_;
  std::unique_ptr<pyModra::Modra> model_;
  std::int64_t maxSolvingTime_ = 300;
  double mipGap_ = 0.001;
  base::Json costs_;
  std::int64_t nrOfSources_ = 0, nrOfDestinations_ = 0;
  int objSense_ = 0;
  bool isFixedCosts_ = false;
  base::Json fixCosts_;
  bool isCapCon_ = false;
  base::Json caps_;
  bool isSupplyCon_ = false, isDemandCon_ = false, isSingleSourceCon_ = false, isBlockCon_ = false;
  base::Json minBlock_, maxBlock_;
  std::vector<Source> sources_;
  std::vector<Destination> destinations_;
  base::Json totalSupply_ = 0, totalDemand_ = 0;
  base::Json costTolAdder_ = 0;
  std::vector<base::Json> maxCostSrc_, minCostSrc_;
  std::vector<double> avgCostSrc_;
  std::vector<double> costTolSrc_;
  std::vector<TppEdge> edges_, fixedEdges_;
  std::vector<base::Json> vCosts_, fCosts_, capacities_;
  double fixVarProb_ = 0.6;
  std::int64_t nrOfNodes_ = 0;
  std::int64_t nodeHeuristics_ = 100;
  bool debug_ = false;
  std::filesystem::path modelName_;
  std::string solverLogFile_;
  std::optional<std::filesystem::path> runFolder_;  // the run copy's private folder, removed by the destructor
  std::vector<std::string> runOptions_;

  bool solutionStatus_ = false;
  std::string solutionStatusMsg_;
  base::Json objValue_ = 0, totalCosts_ = 0, totalVarCosts_ = 0, totalFixedCosts_ = 0, totalFlow_ = 0;
  base::Json flows_;
  base::Json minCostRate_ = bigM, maxCostRate_ = 0;

  std::function<double()> draw_;
  std::function<double()> clock_;
};

}  // namespace pyCarvanta
