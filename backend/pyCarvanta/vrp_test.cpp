/*
 * Checks Vrp piece by piece on small hand-computed instances. Most tests take a fresh Inputs,
 * change what matters and build the model through make or constructionError. The first tests need
 * no search: they cover refused inputs, setters, service times and the horizon. The later ones
 * call solve and then look into the routing model it built, at its dimensions, constraints and
 * finalizers, or at the routes, times and log lines it reports. The routing model is read only
 * after solve, and a work budget set before solve bounds the search where one is expected.
 */
#include "pyCarvanta/vrp.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/recordingLogger_test.h"

namespace pyCarvanta {
namespace {

using base::Json;
using base::parseJson;

constexpr std::int64_t kTestWork = 100000;  // moves per search: no clock in tests
// Bad input to the constructor or a setter is reported with the first prefix. Whatever goes wrong
// inside solve carries the second, followed by the inner error.
const std::string kErr = "Carvanta error: ";
const std::string kSolveFailure = "Carvanta: Something went wrong while solving VRP: ";

// A small instance: three nodes, depot 0, two vehicles.
struct Inputs {
  // Valid as it stands, without time: the matrix is empty and the windows are null. One vehicle
  // can carry both customers, so tests that need a harder case change the fields.
  Json dist = parseJson("[[0, 4, 9], [4, 0, 2], [9, 2, 0]]");
  Json demands = parseJson("[0, 1, 1]");
  Json capacities = parseJson("[5, 5]");
  Json depot = 0;
  Json times = Json::array();
  Json windows = nullptr;
  Json service = parseJson("[0, 0, 0]");
};

// Returns the message of the refusal, or nullopt when the inputs are accepted. An exception of
// another type is not caught here and fails the test.
std::optional<std::string> constructionError(const Inputs& in) {
  try {
    Vrp model(in.dist, in.demands, in.capacities, in.depot, in.times, in.windows, in.service);
    return std::nullopt;
  } catch (const CarvException& e) {
    return std::string(e.what());
  }
}

// The logger is used again during solve, so it has to outlive the model; tests declare it first.
Vrp make(const Inputs& in, Logger* logger = nullptr) {
  return Vrp(in.dist, in.demands, in.capacities, in.depot, in.times, in.windows, in.service, logger);
}

// Cases with two faults pin the order of the checks, since the message shows which fault was met
// first. A window with one item passes here and fails later, in solve.
TEST(VrpTest, ConstructorChecksEachInputInItsOrder) {
  struct {
    const char* name;
    void (*change)(Inputs&);
    std::optional<std::string> message;
  } cases[] = {
      {"valid", [](Inputs&) {}, std::nullopt},
      {"windows not a list", [](Inputs& in) { in.windows = 5; },
       kErr + "Wrong time windows. It is not an list or tuple."},
      {"window with a real", [](Inputs& in) { in.windows = parseJson("[[0, 100], [5, 7.5]]"); },
       kErr + "Wrong time windows [5, 7.5]"},
      {"window not a list", [](Inputs& in) { in.windows = parseJson("[[0, 100], 7]"); }, kErr + "Wrong time windows 7"},
      {"short window passes", [](Inputs& in) { in.windows = parseJson("[[0, 100], [5]]"); }, std::nullopt},
      {"empty window list passes", [](Inputs& in) { in.windows = Json::array(); }, std::nullopt},
      {"windows before distances",
       [](Inputs& in) {
         // Both the window and the distance hold a real number; the window is the one reported.
         in.windows = parseJson("[[0, 1.5]]");
         in.dist = parseJson("[[0.5]]");
       },
       kErr + "Wrong time windows [0, 1.5]"},
      {"time matrix before windows",
       [](Inputs& in) {
         // The windows are wrong too, but the time matrix is checked before them.
         in.times = parseJson("[[0, 1.5]]");
         in.windows = 5;
       },
       kErr + "Wrong matrix. Contains more than just integers."},
      {"stop times not a list", [](Inputs& in) { in.service = 5; }, kErr + "Wrong vector. It is not an array."},
      {"distance row not a list", [](Inputs& in) { in.dist = parseJson("[[0], 1]"); },
       kErr + "Wrong matrix. It is not an array."},
      {"demand real", [](Inputs& in) { in.demands = parseJson("[0, 2.0, 1]"); },
       kErr + "Wrong vector. Contains more than just integers."},
      {"capacities null", [](Inputs& in) { in.capacities = nullptr; }, kErr + "Wrong vector. It is not an array."},
      {"window ends before it starts", [](Inputs& in) { in.windows = parseJson("[[0, 10], [50, 10], [0, 5]]"); },
       kErr + "Time window ends before it starts: [50, 10]"},
      {"more windows than nodes", [](Inputs& in) { in.windows = parseJson("[[0, 9], [0, 9], [0, 9], [0, 9]]"); },
       kErr + "More time windows than nodes: 4 windows, 3 nodes"},
  };
  for (const auto& c : cases) {
    // A new Inputs for each case keeps one change from leaking into the next.
    Inputs in;
    c.change(in);
    EXPECT_EQ(constructionError(in), c.message) << c.name;
  }
}

TEST(VrpTest, InitialSettingsFollowTheInputs) {
  Inputs in;
  in.capacities = parseJson("[3, 3, 3]");
  // The constructor takes the depot as it is, even a string; solve is where such a depot fails.
  in.depot = "x";
  Vrp model = make(in);
  EXPECT_EQ(model.maxDist(), 22);  // 9 + 4 + 9
  // The value above is only a default bound on the length of a route, the sum of the row maxima.
  // It does not count as a limit until setMaxDist is called.
  EXPECT_FALSE(model.isMaxDist());
  EXPECT_EQ(model.numVehicles(), 3);
  EXPECT_EQ(model.depot(), Json("x"));
  EXPECT_FALSE(model.usesTime());
  model.setMaxDist(15);
  EXPECT_EQ(model.maxDist(), 15);
  EXPECT_TRUE(model.isMaxDist());
  EXPECT_FALSE(model.isSolution());
  EXPECT_EQ(model.getObjValue(), 0);
  EXPECT_TRUE(model.getRouteIndices().empty());
  // Null means that the model does not use time. A model with time returns a list instead, which
  // is empty before solve.
  EXPECT_EQ(model.getRouteTimes(), nullptr);

  in.depot = 0;
  in.times = parseJson("[[0, 1, 1], [1, 0, 1], [1, 1, 0]]");
  Vrp timed = make(in);  // a time matrix switches windows on, even without windows
  EXPECT_TRUE(timed.usesTime());
  ASSERT_NE(timed.getRouteTimes(), nullptr);
  EXPECT_TRUE(timed.getRouteTimes()->empty());
  // No route time limit or ride limit is set, so switching the windows off leaves nothing that
  // needs time.
  timed.useTimeWindows(false);
  EXPECT_FALSE(timed.usesTime());
  timed.useTimeWindows();
  EXPECT_TRUE(timed.usesTime());
}

// A pair needs two different integer nodes within range, neither of them the depot. The form of
// all pairs is checked before repetition, so a malformed third pair is reported ahead of a node
// repeated in the second.
TEST(VrpTest, PairsAreNodesOtherThanTheDepotEachUsedOnce) {
  const Json five = parseJson("[[0,1,1,1,1],[1,0,1,1,1],[1,1,0,1,1],[1,1,1,0,1],[1,1,1,1,0]]");
  const std::string repeated = kErr + "a node in more than one pickup and delivery";
  struct {
    const char* pairs;
    std::optional<std::string> message;
  } cases[] = {
      {"[[1, 2], [3, 4]]", std::nullopt},
      {"[]", std::nullopt},
      {"[[1, 2, 3]]", kErr + "Wrong pickup and delivery [1, 2, 3]"},
      {"[[0, 2]]", kErr + "Wrong pickup and delivery [0, 2]"},
      {"[[1, 5]]", kErr + "Wrong pickup and delivery [1, 5]"},
      {"[[-1, 2]]", kErr + "Wrong pickup and delivery [-1, 2]"},
      {"[[1, 2.0]]", kErr + "Wrong pickup and delivery [1, 2.0]"},
      {"[[1, 2], [2, 3]]", repeated},
      {"[[3, 3]]", repeated},
      {"[[1, 2], [2, 3], [4]]", kErr + "Wrong pickup and delivery [4]"},  // form before repetition
      {"[3]", kErr + "Wrong pickup and delivery 3"},
  };
  for (const auto& c : cases) {
    Vrp model(five, parseJson("[0,1,-1,1,-1]"), parseJson("[2]"), 0, Json::array(), nullptr, parseJson("[0,0,0,0,0]"));
    // Gives the model one valid pair first, so that a refused call can be seen to change nothing:
    // after refusing two pairs the count is still 1, not 0 or 2.
    model.setPickupsDeliveries(parseJson("[[3, 4]]"));
    std::optional<std::string> message;
    try {
      model.setPickupsDeliveries(parseJson(c.pairs));
    } catch (const CarvException& e) {
      message = e.what();
    }
    EXPECT_EQ(message, c.message) << c.pairs;
    if (message) {
      EXPECT_EQ(model.pickupsDeliveries().size(), 1u) << "a refused call keeps the pairs";
    }
  }
}

// Fractions are cut towards zero: 7.8 becomes 7, and -2.5 becomes -2 where rounding down would
// give -3.
TEST(VrpTest, RideLimitsAndFixedCostsBecomeIntegers) {
  Vrp model = make(Inputs{});
  model.setMaxRideTimes(parseJson("[null, 7.8]"));
  ASSERT_TRUE(model.maxRideTimes().has_value());
  EXPECT_EQ(*model.maxRideTimes(), (std::vector<std::optional<std::int64_t>>{std::nullopt, 7}));
  EXPECT_TRUE(model.usesTime());
  // Null stands for a pair without a limit. A list with nothing but nulls does not need time,
  // while one real limit is enough to switch it on.
  model.setMaxRideTimes(parseJson("[null, null]"));
  EXPECT_FALSE(model.usesTime());
  model.setMaxRideTimes(Json::array());
  EXPECT_FALSE(model.usesTime());
  EXPECT_THROW(model.setMaxRideTimes(parseJson("[\"a\"]")), CarvException);

  model.setVehicleFixedCost(12.9);
  EXPECT_EQ(model.vehicleFixedCost(), 12);
  model.setVehicleFixedCost(-2.5);
  EXPECT_EQ(model.vehicleFixedCost(), -2);
  EXPECT_THROW(model.setVehicleFixedCost("a"), CarvException);

  model.setMaxTime(100);  // even without a time matrix
  EXPECT_TRUE(model.usesTime());
}

TEST(VrpTest, ServiceTimeCountsTheStopOncePerPlace) {
  Inputs in;
  in.dist = parseJson("[[0,1,1,1],[1,0,1,1],[1,1,0,1],[1,1,1,0]]");
  in.demands = parseJson("[0,0,0,0]");
  // Travel from node 1 to node 2 takes 0, yet the stop at node 1 still counts in full below:
  // sharing a place is decided by the locations, not by a travel time of 0.
  in.times = parseJson("[[0,1,1,1],[1,0,0,1],[1,1,0,1],[1,1,1,0]]");
  in.service = parseJson("[0, 10, 10, 10]");
  Vrp model = make(in);
  EXPECT_EQ(model.serviceTime(1, 2), 10);
  model.setHandlingTimes(parseJson("[0, 2, 3, 4]"));
  // The handling time of the node being left is added to its stop time: 2 + 10.
  EXPECT_EQ(model.serviceTime(1, 2), 12);
  // Nodes 1 and 2 now share place 5, so the stop time drops out between them and the handling time
  // remains: 2 one way, 3 the other. Leaving the place costs both again, 3 + 10 towards node 3.
  model.setLocations(parseJson("[0, 5, 5, 6]"));
  EXPECT_EQ(model.serviceTime(1, 2), 2);
  EXPECT_EQ(model.serviceTime(2, 1), 3);
  EXPECT_EQ(model.serviceTime(2, 3), 13);
  EXPECT_EQ(model.serviceTime(3, 0), 14);
  // The list is refused for its 1.5. The next check would give 1 or 0 in place of 2 if any of the
  // new values had been stored.
  EXPECT_THROW(model.setHandlingTimes(parseJson("[0, 1.5, 0, 0]")), CarvException);
  EXPECT_EQ(model.serviceTime(1, 2), 2) << "a refused call keeps the handling times";
}

Inputs horizonExample() {
  Inputs in;
  in.times = parseJson("[[0, 4, 6], [4, 0, 3], [6, 3, 0]]");
  in.service = parseJson("[0, 5, 5]");
  // Three kinds of window: the depot's end of 480 is the latest that counts, node 1 opens late at
  // 60, and the end of node 2 is so large that the horizon leaves it out.
  in.windows = parseJson("[[0, 480], [60, 120], [0, 100000000]]");
  in.capacities = parseJson("[5]");
  return in;
}

TEST(VrpTest, HorizonAddsRowMaximaServiceAndTheLatestClosedBound) {
  Vrp model = make(horizonExample());
  // Row maxima 6 + 4 + 6, service 10 and the latest counted window end 480 make 506.
  EXPECT_EQ(model.horizon(), 506);
  // Without windows their ends no longer count, so the 480 drops out.
  model.useTimeWindows(false);
  EXPECT_EQ(model.horizon(), 26);  // 6 + 4 + 6 + 10
  // Handling times are summed over all nodes, the depot included: 26 + 3.
  model.setHandlingTimes(parseJson("[1, 1, 1]"));
  EXPECT_EQ(model.horizon(), 29);
}

TEST(VrpTest, TimeDimensionGetsWindowsCappedAtTheHorizon) {
  for (bool fixedStart : {false, true}) {
    Vrp model = make(horizonExample());
    model.setFixedStart(fixedStart);
    model.setWorkBudget(kTestWork);
    model.solve();
    ASSERT_TRUE(model.isSolution());
    routing::RoutingModel& routing = *model.routing();
    routing::RoutingDimension& time = routing.GetDimensionOrDie("Time");
    const auto& ranges = time.cumulRanges();
    auto range = [&](std::int64_t index) { return std::pair{ranges[index].lo, ranges[index].hi}; };
    // With no waiting limit set, the slack may be as large as the horizon, as may the time of the
    // single vehicle.
    EXPECT_EQ(time.slackMax(), 506);
    EXPECT_EQ(time.capacities(), std::vector<std::int64_t>{506});
    // Ranges are stored by routing index, not by node, so a customer goes through NodeToIndex and
    // the two ends of the route through Start and End.
    EXPECT_EQ(range(model.manager()->NodeToIndex(1)), (std::pair<std::int64_t, std::int64_t>{60, 120}));
    // The window end of 100000000 is cut to the horizon.
    EXPECT_EQ(range(model.manager()->NodeToIndex(2)), (std::pair<std::int64_t, std::int64_t>{0, 506}));
    // A fixed start narrows the range to the opening of the depot's window. Otherwise the vehicle
    // may leave at any time in that window.
    EXPECT_EQ(range(routing.Start(0)), (std::pair<std::int64_t, std::int64_t>{0, fixedStart ? 0 : 480}));
    EXPECT_EQ(range(routing.End(0)), (std::pair<std::int64_t, std::int64_t>{0, 480}));
    // Every route ends as early as possible; without a fixed start it also starts as late as possible.
    ASSERT_EQ(routing.finalizers().size(), fixedStart ? 1u : 2u);
    // The end has to be settled first. If the start were pushed late before that, the route could
    // end later than necessary.
    EXPECT_TRUE(routing.finalizers()[0].minimize);
    EXPECT_EQ(routing.finalizers()[0].var.index(), routing.End(0));
  }
}

// No slack does not make node 1 unreachable: its window opens at 60 and the trip takes 4, so a
// vehicle that leaves the depot at 56 need not wait.
TEST(VrpTest, WaitingLimitIsTheSlackOfTime) {
  Vrp model = make(horizonExample());
  model.setMaxWaitingTime(0);
  model.setWorkBudget(kTestWork);
  model.solve();
  EXPECT_EQ(model.routing()->GetDimensionOrDie("Time").slackMax(), 0);
}

TEST(VrpTest, WithoutTimeThereIsNoTimeDimension) {
  Inputs in;
  // The matrix is given on purpose: with windows off and no limit on time, it must not lead to a
  // dimension.
  in.times = parseJson("[[0, 4, 6], [4, 0, 3], [6, 3, 0]]");
  Vrp model = make(in);
  model.useTimeWindows(false);
  model.setWorkBudget(kTestWork);
  model.solve();
  ASSERT_TRUE(model.isSolution());
  EXPECT_THROW(model.routing()->GetDimensionOrDie("Time"), routing::RoutingError);
  EXPECT_EQ(model.getRouteTimes(), nullptr);
  EXPECT_EQ(model.routing()->evaluators().size(), 2u);  // distance and demand only
}

// The limit turns time on, but there is no matrix to build it from. The setter accepts this, and
// solve reports it.
TEST(VrpTest, MaxTimeWithoutTimeMatrixFailsTheSolve) {
  base::testing::RecordingLogger logger;
  Vrp model = make(Inputs{}, &logger);
  model.setMaxTime(100);
  try {
    model.solve();
    FAIL() << "no failure";
  } catch (const CarvException& e) {
    EXPECT_EQ(std::string(e.what()),
              kSolveFailure + "CarvException: Specify time matrix before using time windows or max time");
  }
  // The failure comes after the manager and the routing model have been created, so both can still
  // be read.
  EXPECT_NE(model.manager(), nullptr);
  EXPECT_NE(model.routing(), nullptr);
  EXPECT_FALSE(model.isSolution());
  // A failed solve logs its start and the error, without the closing line that a finished run
  // writes. The logged error lacks the prefix of the exception.
  ASSERT_EQ(logger.lines.size(), 2u);
  EXPECT_EQ(logger.lines[0], "info|pyCarvanta.vrp|VRP has been started ");
  EXPECT_EQ(logger.lines[1],
            "info|pyCarvanta.vrp|Error :CarvException: Specify time matrix before using time windows or max time");
}

// The constructor lets these inputs through, so the error must come from solve.
TEST(VrpTest, BrokenGuaranteesOfTheCallerFailTheSolve) {
  struct {
    const char* name;
    void (*change)(Inputs&);
  } cases[] = {
      {"depot outside the nodes", [](Inputs& in) { in.depot = 3; }},
      {"depot not a number", [](Inputs& in) { in.depot = "x"; }},
      {"short demand list", [](Inputs& in) { in.demands = parseJson("[0, 1]"); }},
      {"short distance row", [](Inputs& in) { in.dist = parseJson("[[0, 4, 9], [4, 0], [9, 2, 0]]"); }},
      {"window missing at the depot",
       [](Inputs& in) {
         // A list of windows may be shorter than the list of nodes, but here the depot is node 2
         // and has no window of its own.
         in.times = parseJson("[[0, 1, 1], [1, 0, 1], [1, 1, 0]]");
         in.windows = parseJson("[[0, 9]]");
         in.depot = 2;
       }},
      {"window of one item",
       [](Inputs& in) {
         in.times = parseJson("[[0, 1, 1], [1, 0, 1], [1, 1, 0]]");
         in.windows = parseJson("[[0, 9], [5], [0, 9]]");
       }},
      {"windows switched on without windows",
       [](Inputs& in) { in.times = parseJson("[[0, 1, 1], [1, 0, 1], [1, 1, 0]]"); }},
  };
  for (const auto& c : cases) {
    Inputs in;
    c.change(in);
    // Built outside the try block, so a refusal by the constructor cannot be mistaken for a
    // failure of solve.
    Vrp model = make(in);
    model.setWorkBudget(kTestWork);
    try {
      model.solve();
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const CarvException& e) {
      // Searching backwards from position 0 can match only at the start, which makes this a test
      // of the prefix; the rest of the message is left open.
      EXPECT_EQ(std::string(e.what()).rfind(kSolveFailure, 0), 0u) << c.name << ": " << e.what();
    }
  }
}

TEST(VrpTest, RideLimitsTieEachPairToOneVehicleInOrder) {
  const Json five = parseJson("[[0,3,3,3,3],[3,0,3,3,3],[3,3,0,3,3],[3,3,3,0,3],[3,3,3,3,0]]");
  Vrp model(five, parseJson("[0,1,-1,1,-1]"), parseJson("[2, 2]"), 0, five, nullptr, parseJson("[0,0,0,5,0]"));
  // Windows are off, so it is the one ride limit below that brings time into the model.
  model.useTimeWindows(false);
  model.setHandlingTimes(parseJson("[0,0,0,2,0]"));
  model.setPickupsDeliveries(parseJson("[[1, 2], [3, 4]]"));
  model.setMaxRideTimes(parseJson("[null, 30]"));
  // With pairs and ride limits set, the search starts from parallel insertion. A model with
  // neither starts from the cheapest arc, as the next test shows.
  EXPECT_EQ(model.searchParameters().first_solution_strategy,
            routing::FirstSolutionStrategy::PARALLEL_CHEAPEST_INSERTION);
  model.setWorkBudget(kTestWork);
  model.solve();
  ASSERT_TRUE(model.isSolution());
  const routing::RoutingModel& routing = *model.routing();
  const routing::Solver& constraints = routing.constraints();
  EXPECT_EQ(routing.pairs().size(), 2u);
  // Both pairs get a same-vehicle rule and an order along "Dist", since the distance travelled
  // grows on the way from pickup to delivery. Only the second pair has a ride limit, hence a
  // single time difference.
  EXPECT_EQ(constraints.sameVehicle().size(), 2u);
  ASSERT_EQ(constraints.lessOrEqual().size(), 2u);
  EXPECT_EQ(constraints.lessOrEqual()[0].dimension->name(), "Dist");
  ASSERT_EQ(constraints.differences().size(), 1u);
  const auto& ride = constraints.differences()[0];
  EXPECT_EQ(ride.dimension->name(), "Time");
  EXPECT_EQ(ride.a, model.manager()->NodeToIndex(4));
  EXPECT_EQ(ride.b, model.manager()->NodeToIndex(3));
  // Time at the pickup is taken before its service, so the service is added to the limit;
  // otherwise it would use up part of the permitted ride.
  EXPECT_EQ(ride.limit, 37);  // 30 + stop 5 + handling 2
  // Without a route length limit the pairs get their own "Dist", fixed to zero at the start.
  routing::RoutingModel& r = *model.routing();
  // The bound is the sum of the row maxima, 5 * 3, which is long enough for any route through all
  // the nodes.
  EXPECT_EQ(r.GetDimensionOrDie("Dist").capacities(), (std::vector<std::int64_t>{15, 15}));
  EXPECT_TRUE(r.GetDimensionOrDie("Dist").fixStartCumulToZero());
}

TEST(VrpTest, RouteLengthLimitServesThePairsToo) {
  Inputs in;
  Vrp model = make(in);
  EXPECT_EQ(model.searchParameters().first_solution_strategy, routing::FirstSolutionStrategy::PATH_CHEAPEST_ARC);
  model.setMaxDist(30);
  model.setPickupsDeliveries(parseJson("[[1, 2]]"));
  model.setWorkBudget(kTestWork);
  model.solve();
  ASSERT_TRUE(model.isSolution());
  routing::RoutingModel& r = *model.routing();
  // The pairs need distances for their order and the limit needs them too. Counting by name shows
  // that they share one dimension and that a second was not added.
  int distDimensions = 0;
  for (const auto& d : r.dimensions()) distDimensions += d->name() == "Dist";
  EXPECT_EQ(distDimensions, 1);
  EXPECT_FALSE(r.GetDimensionOrDie("Dist").fixStartCumulToZero());
  // The limit that was set applies, not the default of 22 from the row maxima.
  EXPECT_EQ(r.GetDimensionOrDie("Dist").capacities(), (std::vector<std::int64_t>{30, 30}));
}

TEST(VrpTest, ReadOutOfRoutesLoadsDistancesAndTimes) {
  // Vehicle costs make one route the best: 0 -> 2 -> 1 -> 0 or its reverse.
  Inputs in;
  in.dist = parseJson("[[0, 4, 9], [4, 0, 2], [9, 2, 0]]");
  // The depot has a demand as well. It counts towards the load at the start: 7 + 1 + 2 fills the
  // capacity of 10 exactly.
  in.demands = parseJson("[7, 1, 2]");
  in.times = parseJson("[[0, 1, 1], [1, 0, 1], [1, 1, 0]]");
  in.windows = parseJson("[[0, 100], [0, 100], [0, 100]]");
  in.service = parseJson("[0, 3, 3]");
  in.capacities = parseJson("[10, 10]");
  base::testing::RecordingLogger logger;
  Vrp model = make(in, &logger);
  // One route costs 15 + 100. Two routes would cost 8 + 18 for the driving and 200 for the
  // vehicles.
  model.setVehicleFixedCost(100);
  model.setWorkBudget(kTestWork);
  model.solve();
  ASSERT_TRUE(model.isSolution());
  EXPECT_EQ(model.getObjValue(), 15);  // 4 + 2 + 9, without the fixed cost
  const auto& routes = model.getRouteIndices();
  ASSERT_EQ(routes.size(), 2u);
  // The vehicles are alike, so either may get the route; its four entries, against two for an
  // unused vehicle, tell which one did.
  const std::size_t used = routes[0].size() == 4 ? 0 : 1;
  const std::size_t unused = 1 - used;
  EXPECT_EQ(routes[unused], (std::vector<std::int64_t>{0, 0}));
  // Loads are listed per stop, not summed up, so the depot's 7 appears at both ends even for a
  // vehicle that stays there.
  EXPECT_EQ(model.getRouteLoads()[unused], (std::vector<std::int64_t>{7, 7}));
  EXPECT_EQ(model.getRouteDistances()[unused], (std::vector<std::int64_t>{0, 0}));
  const auto& route = routes[used];
  ASSERT_EQ(route.size(), 4u);
  // The distances are symmetric, so both directions cost 15 and either is a correct answer.
  const bool forward = route[1] == 1;  // 0 1 2 0 or 0 2 1 0
  EXPECT_EQ(route, forward ? (std::vector<std::int64_t>{0, 1, 2, 0}) : (std::vector<std::int64_t>{0, 2, 1, 0}));
  EXPECT_EQ(model.getRouteLoads()[used],
            forward ? (std::vector<std::int64_t>{7, 1, 2, 7}) : (std::vector<std::int64_t>{7, 2, 1, 7}));
  // Running sums, which depend on the direction: 4, then 4 + 2, then 6 + 9, or in reverse 9, 9 + 2
  // and 11 + 4.
  EXPECT_EQ(model.getRouteDistances()[used],
            forward ? (std::vector<std::int64_t>{0, 4, 6, 15}) : (std::vector<std::int64_t>{0, 9, 11, 15}));
  const auto* times = model.getRouteTimes();
  ASSERT_NE(times, nullptr);
  EXPECT_EQ((*times)[unused].size(), 2u);
  // 1 to the first node, then 3 of service and 1 of travel per leg; the route
  // ends as early as possible, at 9, which leaves no later start than 0.
  EXPECT_EQ((*times)[used], (std::vector<std::int64_t>{0, 1, 5, 9}));
  EXPECT_EQ(logger.lines,
            (std::vector<std::string>{
                "info|pyCarvanta.vrp|VRP has been started ", "info|pyCarvanta.vrp| ... solution has been found ",
                "info|pyCarvanta.vrp| ... Writing results ", "info|pyCarvanta.vrp|VRP has been finished "}));
}

// No work budget is set, so these runs rely on solve seeing that there is no answer without a long
// search. In the first, a demand of 6 exceeds both capacities; in the second, node 1 closes at 10
// but takes 50 to reach. In the third, even a trip to one customer is back at 100, after the depot
// closes at 90. In the last, no window end counts towards the horizon, which is 3 * 50 = 150, far
// below the opening of node 1.
TEST(VrpTest, ImpossibleInstancesAnswerNoSolutionAtOnce) {
  const Json dist = parseJson("[[0, 4, 9], [4, 0, 2], [9, 2, 0]]");
  const Json times = parseJson("[[0, 50, 50], [50, 0, 50], [50, 50, 0]]");
  struct Run {
    const char* name;
    Json demands, capacities, times, windows;
  } runs[] = {
      {"a demand above every capacity", parseJson("[0, 1, 6]"), parseJson("[5, 4]"), Json::array(), nullptr},
      {"a node unreachable in its window", parseJson("[0, 1, 1]"), parseJson("[5]"), times,
       parseJson("[[0, 1000], [0, 10], [0, 1000]]")},
      {"no way back in time", parseJson("[0, 1, 1]"), parseJson("[5]"), times,
       parseJson("[[0, 90], [0, 100], [0, 120]]")},
      {"window opens after the horizon", parseJson("[0, 1, 1]"), parseJson("[5]"), times,
       parseJson("[[0, 100000000], [100000001, 100000005], [0, 100000000]]")},
  };
  for (const auto& run : runs) {
    base::testing::RecordingLogger logger;
    Vrp model(dist, run.demands, run.capacities, 0, run.times, run.windows, parseJson("[0, 0, 0]"), &logger);
    model.setMaxSolvingTime(3600);  // an answer after the time limit would time the test out
    model.solve();
    EXPECT_FALSE(model.isSolution()) << run.name;
    // The objective is 0 when there is no answer, so it cannot be told from a free solution;
    // callers have to ask isSolution.
    EXPECT_EQ(model.getObjValue(), 0);
    EXPECT_TRUE(model.getRouteIndices().empty());
    // Having no solution is a normal result: nothing is thrown and the closing line is written,
    // unlike after a failed solve.
    EXPECT_EQ(logger.lines, (std::vector<std::string>{"info|pyCarvanta.vrp|VRP has been started ",
                                                      "info|pyCarvanta.vrp| ... no solution has been found ",
                                                      "info|pyCarvanta.vrp|VRP has been finished "}))
        << run.name;
  }
}

}  // namespace
}  // namespace pyCarvanta
