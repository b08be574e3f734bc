#pragma once
// The continuous p-median and p-centre models on the sphere: p facilities
// anywhere on the earth serve customers given by [lat, lon], at great-circle
// distances in km.
//
//   ContPMedian model(3, coordinates, demands, nullptr, {.nrOfStarts = 5, .maxSolvingTime = 30});
//   model.solve();                      // never throws for "no solution"
//   if (model.isSolution()) use(model.getLocations(), model.getAssignments());
//
// The solve is a hybrid multi-start heuristic: the first start is the discrete
// problem with the customers as candidate sites (PMedian or PCentre), every
// further one a k-means++ seeding; each start is improved by alternating
// allocation (nearest facility, or a transportation problem when capacities
// bind) and location (the Weber point or the weighted minimax point of each
// facility's customers). The best start is the solution.
//
// The inputs arrive as loosely typed values (as decoded from a request item):
// integers, reals and truth values are told apart by the checks. Every refused
// input is a CarvException "Carvanta error: ..." of the constructor.
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/json.h"
#include "pyCarvanta/contLocation/sphere.h"
#include "pyCarvanta/exception.h"
#include "pyCarvanta/locationTools.h"
#include "pyCarvanta/logger.h"

namespace pyCarvanta::contLocation {

inline constexpr const char* kContLocationLogger = "pyCarvanta.contLocation";

// The customers must fit into a cap of a smaller angular radius than this.
inline constexpr double kHemisphereLimit = 1.5707963267948966 - 1e-06;
// A customer counts as held by the enclosing cap within this angle (radians)
// beyond its radius. Welzl's cap is exact only inside one open hemisphere;
// a set beyond one (the corners of a regular tetrahedron, an antipodal pair)
// can give a cap below the limit that leaves a customer out, or no finite cap.
inline constexpr double kCapTolerance = 1e-9;

// Wall-clock seconds since any fixed point.
using Clock = std::function<double()>;

struct ContLocationOptions {
  base::Json isSingleSource = true;
  base::Json nrOfStarts = 20;
  base::Json mipGap = 0.001;
  base::Json maxSolvingTime = 60;
  base::Json costFactors = nullptr;
  base::Json isDemandWeighted = nullptr;  // null: weighted for the p-median, not for the p-centre
  // Model files and the logger of the inner models and of the progress lines.
  LocationSettings settings = {};
  // The clock of the time budget; empty: the steady clock.
  Clock clock = {};
};

class ContLocation {
 public:
  using Matrix = Eigen::MatrixXd;  // p x n flows or distances

  virtual ~ContLocation() = default;
  ContLocation(const ContLocation&) = delete;
  ContLocation& operator=(const ContLocation&) = delete;

  // Runs the starts within the time budget; the outcome is read through the
  // accessors. A failure of an inner model's program (not a refusal or a
  // missing solution) passes to the caller.
  void solve();

  bool isSolution() const { return solutionStatus_; }
  const std::string& getMessage() const { return message_; }
  double getObjValue() const { return objValue_; }
  // Each accessor gives an empty list without a solution.
  base::Json getLocations() const;          // p pairs [lat, lon]
  base::Json getFlows() const;              // p rows of n
  base::Json getAssignments() const;        // per customer its largest supplier, -1 for none
  base::Json getDistances() const;          // p rows of n, km
  base::Json getCustomerDistances() const;  // per customer the km to its farthest supplier
  std::int64_t getNrOfIterations() const { return nrOfIterations_; }
  // The starts that the last solve ran (the time budget may end it early).
  std::int64_t startsDone() const { return startsDone_; }

  // What the constructor derived, for the tests of the checks.
  std::int64_t n() const { return n_; }
  std::int64_t p() const { return p_; }
  bool isCapacitated() const { return isCapacitated_; }
  bool isWeighted() const { return isWeighted_; }
  bool isSingleSource() const { return isSingleSource_; }
  const Eigen::VectorXd& demands() const { return demands_; }
  const Eigen::VectorXd& costFactors() const { return costFactors_; }
  const Eigen::VectorXd& weights() const { return weights_; }
  const base::Json& capacities() const { return capacities_; }
  std::int64_t nrOfStarts() const { return nrOfStarts_; }
  std::int64_t maxSolvingTime() const { return maxSolvingTime_; }
  const Points& customers() const { return A_; }

