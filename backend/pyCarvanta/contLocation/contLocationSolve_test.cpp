// The solves of the continuous location models, with the discrete start and
// the transportation problems run by the built modelling-language program.
// Objectives are recomputed here from the reported locations and flows with
// the haversine formula, and compared with the geometry of separate clusters.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "base/recordingLogger_test.h"
#include "pyCarvanta/contLocation/contLocation.h"
#include "pyCarvanta/contLocation/enclosingCap.h"
#include "pyCarvanta/contLocation/weberPoint.h"
#include "pyCarvanta/locationTestSupport.h"

namespace pyCarvanta::contLocation {
namespace {

using base::Json;
using testing::ModraEnv;

// Takes [lat, lon] pairs in degrees and shares only EARTH_RADIUS with the vector geometry, so a
// wrong conversion to points on the sphere would show up as a difference. For two points on the
// equator one degree apart, h is sin²(0.5°), asin gives back half a degree, and the result is
// EARTH_RADIUS times pi/180.
double haversineKm(const Json& a, const Json& b) {
  const double rad = M_PI / 180;
  const double la1 = a[0].get<double>() * rad, la2 = b[0].get<double>() * rad;
  const double dlo = (b[1].get<double>() - a[1].get<double>()) * rad;
  const double h =
      std::pow(std::sin((la2 - la1) / 2), 2) + std::cos(la1) * std::cos(la2) * std::pow(std::sin(dlo / 2), 2);
  return 2 * EARTH_RADIUS * std::asin(std::sqrt(h));
}

// Two clusters of six customers, around Munich and around Lisbon.
Json twelveCustomers() {
  // The order matters: indices 0 to 5 are the Munich cluster and 6 to 11 the Lisbon one, and both
  // clusterPoints calls and kTwelveDemands rely on these positions.
  return Json::parse(R"([[48.1, 11.6], [48.4, 11.9], [47.8, 11.2], [48.0, 12.3], [48.6, 11.4], [47.6, 12.0],
                         [38.7, -9.1], [39.0, -9.4], [38.5, -8.8], [38.9, -8.6], [38.3, -9.3], [39.2, -9.0]])");
}
const Json kTwelveDemands = Json::parse("[3, 1, 2, 5, 1, 1, 2, 2, 4, 1, 3, 1]");

// Converts the customers first to first + count - 1, so clusterPoints(c, 6, 6) takes the indices 6
// to 11. The range must lie within the coordinates.
Points clusterPoints(const Json& coordinates, int first, int count) {
  std::vector<std::array<double, 2>> pairs;
  for (int j = first; j < first + count; ++j)
    pairs.push_back({coordinates[j][0].get<double>(), coordinates[j][1].get<double>()});
  return toXyz(pairs);
}

class ContLocationSolve : public ::testing::Test {
 protected:
  // The settings are given the address of the fixture's logger. It outlives the models, because
  // these are locals of the test bodies.
  ContLocationOptions options(Json nrOfStarts, Json maxSolvingTime = 600) {
    return {.nrOfStarts = nrOfStarts, .maxSolvingTime = maxSolvingTime, .settings = env.settings(&logger)};
  }
  // Keeps the info lines of one module in the order they were logged, with the prefix cut off. The
  // cut is 5 characters for "info|", the module's length, and 1 for the second bar.
  std::vector<std::string> linesOf(const std::string& module) const {
    std::vector<std::string> out;
    for (const std::string& line : logger.lines)
      if (line.starts_with("info|" + module + "|")) out.push_back(line.substr(6 + module.size()));
    return out;
  }
  ModraEnv env;
  base::testing::RecordingLogger logger;
};

// Equality is exact on purpose: a tolerance would hide a difference in the random draws or in the
// order of a summation.
TEST_F(ContLocationSolve, TwoSolvesOfOneInputAreBitIdentical) {
  for (bool centre : {false, true}) {
    SCOPED_TRACE(centre ? "p-centre" : "p-median");
    // Each call builds a fresh model, so the second solve can't draw on anything the first one
    // left in its object.
    auto make = [&] {
      std::unique_ptr<ContLocation> m;
      if (centre)
        m = std::make_unique<ContPCentre>(3, twelveCustomers(), kTwelveDemands, nullptr, options(3));
      else
        m = std::make_unique<ContPMedian>(3, twelveCustomers(), kTwelveDemands, nullptr, options(3));
      m->solve();
      return m;
    };
    const auto a = make();
    const auto b = make();
    ASSERT_TRUE(a->isSolution()) << a->getMessage();
    EXPECT_EQ(a->getMessage(), "solution has been found");
    EXPECT_EQ(a->getLocations(), b->getLocations());
    EXPECT_EQ(a->getFlows(), b->getFlows());
    EXPECT_EQ(a->getObjValue(), b->getObjValue());
    EXPECT_EQ(a->getAssignments(), b->getAssignments());

    // The objective from the reported locations and assignments.
    const Json locations = a->getLocations(), assignments = a->getAssignments();
    const Json distances = a->getCustomerDistances();
    double sum = 0, largest = 0;
    // The sum is weighted by demand and the largest distance is not, because this p-centre is
    // built without isDemandWeighted and so ignores the demands.
    for (std::size_t j = 0; j < 12; ++j) {
      const double km = haversineKm(locations[assignments[j].get<std::size_t>()], twelveCustomers()[j]);
      EXPECT_NEAR(distances[j].get<double>(), km, 1e-6);
      sum += km * kTwelveDemands[j].get<double>();
      largest = std::max(largest, km);
    }
    EXPECT_NEAR(a->getObjValue(), centre ? largest : sum, 1e-6);
    // Three starts with at least one iteration each give the lower bound of 3.
    EXPECT_GE(a->getNrOfIterations(), 3);
    EXPECT_EQ(a->startsDone(), 3);
  }
  // The logger collects the lines of all four solves, so the first two entries belong to the first
  // p-median solve: its discrete start comes before start 0.
  const std::vector<std::string> lines = linesOf(kContLocationLogger);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines[0].starts_with("    ... discrete start solution ")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("    ... start 0: new best solution ")) << lines[1];
}

