/*
 * Builds a vehicle routing model from JSON input, searches it and stores one route per vehicle.
 * The constructor and the setters check or store values; solve() then has buildModel make a new
 * engine model, asks provenInfeasible whether the search can be skipped, and lets getSolutionData
 * read the assignment into lists. The engine works on its own indices, so the callbacks translate
 * them to nodes before they read the stored matrices. Refused input raises CarvException at once,
 * while standard exceptions during solve() are reported there under one common prefix.
 */
#include "pyCarvanta/vrp.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>

#include "pyCarvanta/tools.h"
#include "pyCarvanta/values.h"
#include "pyCarvanta/vrpBounds.h"

namespace pyCarvanta {

namespace {

const std::string kSolveFailure = "Carvanta: Something went wrong while solving VRP: ";
// Window bounds of this size or more stand for "open" and do not count in the horizon.
constexpr std::int64_t kOpenBound = 100000000;
constexpr const char* kObjectiveOverflow =
    "the objective overflows the range of whole numbers - the distances or the vehicleFixedCost are too large";

[[noreturn]] void refuse(const std::string& text) { throw CarvException("Carvanta error: " + text); }

// Expects integers throughout, because intValue is undefined for other kinds.
std::vector<std::int64_t> toVector(const base::Json& checked) {
  std::vector<std::int64_t> out;
  out.reserve(checked.size());
  for (const auto& item : checked) out.push_back(intValue(item));
  return out;
}

Vrp::Matrix toMatrix(const base::Json& checked) {
  Vrp::Matrix out;
  out.reserve(checked.size());
  for (const auto& row : checked) out.push_back(toVector(row));
  return out;
}

// Returns the argument itself, so the caller's JSON must outlive the result. Null passes and means
// that no windows are given. The number of items in a window is not tested here; a window with
// fewer than two raises an error when addTimeDimension reads it.
const base::Json& setTimeWindows(const base::Json& timeWindows) {
  if (timeWindows.is_null()) return timeWindows;
  if (!isArray(timeWindows)) refuse("Wrong time windows. It is not an list or tuple.");
  for (const auto& window : timeWindows) {
    bool ok = isArray(window);
    if (ok)
      for (const auto& item : window) ok = ok && isInteger(item);
    if (!ok) refuse("Wrong time windows " + base::textOf(window));
  }
  return timeWindows;
}

// One vehicle leaves each node at most once, so with entries of 0 or more this sum bounds what a
// single route can collect. The rows 0 5 7, 5 0 3 and 7 3 0 give 7 + 5 + 7 = 19.
std::int64_t sumOfRowMaxima(const Vrp::Matrix& matrix) {
  std::int64_t sum = 0;
  for (const auto& row : matrix)
    if (!row.empty()) sum = satAdd(sum, *std::max_element(row.begin(), row.end()));
  return sum;
}

std::int64_t sumOf(const std::vector<std::int64_t>& values) {
  std::int64_t sum = 0;
  for (std::int64_t v : values) sum = satAdd(sum, v);
  return sum;
}

// A checked read for lists whose lengths were not compared with the number of nodes. The exception
// names the list and the node, and solve() passes that text on. The result refers into the list
// and must not outlive it.
template <typename List>
const auto& entry(const List& list, std::int64_t i, const char* what) {
  if (i < 0 || static_cast<std::size_t>(i) >= list.size())
    throw std::out_of_range(std::string(what) + " has no entry for node " + std::to_string(i));
  return list[static_cast<std::size_t>(i)];
}

}  // namespace

Vrp::Vrp(const base::Json& distMatrix, const base::Json& demands, const base::Json& capacities, const base::Json& depot,
         const base::Json& timeMatrix, const base::Json& timeWindows, const base::Json& serviceTimes, Logger* logger)
    : logger_(logger) {
  // When several inputs are wrong, the order of these lines decides which one is named.
  time_matrix_ = toMatrix(setIntMatrix(timeMatrix));
  const base::Json& windows = setTimeWindows(timeWindows);
  if (!windows.is_null()) time_windows_ = toMatrix(windows);
  service_times_ = toVector(setIntVector(serviceTimes));
  distance_matrix_ = toMatrix(setIntMatrix(distMatrix));
  demands_ = toVector(setIntVector(demands));
  vehicle_capacities_ = toVector(setIntVector(capacities));
  // The capacities define the fleet: one vehicle for each entry.
  num_vehicles_ = static_cast<int>(vehicle_capacities_.size());
  // Stored as given; buildModel tests it, so a wrong depot fails in solve() and not here.
  depot_ = depot;
  // Windows that no search can honour are refused here rather than left to
  // fail (more windows than nodes) or to look like a hard instance.
  if (time_windows_) {
    // Fewer windows than nodes are accepted: nodes past the end of the list have no window.
    if (time_windows_->size() > distance_matrix_.size())
      refuse("More time windows than nodes: " + std::to_string(time_windows_->size()) + " windows, " +
             std::to_string(distance_matrix_.size()) + " nodes");
    for (std::size_t i = 0; i < time_windows_->size(); ++i) {
      const auto& w = (*time_windows_)[i];
      // Equal bounds pass, so [5, 5] fixes one moment, while [8, 5] is refused.
      if (w.size() >= 2 && w[1] < w[0]) refuse("Time window ends before it starts: " + base::textOf(windows[i]));
    }
  }
  // A time matrix alone switches the windows on. If none were given, horizon() throws during
  // solve() unless useTimeWindows(false) was called before.
  isTimeMatrix_ = !time_matrix_.empty();
  isTimeWindow_ = isTimeMatrix_;
  // A default that does not bind when distances are 0 or more; pickups need a distance dimension
  // even where the caller sets no limit.
  maxDist_ = sumOfRowMaxima(distance_matrix_);
}

Vrp::~Vrp() = default;  // the routing model goes before the manager it refers to

// Without a value only the horizon limits the waiting; 0 allows none at all.
void Vrp::setMaxWaitingTime(std::optional<std::int64_t> maxWaitingTime) { maxWaitingTimeSet_ = maxWaitingTime; }

// The flag also makes usesTime() true, so a time matrix is then required.
void Vrp::setMaxTime(std::int64_t maxTime) {
  maxTime_ = maxTime;
  isMaxTime_ = true;
}

// The flag marks the limit as the caller's, so that buildModel adds the distance dimension without
// pickups too and provenInfeasible takes the limit into account.
void Vrp::setMaxDist(std::int64_t maxDist) {
  maxDist_ = maxDist;
  isMaxDist_ = true;
}

void Vrp::setMaxSolvingTime(std::int64_t seconds) { maxSolvingTime_ = seconds; }

void Vrp::setFixedStart(bool fixed) { fixedStart_ = fixed; }

// A real is cut toward zero, so 12.9 counts as 12; NaN and infinities are refused. The member
// changes only after the check, so a refused cost leaves the former one in place. A cost of 0 or
// less is stored but not charged.
void Vrp::setVehicleFixedCost(const base::Json& cost) {
  std::optional<std::int64_t> value;
  if (isInteger(cost))
    value = intValue(cost);
  else if (isReal(cost) && std::isfinite(cost.get<double>()))
    value = truncated(cost.get<double>());
  if (!value) refuse("Wrong vehicle fixed cost " + base::textOf(cost));
  vehicleFixedCost_ = *value;
}

// Replaces all pairs at once, and only after the whole list has passed, so a refused list leaves
// the former pairs. The range test uses the distance matrix, while the depot is compared as it was
// given.
void Vrp::setPickupsDeliveries(const base::Json& pairs) {
  if (!isArray(pairs)) refuse("Wrong pickup and delivery " + base::textOf(pairs));
  const auto n = static_cast<std::int64_t>(distance_matrix_.size());
  // The depot has not been checked yet at this point, so it is compared by kind: 2.0 still matches
  // node 2, and a text matches no node.
  auto isDepot = [this](std::int64_t node) {
    if (isInteger(depot_)) return intValue(depot_) == node;
    if (isReal(depot_)) return depot_.get<double>() == static_cast<double>(node);
    return false;
  };
  std::vector<std::pair<std::int64_t, std::int64_t>> stored;
  for (const auto& pair : pairs) {
    // The conditions stop at the first failure, which matters below: isInteger has to come before
    // the range test and intValue.
    bool ok = isArray(pair) && pair.size() == 2;
    if (ok)
      for (const auto& item : pair) ok = ok && isInteger(item) && intInRange(item, n) && !isDepot(intValue(item));
    if (!ok) refuse("Wrong pickup and delivery " + base::textOf(pair));
    stored.emplace_back(intValue(pair[0]), intValue(pair[1]));
  }
  // Pickups and deliveries share one set, so [1, 2] with [2, 3] is refused for node 2, and so is a
  // pair like [4, 4].
  std::set<std::int64_t> seen;
  for (const auto& [pickup, delivery] : stored)
    if (!seen.insert(pickup).second || !seen.insert(delivery).second)
      refuse("a node in more than one pickup and delivery");
  pickupsDeliveries_ = std::move(stored);
}

// Entry k limits the k-th pair, and null leaves that pair free. The length is compared with the
// pairs only while the model is built, so this may be called before or after setPickupsDeliveries.
void Vrp::setMaxRideTimes(const base::Json& limits) {
  if (!isArray(limits)) refuse("Wrong max ride times " + base::textOf(limits));
  std::vector<std::optional<std::int64_t>> stored;
  for (const auto& limit : limits) {
    if (limit.is_null()) {
      stored.emplace_back(std::nullopt);
      continue;
    }
    std::optional<std::int64_t> value;
    if (isInteger(limit))
      value = intValue(limit);
    else if (isReal(limit) && std::isfinite(limit.get<double>()))
      value = truncated(limit.get<double>());
    if (!value) refuse("Wrong max ride times " + base::textOf(limit));
    stored.push_back(value);
  }
  maxRideTimes_ = std::move(stored);
}

void Vrp::setHandlingTimes(const base::Json& times) { handlingTimes_ = toVector(setIntVector(times)); }

// The entries may be JSON values of any kind; serviceTime only compares them for equality.
void Vrp::setLocations(const base::Json& locations) {
  if (!isArray(locations)) refuse("Wrong locations. It is not an list or tuple.");
  locations_ = std::vector<base::Json>(locations.begin(), locations.end());
}

void Vrp::useTimeWindows(bool tw) { isTimeWindow_ = tw; }

// Decides whether the model has a "Time" dimension. buildModel, provenInfeasible and
// getSolutionData all ask here, so time is read only where it was added. A list of ride limits
// that are all null needs no time.
bool Vrp::usesTime() const {
  if (isTimeWindow_ || isMaxTime_) return true;
  if (!maxRideTimes_) return false;
  return std::any_of(maxRideTimes_->begin(), maxRideTimes_->end(), [](const auto& l) { return l.has_value(); });
}

// Time spent at from_node before the drive to to_node. Handling always counts, but the service
// time drops out when both nodes share a location: with handling 2 and service 5 the stop takes 2
// before a neighbour at the same place and 7 otherwise. Missing or empty locations never match,
// and an empty handling list counts as none.
std::int64_t Vrp::serviceTime(std::int64_t from_node, std::int64_t to_node) const {
  std::int64_t service = 0;
  if (handlingTimes_ && !handlingTimes_->empty()) service = entry(*handlingTimes_, from_node, "handlingTimes");
  if (locations_ && !locations_->empty() &&
      entry(*locations_, from_node, "locations") == entry(*locations_, to_node, "locations"))
    return service;
  return satAdd(service, entry(service_times_, from_node, "serviceTimes"));
}

// Upper limit of the time dimension: the longest drive from every node, all service and handling,
// and the latest closed window bound on top. Of the windows [10, 50] and [0, 100000000] only 50
// counts, because an open bound would stretch the horizon without need.
std::int64_t Vrp::horizon() const {
  std::int64_t h = satAdd(sumOfRowMaxima(time_matrix_), sumOf(service_times_));
  if (handlingTimes_) h = satAdd(h, sumOf(*handlingTimes_));
  if (isTimeWindow_) {
    if (!time_windows_) throw std::invalid_argument("time windows are switched on, but none are given");
    std::int64_t latest = 0;
    for (const auto& window : *time_windows_)
      for (std::int64_t bound : window)
        if (bound < kOpenBound) latest = std::max(latest, bound);
    h = satAdd(h, latest);
  }
  return h;
}

// Several indices can stand for one node, since each vehicle has its own start and end index at
// the depot. The matrix must therefore be read by node.
std::int64_t Vrp::distance_callback(std::int64_t from_index, std::int64_t to_index) const {
  const int from = manager_->IndexToNode(from_index);
  const int to = manager_->IndexToNode(to_index);
  return entry(entry(distance_matrix_, from, "distance matrix"), to, "distance matrix row");
}

// provenInfeasible computes the same sum from nodes; a change here has to be made there as well.
std::int64_t Vrp::time_callback(std::int64_t from_index, std::int64_t to_index) const {
  const int from = manager_->IndexToNode(from_index);
  const int to = manager_->IndexToNode(to_index);
  return satAdd(entry(entry(time_matrix_, from, "time matrix"), to, "time matrix row"), serviceTime(from, to));
}

std::int64_t Vrp::demand_callback(std::int64_t from_index) const {
  return entry(demands_, manager_->IndexToNode(from_index), "demands");
}

routing::RoutingSearchParameters Vrp::searchParameters() const {
  routing::RoutingSearchParameters parameters = routing::DefaultRoutingSearchParameters();
  parameters.first_solution_strategy = pickupsDeliveries_.empty()
                                           ? routing::FirstSolutionStrategy::PATH_CHEAPEST_ARC
                                           : routing::FirstSolutionStrategy::PARALLEL_CHEAPEST_INSERTION;
  parameters.local_search_metaheuristic = routing::LocalSearchMetaheuristic::GUIDED_LOCAL_SEARCH;
  // With a work budget maxSolvingTime_ is not passed on, so the two limits do not apply together.
  if (workBudget_)
    parameters.work_limit = *workBudget_;  // tests: no clock at all
  else
    parameters.time_limit.seconds = maxSolvingTime_;
  return parameters;
}

void Vrp::log(const std::string& message) const {
  if (logger_ != nullptr) logger_->info(kVrpLogger, message);
}

void Vrp::solve() {
  log("VRP has been started ");
  try {
    // Cleared before buildModel replaces the model the assignment came from, so a failure on the
    // way leaves no dangling pointer.
    solution_ = nullptr;
    buildModel();
    const routing::RoutingSearchParameters parameters = searchParameters();
    // Must follow buildModel, which sets depotNode_. A proven contradiction ends like a search
    // without a result and not as an error.
    solution_ = provenInfeasible() ? nullptr : routing_->SolveWithParameters(parameters);
    if (solution_ != nullptr) {
      solutionStatus_ = true;
      getSolutionData();
      log(" ... solution has been found ");
      log(" ... Writing results ");
    } else {
      solutionStatus_ = false;
      log(" ... no solution has been found ");
    }
    log("VRP has been finished ");
  } catch (const std::exception& failure) {
    const std::string text = failureText(failure);
    std::cerr << "Vrp.solve failed: " << text << std::endl;
    try {
      log("Error :" + text);
    } catch (...) {  // the failure being reported matters more than its log line
    }
    throw CarvException(kSolveFailure + text);
  }
}

// Starts afresh on each solve, so settings changed between two solves take effect.
void Vrp::buildModel() {
  const auto n = static_cast<std::int64_t>(distance_matrix_.size());
  // The kind is tested first because the range test reads the value as an integer. A truth value
  // passes, with true as node 1.
  if (!isInteger(depot_)) throw std::invalid_argument("depot " + base::textOf(depot_) + " is not a node number");
  if (!intInRange(depot_, n)) throw std::out_of_range("depot " + base::textOf(depot_) + " is not a node");
  depotNode_ = static_cast<int>(intValue(depot_));

  // The old model refers to the manager, so it has to go before the manager is replaced.
  routing_.reset();
  manager_ = std::make_unique<routing::RoutingIndexManager>(static_cast<int>(n), num_vehicles_, depotNode_);
  routing_ = std::make_unique<routing::RoutingModel>(*manager_);

  const int distanceIndex = routing_->RegisterTransitCallback(
      [this](std::int64_t from, std::int64_t to) { return distance_callback(from, to); });
  routing_->SetArcCostEvaluatorOfAllVehicles(distanceIndex);
  if (vehicleFixedCost_ > 0) routing_->SetFixedCostOfAllVehicles(vehicleFixedCost_);
  // Slack 0 means that the sum grows by the arcs alone; false lets a vehicle start at a value
  // other than 0.
  if (isMaxDist_) routing_->AddDimension(distanceIndex, 0, maxDist_, false, "Dist");

  if (usesTime()) addTimeDimension();

  const int demandIndex =
      routing_->RegisterUnaryTransitCallback([this](std::int64_t from) { return demand_callback(from); });
  // Loads start at 0 for every vehicle, and each one is held to its own capacity.
  routing_->AddDimensionWithVehicleCapacity(demandIndex, 0, vehicle_capacities_, true, "Capacity");

  if (!pickupsDeliveries_.empty()) {
    // Pairs are ordered by the distance sum, so the dimension must exist. It is added here only if
    // the caller's limit has not already created it under the same name.
    if (!isMaxDist_) routing_->AddDimension(distanceIndex, 0, maxDist_, true, "Dist");
    addPickupsDeliveries();
  }
}

void Vrp::addTimeDimension() {
  if (!isTimeMatrix_) throw CarvException("Specify time matrix before using time windows or max time");
  const int timeIndex =
      routing_->RegisterTransitCallback([this](std::int64_t from, std::int64_t to) { return time_callback(from, to); });
  const std::int64_t h = horizon();
  // Slack is the waiting time between two stops. By default it may reach the whole horizon.
  const std::int64_t slackMax = maxWaitingTimeSet_ ? *maxWaitingTimeSet_ : h;
  routing_->AddDimension(timeIndex, slackMax, h, false, "Time");
  routing::RoutingDimension& time = routing_->GetDimensionOrDie("Time");
  // The span runs from a vehicle's start to its end, so a late departure does not use up maxTime_.
  if (isMaxTime_)
    for (int v = 0; v < num_vehicles_; ++v) time.SetSpanUpperBoundForVehicle(maxTime_, v);
  if (!isTimeWindow_) return;

  // Items after the second are ignored.
  auto bounds = [](const std::vector<std::int64_t>& window, std::size_t node) {
    if (window.size() < 2)
      throw std::out_of_range("the time window of node " + std::to_string(node) + " has fewer than two items");
    return std::pair{window[0], window[1]};
  };
  const Matrix& windows = *time_windows_;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    // The depot has no single index of its own; its window goes to the start and end of every
    // vehicle below.
    if (static_cast<int>(i) == depotNode_) continue;
    const auto [open, close] = bounds(windows[i], i);
    // The closing bound is cut to the horizon, where the dimension ends, so an open bound of
    // 100000000 adds no restriction.
    time.CumulVar(manager_->NodeToIndex(static_cast<int>(i))).SetRange(open, std::min(close, h));
  }
  const auto [open, close] = bounds(entry(windows, depotNode_, "timeWindows"), static_cast<std::size_t>(depotNode_));
  for (int v = 0; v < num_vehicles_; ++v) {
    // A fixed start leaves one value only, the moment the depot opens. Otherwise the vehicle may
    // leave at any time within the window.
    time.CumulVar(routing_->Start(v)).SetRange(open, fixedStart_ ? open : std::min(close, h));
    time.CumulVar(routing_->End(v)).SetRange(open, std::min(close, h));
  }
  // Once the routes are set, ends are moved as early and starts as late as possible, which takes
  // idle time out of the reported schedule. A fixed start has nothing to move.
  for (int v = 0; v < num_vehicles_; ++v) routing_->AddVariableMinimizedByFinalizer(time.CumulVar(routing_->End(v)));
  if (!fixedStart_)
    for (int v = 0; v < num_vehicles_; ++v)
      routing_->AddVariableMaximizedByFinalizer(time.CumulVar(routing_->Start(v)));
}

