/*
 * Solves a source-to-destination assignment model through repeated runs of an external solver. The
 * constructor checks the input and derives per-row cost figures. solve() then either offers every
 * pair to the integer model at once or, above the kind's size threshold, first solves a relaxation
 * over cheap pairs and uses its zeros to choose pairs to hold at 0. Sets and parameters are built
 * once per solve and refilled between runs, so edges_, vCosts_ and fixedEdges_ must be current
 * before the run that reads them. A failed try widens the cost tolerances and lowers the fixing
 * probability, and all tries share one time budget.
 */
#include "pyCarvanta/assignmentModel.h"

#include <algorithm>
#include <exception>
#include <string>

#include "pyCarvanta/tools.h"
#include "pyCarvanta/values.h"

namespace pyCarvanta::detail {

using base::Json;
using pyModra::ModraParameter;
using pyModra::ModraSet;

namespace {

constexpr int kMaxTries = 5;
// Shares at or below this count as zero, so rounding noise from the solver neither enters shares_
// nor decides a mapping.
constexpr double kShareThreshold = 1e-06;
constexpr double kRelaxationWidening = 0.1;
constexpr double kRetryWidening = 0.05;
constexpr double kFixVarProbStart = 0.4;
constexpr double kFixVarProbStep = 0.1;
const Pair kPlaceholder{-1, -1};

std::string numberText(const Json& v) { return base::textOf(v); }

}  // namespace

Json pairList(const std::vector<Pair>& pairs) {
  Json list = Json::array();
  for (const auto& [i, j] : pairs) list.push_back(Json::array({i, j}));
  return list;
}

// One clock and one try counter for a whole solve(). The relaxation phase gets it by reference, so
// time spent there shortens what the fixed runs have left.
struct AssignmentModel::SolveState {
  Stopwatch clock;
  int tries = 1;
};

AssignmentModel::AssignmentModel(AssignmentKind kind, const Json& varCosts, const Json& supplies, const Json& demands,
                                 bool isCap, bool isSingleSource, const Json& mipGap, const Json& maxSolvingTime,
                                 LocationSettings settings, const Json* fixedCosts)
    : kind_(std::move(kind)), settings_(std::move(settings)) {
  isCap_ = isCap ? 1 : 0;
  maxSolvingTime_ = intValue(setMaxSolvingTime(maxSolvingTime));
  mipGap_ = setMipGap(mipGap).get<double>();
  if (fixedCosts != nullptr) fixedCostsJson_ = setNumVector(*fixedCosts);
  varCosts_ = setNumMatrix(varCosts);
  // The costs are kept twice: varCosts_ supplies the JSON numbers handed to the model, costs_ the
  // doubles used for comparisons and limits.
  costs_ = realRows(varCosts_);
  nrOfSources_ = static_cast<std::int64_t>(costs_.size());
  nrOfDestinations_ = costs_.empty() ? 0 : static_cast<std::int64_t>(costs_.front().size());
  // The size measure counts destinations twice and ignores sources: 60 destinations give 120,
  // whatever the number of rows. It drives both the automatic gap and the choice of the heuristic.
  nrOfNodes_ = nrOfDestinations_ + nrOfDestinations_;
  // A gap of 0 asks for one chosen by size, so this has to wait until nrOfNodes_ is known. With 24
  // destinations it becomes 0.001, with 25 it becomes 0.02.
  if (mipGap_ == 0) mipGap_ = automaticGap(nrOfNodes_);
  for (const auto& row : costs_) {
    double low = row.empty() ? 0 : *std::min_element(row.begin(), row.end());
    double high = row.empty() ? 0 : *std::max_element(row.begin(), row.end());
    double sum = 0;
    for (double v : row) sum += v;
    minCostSrc_.push_back(low);
    maxCostSrc_.push_back(high);
    avgCostSrc_.push_back(nrOfDestinations_ > 0 ? sum / static_cast<double>(nrOfDestinations_) : 0.0);
  }
  suppliesJson_ = setNumVector(supplies);
  demandsJson_ = setNumVector(demands);
  activeSources_.assign(static_cast<std::size_t>(nrOfSources_), 0);
  destSourceMapping_.assign(static_cast<std::size_t>(nrOfDestinations_), -1);
  isSingleSource_ = isSingleSource ? 1 : 0;
  shares_.assign(static_cast<std::size_t>(nrOfSources_),
                 std::vector<double>(static_cast<std::size_t>(nrOfDestinations_), 0.0));
}

AssignmentModel::~AssignmentModel() = default;

void AssignmentModel::log(const std::string& line) const {
  if (settings_.logger != nullptr) settings_.logger->info(kind_.loggerName, line);
}

void AssignmentModel::noSolution(const std::string& text) const { throw CarvException(text); }

// Each tolerance is a fraction of the row's largest cost, so the limit that setEdges derives from
// it starts at average cost times tolFactor. Row 2, 4, 6 with factor 1.25 gives 4 / 6 * 1.25 =
// 0.833, hence a limit of 5 that admits 2 and 4 but not 6. A flat positive row has average equal
// to minimum and gets the factor itself.
void AssignmentModel::setCostTol() {
  if (!kind_.appendTolerances) costTolSrc_.clear();
  for (std::int64_t i = 0; i < nrOfSources_; ++i) {
    const double high = maxCostSrc_[i];
    const double low = minCostSrc_[i];
    const double avg = avgCostSrc_[i];
    // A row of zeros has no scale: its tolerance is the factor itself (every
    // cost 0 is within any limit of 0 anyway).
    if (high == 0) {
      costTolSrc_.push_back(kind_.tolFactor);
    } else if (avg > low) {
      costTolSrc_.push_back(avg / high * kind_.tolFactor);
    } else {
      costTolSrc_.push_back(low / high * kind_.tolFactor);
    }
  }
}

bool AssignmentModel::checkCostTol() const {
  return std::any_of(costTolSrc_.begin(), costTolSrc_.end(), [](double t) { return t < 1; });
}

// Passes repeat until each destination has at least one pair. The pair list is rebuilt on every
// pass, while destInEdges and marked carry over, because a pair admitted under a lower limit is
// admitted again under a higher one.
void AssignmentModel::setEdges() {
  std::vector<char> destInEdges(static_cast<std::size_t>(nrOfDestinations_), 0);
  std::int64_t marked = 0;
  for (;;) {
    edges_.clear();
    vCosts_ = Json::array();
    // Whether a later pass could admit more: some limit still below its row's
    // largest cost. Once every tolerance is 1 or more, every pair that can ever
    // enter has entered, and a destination still without one never gets it.
    bool widenable = false;
    for (std::int64_t i = 0; i < nrOfSources_; ++i) {
      // The adder is applied to the stored tolerance and itself grows between passes, so widening
      // accelerates: from 0.5 with adder 0 the tolerances run 0.5, 0.6, 0.8, 1.1. Both values
      // outlive the call, and a later call continues from them.
      costTolSrc_[i] += costTolAdder_;
      const double maxCost = maxCostSrc_[i] * costTolSrc_[i];
      if (costTolSrc_[i] < 1) widenable = true;
      const auto& row = costs_[i];
      for (std::int64_t j = 0; j < nrOfDestinations_; ++j) {
        const double cost = row[j];
        // Without capacities the limits are ignored and each pair enters. With them a cost equal
        // to the limit still enters.
        const bool enters = isCap_ == 0 || (cost <= maxCost && (!kind_.bigMEdges || cost < kNoConnection));
        if (!enters) continue;
        edges_.emplace_back(i + 1, j + 1);
        vCosts_.push_back(varCosts_[i][j]);
        if (!destInEdges[j]) {
          destInEdges[j] = 1;
          ++marked;
        }
      }
    }
    if (marked == nrOfDestinations_) return;
    // Reached only with a destination still unmarked, which is also what guarantees that the
    // search loop below stops inside the vector.
    if (!widenable || isCap_ == 0) {
      std::int64_t j = 0;
      while (destInEdges[j]) ++j;
      noSolution(" No solution has been found: destination " + std::to_string(j + 1) + " has no cost within reach");
    }
    costTolAdder_ += kRelaxationWidening;
  }
}

void AssignmentModel::checkCapacitatedEdges() const {
  // The widening of the edges could never end on these rows: a negative largest
  // cost makes the limit fall as the tolerance grows, and a destination whose
  // every cost is bigM or more never gets an edge.
  for (std::int64_t i = 0; i < nrOfSources_; ++i)
    if (maxCostSrc_[i] < 0)
      throw CarvException("Carvanta error: Wrong matrix. Every cost of source " + std::to_string(i + 1) +
                          " is negative.");
  if (!kind_.bigMEdges) return;
  for (std::int64_t j = 0; j < nrOfDestinations_; ++j) {
    bool reachable = false;
    for (std::int64_t i = 0; i < nrOfSources_ && !reachable; ++i) reachable = costs_[i][j] < kNoConnection;
    if (!reachable)
      noSolution(" No solution has been found: destination " + std::to_string(j + 1) + " has no cost below 1000000000");
  }
}

// The exact path's counterpart to setEdges. Pairs and costs are appended in step because c_ is
// indexed by edgesSet_, so the k-th cost must belong to the k-th pair.
void AssignmentModel::allEdges() {
  edges_.clear();
  vCosts_ = Json::array();
  for (std::int64_t i = 0; i < nrOfSources_; ++i)
    for (std::int64_t j = 0; j < nrOfDestinations_; ++j) {
      edges_.emplace_back(i + 1, j + 1);
      vCosts_.push_back(varCosts_[i][j]);
    }
  edgesSet_->setValues(pairList(edges_));
  c_->setValues(vCosts_);
}

// The order matters: c_ needs edgesSet_, and makeParameters() must find c_ and isRelaxed_ already
// made, since its list has to include them. Later runs reuse these same objects with new values.
void AssignmentModel::prepareRunData() {
  sources_ = std::make_shared<ModraSet>("sources");
  sources_->setValues(1, nrOfSources_);
  destinations_ = std::make_shared<ModraSet>("destinations");
  destinations_->setValues(1, nrOfDestinations_);
  edgesSet_ = std::make_shared<ModraSet>("edges", 2);
  fixedEdges_ = {kPlaceholder};
  fixedEdgesSet_ = std::make_shared<ModraSet>("fixedEdges", 2);
  fixedEdgesSet_->setValues(pairList(fixedEdges_));
  c_ = std::make_shared<ModraParameter>("c", edgesSet_);
  isRelaxed_ = std::make_shared<ModraParameter>("isRelaxed");
  params_ = makeParameters();
}

pyModra::ModraParameterPtr AssignmentModel::scalar(const std::string& name, const Json& value) {
  auto param = std::make_shared<ModraParameter>(name);
  param->setValues(value);
  return param;
}

std::unique_ptr<pyModra::Modra> AssignmentModel::newRun(const ModelCopy& copy, const std::vector<std::string>& options,
                                                        bool optionsFirst) {
  auto run = std::make_unique<pyModra::Modra>(copy.path());
  if (optionsFirst) addOptions(*run, options);
  run->setSets(fixedEdgesSet_, edgesSet_, sources_, destinations_);
  run->setParameters(params_);
  run->debug(false);
  if (!optionsFirst) addOptions(*run, options);
  return run;
}

void AssignmentModel::relaxationPhase(SolveState& state, const ModelCopy& copy) {
  for (;;) {
    setEdges();
    edgesSet_->setValues(pairList(edges_));
    c_->setValues(vCosts_);
    isRelaxed_->setValues(1);
    // No gap is passed here; only the integer runs in solve() get one.
    model_ = newRun(copy, solverOptions(secondsLeft(maxSolvingTime_, state.clock.seconds()), nullptr), false);
    log("    ... solving relaxtion ");
    model_->solve();
    if (model_->solverStatus() == pyModra::SOLVER_OK) {
      readSolution();
      log("        ... Solution has been found with obj value " + base::formatReal(model_->solution()->value()) + " ");
      return;
    }
    log("        ... No solution has been found");
    // With no tolerance below 1 left, widening could not admit further pairs, so another
    // relaxation would be pointless.
    if (!checkCostTol()) noSolution(" No solution has been found with relaxation - checkTol");
    costTolAdder_ += kRelaxationWidening;
    setCostTol();
    if (state.clock.seconds() > static_cast<double>(maxSolvingTime_))
      noSolution(" No solution has been found with relaxation ");
  }
}

// Reads the activities of the relaxation still held in model_, so it must run before solve()
// replaces model_ and while edges_ is the list that run was given. A random number is drawn only
// for pairs at 0; pairs the relaxation uses stay free.
void AssignmentModel::fixVariables() {
  std::vector<Pair> fixed;
  try {
    auto x = model_->family("x");
    for (const auto& [i, j] : edges_) {
      if (x->at(Json::array({i, j}))->activity() != 0) continue;
      if (settings_.uniform() < fixVarProb_.get<double>()) fixed.emplace_back(i, j);
    }
  } catch (const std::exception& e) {
    throw CarvException(std::string("Error while fixing vars <") + e.what() + ">");
  }
  // A choice without pairs holds the placeholder, which names no pair: the
  // rank-2 set of the model data cannot be empty.
  if (fixed.empty()) fixed.push_back(kPlaceholder);
  fixedEdges_ = std::move(fixed);
}

// Serves relaxations and integer runs alike, so solutionStatus may be true and the results filled
// from a relaxation even if solve() later throws.
void AssignmentModel::readSolution() {
  totalCosts_ = model_->solution()->value();
  shares_.assign(static_cast<std::size_t>(nrOfSources_),
                 std::vector<double>(static_cast<std::size_t>(nrOfDestinations_), 0.0));
  activeSources_.assign(static_cast<std::size_t>(nrOfSources_), 0);
  solutionStatus = true;
  auto y = model_->family("y");
  auto x = model_->family("x");
  for (std::int64_t i = 1; i <= nrOfSources_; ++i) {
    // Exact comparison with 1: a source that a relaxation opens only fractionally is not counted
    // as active.
    if (y->at(Json(i))->activity() == 1) activeSources_[i - 1] = 1;
    for (std::int64_t j = 1; j <= nrOfDestinations_; ++j) {
      const double a = x->at(Json::array({i, j}))->activity();
      if (!(a > kShareThreshold)) continue;
      shares_[i - 1][j - 1] = a;
      double largest = 0;
      for (const auto& row : shares_) largest = std::max(largest, row[j - 1]);
      // The destination maps to the source with its largest share. The column already includes a,
      // so the test holds when no earlier row is larger: shares 0.6 and 0.4 keep source 1, while
      // 0.5 and 0.5 end at source 2.
      if (a >= largest) destSourceMapping_[j - 1] = i;
    }
  }
  // Comes last because a kind's valueOf() may compute the objective from the shares just read.
  totalCosts_ = valueOf(totalCosts_);
}

void AssignmentModel::solve() {
  SolveState state;
  const bool heuristic = nrOfNodes_ > kind_.nodeThreshold;
  if (heuristic && isCap_ == 1) checkCapacitatedEdges();
  prepareRunData();
  costTolAdder_ = 0;
  setCostTol();
  ModelCopy copy(settings_.modelFolder, kind_.fileName);
  fixVarProb_ = kFixVarProbStart;
  for (;;) {
    if (heuristic) {
      relaxationPhase(state, copy);
      log("    ... solving fixed model ");
      fixVariables();
    } else {
      allEdges();
    }
    fixedEdgesSet_->setValues(pairList(fixedEdges_));
    isRelaxed_->setValues(0);
    const double elapsed = state.clock.seconds();
    if (elapsed > static_cast<double>(maxSolvingTime_)) noSolution(" No solution has been found");
    model_ = newRun(copy, solverOptions(secondsLeft(maxSolvingTime_, elapsed), &mipGap_), true);
    model_->solve();
    if (model_->solverStatus() == pyModra::SOLVER_OK) {
      readSolution();
      return;
    }
    log("    ... No solution has been found after " + std::to_string(state.tries) + " tries");
    // The wider tolerances matter only to the heuristic, as allEdges() does not read them.
    costTolAdder_ += kRetryWidening;
    setCostTol();
    const double lowered = fixVarProb_.get<double>() - kFixVarProbStep;
    // Clamped because repeated subtraction is inexact: after four steps from 0.4 about 2.8e-17
    // remains, and the fifth would go negative.
    fixVarProb_ = lowered < 0 ? Json(0) : Json(lowered);
    ++state.tries;
    log("    ... new try with fixVarProb: " + numberText(fixVarProb_));
    // tries has already been raised, so the fifth failure arrives here as 6 and ends the loop. The
    // message then names 5, or 6 for a kind with countTriesAfterIncrement.
    if (state.tries > kMaxTries || state.clock.seconds() > static_cast<double>(maxSolvingTime_)) {
      const int named = kind_.countTriesAfterIncrement ? state.tries : state.tries - 1;
      noSolution(" No solution has been found after " + std::to_string(named) + " tries");
    }
  }
}

}  // namespace pyCarvanta::detail
