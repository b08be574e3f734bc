/*
 * Collects a routing problem piece by piece and hands it to solveModel. Callbacks are stored first
 * and referred to by their position in evaluators_, so they must be registered before a cost or
 * dimension names them. Most setters check indices and signs at once, while rules that span
 * several calls surface only at the solve. The model owns its dimensions and the latest solution;
 * the query methods at the end read routes and arc costs back.
 */
#include "routing/routingModel.h"

#include <string>
#include <utility>

#include "routing/engine.h"
#include "routing/errors.h"

namespace routing {

RoutingModel::RoutingModel(const RoutingIndexManager& manager) : manager_(manager) {}

RoutingModel::~RoutingModel() = default;

int RoutingModel::RegisterTransitCallback(TransitCallback2 callback) {
  if (!callback) throw RoutingError("empty transit callback");
  // Entries are only appended, so an index handed out earlier stays valid. The null member tells
  // the readers which form was registered.
  evaluators_.push_back(Evaluator{std::move(callback), nullptr});
  return static_cast<int>(evaluators_.size()) - 1;
}

int RoutingModel::RegisterUnaryTransitCallback(TransitCallback1 callback) {
  if (!callback) throw RoutingError("empty unary transit callback");
  evaluators_.push_back(Evaluator{nullptr, std::move(callback)});
  return static_cast<int>(evaluators_.size()) - 1;
}

void RoutingModel::checkEvaluator(int evaluatorIndex) const {
  if (evaluatorIndex < 0 || evaluatorIndex >= static_cast<int>(evaluators_.size()))
    throw RoutingError("unknown transit callback " + std::to_string(evaluatorIndex));
}

void RoutingModel::checkIndex(int64_t index, const char* what) const {
  if (index < 0 || index >= manager_.num_indices())
    throw RoutingError(std::string(what) + " index " + std::to_string(index) + " out of range");
}

void RoutingModel::checkVehicle(int64_t vehicle) const {
  if (vehicle < 0 || vehicle >= manager_.num_vehicles())
    throw RoutingError("vehicle " + std::to_string(vehicle) + " out of range");
}

void RoutingModel::SetArcCostEvaluatorOfAllVehicles(int evaluatorIndex) {
  checkEvaluator(evaluatorIndex);
  // A later call replaces the earlier evaluator. While it is still -1, GetArcCostForVehicle counts
  // arcs as 0 before the fixed cost.
  arcCostEvaluator_ = evaluatorIndex;
}

void RoutingModel::SetFixedCostOfAllVehicles(int64_t cost) {
  if (cost < 0) throw RoutingError("negative fixed vehicle cost");
  fixedCost_ = cost;
}

bool RoutingModel::AddDimension(int evaluatorIndex, int64_t slackMax, int64_t capacity, bool fixStartCumulToZero,
                                const std::string& name) {
  return AddDimensionWithVehicleCapacity(evaluatorIndex, slackMax,
                                         std::vector<int64_t>(static_cast<size_t>(manager_.num_vehicles()), capacity),
                                         fixStartCumulToZero, name);
}

bool RoutingModel::AddDimensionWithVehicleCapacity(int evaluatorIndex, int64_t slackMax,
                                                   std::vector<int64_t> capacities, bool fixStartCumulToZero,
                                                   const std::string& name) {
  // The arguments are checked before the name, so a bad evaluator, slack or capacity throws even
  // when the dimension exists already.
  checkEvaluator(evaluatorIndex);
  if (slackMax < 0) throw RoutingError("negative slack max in dimension " + name);
  if (capacities.size() != static_cast<size_t>(manager_.num_vehicles()))
    throw RoutingError("dimension " + name + ": one capacity per vehicle expected");
  for (int64_t capacity : capacities)
    if (capacity < 0) throw RoutingError("dimension " + name + ": negative capacity");
  for (const auto& dimension : dimensions_)
    if (dimension->name() == name) return false;
  // Each dimension sits in its own heap object, so references from GetDimensionOrDie and the
  // pointers inside cumul variables survive growth of the vector.
  dimensions_.push_back(std::make_unique<RoutingDimension>(name, evaluatorIndex, slackMax, std::move(capacities),
                                                           fixStartCumulToZero, manager_.num_indices()));
  return true;
}

RoutingDimension& RoutingModel::GetDimensionOrDie(const std::string& name) {
  for (const auto& dimension : dimensions_)
    if (dimension->name() == name) return *dimension;
  throw RoutingError("no dimension " + name);
}

int64_t RoutingModel::Start(int vehicle) const { return manager_.GetStartIndex(vehicle); }

int64_t RoutingModel::End(int vehicle) const { return manager_.GetEndIndex(vehicle); }

bool RoutingModel::IsEnd(int64_t index) const {
  checkIndex(index, "route");
  // Route ends take the highest indices, one per vehicle: with 10 indices and 3 vehicles they are
  // 7, 8 and 9.
  return index >= manager_.num_indices() - manager_.num_vehicles();
}

NextVariable RoutingModel::NextVar(int64_t index) const {
  if (IsEnd(index)) throw RoutingError("a route end has no successor variable");
  return NextVariable(index);
}

VehicleVariable RoutingModel::VehicleVar(int64_t index) const {
  checkIndex(index, "vehicle variable");
  return VehicleVariable(index);
}

void RoutingModel::AddVariableMinimizedByFinalizer(CumulVariable var) { finalizers_.push_back({var, true}); }

void RoutingModel::AddVariableMaximizedByFinalizer(CumulVariable var) { finalizers_.push_back({var, false}); }

// Only the range is checked here. An index in two pairs, or a pair at a route start, is accepted
// now and makes SolveWithParameters throw.
void RoutingModel::AddPickupAndDelivery(int64_t pickup, int64_t delivery) {
  checkIndex(pickup, "pickup");
  checkIndex(delivery, "delivery");
  pairs_.push_back({pickup, delivery});
}

const Assignment* RoutingModel::SolveWithParameters(const RoutingSearchParameters& parameters) {
  // Dropping the old solution first means that a solve that throws leaves none behind; pointers
  // returned earlier dangle from here on.
  solution_.reset();
  solution_ = solveModel(*this, parameters);
  return solution_.get();
}

bool RoutingModel::IsVehicleUsed(const Assignment& assignment, int vehicle) const {
  checkVehicle(vehicle);
  // An unused vehicle's route goes from its start straight to its end.
  return assignment.Value(NextVariable(Start(vehicle))) != End(vehicle);
}

int64_t RoutingModel::GetArcCostForVehicle(int64_t fromIndex, int64_t toIndex, int64_t vehicle) const {
  checkIndex(fromIndex, "arc");
  checkIndex(toIndex, "arc");
  // A negative vehicle costs 0 instead of throwing, because this test comes before checkVehicle; a
  // vehicle number that is too large still throws.
  if (vehicle < 0 || fromIndex == toIndex) return 0;
  checkVehicle(vehicle);
  const int v = static_cast<int>(vehicle);
  const bool fromStart = fromIndex == Start(v);
  // This must come before the evaluator and the fixed cost, so that an unused vehicle adds nothing
  // even if the callback gives its depot arc a value.
  if (fromStart && toIndex == End(v)) return 0;
  int64_t cost = 0;
  if (arcCostEvaluator_ >= 0) {
    const Evaluator& evaluator = evaluators_[static_cast<size_t>(arcCostEvaluator_)];
    cost = evaluator.binary ? evaluator.binary(fromIndex, toIndex) : evaluator.unary(fromIndex);
  }
  if (fromStart) {
    int64_t sum = 0;
    // Clamps instead of wrapping: an arc of 9e18 plus a fixed cost of 1e18 passes the int64
    // maximum of about 9.22e18 and becomes INT64_MAX.
    if (__builtin_add_overflow(cost, fixedCost_, &sum)) sum = cost < 0 ? INT64_MIN : INT64_MAX;
    cost = sum;
  }
  return cost;
}

}  // namespace routing
