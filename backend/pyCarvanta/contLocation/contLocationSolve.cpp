// The multi-start solve of the continuous location models: the discrete and the
// random starts, the location-allocation improvement and the transportation
// problems of a capacitated allocation.
#include <algorithm>
#include <cmath>
#include <exception>
#include <numeric>
#include <utility>

#include "base/rounding.h"
#include "base/text.h"
#include "pyCarvanta/Tpp.h"
#include "pyCarvanta/contLocation/contLocation.h"
#include "pyCarvanta/pCentre.h"
#include "pyCarvanta/pMedian.h"

namespace pyCarvanta::contLocation {

using base::Json;

namespace {

// Searches for good facility locations from several starts and keeps the best result. The solve
// takes a discrete start first, falling back to a random one, and passes it to the improvement
// loop, which alternates allocation and location until the objective stops falling, the deadline
// passes or the iteration limit is reached. Allocation turns to transportation models when the
// nearest facilities lack capacity. The stages share deadline_, which must be set before they run,
// and the random generator, whose state moves on with each draw.
constexpr int kMaxIterations = 100;
// A flow up to this size counts as none, so numerical residue does not make a facility a supplier.
constexpr double kFlowFloor = 1e-9;
// Added to each weight so that customers can still be drawn when all the weights are zero.
constexpr double kDrawFloor = 1e-12;

// A value rounded to 4 places in its shortest form (1234.5678, 812.5).
std::string fourPlaces(double value) { return base::formatReal(base::roundHalfEven(value, 4)); }

// Copies rows in the order of the list: row k of the result is row rows[k] of A, so callers can
// match results by position.
Points rowsOf(const Points& A, const std::vector<Eigen::Index>& rows) {
  Points X(static_cast<Eigen::Index>(rows.size()), 3);
  for (std::size_t k = 0; k < rows.size(); ++k) X.row(static_cast<Eigen::Index>(k)) = A.row(rows[k]);
  return X;
}

}  // namespace

void ContLocation::log(const std::string& line) const {
  if (settings_.logger != nullptr) settings_.logger->info(kContLocationLogger, line);
}

void ContLocation::solve() {
  deadline_ = now() + static_cast<double>(maxSolvingTime_);
  // Cleared before the search, so a solve that fails or throws leaves the list accessors empty.
  solutionStatus_ = false;
  startsDone_ = 0;
  std::optional<Solution> best;
  for (std::int64_t start = 0; start < nrOfStarts_; ++start) {
    // The first start runs whatever the time budget; later ones begin only before the deadline.
    if (start > 0 && now() > deadline_) break;
    ++startsDone_;
    std::optional<Points> X;
    if (start == 0) X = discreteStart_();
    if (!X) X = randomStart_();
    std::optional<Solution> result = improve_(*X);
    // A start must improve by more than 1e-9, so equal results keep the earlier start.
    if (result && (!best || result->objValue < best->objValue - 1e-09)) {
      best = std::move(result);
      log("    ... start " + std::to_string(start) + ": new best solution " + fourPlaces(best->objValue));
    }
  }
  if (!best) {
    if (message_.empty()) message_ = "no solution has been found";
    log("    ... " + message_);
    return;
  }
  objValue_ = best->objValue;
  X_ = std::move(best->X);
  flows_ = std::move(best->flows);
  solutionStatus_ = true;
  message_ = "solution has been found";
}

std::optional<Points> ContLocation::discreteStart_() {
  std::vector<Eigen::Index> active;
  double value = 0;
  // A failure here costs just this start: any standard exception is logged and the solve goes on
  // with a random start.
  try {
    const Matrix km = angles(A_, A_) * EARTH_RADIUS;
    Json D = Json::array();
    for (Eigen::Index i = 0; i < n_; ++i) {
      Json row = Json::array();
      for (Eigen::Index j = 0; j < n_; ++j) row.push_back(km(i, j) * costFactors_[j]);
      D.push_back(std::move(row));
    }
    // Uncapacitated demands were reset to 1, so they are recovered from the weights: weight 10
    // with cost factor 2 gives 5. The lower bound kEps keeps a factor of 0 from dividing by zero.
    Json dem = Json::array();
    for (Eigen::Index j = 0; j < n_; ++j)
      dem.push_back(isCapacitated_ ? demands_[j] : weights_[j] / std::max(costFactors_[j], kEps));
    // The sites here are customers, not numbered facilities, so capacities can be passed on only
    // when all are equal. Otherwise the start ignores them, and allocate_ applies them later.
    bool isCap = isCapacitated_;
    for (const Json& c : capacities_) isCap = isCap && c == capacities_[0];
    const Json supplies = Json::array_t(static_cast<std::size_t>(n_), isCap ? capacities_[0] : Json(0));
    // At most about half of the remaining time goes to this start, leaving the rest for the
    // improvement: 60 seconds left give a limit of 30.
    const PMedianOptions options{
        .mipGap = mipGap_, .maxSolvingTime = std::max<std::int64_t>(1, remaining_() / 2), .settings = settings_};
    std::unique_ptr<PMedian> model;
    if (isMinimax_)
      model = std::make_unique<PCentre>(p_, D, supplies, dem, isCap, isWeighted_, options);
    else
      model = std::make_unique<PMedian>(p_, D, supplies, dem, isCap, isWeighted_, options);
    model->solve();
    if (!model->isSolution()) return std::nullopt;
    const std::vector<int>& open = model->getActiveSources();
    for (std::size_t i = 0; i < open.size(); ++i)
      if (open[i] == 1) active.push_back(static_cast<Eigen::Index>(i));
    value = model->getObjValue();
  } catch (const std::exception& e) {
    log("    ... discrete start solution failed: " + std::string(e.what()));
    return std::nullopt;
  }
  // Later stages pair row k of the locations with capacity k, so a start with fewer or more than p
  // open sites cannot be used.
  if (static_cast<std::int64_t>(active.size()) != p_) return std::nullopt;
  log("    ... discrete start solution " + fourPlaces(value));
  return rowsOf(A_, active);
}

std::size_t ContLocation::weightedDraw(const Eigen::VectorXd& v) {
  // 53 random bits as a real in [0, 1): the same on every platform.
  const double u = static_cast<double>(random_() >> 11) * 0x1.0p-53;
  // Added in the same order as the running sum below, so both end at the same value.
  double total = 0;
  for (Eigen::Index j = 0; j < v.size(); ++j) total += v[j];
  const double t = u * total;
  double cumulative = 0;
  for (Eigen::Index j = 0; j < v.size(); ++j) {
    cumulative += v[j];
    // With v = [1, 3] and u = 0.5 the target is 2: the running sum 1 is too small, 4 exceeds it,
    // and index 1 is drawn. The strict comparison passes over leading zero entries even when the
    // target is 0.
    if (cumulative > t) return static_cast<std::size_t>(j);
  }
  // Reached when the entries are all zero, or when rounding lifts the target to the total.
  return static_cast<std::size_t>(v.size() - 1);
}

Points ContLocation::randomStart_() {
  const Eigen::VectorXd w = weights_.array() + kDrawFloor;
  std::vector<Eigen::Index> chosen{static_cast<Eigen::Index>(weightedDraw(w))};
  Eigen::VectorXd nearest = angles(Vec3(A_.row(chosen[0]).transpose()), A_);
  for (std::int64_t k = 1; k < p_; ++k) {
    // Squared distance to the nearest chosen site favours customers far from all of them and
    // leaves almost no chance to those already chosen.
    Eigen::VectorXd v = w.array() * nearest.array().square();
    // When no customer is away from the chosen sites, the draw goes by weight alone, and a site
    // may repeat.
    if (v.sum() <= 0) v = w;
    chosen.push_back(static_cast<Eigen::Index>(weightedDraw(v)));
    nearest = nearest.cwiseMin(angles(Vec3(A_.row(chosen.back()).transpose()), A_));
  }
  return rowsOf(A_, chosen);
}

std::optional<ContLocation::Solution> ContLocation::improve_(const Points& start) {
  std::optional<Solution> best;
  Points X = start;
  for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
    std::optional<Matrix> flows = allocate_(X);
    // With no allocation for the moved locations, the best solution of the earlier rounds still
    // stands; in the first round there is none.
    if (!flows) break;
    const double obj = objective_(X, *flows);
    // The gain must exceed a relative tolerance: at an objective of 5000 it has to be more than
    // 0.000005. This stops the loop from chasing rounding noise.
    if (best && obj >= best->objValue - 1e-9 * std::max(1.0, std::abs(best->objValue))) break;
    // Locations are stored with the flows allocated to them, before the deadline test, so a late
    // first round still gives a solution.
    best = Solution{obj, X, std::move(*flows)};
    ++nrOfIterations_;
    if (now() > deadline_) break;
    X = locate_(X, best->flows);
  }
  return best;
}

