/*
 * Checks which candidates get a circle, how large it is and how strong its colours are. The
 * fixture opens a small scenario whose units, matrix settings and problem vary by test; the first
 * test runs a table of parameters without a solution, the second puts solutions into the state by
 * hand.
 */
#include "app/ui/map_view/map_circles.h"

#include <gtest/gtest.h>

#include "app/app_state_logic_testing.h"
#include "app/base/json_text.h"

namespace app::map {
namespace {

using testing::doc;

// Two circles are the most these nodes can give: L3 is inactive and C1 is not a candidate.
const char* kNodes = R"([
    {"id": "L1", "coordinates": [52.4, 13.4], "roles": ["candidate"]},
    {"id": "L2", "coordinates": [52.5, 13.5], "roles": ["candidate"]},
    {"id": "L3", "coordinates": [52.6, 13.6], "roles": ["candidate"], "active": false},
    {"id": "C1", "coordinates": [52.45, 13.45], "roles": ["customer"]}])";

class CoverCircles : public ::testing::Test, public testing::LogicHarness {
 protected:
  // Puts the given units and matrix in place of the defaults in the text from doc(). The literals
  // and their lengths, 33 and 27, must match that text exactly: if find() misses one, replace()
  // throws std::out_of_range.
  AppState& scenario(const std::string& units, const std::string& matrix, const std::string& problem) {
    std::string text = doc(kNodes, ", \"problems\": [" + problem + "]");
    text.replace(text.find(R"({"distance": "km", "time": "min"})"), 33, units);
    text.replace(text.find(R"({"matrixSource": "beeline"})"), 27, matrix);
    // Has to equal the "name" in the problem passed in, and is also the key under which the second
    // test stores its solution.
    return open(text, std::string("P"));
  }
};

TEST_F(CoverCircles, RadiusUnitsDetourAndWhenThereAreNone) {
  const std::string km = R"({"distance": "km", "time": "min"})", m = R"({"distance": "m", "time": "min"})";
  const std::string bee13 = R"({"matrixSource": "beeline", "detourFactor": 1.3})";
  const std::string roads13 = R"({"matrixSource": "osm", "detourFactor": 1.3})";
  struct Case {
    const char* name;
    std::string units, matrix, problem;
    std::size_t circles;
    double metres;
  } cases[] = {
      {"13 km, bee line, detour 1.3", km, bee13, R"({"name": "P", "type": "scp", "parameters": {"radius": 13}})", 2,
       10000},
      {"500 m", m, R"({"matrixSource": "beeline"})", R"({"name": "P", "type": "mcp", "parameters": {"radius": 500}})",
       2, 500},
      {"roads: no factor", km, roads13, R"({"name": "P", "type": "scp", "parameters": {"radius": 13}})", 2, 13000},
      {"times", km, bee13, R"({"name": "P", "type": "scp", "parameters": {"radius": 13, "matrixMode": "times"}})", 0,
       0},
      {"costs", km, bee13, R"({"name": "P", "type": "mcp", "parameters": {"radius": 13, "matrixMode": "costs"}})", 0,
       0},
      {"radius 0", km, bee13, R"({"name": "P", "type": "scp", "parameters": {"radius": 0}})", 0, 0},
      {"no radius", km, bee13, R"({"name": "P", "type": "scp"})", 0, 0},
      {"another location module", km, bee13, R"({"name": "P", "type": "pmedian", "parameters": {"radius": 13}})", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState& s = scenario(c.units, c.matrix, c.problem);
    // The solution layer is on but no solution is stored, so the faint strengths 0.04 and 0.35 are
    // expected below.
    auto circles = coverCircles(s, true);
    ASSERT_EQ(circles.size(), c.circles);  // the switched-off candidate L3 never has one
    for (const CoverCircle& circle : circles) {
      EXPECT_NEAR(circle.radiusMetres, c.metres, 1e-6);
      EXPECT_NEAR(circle.fill.alphaF(), 0.04, 0.01);
      EXPECT_NEAR(circle.border.alphaF(), 0.35, 0.01);
      // rgb() leaves the alpha out, so this compares the base colour alone.
      EXPECT_EQ(circle.fill.rgb(), QColor(0x7B, 0x5C, 0xC4).rgb());
    }
    if (!circles.empty()) {
      EXPECT_EQ(circles[0].center, (GeoPoint{52.4, 13.4}));
    }
  }
}

TEST_F(CoverCircles, ASolutionKeepsOnlyTheOpenOnesStronger) {
  AppState& s = scenario(R"({"distance": "km", "time": "min"})", R"({"matrixSource": "beeline"})",
                         R"({"name": "P", "type": "scp", "parameters": {"radius": 5}})");
  // The solution is stored with the edit count and structure of the very state it goes into, so
  // that it belongs to the scenario as it stands.
  const auto [edges, nodes] = s.structure();
  auto solved = [&](const char* results) {
    s.solutions["P"] =
        SolutionState{readJson(std::string(R"({"status": "solution", "results": )") + results + "}").asObject(),
                      s.editCount, edges, nodes};
  };
  // L2 is listed as closed, so its circle disappears instead of turning faint.
  solved(R"({"nodes": {"L1": {"open": 1}, "L2": {"open": 0}}})");
  auto circles = coverCircles(s, true);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(circles[0].center, (GeoPoint{52.4, 13.4}));
  EXPECT_NEAR(circles[0].fill.alphaF(), 0.1, 0.01);
  EXPECT_NEAR(circles[0].border.alphaF(), 0.7, 0.01);
  EXPECT_EQ(coverCircles(s, false).size(), 2u);  // solution layer off: all faint
  // Nodes without an "open" value leave openNodes() with nothing to filter by, so both candidates
  // return even though a solution is stored.
  solved(R"({"nodes": {"L1": {}, "L2": {}}})");  // no open flags: all faint
  circles = coverCircles(s, true);
  ASSERT_EQ(circles.size(), 2u);
  EXPECT_NEAR(circles[1].fill.alphaF(), 0.04, 0.01);
}

}  // namespace
}  // namespace app::map
