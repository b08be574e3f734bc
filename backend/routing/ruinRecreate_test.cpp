// Ruin and recreate on instances with windows, pairs, ride limits, capacities and two vehicle
// classes: every solution it holds passes the independent route check at the cost the engine
// counts, route minimisation either removes a route or leaves the solution as it was, and the
// public solve, which runs it on such models (pairs, or windows alone on long routes), repeats
// itself under a work budget; on long routes of pairs with windows it leaves a deep local optimum
// within a work budget.
#include "routing/ruinRecreate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "routing/construction.h"
#include "routing/repair.h"
#include "routing/testSupport.h"

namespace routing {
namespace {

using testing::Shape;

const Shape kShapes[] = {
    {.customers = 24, .vehicles = 8, .windows = true, .fixedCost = true},
    {.customers = 24, .vehicles = 8, .windows = true, .pairs = true, .ride = true, .fixedCost = true},
    {.customers = 20, .vehicles = 6, .windows = true, .slack = true, .span = true, .pairs = true},
    {.customers = 30, .vehicles = 8, .pairs = true, .fixedCost = true, .asymmetric = true},
};

std::string shapeName(const Shape& shape, int seed) {
  return std::to_string(shape.customers) + " customers" + (shape.windows ? ", windows" : "") +
         (shape.pairs ? ", pairs" : "") + ", seed " + std::to_string(seed);
}

// Looser than the brute-force shapes so that most have solutions; two vehicle classes.
testing::Instance instanceFor(const Shape& shape, int seed) {
  testing::Instance instance = testing::randomInstance(static_cast<uint64_t>(seed), shape);
  for (size_t v = 0; v < instance.capacity.size(); ++v) instance.capacity[v] = v % 2 ? 30 : 60;
  for (size_t k = 1; k < instance.window.size(); ++k) instance.window[k].second += 150;
  for (auto& limit : instance.rideLimit)
    if (limit) *limit += 100;
  if (instance.maxTime) *instance.maxTime += 150;
  return instance;
}

// The engine's parts on one instance, with a first solution.
struct Harness : testing::EngineParts {
  explicit Harness(const testing::Instance& in) : EngineParts(in, 7), ruin(engine, entities, rng) {
    parallelCheapestInsertion(engine, entities);
    Repair repair(engine, entities, rng);
    repair.run(true, 5000);
  }

  testing::NodeRoutes nodeRoutes() const {
    testing::NodeRoutes routes(static_cast<size_t>(problem.numVehicles));
    for (int r = 0; r < solution.numRoutes(); ++r)
      for (int index : solution.route(r).visits)
        routes[static_cast<size_t>(solution.route(r).vehicle)].push_back(problem.nodeOf[static_cast<size_t>(index)]);
    return routes;
  }
  // Empty when the routes pass the independent check at the engine's cost.
  std::string problems() const {
    const auto cost = testing::routesCost(instance, nodeRoutes());
    if (!cost) return "infeasible routes";
    if (*cost != engine.trueCost())
      return "routes cost " + std::to_string(*cost) + ", engine counts " +
             std::to_string(static_cast<long long>(engine.trueCost()));
    return "";
  }

