// Construction, checks, objectives, shares, accessors and the stages of the
// continuous location models that need no inner model (the nearest allocation,
// the location step, the random start). The solves: contLocationSolve_test.cpp.
#include "pyCarvanta/contLocation/contLocation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>

#include "pyCarvanta/contLocation/testPoints.h"

namespace pyCarvanta::contLocation {
namespace {

using base::Json;
using test::at;

// These customers pass every check, so a case that changes one field is refused for that field
// alone.
const Json kThree = Json::parse("[[48.1, 11.6], [52.5, 13.4], [50.1, 8.7]]");

// The defaults describe an accepted uncapacitated p-median with 2 facilities for 3 customers.
// Designated initialisers must name the fields in the order declared here, so moving a field
// breaks the cases that use it.
struct Input {
  Json p = 2;
  Json coordinates = kThree;
  Json demands = nullptr;
  Json capacities = nullptr;
  ContLocationOptions options = {};
  bool centre = false;
};

// Construction alone runs the checks and derives the fields; nothing is solved until solve() is
// called.
std::unique_ptr<ContLocation> build(const Input& in) {
  if (in.centre) return std::make_unique<ContPCentre>(in.p, in.coordinates, in.demands, in.capacities, in.options);
  return std::make_unique<ContPMedian>(in.p, in.coordinates, in.demands, in.capacities, in.options);
}

// Returns the message of the refusal, or an empty string when the model was accepted. Only
// CarvException is caught, so any other exception escapes and fails the test.
std::string refusal(const Input& in) {
  try {
    build(in);
  } catch (const CarvException& e) {
    return e.what();
  }
  return "";
}

// Values appear in the messages in Python's spelling, such as True, nan and 2.0, so the JSON type
// counts as well as the value. A number with a decimal point is refused for p, nrOfStarts and
// maxSolvingTime even when it is whole, while true is refused for p but accepted for nrOfStarts.
TEST(ContLocationChecks, EveryRefusalWithItsMessage) {
  const std::string W = "Carvanta error: ";
  // JSON text has no literal for NaN, so that case is built from a value instead of being parsed.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The cases pair a limit with its neighbour: p = 3 passes and 4 fails; a total demand of 8
  // against a capacity of 8 passes and 10 fails; a demand of 5 against two capacities of 4 passes
  // only when it may be split. Points 160 degrees apart need a cap of 80 and pass, while the ring
  // round the equator needs 90 and fails.
  struct Case {
    const char* name;
    Input in;
    std::string message;  // empty: accepted
  } cases[] = {
      {"no coordinates", {.coordinates = Json::array()}, W + "Wrong coordinates - list of [lat, lon] expected"},
      {"coordinates no list", {.coordinates = "Munich"}, W + "Wrong coordinates - list of [lat, lon] expected"},
      {"latitude beyond 90",
       {.coordinates = Json::parse("[[91.5, 8.2]]")},
       W + "Wrong coordinate <[91.5, 8.2]> - [lat, lon] in degrees expected"},
      {"a coordinate no list",
       {.coordinates = Json::parse("[[1, 2], 5]")},
       W + "Wrong coordinate <5> - [lat, lon] in degrees expected"},
      {"a truth value",
       {.coordinates = Json::parse("[[true, 2]]")},
       W + "Wrong coordinate <[True, 2]> - [lat, lon] in degrees expected"},
      {"three elements",
       {.coordinates = Json::parse("[[1, 2, 3]]")},
       W + "Wrong coordinate <[1, 2, 3]> - [lat, lon] in degrees expected"},
      {"latitude 90.5",
       {.coordinates = Json::parse("[[90.5, 0]]")},
       W + "Wrong coordinate <[90.5, 0]> - [lat, lon] in degrees expected"},
      {"longitude -180.5",
       {.coordinates = Json::parse("[[0, -180.5]]")},
       W + "Wrong coordinate <[0, -180.5]> - [lat, lon] in degrees expected"},
      {"NaN",
       {.coordinates = Json::array({Json::array({nan, 1.0})})},
       W + "Wrong coordinate <[nan, 1.0]> - [lat, lon] in degrees expected"},
      {"latitude 90 and longitude -180", {.p = 1, .coordinates = Json::parse("[[90, 0], [45, -180]]")}, ""},
      {"p = n", {.p = 3}, ""},
      {"p 0", {.p = 0}, W + "Wrong p <0> - between 1 and the number of customers 3 expected"},
      {"p beyond n", {.p = 4}, W + "Wrong p <4> - between 1 and the number of customers 3 expected"},
      {"p 2.0", {.p = 2.0}, W + "Wrong p <2.0> - between 1 and the number of customers 3 expected"},
      {"p true", {.p = true}, W + "Wrong p <True> - between 1 and the number of customers 3 expected"},
      {"capacitated without demands", {.capacities = 10}, W + "Demands are required for capacitated problems"},
      {"negative demand",
       {.demands = Json::parse("[1, -1, 1]")},
       W + "Wrong demands - 3 non-negative numbers expected"},
      {"two demands", {.demands = Json::parse("[1, 1]")}, W + "Wrong demands - 3 non-negative numbers expected"},
      {"a demand true",
       {.demands = Json::parse("[1, true, 1]")},
       W + "Wrong demands - 3 non-negative numbers expected"},
      {"cost factors short",
       {.options = {.costFactors = Json::parse("[1, 2]")}},
       W + "Wrong cost factors - 3 non-negative numbers expected"},
      {"p-centre cost factor 1.1",
       {.options = {.costFactors = Json::parse("[1, 1.1, 1]")}, .centre = true},
       W + "Cost factors are not supported by the p-centre problem"},
      {"p-centre cost factors about 1",
       {.options = {.costFactors = Json::parse("[1, 1.000001, 1]")}, .centre = true},
       ""},
      {"p-median cost factor 1.1", {.options = {.costFactors = Json::parse("[1, 1.1, 1]")}}, ""},
      {"two capacities for p 3",
       {.p = 3, .demands = Json::parse("[1, 1, 1]"), .capacities = Json::parse("[5, 5]")},
       W + "Wrong capacities - 3 non-negative numbers expected"},
      {"total capacity short",
       {.demands = Json::parse("[4, 3, 3]"), .capacities = Json::parse("[4, 4]")},
       W + "Total capacity 8 is less than the total demand 10.0"},
      {"total capacity equal", {.demands = Json::parse("[4, 3, 1]"), .capacities = Json::parse("[4, 4]")}, ""},
      {"a demand beyond every capacity",
       {.demands = Json::parse("[5, 2, 1]"), .capacities = Json::parse("[4, 4]")},
       W + "A demand exceeds every capacity - no single-source solution"},
      {"the same split",
       {.demands = Json::parse("[5, 2, 1]"), .capacities = Json::parse("[4, 4]"), .options = {.isSingleSource = false}},
       ""},
      {"nrOfStarts 0", {.options = {.nrOfStarts = 0}}, W + "Wrong nrOfStarts <0>"},
      {"nrOfStarts 2.0", {.options = {.nrOfStarts = 2.0}}, W + "Wrong nrOfStarts <2.0>"},
      {"nrOfStarts true", {.options = {.nrOfStarts = true}}, ""},
      {"mipGap 0", {.options = {.mipGap = 0}}, W + "Wrong mipGap: 0"},
      {"maxSolvingTime 60.0", {.options = {.maxSolvingTime = 60.0}}, W + "Wrong maximal solving time: 60.0"},
      {"equator at 0, 120 and -120",
       {.coordinates = Json::parse("[[0, 0], [0, 120], [0, -120]]")},
       W + "The customers must lie within one hemisphere"},
      {"corners of a regular tetrahedron",
       {.coordinates = Json::parse("[[90, 0], [-19.47122063449069, 0], [-19.47122063449069, 120], "
                                   "[-19.47122063449069, -120]]")},
       W + "The customers must lie within one hemisphere"},
      {"an antipodal pair",
       {.p = 1, .coordinates = Json::parse("[[0, 0], [0, 180]]")},
       W + "The customers must lie within one hemisphere"},
      {"antipodes off the equator",
       {.p = 1, .coordinates = Json::parse("[[30, 40], [-30, -140]]")},
       W + "The customers must lie within one hemisphere"},
      {"all at one point", {.coordinates = Json::parse("[[10, 20], [10, 20], [10, 20]]")}, ""},
      {"a cap of 80 degrees", {.p = 1, .coordinates = Json::parse("[[0, -80], [0, 80]]")}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(refusal(c.in), c.message);
  }
}

// An input with many faults names the first; repairing it names the next.
TEST(ContLocationChecks, FaultsAreReportedInTheOrderOfTheChecks) {
  const std::string W = "Carvanta error: ";
  // Every field holds a fault except the capacities, which suit p = 3. Each step below repairs the
  // fault just named and leaves the later ones in place, so the next message shows which check
  // follows.
  Input in{.p = 0,
           .coordinates = Json::parse("[[0, 0], [0, 120], [91, -120]]"),
           .demands = Json::parse("[1, -1, 1]"),
           .capacities = Json::parse("[1, 1, 1]"),
           .options = {.nrOfStarts = 0, .mipGap = 0, .maxSolvingTime = 1.5, .costFactors = Json::parse("[1, 1]")}};
  EXPECT_EQ(refusal(in), W + "Wrong coordinate <[91, -120]> - [lat, lon] in degrees expected");
  // The coordinate is now valid by itself, but the three customers still ring the equator. That
  // fault stays to the end and shows that the hemisphere check comes last.
  in.coordinates[2] = Json::array({0, -120});
  EXPECT_EQ(refusal(in), W + "Wrong p <0> - between 1 and the number of customers 3 expected");
  in.p = 3;
  EXPECT_EQ(refusal(in), W + "Wrong demands - 3 non-negative numbers expected");
  in.demands = Json::parse("[1, 1, 1]");
  EXPECT_EQ(refusal(in), W + "Wrong cost factors - 3 non-negative numbers expected");
  in.options.costFactors = nullptr;
  // The original three capacities are right for p = 3, so the fault is put in only now, when its
  // check is due.
  in.capacities = Json::parse("[1, 1]");
  EXPECT_EQ(refusal(in), W + "Wrong capacities - 3 non-negative numbers expected");
  // A single number stands for each facility: three times 1 covers the demand of 3 exactly, and no
  // demand of 1 exceeds a capacity, so all capacity checks pass.
  in.capacities = 1;
  EXPECT_EQ(refusal(in), W + "Wrong nrOfStarts <0>");
  in.options.nrOfStarts = 2;
  EXPECT_EQ(refusal(in), W + "Wrong mipGap: 0");
  in.options.mipGap = 0.01;
  EXPECT_EQ(refusal(in), W + "Wrong maximal solving time: 1.5");
  in.options.maxSolvingTime = 5;
  EXPECT_EQ(refusal(in), W + "The customers must lie within one hemisphere");
}

TEST(ContLocationChecks, DerivedFields) {
  // Uncapacitated and weighted: the demands go into the weights, then become ones.
  auto m = build({.demands = Json::parse("[2, 5, 0]"),
                  .options = {.isSingleSource = false, .costFactors = Json::parse("[1, 3, 2]")}});
  EXPECT_FALSE(m->isCapacitated());
  EXPECT_TRUE(m->isWeighted());
  EXPECT_TRUE(m->isSingleSource());  // uncapacitated: one nearest facility, whatever is asked
  // Each weight is demand times cost factor: 2 x 1, 5 x 3 and 0 x 2.
  EXPECT_EQ(m->weights(), Eigen::Vector3d(2, 15, 0));
  EXPECT_EQ(m->demands(), Eigen::Vector3d(1, 1, 1));
  // Neither value was set in the input, so these are the defaults for the number of starts and the
  // solving time.
  EXPECT_EQ(m->nrOfStarts(), 20);
  EXPECT_EQ(m->maxSolvingTime(), 60);
  // The p-centre is unweighted unless asked; without demands the weights are the cost factors.
  m = build({.demands = Json::parse("[2, 5, 1]"), .centre = true});
  EXPECT_FALSE(m->isWeighted());
  EXPECT_EQ(m->weights(), Eigen::Vector3d(1, 1, 1));
  m = build({.demands = Json::parse("[2, 5, 1]"), .options = {.isDemandWeighted = true}, .centre = true});
  EXPECT_EQ(m->weights(), Eigen::Vector3d(2, 5, 1));
  // One capacity for every facility, numbers as given; the demands stay.
  m = build({.p = 3, .demands = Json::parse("[2, 5, 1]"), .capacities = 5, .options = {.isSingleSource = nullptr}});
  EXPECT_EQ(m->capacities(), Json::parse("[5, 5, 5]"));
  // The integer type has to survive the copying, because a capacity of 5 would otherwise be shown
  // as 5.0.
  EXPECT_TRUE(m->capacities()[0].is_number_integer());
  EXPECT_EQ(m->demands(), Eigen::Vector3d(2, 5, 1));
  EXPECT_FALSE(m->isSingleSource());  // null counts as false when capacitated
}

// Builds a matrix with one row per facility and one column per customer. The number of columns
// comes from the first row, so there must be at least one row and all rows must be equally long.
Eigen::MatrixXd flowsOf(std::initializer_list<std::initializer_list<double>> rows) {
  Eigen::MatrixXd m(static_cast<Eigen::Index>(rows.size()), static_cast<Eigen::Index>(rows.begin()->size()));
  Eigen::Index i = 0;
  for (const auto& row : rows) {
    Eigen::Index j = 0;
    for (double v : row) m(i, j++) = v;
    ++i;
  }
  return m;
}

// Three customers on the equator at lon 0, 1 and 3; facilities at lon 0 and 3.
class SplitCustomer : public ::testing::Test {
 protected:
  Input in{.p = 2,
           .coordinates = Json::parse("[[0, 0], [0, 1], [0, 3]]"),
           .demands = Json::parse("[1, 1, 0]"),
           .capacities = Json::parse("[1, 1.5]"),
           .options = {.isSingleSource = false}};
  Points X = test::pointsAt({{0, 0}, {0, 3}});
  // Customer 1 split 0.4 from facility 0 and 0.6 from facility 1; customer 2 has no demand.
  Eigen::MatrixXd flows = flowsOf({{1, 0.4, 0}, {0, 0.6, 0}});
  // Length in km of an arc along the equator, where a difference in longitude is itself the angle
  // between the points.
  double km(double degrees) const { return EARTH_RADIUS * degrees * M_PI / 180; }
};

TEST_F(SplitCustomer, SharesAndObjectivesCountEverySupplier) {
  auto median = build(in);
  // With demands of 1 the shares equal the flows. Customer 2 has no demand, and its shares must
  // come out as 0 and not as the result of dividing 0 by 0.
  EXPECT_EQ(median->served_(flows), flowsOf({{1, 0.4, 0}, {0, 0.6, 0}}));
  EXPECT_EQ(median->unitWeights_(), Eigen::Vector3d(1, 1, 0));
  // Customer 0 sits on its facility and adds nothing. Customer 1 is 1 degree from facility 0 and 2
  // degrees from facility 1, so the objective is 0.4 x 1 + 0.6 x 2 = 1.6 degrees of arc.
  EXPECT_NEAR(median->objective_(X, flows), 0.4 * km(1) + 0.6 * km(2), 1e-9);
  in.centre = true;
  auto centre = build(in);
  EXPECT_NEAR(centre->objective_(X, flows), km(2), 1e-9);  // both pairs of customer 1 count
  // Without flows there is no served pair to take a maximum over, and the objective is 0.
  EXPECT_EQ(centre->objective_(X, Eigen::MatrixXd::Zero(2, 3)), 0.0);
}

TEST_F(SplitCustomer, NearestAllocationBreaksTiesTowardsTheLowerIndex) {
  // Longitude 1.5 is equally far from the facilities at 0 and 3, so customer 1 must go to row 0.
  in.coordinates = Json::parse("[[0, 0], [0, 1.5], [0, 3]]");
  // The capacities have to go together with the demands, since a capacitated model without demands
  // is refused.
  in.capacities = nullptr;
  in.demands = nullptr;
  auto m = build(in);
  const std::optional<Eigen::MatrixXd> flows = m->allocate_(X);
  ASSERT_TRUE(flows);
  // Uncapacitated demands count as 1, so each column holds a single 1.
  EXPECT_EQ(*flows, flowsOf({{1, 1, 0}, {0, 0, 1}}));
}

TEST_F(SplitCustomer, ANearestAllocationWithinTheCapacitiesNeedsNoTransportationProblem) {
  // Customers 0 and 1 are both nearest to facility 0 and load it with 2, exactly its capacity, so
  // equality must count as fitting.
  in.capacities = Json::parse("[2, 1]");
  in.options.settings.modelFolder = "/nonexistent";  // a transportation problem would fail
  auto m = build(in);
  const std::optional<Eigen::MatrixXd> flows = m->allocate_(X);
  ASSERT_TRUE(flows);
  // Capacitated flows are amounts of demand, so the column of customer 2, whose demand is 0, stays
  // empty. In an uncapacitated model it would hold a 1.
  EXPECT_EQ(*flows, flowsOf({{1, 1, 0}, {0, 0, 0}}));
  EXPECT_EQ(m->getMessage(), "");
}

TEST_F(SplitCustomer, AccessorsAreEmptyWithoutASolution) {
  auto m = build(in);
  // The model is built but never solved, and each of these lists must then be an empty array, not
  // null or an error.
  for (const Json& list :
       {m->getLocations(), m->getFlows(), m->getAssignments(), m->getDistances(), m->getCustomerDistances()})
    EXPECT_EQ(list, Json::array());
  EXPECT_EQ(m->getObjValue(), 0);
  EXPECT_FALSE(m->isSolution());
  EXPECT_EQ(m->getMessage(), "");
  EXPECT_EQ(m->getNrOfIterations(), 0);
}

TEST(ContLocationStages, RemainingIsWholeSecondsAndAtLeastOne) {
  double clock = 100;
  // The model reads the clock through a reference to the local variable, so each assignment below
  // moves its time.
  auto m = build({.options = {.clock = [&] { return clock; }}});
  m->setDeadline(159.9);
  // From 100 to 159.9 there are 59.9 s, cut down to 59. At 159.5 the remaining 0.4 s would become
  // 0, and at 170 the deadline has passed; both are raised to 1.
  EXPECT_EQ(m->remaining_(), 59);
  clock = 159.5;
  EXPECT_EQ(m->remaining_(), 1);
  clock = 170;
  EXPECT_EQ(m->remaining_(), 1);
}

TEST(ContLocationStages, LocationMovesFacilitiesAndIdleOnesOntoTheWorstServed) {
  // Facility 0 serves all four; facilities 1 and 2 (at the same point) serve nobody.
  const Json coordinates = Json::parse("[[0, 0], [0, 2], [0, 10], [0, 6]]");
  auto m = build({.p = 3, .coordinates = coordinates, .demands = Json::parse("[1, 1, 4, 1]")});
  // Both idle facilities begin at the same point, so they part only if each is given a customer of
  // its own.
  const Points X = test::pointsAt({{0, 1}, {0, 50}, {0, 50}});
  const Eigen::MatrixXd flows = flowsOf({{1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}});
  const Points Xn = m->locate_(X, flows);
  // The weighted Weber point of the four on a line: at the heavy customer (weight 4 of 7).
  EXPECT_LT(angle(Xn.row(0).transpose(), at(0, 10)), 1e-6);
  // Worst served by the new location: lon 0 (10 degrees), then lon 2 (8 degrees).
  EXPECT_EQ(Vec3(Xn.row(1).transpose()), m->customers().row(0).transpose());
  // The second idle facility must pass over the customer already taken at lon 0. The distance is
  // measured from the new location at lon 10, not from the old one at lon 1, from which the
  // customer at lon 10 would be the worst served.
  EXPECT_EQ(Vec3(Xn.row(2).transpose()), m->customers().row(1).transpose());
}

TEST(ContLocationStages, RandomStartsAreCustomersDistinctAndRepeatable) {
  const Json coordinates = Json::parse("[[0, 0], [0, 1], [1, 0], [1, 1], [5, 5], [6, 5], [10, 0], [10, 1]]");
  auto a = build({.p = 4, .coordinates = coordinates});
  auto b = build({.p = 4, .coordinates = coordinates});
  std::set<std::vector<double>> seen;
  for (int start = 0; start < 5; ++start) {
    const Points Xa = a->randomStart_();
    // Both models must draw once in each round. An extra draw from one of them would put the two
    // sequences out of step.
    EXPECT_EQ(Xa, b->randomStart_());  // equal input draws the same starts
    std::set<Eigen::Index> rows;
    // Looks up each start point among the customers by exact comparison. A point that is no
    // customer adds no index and a repeated one adds none either, so the set reaches 4 only with
    // four different customers.
    for (Eigen::Index k = 0; k < Xa.rows(); ++k)
      for (Eigen::Index j = 0; j < a->customers().rows(); ++j)
        if (Xa.row(k) == a->customers().row(j)) rows.insert(j);
    EXPECT_EQ(rows.size(), 4u);  // four different customers
    // The matrix is copied into a vector because a std::set needs an ordering, which vectors have
    // and Eigen matrices don't.
    seen.insert(std::vector<double>(Xa.data(), Xa.data() + Xa.size()));
  }
  EXPECT_GT(seen.size(), 1u);  // the draws go on from start to start
}

TEST(ContLocationStages, RandomStartAtOnePointRepeatsIt) {
  // All distances between the customers are 0, so there is nothing to favour one over another and
  // no three different points exist. The start must still deliver three rows.
  auto m = build({.p = 3, .coordinates = Json::parse("[[10, 20], [10, 20], [10, 20]]")});
  const Points X = m->randomStart_();
  for (Eigen::Index k = 0; k < 3; ++k) EXPECT_EQ(Vec3(X.row(k).transpose()), m->customers().row(0).transpose());
}

TEST(ContLocationStages, RandomStartNeverDrawsACustomerOfWeightZeroBesideOthers) {
  // Customer 1 has weight 0: with p = 1 it has a chance of 1e-12 / (2 + 1e-12).
  auto m = build({.p = 1, .coordinates = Json::parse("[[0, 0], [0, 1], [0, 2]]"), .demands = Json::parse("[1, 0, 1]")});
  // The 50 draws continue one sequence of the same model, each with a chance of about 5e-13 for
  // customer 1. Since equal input draws the same starts, the outcome doesn't change from run to
  // run.
  for (int i = 0; i < 50; ++i) EXPECT_NE(Vec3(m->randomStart_().row(0).transpose()), m->customers().row(1).transpose());
}

}  // namespace
}  // namespace pyCarvanta::contLocation
