// Construction with its input checks, the objectives, the served shares and the
// accessors of the continuous location models. The solve and its stages are in
// contLocationSolve.cpp.
#include "pyCarvanta/contLocation/contLocation.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include "pyCarvanta/contLocation/enclosingCap.h"
#include "pyCarvanta/contLocation/minimaxPoint.h"
#include "pyCarvanta/contLocation/weberPoint.h"
#include "pyCarvanta/tools.h"

namespace pyCarvanta::contLocation {

using base::Json;

namespace {

// Turns loosely typed input into the checked, derived fields of a location model and reads a
// finished solution back out as Json lists. The constructor runs top to bottom, since later checks
// use what earlier ones set: the coordinates give n_, which bounds p and fixes the list lengths,
// and p_ fixes the number of capacities. Solving then fills X_ and flows_, and the list accessors
// read both behind solutionStatus_. The two derived classes differ in the flag they pass down, in
// their objective and in the routine that places one facility.
constexpr double kTotalSlack = 1e-9;

[[noreturn]] void refuse(const std::string& text) { throw CarvException("Carvanta error: " + text); }

// Integers and reals; the truth values are neither here.
bool isNum(const Json& v) { return v.is_number(); }
// Unsigned integers count here too, but a real such as 3.0 does not, so p = 3.0 is refused.
bool isInt(const Json& v) { return v.is_number_integer(); }
double realOf(const Json& v) { return v.get<double>(); }

// The truth value of a loosely typed flag: null, false, 0 and empty values are false.
bool truthOf(const Json& v) {
  if (v.is_null()) return false;
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return realOf(v) != 0;
  // Only emptiness counts for text, so the string "false" is true.
  if (v.is_string() || v.is_array() || v.is_object()) return !v.empty();
  return true;
}

// Expects a list that vector_ has already accepted; integers are converted to reals.
Eigen::VectorXd realsOf(const Json& list) {
  Eigen::VectorXd out(static_cast<Eigen::Index>(list.size()));
  for (std::size_t j = 0; j < list.size(); ++j) out[static_cast<Eigen::Index>(j)] = realOf(list[j]);
  return out;
}

std::vector<std::array<double, 2>> checkedCoordinates(const Json& coordinates) {
  if (!coordinates.is_array() || coordinates.empty()) refuse("Wrong coordinates - list of [lat, lon] expected");
  std::vector<std::array<double, 2>> pairs;
  pairs.reserve(coordinates.size());
  for (const Json& c : coordinates) {
    // Comparisons with NaN are false, so a NaN fails the range tests.
    const bool ok = c.is_array() && c.size() == 2 && isNum(c[0]) && isNum(c[1]) && std::abs(realOf(c[0])) <= 90 &&
                    std::abs(realOf(c[1])) <= 180;
    // The limits themselves are accepted, so [90, 180] passes. The first bad pair ends the check
    // and is the one named in the message.
    if (!ok) refuse("Wrong coordinate <" + base::textOf(c) + "> - [lat, lon] in degrees expected");
    pairs.push_back({realOf(c[0]), realOf(c[1])});
  }
  return pairs;
}

// The sum of numbers as given: an integer when every one is an integer and the
// sum fits one (unsigned values above the int64 range included), else a real.
Json plainSum(const Json& list) {
  bool whole = true;
  for (const Json& v : list) whole = whole && isInt(v);
  if (whole) {
    // The 128-bit total cannot overflow while 64-bit values are added, so the range is tested once
    // at the end.
    __int128 total = 0;
    for (const Json& v : list)
      total += v.is_number_unsigned() ? static_cast<__int128>(v.get<std::uint64_t>()) : v.get<std::int64_t>();
    if (total >= std::numeric_limits<std::int64_t>::min() && total <= std::numeric_limits<std::int64_t>::max())
      return static_cast<std::int64_t>(total);
    // A total of 9223372036854775808 is one above the int64 range and is returned as unsigned.
    if (total > 0 && total <= std::numeric_limits<std::uint64_t>::max()) return static_cast<std::uint64_t>(total);
  }
  // Reached when a real is in the list or when the integer total fits neither 64-bit type.
  double total = 0;
  for (const Json& v : list) total += realOf(v);
  return total;
}

}  // namespace

Json ContLocation::vector_(const Json& vector, std::int64_t length, const std::string& name) {
  bool ok = vector.is_array() && static_cast<std::int64_t>(vector.size()) == length;
  // The number test comes before the conversion, so a text entry is refused here instead of
  // failing in realOf. An entry of 0 is accepted.
  if (ok)
    for (const Json& v : vector) ok = ok && isNum(v) && realOf(v) >= 0;
  if (!ok) refuse("Wrong " + name + " - " + std::to_string(length) + " non-negative numbers expected");
  return vector;
}

ContLocation::ContLocation(bool isMinimax, const Json& p, const Json& coordinates, const Json& demands,
                           const Json& capacities, ContLocationOptions options)
    : isMinimax_(isMinimax), settings_(std::move(options.settings)), clock_(std::move(options.clock)) {
  const std::vector<std::array<double, 2>> pairs = checkedCoordinates(coordinates);
  n_ = static_cast<std::int64_t>(pairs.size());
  A_ = toXyz(pairs);

  // The integer test must come first, because the conversions after it expect a number. An
  // unsigned value above the int64 range turns negative when converted and is refused as less than
  // 1.
  if (!isInt(p) || p.get<long long>() < 1 || p.get<long long>() > n_)
    refuse("Wrong p <" + base::textOf(p) + "> - between 1 and the number of customers " + std::to_string(n_) +
           " expected");
  p_ = p.get<long long>();
  isCapacitated_ = !capacities.is_null();
  // Without an explicit choice the p-median is weighted by demand and the p-centre is not.
  isWeighted_ = options.isDemandWeighted.is_null() ? !isMinimax_ : truthOf(options.isDemandWeighted);

  Json givenDemands = demands;
  if (givenDemands.is_null()) {
    if (isCapacitated_) refuse("Demands are required for capacitated problems");
    givenDemands = Json::array();
    for (std::int64_t j = 0; j < n_; ++j) givenDemands.push_back(1);
  }
  demands_ = realsOf(vector_(givenDemands, n_, "demands"));

  costFactors_ = Eigen::VectorXd::Ones(n_);
  // For the p-centre, factors within about 1e-5 of 1 pass: 1.000005 is accepted, 1.0001 is
  // refused.
  if (!options.costFactors.is_null()) {
    costFactors_ = realsOf(vector_(options.costFactors, n_, "cost factors"));
    if (isMinimax_)
      for (Eigen::Index j = 0; j < n_; ++j)
        if (std::abs(costFactors_[j] - 1.0) > 1e-08 + 1e-05)
          refuse("Cost factors are not supported by the p-centre problem");
  }

  if (isCapacitated_) {
    Json caps = capacities;
    // One number stands for equal capacities: 500 with p = 3 becomes [500, 500, 500].
    if (isNum(caps)) caps = Json::array_t(static_cast<std::size_t>(p_), capacities);
    capacities_ = vector_(caps, p_, "capacities");
    const Json totalCapacity = plainSum(capacities_);
    const double totalDemand = demands_.sum();
    // The slack absorbs rounding in the sums: three demands of 0.1 add up to slightly more than
    // 0.3 and must still fit a capacity of 0.3.
    if (realOf(totalCapacity) < totalDemand - kTotalSlack)
      refuse("Total capacity " + base::textOf(totalCapacity) + " is less than the total demand " +
             base::formatReal(totalDemand));
    // This condition is necessary but not sufficient. Capacities [10, 10] with demands [6, 6, 6]
    // pass both tests, yet no single-source allocation exists; that shows up during the solve.
    double largest = 0;
    for (const Json& c : capacities_) largest = std::max(largest, realOf(c));
    if (truthOf(options.isSingleSource) && largest < demands_.maxCoeff() - kTotalSlack)
      refuse("A demand exceeds every capacity - no single-source solution");
  }
  // Without capacities each customer goes whole to its nearest facility, so the model is
  // single-source whatever the option says.
  isSingleSource_ = truthOf(options.isSingleSource) || !isCapacitated_;
  // The weights must be taken before the demands are overwritten below. With demand 5 and cost
  // factor 2 a weighted model keeps weight 10, while the demand of an uncapacitated one becomes 1.
  weights_ = isWeighted_ ? Eigen::VectorXd(costFactors_.cwiseProduct(demands_)) : costFactors_;
  // An uncapacitated solution gives every customer one unit: the demands live on in the weights only.
  if (!isCapacitated_) demands_ = Eigen::VectorXd::Ones(n_);

  const Json& starts = options.nrOfStarts;
  // Any count beyond the int64 range runs as many starts as the time allows, as the largest one does.
  const bool beyond = starts.is_number_unsigned() &&
                      starts.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The value true stands for one start and false is refused. An oversized unsigned count is
  // recognised before the signed conversion, which would make it negative.
  const bool startsOk =
      (starts.is_boolean() && starts.get<bool>()) || beyond || (isInt(starts) && starts.get<long long>() >= 1);
  if (!startsOk) refuse("Wrong nrOfStarts <" + base::textOf(starts) + ">");
  nrOfStarts_ = starts.is_boolean() ? 1 : beyond ? std::numeric_limits<std::int64_t>::max() : starts.get<long long>();
  mipGap_ = setMipGap(options.mipGap);
  const Json& time = setMaxSolvingTime(options.maxSolvingTime);
  // A truth value becomes 1 or 0 seconds. Even with 0 the solve runs its first start.
  maxSolvingTime_ = time.is_boolean() ? (time.get<bool>() ? 1 : 0) : time.get<long long>();

  const Cap cap = enclosingCap(A_);
  // An angle or centre that is not finite fails here, before any customer is measured against it.
  // The loop then stops at the first customer outside the cap.
  bool held = std::isfinite(cap.angle) && cap.centre.allFinite() && cap.angle < kHemisphereLimit;
  for (Eigen::Index j = 0; held && j < n_; ++j)
    held = angle(cap.centre, A_.row(j).transpose()) <= cap.angle + kCapTolerance;
  if (!held) refuse("The customers must lie within one hemisphere");
}

double ContLocation::now() const {
  // A supplied clock replaces the steady clock, whose readings do not jump when the system time is
  // changed. The deadline must come from the same clock.
  if (clock_) return clock_();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::int64_t ContLocation::remaining_() const {
  // Inner models get whole seconds and at least one, even past the deadline: 2.9 seconds left give
  // 2, and -4 gives 1.
  const double left = std::trunc(deadline_ - now());
  return left < 1 ? 1 : static_cast<std::int64_t>(left);
}

// Divides each customer's column by its demand, so 6 and 2 units of a demand of 8 become shares
// 0.75 and 0.25. A demand of kEps or less keeps zero shares, which avoids dividing by zero.
ContLocation::Matrix ContLocation::served_(const Matrix& flows) const {
  Matrix shares = Matrix::Zero(flows.rows(), flows.cols());
  for (Eigen::Index j = 0; j < flows.cols(); ++j)
    if (demands_[j] > kEps) shares.col(j) = flows.col(j) / demands_[j];
  return shares;
}

// Spreads a customer's weight over its units, so that flow times unit weight adds up to the full
// weight: weight 10 and demand 5 give 2 per unit, and 5 units cost 10 per km.
Eigen::VectorXd ContLocation::unitWeights_() const {
  Eigen::VectorXd w = Eigen::VectorXd::Zero(n_);
  for (Eigen::Index j = 0; j < n_; ++j)
    if (demands_[j] > kEps) w[j] = weights_[j] / demands_[j];
  return w;
}

Json ContLocation::getLocations() const {
  Json out = Json::array();
  // X_ is dereferenced only after this test. A new solve clears the flag first, so locations left
  // from an earlier solve are not reported if it fails.
  if (!solutionStatus_) return out;
  for (Eigen::Index k = 0; k < X_->rows(); ++k) {
    const std::array<double, 2> ll = toLatLon(X_->row(k).transpose());
    out.push_back(Json::array({ll[0], ll[1]}));
  }
  return out;
}

Json ContLocation::getFlows() const {
  Json out = Json::array();
  if (!solutionStatus_) return out;
  for (Eigen::Index k = 0; k < flows_->rows(); ++k) {
    Json row = Json::array();
    for (Eigen::Index j = 0; j < flows_->cols(); ++j) row.push_back((*flows_)(k, j));
    out.push_back(std::move(row));
  }
  return out;
}

Json ContLocation::getAssignments() const {
  Json out = Json::array();
  if (!solutionStatus_) return out;
  for (Eigen::Index j = 0; j < n_; ++j) {
    Eigen::Index best = 0;
    const double largest = flows_->col(j).maxCoeff(&best);  // the first of equal largest flows
    // A flow column [3, 5, 5] gives facility 1. In a capacitated model a customer with zero demand
    // receives no flow and gets -1.
    out.push_back(largest > 1e-9 ? static_cast<std::int64_t>(best) : std::int64_t{-1});
  }
  return out;
}

Json ContLocation::getDistances() const {
  Json out = Json::array();
  if (!solutionStatus_) return out;
  // Plain km without weights or cost factors, computed anew from the stored locations.
  const Matrix km = angles(*X_, A_) * EARTH_RADIUS;
  for (Eigen::Index k = 0; k < km.rows(); ++k) {
    Json row = Json::array();
    for (Eigen::Index j = 0; j < km.cols(); ++j) row.push_back(km(k, j));
    out.push_back(std::move(row));
  }
  return out;
}

Json ContLocation::getCustomerDistances() const {
  Json out = Json::array();
  if (!solutionStatus_) return out;
  const Matrix km = angles(*X_, A_) * EARTH_RADIUS;
  for (Eigen::Index j = 0; j < n_; ++j) {
    // A customer supplied from 12 km and from 40 km gets 40; one without a supplier keeps 0.
    double farthest = 0;
    for (Eigen::Index k = 0; k < km.rows(); ++k)
      if ((*flows_)(k, j) > 1e-9) farthest = std::max(farthest, km(k, j));
    out.push_back(farthest);
  }
  return out;
}

ContPMedian::ContPMedian(const Json& p, const Json& coordinates, const Json& demands, const Json& capacities,
                         ContLocationOptions options)
    : ContLocation(false, p, coordinates, demands, capacities, std::move(options)) {}

// Multiplies each share by its angle and by the customer's weight, and converts to km once at the
// end. Weight 10 with shares 0.75 and 0.25 at 4 km and 8 km contributes 10 x (3 + 2) = 50.
double ContPMedian::objective_(const Points& X, const Matrix& flows) const {
  const Matrix shares = served_(flows);
  const Matrix theta = angles(X, customers());
  return EARTH_RADIUS * ((shares.array() * theta.array()).rowwise() * weights().transpose().array()).sum();
}

Vec3 ContPMedian::location_(const Points& A, const Weights& w, const Vec3& x0) const { return weberPoint(A, w, x0); }

ContPCentre::ContPCentre(const Json& p, const Json& coordinates, const Json& demands, const Json& capacities,
                         ContLocationOptions options)
    : ContLocation(true, p, coordinates, demands, capacities, std::move(options)) {}

// The size of a flow does not matter here, only whether it exceeds the floor. Customers at 30 km
// with weight 2 and at 50 km with weight 1 give 60, so the nearer one decides.
double ContPCentre::objective_(const Points& X, const Matrix& flows) const {
  const Matrix theta = angles(X, customers());
  double largest = 0;
  for (Eigen::Index i = 0; i < theta.rows(); ++i)
    for (Eigen::Index j = 0; j < theta.cols(); ++j)
      if (flows(i, j) > 1e-9) largest = std::max(largest, theta(i, j) * weights()[j]);
  return EARTH_RADIUS * largest;
}

Vec3 ContPCentre::location_(const Points& A, const Weights& w, const Vec3& x0) const { return minimaxPoint(A, w, x0); }

}  // namespace pyCarvanta::contLocation