  RuinRecreate ruin;
};

TEST(RuinRecreate, EveryRecreatedSolutionPassesTheIndependentCheck) {
  int recreated = 0;
  for (const Shape& shape : kShapes)
    for (int seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(shapeName(shape, seed));
      Harness h(instanceFor(shape, seed));
      if (h.solution.unplacedCount() > 0) continue;
      ASSERT_EQ(h.problems(), "");
      for (int step = 0; step < 150; ++step) {
        const auto before = h.solution.snapshot();
        // Every third step a larger ruin, put back by regret.
        const bool byRegret = step % 3 == 0;
        h.ruin.ruin(byRegret ? 2.5 : 1.0);
        // Removals are taken back on routes they would break.
        ASSERT_EQ(h.problems(), "") << "after the ruin of step " << step;
        if (h.ruin.removed().empty()) continue;
        ASSERT_GT(h.solution.unplacedCount(), 0);
        if (h.ruin.recreate(step % 2 == 0, byRegret)) {
          ++recreated;
          ASSERT_EQ(h.solution.unplacedCount(), 0);
          ASSERT_EQ(h.problems(), "") << "step " << step;
        } else {
          h.solution.restore(before);
          h.engine.resync();
        }
      }
    }
  EXPECT_GT(recreated, 500);
}

// Two vehicles whose loads leave no room: customer 1 (8 of 10) fits only the large one, customer 2
// (4) is cheaper there but also fits the small one (5). Put back in the blink order, customer 2
// first takes the large vehicle and customer 1 then fits nowhere; by regret, the customer with a
// place on one route only goes first and every ruin is put back.
TEST(RuinRecreate, RegretPlacesTheCustomerWithOneRouteFirst) {
  testing::Instance in;
  in.nodes = 5;
  in.vehicles = 2;
  const int64_t x[] = {0, 100, 100, 100, -100}, y[] = {0, 0, 20, 10, 0};
  in.dist.assign(5, std::vector<int64_t>(5, 0));
  for (size_t a = 0; a < 5; ++a)
    for (size_t b = 0; b < 5; ++b)
      in.dist[a][b] = std::llround(std::hypot(static_cast<double>(x[a] - x[b]), static_cast<double>(y[a] - y[b])));
  in.demand = {0, 8, 4, 2, 1};
  in.capacity = {10, 5};
  testing::EngineParts h(in, 3);
  auto indexOf = [&](int node) {
    for (int index : h.problem.customers)
      if (h.problem.nodeOf[static_cast<size_t>(index)] == node) return index;
    return -1;
  };
  for (int r = 0; r < h.solution.numRoutes(); ++r) {
    const Route& route = h.solution.route(r);
    const std::vector<int> customers = route.vehicle == 0 ? std::vector<int>{1, 3} : std::vector<int>{2, 4};
    std::vector<int> visits{route.visits.front()};
    for (int node : customers) visits.push_back(indexOf(node));
    visits.push_back(route.visits.back());
    h.solution.setRoute(r, visits);
  }
  h.engine.resync();
  RuinRecreate ruin(h.engine, h.entities, h.rng);
  const auto start = h.solution.snapshot();
  int blinkFailed = 0;
  for (int step = 0; step < 200; ++step) {
    const bool byRegret = step % 2 == 0;
    SCOPED_TRACE("step " + std::to_string(step) + (byRegret ? ", by regret" : ", blink order"));
    h.solution.restore(start);
    h.engine.resync();
    ruin.ruin();
    if (ruin.removed().empty()) continue;
    const bool placed = ruin.recreate(true, byRegret);
    if (byRegret) {
      ASSERT_TRUE(placed);
      ASSERT_EQ(h.solution.unplacedCount(), 0);
      ASSERT_TRUE(testing::routesCost(in, [&] {
        testing::NodeRoutes routes(2);
        for (int r = 0; r < h.solution.numRoutes(); ++r)
          for (int index : h.solution.route(r).visits)
            routes[static_cast<size_t>(h.solution.route(r).vehicle)].push_back(
                h.problem.nodeOf[static_cast<size_t>(index)]);
        return routes;
      }()));
    } else if (!placed) {
      ++blinkFailed;
    }
  }
  // The fixture bites: the blink order misses it now and then.
  EXPECT_GT(blinkFailed, 0);
}

TEST(RuinRecreate, RouteMinimisationRemovesARouteOrLeavesTheSolution) {
  int fewer = 0, kept = 0;
  for (const Shape& shape : kShapes) {
    if (!shape.fixedCost) continue;
    for (int seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE(shapeName(shape, seed));
      Harness h(instanceFor(shape, seed));
      if (h.solution.unplacedCount() > 0) continue;
      for (int attempt = 0; attempt < 3 && h.usedRoutes() > 1; ++attempt) {
        const auto before = h.solution.snapshot();
        const int routes = h.usedRoutes();
        Budget attemptBudget(testing::workBudget(20000));
        MoveEngine engine(h.solution, h.checker, attemptBudget);
        Rng rng(static_cast<uint64_t>(attempt + 1));
        RuinRecreate ruin(engine, h.entities, rng);
        if (ruin.removeRoute(1.0)) {
          ++fewer;
          EXPECT_EQ(h.solution.unplacedCount(), 0);
          EXPECT_LT(h.usedRoutes(), routes);
        } else {
          ++kept;
          EXPECT_EQ(h.solution.snapshot(), before);
        }
        h.engine.resync();
        ASSERT_EQ(h.problems(), "");
      }
    }
  }
  EXPECT_GT(fewer, 0);
  EXPECT_GT(kept, 0);
}

TEST(RuinRecreate, AnnealingAcceptsOnlyFeasibleSolutionsAndEndsOnOne) {
  for (const Shape& shape : kShapes)
    for (int seed = 1; seed <= 2; ++seed) {
      SCOPED_TRACE(shapeName(shape, seed));
      Harness h(instanceFor(shape, seed));
      if (h.solution.unplacedCount() > 0) continue;
      Budget budget(testing::workBudget(30000));
      MoveEngine engine(h.solution, h.checker, budget);
      RuinRecreate ruin(engine, h.entities, h.rng);
      const Wide first = engine.trueCost();
      Wide best = first;
      int accepted = 0;
      ruin.anneal(0.0, 1.0, 1.0, 0.01, [&] {
        ++accepted;
        best = std::min(best, engine.trueCost());
        h.engine.resync();
        ASSERT_EQ(h.problems(), "");
      });
      h.engine.resync();
      EXPECT_EQ(h.problems(), "");
      EXPECT_GT(accepted, 0);
      EXPECT_LE(best, first);
    }
}

// Solves an instance twice through the public solve under a work budget: every answer must
// check out and the second must repeat the first. Returns whether it was solved.
bool solvesAndRepeats(const testing::Instance& instance, int64_t work) {
  testing::NodeRoutes first;
  for (int run = 0; run < 2; ++run) {
    testing::Built built = testing::buildModel(instance);
    const Assignment* assignment = built.model->SolveWithParameters(testing::workBudget(work));
    if (!assignment) return false;
    EXPECT_EQ(testing::checkAssignment(instance, built, *assignment), "");
    const testing::NodeRoutes routes = testing::routesOf(built, *assignment);
    if (run == 0)
      first = routes;
    else
      EXPECT_EQ(routes, first);
  }
  return true;
}

// The public solve, which takes turns with ruin and recreate on models with pairs.
TEST(RuinRecreate, PublicSolveChecksOutAndRepeatsUnderAWorkBudget) {
  int solved = 0;
  for (const Shape& shape : kShapes)
    for (int seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(shapeName(shape, seed));
      solved += solvesAndRepeats(instanceFor(shape, seed), 60000) ? 1 : 0;
    }
  EXPECT_GE(solved, 8);
}

// A random instance with room in each vehicle for every customer and windows and spans wide
// enough for long routes.
testing::Instance longRoutes(const Shape& shape, int seed) {
  testing::Instance instance = testing::randomInstance(static_cast<uint64_t>(seed), shape);
  for (int64_t& capacity : instance.capacity) capacity = 400;
  for (size_t k = 1; k < instance.window.size(); ++k) instance.window[k].second += 150;
  if (instance.maxTime) *instance.maxTime += 150;
  return instance;
}

// Windows alone on long routes (room in each vehicle for every customer, a fixed cost per
// vehicle): the public solve takes the same turns there, so the same checks hold.
TEST(RuinRecreate, PublicSolveOnLongRoutesWithWindowsChecksOutAndRepeats) {
  const Shape shapes[] = {
      {.customers = 40, .vehicles = 6, .windows = true, .fixedCost = true},
      {.customers = 32, .vehicles = 5, .windows = true, .slack = true, .span = true, .fixedCost = true},
  };
  int solved = 0;
  for (const Shape& shape : shapes)
    for (int seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(shapeName(shape, seed));
      solved += solvesAndRepeats(longRoutes(shape, seed), 150000) ? 1 : 0;
    }
  EXPECT_GE(solved, 4);
}

// Long routes with windows and spans under a budget long enough that the turns stall at the
// final count and a new landing comes from the solution before the last route elimination
// (seeds 1 and 2 reach it): the answers still check out and repeat.
TEST(RuinRecreate, PublicSolveOnLongRoutesChecksOutAndRepeatsOnceTheTurnsStall) {
  const Shape shape{.customers = 30, .vehicles = 6, .windows = true, .span = true, .fixedCost = true};
  int solved = 0;
  for (int seed = 1; seed <= 2; ++seed) {
    SCOPED_TRACE(shapeName(shape, seed));
    solved += solvesAndRepeats(longRoutes(shape, seed), 1000000) ? 1 : 0;
  }
  EXPECT_EQ(solved, 2);
}

}  // namespace
}  // namespace routing

