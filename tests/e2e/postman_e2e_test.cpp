// Postman items over the line protocol: street grids of two-way streets whose
// best tours are known, the job's status and the answer of `result`.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/json.h"
#include "tests/e2e/hostTest.h"

namespace e2e {
namespace {

using base::Json;

class PostmanE2e : public HostTest {};

// A grid of two-way streets, `columns` x `rows` crossings; the streets along a
// row weigh `across`, those along a column `along`.
Json streetGrid(std::int64_t columns, std::int64_t rows, int across, int along) {
  Json edges = Json::array(), weights = Json::array(), types = Json::array();
  for (std::int64_t y = 0; y < rows; ++y)
    for (std::int64_t x = 0; x < columns; ++x) {
      const std::int64_t v = y * columns + x;
      if (x + 1 < columns) {
        edges.push_back({v, v + 1});
        weights.push_back(across);
        types.push_back(1);
      }
      if (y + 1 < rows) {
        edges.push_back({v, v + columns});
        weights.push_back(along);
        types.push_back(1);
      }
    }
  return {{"type", "cpp"},      {"edges", edges}, {"edgeWeights", weights},
          {"edgeTypes", types}, {"startNode", 0}, {"maxSolvingTime", 30}};
}

// The crossings on the border, corners aside, have three streets: the best tour
// walks every street and, once more, every other street of the border (its
// sides have an even number of such crossings), which pairs them up. The
// model's linear relaxation once walked each street half a time each way: cbc
// then ended its 30 s with a tour 14 streets too long on the 50 x 50 grid, and
// called a tour 4 longer than the best optimal after 5 s on the 60 x 40 one
// (none within 300 s at 50,000 streets). With the rows that make a crossing of
// an odd number of streets be entered at least once more than half that number
// both take about a second.
TEST_F(PostmanE2e, StreetGridsGetTheirBestTours) {
  struct Case {
    Json item;
    double best;
  } cases[] = {
      {streetGrid(50, 50, 1, 1), 4900 + 48 + 48},
      {streetGrid(60, 40, 2, 3), 11740 + 2 * 58 + 3 * 38},
  };
  for (const Case& c : cases) {
    const Json answer = solve(c.item);
    ASSERT_EQ(answer["status"], "solution") << answer.dump().substr(0, 400);
    const Json& r = answer["results"];
    EXPECT_DOUBLE_EQ(r["objVal"].get<double>(), c.best);
    // Every street at least once, and the tour as long as its usages say.
    std::int64_t steps = 0;
    double weight = 0;
    for (std::size_t e = 0; e < r["edgeUsages"].size(); ++e) {
      const std::int64_t used = r["edgeUsages"][e].get<std::int64_t>();
      EXPECT_GE(used, 1) << "edge " << e;
      steps += used;
      weight += static_cast<double>(used) * c.item["edgeWeights"][e].get<double>();
    }
    EXPECT_EQ(r["edgeUsages"].size(), c.item["edges"].size());
    EXPECT_EQ(static_cast<std::int64_t>(r["eulerTour"].size()), steps + 1);
    EXPECT_DOUBLE_EQ(weight, c.best);
  }
}

}  // namespace
}  // namespace e2e
