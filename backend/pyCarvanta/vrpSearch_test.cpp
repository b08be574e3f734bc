// The VRP model end to end on the routing engine: seeded random instances of
// up to eight nodes with windows, slack caps, spans, route lengths, fixed
// costs, shared places, pickup-and-delivery pairs and ride limits. Brute force
// gives the optimum (or proves there is none); an independent checker
// recomputes every returned route, its loads, distances and start times.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "pyCarvanta/vrp.h"
#include "pyCarvanta/vrpOracle_test.h"

namespace pyCarvanta {
namespace {

using base::Json;
using oracle::Instance;

// A budget counted in moves ends the search at the same point on a slow machine as on a fast one.
constexpr std::int64_t kTestWork = 200000;  // moves per search: no clock in tests

class Random {
 public:
  explicit Random(std::uint64_t seed) : rng_(seed) {}
  // Maps a raw draw onto the range by its remainder: between(3, 9) has 7 values, so remainders 0
  // to 6 give 3 to 9. hi must not lie below lo; at hi = lo - 1 the divisor would be 0.
  std::int64_t between(std::int64_t lo, std::int64_t hi) {  // inclusive
    return lo + static_cast<std::int64_t>(rng_() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  bool chance(int percent) { return between(1, 100) <= percent; }

 private:
  std::mt19937_64 rng_;
};

// The diagonal stays 0. The two directions between a pair of nodes are drawn separately, so a
// route and its reverse may differ in cost.
oracle::Matrix randomMatrix(Random& r, int n, std::int64_t lo, std::int64_t hi) {
  oracle::Matrix m(static_cast<std::size_t>(n), oracle::Row(static_cast<std::size_t>(n), 0));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (i != j) m[i][j] = r.between(lo, hi);
  return m;
}

// All values come from one random stream, so adding, dropping or reordering a draw changes the
// rest of this instance and the instances after it. Raising the node limit makes the oracle much
// slower: seven customers already give up to 13,700 ordered sequences per vehicle.
Instance randomInstance(Random& r) {
  Instance in;
  const int n = static_cast<int>(r.between(2, 8));
  in.depot = r.chance(70) ? 0 : static_cast<int>(r.between(0, n - 1));
  in.dist = randomMatrix(r, n, 1, 30);
  const int vehicles = static_cast<int>(r.between(1, 3));
  for (int v = 0; v < vehicles; ++v) in.capacities.push_back(r.between(3, 9));
  in.demands.assign(static_cast<std::size_t>(n), 0);
  // The depot keeps demand 0. A customer may need 4 while a vehicle holds only 3, so some vehicles
  // cannot serve some customers.
  for (int i = 0; i < n; ++i)
    if (i != in.depot) in.demands[i] = r.between(0, 4);
  std::vector<int> customers;
  for (int i = 0; i < n; ++i)
    if (i != in.depot) customers.push_back(i);
  // Pairs are cut from a shuffled list of customers, so they share no node and leave out the
  // depot: 5, 2, 7, 1 gives (5, 2) and (7, 1).
  if (customers.size() >= 2 && r.chance(40)) {
    std::shuffle(customers.begin(), customers.end(),
                 std::mt19937_64(static_cast<std::uint64_t>(r.between(0, 1 << 30))));
    // Two pairs use up four customers, hence the size test before the draw.
    const std::size_t pairs = customers.size() >= 4 && r.chance(50) ? 2 : 1;
    for (std::size_t k = 0; k < pairs; ++k) {
      const int p = customers[2 * k], d = customers[2 * k + 1];
      const std::int64_t amount = r.between(1, 3);
      // Overwrites the demands drawn above: the delivery unloads exactly what the pickup loaded,
      // so a finished pair leaves the load unchanged.
      in.demands[p] = amount;
      in.demands[d] = -amount;
      in.pairs.push_back({p, d});
    }
  }
  in.service.assign(static_cast<std::size_t>(n), 0);
  const bool timed = r.chance(70);
  if (timed) {
    in.time = randomMatrix(r, n, 1, 15);
    for (int i = 0; i < n; ++i) in.service[i] = (i == in.depot && r.chance(80)) ? 0 : r.between(0, 4);
    if (r.chance(30)) {
      in.handling = oracle::Row(static_cast<std::size_t>(n), 0);
      for (auto& h : *in.handling) h = r.between(0, 3);
    }
    // There are n / 2 + 1 place numbers, so from three nodes on at least two nodes share a place
    // and skip the stop time between them.
    if (r.chance(30)) {
      in.places = std::vector<int>(static_cast<std::size_t>(n));
      for (auto& p : *in.places) p = static_cast<int>(r.between(0, n / 2));
    }
    // A timed instance without windows still has its matrix. Time then matters only if a route
    // time limit or a ride limit is drawn below.
    in.timeWindows = r.chance(75);
    if (in.timeWindows) {
      in.windows = oracle::Matrix();
      for (int i = 0; i < n; ++i) {
        // The oracle leaves an end of 100000000 out of its horizon and cuts the window at the
        // horizon instead.
        if (i == in.depot)
          in.windows->push_back({r.between(0, 10), r.chance(50) ? 100000000 : r.between(120, 250)});
        else if (r.chance(20))
          in.windows->push_back({0, 100000000});
        else {
          // The end is at least 10 after the opening, as the model refuses a window that ends
          // before it starts.
          const std::int64_t open = r.between(0, 80);
          in.windows->push_back({open, open + r.between(10, 90)});
        }
      }
      in.fixedStart = r.chance(30);
    }
    if (r.chance(30)) in.maxWait = r.between(0, 15);
    if (r.chance(30)) in.maxTime = r.between(30, 120);
    // The list holds one entry per pair, in the same order. If all entries are empty, the rides do
    // not switch time on.
    if (!in.pairs.empty() && r.chance(60))
      for (std::size_t k = 0; k < in.pairs.size(); ++k)
        in.rides.push_back(r.chance(70) ? std::optional<std::int64_t>(r.between(5, 40)) : std::nullopt);
  }
  if (r.chance(30)) in.maxDist = r.between(30, 90);
  if (r.chance(30)) in.fixedCost = r.between(20, 100);
  return in;
}

Json json(const oracle::Matrix& m) {
  Json out = Json::array();
  for (const auto& row : m) out.push_back(Json(row));
  return out;
}

// The instance as text, for the message of a failed comparison.
std::string describe(const Instance& in) {
  // A round cannot be repeated from its number alone, since the generator runs on from round to
  // round; this text holds the full input.
  Json d = {{"dist", json(in.dist)},         {"time", json(in.time)},       {"demands", in.demands},
            {"capacities", in.capacities},   {"service", in.service},       {"depot", in.depot},
            {"timeWindows", in.timeWindows}, {"fixedStart", in.fixedStart}, {"fixedCost", in.fixedCost}};
  if (in.windows) d["windows"] = json(*in.windows);
  if (in.handling) d["handling"] = *in.handling;
  if (in.places) d["places"] = *in.places;
  if (in.maxWait) d["maxWait"] = *in.maxWait;
  if (in.maxTime) d["maxTime"] = *in.maxTime;
  if (in.maxDist) d["maxDist"] = *in.maxDist;
  Json pairs = Json::array(), rides = Json::array();
  for (const auto& [p, q] : in.pairs) pairs.push_back(Json::array({p, q}));
  for (const auto& r : in.rides) rides.push_back(r ? Json(*r) : Json(nullptr));
  d["pairs"] = pairs;
  d["rides"] = rides;
  return d.dump();
}

// Builds the model as the vehicle-routing handler does.
std::unique_ptr<Vrp> modelOf(const Instance& in) {
  auto model = std::make_unique<Vrp>(json(in.dist), Json(in.demands), Json(in.capacities), Json(in.depot),
                                     in.time.empty() ? Json::array() : json(in.time),
                                     in.windows ? json(*in.windows) : Json(nullptr), Json(in.service));
  // Must be called even with false, because a time matrix alone switches windows on in the
  // constructor.
  model->useTimeWindows(in.timeWindows);
  if (in.maxTime) model->setMaxTime(*in.maxTime);
  if (in.maxDist) model->setMaxDist(*in.maxDist);
  if (in.maxWait) model->setMaxWaitingTime(*in.maxWait);
  if (in.fixedStart) model->setFixedStart(true);
  if (in.fixedCost != 0) model->setVehicleFixedCost(in.fixedCost);
  if (in.handling) model->setHandlingTimes(Json(*in.handling));
  if (in.places) model->setLocations(Json(*in.places));
  if (!in.pairs.empty()) {
    Json pairs = Json::array();
    for (const auto& [p, d] : in.pairs) pairs.push_back(Json::array({p, d}));
    model->setPickupsDeliveries(pairs);
    // An empty list means no ride limits were drawn. Otherwise null keeps the place of a pair
    // without a limit.
    if (!in.rides.empty()) {
      Json rides = Json::array();
      for (const auto& r : in.rides) rides.push_back(r ? Json(*r) : Json(nullptr));
      model->setMaxRideTimes(rides);
    }
  }
  model->setWorkBudget(kTestWork);
  return model;
}

// Every route of the model's answer, checked and priced independently.
void checkAnswer(const Instance& in, const Vrp& model, std::int64_t optimum) {
  // A failed ASSERT leaves only this function, so the caller goes on with the next round.
  const auto& routes = model.getRouteIndices();
  const int vehicles = static_cast<int>(in.capacities.size());
  ASSERT_EQ(routes.size(), static_cast<std::size_t>(vehicles));
  ASSERT_EQ(model.getRouteLoads().size(), routes.size());
  ASSERT_EQ(model.getRouteDistances().size(), routes.size());
  const auto* times = model.getRouteTimes();
  ASSERT_EQ(times != nullptr, in.usesTime());
  std::multiset<int> visited;
  std::int64_t distance = 0, fixed = 0;
  for (int v = 0; v < vehicles; ++v) {
    const auto& route = routes[v];
    SCOPED_TRACE("vehicle " + std::to_string(v) + ": " + Json(route).dump());
    ASSERT_GE(route.size(), 2u);
    ASSERT_EQ(route.front(), in.depot);
    ASSERT_EQ(route.back(), in.depot);
    std::vector<int> customers(route.begin() + 1, route.end() - 1);
    for (int c : customers) visited.insert(c);
    // The oracle gets the customers without the depot at either end, and returns the start times
    // that the model has to match exactly.
    const auto expectedTimes = oracle::check(in, v, customers);
    ASSERT_TRUE(expectedTimes.has_value()) << "the vehicle may not drive this route";
    if (times) {
      EXPECT_EQ((*times)[v], *expectedTimes) << "start times";
    }
    oracle::Row loads, distances{0};
    for (std::size_t k = 0; k < route.size(); ++k) {
      loads.push_back(in.demands[route[k]]);
      // Distances are running sums from 0, whereas loads are the demand of the single node. An
      // unused vehicle drives depot to depot at no cost.
      if (k > 0) distances.push_back(distances.back() + (customers.empty() ? 0 : in.dist[route[k - 1]][route[k]]));
    }
    EXPECT_EQ(model.getRouteLoads()[v], loads);
    EXPECT_EQ(model.getRouteDistances()[v], distances) << "distances hold no fixed cost";
    distance += distances.back();
    if (!customers.empty() && in.fixedCost > 0) fixed += in.fixedCost;
  }
  // A multiset shows a customer served twice as well as one left out, over all vehicles together.
  std::multiset<int> expected;
  for (int i = 0; i < in.nodes(); ++i)
    if (i != in.depot) expected.insert(i);
  EXPECT_EQ(visited, expected) << "every customer exactly once";
  EXPECT_EQ(model.getObjValue(), distance);
  // The oracle's optimum includes the fixed cost of the vehicles in use, but the model's objective
  // does not, so it is added back before comparing.
  EXPECT_EQ(model.getObjValue() + fixed, optimum);
}

TEST(VrpSearchTest, AgreesWithBruteForceOnSmallInstances) {
  Random r(1234567);
  int solved = 0, impossible = 0;
  for (int round = 0; round < 120; ++round) {
    const Instance in = randomInstance(r);
    SCOPED_TRACE("round " + std::to_string(round) + ": " + describe(in));
    const auto optimum = oracle::optimum(in);
    auto model = modelOf(in);
    model->solve();
    EXPECT_EQ(model->isSolution(), optimum.has_value());
    // After a disagreement one side has no answer to compare, and reading an empty optimum would
    // be undefined.
    if (model->isSolution() != optimum.has_value()) continue;
    if (!optimum) {
      ++impossible;
      EXPECT_TRUE(model->getRouteIndices().empty());
      continue;
    }
    ++solved;
    checkAnswer(in, *model, *optimum);
  }
  // The generator must give both kinds, or the comparison shows little.
  EXPECT_GT(solved, 40);
  EXPECT_GT(impossible, 5);
}

}  // namespace
}  // namespace pyCarvanta
