// The model's calls as the TSP and VRP models use them: arc costs and fixed costs in the
// objective and in GetArcCostForVehicle, the read-out of routes and cumuls with finalizers,
// typed constraints, early answers, saturating sums, refused models, determinism.
#include "routing/routingModel.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "routing/errors.h"
#include "routing/routing.h"

namespace routing {
namespace {

using Matrix = std::vector<std::vector<int64_t>>;

RoutingSearchParameters budget(int64_t work = 20000) {
  RoutingSearchParameters parameters = DefaultRoutingSearchParameters();
  parameters.work_limit = work;
  return parameters;
}

// A model over a node matrix with its arc cost set.
struct Fixture {
  explicit Fixture(Matrix m, int vehicles = 1, int depot = 0)
      : matrix(std::move(m)), manager(static_cast<int>(matrix.size()), vehicles, depot), model(manager) {
    cost = model.RegisterTransitCallback([this](int64_t a, int64_t b) {
      return matrix[static_cast<size_t>(manager.IndexToNode(a))][static_cast<size_t>(manager.IndexToNode(b))];
    });
    model.SetArcCostEvaluatorOfAllVehicles(cost);
  }
  std::vector<int> route(const Assignment& a, int v) {
    std::vector<int> nodes;
    for (int64_t i = model.Start(v); !model.IsEnd(i); i = a.Value(model.NextVar(i)))
      nodes.push_back(manager.IndexToNode(i));
    return nodes;
  }
  Matrix matrix;
  RoutingIndexManager manager;
  RoutingModel model;
  int cost = -1;
};

Matrix line(int n) {  // nodes on a line, one apart
  Matrix m(static_cast<size_t>(n), std::vector<int64_t>(static_cast<size_t>(n)));
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b) m[static_cast<size_t>(a)][static_cast<size_t>(b)] = std::abs(a - b);
  return m;
}

TEST(RoutingModel, FixedCostIsChargedOncePerUsedVehicle) {
  Fixture f(line(4), 3);
  f.model.SetFixedCostOfAllVehicles(100);
  const int demand = f.model.RegisterUnaryTransitCallback([](int64_t) { return 1; });
  f.model.AddDimension(demand, 0, 2, true, "Capacity");  // the depot counts too: two nodes per route
  const Assignment* a = f.model.SolveWithParameters(budget());
  ASSERT_NE(a, nullptr);
  int used = 0;
  int64_t arcs = 0;
  for (int v = 0; v < 3; ++v) {
    used += f.model.IsVehicleUsed(*a, v) ? 1 : 0;
    for (int64_t i = f.model.Start(v); !f.model.IsEnd(i);) {
      const int64_t next = a->Value(f.model.NextVar(i));
      arcs += f.model.GetArcCostForVehicle(i, next, v);
      i = next;
    }
  }
  EXPECT_EQ(used, 3);
  EXPECT_EQ(a->ObjectiveValue(), arcs);  // the first arc of each route carries the fixed cost
  EXPECT_EQ(a->ObjectiveValue(), 300 + 2 * (1 + 2 + 3));
  // Used routes sit on the lowest vehicles of their class; an unused vehicle goes start -> end.
  EXPECT_EQ(f.model.GetArcCostForVehicle(f.model.Start(2), f.model.End(2), 2), 0);
  EXPECT_EQ(f.model.GetArcCostForVehicle(f.model.Start(1), f.manager.NodeToIndex(3), 1), 103);
  EXPECT_EQ(f.model.GetArcCostForVehicle(f.manager.NodeToIndex(3), f.manager.NodeToIndex(3), 1), 0);
}

TEST(RoutingModel, TimeCumulsFollowTheFinalizers) {
  // Depot 0, nodes 1 and 2 on a line; node 2 opens at 10, so the vehicle waits there.
  Fixture f(line(3));
  const int time = f.model.RegisterTransitCallback([&](int64_t a, int64_t b) {
    return f.matrix[static_cast<size_t>(f.manager.IndexToNode(a))][static_cast<size_t>(f.manager.IndexToNode(b))];
  });
  f.model.AddDimension(time, 100, 100, false, "Time");
  RoutingDimension& t = f.model.GetDimensionOrDie("Time");
  t.CumulVar(f.manager.NodeToIndex(1)).SetRange(0, 50);
  t.CumulVar(f.manager.NodeToIndex(2)).SetRange(10, 50);
  t.CumulVar(f.model.Start(0)).SetRange(0, 100);
  t.CumulVar(f.model.End(0)).SetRange(0, 100);
  f.model.AddVariableMinimizedByFinalizer(t.CumulVar(f.model.End(0)));
  f.model.AddVariableMaximizedByFinalizer(t.CumulVar(f.model.Start(0)));
  const Assignment* a = f.model.SolveWithParameters(budget());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->ObjectiveValue(), 4);
  // The end is as early as possible (12), then the start as late as possible (8): no waiting.
  const std::vector<int> route = f.route(*a, 0);
  ASSERT_EQ(route, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(a->Min(t.CumulVar(f.model.Start(0))), 8);
  EXPECT_EQ(a->Min(t.CumulVar(f.manager.NodeToIndex(1))), 9);
  EXPECT_EQ(a->Min(t.CumulVar(f.manager.NodeToIndex(2))), 10);
  EXPECT_EQ(a->Min(t.CumulVar(f.model.End(0))), 12);
}

TEST(RoutingModel, WithoutFinalizersMinIsTheEarliestTime) {
  Fixture f(line(3));
  const int time = f.model.RegisterTransitCallback([&](int64_t a, int64_t b) {
    return f.matrix[static_cast<size_t>(f.manager.IndexToNode(a))][static_cast<size_t>(f.manager.IndexToNode(b))];
  });
  f.model.AddDimension(time, 3, 100, false, "Time");  // waiting at most 3
  RoutingDimension& t = f.model.GetDimensionOrDie("Time");
  t.CumulVar(f.manager.NodeToIndex(2)).SetRange(10, 50);
  const Assignment* a = f.model.SolveWithParameters(budget());
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(f.route(*a, 0), (std::vector<int>{0, 1, 2}));  // of the two tours of cost 4, the first found
  // To reach node 2 at 10 with little waiting the route cannot start before 10 - 2 - 3 - 3 = 2.
  EXPECT_EQ(a->Min(t.CumulVar(f.model.Start(0))), 2);
  EXPECT_EQ(a->Min(t.CumulVar(f.manager.NodeToIndex(1))), 6);
  EXPECT_EQ(a->Min(t.CumulVar(f.manager.NodeToIndex(2))), 10);
}

TEST(RoutingModel, PairsAreServedInOrderWithinTheirRideLimit) {
  // Pickup 3 far out, delivery 1 near the depot: cheapest is 0 1 2 3 0 without the pair.
  Fixture f(line(4), 2);
  const int time = f.model.RegisterTransitCallback([&](int64_t a, int64_t b) {
    return f.matrix[static_cast<size_t>(f.manager.IndexToNode(a))][static_cast<size_t>(f.manager.IndexToNode(b))];
  });
  f.model.AddDimension(time, 100, 100, false, "Time");
  RoutingDimension& t = f.model.GetDimensionOrDie("Time");
  const int64_t p = f.manager.NodeToIndex(3), d = f.manager.NodeToIndex(1);
  f.model.AddPickupAndDelivery(p, d);
  f.model.solver().AddEquality(f.model.VehicleVar(p), f.model.VehicleVar(d));
  f.model.solver().AddDifferenceAtMost(t.CumulVar(d), t.CumulVar(p), 2);
  const Assignment* a = f.model.SolveWithParameters(budget());
  ASSERT_NE(a, nullptr);
  const std::vector<int> route = f.route(*a, 0);
  ASSERT_EQ(route.size(), 4u);
  const auto at = [&](int node) { return std::find(route.begin(), route.end(), node) - route.begin(); };
  EXPECT_LT(at(3), at(1));
  EXPECT_LE(a->Min(t.CumulVar(d)) - a->Min(t.CumulVar(p)), 2);
  EXPECT_EQ(a->Value(f.model.VehicleVar(p)), a->Value(f.model.VehicleVar(d)));
}

TEST(RoutingModel, APickupPrecedesItsDeliveryByPositionEvenOnZeroLengthArcs) {
  // Visiting delivery 1 before pickup 2 costs nothing; the cumul of a dimension with zero
  // transits cannot tell the order apart, the position on the route does.
  Fixture f(Matrix{{0, 0, 5}, {5, 0, 0}, {0, 5, 0}});
  const int zero = f.model.RegisterTransitCallback([](int64_t, int64_t) { return 0; });
  f.model.AddDimension(zero, 0, 100, true, "Dist");
  RoutingDimension& dist = f.model.GetDimensionOrDie("Dist");
  const int64_t pickup = f.manager.NodeToIndex(2), delivery = f.manager.NodeToIndex(1);
  f.model.AddPickupAndDelivery(pickup, delivery);
  f.model.solver().AddEquality(f.model.VehicleVar(pickup), f.model.VehicleVar(delivery));
  f.model.solver().AddLessOrEqual(dist.CumulVar(pickup), dist.CumulVar(delivery));
  const Assignment* a = f.model.SolveWithParameters(budget());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(f.route(*a, 0), (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(a->ObjectiveValue(), 15);
}

TEST(RoutingModel, ProvenInfeasibleModelsAnswerNoSolution) {
  // Each would otherwise search until its (here very long) time limit.
  RoutingSearchParameters parameters = DefaultRoutingSearchParameters();
  parameters.time_limit.seconds = 3600;
  {
    SCOPED_TRACE("a demand above every capacity");
    Fixture f(line(12), 3);
    const int demand =
        f.model.RegisterUnaryTransitCallback([&](int64_t i) { return f.manager.IndexToNode(i) == 5 ? 11 : 1; });
    f.model.AddDimensionWithVehicleCapacity(demand, 0, {10, 8, 10}, true, "Capacity");
    EXPECT_EQ(f.model.SolveWithParameters(parameters), nullptr);
  }
  {
    SCOPED_TRACE("a node that no vehicle reaches within its window");
    Fixture f(line(12), 2);
    const int time = f.model.RegisterTransitCallback([&](int64_t a, int64_t b) {
      return 10 *
             f.matrix[static_cast<size_t>(f.manager.IndexToNode(a))][static_cast<size_t>(f.manager.IndexToNode(b))];
    });
    f.model.AddDimension(time, 1000, 1000, false, "Time");
    f.model.GetDimensionOrDie("Time").CumulVar(f.manager.NodeToIndex(9)).SetRange(0, 50);
    EXPECT_EQ(f.model.SolveWithParameters(parameters), nullptr);
  }
  {
    SCOPED_TRACE("a window that ends before it starts");
    Fixture f(line(12), 2);
    const int time = f.model.RegisterTransitCallback([](int64_t, int64_t) { return 1; });
    f.model.AddDimension(time, 1000, 1000, false, "Time");
    f.model.GetDimensionOrDie("Time").CumulVar(f.manager.NodeToIndex(4)).SetRange(30, 20);
    EXPECT_EQ(f.model.SolveWithParameters(parameters), nullptr);
  }
  {
    SCOPED_TRACE("more demand than the whole fleet holds");
    Fixture f(line(12), 2);
    const int demand = f.model.RegisterUnaryTransitCallback([](int64_t) { return 3; });
    f.model.AddDimension(demand, 0, 15, true, "Capacity");
    EXPECT_EQ(f.model.SolveWithParameters(parameters), nullptr);
  }
  // A route length whose depot arc (start straight to end) is 50: an unused vehicle breaks a
  // capacity below 50, so every such vehicle must serve a customer of its own.
  auto length = [](Fixture& f) {
    return f.model.RegisterTransitCallback([&f](int64_t a, int64_t b) {
      const int from = f.manager.IndexToNode(a), to = f.manager.IndexToNode(b);
      return from == 0 && to == 0 ? 50 : f.matrix[static_cast<size_t>(from)][static_cast<size_t>(to)];
    });
  };
  {
    SCOPED_TRACE("more vehicles that must be used than customers");
    Fixture f(line(12), 12);
    f.model.AddDimension(length(f), 0, 40, true, "Length");
    EXPECT_EQ(f.model.SolveWithParameters(parameters), nullptr);
  }
  {
    SCOPED_TRACE("vehicles that must be used and cannot leave their start");
    Fixture f(line(12), 2);
    const int demand =
        f.model.RegisterUnaryTransitCallback([&](int64_t i) { return f.manager.IndexToNode(i) == 0 ? -1 : 1; });
    f.model.AddDimension(demand, 0, 10, true, "Capacity");  // the start at 0 leaves with -1
    EXPECT_EQ(f.model.SolveWithParameters(parameters), nullptr);
  }
  {
    SCOPED_TRACE("a vehicle that must be used reaches no customer");
    Fixture f(line(12), 2);
    f.model.AddDimensionWithVehicleCapacity(length(f), 0, {1, 100}, true, "Length");
    EXPECT_EQ(f.model.SolveWithParameters(parameters), nullptr);
  }
}

TEST(RoutingModel, SmallAndTrivialProblemsReturnAtOnce) {
  RoutingSearchParameters parameters = DefaultRoutingSearchParameters();
  parameters.time_limit.seconds = 3600;
  for (int n : {1, 2, 3, 4, 12}) {
    Fixture f(line(n));
    const Assignment* a = f.model.SolveWithParameters(parameters);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->ObjectiveValue(), 2 * (n - 1));
  }
}

TEST(RoutingModel, SumsSaturateInsteadOfOverflowing) {
  // Arcs of 4e18 ("no connection") everywhere but a cheap cycle 0 1 2 3 0: the search finds
  // the cycle; with no cheap cycle at all, the objective saturates at the int64 maximum.
  const int64_t huge = 4000000000000000000;
  Matrix m(4, std::vector<int64_t>(4, huge));
  for (int k = 0; k < 4; ++k) m[static_cast<size_t>(k)][static_cast<size_t>((k + 1) % 4)] = 1;
  {
    Fixture f(m);
    const Assignment* a = f.model.SolveWithParameters(budget());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->ObjectiveValue(), 4);
  }
  Matrix all(4, std::vector<int64_t>(4, huge));
  Fixture g(all);
  const Assignment* a = g.model.SolveWithParameters(budget());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->ObjectiveValue(), std::numeric_limits<int64_t>::max());
}