std::optional<ContLocation::Matrix> ContLocation::allocate_(const Points& X) {
  const Matrix dist = angles(X, A_) * EARTH_RADIUS;
  Matrix flows = Matrix::Zero(X.rows(), n_);
  // A customer's weight scales its distances to all facilities alike, so the nearest by km is also
  // the cheapest.
  for (Eigen::Index j = 0; j < n_; ++j) {
    Eigen::Index k = 0;
    dist.col(j).minCoeff(&k);  // the lowest index on ties
    flows(k, j) = demands_[j];
  }
  if (!isCapacitated_) return flows;
  // If the nearest-facility flows respect the capacities, no other allocation can be better, and
  // the transportation model is not needed.
  bool fits = true;
  for (Eigen::Index k = 0; k < flows.rows(); ++k)
    fits = fits && flows.row(k).sum() <= capacities_[static_cast<std::size_t>(k)].get<double>() + kFlowFloor;
  if (fits) return flows;

  // The p-median prices each unit of flow, so the weight is divided by the demand. The minimax
  // objective compares whole customers and takes the full weight.
  const Eigen::VectorXd w = isMinimax_ ? weights_ : unitWeights_();
  const Matrix costs = dist.array().rowwise() * w.transpose().array();
  // With a limit of 40, a cost of 35 stays as it is and one of 52 is replaced by "M".
  auto asJson = [&](double limit) {
    Json rows = Json::array();
    for (Eigen::Index k = 0; k < costs.rows(); ++k) {
      Json row = Json::array();
      for (Eigen::Index j = 0; j < n_; ++j) row.push_back(costs(k, j) > limit ? Json("M") : Json(costs(k, j)));
      rows.push_back(std::move(row));
    }
    return rows;
  };
  constexpr double kNoLimit = std::numeric_limits<double>::infinity();
  std::optional<Matrix> first = tpp_(asJson(kNoLimit), isMinimax_ ? "minimax" : "min");
  if (!first || !isMinimax_) return first;

  // Keep the bottleneck and spend the least weighted distance below it.
  double z = 0;
  for (Eigen::Index k = 0; k < costs.rows(); ++k)
    for (Eigen::Index j = 0; j < n_; ++j)
      if ((*first)(k, j) > kFlowFloor) z = std::max(z, costs(k, j));
  // The margin keeps the bottleneck cell itself below the limit despite rounding.
  const double tol = 1e-9 * std::max(1.0, z);
  // Quiet, because a failure here is no failure of the allocation: the first result is still valid
  // and is returned.
  std::optional<Matrix> second = tpp_(asJson(z + tol), "min", true);
  return second ? second : first;
}