void Vrp::addPickupsDeliveries() {
  routing::RoutingDimension& distance = routing_->GetDimensionOrDie("Dist");
  routing::Solver& solver = routing_->solver();
  for (std::size_t k = 0; k < pickupsDeliveries_.size(); ++k) {
    const auto [pickup, delivery] = pickupsDeliveries_[k];
    const std::int64_t p = manager_->NodeToIndex(static_cast<int>(pickup));
    const std::int64_t d = manager_->NodeToIndex(static_cast<int>(delivery));
    routing_->AddPickupAndDelivery(p, d);
    solver.AddEquality(routing_->VehicleVar(p), routing_->VehicleVar(d));
    // With distances of 0 or more the sum does not fall along a route, so it serves as the
    // position that puts the pickup before the delivery.
    solver.AddLessOrEqual(distance.CumulVar(p), distance.CumulVar(d));
    std::optional<std::int64_t> limit;
    if (maxRideTimes_ && !maxRideTimes_->empty()) {
      // An empty list means no limits, but one shorter than the pairs is an error. Surplus limits
      // are not read.
      if (k >= maxRideTimes_->size())
        throw std::out_of_range("no ride limit for pickup and delivery " + std::to_string(k));
      limit = (*maxRideTimes_)[k];
    }
    // Leaves before "Time" is fetched, because without any limit, window or maximum time that
    // dimension does not exist.
    if (!limit) continue;
    routing::RoutingDimension& time = routing_->GetDimensionOrDie("Time");
    std::int64_t pickupService = entry(service_times_, pickup, "serviceTimes");
    if (handlingTimes_ && !handlingTimes_->empty())
      pickupService = satAdd(pickupService, entry(*handlingTimes_, pickup, "handlingTimes"));
    // The time at the pickup is taken before its service, while the ride begins after it. With
    // limit 30, service 5 and handling 2 the two times may therefore differ by up to 37.
    solver.AddDifferenceAtMost(time.CumulVar(d), time.CumulVar(p), satAdd(*limit, pickupService));
  }
}

