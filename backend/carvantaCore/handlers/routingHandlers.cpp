/*
 * Turns routing items in JSON into models, runs them and writes the answers back as JSON. The
 * constructors check the item and build the model at once, so a refused item never reaches
 * solve(), which must come after them and fills results_. For vehicle routing the matrices are
 * taken from the item or loaded from coordinates, then checked, rounded and handed to buildModel.
 * Times, places and the load factor stay in members, because solve() needs them to compute the
 * schedule and to give loads in the item's units. The postman handler derives its node count from
 * the edges and lets the base class sort out failed runs.
 */
#include "carvantaCore/handlers/routingHandlers.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "carvantaCore/common/exception.h"
#include "pyCarvanta/loads.h"
#include "pyCarvanta/values.h"

namespace carvantaCore {

using base::Json;

namespace {

constexpr const char* kVrp = "vrp";
// The routing search's time limit when the item asks for none.
constexpr std::int64_t kDefaultSolvingTime = 10;

std::size_t nodeOf(const Json& node) { return node.get<std::size_t>(); }

// A list that holds nothing but nulls sets no limit, so it neither calls for a time matrix nor
// reaches the model; [null, 30] does both when there are pairs.
bool hasLimit(const Json& maxRideTimes) {
  if (!isFilledList(maxRideTimes)) return false;
  return std::any_of(maxRideTimes.begin(), maxRideTimes.end(), [](const Json& v) { return !v.is_null(); });
}

// The model reads only the first n rows and n entries of a row: a matrix of another size is refused
// here rather than solved on a part of it. Entries that are no lists are the model's to report.
void checkSquare(const Json& matrix, std::int64_t n, const std::string& name) {
  if (!matrix.is_array()) return;
  bool square = static_cast<std::int64_t>(matrix.size()) == n;
  // With n = 3, rows of 3, 3 and 2 values are refused, while a row that is no list leaves the
  // verdict as it was.
  for (const Json& row : matrix) square = square && (!row.is_array() || static_cast<std::int64_t>(row.size()) == n);
  if (!square)
    throw CarvCoreException(
        "wrong size of " + name + " - " + std::to_string(n) + " rows of " + std::to_string(n) + " values expected",
        400);
}

}  // namespace

Json loadsInUnits(const std::vector<std::vector<std::int64_t>>& loads, std::int64_t factor) {
  // In units of 1 the loads are the item's own already, so the nested list is converted in one go.
  if (factor == 1) return Json(loads);
  Json out = Json::array();
  for (const auto& route : loads) {
    Json line = Json::array();
    for (const std::int64_t v : route) {
      // With a factor of 10, a load of 30 becomes the whole number 3 and a load of 25 the real
      // 2.5.
      if (v % factor == 0)
        line.push_back(v / factor);
      else
        line.push_back(static_cast<double>(v) / static_cast<double>(factor));
    }
    out.push_back(std::move(line));
  }
  return out;
}

// Calls itself for each element of a list, so the shape is kept: [[2.5, 3.5], null] becomes [[2,
// 4], null].
Json toInt(const Json& value) {
  if (value.is_array()) {
    Json out = Json::array();
    for (const Json& element : value) out.push_back(toInt(element));
    return out;
  }
  if (value.is_number_float()) {
    const double x = value.get<double>();
    // Infinity and NaN have no nearest whole number and are sorted out before the rounding.
    if (!std::isfinite(x)) return value;
    const auto whole = pyCarvanta::rounded(x);
    // Where rounding yields no whole number, the real is returned as it came.
    return whole ? Json(*whole) : value;
  }
  return value;
}

// Walks each route once and carries the start of service from node to node. Leaving time is that
// start plus the service time, and adding the travel time gives the next arrival. With a start at
// 0, a service of 5 and a travel time of 10, the arrival is 15; if the model's earliest start
// there is 20, service begins at 20 after a wait of 5, and the next leg counts from 20.
Json vrpSchedule(const Json& routes, const Json& times, const Json& serviceTimes, const Json& starts,
                 const Json& handlingTimes, const Json& locations) {
  const bool handling = isFilledList(handlingTimes);
  const bool places = isFilledList(locations);
  // Sums along a route that leave the range of whole numbers end the job in an error
  // instead of wrapping into a schedule that looks valid.
  auto overflow = [] {
    return CarvCoreException(
        "the schedule overflows the range of whole numbers - the travel, stop or handling times are too large", 400);
  };
  auto sum = [&](std::int64_t a, std::int64_t b) {
    std::int64_t total;
    // The builtin returns true when the exact sum does not fit, so the wrapped total is never
    // used.
    if (__builtin_add_overflow(a, b, &total)) throw overflow();
    return total;
  };
  // A truth value counts as 0 or 1, as it does in the model.
  auto whole = [&](const Json& v) {
    // intValue holds numbers above the int64 range at its top. A time that large would enter the
    // schedule with another value, so it is refused before the conversion.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(pyCarvanta::kMaxInt))
      throw overflow();
    return pyCarvanta::intValue(v);
  };
  // Takes the next node as a pointer because the last node has none; that one gets its full stop
  // time. With handling 2 and stop time 5 the result is 7, or 2 if the next node lies at the same
  // place.
  auto service = [&](const Json& a, const Json* b) {
    const std::int64_t own = handling ? whole(handlingTimes.at(nodeOf(a))) : 0;
    if (b != nullptr && places && locations.at(nodeOf(a)) == locations.at(nodeOf(*b))) return own;
    return sum(own, whole(serviceTimes.at(nodeOf(a))));
  };

  Json routeTimes = Json::array(), routeArrivals = Json::array(), routeTravelTimes = Json::array(),
       routeWaitingTimes = Json::array(), routeServiceTimes = Json::array();
  const bool withStarts = isFilledList(starts);
  for (std::size_t k = 0; k < routes.size(); ++k) {
    const Json& route = routes[k];
    const Json* given = nullptr;
    // The starts are read by position, so they are used only when they have one entry per node of
    // this route; the check of k covers a list with fewer routes.
    if (withStarts && k < starts.size() && starts[k].is_array() && starts[k].size() == route.size()) given = &starts[k];
    // An empty route can match an empty list of starts, which has no first entry to read.
    const std::int64_t start = given != nullptr && !given->empty() ? whole((*given)[0]) : 0;

    // The first node has no leg before it: arrival and start coincide, and travel and wait are 0.
    // This keeps these lists in step with the nodes, as the loop adds one entry for each further
    // node.
    Json begins = Json::array({start}), arrivals = Json::array({start}), travels = Json::array({0}),
         waits = Json::array({0}), services = Json::array();
    std::int64_t previous = start;
    for (std::size_t p = 1; p < route.size(); ++p) {
      const Json& a = route[p - 1];
      const Json& b = route[p];
      const std::int64_t travel = whole(times.at(nodeOf(a)).at(nodeOf(b)));
      const std::int64_t arrival = sum(sum(previous, service(a, &b)), travel);
      // The model's start can only delay the service; a start earlier than the arrival has no
      // effect.
      const std::int64_t begin = given != nullptr ? std::max(arrival, whole((*given)[p])) : arrival;
      begins.push_back(begin);
      arrivals.push_back(arrival);
      travels.push_back(travel);
      std::int64_t wait;
      // The start is never before the arrival, so the difference can overflow only if the arrival
      // lies far below zero.
      if (__builtin_sub_overflow(begin, arrival, &wait)) throw overflow();
      waits.push_back(wait);
      previous = begin;
    }
    // A separate pass, because the loop above runs over legs and would leave out the service time
    // of the last node.
    for (std::size_t i = 0; i < route.size(); ++i)
      services.push_back(service(route[i], i + 1 < route.size() ? &route[i + 1] : nullptr));

    routeTimes.push_back(std::move(begins));
    routeArrivals.push_back(std::move(arrivals));
    routeTravelTimes.push_back(std::move(travels));
    routeWaitingTimes.push_back(std::move(waits));
    routeServiceTimes.push_back(std::move(services));
  }
  return Json{{"routeTimes", std::move(routeTimes)},
              {"routeArrivals", std::move(routeArrivals)},
              {"routeTravelTimes", std::move(routeTravelTimes)},
              {"routeWaitingTimes", std::move(routeWaitingTimes)},
              {"routeServiceTimes", std::move(routeServiceTimes)}};
}

// The order of the steps matters: cheap checks come before the matrices are loaded, the sizes are
// checked before vectors are measured against n, and the members for solve() are set once the
// model stands.
VrpHandler::VrpHandler(const Json& problemData, Logger& logger, const Json& conf)
    : ProblemHandler(problemData, logger, conf) {
  logger_.debug(kVrp, "init vrp");
  const Json maxRideTimes = itemField(problemData, "maxRideTimes");
  const bool rides = hasLimit(maxRideTimes);
  const Json timeWindowsGiven = itemField(problemData, "timeWindows");
  // Time windows, a route time limit or a ride limit each need travel times. An empty list of time
  // windows counts as given here, since only null means absent.
  const bool usesTimes = !timeWindowsGiven.is_null() || !itemField(problemData, "maxTime").is_null() || rides;

  Json distances = itemField(problemData, "distances");
  Json times = itemField(problemData, "times");
  const Json coordinates = itemField(problemData, "coordinates");
  // Given distances take precedence over coordinates. Then the times come from the item too;
  // otherwise both matrices are loaded and the item's own times are replaced.
  const bool given = isFilledList(distances);
  if (!given && !isFilledList(coordinates)) throw CarvCoreException("no distances and coordinates are available", 400);
  auto requireTimes = [usesTimes](const Json& matrix) {
    if (usesTimes && !isFilledList(matrix))
      throw CarvCoreException("times are needed for timeWindows and maxTime", 400);
  };
  const auto n = static_cast<std::int64_t>(given ? distances.size() : coordinates.size());
  // Missing times are told before the size of the matrices they belong to; the
  // node count of coordinates is known before any matrix is computed, so that a
  // problem over the limit costs no matrix request.
  if (given) requireTimes(times);
  checkNrOfNodes_(n);
  if (!given) {
    logger_.debug(kVrp, "load distances");
    distances = loadMatrix_(coordinates, problemData, "distances");
    times = loadMatrix_(coordinates, problemData, "times");
    // Kept only for computed matrices, so that solve() returns them with the results; matrices
    // from the item are not sent back.
    calculated_ = Json{{"distances", distances}, {"times", times}};
    requireTimes(times);
  }
  // Does not depend on usesTimes: an item with a time matrix but no time limits still gets a
  // schedule.
  const bool timed = isFilledList(times);
  checkSquare(distances, n, "distances");
  if (timed) checkSquare(times, n, "times");

  // A null depot takes the item's default, node 0.
  const Json depotGiven = itemField(problemData, "depot");
  const Json depotValue = depotGiven.is_null() ? Json(0) : depotGiven;
  // The type is tested first, so that the number is read only from a whole number. With n = 5 the
  // depots 0 to 4 pass, while 5, -1 and 2.5 are refused.
  if (!depotValue.is_number_integer() || depotValue.get<std::int64_t>() < 0 || depotValue.get<std::int64_t>() >= n)
    throw CarvCoreException(
        "wrong depot " + base::textOf(depotValue) + " - between 0 and " + std::to_string(n - 1) + " expected", 400);
  const std::int64_t depot = depotValue.get<std::int64_t>();
  const Json capacities = itemField(problemData, "capacities");
  if (!isFilledList(capacities)) throw CarvCoreException("no vehicles - capacities are missing", 400);
  size_ = std::to_string(n) + " nodes, " + std::to_string(capacities.size()) + " vehicles";

  // No default is passed, so an item without demands is refused, unlike one without service times
  // below.
  const Json demands = checkLength_(itemField(problemData, "demands"), n, "demands");
  const Json timeWindows =
      timeWindowsGiven.is_null() ? Json(nullptr) : checkLength_(timeWindowsGiven, n, "timeWindows");
  // Without a time matrix the service times are not even checked, as no schedule will use them.
  const Json serviceTimes =
      timed ? checkLength_(itemField(problemData, "serviceTimes"), n, "serviceTimes", 0) : Json::array();
  const Json handlingGiven = itemField(problemData, "handlingTimes");
  const Json handlingTimes =
      timed && isFilledList(handlingGiven) ? checkLength_(handlingGiven, n, "handlingTimes") : Json(nullptr);
  const Json locationsGiven = itemField(problemData, "locations");
  const Json locations = isFilledList(locationsGiven) ? checkLength_(locationsGiven, n, "locations") : Json(nullptr);

  // Receives the unrounded values and rounds them itself, since the loads must be scaled before
  // they are rounded.
  buildModel(problemData, distances, times, demands, depot, timeWindows, serviceTimes, handlingTimes, locations, rides);

  // Tells solve() to ask the model for its earliest starts. The times kept below are rounded just
  // as for the model, so the schedule adds up the same numbers; places are only compared and stay
  // as they are.
  routeTimes_ = usesTimes;
  times_ = timed ? toInt(times) : Json(nullptr);
  serviceTimes_ = timed ? toInt(serviceTimes) : Json(nullptr);
  handlingTimes_ = isFilledList(handlingTimes) ? toInt(handlingTimes) : Json(nullptr);
  locations_ = locations;
}

void VrpHandler::buildModel(const Json& problemData, const Json& distances, const Json& times, const Json& demands,
                            std::int64_t depot, const Json& timeWindows, const Json& serviceTimes,
                            const Json& handlingTimes, const Json& locations, bool rides) {
  // Loads with decimals are counted in a common finer unit rather than rounded
  // one by one, so that no vehicle is loaded beyond its capacity.
  const pyCarvanta::ScaledLoads loads = pyCarvanta::scaleLoads(demands, itemField(problemData, "capacities"));
  loadFactor_ = loads.factor;
  try {
    // The model gets an empty list instead of null when there are no times.
    problem_ = std::make_unique<pyCarvanta::Vrp>(toInt(distances), toInt(loads.demands), toInt(loads.capacities),
                                                 Json(depot), isFilledList(times) ? toInt(times) : Json::array(),
                                                 toInt(timeWindows), toInt(serviceTimes), &logger_);
    problem_->useTimeWindows(!timeWindows.is_null());
    // Limits above the int64 range stand at its top, as every whole number of the model does.
    if (const Json v = itemField(problemData, "maxTime"); !v.is_null()) problem_->setMaxTime(pyCarvanta::intValue(v));
    if (const Json v = itemField(problemData, "maxDist"); !v.is_null()) problem_->setMaxDist(pyCarvanta::intValue(v));
    if (const Json v = itemField(problemData, "maxWaitingTime"); !v.is_null())
      problem_->setMaxWaitingTime(pyCarvanta::intValue(v));
    Json requested = itemField(problemData, "maxSolvingTime");
    // The default goes in before the cap, so a section limit of 5 also cuts the default of 10 to
    // 5. A null left in place would come back as null from a section without a limit, and the
    // conversion to a number below would fail.
    if (requested.is_null()) requested = kDefaultSolvingTime;
    const Json solvingTime = maxSolvingTime_(requested);
    // Fractions of the time are cut off, not rounded: 7.9 becomes 7.
    problem_->setMaxSolvingTime(static_cast<std::int64_t>(std::trunc(solvingTime.get<double>())));
    // Only the truth value true switches this on; a 1 or a text leaves it off.
    if (const Json v = itemField(problemData, "fixedStart"); v.is_boolean() && v.get<bool>())
      problem_->setFixedStart(true);
    if (const Json v = itemField(problemData, "vehicleFixedCost"); !v.is_null() && v != 0)
      problem_->setVehicleFixedCost(v);
    if (isFilledList(handlingTimes)) problem_->setHandlingTimes(toInt(handlingTimes));
    if (isFilledList(locations)) problem_->setLocations(locations);
    const Json pairs = itemField(problemData, "pickupsDeliveries");
    if (isFilledList(pairs)) {
      problem_->setPickupsDeliveries(pairs);
      // Ride limits belong to the pairs by position, hence one value per pair, with null for a
      // pair without a limit. They are looked at only when there are pairs.
      if (rides) {
        const Json limits = itemField(problemData, "maxRideTimes");
        if (limits.size() != pairs.size())
          throw CarvCoreException("maxRideTimes: one value per pickup and delivery expected", 400);
        problem_->setMaxRideTimes(limits);
      }
    }
  } catch (...) {
    rethrowBuildFailure(std::current_exception());
  }
}

// Runs the model, then reads it out in a fixed order: the schedule is computed from the routes, so
// these must be in results_ first.
void VrpHandler::solve() {
  try {
    logger_.debug(kVrp, "solve");
    problem_->solve();
  } catch (...) {
    // Leaves by an exception, so the lines below run only after a completed run.
    rethrowSolveFailure(std::current_exception());
  }
  isSolution_ = problem_->isSolution();
  // Without a solution, objVal_ and results_ keep what they held before.
  if (!isSolution_) return;
  objVal_ = problem_->getObjValue();
  results_["routes"] = problem_->getRouteIndices();
  results_["routeLoads"] = loadsInUnits(problem_->getRouteLoads(), loadFactor_);
  results_["routeDistances"] = problem_->getRouteDistances();
  if (isFilledList(times_)) {
    Json starts = nullptr;
    if (routeTimes_) {
      // The model may have no start times to give; starts then stays null, and every route is
      // computed from 0 without waiting.
      if (const pyCarvanta::Vrp::Routes* given = problem_->getRouteTimes()) starts = *given;
    }
    Json schedule = vrpSchedule(results_["routes"], times_, serviceTimes_, starts, handlingTimes_, locations_);
    for (auto& [key, value] : schedule.items()) results_[key] = std::move(value);
  }
  // Empty when the matrices came with the item, so nothing is added then.
  for (const auto& [key, value] : calculated_.items()) results_[key] = value;
}

namespace {

// A node as a whole number, when it is one that a double holds exactly (JSON
// equality compares integers and reals by value: 3 and 3.0 are one node).
std::optional<std::int64_t> wholeNodeOf(const Json& value) {
  // Above this bound a double no longer tells neighbouring whole numbers apart, so equality by
  // value and equality of the integers in a hash set could differ.
  constexpr double kExact = 9007199254740992.0;  // 2^53
  if (!value.is_number()) return std::nullopt;
  // Must come before the integer test, which is true for unsigned numbers as well: one above the
  // int64 range would be read there as a negative number.
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    return u <= static_cast<std::uint64_t>(kExact) ? std::optional<std::int64_t>(static_cast<std::int64_t>(u))
                                                   : std::nullopt;
  }
  if (value.is_number_integer()) {
    const auto i = value.get<std::int64_t>();
    return std::fabs(static_cast<double>(i)) <= kExact ? std::optional<std::int64_t>(i) : std::nullopt;
  }
  const double d = value.get<double>();
  // Written as a negation so that NaN, which fails every comparison, is refused too. 3.0 passes as
  // 3, and 3.5 does not.
  if (!(std::fabs(d) <= kExact) || std::floor(d) != d) return std::nullopt;
  return static_cast<std::int64_t>(d);
}

// The number of distinct end nodes of the edges and whether `start` is one of
// them, by JSON equality. Whole-number nodes, the only ones the model takes,
// are counted through a hash set; other lists, which the model refuses later,
// through a plain search.
std::pair<std::size_t, bool> distinctEndNodes(const Json& edges, const Json& start) {
  // A first pass decides for the whole list: one node that is no exact whole number sends all of
  // them to the plain search, since the two ways of counting cannot be mixed.
  bool whole = true;
  for (const Json& edge : edges) {
    if (!edge.is_array()) continue;
    for (const Json& n : edge) whole = whole && wholeNodeOf(n).has_value();
  }
  if (whole) {
    std::unordered_set<std::int64_t> nodes;
    for (const Json& edge : edges) {
      if (!edge.is_array()) continue;
      // The optional can be read without a test because the first pass found a value for every one
      // of these nodes. The edges [1, 2], [2, 3.0] and [3, 1] give 3 nodes.
      for (const Json& n : edge) nodes.insert(*wholeNodeOf(n));
    }
    // The start may be something else than a whole number; it then equals none of the nodes and
    // counts as not found.
    const auto s = wholeNodeOf(start);
    return {nodes.size(), s && nodes.count(*s) > 0};
  }
  // Json values are compared one by one here, so the effort grows with the square of the number of
  // nodes.
  std::vector<Json> nodes;
  for (const Json& edge : edges) {
    if (!edge.is_array()) continue;
    for (const Json& n : edge)
      if (std::find(nodes.begin(), nodes.end(), n) == nodes.end()) nodes.push_back(n);
  }
  return {nodes.size(), std::find(nodes.begin(), nodes.end(), start) != nodes.end()};
}

}  // namespace