std::optional<ContLocation::Matrix> ContLocation::tpp_(const Json& costs, const std::string& objSense, bool quiet) {
  Json demands = Json::array();
  for (Eigen::Index j = 0; j < n_; ++j) demands.push_back(demands_[j]);
  // Declared outside the try block because the model is gone once that block ends.
  Json flows;
  try {
    Tpp model(costs, capacities_, demands,
              TppOptions{.objSense = objSense,
                         .isSingleSource = isSingleSource_,
                         .mipGap = mipGap_,
                         .maxSolvingTime = remaining_(),
                         .logger = settings_.logger,
                         .modelFolder = settings_.modelFolder});
    model.solve();
    if (!model.isSolution()) {
      if (!quiet) message_ = "no allocation has been found";
      return std::nullopt;
    }
    flows = model.getFlows();
  } catch (const CarvException& e) {
    // Only a CarvException becomes a missing allocation; other exceptions pass through to the
    // caller of the solve.
    if (!quiet) message_ = "no allocation has been found (" + base::trimmed(e.what()) + ")";
    return std::nullopt;
  }
  Matrix out = Matrix::Zero(p_, n_);
  for (Eigen::Index k = 0; k < p_; ++k)
    for (Eigen::Index j = 0; j < n_; ++j)
      out(k, j) = flows.at(static_cast<std::size_t>(k)).at(static_cast<std::size_t>(j)).get<double>();
  return out;
}

