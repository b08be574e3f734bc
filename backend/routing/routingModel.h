#pragma once
// The routing model: callbacks, arc costs, fixed vehicle costs, dimensions, pickup
// and delivery pairs, typed constraints and finalizers; SolveWithParameters compiles
// it and runs the search. Names follow the routing library the models are written for.
//
// Callbacks are called once per pair of nodes (through one index of each node) when
// the solve starts, never during the search, so they must depend on the nodes of
// their indices only. A callback that throws makes SolveWithParameters throw the same
// exception before any search.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "routing/assignment.h"
#include "routing/constraintSolver.h"
#include "routing/indexManager.h"
#include "routing/routingDimension.h"
#include "routing/searchParameters.h"
#include "routing/variables.h"

namespace routing {

class RoutingModel {
 public:
  using TransitCallback2 = std::function<int64_t(int64_t fromIndex, int64_t toIndex)>;
  using TransitCallback1 = std::function<int64_t(int64_t fromIndex)>;

  // Keeps a reference to the manager, which must outlive the model.
  explicit RoutingModel(const RoutingIndexManager& manager);
  ~RoutingModel();
  RoutingModel(const RoutingModel&) = delete;
  RoutingModel& operator=(const RoutingModel&) = delete;

  // Both return the evaluator index that the other calls take.
  int RegisterTransitCallback(TransitCallback2 callback);
  int RegisterUnaryTransitCallback(TransitCallback1 callback);

  // The arc cost of every vehicle (a unary evaluator charges its value on leaving a node).
  void SetArcCostEvaluatorOfAllVehicles(int evaluatorIndex);
  // Charged once per used vehicle, on the arc from its start to its first node.
  void SetFixedCostOfAllVehicles(int64_t cost);

  // Return false (and add nothing) when a dimension of that name exists already.
  bool AddDimension(int evaluatorIndex, int64_t slackMax, int64_t capacity, bool fixStartCumulToZero,
                    const std::string& name);
  bool AddDimensionWithVehicleCapacity(int evaluatorIndex, int64_t slackMax, std::vector<int64_t> capacities,
                                       bool fixStartCumulToZero, const std::string& name);
  // Throws RoutingError when no dimension has that name.
  RoutingDimension& GetDimensionOrDie(const std::string& name);

  int64_t Start(int vehicle) const;
  int64_t End(int vehicle) const;
  bool IsEnd(int64_t index) const;
  NextVariable NextVar(int64_t index) const;
  VehicleVariable VehicleVar(int64_t index) const;

  // Finalizers fix the cumul of a route start or end, in the order they were added:
  // a minimised variable to its smallest feasible value, a maximised one to its largest.
  void AddVariableMinimizedByFinalizer(CumulVariable var);
  void AddVariableMaximizedByFinalizer(CumulVariable var);

  // One vehicle serves both indices, the pickup before the delivery. An index is in at most one pair.
  void AddPickupAndDelivery(int64_t pickup, int64_t delivery);
  Solver& solver() { return solver_; }

  // Compiles the model and searches. Returns the best solution found, owned by the model
  // (valid until the next solve or the model's end), or nullptr when none was found or the
  // model is infeasible. Throws RoutingError for an inconsistent model and passes on an
  // exception of a callback; both before any search.
  const Assignment* SolveWithParameters(const RoutingSearchParameters& parameters);

  bool IsVehicleUsed(const Assignment& assignment, int vehicle) const;
  // The arc cost as the objective counts it: 0 from an index to itself and from a start
  // straight to its end, the fixed vehicle cost added on the arc from a start to a node.
  int64_t GetArcCostForVehicle(int64_t fromIndex, int64_t toIndex, int64_t vehicle) const;

  // Read by the engine.
  struct Evaluator {
    TransitCallback2 binary;  // exactly one of the two is set
    TransitCallback1 unary;
  };
  struct Finalizer {
    CumulVariable var;
    bool minimize;
  };
  struct Pair {
    int64_t pickup, delivery;
  };
  const RoutingIndexManager& manager() const { return manager_; }
  const std::vector<Evaluator>& evaluators() const { return evaluators_; }
  int arcCostEvaluator() const { return arcCostEvaluator_; }
  int64_t fixedCost() const { return fixedCost_; }
  const std::vector<std::unique_ptr<RoutingDimension>>& dimensions() const { return dimensions_; }
  const std::vector<Finalizer>& finalizers() const { return finalizers_; }
  const std::vector<Pair>& pairs() const { return pairs_; }
  const Solver& constraints() const { return solver_; }

 private:
  void checkIndex(int64_t index, const char* what) const;
  void checkVehicle(int64_t vehicle) const;
  void checkEvaluator(int evaluatorIndex) const;

  const RoutingIndexManager& manager_;
  std::vector<Evaluator> evaluators_;
  int arcCostEvaluator_ = -1;
  int64_t fixedCost_ = 0;
  std::vector<std::unique_ptr<RoutingDimension>> dimensions_;
  std::vector<Finalizer> finalizers_;
  std::vector<Pair> pairs_;
  Solver solver_;
  std::unique_ptr<Assignment> solution_;
};

}  // namespace routing