namespace routing {
namespace {

// Pairs on short routes under a budget long enough that the turns stall at the final count and
// the annealing starts from the best solution kicked: the answers still check out and repeat.
TEST(RuinRecreate, PublicSolveWithPairsChecksOutAndRepeatsOnceTheTurnsStall) {
  const Shape shapes[] = {
      {.customers = 24, .vehicles = 8, .windows = true, .pairs = true, .ride = true, .fixedCost = true},
      {.customers = 30, .vehicles = 8, .pairs = true, .fixedCost = true, .asymmetric = true},
  };
  int solved = 0;
  for (const Shape& shape : shapes)
    for (int seed = 1; seed <= 2; ++seed) {
      SCOPED_TRACE(shapeName(shape, seed));
      solved += solvesAndRepeats(instanceFor(shape, seed), 1000000) ? 1 : 0;
    }
  EXPECT_EQ(solved, 4);
}

// Long routes of pairs (30 pairs and 30 single customers on three vehicles with room for all):
// the place of a pair on a route is found in one pass over it, and charged so, which leaves
// the budget to the search; the answers check out below these costs.
TEST(RuinRecreate, PublicSolveOnLongPairRoutesGoesFarOnASmallBudget) {
  const Shape shape{.customers = 90, .vehicles = 3, .pairs = true, .fixedCost = true};
  const struct {
    int seed;
    int64_t bound;
  } cases[] = {{1, 1100}, {2, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(shapeName(shape, c.seed));
    const testing::Instance instance = longRoutes(shape, c.seed);
    testing::Built built = testing::buildModel(instance);
    const Assignment* assignment = built.model->SolveWithParameters(testing::workBudget(300000));
    ASSERT_NE(assignment, nullptr);
    EXPECT_EQ(testing::checkAssignment(instance, built, *assignment), "");
    EXPECT_LE(assignment->ObjectiveValue(), c.bound);
  }
}

}  // namespace
}  // namespace routing

namespace routing {
namespace {

// A pickup-and-delivery instance of the Li & Lim layout (a line "vehicles capacity speed", then
// per node: id, x, y, demand, ready, due, service, pickup, delivery), as the benchmark solves it:
// distances and times in thousandths, a fixed cost per vehicle above any distance.
testing::Instance readPickupDelivery(const std::string& path) {
  testing::Instance in;
  std::ifstream file(path);
  std::string line;
  int64_t capacity = 0;
  if (std::getline(file, line)) std::istringstream(line) >> in.vehicles >> capacity;
  in.capacity.assign(static_cast<size_t>(in.vehicles), capacity);
  std::vector<std::pair<double, double>> xy;
  while (std::getline(file, line)) {
    std::istringstream row(line);
    double id, x, y, demand, ready, due, service, pickup, delivery;
    if (!(row >> id >> x >> y >> demand >> ready >> due >> service >> pickup >> delivery)) continue;
    xy.emplace_back(x, y);
    in.demand.push_back(static_cast<int64_t>(demand));
    in.window.emplace_back(static_cast<int64_t>(ready) * 1000, static_cast<int64_t>(due) * 1000);
    in.service.push_back(static_cast<int64_t>(service) * 1000);
    if (demand > 0 && delivery > 0) in.pairs.emplace_back(static_cast<int>(id), static_cast<int>(delivery));
  }
  in.nodes = static_cast<int>(xy.size());
  int64_t rowMaxima = 0;
  in.horizon = 0;
  for (size_t a = 0; a < xy.size(); ++a) {
    std::vector<int64_t> row;
    for (size_t b = 0; b < xy.size(); ++b)
      row.push_back(std::llround(1000 * std::hypot(xy[a].first - xy[b].first, xy[a].second - xy[b].second)));
    rowMaxima += *std::max_element(row.begin(), row.end());
    in.horizon = std::max(in.horizon, in.window[a].second + in.service[a]);
    in.dist.push_back(std::move(row));
  }
  in.time = in.dist;
  in.horizon += rowMaxima;
  in.slackMax = in.horizon;
  in.fixedCost = 10 * rowMaxima;
  return in;
}

// A Li & Lim instance of the wider set solved through the public model under a work budget, as
// the benchmark solves it: the vehicles used and the distance (in thousandths) of a plan that
// checks out, or -1 vehicles without one.
struct Solved {
  int vehicles = -1;
  int64_t distance = 0;
};

Solved solveWideLiLim(const std::string& source, const std::string& name, int64_t work) {
  const testing::Instance instance = readPickupDelivery(source + "/bench/routing/wide/lilim/" + name + ".txt");
  testing::Built built = testing::buildModel(instance);
  RoutingSearchParameters parameters = testing::workBudget(work);
  parameters.first_solution_strategy = FirstSolutionStrategy::PARALLEL_CHEAPEST_INSERTION;
  const Assignment* assignment = built.model->SolveWithParameters(parameters);
  Solved solved;
  if (assignment == nullptr) return solved;
  EXPECT_EQ(testing::checkAssignment(instance, built, *assignment), "");
  solved.vehicles = 0;
  for (int v = 0; v < instance.vehicles; ++v) solved.vehicles += built.model->IsVehicleUsed(*assignment, v) ? 1 : 0;
  solved.distance = assignment->ObjectiveValue() - solved.vehicles * instance.fixedCost;
  return solved;
}

// Pairs with windows on three routes of about 35 visits each; the plans at three routes that the
// route elimination lands on are deep local optima.
// - lr210 of the Li & Lim set (best known 3 vehicles, 964.22): the annealing at the temperature of
//   short routes left them late or not at all (1172 after these 20 M moves); the hotter turns
//   there get within a percent.
// - lrc207 (best known 3 vehicles, 1062.05): where the first route elimination lands decides much
//   of what the distance reaches, and the ejection pool's landing was 21 % above after these 30 M
//   moves; the first eliminations by strings, each landing annealed, reach the best known.
TEST(RuinRecreate, PublicSolveOnLongPairRoutesWithWindowsLeavesADeepOptimum) {
  const char* source = std::getenv("CARVANTA_SOURCE_DIR");
  if (!source) GTEST_SKIP() << "CARVANTA_SOURCE_DIR is not set";
  const struct {
    const char* name;
    int64_t work;
    int vehicles;
    int64_t bestKnown;  // distance in thousandths
  } cases[] = {
      {"lr210", 20000000, 3, 964224},
      {"lrc207", 30000000, 3, 1062047},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Solved solved = solveWideLiLim(source, c.name, c.work);
    EXPECT_EQ(solved.vehicles, c.vehicles);
    EXPECT_LE(solved.distance, c.bestKnown * 101 / 100);
  }
}

}  // namespace
}  // namespace routing