// Two far-apart clusters and two facilities: one per cluster, each at the
// cluster's own Weber point (p-median) or cap centre (p-centre, unweighted).
TEST_F(ContLocationSolve, SeparateClustersGiveTheGeometryOfEachCluster) {
  const Json c = twelveCustomers();
  const Points munich = clusterPoints(c, 0, 6), lisbon = clusterPoints(c, 6, 6);
  Weights wm(6), wl(6);
  // Weights follow the cluster's own numbering, hence the shift by 6 for Lisbon: wl[0] is the
  // demand of customer 6, which is 2.
  for (int j = 0; j < 6; ++j) {
    wm[j] = kTwelveDemands[j].get<double>();
    wl[j] = kTwelveDemands[j + 6].get<double>();
  }
  // Gives the best weighted distance in km for a single facility: angles in radians from the Weber
  // point, times the radius, summed with the weights.
  auto weberValue = [](const Points& A, const Weights& w) {
    const Vec3 x = weberPoint(A, w);
    return EARTH_RADIUS * angles(x, A).dot(w);
  };
  ContPMedian median(2, c, kTwelveDemands, nullptr, options(2));
  median.solve();
  ASSERT_TRUE(median.isSolution());
  EXPECT_NEAR(median.getObjValue(), weberValue(munich, wm) + weberValue(lisbon, wl), 1e-6);

  ContPCentre centre(2, c, kTwelveDemands, nullptr, options(2));
  centre.solve();
  ASSERT_TRUE(centre.isSolution());
  // The p-centre objective is the larger of the two cap radii. The facility of the tighter cluster
  // can move a little without changing it, so only the value is compared and not the locations.
  // The tolerance is relative to that value.
  const double expected = EARTH_RADIUS * std::max(enclosingCap(munich).angle, enclosingCap(lisbon).angle);
  EXPECT_NEAR(centre.getObjValue(), expected, 1e-6 * expected);
}

