// The population search for models with capacities only: which models it serves, agreement
// with brute force on small ones, and on larger ones, solved through the public model,
// solutions that the independent checker accepts and that repeat for the same work budget.
#include "routing/genetic.h"

#include <gtest/gtest.h>

#include <cmath>

#include "routing/problem.h"
#include "routing/readout.h"
#include "routing/search.h"
#include "routing/testSupport.h"

namespace routing {
namespace {

using testing::Shape;

// A random instance whose vehicles all carry the same capacity.
testing::Instance alike(uint64_t seed, const Shape& shape, int64_t capacity) {
  testing::Instance instance = testing::randomInstance(seed, shape);
  instance.capacity.assign(static_cast<size_t>(instance.vehicles), capacity);
  return instance;
}

// A model shape and whether a population search serves it.
struct ServedCase {
  const char* name;
  Shape shape;
  bool differentCapacities;
  bool served;
};

Problem compiled(const ServedCase& c, uint64_t seed) {
  testing::Instance instance = alike(seed, c.shape, 25);
  if (c.differentCapacities) instance.capacity.back() = 30;
  testing::Built built = testing::buildModel(instance);
  return compileProblem(*built.model);
}

// Up to `most` customers the population search takes a model it serves; beyond, the guided search.
void expectSizeLimit(bool (*serves)(const Problem&), bool (*fits)(const Problem&), int most, bool windows) {
  for (int customers : {most, most + 1}) {
    const testing::Instance instance = alike(5, {.customers = customers, .vehicles = 40, .windows = windows}, 100);
    testing::Built built = testing::buildModel(instance);
    const Problem problem = compileProblem(*built.model);
    EXPECT_TRUE(serves(problem));
    EXPECT_EQ(fits(problem), customers <= most);
  }
}

TEST(CapacityOnly, ServesOnlyModelsWhoseRoutesAreBoundByLoadAlone) {
  const ServedCase cases[] = {
      {"capacities alike", {.customers = 12, .vehicles = 4}, false, true},
      {"capacities that differ", {.customers = 12, .vehicles = 4}, true, false},
      {"time windows", {.customers = 12, .vehicles = 4, .windows = true}, false, false},
      {"a route length limit", {.customers = 12, .vehicles = 4, .maxDist = true}, false, false},
      {"pickup and delivery", {.customers = 12, .vehicles = 4, .pairs = true}, false, false},
      {"a fixed vehicle cost", {.customers = 12, .vehicles = 4, .fixedCost = true}, false, true},
      {"asymmetric costs", {.customers = 12, .vehicles = 4, .asymmetric = true}, false, true},
      {"one vehicle", {.customers = 12, .vehicles = 1}, false, false},
  };
  for (const ServedCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(capacityOnly(compiled(c, 3)), c.served);
  }
  expectSizeLimit(capacityOnly, populationSearchFits, 400, false);
}

TEST(WindowsOnly, ServesOnlyModelsWithWindowsAndOneLoadOnVehiclesAlike) {
  const ServedCase cases[] = {
      {"windows", {.customers = 12, .vehicles = 4, .windows = true}, false, true},
      {"windows and a fixed vehicle cost",
       {.customers = 12, .vehicles = 4, .windows = true, .fixedCost = true},
       false,
       true},
      {"windows and asymmetric costs",
       {.customers = 12, .vehicles = 4, .windows = true, .asymmetric = true},
       false,
       true},
      {"capacities only", {.customers = 12, .vehicles = 4}, false, false},
      {"windows, capacities that differ", {.customers = 12, .vehicles = 4, .windows = true}, true, false},
      {"windows with a cap on waiting", {.customers = 12, .vehicles = 4, .windows = true, .slack = true}, false, false},
      {"windows and spans", {.customers = 12, .vehicles = 4, .windows = true, .span = true}, false, false},
      {"windows and a route length limit",
       {.customers = 12, .vehicles = 4, .windows = true, .maxDist = true},
       false,
       false},
      {"windows and pickup and delivery",
       {.customers = 12, .vehicles = 4, .windows = true, .pairs = true},
       false,
       false},
      {"windows, one vehicle", {.customers = 12, .vehicles = 1, .windows = true}, false, false},
  };
  for (const ServedCase& c : cases)
    for (uint64_t seed : {3, 4}) {  // one with the start time fixed, one without
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
      const Problem problem = compiled(c, seed);
      EXPECT_EQ(windowsOnly(problem), c.served);
      EXPECT_FALSE(windowsOnly(problem) && capacityOnly(problem));
    }
  expectSizeLimit(windowsOnly, windowedPopulationFits, 150, true);
}

TEST(GeneticSearch, FindsTheOptimumOfSmallCapacityProblems) {
  const Shape shapes[] = {{.customers = 6, .vehicles = 2},
                          {.customers = 7, .vehicles = 3},
                          {.customers = 8, .vehicles = 3},
                          {.customers = 7, .vehicles = 3, .fixedCost = true},
                          {.customers = 7, .vehicles = 3, .asymmetric = true},
                          {.customers = 8, .vehicles = 2, .asymmetric = true}};
  int solved = 0;
  for (const Shape& shape : shapes)
    for (int seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE("customers " + std::to_string(shape.customers) + ", seed " + std::to_string(seed));
      // Tight enough that the fleet bound and the capacity both matter.
      const testing::Instance instance = alike(static_cast<uint64_t>(seed), shape, 14 + 2 * seed);
      const std::optional<int64_t> optimum = testing::bruteForce(instance);
      testing::Built built = testing::buildModel(instance);
      const Problem problem = compileProblem(*built.model);
      const SearchResult result =
          searchProblem(problem, testing::workBudget(150000), SearchOptions{.exactSmall = false});
      ASSERT_EQ(result.found, optimum.has_value());
      if (!optimum) continue;
      ASSERT_TRUE(capacityOnly(problem));
      ++solved;
      const auto assignment = readOut(problem, result.routes);
      EXPECT_EQ(testing::checkAssignment(instance, built, *assignment), "");
      EXPECT_EQ(assignment->ObjectiveValue(), *optimum);
    }
  EXPECT_GE(solved, 20);
}

// Larger problems solved twice through the public model under the same work budget: the search
// serves them (served), the first answer passes the independent checker, the second repeats it.
struct Larger {
  int customers;
  int vehicles;
  int64_t capacity;
  bool fixedCost = false;
  bool asymmetric = false;
  int64_t wider = 150;  // with windows: each window's end moved this much later
};

// Solves the instance twice under the work budget and returns the routes of the first answer
// (empty when the search does not serve it or finds nothing).
testing::NodeRoutes expectCheckedAndRepeated(const testing::Instance& instance, int64_t work,
                                             bool (*served)(const Problem&)) {
  testing::Built first = testing::buildModel(instance);
  EXPECT_TRUE(served(compileProblem(*first.model)));
  const Assignment* a = first.model->SolveWithParameters(testing::workBudget(work));
  testing::Built second = testing::buildModel(instance);
  const Assignment* b = second.model->SolveWithParameters(testing::workBudget(work));
  if (a == nullptr || b == nullptr) {
    ADD_FAILURE() << "no solution";
    return {};
  }
  EXPECT_EQ(testing::checkAssignment(instance, first, *a), "");
  EXPECT_EQ(testing::routesOf(first, *a), testing::routesOf(second, *b));
  EXPECT_EQ(a->ObjectiveValue(), b->ObjectiveValue());
  return testing::routesOf(first, *a);
}

void expectCheckedAndRepeated(const Larger& c, bool windows, int64_t work, bool (*served)(const Problem&)) {
  for (int seed = 1; seed <= 2; ++seed) {
    SCOPED_TRACE("customers " + std::to_string(c.customers) + ", vehicles " + std::to_string(c.vehicles) + ", seed " +
                 std::to_string(seed));
    testing::Instance instance = alike(static_cast<uint64_t>(seed),
                                       {.customers = c.customers,
                                        .vehicles = c.vehicles,
                                        .windows = windows,
                                        .fixedCost = c.fixedCost,
                                        .asymmetric = c.asymmetric},
                                       c.capacity);
    // Windows wide enough for routes of several customers.
    if (windows)
      for (size_t k = 1; k < instance.window.size(); ++k) instance.window[k].second += c.wider;
    expectCheckedAndRepeated(instance, work, served);
  }
}

TEST(GeneticSearch, LargerProblemsSolvedThroughTheModelCheckOutAndRepeat) {
  // Open fleets and fleets barely large enough for the total demand (about 5 per customer);
  // a fixed cost per used vehicle; asymmetric costs.
  const Larger cases[] = {{40, 40, 30}, {60, 60, 45},       {45, 10, 26},
                          {36, 8, 25},  {40, 40, 30, true}, {45, 10, 26, false, true}};
  for (const Larger& c : cases) expectCheckedAndRepeated(c, false, 300000, capacityOnly);
}

TEST(GeneticSearch, WindowedProblemsSolvedThroughTheModelCheckOutAndRepeat) {
  // Vehicles first (a fixed cost) on fleets larger than needed; an open fleet without one;
  // asymmetric costs; loads and windows that allow long routes, where moves within a route are
  // priced from the route's lines of stretches.
  const Larger cases[] = {{40, 12, 40, true},
                          {50, 50, 60},
                          {45, 12, 40, true, true},
                          {60, 4, 400, true, false, 2000},
                          {60, 6, 400, true, true, 2000}};
  for (const Larger& c : cases) expectCheckedAndRepeated(c, true, 400000, windowsOnly);
}

// Vehicles first on two routes of 45 customers (the loads allow two, the day is long and every
// window stays open until its end): the children come partly from one parent by strings; the
// answer keeps the two routes, passes the independent checker and repeats.
TEST(GeneticSearch, TwoLongRoutesWithWindowsCheckOutAndRepeat) {
  for (uint64_t seed = 1; seed <= 2; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    testing::Instance instance = alike(seed, {.customers = 90, .vehicles = 6, .windows = true}, 250);
    instance.horizon = instance.slackMax = 1000;
    for (size_t k = 1; k < instance.window.size(); ++k) instance.window[k].second = instance.horizon;
    instance.fixedCost = 100000;
    int used = 0;
    for (const std::vector<int>& route : expectCheckedAndRepeated(instance, 2000000, windowsOnly))
      used += route.size() > 2 ? 1 : 0;
    EXPECT_EQ(used, 2);
  }
}

// Vehicles first, with four customers served at one time each (a window as long as the service
// of none) far from each other or near, among others with open windows: the loads allow one
// route, the windows four. Below four every try fails, by far or by little; the answer has the
// four routes, passes the independent checker and repeats under the same work budget.
TEST(GeneticSearch, WindowsThatForceMoreRoutesThanTheLoadsKeepTheFewestTheyAllow) {
  struct Case {
    const char* name;
    int64_t far;  // the timed customers' distance from the depot, and their window's opening
  };
  const Case cases[] = {{"a route with two timed customers is late by far", 400},
                        {"a route with two timed customers is late by little", 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<int64_t, int64_t>> xy = {{0, 0}, {c.far, 0}, {-c.far, 0}, {0, c.far}, {0, -c.far}};
    for (int k = 0; k < 8; ++k) xy.emplace_back(k % 3 - 1, k / 3 - 1);
    testing::Instance instance;
    instance.nodes = static_cast<int>(xy.size());
    instance.vehicles = 6;
    instance.horizon = instance.slackMax = 1000;
    for (const auto& [x, y] : xy) {
      std::vector<int64_t> row;
      for (const auto& [u, w] : xy)
        row.push_back(std::llround(std::hypot(static_cast<double>(x - u), static_cast<double>(y - w))));
      instance.dist.push_back(row);
    }
    instance.time = instance.dist;
    instance.service.assign(xy.size(), 0);
    instance.demand.assign(xy.size(), 1);
    instance.demand[0] = 0;
    instance.capacity.assign(6, 100);
    instance.window.assign(xy.size(), {0, instance.horizon});
    for (size_t k = 1; k <= 4; ++k) instance.window[k] = {c.far, c.far + 10};
    instance.fixedCost = 100000;
    testing::Built first = testing::buildModel(instance);
    const Problem problem = compileProblem(*first.model);
    ASSERT_TRUE(windowsOnly(problem));
    ASSERT_TRUE(vehiclesFirst(problem));
    const Assignment* a = first.model->SolveWithParameters(testing::workBudget(500000));
    testing::Built second = testing::buildModel(instance);
    const Assignment* b = second.model->SolveWithParameters(testing::workBudget(500000));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(testing::checkAssignment(instance, first, *a), "");
    int used = 0;
    for (const std::vector<int>& route : testing::routesOf(first, *a)) used += route.size() > 2 ? 1 : 0;
    EXPECT_EQ(used, 4);
    EXPECT_EQ(testing::routesOf(first, *a), testing::routesOf(second, *b));
  }
}

// Vehicles first on long routes: customers on a square of 1 000 around the depot, a service of
// 100 each and a window of 2 000 to 6 000 in a day of 10 000; the load allows one route, the
// windows three of about 27 customers (two are out of reach by far). The population at three
// routes needs most of the budget: under 8 M moves the answer comes within 1.25 % of the value
// that 60 M moves reach (1.6-4.7 % above it when the try for two routes makes all its first
// members and half of the children come from the giant tours).
testing::Instance longRoutesWithWindows(uint64_t seed, int customers) {
  uint64_t state = seed * 7919 + 17;
  auto uniform = [&state](int64_t lo, int64_t hi) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return lo + static_cast<int64_t>((state >> 33) % static_cast<uint64_t>(hi - lo + 1));
  };
  testing::Instance instance;
  instance.nodes = customers + 1;
  instance.vehicles = 10;
  std::vector<std::pair<int64_t, int64_t>> xy(static_cast<size_t>(instance.nodes), {50, 50});
  for (size_t k = 1; k < xy.size(); ++k) xy[k] = {uniform(0, 100), uniform(0, 100)};
  for (const auto& [x, y] : xy) {
    std::vector<int64_t> row;
    for (const auto& [u, w] : xy)
      row.push_back(std::llround(10 * std::hypot(static_cast<double>(x - u), static_cast<double>(y - w))));
    instance.dist.push_back(row);
  }
  instance.time = instance.dist;
  instance.service.assign(xy.size(), 100);
  instance.service[0] = 0;
  instance.demand.assign(xy.size(), 0);
  for (size_t k = 1; k < xy.size(); ++k) instance.demand[k] = uniform(1, 20);
  instance.capacity.assign(10, 1000);
  instance.horizon = instance.slackMax = 10000;
  instance.window.assign(xy.size(), {0, instance.horizon});
  for (size_t k = 1; k < xy.size(); ++k) {
    const int64_t width = uniform(2000, 6000);
    const int64_t open = uniform(0, instance.horizon - width - 1000);
    instance.window[k] = {open, open + width};
  }
  instance.fixedCost = 100000000;
  return instance;
}

TEST(GeneticSearch, ThreeLongRoutesWithWindowsComeNearTheirBestUnderAModestBudget) {
  struct Case {
    uint64_t seed;
    int64_t reference;  // the distance after 60 M moves
  };
  const Case cases[] = {{4, 9750}, {7, 9262}, {8, 9696}};
  for (const Case& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    const testing::Instance instance = longRoutesWithWindows(c.seed, 80);
    testing::Built built = testing::buildModel(instance);
    const Problem problem = compileProblem(*built.model);
    ASSERT_TRUE(windowsOnly(problem));
    ASSERT_TRUE(vehiclesFirst(problem));
    const Assignment* answer = built.model->SolveWithParameters(testing::workBudget(8000000));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(testing::checkAssignment(instance, built, *answer), "");
    int used = 0;
    for (const std::vector<int>& route : testing::routesOf(built, *answer)) used += route.size() > 2 ? 1 : 0;
    EXPECT_EQ(used, 3);
    const int64_t distance = answer->ObjectiveValue() - instance.fixedCost * used;
    EXPECT_LE(static_cast<double>(distance), 1.0125 * static_cast<double>(c.reference));
  }
}

}  // namespace
}  // namespace routing
