// The elite of solutions at the fewest routes: a solution with fewer routes empties it, one
// with more is refused, of two close solutions the cheaper stays, and a full elite drops its
// most expensive member.
#include "routing/elite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "routing/testSupport.h"

namespace routing {
namespace {

// Six customers, three vehicles: routes are given by customer numbers 0-5 per vehicle.
struct Fixture {
  Fixture() : parts(testing::randomInstance(1, {.customers = 6, .vehicles = 3}), 1) {}
  std::vector<std::vector<int>> routes(const std::vector<std::vector<int>>& customers) const {
    const Problem& p = parts.problem;
    std::vector<std::vector<int>> out;
    for (int v = 0; v < p.numVehicles; ++v) {
      std::vector<int> visits{p.startOf[static_cast<size_t>(v)]};
      if (static_cast<size_t>(v) < customers.size())
        for (int c : customers[static_cast<size_t>(v)]) visits.push_back(p.customers[static_cast<size_t>(c)]);
      visits.push_back(p.endOf[static_cast<size_t>(v)]);
      out.push_back(visits);
    }
    return out;
  }
  testing::EngineParts parts;
};

struct Offer {
  std::vector<std::vector<int>> customers;
  int64_t cost;
  bool taken;
};

struct Case {
  const char* name;
  size_t capacity;
  std::vector<Offer> offers;
  std::vector<int64_t> members;  // their costs afterwards, cheapest first
  int routeCount;
};

TEST(Elite, KeepsDistinctCheapSolutionsAtTheFewestRoutes) {
  const Case cases[] = {
      {"fewer routes empty it, more are refused",
       4,
       {{{{0, 1, 2}, {3, 4}, {5}}, 300, true},
        {{{0, 1, 2}, {3, 4, 5}}, 500, true},
        {{{0, 1}, {2, 3}, {4, 5}}, 100, false}},
       {500},
       2},
      {"the same neighbours in another order or direction are the same solution",
       4,
       {{{{0, 1, 2}, {3, 4, 5}}, 100, true}, {{{5, 4, 3}, {2, 1, 0}}, 95, true}, {{{3, 4, 5}, {0, 1, 2}}, 99, false}},
       {95},
       2},
      {"distinct solutions up to the capacity, then the most expensive leaves",
       2,
       {{{{0, 1, 2}, {3, 4, 5}}, 100, true},
        {{{0, 3, 1}, {4, 2, 5}}, 200, true},
        {{{0, 4, 5}, {1, 3, 2}}, 150, true},
        {{{5, 1, 4}, {2, 0, 3}}, 300, false}},
       {100, 150},
       2},
  };
  Fixture f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Elite elite(f.parts.problem, c.capacity, 0.3);
    for (const Offer& offer : c.offers) EXPECT_EQ(elite.offer(f.routes(offer.customers), offer.cost), offer.taken);
    std::vector<int64_t> costs;
    for (size_t k = 0; k < elite.size(); ++k) costs.push_back(static_cast<int64_t>(elite.member(k).cost));
    EXPECT_EQ(costs, c.members);
    EXPECT_EQ(elite.routeCount(), c.routeCount);
  }
}

}  // namespace
}  // namespace routing
