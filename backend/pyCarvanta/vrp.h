#pragma once
// The vehicle-routing model: a depot, customers with demands, vehicles with
// capacities, a distance matrix for the arc costs and, optionally, travel
// times with time windows, stop and handling times, shared places, limits on
// route length, route duration and waiting, a fixed cost per used vehicle and
// pickup-and-delivery pairs with ride limits. After solve() it holds one route
// per vehicle with its loads, running distances and (with time) start times.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/json.h"
#include "pyCarvanta/exception.h"
#include "pyCarvanta/logger.h"
#include "routing/routing.h"

namespace pyCarvanta {

// The module word of the model's log lines.
inline constexpr const char* kVrpLogger = "pyCarvanta.vrp";

class Vrp {
 public:
  using Matrix = std::vector<std::vector<std::int64_t>>;
  using Routes = std::vector<std::vector<std::int64_t>>;

  // Checks and stores the inputs (CarvException with the input checks'
  // messages): time matrix, time windows, stop times, distance matrix,
  // demands, capacities, in this order. timeMatrix may be an empty list,
  // timeWindows null. The depot is stored as given; solve() needs a node
  // number. logger receives the progress lines (may be null; not owned).
  Vrp(const base::Json& distMatrix, const base::Json& demands, const base::Json& capacities, const base::Json& depot,
      const base::Json& timeMatrix, const base::Json& timeWindows, const base::Json& serviceTimes,
      Logger* logger = nullptr);
  Vrp(const Vrp&) = delete;
  Vrp& operator=(const Vrp&) = delete;
  ~Vrp();

  // Settings; the last call before solve() wins.
  void setMaxWaitingTime(std::optional<std::int64_t> maxWaitingTime);  // slack of "Time"; null: the horizon
  void setMaxTime(std::int64_t maxTime);                               // longest route duration
  void setMaxDist(std::int64_t maxDist);                               // longest route length
  void setMaxSolvingTime(std::int64_t seconds);
  void setFixedStart(bool fixed = true);
  void setVehicleFixedCost(const base::Json& cost);    // a number, truncated toward zero
  void setPickupsDeliveries(const base::Json& pairs);  // [[pickup, delivery], ...]
  void setMaxRideTimes(const base::Json& limits);      // per pair: null or a number (truncated)
  void setHandlingTimes(const base::Json& times);      // a list of integers, one per node
  void setLocations(const base::Json& locations);      // a list, one place per node
  void useTimeWindows(bool tw = true);
  // Whether the model has a time dimension: windows applied, a route
  // duration limit, or at least one ride limit.
  bool usesTime() const;

  // Builds the routing model, searches and reads the routes. A failure raises
  // CarvException "Carvanta: Something went wrong while solving VRP: ...";
  // finding no solution is no failure (isSolution() is then false).
  void solve();

  bool isSolution() const { return solutionStatus_; }
  // Total distance of all routes, without the fixed vehicle costs.
  std::int64_t getObjValue() const { return objValue_; }
  // Per vehicle: the nodes from the depot to the depot ([depot, depot] when unused).
  const Routes& getRouteIndices() const { return routeIndices_; }
  // Per vehicle and position: the demand of the node there.
  const Routes& getRouteLoads() const { return routeLoads_; }
  // Per vehicle and position: the earliest start of service; null without time.
  const Routes* getRouteTimes() const { return usesTime() ? &routeTimes_ : nullptr; }
  // Per vehicle and position: the distance driven up to there (0 first).
  const Routes& getRouteDistances() const { return routeDistances_; }

  // The service at from_node before leaving for to_node: its handling time plus
  // its stop time, the stop time left out when both nodes share a place.
  std::int64_t serviceTime(std::int64_t from_node, std::int64_t to_node) const;
  // The capacity of the "Time" dimension (see solve()).
  std::int64_t horizon() const;
  std::int64_t maxDist() const { return maxDist_; }
  bool isMaxDist() const { return isMaxDist_; }
  int numVehicles() const { return num_vehicles_; }
  const base::Json& depot() const { return depot_; }
  const std::vector<std::pair<std::int64_t, std::int64_t>>& pickupsDeliveries() const { return pickupsDeliveries_; }
  const std::optional<std::vector<std::optional<std::int64_t>>>& maxRideTimes() const { return maxRideTimes_; }
  std::int64_t vehicleFixedCost() const { return vehicleFixedCost_; }
  // The parameters solve() searches with.
  routing::RoutingSearchParameters searchParameters() const;
  // The routing objects of the last solve (null before).
  const routing::RoutingIndexManager* manager() const { return manager_.get(); }
  routing::RoutingModel* routing() const { return routing_.get(); }
  // For tests: stop the search after this many evaluated moves instead of
  // the time limit, so that results repeat exactly.
  void setWorkBudget(std::optional<std::int64_t> moves) { workBudget_ = moves; }

 private:
  std::int64_t distance_callback(std::int64_t from_index, std::int64_t to_index) const;
  std::int64_t time_callback(std::int64_t from_index, std::int64_t to_index) const;
  std::int64_t demand_callback(std::int64_t from_index) const;
  void buildModel();
  void addTimeDimension();
  void addPickupsDeliveries();
  bool provenInfeasible() const;
  void getSolutionData();
  void log(const std::string& message) const;

  Matrix time_matrix_;
  std::optional<Matrix> time_windows_;
  std::vector<std::int64_t> service_times_;
  Matrix distance_matrix_;
  std::vector<std::int64_t> demands_;
  std::vector<std::int64_t> vehicle_capacities_;
  int num_vehicles_ = 0;
  base::Json depot_;
  int depotNode_ = 0;  // depot_ as a node, checked by solve()
  bool isTimeMatrix_ = false;
  bool isTimeWindow_ = false;
  bool isMaxTime_ = false;
  bool isMaxDist_ = false;
  std::int64_t maxTime_ = 0;
  std::int64_t maxDist_ = 0;
  std::int64_t maxSolvingTime_ = 3;
  std::optional<std::int64_t> maxWaitingTimeSet_;
  bool fixedStart_ = false;
  std::int64_t vehicleFixedCost_ = 0;
  std::vector<std::pair<std::int64_t, std::int64_t>> pickupsDeliveries_;
  std::optional<std::vector<std::int64_t>> handlingTimes_;
  std::optional<std::vector<base::Json>> locations_;
  std::optional<std::vector<std::optional<std::int64_t>>> maxRideTimes_;

  Routes routeIndices_;
  Routes routeLoads_;
  Routes routeTimes_;
  Routes routeDistances_;
  bool solutionStatus_ = false;
  std::int64_t objValue_ = 0;

  Logger* logger_;
  std::optional<std::int64_t> workBudget_;
  std::unique_ptr<routing::RoutingIndexManager> manager_;
  std::unique_ptr<routing::RoutingModel> routing_;
  const routing::Assignment* solution_ = nullptr;
};

}  // namespace pyCarvanta