TEST(RoutingModel, ACallbackThatThrowsFailsTheSolveBeforeAnySearch) {
  Fixture f(line(5));
  int calls = 0;
  const int broken = f.model.RegisterTransitCallback([&](int64_t a, int64_t) -> int64_t {
    ++calls;
    if (f.manager.IndexToNode(a) == 3) throw std::out_of_range("list index out of range");
    return 1;
  });
  f.model.AddDimension(broken, 0, 100, true, "Dist");
  EXPECT_THROW(f.model.SolveWithParameters(budget()), std::out_of_range);
  EXPECT_GT(calls, 0);
}

TEST(RoutingModel, RefusesBadIndicesAndUnsupportedModels) {
  Fixture f(line(5), 2);
  EXPECT_THROW(f.model.GetDimensionOrDie("Time"), RoutingError);
  EXPECT_THROW(f.model.NextVar(f.model.End(0)), RoutingError);
  EXPECT_THROW(f.model.VehicleVar(99), RoutingError);
  EXPECT_THROW(f.model.Start(2), RoutingError);
  EXPECT_THROW(f.model.SetArcCostEvaluatorOfAllVehicles(7), RoutingError);
  EXPECT_THROW(f.model.AddDimensionWithVehicleCapacity(f.cost, 0, {1}, true, "Short"), RoutingError);
  const int unary = f.model.RegisterUnaryTransitCallback([](int64_t) { return 1; });
  EXPECT_TRUE(f.model.AddDimension(unary, 0, 10, true, "Load"));
  EXPECT_FALSE(f.model.AddDimension(unary, 0, 10, true, "Load"));
  RoutingDimension& load = f.model.GetDimensionOrDie("Load");
  EXPECT_THROW(load.CumulVar(99), RoutingError);
  EXPECT_THROW(load.SetSpanUpperBoundForVehicle(5, 2), RoutingError);
  {
    // A cumul constraint between indices that are not a pair.
    Fixture g(line(5));
    const int one = g.model.RegisterUnaryTransitCallback([](int64_t) { return 1; });
    g.model.AddDimension(one, 0, 10, true, "Load");
    RoutingDimension& d = g.model.GetDimensionOrDie("Load");
    g.model.solver().AddLessOrEqual(d.CumulVar(1), d.CumulVar(2));
    EXPECT_THROW(g.model.SolveWithParameters(budget()), RoutingError);
  }
  {
    // An index in two pairs; a pair at a route start.
    Fixture g(line(5));
    g.model.AddPickupAndDelivery(1, 2);
    g.model.AddPickupAndDelivery(2, 3);
    EXPECT_THROW(g.model.SolveWithParameters(budget()), RoutingError);
    Fixture h(line(5));
    h.model.AddPickupAndDelivery(h.model.Start(0), 2);
    EXPECT_THROW(h.model.SolveWithParameters(budget()), RoutingError);
  }
  {
    // A finalizer on a cumul that is no route start or end.
    Fixture g(line(5));
    const int one = g.model.RegisterUnaryTransitCallback([](int64_t) { return 1; });
    g.model.AddDimension(one, 0, 10, true, "Load");
    g.model.AddVariableMinimizedByFinalizer(g.model.GetDimensionOrDie("Load").CumulVar(2));
    EXPECT_THROW(g.model.SolveWithParameters(budget()), RoutingError);
  }
}

TEST(RoutingModel, TheSameModelAndBudgetGiveTheSameSolution) {
  // 40 nodes on a grid with capacities: large enough for the heuristic search.
  Matrix m(40, std::vector<int64_t>(40));
  for (int a = 0; a < 40; ++a)
    for (int b = 0; b < 40; ++b)
      m[static_cast<size_t>(a)][static_cast<size_t>(b)] = std::abs(a % 7 - b % 7) * 13 + std::abs(a / 7 - b / 7) * 11;
  std::vector<std::vector<int>> first;
  for (int run = 0; run < 2; ++run) {
    Fixture f(m, 6);
    const int demand =
        f.model.RegisterUnaryTransitCallback([&](int64_t i) { return 1 + f.manager.IndexToNode(i) % 4; });
    f.model.AddDimension(demand, 0, 20, true, "Capacity");
    const Assignment* a = f.model.SolveWithParameters(budget(50000));
    ASSERT_NE(a, nullptr);
    std::vector<std::vector<int>> routes;
    for (int v = 0; v < 6; ++v) routes.push_back(f.route(*a, v));
    if (run == 0)
      first = routes;
    else
      EXPECT_EQ(routes, first);
  }
}

}  // namespace
}  // namespace routing