// Collects the limits that buildModel and its helpers give the engine, but by node instead of
// index. A rule changed there has to change here too, or a solvable input could be reported as
// having no solution.
bool Vrp::provenInfeasible() const {
  // Runs before the engine reads the callbacks, so every read is checked here too.
  VrpBoundsInput in;
  in.nodes = static_cast<int>(distance_matrix_.size());
  in.depot = depotNode_;
  in.demand = [this](int node) { return entry(demands_, node, "demands"); };
  in.capacities = vehicle_capacities_;
  if (isMaxDist_) {
    in.distance = [this](int from, int to) {
      return entry(entry(distance_matrix_, from, "distance matrix"), to, "distance matrix row");
    };
    in.maxDist = maxDist_;
  }
  if (usesTime()) {
    in.time = [this](int from, int to) {
      return satAdd(entry(entry(time_matrix_, from, "time matrix"), to, "time matrix row"), serviceTime(from, to));
    };
    in.horizon = horizon();
    if (isMaxTime_) in.maxTime = maxTime_;
    if (isTimeWindow_) {
      // The optional holds a value here: horizon() above throws when windows are on but absent.
      in.windows = &*time_windows_;
      in.fixedStart = fixedStart_;
    }
    // The bound on k covers an empty list of limits; a shorter one that is not empty has already
    // failed in addPickupsDeliveries.
    for (std::size_t k = 0; k < pickupsDeliveries_.size() && maxRideTimes_ && k < maxRideTimes_->size(); ++k) {
      if (!(*maxRideTimes_)[k]) continue;
      const auto [pickup, delivery] = pickupsDeliveries_[k];
      std::int64_t service = entry(service_times_, pickup, "serviceTimes");
      if (handlingTimes_ && !handlingTimes_->empty())
        service = satAdd(service, entry(*handlingTimes_, pickup, "handlingTimes"));
      in.rides.push_back({static_cast<int>(pickup), static_cast<int>(delivery), satAdd(*(*maxRideTimes_)[k], service)});
    }
  }
  return isProvenInfeasible(in);
}