Points ContLocation::locate_(const Points& X, const Matrix& flows) {
  Points Xn = X;
  // The shares matter to the p-median alone; the p-centre gets an empty matrix that is never read.
  const Matrix shares = isMinimax_ ? Matrix() : served_(flows);
  std::vector<Eigen::Index> unused;
  for (Eigen::Index k = 0; k < X.rows(); ++k) {
    std::vector<Eigen::Index> rows;
    for (Eigen::Index j = 0; j < n_; ++j)
      if (flows(k, j) > kFlowFloor) rows.push_back(j);
    // Without customers there is no point to compute, so the facility keeps its place for now and
    // is moved after the others.
    if (rows.empty()) {
      unused.push_back(k);
      continue;
    }
    // In the p-median a facility that serves a quarter of a customer of weight 10 sees weight 2.5.
    // In the p-centre any supplier sees the full weight.
    Weights w(static_cast<Eigen::Index>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
      w[static_cast<Eigen::Index>(i)] = isMinimax_ ? weights_[rows[i]] : shares(k, rows[i]) * weights_[rows[i]];
    Xn.row(k) = location_(rowsOf(A_, rows), w, X.row(k).transpose()).transpose();
  }
  if (unused.empty()) return Xn;

  // Idle facilities move onto the customers that are worst served by the new locations.
  const Matrix theta = angles(Xn, A_);
  std::vector<double> worst(static_cast<std::size_t>(n_), 0.0);
  // Ranks by the weighted angle to the farthest supplier. Idle facilities have no flow, so their
  // old positions do not count.
  for (Eigen::Index j = 0; j < n_; ++j) {
    double served = 0;
    for (Eigen::Index k = 0; k < Xn.rows(); ++k)
      if (flows(k, j) > kFlowFloor) served = std::max(served, theta(k, j));
    worst[static_cast<std::size_t>(j)] = served * weights_[j];
  }
  std::vector<Eigen::Index> ranking(static_cast<std::size_t>(n_));
  std::iota(ranking.begin(), ranking.end(), Eigen::Index{0});
  // The stable sort keeps equally served customers in index order, which makes the choice
  // repeatable.
  std::stable_sort(ranking.begin(), ranking.end(), [&](Eigen::Index a, Eigen::Index b) {
    return worst[static_cast<std::size_t>(a)] > worst[static_cast<std::size_t>(b)];
  });
  // Each idle facility takes a different customer: with worst = [0.1, 0.4, 0.3] two idle ones go
  // to customers 1 and 2. The index stays in range because p is at most n.
  for (std::size_t i = 0; i < unused.size(); ++i) Xn.row(unused[i]) = A_.row(ranking[i]);
  return Xn;
}

}  // namespace pyCarvanta::contLocation