// Three customers of 1.5 near Munich, one near Lisbon; capacities 3.5 and
// 2.5: some Munich customer is served from both facilities.
class CapacitatedSolve : public ContLocationSolve {
 protected:
  // Demand and capacity both total 6, so no capacity is spare. Taking whole customers, 3.5 holds
  // two with 0.5 left and 2.5 holds one with 1.0 left; the fourth customer fits only when split
  // into 0.5 and 1.0.
  const Json coordinates = Json::parse("[[48.1, 11.6], [48.4, 11.9], [47.8, 11.2], [38.7, -9.1]]");
  const Json demands = Json::parse("[1.5, 1.5, 1.5, 1.5]");
  const Json capacities = Json::parse("[3.5, 2.5]");
  // Recomputes everything reported from the flows, which have one row per facility and one column
  // per customer. A failed ASSERT here leaves only this helper, and the calling test goes on.
  void checkFlows(const ContLocation& m) {
    const Json flows = m.getFlows(), locations = m.getLocations(), assignments = m.getAssignments();
    ASSERT_EQ(flows.size(), 2u);
    int split = 0;
    double sum = 0, largest = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      double total = 0, farthest = 0;
      int suppliers = 0;
      std::size_t main = 0;
      for (std::size_t k = 0; k < 2; ++k) {
        const double f = flows[k][j].get<double>();
        total += f;
        // The strict comparison lets the lower facility index win when two flows are equal, and
        // the reported assignment must follow the same rule.
        if (f > flows[main][j].get<double>()) main = k;
        // A flow this small counts as rounding. It still enters the total, but it must be dropped
        // before the distances, or a trace from the far facility would set the farthest supplier.
        if (f <= 1e-9) continue;
        ++suppliers;
        const double km = haversineKm(locations[k], coordinates[j]);
        farthest = std::max(farthest, km);
        sum += f / 1.5 * 1.5 * km;  // share x weight (demand) x km
        largest = std::max(largest, km);
      }
      EXPECT_NEAR(total, 1.5, 1e-6);
      EXPECT_EQ(assignments[j], main);
      // A split customer reports the distance to its farthest supplier, not an average over the
      // suppliers.
      EXPECT_NEAR(m.getCustomerDistances()[j].get<double>(), farthest, 1e-6);
      split += suppliers > 1;
    }
    EXPECT_GE(split, 1);
    for (std::size_t k = 0; k < 2; ++k) {
      double load = 0;
      for (const Json& f : flows[k]) load += f.get<double>();
      EXPECT_LE(load, capacities[k].get<double>() + 1e-6);
    }
    // The weighted model is checked against the sum and the unweighted one against the largest
    // distance. The tolerance grows with the sum in both cases and never falls below 1e-6.
    EXPECT_NEAR(m.getObjValue(), m.isWeighted() ? sum : largest, 1e-6 * std::max(1.0, sum));
  }
};

TEST_F(CapacitatedSolve, SplitDemandsReportEveryFlow) {
  ContPMedian median(
      2, coordinates, demands, capacities,
      {.isSingleSource = false, .nrOfStarts = 2, .maxSolvingTime = 600, .settings = env.settings(&logger)});
  median.solve();
  ASSERT_TRUE(median.isSolution()) << median.getMessage();
  checkFlows(median);
  ContPCentre centre(
      2, coordinates, demands, capacities,
      {.isSingleSource = false, .nrOfStarts = 2, .maxSolvingTime = 600, .settings = env.settings(&logger)});
  centre.solve();
  ASSERT_TRUE(centre.isSolution()) << centre.getMessage();
  checkFlows(centre);
}

