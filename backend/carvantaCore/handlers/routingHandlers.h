#pragma once
// Handlers of the routing problems on graphs and with vehicles: cpp (Chinese
// postman) and vrp (pickup and delivery included), with the integer conversion
// the vrp model needs and the schedule of the routes found.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/json.h"
#include "carvantaCore/handlers/problemHandler.h"
#include "pyCarvanta/cpp.h"
#include "pyCarvanta/logger.h"
#include "pyCarvanta/vrp.h"

namespace carvantaCore {

// The routing model needs integers: numbers are rounded to the nearest whole
// number (halves to the even neighbour), lists are converted at every depth;
// truth values, null, texts, mappings and numbers that are not finite come back
// unchanged.
base::Json toInt(const base::Json& value);

// The model's loads (per route and position, in units of 1/factor of the
// item's) in the item's units: whole numbers where they divide, else reals.
base::Json loadsInUnits(const std::vector<std::vector<std::int64_t>>& loads, std::int64_t factor);

// The schedule of every route: per route and node the start of the service
// ("routeTimes"), the arrival, the travel time from the previous node, the
// waiting time and the service time. `starts` are the model's earliest starts per
// route (null without a time dimension: every route starts at 0 and nothing
// waits); a route whose list of starts has another length is computed from 0.
// The service time of a node is its handling time plus its stop time; the stop
// time is left out when the next node has the same place.
base::Json vrpSchedule(const base::Json& routes, const base::Json& times, const base::Json& serviceTimes,
                       const base::Json& starts = nullptr, const base::Json& handlingTimes = nullptr,
                       const base::Json& locations = nullptr);

// The handler of the problem kind cpp: a closed tour from the start node over
// every edge of a network (one-way edges of type 0, two-way of type 1), some
// edges used more than once. The node numbers are used as they are.
//
// Results (after a tour was found): eulerTour, the nodes in visiting order, and
// edgeUsages, per edge how often the tour traverses it.
class CppHandler : public ProblemHandler {
 public:
  // Checks the edges, weights, types and start node and the node limit, and
  // builds the model; refusals are CarvCoreException (400).
  CppHandler(const base::Json& problemData, Logger& logger, const base::Json& conf);

  // A run without a tour ends with isSolution() false; a failure of the
  // modelling-language program fails the job with the program's message.
  void solve() override;

  // The model as built, for the tests of what the handler hands to it.
  const pyCarvanta::Cpp& model() const { return *problem_; }

 private:
  std::unique_ptr<pyCarvanta::Cpp> problem_;
};

// The handler of the problem kind vrp: capacitated vehicle routing, optionally
// with time windows, route limits, pickup and delivery pairs and ride limits.
//
// Demands and capacities may have decimals: the model counts them in a common
// finer unit (a power of ten), and routeLoads are given back in the item's units.
//
// Results (after a solution): routes, routeLoads, routeDistances; the schedule
// (routeTimes, routeArrivals, routeTravelTimes, routeWaitingTimes,
// routeServiceTimes) when there is a time matrix; distances and times when they
// were computed from coordinates.
class VrpHandler : public ProblemHandler {
 public:
  // Checks the item (the node limit before any matrix is computed), takes or
  // computes the matrices and builds the model with its settings; refusals are
  // CarvCoreException (400).
  VrpHandler(const base::Json& problemData, Logger& logger, const base::Json& conf);

  void solve() override;

 private:
  void buildModel(const base::Json& problemData, const base::Json& distances, const base::Json& times,
                  const base::Json& demands, std::int64_t depot, const base::Json& timeWindows,
                  const base::Json& serviceTimes, const base::Json& handlingTimes, const base::Json& locations,
                  bool rides);

  base::Json calculated_ = base::Json::object();
  std::unique_ptr<pyCarvanta::Vrp> problem_;
  std::int64_t loadFactor_ = 1;  // model loads per unit of the item's loads
  bool routeTimes_ = false;
  base::Json times_ = nullptr;
  base::Json serviceTimes_ = nullptr;
  base::Json handlingTimes_ = nullptr;
  base::Json locations_ = nullptr;
};

}  // namespace carvantaCore