  // A list of `length` numbers >= 0 (no truth values, no NaN), copied;
  // otherwise "Carvanta error: Wrong <name> - <length> non-negative numbers expected".
  static base::Json vector_(const base::Json& vector, std::int64_t length, const std::string& name);

  // The stages of the solve, open to the tests. The deadline is set by solve
  // (or by the tests before they call a stage).
  void setDeadline(double deadline) { deadline_ = deadline; }
  std::int64_t remaining_() const;
  std::optional<Points> discreteStart_();
  Points randomStart_();
  struct Solution {
    double objValue;
    Points X;
    Matrix flows;
  };
  std::optional<Solution> improve_(const Points& start);
  std::optional<Matrix> allocate_(const Points& X);
  Eigen::VectorXd unitWeights_() const;
  Matrix served_(const Matrix& flows) const;
  Points locate_(const Points& X, const Matrix& flows);
  // The objective in km of locations with their flows.
  virtual double objective_(const Points& X, const Matrix& flows) const = 0;

 protected:
  ContLocation(bool isMinimax, const base::Json& p, const base::Json& coordinates, const base::Json& demands,
               const base::Json& capacities, ContLocationOptions options);

  // The best point for weighted customers, from x0.
  virtual Vec3 location_(const Points& A, const Weights& w, const Vec3& x0) const = 0;

  const bool isMinimax_;

 private:
  std::optional<Matrix> tpp_(const base::Json& costs, const std::string& objSense, bool quiet = false);
  double now() const;
  void log(const std::string& line) const;
  std::size_t weightedDraw(const Eigen::VectorXd& v);

  std::int64_t n_ = 0;
  Points A_;
  std::int64_t p_ = 0;
  bool isCapacitated_ = false;
  bool isWeighted_ = false;
  Eigen::VectorXd demands_;
  Eigen::VectorXd costFactors_;
  base::Json capacities_ = nullptr;  // p numbers as given; null when uncapacitated
  bool isSingleSource_ = true;
  Eigen::VectorXd weights_;
  std::int64_t nrOfStarts_ = 20;
  base::Json mipGap_;
  std::int64_t maxSolvingTime_ = 60;
  std::mt19937_64 random_{0};
  bool solutionStatus_ = false;
  std::string message_;
  double objValue_ = 0;
  std::optional<Points> X_;
  std::optional<Matrix> flows_;
  std::int64_t nrOfIterations_ = 0;
  std::int64_t startsDone_ = 0;
  double deadline_ = 0;
  LocationSettings settings_;
  Clock clock_;
};

// Sum over the customers of cost factor x (demand when weighted) x km, split
// demands by their shares.
class ContPMedian : public ContLocation {
 public:
  ContPMedian(const base::Json& p, const base::Json& coordinates, const base::Json& demands = nullptr,
              const base::Json& capacities = nullptr, ContLocationOptions options = {});
  double objective_(const Points& X, const Matrix& flows) const override;

 protected:
  Vec3 location_(const Points& A, const Weights& w, const Vec3& x0) const override;
};

// The largest (demand-weighted when weighted) km of a customer to a facility
// that supplies it. Cost factors other than 1 are refused.
class ContPCentre : public ContLocation {
 public:
  ContPCentre(const base::Json& p, const base::Json& coordinates, const base::Json& demands = nullptr,
              const base::Json& capacities = nullptr, ContLocationOptions options = {});
  double objective_(const Points& X, const Matrix& flows) const override;

 protected:
  Vec3 location_(const Points& A, const Weights& w, const Vec3& x0) const override;
};

}  // namespace pyCarvanta::contLocation