TEST_F(CapacitatedSolve, NoSingleSourceAllocationLeavesItsMessage) {
  // Three customers of 1.5 fit into 3.5 and 2.5 only when one is split.
  ContPMedian m(2, coordinates, demands, capacities,
                {.isSingleSource = true, .nrOfStarts = 2, .maxSolvingTime = 600, .settings = env.settings(&logger)});
  // The constructor accepts this input, since 1.5 fits either capacity and the totals are equal at
  // 6. That no whole customers fit comes out only during the solve.
  m.solve();
  EXPECT_FALSE(m.isSolution());
  EXPECT_TRUE(m.getMessage().starts_with("no allocation has been found")) << m.getMessage();
  EXPECT_EQ(m.getNrOfIterations(), 0);
  EXPECT_EQ(m.getLocations(), Json::array());
  const std::vector<std::string> lines = linesOf(kContLocationLogger);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "    ... " + m.getMessage());
}

TEST_F(ContLocationSolve, AnExhaustedBudgetEndsAfterTheFirstStart) {
  // The clock jumps past the deadline once the solve has started.
  int calls = 0;
  // Five starts are allowed but only one second. With the solve's first clock reading at 0 the
  // deadline is 1, and every later reading is 100.
  ContLocationOptions o = options(5, 1);
  o.clock = [&] { return calls++ == 0 ? 0.0 : 100.0; };
  ContPMedian m(3, twelveCustomers(), kTwelveDemands, nullptr, o);
  m.solve();
  ASSERT_TRUE(m.isSolution());
  EXPECT_EQ(m.getNrOfIterations(), 1);  // the first accepted iteration, then the deadline
  EXPECT_EQ(m.startsDone(), 1);
  int starts = 0;
  // The prefix doesn't match the line of the discrete start, which has "discrete" before "start".
  for (const std::string& line : linesOf(kContLocationLogger)) starts += line.starts_with("    ... start ");
  EXPECT_EQ(starts, 1);
}

TEST_F(ContLocationSolve, AFailedDiscreteStartBecomesARandomStart) {
  ContLocationOptions o = options(1);
  // The discrete start can't load its model from this folder. The solve needs no other model,
  // because an uncapacitated allocation goes to the nearest facility.
  o.settings.modelFolder = "/nonexistent/models";
  ContPMedian m(2, twelveCustomers(), kTwelveDemands, nullptr, o);
  m.solve();
  ASSERT_TRUE(m.isSolution());
  const std::vector<std::string> lines = linesOf(kContLocationLogger);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("    ... discrete start solution failed: ")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("    ... start 0: new best solution ")) << lines[1];
}

TEST_F(ContLocationSolve, TheDiscreteStartGetsHalfTheTimeLeft) {
  // A clock that stands still: 9 s are left when the discrete start begins.
  ContLocationOptions o = options(1, 9);
  o.clock = [] { return 0.0; };
  ContPMedian m(2, twelveCustomers(), kTwelveDemands, nullptr, o);
  m.solve();
  ASSERT_TRUE(m.isSolution());
  const std::vector<std::string> runs = env.runOptions();
  ASSERT_FALSE(runs.empty());
  // Half of 9 s is 4.5 s, and the limit looked for in the options of the first run begins with 4.
  EXPECT_NE(runs[0].find("time_limit=4"), std::string::npos) << runs[0];
}

TEST_F(ContLocationSolve, AStartThatOnlyTiesKeepsTheEarlierBest) {
  // One facility per customer: every start reaches 0, only the first is logged.
  ContLocationOptions o = options(4);
  o.settings.modelFolder = "/nonexistent/models";  // random starts only
  ContPCentre m(3, Json::parse("[[10, 20], [11, 21], [12, 19]]"), nullptr, nullptr, o);
  m.solve();
  ASSERT_TRUE(m.isSolution());
  EXPECT_EQ(m.startsDone(), 4);
  EXPECT_EQ(m.getObjValue(), 0.0);
  int best = 0;
  for (const std::string& line : linesOf(kContLocationLogger)) best += line.starts_with("    ... start ");
  EXPECT_EQ(best, 1);
  // The line of start 0 is also the last one, so starts 1 to 3 logged nothing after it.
  EXPECT_EQ(linesOf(kContLocationLogger).back(), "    ... start 0: new best solution 0.0");
}

}  // namespace
}  // namespace pyCarvanta::contLocation