// Nodes are not listed in the item, so they are counted from the edges; the node limit can be
// checked only after that, but still before the model is built.
CppHandler::CppHandler(const Json& problemData, Logger& logger, const Json& conf)
    : ProblemHandler(problemData, logger, conf) {
  constexpr const char* kModule = "cpp";
  logger_.debug(kModule, "init cpp");
  const Json edges = itemField(problemData, "edges");
  if (!edges.is_array() || edges.empty()) throw CarvCoreException("no edges are available", 400);
  const auto nrOfEdges = static_cast<std::int64_t>(edges.size());
  const Json weights = checkLength_(itemField(problemData, "edgeWeights"), nrOfEdges, "edgeWeights");
  // Edges without given types all count as two-way, type 1.
  const Json types = checkLength_(itemField(problemData, "edgeTypes"), nrOfEdges, "edgeTypes", 1);
  const Json startNode = itemField(problemData, "startNode");
  const auto [nrOfNodes, startFound] = distinctEndNodes(edges, startNode);
  if (!startFound)
    throw CarvCoreException("start node " + base::textOf(startNode) + " is not a node of the edges", 400);
  checkNrOfNodes_(static_cast<std::int64_t>(nrOfNodes));
  size_ = std::to_string(nrOfNodes) + " nodes, " + std::to_string(nrOfEdges) + " edges";
  try {
    // Unlike the vrp model, this one gets no default time: without a request and without a section
    // limit, maxSolvingTime is null. The gap is passed on as the item has it.
    problem_ = std::make_unique<pyCarvanta::Cpp>(
        edges, types, weights, startNode,
        pyCarvanta::CppOptions{.mipGap = itemField(problemData, "mipGap"),
                               .maxSolvingTime = maxSolvingTime_(itemField(problemData, "maxSolvingTime")),
                               .logger = &logger_});
  } catch (...) {
    rethrowBuildFailure(std::current_exception());
  }
}

void CppHandler::solve() {
  logger_.debug("cpp", "solve");
  // The returned truth value is not needed: a run without a solution comes back normally, and the
  // tour test below decides. Other failures leave as exceptions.
  runModel([this] { problem_->solve(); });
  isSolution_ = problem_->isEulerTour();
  if (!isSolution_) return;
  setObjVal_(problem_->getObjValue());
  results_["eulerTour"] = problem_->getEulerTour();
  results_["edgeUsages"] = problem_->getEdgeUsages();
}

}  // namespace carvantaCore
