// Solving the transportation model: the exact run, the relax-and-fix heuristic
// with its widening cost tolerances, the edges of a run, the fixing of edges
// after a relaxation and the reading of the final solution.
#include <chrono>
#include <cmath>
#include <exception>
#include <optional>
#include <random>
#include <system_error>

#include "base/paths.h"
#include "pyCarvanta/Tpp.h"
#include "pyCarvanta/TppNumbers.h"
#include "pyModra/pyModra.h"

namespace pyCarvanta {

using base::Json;
using pyModra::Modra;
using pyModra::ModraParameter;
using pyModra::ModraParameterPtr;
using pyModra::ModraSet;
using pyModra::ModraSetPtr;

namespace tpp {

std::string numberText(const Json& v) {
  if (!isReal(v)) return base::textOf(v);
  const double x = v.get<double>();
  if (std::isfinite(x) && x == std::trunc(x) && std::fabs(x) < 1e16) {
    std::string text = base::formatReal(x);
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
    return text;
  }
  return base::formatReal(x);
}

}  // namespace tpp

namespace {

constexpr double kUsed = 1e-9;
// A use indicator is whole in the exact run: the solver takes one within its
// integer tolerance of 0 for 0. The flow that this leaves on the unused edge,
// up to the solver's feasibility tolerance, is none.
constexpr double kUseIndicatorSet = 0.5;
constexpr double kFlowTrace = 1e-6;

// The process's uniform draws on [0, 1), never seeded by the system.
double processDraw() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  return static_cast<double>(generator() >> 11) * 0x1.0p-53;
}

Json pairList(const std::vector<TppEdge>& pairs) {
  Json out = Json::array();
  for (const auto& [i, j] : pairs) out.push_back(Json::array({i, j}));
  return out;
}

ModraParameterPtr scalar(const std::string& name, const Json& value) {
  auto p = std::make_shared<ModraParameter>(name);
  p->setValues(value);
  return p;
}

}  // namespace

// The model data of one solve: created once, given new values between runs.
struct Tpp::RunData {
  ModraSetPtr fixedEdges = std::make_shared<ModraSet>("fixedEdges", 2);
  ModraSetPtr sources = std::make_shared<ModraSet>("sources");
  ModraSetPtr destinations = std::make_shared<ModraSet>("destinations");
  ModraSetPtr edges = std::make_shared<ModraSet>("edges", 2);
  ModraParameterPtr minS, maxS, minD, maxD, singleD, objSense, valueMode, maxBlock, minBlock, costBlockMode,
      singleSourceMode, supplyConMode, demandConMode, fixedCostMode, relaxedMode, M, c, fc, caps;
  std::filesystem::path modelName;
};

std::int64_t Tpp::remainingSeconds(std::int64_t budget, double elapsed) {
  return budget - static_cast<std::int64_t>(std::nearbyint(elapsed));
}

std::int64_t Tpp::passSeconds(std::int64_t budget, double elapsed) {
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor(static_cast<double>(budget) - elapsed)));
}