// Splits the assignment into nodes, loads, times and distances per vehicle. An unused vehicle gets
// its lists too, so position v belongs to vehicle v.
void Vrp::getSolutionData() {
  int used = 0;
  for (int v = 0; v < num_vehicles_; ++v)
    if (routing_->IsVehicleUsed(*solution_, v)) ++used;
  // The engine's objective saturates: at a limit the true sum of costs is out of range, and
  // taking the fixed costs off again would give a wrong number (0 for two huge fixed costs).
  const std::int64_t engineObjective = solution_->ObjectiveValue();
  if (engineObjective == kMaxInt || engineObjective == kMinInt || satMul(vehicleFixedCost_, used) == kMaxInt)
    throw std::overflow_error(kObjectiveOverflow);
  // The test above has ruled out an overflow of this product. An objective of 130 with two used
  // vehicles at 50 each leaves 30.
  objValue_ = satSub(engineObjective, vehicleFixedCost_ > 0 ? vehicleFixedCost_ * used : 0);

  routing::RoutingDimension* time = usesTime() ? &routing_->GetDimensionOrDie("Time") : nullptr;
  for (int v = 0; v < num_vehicles_; ++v) {
    // Distances begin with 0 and times with the start, so both match the nodes entry by entry: 0
    // to 2 and back at 7 each way gives nodes 0 2 0 and distances 0 7 14.
    std::vector<std::int64_t> indices, loads, times, distances{0};
    std::int64_t running = 0;
    std::int64_t index = routing_->Start(v);
    if (time != nullptr) times.push_back(solution_->Min(time->CumulVar(index)));
    while (!routing_->IsEnd(index)) {
      const int node = manager_->IndexToNode(index);
      const std::int64_t previous = index;
      index = solution_->Value(routing_->NextVar(previous));
      // On the first leg of a used vehicle this includes the fixed cost: distance 7 and fixed cost
      // 50 come back as 57, and 7 remains. A leg straight to the end belongs to an unused vehicle,
      // which is not charged.
      std::int64_t arc = routing_->GetArcCostForVehicle(previous, index, v);
      // The engine charges the fixed cost on the first leg; a distance does not hold it.
      if (vehicleFixedCost_ > 0 && previous == routing_->Start(v) && !routing_->IsEnd(index))
        arc = satSub(arc, vehicleFixedCost_);
      // A distance at the bottom of the range stands for one below it (it saturated there): the
      // engine's sum then lies above the true one, which no whole number holds.
      if (entry(entry(distance_matrix_, node, "distance matrix"), manager_->IndexToNode(index),
                "distance matrix row") == kMinInt)
        throw std::overflow_error(kObjectiveOverflow);
      running = satAdd(running, arc);
      indices.push_back(node);
      // The demand of the single node, not a running load.
      loads.push_back(entry(demands_, node, "demands"));
      distances.push_back(running);
      // The earliest time the assignment allows at the next stop.
      if (time != nullptr) times.push_back(solution_->Min(time->CumulVar(index)));
    }
    // The loop stops at the end index, so the final depot is added here; its distance and time
    // were stored with the last leg.
    const int node = manager_->IndexToNode(index);
    indices.push_back(node);
    loads.push_back(entry(demands_, node, "demands"));
    routeIndices_.push_back(std::move(indices));
    routeLoads_.push_back(std::move(loads));
    routeTimes_.push_back(std::move(times));
    routeDistances_.push_back(std::move(distances));
  }
}

}  // namespace pyCarvanta