double Tpp::now() const {
  if (clock_) return clock_();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Tpp::log(const std::string& line) const {
  if (logger_ != nullptr) logger_->info(kTppLogger, line);
}

void Tpp::solve() {
  const double start = now();
  std::int64_t timeLimit = maxSolvingTime_;
  resetSolution();
  model_.reset();

  RunData d;
  fixedEdges_ = {{-1, -1}};
  d.fixedEdges->setValues(pairList(fixedEdges_));
  d.sources->setValues(1, nrOfSources_);
  d.destinations->setValues(1, nrOfDestinations_);
  Json minS = Json::array(), maxS = Json::array(), minD = Json::array(), maxD = Json::array();
  Json supply = 0, demand = 0;
  for (const Source& s : sources_) {
    minS.push_back(isSupplyCon_ ? s.minSupply() : Json(0));
    maxS.push_back(isSupplyCon_ ? s.maxSupply() : s.supply());
    supply = tpp::add(supply, maxS.back());
  }
  for (const Destination& t : destinations_) {
    minD.push_back(isDemandCon_ ? t.minDemand() : Json(0));
    maxD.push_back(isDemandCon_ ? t.maxDemand() : t.demand());
    demand = tpp::add(demand, maxD.back());
  }
  d.minS = std::make_shared<ModraParameter>("minS", d.sources);
  d.minS->setValues(minS);
  d.maxS = std::make_shared<ModraParameter>("maxS", d.sources);
  d.maxS->setValues(maxS);
  d.minD = std::make_shared<ModraParameter>("minD", d.destinations);
  d.minD->setValues(minD);
  d.maxD = std::make_shared<ModraParameter>("maxD", d.destinations);
  d.maxD->setValues(maxD);
  // What the one source of a destination ships under single sourcing: its
  // demand, also where demand ranges are given (the range only bounds it).
  Json singleD = Json::array();
  for (const Destination& t : destinations_) singleD.push_back(t.demand());
  d.singleD = std::make_shared<ModraParameter>("singleD", d.destinations);
  d.singleD->setValues(singleD);
  d.objSense = scalar("objSense", objSense_);
  d.valueMode = scalar("valueMode", tpp::less(demand, supply) ? 0 : tpp::less(supply, demand) ? 1 : 2);
  d.maxBlock = scalar("maxBlock", isBlockCon_ ? maxBlock_ : Json(bigM));
  d.minBlock = scalar("minBlock", isBlockCon_ ? minBlock_ : Json(0));
  d.costBlockMode = scalar("costBlockMode", isBlockCon_ ? 1 : 0);
  d.singleSourceMode = scalar("singleSourceMode", isSingleSourceCon_ ? 1 : 0);
  d.supplyConMode = scalar("supplyConMode", isSupplyCon_ ? 1 : 0);
  d.demandConMode = scalar("demandConMode", isDemandCon_ ? 1 : 0);
  d.fixedCostMode = scalar("fixedCostMode", isFixedCosts_ ? 1 : 0);
  d.relaxedMode = scalar("relaxedMode", 1);
  d.M = scalar("M", bigM);
  d.c = std::make_shared<ModraParameter>("c", d.edges);
  d.fc = std::make_shared<ModraParameter>("fc", d.edges);
  d.caps = std::make_shared<ModraParameter>("caps", d.edges);

  // The run copy lies in a private folder of this model's own, so that two
  // models never share a copy; the folder goes with the model.
  if (runFolder_) {
    std::error_code ec;
    std::filesystem::remove_all(*runFolder_, ec);
    runFolder_.reset();
  }
  runFolder_ = base::makeTempDir("tpp_");
  d.modelName = *runFolder_ / "Tpp.modra";
  std::filesystem::copy_file(modelName_, d.modelName, std::filesystem::copy_options::overwrite_existing);
  if (solverLogFile_.empty()) solverLogFile_ = (base::privateDir() / "HiGHS.log").string();

  const bool heuristic = (isFixedCosts_ || isSingleSourceCon_ || objSense_ == 2) && nrOfNodes_ > nodeHeuristics_;
  auto setEdgeValues = [&] {
    d.edges->setValues(pairList(edges_));
    d.c->setValues(Json(vCosts_));
    d.fc->setValues(Json(fCosts_));
    d.caps->setValues(Json(capacities_));
  };

  if (!heuristic) {
    log("    ... solving model ");
    costTolAdder_ = 1;
    setCostTol();
    setEdges(true);
    setEdgeValues();
    finalRun(d, timeLimit);
    return;
  }

  log("    ... solving relaxtion ");
  costTolAdder_ = 0;
  setCostTol();
  while (true) {
    model_ = std::make_unique<Modra>(d.modelName.string());
    model_->debug(debug_);
    model_->setOutput(false);
    log("        ... with cost tolerance adder of " + tpp::numberText(costTolAdder_) + " ");
    setEdges();
    setEdgeValues();
    d.relaxedMode->setValues(1);
    newModel(d, true, passSeconds(timeLimit, now() - start));
    if (solveModel()) {
      log("        ... Solution has been found with obj value " + tpp::numberText(model_->solution()->value()) + " ");
      break;
    }
    log("        ... No solution has been found");
    if (!checkCostTol()) throw TppException(" No solution has been found with relaxation");
    costTolAdder_ = tpp::add(costTolAdder_, 0.1);
    if (now() - start > static_cast<double>(timeLimit))
      throw TppException(" No solution has been found  with relaxation");
  }

  log("    ... solving fixed model ");
  fixVarProb_ = 0.6;
  fixVariables();
  // The model data refuse an empty set: without any fixed edge the placeholder
  // pair, which names no edge, stands for none.
  if (fixedEdges_.empty()) fixedEdges_ = {{-1, -1}};
  d.fixedEdges->setValues(pairList(fixedEdges_));
  timeLimit = remainingSeconds(timeLimit, now() - start);
  if (timeLimit < 0) throw TppException("No solution has been found with relaxation");
  finalRun(d, timeLimit);
}

// Data and options of one run on the prepared model object, in the order of
// the calls: a relaxation pass (its time limit the whole seconds left) or the
// final run (time limit and gap).
void Tpp::newModel(RunData& d, bool relaxed, std::int64_t timeLimit) {
  auto options = [&] {
    runOptions_ = {"-solver highs", "-opt highs log_file=" + solverLogFile_,
                   "-opt highs time_limit=" + std::to_string(timeLimit)};
    if (!relaxed) runOptions_.push_back("-opt highs mip_rel_gap=" + tpp::numberText(mipGap_));
    for (const std::string& option : runOptions_) model_->setOption(option);
  };
  if (!relaxed) options();
  model_->setSets(d.fixedEdges, d.edges, d.sources, d.destinations);
  model_->setParameters(d.objSense, d.valueMode, d.fixedCostMode, d.singleSourceMode, d.supplyConMode, d.demandConMode);
  model_->setParameters(d.c, d.M, d.minS, d.maxS, d.minD, d.maxD, d.caps, d.fc, d.relaxedMode, d.singleD);
  model_->setParameters(d.costBlockMode, d.minBlock, d.maxBlock);
  if (relaxed) {
    options();
  } else {
    model_->debug(debug_);
    model_->setOutput(false);
  }
}

void Tpp::finalRun(RunData& d, std::int64_t timeLimit) {
  d.relaxedMode->setValues(0);
  model_ = std::make_unique<Modra>(d.modelName.string());
  newModel(d, false, timeLimit);
  const bool isSolved = solveModel();
  std::error_code ec;
  std::filesystem::remove(d.modelName, ec);
  if (!isSolved) throw TppException("No solution has been found");
  log("    ... Solution has been found with obj value " + tpp::numberText(model_->solution()->value()) + " ");
  readSolution();
}

// A run without a solution keeps the solver's reason. A failure of the
// program itself is no missing solution: its ModraException goes to the caller.
bool Tpp::solveModel() {
  model_->solve();
  if (model_->solverStatus() != pyModra::SOLVER_OK) {
    solutionStatusMsg_ = model_->solverMessage();
    return false;
  }
  return true;
}

void Tpp::setCostTol() {
  costTolSrc_.clear();
  for (std::size_t s = 0; s < sources_.size(); ++s) {
    const double hi = tpp::real(maxCostSrc_[s]), lo = tpp::real(minCostSrc_[s]), avg = avgCostSrc_[s];
    if (hi == 0) {
      costTolSrc_.push_back(1.25);
    } else if (avg > lo) {
      costTolSrc_.push_back(avg / hi * 1.25);
    } else {
      costTolSrc_.push_back(lo / hi * 1.25);
    }
  }
}

bool Tpp::checkCostTol() const {
  for (double t : costTolSrc_)
    if (t < 1) return true;
  return false;
}

// The cost ceiling of a source is its largest finite rate times its tolerance.
// The exact run sees every connection (`everyRate`); a source whose rates are
// all negative keeps all of them, as a ceiling below its largest rate would
// leave it without any.
void Tpp::setEdges(bool everyRate) {
  edges_.clear();
  vCosts_.clear();
  fCosts_.clear();
  capacities_.clear();
  const double adder = tpp::real(costTolAdder_);
  for (std::size_t ii = 0; ii < sources_.size(); ++ii) {
    costTolSrc_[ii] += adder;
    const double hi = tpp::real(maxCostSrc_[ii]);
    const double maxCost = objSense_ == 1 || everyRate ? static_cast<double>(bigM) : hi < 0 ? hi : hi * costTolSrc_[ii];
    const std::int64_t i = sources_[ii].idx() - 1;
    for (const Destination& dest : destinations_) {
      const std::int64_t j = dest.idx() - 1;
      const double r = tpp::real(costs_[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
      if (r <= maxCost && r >= tpp::real(minBlock_) && r <= tpp::real(maxBlock_) && r < static_cast<double>(bigM))
        addEdge(i, j);
    }
  }
  checkEdges();
}

void Tpp::addEdge(std::int64_t i, std::int64_t j, const std::optional<Json>& cost) {
  const auto si = static_cast<std::size_t>(i), sj = static_cast<std::size_t>(j);
  edges_.emplace_back(i + 1, j + 1);
  vCosts_.push_back(cost ? *cost : costs_[si][sj]);
  fCosts_.push_back(isFixedCosts_ ? fixCosts_[si][sj] : Json(0));
  capacities_.push_back(isCapCon_ ? caps_[si][sj] : Json(bigM));
}

// A destination without any edge gets one from every source, so that the
// model keeps a way to serve it (at the cost bigM, or -bigM when maximising).
// A pair whose own rate is a number that the bounds for cost rates leave out
// keeps that rate also when maximising: the model's blocking then holds it at
// no flow, as it does when minimising, instead of the value -bigM letting the
// goods pass at a rate outside the bounds.
void Tpp::checkEdges() {
  std::vector<bool> served(destinations_.size(), false);
  for (const auto& [i, j] : edges_) served[static_cast<std::size_t>(j - 1)] = true;
  const auto blocked = [this](const Json& rate) {
    const double r = tpp::real(rate);
    return isBlockCon_ && r < static_cast<double>(bigM) && (r < tpp::real(minBlock_) || r > tpp::real(maxBlock_));
  };
  for (const Destination& dest : destinations_) {
    const auto j = static_cast<std::size_t>(dest.idx() - 1);
    if (served[j]) continue;
    for (const Source& s : sources_) {
      const bool far = objSense_ == 1 && !blocked(costs_[static_cast<std::size_t>(s.idx() - 1)][j]);
      addEdge(s.idx() - 1, dest.idx() - 1, far ? std::optional<Json>(Json(-bigM)) : std::nullopt);
    }
  }
}

void Tpp::fixVariables() {
  fixedEdges_.clear();
  for (const auto& [i, j] : edges_) {
    try {
      const double y = model_->family("y")->at(Json::array({i, j}))->activity();
      if (y != 0) continue;
      const double marginal = model_->family("supplies")->at(i)->marginal();
      if (!(std::fabs(marginal) == 0)) continue;
    } catch (const std::exception& e) {
      throw TppException(std::string("Error while fixing vars <") + e.what() + ">");
    }
    if ((draw_ ? draw_() : processDraw()) < fixVarProb_) fixedEdges_.emplace_back(i, j);
  }
}

void Tpp::readSolution() {
  solutionStatus_ = true;
  const auto solution = model_->solution();
  solutionStatusMsg_ = solution->status();
  objValue_ = solution->value();
  const bool useIndicators = isFixedCosts_ || isSingleSourceCon_ || objSense_ == 2;
  // The bottleneck value is the largest rate of a used edge itself (a real, as
  // the solver's value), not the solver's approximation of it; 0 when no edge
  // is used. The smallest and largest rates are those of the used edges, also
  // where every rate is negative (the contributions of a maximising problem)
  // or at least bigM; without a used edge they keep bigM and 0.
  std::optional<Json> bottleneck, lowest;
  // Fixed costs that the solver's point pays on edges without flow (a use set
  // where nothing is shipped: left within the gap, or taken for a negative
  // fixed cost of an edge that can carry nothing). They are no costs of the
  // plan, so the objective value of the plan leaves them out.
  Json idleFixedCosts = 0;
  for (const auto& [i, j] : edges_) {
    const auto si = static_cast<std::size_t>(i - 1), sj = static_cast<std::size_t>(j - 1);
    Json flow;
    bool unused = false;
    try {
      const Json key = Json::array({i, j});
      unused = useIndicators && !(model_->family("y")->at(key)->activity() > kUseIndicatorSet);
      // Single sourcing: the flow is the use times the demand.
      if (unused && isSingleSourceCon_) continue;
      flow = isSingleSourceCon_ ? tpp::mul(model_->family("y")->at(key)->activityValue(), destinations_.at(sj).demand())
                                : model_->family("x")->at(key)->activityValue();
      // A trace of flow on an unused edge would count it as used, at the rate
      // bigM for a penalty edge.
      if (unused && !(tpp::real(flow) > kFlowTrace)) continue;
    } catch (const std::exception& e) {
      throw TppException(std::string("Can't read the solution <") + e.what() + ">");
    }
    if (!(tpp::real(flow) > kUsed)) {
      if (isFixedCosts_ && !unused) idleFixedCosts = tpp::add(idleFixedCosts, fixCosts_[si][sj]);
      continue;
    }
    const Json& r = costs_[si][sj];
    if (!bottleneck || tpp::less(*bottleneck, r)) bottleneck = r;
    if (!lowest || tpp::less(r, *lowest)) lowest = r;
    flows_[si][sj] = flow;
    totalFlow_ = tpp::add(totalFlow_, flow);
    sources_[si].incFlow(flow);
    destinations_[sj].incFlow(flow);
    totalVarCosts_ = tpp::add(totalVarCosts_, tpp::mul(flow, r));
    if (isFixedCosts_) totalFixedCosts_ = tpp::add(totalFixedCosts_, fixCosts_[si][sj]);
  }
  totalCosts_ = tpp::add(totalVarCosts_, totalFixedCosts_);
  if (bottleneck) {
    minCostRate_ = *lowest;
    maxCostRate_ = *bottleneck;
  }
  if (objSense_ == 2) objValue_ = bottleneck ? tpp::real(*bottleneck) : 0.0;
  // Fixed costs lower a maximised objective and raise a minimised one; leaving
  // the idle ones out undoes that.
  if (tpp::real(idleFixedCosts) != 0)
    objValue_ = tpp::real(objValue_) + (objSense_ == 1 ? 1.0 : -1.0) * tpp::real(idleFixedCosts);
}

}  // namespace pyCarvanta
